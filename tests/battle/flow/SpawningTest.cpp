/*
 * These tests cover how a battle fills its field, how it moves on once the field is empty, and how
 * effects and target searches answer. They set the game mode and the record first and then call
 * makeUnit, which builds the units from them. After that, frames are run until units, pickups or
 * popups reach the expected state. The view stands for the popups and menuReturns collects the
 * returns to the menu, so the end of a fight can be followed without a real screen.
 */
#include <cmath>

#include "BattleFixture.h"
#include "battle/actors/EffectBase.h"

namespace {

// A boss comes when stage plus one is a multiple of the table value: with 10, stage 9 gives 10 and
// has one, stage 10 gives 11 and has none. Stage 0 is excluded even with a value of 1, and a value
// of 0 means no bosses and must not be used as a divisor.
TEST_F(BattleTest, NormalStagesBringABossOnlyWhereTheTableSaysAndNeverAtStageZero) {
    struct Case {
        int every;
        int stage;
        bool boss;
    };
    const Case cases[] = {{1, 0, false},  {1, 1, true},   {10, 9, true},  {10, 10, false},
                          {10, 19, true}, {10, 29, true}, {10, 8, false}, {0, 9, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("every " + std::to_string(c.every) + ", stage " + std::to_string(c.stage));
        build({{"ENRMY_BOSS_SHOW_CNT", std::to_string(c.every)}});
        rec().stageCur = c.stage;
        units->makeUnit();
        const auto list = liveUnits();
        // The boss is added to the ten normal units, not swapped for one, and stands last in the
        // list. The checks below rely on that order.
        ASSERT_EQ(list.size(), c.boss ? 11u : 10u);
        for (size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(list[i]->m_skill, UnitObject::SkillType_none);
            EXPECT_FLOAT_EQ(list[i]->m_limitX, GameDef::DEF_LIMIT_UNIT_X);
        }
        if (c.boss) {
            UnitObject* boss = list.back();
            EXPECT_EQ(boss->m_skill, UnitObject::SkillType_getMana);
            EXPECT_FLOAT_EQ(boss->m_limitX, GameDef::DEF_LIMIT_BOSS_X);
            // Boss health is the normal health for the same stage times a fixed rate, so it grows
            // along with the stage.
            EXPECT_DOUBLE_EQ(boss->m_maxHP,
                             m_level->getEnermyNorHP(c.stage) * LevelManager::ENRMY_BOSS_HP_RATE);
        }
        EXPECT_TRUE(units->m_bCheckGetTreasure);
    }
}

// Arena fields ten units in the normal band, while the boss and hero modes field one in the boss
// band. The small tolerance allows for float rounding at the edge.
TEST_F(BattleTest, EachModeFillsTheFieldWithItsUnitsInTheirBands) {
    struct Case {
        GameDef::GameType type;
        size_t count;
        float limit;
    };
    for (const Case& c : {Case{GameDef::GameType_Arena, 10, GameDef::DEF_LIMIT_UNIT_X},
                          Case{GameDef::GameType_Boss, 1, GameDef::DEF_LIMIT_BOSS_X},
                          Case{GameDef::GameType_Hero, 1, GameDef::DEF_LIMIT_BOSS_X}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        build({});
        GameManager::gameType = c.type;
        units->makeUnit();
        ASSERT_EQ(liveUnits().size(), c.count);
        // Units wander for a while; each stays inside its band.
        for (int s = 0; s < 8 * 60; ++s) {
            tick();
            for (UnitObject* u : liveUnits()) ASSERT_LE(std::fabs(u->node()->position().x), c.limit + 1e-4f);
        }
    }
}

// The field empties first, while the stage number stays at 3. The stage moves to 4 and the next
// ten units appear after the flying coins have landed.
TEST_F(BattleTest, AStageEndsOnlyWhenItsLastPickupHasLanded) {
    rec().stageCur = 3;
    units->makeUnit();
    killAll();
    ASSERT_TRUE(tickUntil([&] { return units->m_arrUnitList.empty(); }));
    EXPECT_FALSE(units->m_arrGetCoinList.empty()) << "the coins of the last kills are still flying";
    EXPECT_EQ(rec().stageCur, 3);
    // Taken while the last coins are still flying, so the gain below must come from pickups that
    // landed afterwards.
    const double coinBefore = rec().coin;
    ASSERT_TRUE(tickUntil([&] { return rec().stageCur == 4; }));
    EXPECT_GT(rec().coin, coinBefore);
    EXPECT_TRUE(units->m_arrGetCoinList.empty());
    EXPECT_EQ(liveUnits().size(), 10u) << "the next stage is built";
    EXPECT_FALSE(GameManager::isPause);
    EXPECT_EQ(view.rewardShows, 0) << "stage 3 pays no treasure";
}

// The first win spends the one remaining try and rebuilds the same level. The second finds no try
// left and returns to the menu with the game paused. Both wins add an arena point.
TEST_F(BattleTest, ArenaAutoRepeatSpendsTheLastTryThenReturnsToTheMenu) {
    GameManager::gameType = GameDef::GameType_Arena;
    rec().arenaCur = 2;
    rec().arenaAutoRestart = 1;
    rec().tryCntArena = 1;
    units->makeUnit();
    // One whole win: kill the units, wait for the popup, let its countdown pay, and wait until the
    // pickups have landed. The extra frame lets the manager act on the empty list, by building the
    // next fight or leaving. The game is paused while the popup is open, yet frames must still run
    // for the countdown to advance.
    auto win = [&] {
        killAll();
        ASSERT_TRUE(tickUntil([&] { return view.rewardOpen; }));
        EXPECT_TRUE(GameManager::isPause);
        // The reward popup pays by itself after its countdown.
        ASSERT_TRUE(tickUntil([&] { return !view.rewardOpen; }, 6 * 60));
        ASSERT_TRUE(tickUntil([&] { return units->m_arrGetCoinList.empty(); }));
        tick();
    };
    win();
    EXPECT_EQ(rec().tryCntArena, 0);
    EXPECT_EQ(rec().arenaCur, 2) << "the same level again";
    EXPECT_EQ(rec().arenaPoint, 1);
    EXPECT_EQ(liveUnits().size(), 10u);
    EXPECT_TRUE(menuReturns.empty());
    win();
    EXPECT_EQ(menuReturns.size(), 1u);
    EXPECT_EQ(rec().arenaPoint, 2);
    EXPECT_EQ(rec().arenaCur, 2) << "auto-repeat keeps the level";
    EXPECT_TRUE(liveUnits().empty());
    EXPECT_TRUE(GameManager::isPause);
}

// The auto-restart option is on here to show that it does not affect hero fights. Winning level 2
// moves heroCur to 3 and sets the retry time on the beaten level, which is why index 2 is read.
TEST_F(BattleTest, AHeroFightAlwaysReturnsToTheMenuAfterItsTreasure) {
    GameManager::gameType = GameDef::GameType_Hero;
    rec().heroCur = 2;
    rec().arenaAutoRestart = 1;
    units->makeUnit();
    killAll();
    ASSERT_TRUE(tickUntil([&] { return view.rewardOpen; }));
    units->setMakeRewardGold();
    view.rewardOpen = false;
    ASSERT_TRUE(tickUntil([&] { return !menuReturns.empty(); }));
    EXPECT_EQ(rec().heroCur, 3);
    EXPECT_FLOAT_EQ(m_data.getHeroLimitTime(2), LevelManager::HERO_RETRY_TIME_LIMIT);
}

// Of the four combinations, just the pass without the restart option asks for the refill; the
// others restart. With restartNum 2, stage 1234 falls back to 1000 and mana is full again.
TEST_F(BattleTest, TheRetryPopupRestartsAtTheRestartPointAfterThirtySeconds) {
    struct Case {
        int passAd, restart;
        bool restarts;
    };
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{1, 0, false}, Case{1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.passAd) + "/" + std::to_string(c.restart));
        build({});
        rec().stageCur = 1234;
        rec().restartNum = 2;
        rec().passAd = c.passAd;
        rec().restart = c.restart;
        units->makeUnit();
        // Mana is emptied after makeUnit because building a stage refills it.
        rec().mpCur = 0;
        tick();
        ASSERT_TRUE(view.retryOpen) << "out of mana opens the retry popup";
        // 29.9 and then 0.2 seconds put the two checks on either side of the 30 second limit. The
        // timer then holds about 0.1, below the 0.5 allowed.
        seconds(29.9f);
        EXPECT_EQ(rec().stageCur, 1234);
        seconds(0.2f);
        EXPECT_LT(units->m_timeAutoRestart, 0.5f) << "the countdown starts again";
        if (c.restarts) {
            EXPECT_FALSE(view.retryOpen);
            EXPECT_EQ(rec().stageCur, 1000);
            EXPECT_DOUBLE_EQ(rec().mpCur, rec().mpMax);
            EXPECT_EQ(liveUnits().size(), 10u);
            EXPECT_EQ(view.retryAds, 0);
        } else {
            EXPECT_EQ(view.retryAds, 1) << "a pass owner without the restart option gets the free refill";
            EXPECT_EQ(rec().stageCur, 1234);
        }
    }
}

// Walks the effect types by number up to and including the last magic book effect, so a type added
// after that one is not covered until the bound is moved.
TEST_F(BattleTest, ReducedEffectsShowOnlyTheLineShotEffect) {
    rec().reduceEffect = 1;
    for (int t = 0; t <= GameDef::EffectType_MagicBookDamage_05; ++t) {
        const auto type = static_cast<GameDef::EffectType>(t);
        EffectBase* e = units->makeEffect(type, {0, 0});
        const bool pickup = t == GameDef::EffectType_CoinBallMove || t == GameDef::EffectType_ManaBallMove ||
                            t == GameDef::EffectType_RubyBallMove || t == GameDef::EffectType_EnermyBossFire;
        if (type == GameDef::EffectType_Damage_02)
            EXPECT_NE(e, nullptr);
        else
            EXPECT_EQ(e, nullptr) << GameDef::effectTypeName(t);
        // With the option off the same type must be made, which proves that the null above came
        // from the option and not from an effect that cannot be built. The three ball moves and
        // the boss fire are left out of this second check.
        if (!pickup && type != GameDef::EffectType_Damage_02) {
            rec().reduceEffect = 0;
            EXPECT_NE(units->makeEffect(type, {0, 0}), nullptr) << GameDef::effectTypeName(t);
            rec().reduceEffect = 1;
        }
    }
}

// Zero is the answer for no target, so the units stand away from the origin. From there a and b
// are 1 away and c about 2.83, so a range of 1.5 counts two. A range of 0 means no limit.
TEST_F(BattleTest, TargetingQueriesSkipTheDeadAndAnswerZeroWhenNothingQualifies) {
    EXPECT_TRUE(flowIsZero(units->getRandomEnemryPos({}, 0)));
    EXPECT_TRUE(flowIsZero(units->getNearestEnemryPos({}, 0)));
    UnitObject* a = placeUnit(-1, 0);
    UnitObject* b = placeUnit(1, 0);
    UnitObject* c = placeUnit(2, 2);
    EXPECT_EQ(units->getLiveEnermyCnt(), 3);
    EXPECT_EQ(units->getLiveEnermyCnt({0, 0, 0}, 1.5f), 2);
    EXPECT_FLOAT_EQ(units->getNearestEnemryPos({0, 0, 0}, 0).x, 1.0f) << "on a tie the later unit wins";
    EXPECT_FLOAT_EQ(units->getEndEnemryPos({0, 0, 0}, 0).x, 2.0f);
    EXPECT_FLOAT_EQ(units->getEndEnemryPos({0, 0, 0}, 1.5f).x, 1.0f);
    // No frame runs after these kills, so the queries themselves must pass over the dead units.
    // Only a, at x -1, is left to be drawn.
    c->setDamage(1e15, {}, false);
    b->setDamage(1e15, {}, false);
    EXPECT_EQ(units->getLiveEnermyCnt(), 1);
    EXPECT_FLOAT_EQ(units->getRandomEnemryPos({}, 0).x, -1.0f);
    // The remaining unit is about 7.8 away from this point, far outside the range of 1.
    EXPECT_TRUE(flowIsZero(units->getRandomEnemryPos({5, 5, 0}, 1)));
    (void)a;
}

TEST_F(BattleTest, RandomTargetsDrawOverEveryCandidatePastForty) {
    for (int i = 0; i < 60; ++i) placeUnit(-2.0f + 0.05f * i, 0);
    bool pastForty = false;
    for (int i = 0; i < 400 && !pastForty; ++i)
        pastForty = units->getRandomEnemryPos({}, 0).x > -2.0f + 0.05f * 40 - 0.01f;
    EXPECT_TRUE(pastForty) << "units after the fortieth candidate are drawn too";
}

} // namespace

namespace {

// The scene must supply these nodes by exact name. Walls must also carry their own name as tag,
// and the coin point stored in the manager must agree with the node it stands for.
TEST_F(BattleTest, TheBattlefieldHasItsCanvasesWallsAndHudTargets) {
    for (const char* name :
         {"CanvasHPBar", "CanvasDamage", "CoinPoint", "RubyPoint", "MPBarPoint", "FirePoint"})
        EXPECT_NE(engine::findNode(name), nullptr) << name;
    for (const char* wall : {"WallLeft", "WallRight", "WallTop", "WallBottom"}) {
        engine::Node* n = engine::findNode(wall);
        ASSERT_NE(n, nullptr) << wall;
        EXPECT_EQ(n->tag(), wall);
    }
    EXPECT_FLOAT_EQ(units->m_posCoinPoint.y, engine::findNode("CoinPoint")->position().y);
    EXPECT_LT(units->m_posMPBarPoint.y, -3.0f) << "the mana bar sits below the staff";
}

} // namespace
