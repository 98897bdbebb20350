/*
 * Drives the menu scene through its own click handlers and through the Back key, then reads back
 * the texts, the active flags, the record and the stored preferences. Apart from the countdown
 * test, which needs no scene, each test starts with openMenu and then writes the values it needs
 * straight into the record. A refresh or a tick has to follow before the labels are compared,
 * because that is when they take the new values. The record, the preferences, the volumes and the
 * GameManager and TutorialManager flags are shared state, so the order of writes, calls and ticks
 * inside a test matters.
 */
#include <string>

#include "MenuFixture.h"
#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "base/Settings.h"
#include "battle/flow/TutorialManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/OpenUrl.h"
#include "menu/MenuText.h"

namespace {

// The three formats cut the same whole seconds in different ways: 7507 is 125 * 60 + 7, and also 2
// * 3600 + 5 * 60 + 7. Only hours moves full hours into a part of their own.
TEST(MenuTextTest, CountdownFormats) {
    struct Case {
        double seconds;
        const char* bracketed;
        const char* minutes;
        const char* hours;
    };
    const Case cases[] = {
        {7507.9, "(125:07)", "125:07", "02:05:07"}, // minutes are not wrapped at 60; the float is truncated
        {245, "(04:05)", "04:05", "00:04:05"},
        {0.99, "(00:00)", "00:00", "00:00:00"},
        {360000, "(6000:00)", "6000:00", "100:00:00"}, // more digits once a part reaches 100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(MenuText::bracketedMinutes(c.seconds), c.bracketed);
        EXPECT_EQ(MenuText::minutes(c.seconds), c.minutes);
        EXPECT_EQ(MenuText::hours(c.seconds), c.hours);
    }
    // The sum 0.1 + 0.2 is slightly above 0.3 as a double, so the text must be rounded to fewer
    // digits than the type holds, and a whole number must come out without a decimal point.
    EXPECT_EQ(MenuText::plain(12), "12");
    EXPECT_EQ(MenuText::plain(12.5), "12.5");
    EXPECT_EQ(MenuText::plain(0.1 + 0.2), "0.3");
}

using MenuFrameTest = MenuTest;

// The record counts levels from 0, so a stored 41 reads Lv.42. The dragon line stops at 20: a
// bossMax of 25 still reads 20/20.
TEST_F(MenuFrameTest, HeaderShowsLevelFromOneCoinRubyAndCappedDragons) {
    openMenu();
    struct Case {
        int lv, bossMax;
        double coin, ruby;
        const char* textLv;
        const char* textDragon;
    };
    const Case cases[] = {
        {0, 0, 0, 0, "Lv.1", "0/20"},
        {41, 7, 1500, 12, "Lv.42", "7/20"},
        {9, 25, 0, 0, "Lv.10", "20/20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.textLv);
        rec().lv = c.lv;
        rec().bossMax = c.bossMax;
        rec().coin = c.coin;
        rec().ruby = c.ruby;
        menu()->refresh();
        EXPECT_EQ(textOf(menu()->textLv), c.textLv);
        EXPECT_EQ(textOf(menu()->textDragon), c.textDragon);
        // The expected amounts come from the game's own formatter, so this checks which value and
        // which format each label takes, not how the digits are grouped.
        const MoneyManager* money = MoneyManager::instance();
        EXPECT_EQ(textOf(menu()->textCoin), money->getMoney(c.coin, MoneyManager::MoneyType_Three));
        EXPECT_EQ(textOf(menu()->textRuby), money->getMoney(c.ruby, MoneyManager::MoneyType_One));
    }
}

TEST_F(MenuFrameTest, HellNoticeShowsOncePerInstallationEvenForANewRecord) {
    openMenu();
    EXPECT_FALSE(menu()->effectHeroHellOpen->activeSelf());
    // Reaching DEF_HERO_SIZE is the condition for both signs of hell mode. The effect follows the
    // record and shows each time; the notice also depends on a preference that is written when it
    // first appears.
    rec().heroMax = GameDef::DEF_HERO_SIZE;
    menu()->refresh();
    tick();
    EXPECT_EQ(noticeText(), tr("OPEN_HELL_MODE"));
    EXPECT_TRUE(menu()->effectHeroHellOpen->activeSelf());
    EXPECT_EQ(engine::prefs().getInt(sceneMenu::KEY_OPEN_HELL_MSG, 0), 1);
    tick(90);
    EXPECT_EQ(noticeText(), "") << "the notice is gone after 0.7 s and its fade";

    // The record starts over here, so heroMax has to be raised again. The preference from the
    // first pass is still set, and that alone keeps the notice away.
    DataManager::initGameData();
    rec().heroMax = GameDef::DEF_HERO_SIZE;
    menu()->refresh();
    tick();
    EXPECT_EQ(noticeText(), "") << "the key lives outside the record";
    EXPECT_TRUE(menu()->effectHeroHellOpen->activeSelf());
}

// The hero shop refund runs once per record at start; the stored record comes back with the flag set.
TEST_F(MenuFrameTest, HeroPointReturnRefundsTheLoweredPricesOnce) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    DataManager* data = DataManager::instance();

    // Every item at level 10 or below: nothing back, no message, but the flag is set and saved.
    rec().flagHeroPointReturn = 0;
    // Starting from 5 and not 0 lets the test tell points that were added from points that were
    // overwritten.
    rec().arenaPoint = 5;
    for (int i = 0; i < GameDef::DEF_ARENA_SHOP_MAX; ++i) data->setHeroItemLv(i, 10);
    menu()->checkHeroPointReturn();
    EXPECT_EQ(rec().arenaPoint, 5);
    EXPECT_EQ(rec().flagHeroPointReturn, 1);
    EXPECT_FALSE(messageShowing());
    // The flag is cleared in memory first, so a 1 after loadData can only have come from storage.
    DataManager::cur().flagHeroPointReturn = 0;
    data->loadData(); // the stored record
    EXPECT_EQ(rec().flagHeroPointReturn, 1) << "saved even when nothing was refunded";

    // Two items above 10: the difference of old and new next-step prices, truncated, as soul points.
    rec().flagHeroPointReturn = 0;
    // The expected refund counts just these two items, so the others must stay at 10 or below and
    // add nothing.
    data->setHeroItemLv(0, 25);
    data->setHeroItemLv(3, 40);
    const double oldTotal = levels->getHeroItemUpgradePrice(0, 25) + levels->getHeroItemUpgradePrice(3, 40);
    const double newTotal =
        levels->getHeroItemUpgradePriceNew(0, 25) + levels->getHeroItemUpgradePriceNew(3, 40);
    // With equal totals the refund would be 0 and the comparison below would hold even if nothing
    // were paid.
    ASSERT_GT(oldTotal, newTotal);
    // The totals are subtracted first and cut once. Cutting item by item could lose a point:
    // differences of 1.6 and 1.6 make 3 this way, but 1 + 1 = 2 the other way.
    const int refund = static_cast<int>(oldTotal - newTotal);
    menu()->checkHeroPointReturn();
    EXPECT_EQ(rec().arenaPoint, 5 + refund);
    ASSERT_TRUE(messageShowing());
    EXPECT_EQ(messageText(), I18NManager::Format(tr("REBALANCE_SOUL"), {std::to_string(refund)}));

    // The flag was set by the call before, so this one must leave the points alone although the
    // two items are still above 10.
    menu()->checkHeroPointReturn();
    EXPECT_EQ(rec().arenaPoint, 5 + refund) << "once per record";
}

// Back on each popup, in the order the menu answers it; the bare menu asks to quit.
TEST_F(MenuFrameTest, BackClosesTheTopPopupInOrderAndAsksToQuitOnTheBareMenu) {
    openMenu();
    sceneMenu* m = menu();
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<engine::Node*()> popup;
    };
    // Each entry holds callables, so the popup's node is looked up when it is checked, after its
    // opener has run.
    const Case cases[] = {
        {"dungeon", [m] { m->onClickMenuDugeon(); }, [m] { return m->m_dugeon->menuDugeon.get(); }},
        {"boss", [m] { m->onClickMenuBoss(); }, [m] { return m->m_boss->menuBoss.get(); }},
        {"hero", [m] { m->onClickMenuHero(); }, [m] { return m->m_hero->menuHero.get(); }},
        {"arena", [m] { m->onClickMenuArena(); }, [m] { return m->m_arena->menuArena.get(); }},
        {"weapon", [m] { m->onClickMenuWeapon(); }, [m] { return m->menuWeapon.get(); }},
        {"skill", [m] { m->onClickMenuSkill(); }, [m] { return m->menuSkill.get(); }},
        {"setup", [m] { m->onClickMenuSetup(); }, [m] { return m->menuSetup.get(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        tick(20);
        ASSERT_TRUE(c.popup()->activeSelf());
        pressBack();
        EXPECT_FALSE(c.popup()->activeSelf());
        EXPECT_FALSE(messageShowing());
        // A count back at 0 means that the open was matched by exactly one close. A leftover would
        // carry over into the next case.
        EXPECT_EQ(GameManager::popupCnt, 0);
    }

    // The grade list stands over the boss popup: Back closes the list first, then the boss popup.
    m->onClickMenuBoss();
    m->m_boss->onClickPopupBossNickInfo();
    tick(20);
    pressBack();
    EXPECT_FALSE(m->m_bossInfo->menuBossInfo->activeSelf());
    EXPECT_TRUE(m->m_boss->menuBoss->activeSelf());
    pressBack();
    EXPECT_FALSE(m->m_boss->menuBoss->activeSelf());

    // A message box over a popup takes Back as its OK, and the popup stays.
    m->onClickMenuWeapon();
    // Without coins the upgrade cannot be paid for, and that refusal is what brings up the message
    // box.
    rec().coin = 0;
    m->onClickPopupWeaponUpgrade();
    ASSERT_TRUE(messageShowing());
    pressBack();
    EXPECT_FALSE(messageShowing());
    EXPECT_TRUE(m->menuWeapon->activeSelf());
    pressBack();
    EXPECT_FALSE(m->menuWeapon->activeSelf());

    // Nothing open: the quit question.
    pressBack();
    ASSERT_TRUE(messageShowing());
    EXPECT_EQ(messageText(), tr("EXIT_GAME"));
    // The box offers a choice instead of a plain OK. One more Back would answer Yes and end the
    // game, so the test stops here.
    EXPECT_TRUE(mgr()->popupMsgButtonYes->activeSelf());
}

// A popup Back does not know (the magic book's, later) stays open under the quit question.
TEST_F(MenuFrameTest, BackOverAnUnlistedPopupAsksToQuitOverIt) {
    openMenu();
    // A bare node under the scene's root is enough, as the test only needs something active that
    // is known as menuMagicBook.
    engine::Node* book = engine::Node::create("MagicBook", engine::findNode("sceneGame"));
    menu()->menuMagicBook = book;
    menu()->showPopup(book);
    pressBack();
    EXPECT_TRUE(book->activeSelf());
    EXPECT_EQ(messageText(), tr("EXIT_GAME"));
}

// pressBack runs the frame that handles the key, so timeHero can be compared right after it; the
// following plain tick must then take time off.
TEST_F(MenuFrameTest, BackKeyPausesTheTimersForItsFrameAndWorksOnlyOnTheMenuPanel) {
    openMenu();
    rec().timeHero = 100;
    pressBack();
    EXPECT_FLOAT_EQ(rec().timeHero, 100) << "the frame of the Back key runs no timer";
    tick();
    EXPECT_LT(rec().timeHero, 100);
    // Answers the quit question, so that the check on the battle panel does not find this box
    // still open.
    mgr()->onClickPopupMsgNo();

    mgr()->gotoGame();
    pressBack();
    EXPECT_FALSE(messageShowing()) << "the battle panel answers Back itself";
}

TEST_F(MenuFrameTest, TimersRunEveryFrameAndTheOpenPopupShowsTheirCountdown) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    // At the level limit the popup's line shows the tries, such as (1/2); one level lower it would
    // name the level needed.
    rec().lv = levels->BOSS_LEVEL_LIMIT;
    rec().tryCntBoss = 0;
    // The fractions leave room for the countdown of a frame: a little less than 7507.9 is still
    // cut to 7507, which reads (125:07).
    rec().timeBoss = 7507.9f;
    rec().timeAdLimit = 245.5f;
    menu()->onClickMenuBoss();
    tick();
    EXPECT_EQ(textOf(menu()->m_boss->textPopupBossTime), "(125:07)");
    EXPECT_EQ(textOf(menu()->textAd), "04:05");

    // The refill runs out: a try comes back and the popup's lines are refreshed at once.
    rec().timeBoss = 0.01f;
    // The remaining 0.01 s is used up within this one tick. The count goes from 0 to 1, and since
    // that is still below 2, the timer has to start again from the full limit.
    tick();
    EXPECT_EQ(rec().tryCntBoss, 1);
    EXPECT_FLOAT_EQ(rec().timeBoss, levels->BOSS_TIME_LIMIT - 0.0f) << "restarted for the second try";
    EXPECT_NE(textOf(menu()->m_boss->textPopupBossLimit).find("(1/2)"), std::string::npos)
        << textOf(menu()->m_boss->textPopupBossLimit);
}

TEST_F(MenuFrameTest, ButtonsIgnorePressesWhileHeldOrDuringTheTutorial) {
    openMenu();
    // Two separate flags block the buttons, and each is tried alone. They are static, so the test
    // has to lower them itself, or later presses would be ignored too.
    GameManager::isHold = true;
    menu()->onClickMenuWeapon();
    menu()->onClickMenuDugeon();
    EXPECT_FALSE(menu()->menuWeapon->activeSelf());
    EXPECT_FALSE(menu()->m_dugeon->menuDugeon->activeSelf());
    GameManager::isHold = false;
    TutorialManager::isTutorial = true;
    menu()->onClickMenuSkill();
    menu()->onClickMenuTips();
    EXPECT_FALSE(menu()->menuSkill->activeSelf());
    // Tips opens no popup of its own, so a press that was ignored shows only in the missing
    // notice.
    EXPECT_EQ(noticeText(), "");
    TutorialManager::isTutorial = false;
    // The same press now works, which shows that the flag was what held it back before.
    menu()->onClickMenuSkill();
    EXPECT_TRUE(menu()->menuSkill->activeSelf());
}

TEST_F(MenuFrameTest, TipsShowOneOfTheFiveTips) {
    openMenu();
    // The test does not fix which tip comes up, so each press only has to match one of the texts.
    // It does not require that all of them appear.
    for (int i = 0; i < 8; ++i) {
        menu()->onClickMenuTips();
        tick();
        const std::string tip = noticeText();
        bool known = false;
        // The text keys count from 1, so the loop includes DEF_TIP_SIZE itself.
        for (int n = 1; n <= GameDef::DEF_TIP_SIZE; ++n)
            known = known || tip == tr("TIPS_" + std::to_string(n));
        EXPECT_TRUE(known) << tip;
    }
}

TEST_F(MenuFrameTest, SetupAppliesMusicAtOnceSoundOnCloseAndRestartsTheTutorial) {
    openMenu();
    SoundManager::bgmVolume(0.4f);
    SoundManager::sfxVolume(0.8f);
    menu()->onClickMenuSetup();
    // The volumes run from 0 to 1 and the sliders from 0 to 100, so 0.4 must show as 40 and a
    // slider at 25 must give 0.25.
    EXPECT_FLOAT_EQ(menu()->sliderMusic->value(), 40);
    EXPECT_FLOAT_EQ(menu()->sliderSound->value(), 80);

    menu()->sliderMusic->setValue(25);
    EXPECT_FLOAT_EQ(SoundManager::bgmVolume(), 0.25f) << "the music follows the slider";
    menu()->sliderSound->setValue(10);
    EXPECT_FLOAT_EQ(SoundManager::sfxVolume(), 0.8f) << "the sound waits for the close";
    menu()->onClickPopupSetupClose();
    EXPECT_FLOAT_EQ(SoundManager::sfxVolume(), 0.1f);
    EXPECT_FALSE(menu()->menuSetup->activeSelf());

    // Both values differ from 0, so that the reset by the tutorial button can be seen.
    engine::prefs().setInt(TutorialManager::KEY_TUTORIAL_STEP, 9);
    engine::prefs().setInt(TutorialManager::KEY_TUTORIAL_CLEAR, 1);
    menu()->onClickMenuSetup();
    // This 90 is left pending on purpose: the tutorial button closes the popup by another way than
    // onClickPopupSetupClose, so the volume stays at the 0.1 applied earlier.
    menu()->sliderSound->setValue(90);
    menu()->onClickMenuTutorial();
    EXPECT_FALSE(menu()->menuSetup->activeSelf());
    // The default of -1 tells a stored 0 from a key that is not there.
    EXPECT_EQ(engine::prefs().getInt(TutorialManager::KEY_TUTORIAL_STEP, -1), 0);
    EXPECT_EQ(engine::prefs().getInt(TutorialManager::KEY_TUTORIAL_CLEAR, -1), 0);
    EXPECT_FLOAT_EQ(SoundManager::sfxVolume(), 0.1f) << "a plain close applies no volume";
    EXPECT_EQ(GameManager::popupCnt, 0);

    // Shown from anywhere else (the battle's pause), it shows the current volumes too.
    SoundManager::bgmVolume(0.6f);
    // Activating the node directly goes past onClickMenuSetup, so the sliders have to be filled
    // when the popup becomes active and not only in the click handler.
    menu()->menuSetup->setActive(true);
    EXPECT_FLOAT_EQ(menu()->sliderMusic->value(), 60);
}

TEST_F(MenuFrameTest, ContactAndCommunityOpenTheConfiguredAddresses) {
    openMenu();
    // The list may still hold addresses opened earlier, and the size check below expects only the
    // two from this test.
    engine::clearRecordedUrls();
    menu()->onClickMenuSetup();
    menu()->onClickMenuContactUs();
    EXPECT_FALSE(menu()->menuSetup->activeSelf());
    menu()->onClickMenuSetup();
    menu()->onClickPopupSetupLinkCafe();
    const auto& urls = engine::recordedUrls();
    ASSERT_EQ(urls.size(), 2u);
    // The mail address gets its scheme added, while the community address is opened just as it is
    // configured.
    EXPECT_EQ(urls[0], "mailto:" + *Settings::getText(sceneMenu::KEY_SUPPORT_MAIL));
    EXPECT_EQ(urls[1], *Settings::getText(sceneMenu::KEY_COMMUNITY_URL));
}

} // namespace
