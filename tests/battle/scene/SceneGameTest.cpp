/*
 * Plays the battle panel through its click handlers and checks the record, the pause flag and what
 * is visible on screen. A test usually prepares the record, calls enter() to start a battle, then
 * changes what the start itself sets, such as mana. Handlers act at once, while fades, notices and
 * timed popups need ticks, at 60 to the second. The record, the pause flag and the time scale are
 * shared with the game, so the order of these steps matters.
 */
#include <string>

#include "SceneFixture.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ResourceManager.h"
#include "core/SceneSingleton.h"
#include "core/Util.h"
#include "engine/core/KeyValueStore.h"
#include "i18n/I18NManager.h"

namespace {

using SceneGameTest = BattleSceneTest;

// Levels and stages are stored from 0 and shown from 1, so 9 reads as Lv.10 and 41 as Stage : 42.
// The experience share is cut to whole percent: 45.7 shows as 45%.
TEST_F(SceneGameTest, TheHudShowsTheRecord) {
    GameData& cur = DataManager::cur();
    cur.coin = 1234;
    cur.ruby = 56;
    cur.lv = 9;
    cur.stageCur = 41;
    cur.expCur = 0;
    cur.tryCntArena = 2;
    cur.tryCntBoss = 1;
    cur.skillOpenCur = 0;
    DataManager::instance()->setSkillLv(0, 1);
    DataManager::instance()->setSkillLv(3, 2);
    enter();
    // The stage starts with full mana and the experience maximum of the level.
    cur.expCur = cur.expMax * 0.457;
    // Mana and experience are set after enter(), because starting the battle would overwrite the
    // mana and settle the maximum that the share is taken from.
    cur.mpCur = cur.mpMax / 4;
    game->refresh();
    EXPECT_EQ(text(game->textLv), "Lv.10");
    EXPECT_EQ(text(game->textStage), "Stage : 42");
    EXPECT_EQ(text(game->textEXP), "45%");
    EXPECT_EQ(text(game->textTryCnt), "Arena:2\nDragon:1");
    EXPECT_FLOAT_EQ(game->sliderMp.get()->value(), 25.0f);
    EXPECT_NE(text(game->textCoin), "");
    for (int i = 0; i < GameDef::DEF_SKILL_SIZE; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown(game->selectSkill[size_t(i)]), i == 0);
        EXPECT_EQ(shown(game->darkImgSkill[size_t(i)]), i != 0 && i != 3) << "locked skills are covered";
    }

    // A try spent elsewhere shows on the next unpaused frame.
    cur.tryCntBoss = 0;
    // No refresh() is called here: the frame itself has to notice that the count changed.
    tick();
    EXPECT_EQ(text(game->textTryCnt), "Arena:2\nDragon:0");
}

TEST_F(SceneGameTest, SideModesNameTheirLevelAndHideAutoFire) {
    GameData& cur = DataManager::cur();
    cur.arenaCur = 4;
    // Auto fire is switched on in the record, so the hidden button and effect must come from the
    // arena mode and not from the setting.
    cur.auto_ = 1;
    enter(GameDef::GameType_Arena);
    EXPECT_EQ(text(game->textStage), "Arena : 5");
    EXPECT_FALSE(shown(game->objBtnAuto));
    EXPECT_FALSE(shown(game->particleAuto));
}

// Skill 5 was given no level and stays locked. Skill 2 has level 3, and its text uses the key
// SKILL_NAME_3 because the names count from 1 while the indexes count from 0.
TEST_F(SceneGameTest, SkillButtonsSelectLearnedSkillsOnly) {
    DataManager::instance()->setSkillLv(2, 3);
    DataManager::cur().skillOpenCur = 0;
    enter();
    game->onClickGameSkillByIndex(5);
    EXPECT_EQ(DataManager::cur().skillOpenCur, 0) << "a locked skill keeps the current one";
    EXPECT_EQ(notice(), I18NManager::Get("NOT_OPEN_SKILL"));

    game->onClickGameSkillByIndex(2);
    EXPECT_EQ(DataManager::cur().skillOpenCur, 2);
    EXPECT_TRUE(shown(game->selectSkill[2]));
    EXPECT_FALSE(shown(game->selectSkill[0]));
    EXPECT_TRUE(shown(game->popupMsgSelectSkill));
    const std::string info = text(game->textPopupMsgSelectSkill);
    EXPECT_EQ(
        info.rfind(" Lv.3 " + I18NManager::Get("SKILL_NAME_3") + "\n" + I18NManager::Get("NEED_MANA"), 0), 0u)
        << info;
    // 90 ticks are 1.5 seconds, enough for the message to close without a click.
    tick(90);
    EXPECT_FALSE(shown(game->popupMsgSelectSkill)) << "the skill information closes by itself";
}

