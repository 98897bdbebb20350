#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Input.h"
#include "engine/render/Geometry.h"

// A player in code for the balance simulator. It only ever acts through the input queue, the way a
// finger would (so an input record of a simulated game replays it): in battle it holds fire on the
// nearest threat with the strongest skill it has learned, switches auto fire on, takes the retry refill
// when the rubies cover it and goes home otherwise, and takes the plain reward; on the menu it buys the
// upgrade with the largest gain in missile damage per coin, opens the next skill as soon as the rubies
// allow, and enters boss, arena and hero fights once it has the level their popups recommend and whenever
// the game lets it (tries, cool-downs), else the best normal stage; a side battle without a kill for three
// minutes is left through the pause popup.
class SimPolicy {
public:
    // Queues this tick's input; called before every tick.
    void act();

    // Upgrades bought so far (staff grades, skills opened and raised).
    int upgradesBought() const { return m_upgrades; }

    // The upgrade the policy would buy next, among those its rubies cover: its prices and the missile
    // damage it adds per coin (nullopt when nothing can be bought).
    struct Choice {
        enum class Kind {
            Weapon,
            SkillOpen,
            SkillRaise
        } kind = Kind::Weapon;
        int skill = 0;
        double coinPrice = 0;
        double rubyPrice = 0;
        double gainPerCoin = 0;
    };
    static std::optional<Choice> bestUpgrade();
    static bool canAfford(const Choice& choice);
    // The strongest learned skill (the one the policy fires).
    static int chosenSkill();
    // The main scene's managers are all up (a quiet look, so the loading screen logs no missing
    // manager); checked again at most once a second while they are not.
    static bool gameReady();
    // The rubies a retry refill costs in the current mode.
    static double refillPrice();

private:
    enum class Step {
        Idle,
        WeaponOpened,
        SkillOpened,
        SkillPicked,
        StageOpened,
        StageSet,
        ModeOpened,
        ModeStarted,
        ModeLaunched,
    };
    enum Mode {
        kBoss = 0,
        kArena,
        kHero,
        kModeCount
    };

    void battle();
    void menu();
    // Taps the control at a node path under the main scene when a player could: shown and on top at
    // its centre. False (and nothing queued) otherwise.
    bool tap(std::string_view path);
    void press(engine::InputEvent::Type type, engine::Point2 screen);
    void releaseHold();
    // Closes whatever menu popup is open; false when none was.
    bool closeMenuPopups();
    void wait(int ticks) { m_wait = ticks; }
    bool wantsMenu() const;
    static bool levelReached(int mode);

    std::vector<engine::InputEvent> m_next;
    int m_wait = 0;
    bool m_holding = false;
    engine::Point2 m_holdAt{};
    Step m_step = Step::Idle;
    int m_stepTicks = 0;
    int m_mode = 0;
    int m_skill = 0;
    int m_upgrades = 0;
    int m_battleRefills = 0;
    // Game ticks (counted by the policy) before a mode is tried again after the game refused it.
    int64_t m_now = 0;
    int64_t m_modeRetryAt[kModeCount] = {0, 0, 0};
    int64_t m_nextMenuVisit = 0;
    double m_killsSeen = -1;
    int64_t m_lastKillAt = 0;
    bool m_leaving = false;
};
