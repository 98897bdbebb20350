/*
 * Taps the buttons of the dungeon, boss, hero and arena popups at their screen positions and
 * checks what a start costs and which battle it begins. Opening a popup and tapping its arrows
 * work on the record, so the tests set its fields first and read them back after the taps. A start
 * takes effect only once the fade has run, which is why settle stands before the checks on panels,
 * battle type and timers. The fixture wraps the global initUnits hook to count battles, so a
 * double tap that began two would show.
 */
#include <string>

#include "MenuFixture.h"
#include "balance/LevelManager.h"
#include "core/GameHooks.h"
#include "menu/MenuText.h"

namespace {

// The mode popups, pressed through the event system where a player sees their buttons.
class ModeEntryTest : public MenuTest {
protected:
    // Counts the battles begun (the first stage being built) while the test runs.
    int battles = 0;
    // The hook that was in place before the test. The counter passes each call on to it, and the
    // destructor puts it back.
    std::function<void()> m_oldInit;

    ModeEntryTest() {
        m_oldInit = gameHooks().initUnits;
        // The lambda keeps a pointer to this fixture, so it may stay installed only as long as the
        // fixture lives.
        gameHooks().initUnits = [this] {
            ++battles;
            // Calling an empty std::function throws, so a hook that was not set is skipped.
            if (m_oldInit) m_oldInit();
        };
    }
    // The hook is global: left in place, it would make the next battle call into a destroyed test.
    ~ModeEntryTest() override { gameHooks().initUnits = m_oldInit; }

    // Both panels are checked, so a switch that shows the battle but leaves the menu up does not
    // count.
    static bool onBattlePanel() { return mgr()->panelGame->activeSelf() && !mgr()->panelMenu->activeSelf(); }
    void tapPopup(std::string_view canvas, std::string_view popup, std::string_view button) {
        tapNode(menupath::popup(canvas, popup, button));
    }
};

TEST_F(ModeEntryTest, DungeonOpensOnAMultipleOfFiveAndStepsWithinTheBestStage) {
    openMenu();
    // Opening the popup lowers 23 to 20 in the record itself. The label counts from 1 and
    // therefore reads 21.
    rec().stageCur = 23;
    rec().stageMax = 25;
    tapNode(menupath::panel("Modes/ButtonDugeon"));
    tick(20);
    DugeonPopup* d = menu()->m_dugeon.get();
    ASSERT_TRUE(d->isShowing());
    EXPECT_EQ(rec().stageCur, 20);
    EXPECT_EQ(textOf(d->textPopupLevelStage), "Stage : 21");

    struct Case {
        int cur, max;
        const char* button;
        int expected;
    };
    // The plain arrows move by 5. A step right is taken only if it ends below the best stage: 15 +
    // 5 = 20 passes with a best of 25, but 20 + 5 = 25 does not. The 100 buttons are clamped
    // instead of refused: 60 - 100 gives 0, and 250 + 100 gives the best stage, 260.
    const Case cases[] = {
        {20, 25, "ButtonRight", 20},    // 25 is not below the best stage
        {20, 25, "ButtonRightAll", 25}, // the best stage itself (a multiple of 5)
        {20, 28, "ButtonRightAll", 25}, // lowered to a multiple of 5
        {15, 25, "ButtonRight", 20},      {60, 300, "ButtonLeft100", 0},     // not below 0
        {60, 300, "ButtonRight100", 160}, {250, 260, "ButtonRight100", 260}, // not above the best stage
        {5, 300, "ButtonLeft", 0},        {0, 300, "ButtonLeft", 0},         {45, 300, "ButtonLeftAll", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " from " + std::to_string(c.cur));
        // The popup stays open while the record changes under it, so each tap has to start from
        // the record's values and not from those it was opened with.
        rec().stageCur = c.cur;
        rec().stageMax = c.max;
        tapPopup("CanvasMenuDugeon", "MenuDugeon", c.button);
        EXPECT_EQ(rec().stageCur, c.expected);
        EXPECT_EQ(textOf(d->textPopupLevelStage), "Stage : " + std::to_string(c.expected + 1));
    }
}

TEST_F(ModeEntryTest, DungeonStartSwitchesToTheBattleAtTheFadesDarkPoint) {
    openMenu();
    tapNode(menupath::panel("Modes/ButtonDugeon"));
    tick(20);
    tapPopup("CanvasMenuDugeon", "MenuDugeon", "ButtonStart");
    tapPopup("CanvasMenuDugeon", "MenuDugeon", "ButtonStart"); // a double tap
    // The second tap still reached the button, since tapNode fails on a hidden or covered one. It
    // must be ignored because a start is already under way, and the battle count below confirms
    // that.
    EXPECT_FALSE(onBattlePanel()) << "the switch waits for the dark point";
    settle();
    EXPECT_TRUE(onBattlePanel());
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(GameManager::gameType, GameDef::GameType_Normal);
    EXPECT_EQ(GameManager::gameMode, GameDef::GameMode_Normal);
    EXPECT_FALSE(menu()->m_dugeon->isShowing());
    EXPECT_EQ(GameManager::popupCnt, 0);
    EXPECT_EQ(noticeText(), tr("TEACHER_HELP")) << "a level-0 player gets the teacher's tip";
}

TEST_F(ModeEntryTest, BossStartSpendsOneTryPerDoubleTapAndStartsTheRefill) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    rec().tryCntBoss = 0;
    rec().timeBoss = 0;
    tapNode(menupath::panel("Modes/ButtonBoss"));
    tick(20);
    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonStart");
    settle();
    EXPECT_FALSE(onBattlePanel()) << "no try: nothing happens";
    EXPECT_FALSE(messageShowing()) << "and nothing is said";
    EXPECT_EQ(battles, 0);