TEST_F(SceneGameTest, BackKeyClosesSetupThenResumesThenPausesAgain) {
    enter();
    engine::Node* setup = engine::Node::create("Setup", engine::findNode("sceneGame"));
    game->popupGameSetup = setup;
    int setupCloses = 0;
    // The menu's own setup close stands aside for this test and comes back after it.
    struct Restore {
        sceneGame::MenuHooks saved = sceneGame::menuHooks;
        ~Restore() { sceneGame::menuHooks = saved; }
    } restore;
    sceneGame::menuHooks.onClickPopupSetupClose = [&] {
        ++setupCloses;
        setup->setActive(false);
        // The replaced hook has to report the close itself; the popup count is expected to be back
        // at 0 at the end.
        PopupHelper::closed();
    };
    // Setup starts hidden, so that the first back key finds no popup to close and pauses the
    // battle.
    setup->setActive(false);
    ASSERT_FALSE(GameManager::isPause);

    back();
    EXPECT_TRUE(GameManager::isPause) << "back in a running battle pauses";
    EXPECT_TRUE(shown(game->popupPause));
    game->onClickPopupPauseSetup();
    EXPECT_TRUE(setup->activeSelf());

    back();
    EXPECT_EQ(setupCloses, 1);
    EXPECT_FALSE(setup->activeSelf());
    EXPECT_TRUE(shown(game->popupPause)) << "only the setup popup closes";
    EXPECT_TRUE(GameManager::isPause);

    back();
    EXPECT_FALSE(shown(game->popupPause));
    EXPECT_FALSE(GameManager::isPause) << "the second back resumes";
    EXPECT_EQ(GameManager::popupCnt, 0);
}

TEST_F(SceneGameTest, LeavingFromThePauseGoesBackToTheMenuBehindTheFade) {
    enter();
    game->onClickMenuPause();
    game->onClickPopupPauseClose();
    EXPECT_TRUE(GameManager::isPause);
    // After 20 ticks, a third of a second, the battle panel is still up; after 80 in total the
    // menu has taken its place. The game stays paused when the popup closes, so the battle does
    // not run on behind the fade.
    tick(20);
    EXPECT_TRUE(shown(mgr->panelGame)) << "the switch waits for the dark point";
    tick(60);
    EXPECT_FALSE(shown(mgr->panelGame));
    EXPECT_TRUE(shown(mgr->panelMenu));
    EXPECT_FALSE(shown(game->popupPause));
    EXPECT_FALSE(game->m_bShowPopup);
}

// The price is inclusive: 5 rubies pay for it and leave 0, while 4 are refused and kept. With the
// pass the count is not touched, so 0 rubies are enough.
TEST_F(SceneGameTest, RetryRefillIsFreeWithThePassElseCostsRubiesElseStays) {
    struct Case {
        const char* name;
        int passAd;
        double ruby;
        bool refilled;
        double rubyAfter;
    };
    // Stage 0 of the normal mode: a refill costs 0 / 200 + 5 = 5 rubies.
    for (const Case& c : {Case{"pass", 1, 0, true, 0}, Case{"rubies", 0, 7, true, 2},
                          Case{"equal price", 0, 5, true, 0}, Case{"too few rubies", 0, 4, false, 4}}) {
        SCOPED_TRACE(c.name);
        GameData& cur = DataManager::cur();
        cur.stageCur = 0;
        cur.passAd = c.passAd;
        cur.ruby = c.ruby;
        enter();
        cur.mpCur = 0;
        GameManager::isPause = true;
        // The popup is opened directly, so this test depends only on the payment and not on the
        // conditions under which onClickRetry offers it.
        game->showPopup(game->popupRetry.get());
        game->onClickPopupRetryAd();
        EXPECT_EQ(cur.ruby, c.rubyAfter);
        EXPECT_EQ(shown(game->popupRetry), !c.refilled);
        EXPECT_EQ(GameManager::isPause, !c.refilled);
        EXPECT_EQ(cur.mpCur, c.refilled ? cur.mpMax : 0);
        if (!c.refilled) {
            EXPECT_EQ(notice(), I18NManager::Get("NOT_ENOUGHT_RUBY"));
            // A refusal leaves the popup open, so it is closed by hand before the next case.
            game->closePopup(game->popupRetry.get());
        }
        tick(60);
    }
}

