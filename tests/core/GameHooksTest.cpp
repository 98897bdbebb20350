#include <cstdint>

#include "FrameFixture.h"
#include "balance/LevelManager.h"
#include "core/GameHooks.h"
#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/Clock.h"

namespace {

// The main scene runs the catch-up right after loading the stored record: a record saved 100 s ago comes
// back with its timers 100 s further on.
TEST_F(FrameTest, MainSceneCatchesUpTheStoredRecordAfterLoadingIt) {
    constexpr std::int64_t now = 638400000000000000LL;
    engine::setUtcClockForTests([] { return now; });
    GameData r;
    DataManager::initGameData(r);
    r.timeHero = 150;
    r.lastSaveTime = now - 100 * engine::kTicksPerSecond;
    ASSERT_TRUE(prefs.store().setString("GameData", encodeSaveText(r)));
    ASSERT_NE(mainScene(), nullptr);
    // The menu's own tick has counted the first frame down since.
    EXPECT_NEAR(DataManager::cur().timeHero, 50, 1.0 / 60 + 1e-4);
    EXPECT_EQ(DataManager::takeSecondsSinceSave(), 0) << "the seconds were handed out once";
    engine::setUtcClockForTests({});
}

// The formulas see the game manager's mode, and the record's achievement 5 the live level manager's power.
TEST_F(FrameTest, BalanceAndRecordAskTheGameThroughTheirSources) {
    ASSERT_NE(mainScene(), nullptr);
    LevelManager* levels = LevelManager::instance();
    ASSERT_NE(levels, nullptr);
    DataManager::cur().heroCur = 1;
    const double normal = levels->getHeroHP(0);
    GameManager::gameMode = GameDef::GameMode_Hell;
    EXPECT_GT(levels->getHeroHP(0), normal);
    GameManager::gameMode = GameDef::GameMode_Normal;
    EXPECT_EQ(levels->getHeroHP(0), normal);

    DataManager::cur().lv = 30;
    EXPECT_GT(levels->getTotalPower(), 0);
    EXPECT_EQ(DataManager::instance()->getAchievemnetData(5), levels->getTotalPower());
}

// Without the battle and the menu installed the main scene is not built half-way.
TEST_F(FrameTest, MainSceneRefusesToBuildWithoutTheBattleAndTheMenu) {
    const GameHooks installed = gameHooks();
    gameHooks() = GameHooks{};
    EXPECT_EQ(Scenes::loadScene("sceneGame"), nullptr);
    EXPECT_TRUE(log.contains("not installed"));
    gameHooks() = installed;
    EXPECT_NE(mainScene(), nullptr);
}

} // namespace