    rec().tryCntBoss = 2;
    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonStart");
    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonStart");
    settle();
    EXPECT_TRUE(onBattlePanel());
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(rec().tryCntBoss, 1);
    EXPECT_EQ(GameManager::gameType, GameDef::GameType_Boss);
    // The refill has been counting down since the battle began, so a few seconds less than the
    // full limit are allowed.
    EXPECT_GT(rec().timeBoss, levels->BOSS_TIME_LIMIT - 5) << "the refill started with the battle";
    // loadData replaces the record in memory with the stored one. If the spent try were not saved
    // at the start, leaving the game during the fight would give it back.
    DataManager::instance()->loadData();
    EXPECT_EQ(rec().tryCntBoss, 1) << "the spent try is stored";
    EXPECT_GT(rec().timeBoss, 0) << "and so is the refill";

    // Back on the menu the boss popup shows the refill counting down.
    mgr()->gotoMenu();
    tick();
    tapNode(menupath::panel("Modes/ButtonBoss"));
    tick(20);
    const std::string shown = textOf(menu()->m_boss->textPopupBossTime);
    EXPECT_EQ(shown, MenuText::bracketedMinutes(rec().timeBoss));
    // Checked on its own, because the comparison above would also hold if both texts were empty.
    EXPECT_EQ(shown.front(), '(');
}