TEST_F(SceneGameTest, RetryWaitsForShotsInFlightAndASecondDryRunEndsTheBattle) {
    GameData& cur = DataManager::cur();
    cur.stageCur = 0;
    cur.passAd = 0;
    cur.ruby = 50;
    enter();
    ASSERT_GT(units->getLiveEnermyCnt(), 0);
    MissileObject* shot = ResourceManager::getMissile(GameDef::MissileType_01, {0, -3, 0}, {0, 3, 0});
    ASSERT_NE(shot, nullptr);
    // The flying shot is what holds the popup back: mana is already 0 at the first onClickRetry.
    // Once the list is empty, the same call opens the popup and pauses the game.
    units->m_arrMissileList.emplace_back(shot);
    cur.mpCur = 0;
    game->onClickRetry();
    EXPECT_FALSE(shown(game->popupRetry)) << "not while a missile still flies, even at 0 mana";
    EXPECT_FALSE(GameManager::isPause);

    units->removeMissile(shot);
    units->m_arrMissileList.clear();
    game->onClickRetry();
    ASSERT_TRUE(shown(game->popupRetry));
    EXPECT_TRUE(GameManager::isPause);
    EXPECT_EQ(text(game->textPopupRetryGem), "5 ruby");
    game->onClickPopupRetryAd();
    EXPECT_EQ(units->m_mpRefillCnt, 1);
    EXPECT_EQ(cur.mpCur, cur.mpMax);

    // The refill count is now 1, so running dry again skips the offer and goes to game over. The
    // stage stays at 0, since a lost battle does not advance it.
    cur.mpCur = 0;
    game->onClickRetry();
    EXPECT_FALSE(shown(game->popupRetry)) << "one refill a stage: the second time is game over";
    EXPECT_EQ(notice(),
              I18NManager::Format(I18NManager::Get("FAIL_TO_CLEAR"), {I18NManager::Get("DUNGEON")}));
    tick(150);
    EXPECT_TRUE(shown(mgr->panelMenu));
    EXPECT_EQ(cur.stageCur, 0);
}

// The argument is the time already waited out of 30 seconds, and the rest is cut to whole seconds:
// 30 - 29.5 = 0.5 shows as 00:00 and 30 - 4.2 = 25.8 as 00:25. Either restart or passAd is enough
// to show it; with both at 0 the text is empty.
TEST_F(SceneGameTest, RetryCountdownShowsOnlyWithAutomaticRestart) {
    enter();
    GameData& cur = DataManager::cur();
    cur.passAd = 0;
    cur.restart = 0;
    game->refreshPopupRetryTime(3);
    EXPECT_EQ(text(game->textPopupRestartTime), "");
    cur.restart = 1;
    game->refreshPopupRetryTime(0);
    EXPECT_EQ(text(game->textPopupRestartTime), "(00:30)");
    game->refreshPopupRetryTime(29.5f);
    EXPECT_EQ(text(game->textPopupRestartTime), "(00:00)");
    cur.restart = 0;
    cur.passAd = 1;
    game->refreshPopupRetryTime(4.2f);
    EXPECT_EQ(text(game->textPopupRestartTime), "(00:25)");
}

TEST_F(SceneGameTest, GameOverTellsTheModeThenReturnsToTheMenu) {
    DataManager::cur().bossCur = 3;
    enter(GameDef::GameType_Boss);
    game->setGameOver();
    EXPECT_TRUE(GameManager::isPause);
    EXPECT_EQ(notice(), I18NManager::Format(I18NManager::Get("FAIL_TO_CLEAR"), {I18NManager::Get("BOSS")}));
    // The notice is up at once, but the menu follows only after a delay, so the test lets 2.5
    // seconds pass.
    tick(150);
    EXPECT_TRUE(shown(mgr->panelMenu));
    EXPECT_FALSE(shown(mgr->panelGame));
}

TEST_F(SceneGameTest, RewardTextShowsTheStageTermsInTheCoinAndRubyColours) {
    GameData& cur = DataManager::cur();
    cur.stageCur = 1000;
    enter();
    units->m_rewardCoin = 100;
    units->m_rewardRuby = 3;
    units->m_bGet3xTreasure = false;
    game->refreshReward();
    // The paid treasure plus the stage terms 1000 / 5 and 1000 / 500, which the payout leaves out.
    const std::string coins = Util::GetColorText("300 " + I18NManager::Get("GOLD"), GameDef::DEF_COIN_COLOR);
    const std::string rubies = Util::GetColorText("5 " + I18NManager::Get("RUBY"), GameDef::DEF_RUBY_COLOR);
    EXPECT_EQ(text(game->textPopupRewardMsg), coins + "\n" + rubies);
    EXPECT_TRUE(shown(game->popupRewardObjOk));
    EXPECT_FALSE(shown(game->popupRewardObjOkCenter));

    // The triple covers the stage terms too: (100 + 200) * 3 = 900 coins and (3 + 2) * 3 = 15
    // rubies. Tripling only the treasure would give 500 coins.
    units->m_bGet3xTreasure = true;
    game->refreshReward();
    EXPECT_EQ(text(game->textPopupRewardMsg),
              Util::GetColorText("900 " + I18NManager::Get("GOLD"), GameDef::DEF_COIN_COLOR) + "\n" +
                  Util::GetColorText("15 " + I18NManager::Get("RUBY"), GameDef::DEF_RUBY_COLOR));
    EXPECT_FALSE(shown(game->popupRewardObjOk)) << "the triple leaves the single OK";
    EXPECT_TRUE(shown(game->popupRewardObjOkCenter));
}

