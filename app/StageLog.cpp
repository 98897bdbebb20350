#include "app/StageLog.h"

#include <charconv>
#include <cmath>

#include "app/SimPolicy.h"
#include "balance/LevelManager.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"

namespace {

const char* modeName(int type) {
    switch (type) {
    case GameDef::GameType_Normal: return "normal";
    case GameDef::GameType_Arena: return "arena";
    case GameDef::GameType_Boss: return "boss";
    case GameDef::GameType_Hero: return "hero";
    default: return "other";
    }
}

// A missing scene manager or panel counts as no battle; the panel's parents must be active too.
bool battleShown() {
    const sceneManager* mgr = sceneManager::instance();
    const engine::Node* panel = mgr ? mgr->panelGame.get() : nullptr;
    return panel && panel->activeInHierarchy();
}

} // namespace

std::string csvNumber(double v) {
    // NaN is the one value unequal to itself, so that test comes before the sign is asked.
    if (!std::isfinite(v)) return v != v ? "nan" : (v > 0 ? "inf" : "-inf");
    char buf[40];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

StageLog::StageLog(std::ostream& out, bool header) : m_out(out) {
    if (header) m_out << kHeader << "\n";
}

// Leaves the money totals alone: they already hold what was earned and spent since the last row.
void StageLog::begin(int mode, int stage, int64_t /*tick*/) {
    m_open = true;
    m_mode = mode;
    m_stage = stage;
    m_playTicks = 0;
    m_shots = 0;
    m_mana = 0;
    m_refills = m_failures = 0;
    m_kills = 0;
}

void StageLog::end(int64_t tick, int upgrades) {
    if (!m_open) return;
    m_open = false;
    // Stages as the player counts them (from 1) for normal play; the side modes' grown levels as they are.
    const int shownStage = m_mode == GameDef::GameType_Normal ? m_stage + 1 : m_stage;
    if (m_mode == GameDef::GameType_Normal && shownStage > m_bestStage) m_bestStage = shownStage;
    m_out << csvNumber(double(tick) / (60.0 * 3600.0)) << "," << modeName(m_mode) << "," << shownStage << ","
          << csvNumber(double(m_playTicks) / 60.0) << "," << m_shots << "," << csvNumber(m_mana) << ","
          << m_refills << "," << m_failures << "," << csvNumber(m_kills) << "," << csvNumber(m_coin.earned)
          << "," << csvNumber(m_coin.spent) << "," << csvNumber(m_ruby.earned) << ","
          << csvNumber(m_ruby.spent) << "," << m_level << "," << csvNumber(m_exp) << ","
          << (upgrades - m_upgradesBefore) << "," << csvNumber(m_weaponPrice) << ","
          << csvNumber(m_skillPrice) << "," << (m_pricedSkill + 1) << "," << m_pricedSkillLv << "\n";
    m_coin = Money{};
    m_ruby = Money{};
    m_upgradesBefore = upgrades;
    ++m_rows;
}

void StageLog::observe(int64_t tick, int upgrades) {
    if (!SimPolicy::gameReady()) return;
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    const GameData& cur = DataManager::cur();
    const UnitManager* units = UnitManager::instance();
    const sceneGame* game = sceneGame::instance();
    const int refillCnt = units ? units->m_mpRefillCnt : 0;
    const bool retry = game && game->isRetryPopupOpen();
    // The first look has nothing to compare with; without this test the starting purse would count
    // as earned.
    if (m_seen) {
        m_coin.add(cur.coin - m_lastCoin);
        m_ruby.add(cur.ruby - m_lastRuby);
        if (m_open) {
            ++m_playTicks;
            // A shot restarts the fire interval (taps and a held finger) or the auto-fire timer.
            if (units && units->m_timeFireTerm < m_lastFireTerm) ++m_shots;
            if (units && units->m_timeAutoCur < m_lastAutoCur) ++m_shots;
            // Only a net fall counts: from 50 to 42 adds 8, while regained mana adds nothing.
            if (cur.mpCur < m_lastMp) m_mana += m_lastMp - cur.mpCur;
            if (refillCnt > m_lastRefillCnt) m_refills += refillCnt - m_lastRefillCnt;
            // Counts the popup's opening, not every tick it stays open.
            if (retry && !m_lastRetry) ++m_failures;
            if (cur.achievementKillEnermyCnt > m_lastKills)
                m_kills += cur.achievementKillEnermyCnt - m_lastKills;
        }
    }
    m_seen = true;
    // What a row ends with, kept from the last look (the run's end comes after the game is gone).
    m_level = cur.lv;
    m_exp = cur.expCur;
    const int skill = SimPolicy::chosenSkill();
    const DataManager* data = DataManager::instance();
    const int skillLv = data ? data->getSkillLv(skill) : 0;
    // The remembered levels start at -1, which no real level matches, so the first look works out
    // the prices. A price of 0 stands for the last staff grade or an unlearned skill.
    if (cur.lvWeapon != m_pricedWeapon || skill != m_pricedSkill || skillLv != m_pricedSkillLv) {
        m_pricedWeapon = cur.lvWeapon;
        m_pricedSkill = skill;
        m_pricedSkillLv = skillLv;
        const LevelManager* levels = LevelManager::instance();
        m_weaponPrice = levels && cur.lvWeapon < GameDef::DEF_WEAPON_SIZE - 1
                            ? levels->getWeaponUpgradeNeedCoinByLv(cur.lvWeapon)
                            : 0;
        m_skillPrice = levels && skillLv > 0 ? levels->getSkillUpgradePrice(skill, skillLv) : 0;
    }
    m_lastCoin = cur.coin;
    m_lastRuby = cur.ruby;
    m_lastMp = cur.mpCur;
    // Without units the timers are kept as 0, so a new manager's timer starting at 0 or above is
    // not taken for a shot.
    m_lastFireTerm = units ? units->m_timeFireTerm : 0;
    m_lastAutoCur = units ? units->m_timeAutoCur : 0;
    m_lastKills = cur.achievementKillEnermyCnt;
    m_lastRefillCnt = refillCnt;
    m_lastRetry = retry;

    const bool playing = GameManager::currentGameState == GameManager::GameState::Playing && battleShown();
    const int mode = int(GameManager::gameType);
    const int stage = gm->getStageByGameType();
    // Runs after the counting above, so this look's differences go to the old row before the
    // counters restart. Replaying the same stage without leaving play continues the same row.
    if (playing && (!m_open || mode != m_mode || stage != m_stage)) {
        end(tick, upgrades);
        begin(mode, stage, tick);
    } else if (!playing && m_open) {
        end(tick, upgrades);
    }
}

void StageLog::finish(int64_t tick, int upgrades, bool dropOpen) {
    // With the row marked closed, the call below writes nothing.
    if (dropOpen) m_open = false;
    end(tick, upgrades);
    m_out.flush();
}