TEST_F(ModeEntryTest, BossLinesAndTheGradeList) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    // One level short of the limit makes the line name the level needed instead of the tries left.
    rec().lv = levels->BOSS_LEVEL_LIMIT - 1;
    rec().bossCur = 2;
    rec().bossMax = 3;
    // Grade 1 ends at 30 wins, so 31 is the first count in grade 2 and selects BOSS_NICK2.
    rec().winCntBoss = 31;
    tapNode(menupath::panel("Modes/ButtonBoss"));
    tick(20);
    BossPopup* b = menu()->m_boss.get();
    EXPECT_EQ(textOf(b->textPopupBossStage), "Stage : 3");
    EXPECT_EQ(textOf(b->textPopupBossLimit),
              I18NManager::Format(tr("LEVEL_LIMIT"), {std::to_string(levels->BOSS_LEVEL_LIMIT)}));
    EXPECT_EQ(textOf(b->textPopupBossWinScore), tr("WIN_SCORE") + " : 31");
    EXPECT_EQ(textOf(b->textPopupBossNickName), "( " + tr("NICKNAME") + " : " + tr("BOSS_NICK2") + " )");

    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonRight");
    EXPECT_EQ(rec().bossCur, 3);
    // The first tap went from 2 to 3, so the best boss itself can be chosen, unlike the dungeon's
    // plain right arrow, which stops below the best stage. This second tap has nowhere to go.
    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonRight");
    EXPECT_EQ(rec().bossCur, 3) << "not past the best boss";

    tapPopup("CanvasMenuBoss", "MenuBoss", "ButtonInfo");
    tick(20);
    BossInfoPopup* info = menu()->m_bossInfo.get();
    ASSERT_TRUE(info->isShowing());
    EXPECT_TRUE(b->isShowing()) << "the list opens over the boss popup";
    const std::string wins = tr("WIN_SCORE");
    EXPECT_EQ(textOf(info->textPopupBossInfoArange[0]),
              "1" + tr("GRADE") + " (" + wins + " 0 ~ " + wins + " 30)");
    // Index 8 holds grade 9. Its text ends right after the tilde, with neither an upper number nor
    // a closing bracket.
    EXPECT_EQ(textOf(info->textPopupBossInfoArange[8]), "9" + tr("GRADE") + " (" + wins + " 1100 ~ ")
        << "the top grade is open-ended";
    EXPECT_EQ(textOf(info->textPopupBossInfoName[0]), tr("BOSS_NICK1"));
    EXPECT_EQ(textOf(info->textPopupBossInfoName[8]), tr("BOSS_NICK9"));
    tapPopup("CanvasMenuBossInfo", "MenuBossInfo", "ButtonClose");
    EXPECT_FALSE(info->isShowing());
    EXPECT_TRUE(b->isShowing());
}

TEST_F(ModeEntryTest, HeroCoolDownsSoulSummonAndHellMode) {
    openMenu();
    DataManager* data = DataManager::instance();
    struct Visibility {
        int heroMax;
        bool hell;
    };
    // The button appears from a heroMax of 7 on; 6 and 7 are the two sides of that edge.
    for (Visibility v :
         {Visibility{0, false}, Visibility{6, false}, Visibility{7, true}, Visibility{8, true}}) {
        rec().heroMax = v.heroMax;
        rec().heroCur = 0;
        menu()->m_hero->refreshPopupHero();
        EXPECT_EQ(menu()->m_hero->objPopupHeroHellMode->activeSelf(), v.hell) << v.heroMax;
    }

    // A beaten hero whose retry timer ran out is offered as a soul summon.
    rec().heroMax = 7;
    rec().heroCur = 2;
    // Hero 2 lies below heroMax, so it has been beaten and waits on its own retry timer, not on
    // the record's timeHero.
    data->setHeroLimitTime(2, 0);
    tapNode(menupath::panel("Modes/ButtonHero"));
    tick(20);
    HeroPopup* h = menu()->m_hero.get();
    // The index counts from 0, so hero 2 is the third of eight, and its name key ends in 3 as
    // well.
    EXPECT_EQ(textOf(h->textPopupHeroStage), "(3/8)");
    EXPECT_EQ(textOf(h->textPopupHeroName), tr("HERO_NAME_3") + "-" + tr("SOUL_SUMMON"));

    // Hell mode on: the fight is the hell variant, and the hero's retry timer starts with it.
    tapPopup("CanvasMenuHero", "MenuHero", "ObjPopupHeroHellMode");
    ASSERT_TRUE(h->isHellModeChosen());
    tapPopup("CanvasMenuHero", "MenuHero", "ButtonStart");
    tapPopup("CanvasMenuHero", "MenuHero", "ButtonStart");
    settle();
    EXPECT_TRUE(onBattlePanel());
    EXPECT_EQ(battles, 1);
    EXPECT_EQ(GameManager::gameType, GameDef::GameType_Hero);
    EXPECT_EQ(GameManager::gameMode, GameDef::GameMode_Hell);
    // One second of tolerance covers the time the timer has already counted while the fade ran.
    EXPECT_NEAR(data->getHeroLimitTime(2), LevelManager::HERO_RETRY_TIME_LIMIT, 1);

    // Cooling down: the start does nothing, and the name line counts the hours down.
    mgr()->gotoMenu();
    tick();
    tapNode(menupath::panel("Modes/ButtonHero"));
    tick(20);
    tapPopup("CanvasMenuHero", "MenuHero", "ButtonStart");
    settle();
    EXPECT_FALSE(onBattlePanel());
    EXPECT_EQ(battles, 1);
    // No tick lies between the label's last update and this line, so both sides come from the same
    // remaining time.
    EXPECT_EQ(textOf(h->textPopupHeroName), MenuText::hours(data->getHeroLimitTime(2)));
}

