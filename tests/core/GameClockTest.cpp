/*
 * Checks the game clock and the helpers around it: devil mode's countdown, the scaled delta time,
 * the pause state, the stage number for each game type and the random ranges. ClockTest builds the
 * managers on bare nodes instead of loading the main scene, so each test sets the record and the
 * level constants it needs. The time scale, game type and record are static state shared by these
 * objects, which the fixture's clean process resets between tests.
 */
#include <cmath>
#include <set>

#include "FrameFixture.h"
#include "balance/LevelManager.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "data/DataManager.h"

namespace {

// The clock's own objects, standalone on nodes: the manager, the record and a battle scene controller
// with its two devil-mode nodes.
class ClockTest : public FrameTest {
protected:
    void SetUp() override {
        engine::Node* root = engine::Node::create("Root");
        levels = root->addComponent<LevelManager>(std::string_view{});
        data = root->addComponent<DataManager>();
        // The default record goes in first and initGameData then works on that one, so the tests
        // start from known values.
        DataManager::setCur(GameData());
        DataManager::initGameData();
        game = root->addComponent<sceneGame>();
        gm = root->addComponent<GameManager>();
        devil = engine::Node::create("Devil", root);
        devilEffect = engine::Node::create("DevilEffect", root);
        game->objDevilCharacter = devil;
        game->objDevilEffect = devilEffect;
        // The devil nodes are assigned before this first tick, so the controller never runs a
        // frame without them.
        tick();
    }
    LevelManager* levels = nullptr;
    DataManager* data = nullptr;
    sceneGame* game = nullptr;
    GameManager* gm = nullptr;
    engine::Node* devil = nullptr;
    engine::Node* devilEffect = nullptr;
};

TEST_F(ClockTest, CreationPausesAndAsksForSixtyFrames) {
    EXPECT_TRUE(GameManager::isPause);
    EXPECT_EQ(engine::Time::targetFrameRate(), 60);
    EXPECT_EQ(gm->stageNextCnt, 0);
}

TEST_F(ClockTest, DevilModeCountsDownOnTheScaledClock) {
    GameData& cur = DataManager::cur();
    cur.timeDevilMode = 30;
    cur.achievementPlayTime = 0;
    GameManager::timeScale = 2;
    int frames = 0;
    // Each tick takes 2/60 s off the 30 s, which makes 900 ticks. The limit of 2000 ends the loop
    // if the mode never stops.
    while (devil->activeSelf() && frames < 2000) {
        tick();
        ++frames;
        // The tick that switches the node off also resets the scale to 1, so the scale is compared
        // only while the node is still active.
        if (devil->activeSelf()) {
            EXPECT_FLOAT_EQ(GameManager::timeScale, 2.0f);
        }
    }
    // 15 s of wall time at 60 frames per second.
    EXPECT_NEAR(frames, 900, 1);
    EXPECT_FALSE(devilEffect->activeSelf());
    EXPECT_FLOAT_EQ(GameManager::timeScale, 1.0f) << "back to normal on the same frame";
    EXPECT_NEAR(cur.achievementPlayTime, 30.0, 0.05) << "play time runs twice as fast in devil mode";

    // After devil mode the play time keeps growing, at the normal rate, and nothing else changes.
    devil->setActive(true);
    // The countdown has already run out, so switching the node on by hand must not trigger the end
    // of the mode again. Sixty ticks at scale 1 add one second to the 30.
    tick(60);
    EXPECT_NEAR(cur.achievementPlayTime, 31.0, 0.05);
    EXPECT_TRUE(devil->activeSelf());
}

TEST_F(ClockTest, DeltaTimeIsScaled) {
    tick();
    GameManager::timeScale = 2;
    // The scale was changed after the tick, so it is applied when deltaTime() is called, not
    // stored with the frame.
    EXPECT_FLOAT_EQ(GameManager::deltaTime(), 2 * engine::Time::deltaTime());
}

TEST_F(ClockTest, GameStartAndEnd) {
    GameManager::gameType = GameDef::GameType_Arena;
    gm->gameStart();
    // gameStart takes the mana maximum from the level manager, so the two must match exactly.
    EXPECT_DOUBLE_EQ(DataManager::cur().mpMax, levels->getManaTotal());
    EXPECT_EQ(GameManager::currentGameState, GameManager::GameState::Playing);
    EXPECT_FALSE(GameManager::isPause);
    gm->gameEnd();
    EXPECT_EQ(GameManager::currentGameState, GameManager::GameState::Menu);
    EXPECT_TRUE(GameManager::isPause);
}

TEST_F(ClockTest, StageByGameType) {
    levels->ARENA_LEVEL_START = 10;
    levels->ARENA_LEVEL_ADD = 1.1f;
    levels->BOSS_LEVEL_START = 20;
    levels->BOSS_LEVEL_ADD = 1.5f;
    levels->HERO_LEVEL_START = 30;
    levels->HERO_LEVEL_ADD = 2.0f;
    GameData& cur = DataManager::cur();
    cur.stageCur = 77;
    cur.arenaCur = 0;
    cur.bossCur = 3;
    cur.heroCur = 40; // far past the int range: held at its top
    // The normal stage is read straight from the record. The others are start * add^count, cut to
    // an int: the arena gives 10 * 1.1^0 = 10, while the hero's 30 * 2^40 is about 3.3e13 and is
    // held at the int maximum.
    EXPECT_EQ(gm->getStageByGameType(GameDef::GameType_Normal), 77);
    EXPECT_EQ(gm->getStageByGameType(GameDef::GameType_Arena), 10);
    EXPECT_EQ(gm->getStageByGameType(GameDef::GameType_Boss), 67); // 20 * 1.5^3 = 67.5
    EXPECT_EQ(gm->getStageByGameType(GameDef::GameType_Hero), std::numeric_limits<int>::max());
    cur.arenaCur = 5;
    // The float step widened to double: 1.1f is a little above 1.1.
    EXPECT_EQ(gm->getStageByGameType(GameDef::GameType_Arena),
              static_cast<int>(10 * std::pow(static_cast<double>(1.1f), 5)));
    GameManager::gameType = GameDef::GameType_Boss;
    // Without an argument the method uses the static gameType set just above.
    EXPECT_EQ(gm->getStageByGameType(), 67);
}

TEST_F(FrameTest, RangeIncludesBothEnds) {
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(GameManager::range(0, 0), 0);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(GameManager::range(-3, -3), -3);

    std::set<int> seen;
    // With even odds each of the 1001 values comes up about 200 times, so a missing one points to
    // the range and not to bad luck.
    for (int i = 0; i < 200000; ++i) {
        const int v = GameManager::range(0, 1000);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 1000);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 1001u) << "every value from 0 to 1000, the upper end included";

