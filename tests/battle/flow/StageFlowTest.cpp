/*
 * Checks what clearing a stage does to the record, the uploaded statistics and the save, and when
 * devil mode starts. A test writes levels and switches straight into the current record, calls a
 * battle entry point such as setStageClear or setNextStage, and reads the same record back.
 * Uploads land in a recorder owned by the fixture, so their order and values can be compared. The
 * game type is static state, so the arena, boss and hero tests set it before the call.
 */
#include <gmock/gmock.h>

#include "BattleFixture.h"
#include "RecordingStatistics.h"
#include "core/FadeManager.h"

namespace {

using ::testing::ElementsAre;
using Names = std::vector<std::string>;

class StageFlowTest : public BattleTest {
protected:
    RecordingStatistics stats;
    void SetUp() override {
        BattleTest::SetUp();
        StatisticsService::install(&stats);
    }
};

// The expected points follow level / 5 + 1 in whole numbers: level 4 gives 0 + 1 = 1 and level 5
// gives 1 + 1 = 2. The cases sit on both sides of the steps.
TEST_F(StageFlowTest, ArenaAndBossWinsPayAPointPerFiveLevelsCountingTheOneWon) {
    struct Case {
        int level;
        int points;
    };
    for (GameDef::GameType type : {GameDef::GameType_Arena, GameDef::GameType_Boss}) {
        for (const Case& c : {Case{0, 1}, Case{4, 1}, Case{5, 2}, Case{9, 2}, Case{10, 3}}) {
            SCOPED_TRACE(std::to_string(type) + " level " + std::to_string(c.level));
            // A fresh record for each case keeps points and win counts from adding up and lets
            // each clear set a new best.
            ASSERT_TRUE(DataManager::setCur(GameData()));
            GameManager::gameType = type;
            const bool arena = type == GameDef::GameType_Arena;
            (arena ? rec().arenaCur : rec().bossCur) = c.level;
            game->setStageClear();
            EXPECT_EQ(arena ? rec().arenaPoint : rec().bossPoint, c.points);
            EXPECT_EQ(arena ? rec().winCntArena : rec().winCntBoss, c.points);
            EXPECT_EQ(arena ? rec().arenaCur : rec().bossCur, c.level + 1);
            EXPECT_EQ(arena ? rec().arenaMax : rec().bossMax, c.level + 1);
        }
    }
    // Two modes times five levels, each a new best, make ten uploads. The last is the boss win at
    // level 10, sent as 11.
    EXPECT_EQ(stats.uploads.size(), 10u);
    EXPECT_EQ(stats.uploads.front().name, "NewMaxArena");
    EXPECT_EQ(stats.uploads.back().name, "NewMaxBoss");
    EXPECT_EQ(stats.uploads.back().value, 11);
    EXPECT_EQ(stats.uploads.back().version, 0);
}

// With the repeat switch on, a win at level 4 leaves the current level at 4 but lifts the best to
// 5. The second win pays its point again, yet does not pass 5, so nothing more is sent.
TEST_F(StageFlowTest, AutoRepeatReplaysTheLevelAndStillRaisesTheBest) {
    GameManager::gameType = GameDef::GameType_Arena;
    rec().arenaCur = 4;
    rec().arenaAutoRestart = 1;
    game->setStageClear();
    game->setStageClear();
    EXPECT_EQ(rec().arenaCur, 4);
    EXPECT_EQ(rec().arenaMax, 5);
    EXPECT_EQ(rec().arenaPoint, 2);
    EXPECT_THAT(stats.names(), ElementsAre("NewMaxArena")) << "the best rises once";
}

TEST_F(StageFlowTest, TheHeroCounterStopsAtTheLastHero) {
    GameManager::gameType = GameDef::GameType_Hero;
    rec().heroCur = 7;
    game->setStageClear();
    EXPECT_EQ(rec().heroCur, 8);
    EXPECT_EQ(rec().heroMax, 8);
    game->setStageClear();
    EXPECT_EQ(rec().heroCur, 8);
    EXPECT_FLOAT_EQ(m_data.getHeroLimitTime(7), LevelManager::HERO_RETRY_TIME_LIMIT);
    EXPECT_TRUE(stats.uploads.empty()) << "hero fights send no statistic";
}

TEST_F(StageFlowTest, NormalClearsUploadOnlyANewBestAndWholeHoursOfPlay) {
    rec().stageCur = 3;
    rec().stageMax = 10;
    rec().achievementPlayTime = 3599;
    game->setStageClear();
    EXPECT_EQ(rec().stageCur, 4);
    EXPECT_TRUE(stats.uploads.empty()) << "a replayed stage below the best, under an hour of play";
    rec().stageCur = 10;
    // Play time is cut to whole hours: 2.5 * 3600 = 9000 seconds is sent as 2. Stage 11 also
    // passes the best of 10, so one clear sends both.
    rec().achievementPlayTime = 2.5 * 3600;
    game->setStageClear();
    ASSERT_THAT(stats.names(), ElementsAre("NewMaxStage", "NewMaxTime"));
    EXPECT_EQ(stats.uploads[0].value, 11);
    EXPECT_EQ(stats.uploads[1].value, 2);

    stats.loggedIn = false;
    rec().stageCur = 20;
    game->setStageClear();
    EXPECT_EQ(stats.uploads.size(), 2u) << "nothing is sent without a logged-in player";
    EXPECT_EQ(rec().stageMax, 21);
}

TEST_F(StageFlowTest, AFailedUploadIsLoggedAndTheGameGoesOn) {
    stats.fail = true;
    GameManager::updateScore("NewMaxLevel", 12.9);
    ASSERT_EQ(stats.uploads.size(), 1u);
    // The score is cut, not rounded, and a failed attempt still counts as recorded.
    EXPECT_EQ(stats.uploads[0].value, 12);
    const std::string expected = "HTTP:503\n ERROR:ServiceUnavailable -- try later\n a \nb \n\n";
    EXPECT_NE(std::find(log.lines().begin(), log.lines().end(), expected), log.lines().end())
        << ::testing::PrintToString(log.lines());
}

TEST_F(StageFlowTest, NextStageRebuildsCountsAdvancesAndTheSaveContinuesThere) {
    rec().stageCur = 5;
    units->makeUnit();
    // 499 is the last value before the counter wraps: the next stage takes it to 0, the one after
    // to 1.
    game->stageNextCnt = 499;
    GameManager::isPause = true;
    game->setNextStage();
    EXPECT_EQ(game->stageNextCnt, 0);
    EXPECT_EQ(rec().stageCur, 6);
    EXPECT_FALSE(GameManager::isPause);
    EXPECT_EQ(liveUnits().size(), 10u);
    game->setNextStage();
    EXPECT_EQ(game->stageNextCnt, 1);

    // The rebuild saved the record: loading it again continues at the stage reached.
    ASSERT_TRUE(DataManager::setCur(GameData()));
    m_data.loadData();
    EXPECT_EQ(rec().stageCur, 7);
}

// A stone rate of 50 without a shop level leaves the chance at 19. With both, the rates add before
// they are applied: 19 * (1 + 0.10 + 0.50) = 30.4, cut to 30. The shop rate alone gives 20.9, cut
// to 20.
TEST_F(StageFlowTest, DevilModeChanceFollowsTheLevelAndTheShopRateGatesTheStoneRate) {
    struct Case {
        int lv;
        int shopLv;
        int stoneRate;
        int chance;
    };
    // Level 2: 19; near level 1000 and beyond: 5. A shop level of 1 gives a rate of 10.
    for (const Case& c : {Case{2, 0, 0, 19}, Case{500, 0, 0, 12}, Case{1000, 0, 0, 5}, Case{5000, 0, 0, 5},
                          Case{2, 0, 50, 19}, Case{2, 1, 0, 20}, Case{2, 1, 50, 30}}) {
        SCOPED_TRACE(c.lv);
        ASSERT_TRUE(DataManager::setCur(GameData()));
        rec().lv = c.lv;
        rec().lvDevilItem[1] = c.shopLv;
        rec().devil1EffectType1 = GameDef::DevilStoneEffectType_DevilPowerRate;
        rec().devil1EffectData1 = c.stoneRate;
        EXPECT_EQ(GameManager::getDevilPowerChance(), c.chance);
    }
}

TEST_F(StageFlowTest, DevilModeNeverStartsAtLevelOneOrWhileRunning) {
    // Makes 300 tries and returns how many started the mode. Level, running time and time scale
    // are written back before each try, because a start changes the last two and a running mode
    // blocks the next start.
    auto rolls = [&](int lv, float running) {
        int started = 0;
        for (int i = 0; i < 300; ++i) {
            rec().lv = lv;
            rec().timeDevilMode = running;
            GameManager::timeScale = 1;
            game->checkDevilPower();
            if (rec().timeDevilMode == running) continue;
            ++started;
            EXPECT_FLOAT_EQ(rec().timeDevilMode, LevelManager::TIME_DEVIL_MODE_MAX);
            EXPECT_FLOAT_EQ(GameManager::timeScale, LevelManager::TIMESCALE_DEVIL_MODE);
        }
        return started;
    };
    EXPECT_EQ(rolls(1, 0), 0);
    EXPECT_EQ(rolls(0, 0), 0);
    EXPECT_EQ(rolls(50, 3.0f), 0);
    EXPECT_EQ(rec().devilPowerOpenCnt, 0);
    // About 300 * 191 / 1001 = 57 starts are expected; the wide bounds leave room for chance.
    const int started = rolls(2, 0);
    // 191 chances in 1001 per roll.
    EXPECT_GT(started, 30);
    EXPECT_LT(started, 90);
    EXPECT_EQ(rec().devilPowerOpenCnt, started);
    EXPECT_EQ(view.devilShows, started);
}

} // namespace

namespace {

TEST_F(StageFlowTest, TheNextStageIsBuiltAtTheDarkMidPointOfTheFade) {
    engine::Node::create("Fade")->addComponent<FadeManager>();
    rec().stageCur = 2;
    rec().lv = 1; // no devil-mode roll below level 2
    units->makeUnit();
    engine::Handle<UnitObject> old(liveUnits().front());
    GameManager::isPause = true;
    game->setNextStage();
    EXPECT_EQ(rec().stageCur, 3) << "the clear counts at once";
    seconds(0.4f);
    EXPECT_TRUE(old.isLive()) << "the old field stays until the screen is dark";
    EXPECT_TRUE(GameManager::isPause);
    // Now 0.6 seconds have passed in total, which is beyond the dark point where the field is
    // swapped and the pause ends.
    seconds(0.2f);
    EXPECT_FALSE(old.isLive());
    EXPECT_EQ(liveUnits().size(), 10u);
    EXPECT_FALSE(GameManager::isPause);
}

} // namespace
