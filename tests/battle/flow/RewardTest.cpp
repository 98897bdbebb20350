/*
 * These tests kill units or set progress directly, run frames, and check what the player's record
 * gains: coins, rubies, mana, experience, levels and big hits. A kill puts pickups into the unit
 * manager's list, and their value reaches the record when they land, so many tests look at the
 * list first and at the record later. Level changes are also checked through the recorded uploads.
 * Game mode and record are shared state, so a test that switches scenario calls build and then
 * sets its values again.
 */
#include <gmock/gmock.h>

#include "BattleFixture.h"
#include "RecordingStatistics.h"
#include "core/Util.h"

namespace {

using GD = GameDef;

// Adds a recording leaderboard and kill helpers to the battle fixture. The recorder is installed
// again after the base set-up, so uploads reach it whatever the base installed. The huge expMax
// keeps ordinary kills from raising the level, which would reset expCur and add uploads.
class RewardTest : public BattleTest {
protected:
    RecordingStatistics stats;
    void SetUp() override {
        BattleTest::SetUp();
        StatisticsService::install(&stats);
        rec().lv = 3;
        rec().expMax = 1e15;
    }
    // Kills u and runs the frames until it has been removed from the field.
    void kill(UnitObject* u) {
        // The handle keeps the unit's identity without owning it, as the unit may be destroyed
        // while the frames run. A failed assertion here leaves just this helper, not the calling
        // test.
        engine::Handle<UnitObject> h(u);
        u->setDamage(1e300, u->node()->position(), false);
        ASSERT_TRUE(tickUntil([&] {
            for (const auto& e : units->m_arrUnitList)
                if (e.get() == h.get()) return false;
            return true;
        }));
    }
    // Counts pickups of one type that are still in flight; handles whose object is gone are
    // skipped.
    int pickups(CoinObject::CoinType type) const {
        int n = 0;
        for (const auto& h : units->m_arrGetCoinList)
            if (h.get() && h->m_type == type) ++n;
        return n;
    }
};

// Stage 9 brings a boss, which is placed last in the list. Its mana pickup carries a share of
// mpMax, here 200 times the boss rate, while its coin is worth as much as a normal unit's. The
// kill raises the boss counter and leaves the ordinary one at 0.
TEST_F(RewardTest, AStageBossPaysACoinManaAndCountsAsABossKill) {
    rec().stageCur = 9;
    rec().mpMax = 200;
    units->makeUnit();
    UnitObject* boss = liveUnits().back();
    ASSERT_EQ(boss->m_skill, UnitObject::SkillType_getMana);
    kill(boss);
    EXPECT_EQ(pickups(CoinObject::CoinType_coin), 1);
    ASSERT_EQ(pickups(CoinObject::CoinType_mana), 1);
    for (const auto& h : units->m_arrGetCoinList)
        if (h->m_type == CoinObject::CoinType_mana) {
            EXPECT_DOUBLE_EQ(h->m_data, 200 * m_level->ENRMY_BOSS_KILL_MANA_RATE);
        } else if (h->m_type == CoinObject::CoinType_coin) {
            EXPECT_DOUBLE_EQ(h->m_data, units->getCoinByNorStageUnit());
        }
    EXPECT_EQ(rec().achievementKillBossCnt, 1);
    EXPECT_EQ(rec().achievementKillEnermyCnt, 0);
}

TEST_F(RewardTest, SideModeKillsDropNoCoinOrRubyAndDragonSummonsRefillMana) {
    GameManager::gameType = GD::GameType_Arena;
    units->makeUnit();
    for (UnitObject* u : liveUnits()) kill(u);
    EXPECT_EQ(pickups(CoinObject::CoinType_coin) + pickups(CoinObject::CoinType_ruby), 0);
    EXPECT_EQ(rec().achievementKillEnermyCnt, 10);

    // The second half needs a new battle, and expMax is raised again because the rebuild may have
    // replaced it.
    build({});
    GameManager::gameType = GD::GameType_Boss;
    rec().expMax = 1e15;
    placeUnit(0, 0, 10); // a summoned unit
    kill(liveUnits().front());
    EXPECT_EQ(pickups(CoinObject::CoinType_mana), 1);
    EXPECT_EQ(pickups(CoinObject::CoinType_coin), 0);
}

// Two caps apply: the base experience is cut to 2.3 percent of expMax before the bonuses and the
// result to 3.2 percent after them. With expMax 100, a base of 2.3 and a 50 percent bonus would
// give 3.45, which is cut to 3.2. With 1e15 the caps lie at 2.3e13 and 3.2e13.
TEST_F(RewardTest, AKillGivesAtMostThreePointTwoPercentOfTheLevel) {
    struct Case {
        double expMax;
        int bookLv; // the magic book's experience bonus
    };
    for (const Case& c : {Case{1e15, 0}, Case{100, 0}, Case{100, 50}, Case{1e15, 50}}) {
        SCOPED_TRACE(std::to_string(c.expMax) + " / " + std::to_string(c.bookLv));
        build({});
        rec().lv = 3;
        rec().expMax = c.expMax;
        rec().stageCur = 40;
        rec().magicBookType = 0;
        for (int b = 0; b < GD::DEF_MAGIC_BOOK_SIZE; ++b) m_data.setMagicBookLv(b, c.bookLv);
        UnitObject* u = placeUnit(0, 0, 10);
        kill(u);
        double e = m_level->getExpByStage(40);
        // The limits are float constants widened to double. Writing 0.023 as a double would differ
        // by more than EXPECT_DOUBLE_EQ tolerates.
        e = std::min(e, c.expMax * static_cast<double>(0.023f));
        // The item bonus is a fraction, while the three below are percentages. They compound, as
        // each works on the sum so far.
        e += e * m_level->getItemAddExp();
        for (double bonus :
             {m_level->getMagicBookAddExp(), m_level->getTitleAddExp(), m_level->getDevilStoneAddExp()})
            e += e * bonus / 100;
        e = std::min(e, c.expMax * static_cast<double>(0.032f));
        EXPECT_DOUBLE_EQ(rec().expCur, e);
        // The bound is slightly above 3.2 percent to leave room for the rounding of the float
        // constant.
        EXPECT_LE(rec().expCur, c.expMax * 0.0320001);
    }
}

// Experience far beyond the limit gives one level and is then set to 0, so the test must fill
// expCur again for the second level. Each level-up also sets the next expMax and refills mana.
// Uploads here carry the level just reached: the second one is 5.
TEST_F(RewardTest, HugeExperienceLevelsUpOncePerFrameDroppingTheRest) {
    rec().lv = 3;
    rec().expMax = 10;
    rec().expCur = 1e300;
    rec().mpCur = 1;
    placeUnit(0, 55);
    tick();
    EXPECT_EQ(rec().lv, 4);
    EXPECT_EQ(rec().expCur, 0);
    EXPECT_DOUBLE_EQ(rec().expMax, m_level->getNextExp(4));
    EXPECT_DOUBLE_EQ(rec().mpCur, rec().mpMax);
    EXPECT_DOUBLE_EQ(rec().mpMax, m_level->getManaTotal());
    rec().expCur = 1e300;
    tick();
    EXPECT_EQ(rec().lv, 5) << "one level per frame";
    ASSERT_EQ(stats.uploads.size(), 2u);
    EXPECT_EQ(stats.uploads[1].name, "NewMaxLevel");
    EXPECT_EQ(stats.uploads[1].value, 5);
}

// The payout is the base reward times 3 for the triple treasure and times 50 for the coin big hit.
// With a bonus of 100 the threshold is 20, so starting at 19 makes this treasure the one that
// hits, and the counter returns to 0.
TEST_F(RewardTest, ATripleTreasureWithACoinBigHitPaysOneHundredFiftyTimes) {
    rec().stageCur = 9;
    rec().treasure3X = 1;
    DataManager::setSoulLv(0, 1); // the soul stones are open
    rec().soul1Gold = 60;
    rec().soul2Gold = 40; // a bonus of 100: 20 treasures per big hit
    rec().soulHitType = 0;
    rec().bigHitCur = 19;
    units->makeUnit();
    const double reward = units->m_rewardCoin;
    // A reward of 0 would make the later products equal without proving anything.
    ASSERT_GT(reward, 0);
    for (UnitObject* u : liveUnits()) kill(u);
    ASSERT_TRUE(tickUntil([&] { return view.rewardOpen; }));
    EXPECT_TRUE(units->m_bGet3xTreasure);
    EXPECT_TRUE(units->m_bGetSpecialCoin);
    EXPECT_EQ(rec().bigHitCur, 0);
    EXPECT_EQ(rec().achievementAdCnt, 1);
    EXPECT_EQ(units->m_bigHitEffectCnt, 5);
    // Read while the popup is open, when the coins of the kills have already landed, so the later
    // difference is the treasure alone.
    const double coinBefore = rec().coin;
    view.rewardOpen = false;
    units->setMakeRewardGold();
    ASSERT_EQ(pickups(CoinObject::CoinType_coin), 1);
    EXPECT_DOUBLE_EQ(units->m_arrGetCoinList.front()->m_data, reward * 3 * 50);
    EXPECT_EQ(rec().coin, coinBefore) << "credited only when it lands";
    ASSERT_TRUE(tickUntil([&] { return rec().stageCur == 10; }));
    EXPECT_DOUBLE_EQ(rec().coin, coinBefore + reward * 3 * 50);
    EXPECT_EQ(units->m_bigHitEffectCnt, 0) << "the five sparkles have shown";
}

// The 300 calls exceed the largest threshold, 110, so a counter that moved at all would show. The
// three thresholds fit 110 minus 0.9 times the bonus: 10 gives 101 and 100 gives 20.
TEST_F(RewardTest, ClosedSoulStonesNeverCountTowardsABigHit) {
    for (int i = 0; i < 300; ++i) units->setCheckSoulStone();
    EXPECT_EQ(rec().bigHitCur, 0);
    EXPECT_FALSE(units->m_bGetSpecialCoin || units->m_bGetSpecialRuby);
    EXPECT_EQ(rec().lv, 3);
    EXPECT_EQ(UnitManager::soulStoneThreshold(0), 110);
    EXPECT_EQ(UnitManager::soulStoneThreshold(100), 20);
    EXPECT_EQ(UnitManager::soulStoneThreshold(10), 101);
}

// Hit type 2 pays a level instead of coins. The upload holds 3 although the level is already 4,
// unlike a level gained by experience, which uploads the new value.
TEST_F(RewardTest, ALevelBigHitRaisesTheLevelAndUploadsTheOneBefore) {
    DataManager::setSoulLv(0, 100);
    rec().soul1LvUp = 100;
    rec().soulHitType = 2;
    rec().bigHitCur = 19;
    units->setCheckSoulStone();
    EXPECT_EQ(rec().lv, 4);
    ASSERT_EQ(stats.uploads.size(), 1u);
    EXPECT_EQ(stats.uploads[0].value, 3);
    GameManager::gameType = GD::GameType_Hero;
    rec().bigHitCur = 19;
    units->setCheckSoulStone();
    EXPECT_EQ(rec().bigHitCur, 19) << "hero fights count no treasure towards big hits";
}

TEST_F(RewardTest, LeavingTheBattleWithPickupsInFlightLosesThem) {
    units->makeUnit();
    for (UnitObject* u : liveUnits()) kill(u);
    ASSERT_FALSE(units->m_arrGetCoinList.empty());
    const double coin = rec().coin, ruby = rec().ruby;
    units->removeAll();
    // The extra 120 frames give a late credit time to show up.
    tick(120);
    EXPECT_EQ(rec().coin, coin);
    EXPECT_EQ(rec().ruby, ruby);
    EXPECT_TRUE(units->m_arrGetCoinList.empty());
    EXPECT_TRUE(units->m_arrMissileList.empty());
}

// Plays stage 0 through the real tick, shooting the newest unit whenever the staff may fire.
GameData playStage(BattleTest& t, UnitManager* units, int seed) {
    // Seeding comes first, so that everything random in the stage draws from the same sequence.
    engine::Random::seed(seed);
    DataManager::setCur(GameData());
    DataManager::initGameData();
    DataManager::cur().lv = 1;
    DataManager::cur().expMax = 1e6;
    units->makeUnit();
    // The limit of 7200 frames, two minutes of game time, ends the loop if the stage is not
    // finished.
    for (int f = 0; f < 60 * 120 && DataManager::cur().stageCur == 0; ++f) {
        if (units->getIsFire()) {
            const engine::Vec3 target = units->getEndEnemryPos({}, 0);
            // A zero position is the answer for no target, so no shot is spent on it.
            if (!flowIsZero(target)) {
                units->resetFireTerm();
                units->makeMissileBySkill({target.x, target.y});
            }
        }
        engine::world().tick(1.0f / 60.0f);
    }
    (void)t;
    GameData out = DataManager::cur();
    // The save time is cleared so that the byte comparison does not depend on when each run saved.
    out.lastSaveTime = 0;
    return out;
}

TEST_F(RewardTest, ASeededNormalStagePlaysToTheEndTheSameWayEveryTime) {
    const GameData first = playStage(*this, units, 11);
    EXPECT_EQ(first.stageCur, 1);
    EXPECT_EQ(first.stageMax, 1);
    EXPECT_EQ(first.achievementKillEnermyCnt, 10);
    EXPECT_GT(first.achievementFireCnt, 10);
    EXPECT_GT(first.coin, 0);
    EXPECT_GT(first.expCur, 0);
    EXPECT_LT(first.mpCur, first.mpMax + 1e-9) << "shots cost mana (refilled by the rebuild)";

    // The second run gets a rebuilt battle, so no units or pickups of the first can affect it.
    build({});
    const GameData second = playStage(*this, units, 11);
    // Comparing the serialized bytes covers all that is serialized, not just the fields checked
    // above.
    EXPECT_EQ(Util::SerializeToStream(first).bytes, Util::SerializeToStream(second).bytes)
        << "same seed and shots, same record";
}

} // namespace