TEST_F(ModeEntryTest, NewestHeroUsesTheHeroTimer) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    rec().heroMax = 2;
    // With heroCur equal to heroMax the hero is not beaten yet, so the name stands without the
    // soul summon suffix and the wait is kept in timeHero.
    rec().heroCur = 2;
    rec().timeHero = 0;
    tapNode(menupath::panel("Modes/ButtonHero"));
    tick(20);
    EXPECT_EQ(textOf(menu()->m_hero->textPopupHeroName), tr("HERO_NAME_3"));
    EXPECT_EQ(textOf(menu()->m_hero->textPopupHeroLimit),
              I18NManager::Format(tr("LEVEL_LIMIT"), {std::to_string(levels->HERO_LEVEL_LIMIT)}));
    tapPopup("CanvasMenuHero", "MenuHero", "ButtonStart");
    settle();
    EXPECT_EQ(GameManager::gameMode, GameDef::GameMode_Normal);
    // A first fight starts HERO_TIME_LIMIT; the retry limit applies only to heroes already beaten.
    EXPECT_NEAR(rec().timeHero, levels->HERO_TIME_LIMIT, 1);
}

TEST_F(ModeEntryTest, ArenaPicksLevelsUpToTheBestAndSpendsATry) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    // At the level limit the line shows the tries instead of the level needed.
    rec().lv = levels->ARENA_LEVEL_LIMIT;
    rec().arenaMax = 1;
    rec().arenaCur = 0;
    rec().tryCntArena = 3;
    // With tryDouble set the limit of 3 becomes 6, so three tries left read (3/6).
    rec().tryDouble = 1;
    tapNode(menupath::panel("Modes/ButtonArena"));
    tick(20);
    ArenaPopup* a = menu()->m_arena.get();
    EXPECT_EQ(textOf(a->textPopupArenaLimit), I18NManager::Format(tr("TRY_CNT"), {"(3/6)"}))
        << "the doubled limit";
    tapPopup("CanvasMenuArena", "MenuArena", "ButtonRight");
    // The best level is 1, so the second tap must leave arenaCur where the first one put it.
    tapPopup("CanvasMenuArena", "MenuArena", "ButtonRight");
    EXPECT_EQ(rec().arenaCur, 1);
    EXPECT_EQ(textOf(a->textPopupArenaStage), "Stage : 2");

    tapPopup("CanvasMenuArena", "MenuArena", "ButtonStart");
    settle();
    EXPECT_TRUE(onBattlePanel());
    EXPECT_EQ(rec().tryCntArena, 2);
    EXPECT_EQ(GameManager::gameType, GameDef::GameType_Arena);
    // The start takes one try, from 3 to 2, and sets the refill going from its full length.
    EXPECT_NEAR(rec().timeArena, levels->ARENA_TIME_LIMIT, 1);
}

} // namespace
