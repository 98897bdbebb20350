/*
 * Checks how GameManager advances the record's countdowns by a span of elapsed seconds. Tests set
 * timers in the live record, call a setTimePass function, then look at its result, the record and,
 * where it matters, the store. Refill timers grant tries up to a cap, plain countdowns run on
 * below zero, and hero retry timers stop at zero. Running all timers together uses the saved
 * snapshot to expose their order.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "core/GameManager.h"
#include "data/save/SaveText.h"
#include "tests/data/save/SaveWorld.h"

namespace {

class CatchUp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(DataManager::setCur(GameData{})); }
    GameData& cur() { return DataManager::cur(); }
    // Stays true once a record is stored, so a test that looks for a fresh save deletes the key
    // first.
    bool saved() { return world.prefs.store().hasKey("GameData"); }

    SaveWorld world;
};

// One refill step: the state before, the seconds t that pass, and the expected outcome. With a
// period of 600, t = 1250 holds two whole periods and a rest of 50. From no tries, a cap of 4
// gives 2 tries and a timer restarted at 600 - 50 = 550. A cap of 2 is reached instead, so the
// timer is not restarted and stays at 10 - 1250 = -1240.
struct RefillCase {
    const char* what;
    float timer;
    int tries;
    int tryDouble;
    double t;
    // Expected return value. It is false when a timer that had already stopped is merely
    // restarted, even though that saves.
    bool ranOut;
    int triesAfter;
    float timerAfter;
    bool saves;
};

// Boss: 2 tries per refill (4 with tryDouble), period 600 s.
const RefillCase kBossCases[] = {
    {"expiry fills to the cap and stops", 10, 1, 0, 15, true, 2, -5, true},
    {"expiry below the cap restarts with the rest", 10, 0, 0, 15, true, 1, 585, true},
    {"two whole periods credit two tries", 10, 0, 0, 1250, true, 2, -1240, true},
    {"doubled cap keeps the timer running", 10, 0, 1, 1250, true, 2, 550, true},
    {"whole periods past the cap are cut to it", 10, 1, 0, 1250, true, 2, -1240, true},
    {"a span of many years fills the doubled cap", 10, 0, 1, 1e12, true, 4, 10.0f - 1e12f, true},
    {"stopped timer with tries left does nothing", 0, 1, 0, 5000, false, 1, -5000, false},
    {"no tries and a stopped timer restarts it", -5, 0, 0, 1, false, 0, 600, true},
    {"clock went back lengthens the timer", 10, 0, 0, -100, false, 0, 110, false},
    {"still running", 300, 0, 0, 100, false, 0, 200, false},
};

TEST_F(CatchUp, BossTriesRefill) {
    for (const RefillCase& c : kBossCases) {
        // The key is cleared and all three inputs are set for each row, so no row sees what the
        // one before left behind.
        world.prefs.store().deleteKey("GameData");
        cur().timeBoss = c.timer;
        cur().tryCntBoss = c.tries;
        cur().tryDouble = c.tryDouble;
        EXPECT_EQ(GameManager::setTimePassBoss(c.t), c.ranOut) << c.what;
        EXPECT_EQ(cur().tryCntBoss, c.triesAfter) << c.what;
        EXPECT_FLOAT_EQ(cur().timeBoss, c.timerAfter) << c.what;
        EXPECT_EQ(saved(), c.saves) << c.what;
    }
}

TEST_F(CatchUp, ArenaUsesItsOwnTimerCapAndPeriod) {
    // A period unlike the boss's 600 shows which limit is used: 900 - 15 = 885. The boss timer is
    // armed the same way below, so advancing it by mistake would be noticed.
    world.levels.ARENA_TIME_LIMIT = 900;
    cur().timeArena = 10;
    cur().tryCntArena = 1;
    cur().timeBoss = 10;
    cur().tryCntBoss = 1;
    EXPECT_TRUE(GameManager::setTimePassArena(15));
    EXPECT_EQ(cur().tryCntArena, 2); // cap 3, so the timer restarts
    EXPECT_FLOAT_EQ(cur().timeArena, 885);
    EXPECT_EQ(cur().tryCntBoss, 1);
    EXPECT_FLOAT_EQ(cur().timeBoss, 10);
}

TEST_F(CatchUp, MissingRefillPeriodNeverDividesByZero) {
    world.levels.BOSS_TIME_LIMIT = 0;
    cur().timeBoss = 10;
    cur().tryCntBoss = 0;
    // The expiry still credits one try, but without a period even this huge span credits no more,
    // leaving the count below the cap of 2.
    EXPECT_TRUE(GameManager::setTimePassBoss(1e12));
    EXPECT_EQ(cur().tryCntBoss, 1);
    // With no period there is nothing to restart: the next ticks neither restart nor save.
    world.prefs.store().deleteKey("GameData");
    cur().tryCntBoss = 0;
    EXPECT_FALSE(GameManager::setTimePassBoss(1));
    EXPECT_FALSE(saved());
}

TEST_F(CatchUp, PlainCountdownsReportRunningOutOnce) {
    struct Timer {
        const char* name;
        float GameData::*field;
        bool (*pass)(double);
        bool saves;
    };
    const Timer timers[] = {
        {"timeHero", &GameData::timeHero, &GameManager::setTimePassHero, false},
        {"timeAdLimit", &GameData::timeAdLimit, &GameManager::setTimePassAdLimit, false},
        {"timeManaStone", &GameData::timeManaStone, &GameManager::setTimePassManaStone, false},
        {"timeLoadLimit", &GameData::timeLoadLimit, &GameManager::setTimePassCloudLoad, false},
        {"magicBookTime", &GameData::magicBookTime, &GameManager::setTimePassMagicBook, true},
    };
    for (const Timer& timer : timers) {
        world.prefs.store().deleteKey("GameData");
        cur().*timer.field = 5;
        EXPECT_FALSE(timer.pass(3)) << timer.name;
        EXPECT_FLOAT_EQ(cur().*timer.field, 2) << timer.name;
        EXPECT_FALSE(saved()) << timer.name;
        EXPECT_TRUE(timer.pass(2)) << timer.name; // exactly 0 counts as run out
        EXPECT_EQ(saved(), timer.saves) << timer.name;
        // The timer already stands at 0, so going further down is not a second expiry.
        EXPECT_FALSE(timer.pass(3)) << timer.name;
        EXPECT_FLOAT_EQ(cur().*timer.field, -3) << timer.name; // not clamped
        // A negative span lifts a timer that had run out back above zero: -3 + 10 = 7.
        EXPECT_FALSE(timer.pass(-10)) << timer.name;
        EXPECT_FLOAT_EQ(cur().*timer.field, 7) << timer.name;
    }
}

TEST_F(CatchUp, HeroRetryTimersStopAtZero) {
    cur().timeHeroStage[3] = 5;
    EXPECT_FALSE(GameManager::setTimePassHeroCleared(3, 3));
    EXPECT_FLOAT_EQ(cur().timeHeroStage[3], 2);
    // Unlike the plain countdowns, 2 - 100 ends at 0, so the later step back of 50 gives exactly
    // 50.
    EXPECT_TRUE(GameManager::setTimePassHeroCleared(3, 100));
    EXPECT_FLOAT_EQ(cur().timeHeroStage[3], 0);
    EXPECT_FALSE(GameManager::setTimePassHeroCleared(3, 100));
    EXPECT_FLOAT_EQ(cur().timeHeroStage[3], 0);
    EXPECT_FALSE(GameManager::setTimePassHeroCleared(3, -50));
    EXPECT_FLOAT_EQ(cur().timeHeroStage[3], 50);
    EXPECT_FALSE(GameManager::setTimePassHeroCleared(8, 1)); // no such hero
}

// The timers advance one after another and an expiry saves at once, so the record saved by an expiry
// shows the timers before it advanced and those after it not yet. Every timer starts at 100 and t is 15;
// the one that expires starts at 10.
TEST_F(CatchUp, AllAdvancesInItsOrderAndSavesMidWay) {
    using Timer = float GameData::*;
    const Timer order[] = {&GameData::timeBoss,     &GameData::timeHero,      &GameData::timeAdLimit,
                           &GameData::timeArena,    &GameData::timeManaStone, &GameData::timeLoadLimit,
                           &GameData::magicBookTime};
    struct Case {
        const char* what;
        std::size_t expiring; // index into order
        float savedValue;     // the expiring timer in the saved record
    };
    // A refill with no try left restarts at 600 - 15; the magic book just runs out.
    const Case cases[] = {{"boss refill", 0, 585}, {"arena refill", 3, 585}, {"magic book", 6, -5}};
    for (const Case& c : cases) {
        GameData r;
        for (Timer t : order) r.*t = 100;
        r.*order[c.expiring] = 10;
        // The expiring refill starts with no tries, so the one credited leaves it below its cap
        // and the timer restarts.
        r.tryCntBoss = c.expiring == 0 ? 0 : 1;
        r.tryCntArena = c.expiring == 3 ? 0 : 1;
        r.heroMax = 1;
        r.timeHeroStage[0] = 100;
        ASSERT_TRUE(DataManager::setCur(r));
        // Removes any stored record, so the text decoded below was written by setTimePassAll.
        world.prefs.store().deleteKey("GameData");
        GameManager::setTimePassAll(15);

        GameData saved;
        ASSERT_TRUE(decodeSaveText(world.stored(), saved)) << c.what;
        for (std::size_t k = 0; k < std::size(order); ++k) {
            // For the arena refill at index 3, timers 0 to 2 read 100 - 15 = 85, the arena reads
            // 585, and timers 4 to 6 still read 100.
            const float expected = k < c.expiring ? 85 : k == c.expiring ? c.savedValue : 100;
            EXPECT_FLOAT_EQ(saved.*order[k], expected) << c.what << ", timer " << k;
        }
        // The hero retry timers come after the arena and before the magic book.
        EXPECT_FLOAT_EQ(saved.timeHeroStage[0], c.expiring == 6 ? 85 : 100) << c.what;
        // The live hero timer has advanced in all three cases, so a saved 100 reflects the moment
        // of the save, not a timer that was skipped.
        EXPECT_FLOAT_EQ(cur().timeHeroStage[0], 85) << c.what;
    }
}

TEST_F(CatchUp, AllAdvancesTheHeroesBelowHeroMax) {
    for (float& t : cur().timeHeroStage) t = 100;
    cur().heroMax = 3;
    cur().timeHero = 100;
    cur().timeLoadLimit = 100;
    GameManager::setTimePassAll(30);
    EXPECT_FLOAT_EQ(cur().timeHeroStage[0], 70);
    EXPECT_FLOAT_EQ(cur().timeHeroStage[2], 70);
    EXPECT_FLOAT_EQ(cur().timeHeroStage[3], 100);
    EXPECT_FLOAT_EQ(cur().timeHero, 70);
    EXPECT_FLOAT_EQ(cur().timeLoadLimit, 70);
    // A corrupt heroMax is bounded by the eight hero timers.
    cur().heroMax = 2000000000;
    GameManager::setTimePassAll(30);
    // The first call left this timer alone because its index was not below heroMax, so one step of
    // 30 takes it from 100 to 70.
    EXPECT_FLOAT_EQ(cur().timeHeroStage[7], 70);
}

} // namespace