namespace {

// No frame runs between the hits, so the unit is dead but not yet cleared away when the later ones
// arrive. The last hit uses other flags to show that they make no difference.
TEST_F(RewardTest, AUnitAlreadyDyingDropsNothingMoreFromLaterAreaHits) {
    UnitObject* u = placeUnit(0, 0, 10);
    units->setCircleDamage({0, 0, 0}, 100, 1.0f, false, false, true);
    ASSERT_TRUE(u->isDead());
    ASSERT_EQ(units->m_arrGetCoinList.size(), 1u);
    units->setCircleDamage({0, 0, 0}, 100, 1.0f, false, false, true);
    units->setCircleDamage({0, 0, 0}, 100, 1.0f, true, false, false);
    EXPECT_EQ(units->m_arrGetCoinList.size(), 1u) << "one death, one pickup";
}

TEST_F(RewardTest, APickupThatCannotBeMadeIsCreditedAtOnce) {
    // Templates missing: the treasure's coins and rubies are not lost.
    const auto empty =
        std::filesystem::temp_directory_path() / ("mv_no_templates." + std::to_string(::getpid()));
    // The process id in the name keeps test processes running side by side out of each other's
    // directory.
    std::filesystem::create_directories(empty);
    engine::setAssetRootsForTests({empty});
    // Layouts loaded by earlier tests would otherwise still come from the cache and the pickup
    // could be made.
    engine::Layout::clearCache();
    units->m_rewardCoin = 100;
    units->m_rewardRuby = 2;
    const double coin = rec().coin, ruby = rec().ruby;
    units->setMakeRewardGold();
    EXPECT_TRUE(units->m_arrGetCoinList.empty());
    EXPECT_DOUBLE_EQ(rec().coin, coin + 100);
    // Rubies gain four flat additions on top of the 2 in the reward, while the coins are credited
    // exactly as set.
    EXPECT_DOUBLE_EQ(rec().ruby, ruby + 2 + m_level->getItemAddGetRuby() +
                                     m_level->getDragonItemAddGetRuby() + m_level->getDevilShopAddRuby() +
                                     m_level->getDevilStoneAddRuby());
    std::filesystem::remove_all(empty);
}

} // namespace
