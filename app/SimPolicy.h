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
// nearest threat with the learned skill whose held fire is worth most, switches auto fire on, takes the retry
// refill when the rubies cover it and goes home otherwise, and takes the plain reward; on the menu it
// opens the next skill as soon as the rubies allow and buys the upgrade with the largest gain per coin in
// what held fire is worth, and enters boss, arena and hero fights once it has the level their popups
// recommend and whenever the game lets it (tries, cool-downs), else the best normal stage; a side battle
// without a kill for three minutes is left through the pause popup.
//
// A skill is valued by the damage a second of held fire deals: its missile damage times the hits one shot
// lands on a lone unit (a small table measured in a headless battle: 1 for the plain shot and the single
// bursts, 2 for the line burst, 7 to 51 for the skills that keep striking while they fly or stand), over
// the interval between two manual shots (0.38 s for skills 4, 6, 7 and 9, else 0.2 s); the skill fired is
// the learned one worth most whose shot a full bar can pay for. So a newly opened skill, which starts at
// level 1, is not fired while a skill raised for hours is worth more. A weaker learned skill competes for
// coins through its path of levels: the coins of every level up to where it overtakes the fired skill (and
// up to ten levels past it), against what the same coins would add to the fired skill. When the path does
// better, its next level is bought (priced at the fired skill's gain per coin times that advantage, so
// the staff still competes); once it is worth more, it is fired.
//
// With stones (the default) it also rolls power stones by tapping their slots and answering Yes: an empty
// dragon slot is filled once a boss is beaten and the rubies cover 40 plus a reserve (a normal stage's
// retry refill and the staff's next ruby price); a full set rerolls its lowest-power slot only when the
// rubies also cover the next skill's opening price (so a skill is never starved) and only while a roll can
// still beat that slot (its power is below the top value of the grades the boss wins and bosses beaten
// allow). A mana stone is rolled, free, into the empty or weaker slot whenever the cooldown allows from
// level 300. Soul stones are rolled with arena points after more than 200 arena wins, empty slots first,
// then the weakest slot while a roll can beat it. Without stones it plays exactly as before they existed.
class SimPolicy {
public:
    explicit SimPolicy(bool buyStones = true) : m_buyStones(buyStones) {}

    // Queues this tick's input; called before every tick.
    void act();

    // Upgrades bought so far (staff grades, skills opened and raised).
    int upgradesBought() const { return m_upgrades; }
    // Power stones rolled so far, in all and of one family (0 dragon, 1 mana, 2 soul).
    int stonesRolled() const { return m_stonesRolled[0] + m_stonesRolled[1] + m_stonesRolled[2]; }
    int stonesRolled(int family) const { return m_stonesRolled[family]; }

    // The power stone the policy would roll next: its family and slot (nullopt: none now).
    struct StoneChoice {
        enum class Family {
            Dragon,
            Mana,
            Soul
        } family = Family::Dragon;
        int slot = 0;
    };
    static std::optional<StoneChoice> nextStone();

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
    // The learned skill whose held fire is worth most (the one the policy fires).
    static int chosenSkill();
    // The hits one shot of a skill lands on a lone unit, as the policy counts them (0 outside the skills).
    static double shotHits(int skill);
    // What a second of held fire with a skill at a level is worth to the policy, in skill power.
    static double fireWorth(int skill, int lv);
    // The highest-numbered learned skill (the next one is the one to open).
    static int highestLearned();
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
        StoneOpened,
        StoneAsked,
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
    std::optional<StoneChoice> wantedStone() const { return m_buyStones ? nextStone() : std::nullopt; }
    // Taps the slot of the stone wanted in the popup showing; false when the popup shows another family.
    bool tapStoneSlot();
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
    bool m_buyStones = true;
    StoneChoice::Family m_stoneFamily = StoneChoice::Family::Dragon;
    int m_stonesRolled[3] = {0, 0, 0};
};