    // An empty span gives its lower end instead of dividing by zero; the widest span does not overflow.
    EXPECT_EQ(GameManager::range(5, 4), 5);
    const int wide = GameManager::range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_GE(wide, std::numeric_limits<int>::min());
}

TEST_F(FrameTest, CoinFlipAndVectors) {
    int heads = 0;
    for (int i = 0; i < 10000; ++i) heads += GameManager::rangeTrueFalse() ? 1 : 0;
    // For a fair coin the standard deviation over 10000 flips is 50, so these limits lie ten
    // deviations from 5000.
    EXPECT_GT(heads, 4500);
    EXPECT_LT(heads, 5500);

    for (int i = 0; i < 1000; ++i) {
        // The spread of 3 applies to x and y only; z is passed through, and randVector keeps it at
        // 0.
        const engine::Vec3 v = GameManager::rangeVector({100, 200, 7}, 3);
        ASSERT_LE(std::fabs(v.x - 100), 3.0f);
        ASSERT_LE(std::fabs(v.y - 200), 3.0f);
        ASSERT_EQ(v.z, 7.0f);
        const engine::Vec3 r = GameManager::randVector();
        ASSERT_LE(std::fabs(r.x), 10.0f);
        ASSERT_LE(std::fabs(r.y), 10.0f);
        ASSERT_EQ(r.z, 0.0f);
    }
}

} // namespace