TEST_F(SceneGameTest, TreasureThenRewardPopupFasterAtDoubleSpeed) {
    // Starts a new battle at the given speed and counts frames from the treasure to the reward
    // popup. The limit of 600 keeps a popup that does not come from hanging the test. The reward
    // is closed at the end, so the second run starts without it.
    auto framesUntilReward = [&](float timeScale) {
        GameManager::timeScale = timeScale;
        enter();
        game->setShowTreasure();
        EXPECT_TRUE(shown(game->popupTreasure));
        int frames = 0;
        while (!shown(game->popupGameReward) && frames < 600) {
            tick();
            ++frames;
        }
        EXPECT_FALSE(shown(game->popupTreasure));
        game->onClickPopupGameRewardOk();
        EXPECT_FALSE(shown(game->popupGameReward));
        return frames;
    };
    const int normal = framesUntilReward(1);
    const int fast = framesUntilReward(2);
    // 0.1 + 0.12 + 1 + 0.1 + 0.12 s = 1.44 s at 60 frames a second, half of it at double speed.
    EXPECT_NEAR(normal, 86, 3);
    EXPECT_NEAR(fast, 43, 3);
}

TEST_F(SceneGameTest, OpenPowerChargesThenFiresForThirtySecondsWithItsName) {
    GameData& cur = DataManager::cur();
    cur.heroState = 1;
    cur.timeOpenPowerFire = 0;
    cur.lv = 5; // no teacher: nothing ends the stage (and pauses the clock) while the power runs
    engine::prefs().setString("OpenPowerName", "Starfall");
    enter();
    EXPECT_TRUE(shown(game->objOpenPowerGauge)) << "the gauge shows once a power is open";
    // One tick adds 1 / 60 second, and 119.99 + 0.0167 passes the 120 at which the power fires.
    // The charge then drops to 0 and the burst time reads its full 30.
    cur.timeOpenPowerCur = 119.99f;
    tick();
    EXPECT_TRUE(shown(game->objOpenPowerEffect));
    EXPECT_FLOAT_EQ(cur.timeOpenPowerFire, 30.0f);
    EXPECT_EQ(cur.timeOpenPowerCur, 0.0f);
    EXPECT_EQ(notice(), "Starfall");
    EXPECT_FLOAT_EQ(game->sliderOpenPower.get()->value(), 0.0f);

    // The two ticks beyond 30 seconds allow for rounding in the summed frame times.
    tick(30 * 60 + 2);
    EXPECT_FALSE(shown(game->objOpenPowerEffect)) << "the burst ends after 30 s";
    EXPECT_LE(cur.timeOpenPowerFire, 0.0f);
    // The slider counts in percent: 6 of 120 seconds is 5. The tolerance takes in the few ticks
    // already charged since the burst ended.
    tick(60 * 6);
    EXPECT_NEAR(game->sliderOpenPower.get()->value(), 5.0f, 0.2f) << "charging again: 6 s of 120";
}

TEST_F(SceneGameTest, TripleRewardNeedsThePass) {
    GameData& cur = DataManager::cur();
    enter();
    units->m_bGet3xTreasure = false;
    cur.passAd = 0;
    // The count is remembered first, because a refused click must leave it alone and an accepted
    // one must add exactly 1.
    const double ads = cur.achievementAdCnt;
    game->onClickPopupGameRewardAd();
    EXPECT_FALSE(units->m_bGet3xTreasure);
    EXPECT_EQ(cur.achievementAdCnt, ads);
    cur.passAd = 1;
    game->onClickPopupGameRewardAd();
    EXPECT_TRUE(units->m_bGet3xTreasure);
    EXPECT_EQ(cur.achievementAdCnt, ads + 1);
    EXPECT_TRUE(shown(game->popupRewardObjOkCenter));
}

TEST_F(SceneGameTest, AutoFireTogglesOnlyWhileFighting) {
    DataManager::cur().auto_ = 0;
    enter();
    game->onClickGameAuto();
    EXPECT_EQ(DataManager::cur().auto_, 1);
    EXPECT_TRUE(shown(game->particleAuto));
    // The pause comes between the two clicks, so the second one meets the setting at 1 and would
    // turn it back to 0 if it were accepted.
    game->onClickMenuPause();
    game->onClickGameAuto();
    EXPECT_EQ(DataManager::cur().auto_, 1) << "ignored while paused";
}

} // namespace
