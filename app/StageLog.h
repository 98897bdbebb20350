#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// The balance simulator's record of play: one CSV row per stage played (a normal stage, or one boss,
// arena or hero fight), written as the stage ends. Money earned and spent between battles (upgrades on
// the menu) goes into the row of the next stage.
class StageLog {
public:
    static constexpr const char* kHeader =
        "hours,mode,stage,seconds,shots,mana_spent,refills,failures,kills,coins_earned,coins_spent,"
        "rubies_earned,rubies_spent,level,exp,upgrades,next_weapon_coin,next_skill_coin,skill,skill_level";

    // Writes the header line unless `header` is false (a log that goes on).
    explicit StageLog(std::ostream& out, bool header = true);
    // Looks at the game before a tick runs; `upgrades` is the policy's running count of purchases.
    void observe(int64_t tick, int upgrades);
    // The end of the run: the stage being played, if any, gets its row unless `dropOpen` (a run that
    // stops after a number of whole stages).
    void finish(int64_t tick, int upgrades, bool dropOpen = false);

    int64_t rows() const { return m_rows; }
    // The best normal stage reached (as the player counts it, from 1).
    int bestStage() const { return m_bestStage; }
    // The player's level at the last look.
    int level() const { return m_level; }

private:
    struct Money {
        double earned = 0, spent = 0;
        void add(double delta) {
            if (delta > 0)
                earned += delta;
            else
                spent -= delta;
        }
    };
    void begin(int mode, int stage, int64_t tick);
    void end(int64_t tick, int upgrades);

    std::ostream& m_out;
    bool m_open = false;
    bool m_seen = false;
    int m_mode = 0, m_stage = 0;
    int64_t m_playTicks = 0;
    int64_t m_shots = 0;
    double m_mana = 0;
    int m_refills = 0, m_failures = 0;
    double m_kills = 0;
    Money m_coin, m_ruby;
    int m_upgradesBefore = 0;
    // The last look at the game.
    double m_lastCoin = 0, m_lastRuby = 0, m_lastMp = 0, m_lastKills = 0;
    int m_lastRefillCnt = 0;
    float m_lastFireTerm = 0, m_lastAutoCur = 0;
    bool m_lastRetry = false;
    int64_t m_rows = 0;
    int m_bestStage = 0;
    int m_level = 0;
    double m_exp = 0;
    // The next upgrade prices, worked out again when the staff grade or the fired skill's level changes.
    int m_pricedWeapon = -1, m_pricedSkill = -1, m_pricedSkillLv = -1;
    double m_weaponPrice = 0, m_skillPrice = 0;
};

// Shortest text that reads back as the same double ("0" for zero; whole numbers without a fraction).
std::string csvNumber(double v);
