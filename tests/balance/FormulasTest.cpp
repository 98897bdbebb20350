/*
 * Checks the arithmetic of LevelManager and its numeric helpers against values worked out by hand.
 * A typical fixture test loads a few table keys with useTable, writes levels and bonuses into the
 * record from rec(), and then queries lm(), so the record has to be filled before the query it is
 * meant for. Growth factors are often 1 or 2, which lets a result show a single factor or exponent
 * on its own. Where a formula draws a random number, the test peeks at that draw first and
 * predicts the outcome. The closing tests push levels and stages to the end of their range and
 * require finite, saturated amounts.
 */
#include "BalanceFixture.h"

#include "balance/BalanceMath.h"
#include "engine/core/Random.h"

#include <cmath>
#include <limits>

namespace {

// Each break is the last level of its segment: the step from B1 - 1 to B1 still uses the old
// factor, and the step from B1 to B1 + 1 is the first to use the new one.
constexpr int B1 = LevelManager::changeBalanceLv, B2 = LevelManager::changeBalanceLv2,
              B3 = LevelManager::changeBalanceLv3, B4 = LevelManager::changeBalanceLv4,
              B5 = LevelManager::changeBalanceLv5, B6 = LevelManager::changeBalanceLv6;

// The next "uniform float times ten million, as an integer" draw, read from a copy of the game stream.
int32_t peekTenMillion() {
    // Drawing from a copy leaves the game stream where it was, so the code under test then
    // receives the very number seen here. This holds only if that code makes this draw before any
    // other.
    engine::RandomStream copy = engine::Random::stream();
    // The product has to stay in float, as a double product could truncate to a different integer.
    return toInt32(copy.value() * 10000000.0f);
}

// Conversion drops the fraction toward zero, and NaN, infinities and values outside the 32-bit
// range all become the smallest integer.
TEST(BalanceMath, ToInt32) {
    struct Case {
        double in;
        int32_t out;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // The limit applies after truncation: 2147483647.9 still fits, while 2147483648.0 does not.
    // The minimum is written as -2147483647 - 1 because 2147483648 does not fit an int before the
    // minus sign is applied.
    const Case cases[] = {
        {1.9, 1},
        {-1.9, -1},
        {2147483647.9, 2147483647},
        {-2147483648.9, -2147483647 - 1},
        {2147483648.0, -2147483647 - 1},
        {-2147483649.0, -2147483647 - 1},
        {inf, -2147483647 - 1},
        {-inf, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), -2147483647 - 1},
        {1e300, -2147483647 - 1},
    };
    for (const Case& c : cases) EXPECT_EQ(toInt32(c.in), c.out) << c.in;
}

using Progression = BalanceTest;

// Ratios of neighbouring levels isolate the growth factor, so the test does not depend on the
// absolute size of the curve at the break.
TEST_F(Progression, LevelCurvesAreContinuousAtTheBreakLevel) {
    useTable({{"POWER_START", "10"},
              {"POWER_ADD", "1.01"},
              {"POWER_ADD_S", "1.001"},
              {"MANA_LV_START", "100"},
              {"MANA_LV_ADD", "1.02"},
              {"MANA_LV_ADD_S", "1.002"}});
    EXPECT_EQ(lm().getPowerByLv(0), 10);
    EXPECT_DOUBLE_EQ(lm().getPowerByLv(B1) / lm().getPowerByLv(B1 - 1), 1.01);
    EXPECT_DOUBLE_EQ(lm().getPowerByLv(B1 + 1) / lm().getPowerByLv(B1), 1.001);
    EXPECT_EQ(lm().getManaByLv(0), 100);
    EXPECT_DOUBLE_EQ(lm().getManaByLv(B1) / lm().getManaByLv(B1 - 1), 1.02);
    EXPECT_DOUBLE_EQ(lm().getManaByLv(B1 + 1) / lm().getManaByLv(B1), 1.002);
}

TEST_F(Progression, SkillManaCostFollowsEachSegment) {
    useTable({{"MANA_NEED_FOR_FIRE", "2"},
              {"SKILL_1_POWER_START", "1.5"},
              {"SKILL_1_WEIGHT", "1"},
              {"SKILL_ADD_NEED_MANA", "1.1"},
              {"NEED_MANA_FOR_POWER_ADD", "1.0001"},
              {"NEED_MANA_FOR_POWER_ADD_S", "1.0002"},
              {"NEED_MANA_FOR_POWER_ADD_SS", "1.0003"},
              {"NEED_MANA_FOR_POWER_ADD_SSS", "1.0004"},
              {"NEED_MANA_FOR_POWER_ADD_SSSS", "1.0005"},
              {"NEED_MANA_FOR_POWER_ADD_SSSSS", "1.0006"}});
    rec().lv = 0;
    // At level 0 no level growth applies yet: 2 * 1.5 at weight 1 gives 3.
    EXPECT_DOUBLE_EQ(lm().getMPBySkill(0, 1), 3.0);
    // The second argument is the skill level, and level 1 is the base, so level 3 has two growth
    // steps: 3 * 1.1 * 1.1 = 3.63.
    EXPECT_DOUBLE_EQ(lm().getMPBySkill(0, 3), 3.0 * 1.1 * 1.1);
    // Cost(L + 1) / cost(L): the factor of the segment L + 1 lies in; past the last break it is A3 again.
    struct Case {
        int lv;
        double step;
    };
    // Rows at a break and one level below it catch a segment that is shifted by one. For example,
    // B1 - 1 compares B1 - 1 with B1 and expects 1.0001, while B1 compares B1 with B1 + 1 and
    // expects 1.0002.
    const Case cases[] = {{0, 1.0001},  {B1 - 1, 1.0001}, {B1, 1.0002},     {B2 - 1, 1.0002},
                          {B2, 1.0003}, {B3, 1.0004},     {B4 - 1, 1.0004}, {B4, 1.0005},
                          {B5, 1.0006}, {B6 - 1, 1.0006}, {B6, 1.0004},     {B6 + 500, 1.0004}};
    for (const Case& c : cases) {
        rec().lv = c.lv;
        // Only the player level changes between the two calls, so the skill's own start, weight
        // and level growth cancel in the ratio.
        const double before = lm().getMPBySkill(0, 1);
        rec().lv = c.lv + 1;
        EXPECT_NEAR(lm().getMPBySkill(0, 1) / before, c.step, 1e-12) << "level " << c.lv;
    }
}

TEST_F(Progression, SkillManaCostDiscounts) {
    useTable({{"MANA_NEED_FOR_FIRE", "3"},
              {"SKILL_1_POWER_START", "1"},
              {"SKILL_1_WEIGHT", "1"},
              {"HERO_ITEM_4_EFFECT_START", "10"},
              {"HERO_ITEM_4_EFFECT_ADD", "5"}});
    // Without a second argument getMPBySkill takes the skill level from the record, so the level
    // is set to the base level 1 first.
    rec().lvSkill[0] = 1;
    EXPECT_DOUBLE_EQ(lm().getMPBySkill(0), 3.0);
    // The mana stone percent is a float sum divided in float: 15 / -100 is -0.15000000596.
    rec().mana1Mana = 10;
    rec().mana2Mana = 5;
    // Exact equality is intended: 15 percent off 3 would be 2.55 in pure double arithmetic, and
    // the small difference shows that the percentage went through float.
    EXPECT_EQ(lm().getMPBySkill(0), 2.5499999821186066);
    // The shop effect is start plus add for each level after the first: 10 + 5 * 2 = 20.
    rec().lvHeroItem[3] = 3; // 20 percent off
    // The shop discount is taken from the already reduced cost, giving about 2.04. Adding the two
    // percentages to 35 would give 1.95.
    EXPECT_EQ(lm().getMPBySkill(0), 2.5499999821186066 - 0.2 * 2.5499999821186066);
}

TEST_F(Progression, ExperienceAndCoinsByStage) {
    useTable({{"EXP_GET_STAGE", "1.0002"},
              {"EXP_GET_STAGE_S", "1.0003"},
              {"EXP_GET_STAGE_SS", "1.0004"},
              {"EXP_GET_STAGE_SSS", "1.0005"},
              {"EXP_GET_COIN_FROM_EXP_RATE", "0.7"},
              {"COIN_GET_RATE_FROM_TREASURE", "30"}});
    EXPECT_EQ(lm().getExpByStage(1), 2);
    // The curve is anchored at stage 1, so stage 0 lies one growth step below it.
    EXPECT_DOUBLE_EQ(lm().getExpByStage(0), 2 / 1.0002);
    struct Case {
        int stage;
        double step;
    };
    // Stages 9000, 80000, 120000, 150000 and 220000 are the last of their bands, so the new factor
    // first shows in the step that leaves them. The factors do not only rise: after 150000 the
    // step goes back from 1.0005 to 1.0004.
    const Case cases[] = {{8999, 1.0002},   {9000, 1.0003},   {79999, 1.0003},
                          {80000, 1.0004},  {120000, 1.0005}, {149999, 1.0005},
                          {150000, 1.0004}, {219999, 1.0004}, {220000, 1.0005}};
    for (const Case& c : cases)
        EXPECT_NEAR(lm().getExpByStage(c.stage + 1) / lm().getExpByStage(c.stage), c.step, 1e-9) << c.stage;
    EXPECT_EQ(lm().getCoinByStage(1), 1); // 2 * 0.7 truncated
    // The treasure multiplies the coin amount after truncation: 1 * 30 = 30, where the untruncated
    // 1.4 would give 42.
    EXPECT_EQ(lm().getCoinByTreasure(1), 30);
    EXPECT_EQ(lm().getNextExp(0), lm().EXP_NEXT_LV_START);
}

TEST_F(Progression, NormalEnemyHitPointFactors) {
    // With a start of 1 and every growth factor at 1 the curve is flat, so getEnermyNorHP returns
    // the band factor alone and can be compared exactly.
    useTable({{"ENERMY_HP_START", "1"},
              {"ENERMY_HP_ADD", "1"},
              {"ENERMY_HP_ADD_S", "1"},
              {"ENERMY_HP_ADD_SS", "1"},
              {"ENERMY_HP_ADD_SSS", "1"}});
    struct Case {
        int stage;
        double factor;
    };
    // Both sides of every band; the f32 factors widen to their float value.
    const Case cases[] = {
        {0, 2.700000047683716},
        {49, 2.700000047683716},
        {50, 2.4000000953674316},
        {149, 2.4000000953674316},
        {150, 2},
        {299, 2},
        {300, 1.5},
        {499, 1.5},
        {500, 1.2000000476837158},
        {799, 1.2000000476837158},
        {800, 1.100000023841858},
        {899, 1.100000023841858},
        {900, 0.8999999761581421},
        {999, 0.8999999761581421},
        {1000, 0.75},
        {1399, 0.75},
        {1400, 0.7200000286102295},
        {1800, 0.7200000286102295},
        {1801, 0.6899999976158142},
        {2100, 0.6899999976158142},
        {2101, 0.6600000262260437},
        {2500, 0.6600000262260437},
        {2501, 0.6299999952316284},
        {2800, 0.6299999952316284},
        {2801, 0.6000000238418579},
        {3400, 0.6000000238418579},
        {3401, 0.5699999928474426},
        {4500, 0.5699999928474426},
        {4501, 0.5400000214576721},
        {5500, 0.5400000214576721},
        {5501, 0.5099999904632568},
        {6500, 0.5099999904632568},
        {6501, 0.47999998927116394},
        {7500, 0.47999998927116394},
        {7501, 0.44999998807907104},
        {8000, 0.44999998807907104},
        {8001, 0.41999998688697815},
        {8500, 0.41999998688697815},
        {8501, 0.38999998569488525},
        {9000, 0.38999998569488525},
        {9001, 0.3700000047683716},
        {15000, 0.3700000047683716},
        {15001, 0.5},
        {20000, 0.5},
        {20001, 0.550000011920929},
        {25000, 0.550000011920929},
        {25001, 0.6499999761581421},
        {30000, 0.6499999761581421},
        {30001, 0.699999988079071},
        {40000, 0.699999988079071},
        {40001, 0.800000011920929},
        {45000, 0.800000011920929},
        {45001, 0.8999999761581421},
        {50000, 0.8999999761581421},
        {50001, 1},
        {2000000000, 1},
    };
    // The band edges are not uniform: 50 or 1000 already belongs to the new band, while 1800 or
    // 9000 still belongs to the old one. The factor falls to 0.37 and then rises again from stage
    // 15001.
    for (const Case& c : cases) EXPECT_EQ(lm().getEnermyNorHP(c.stage), c.factor) << "stage " << c.stage;
}

TEST_F(Progression, EnemyHitPointCurves) {
    useTable({{"ENERMY_HP_START", "2"},
              {"ENERMY_HP_ADD", "1.0001"},
              {"ENERMY_HP_ADD_S", "1.0002"},
              {"ENERMY_HP_ADD_SS", "1.0003"},
              {"ENERMY_HP_ADD_SSS", "1.0004"}});
    EXPECT_EQ(lm().getEnermyHP(0), 2);
    struct Case {
        int stage; // compared with stage + 1, both in one factor band
        double baseStep, normalStep;
    };
    // Base and normal hit points share their growth up to stage 9000. Beyond it the normal curve
    // takes the fourth factor, 1.0004, while the base curve stays at 1.0003.
    const Case cases[] = {{1900, 1.0001, 1.0001}, {2001, 1.0002, 1.0002}, {2850, 1.0003, 1.0003},
                          {8600, 1.0003, 1.0003}, {9001, 1.0003, 1.0004}, {16000, 1.0003, 1.0004}};
    for (const Case& c : cases) {
        EXPECT_NEAR(lm().getEnermyHP(c.stage + 1) / lm().getEnermyHP(c.stage), c.baseStep, 1e-12) << c.stage;
        // Because both stages lie in one band, the band factor cancels and only the growth step is
        // left.
        EXPECT_NEAR(lm().getEnermyNorHP(c.stage + 1) / lm().getEnermyNorHP(c.stage), c.normalStep, 1e-12)
            << c.stage;
    }
}

TEST_F(Progression, SideModeHitPointsUseTheWidenedFloatStep) {
    // A start of 1 and a growth of 2 turn the hit points into 2 to the power of the stage, so the
    // exponent reveals which stage was computed from the difficulty.
    useTable({{"ENERMY_HP_START", "1"},
              {"ENERMY_HP_ADD", "2"},
              {"ARENA_LEVEL_START", "10"},
              {"ARENA_LEVEL_ADD", "1.3"},
              {"BOSS_LEVEL_START", "10"},
              {"BOSS_LEVEL_ADD", "1.5"},
              {"HERO_LEVEL_START", "1"},
              {"HERO_LEVEL_ADD", "2"}});
    rec().arenaCur = 1; // 1.3f * 10 = 12.9999995, so stage 12
    // The stage comes from arenaCur and not from the argument, which is why 999 changes nothing.
    // In double arithmetic 1.3 * 10 would give stage 13.
    EXPECT_EQ(lm().getArenaHP(999), std::ldexp(1.0, 12));
    rec().bossCur = 2; // 1.5^2 * 10 = 22.5
    EXPECT_EQ(lm().getDragonHP(0), std::ldexp(1.0, 22));
    rec().heroCur = 1;
    // Hero difficulty 1 gives 1 * 2^1 = 2, hence stage 2 and 4 hit points.
    EXPECT_EQ(lm().getHeroHP(0), std::ldexp(1.0, 2));
    m_mode.mode = GameDef::GameMode_Hell;
    // In hell mode the index becomes 1 + 8 = 9, so the stage is 2^9 = 512.
    EXPECT_EQ(lm().getHeroHP(0), std::ldexp(1.0, 512)); // hero index + 8
}

TEST_F(Progression, WeaponPercentTable) {
    struct Case {
        int lv;
        double percent;
    };
    // Levels outside the table, here -1 and 53, give 0 instead of the nearest entry. The listed
    // rows from 26 to 52 fit 100 percent more per level: 26 gives 500 and 40 gives 1900.
    const Case cases[] = {{-1, 0},   {6, 0},    {7, 2},     {8, 5},     {20, 100},
                          {26, 500}, {27, 600}, {40, 1900}, {52, 3100}, {53, 0}};
    for (const Case& c : cases) EXPECT_EQ(lm().getWeaponAddDamage(c.lv), c.percent) << c.lv;
}

TEST_F(Progression, WeaponPrices) {
    useTable({{"WEPON_UPGRADE_COIN_START", "100"},
              {"WEPON_UPGRADE_COIN_ADD", "1.3"},
              {"WEPON_UPGRADE_RUBY_START", "10"},
              {"WEPON_UPGRADE_RUBY_ADD", "2"}});
    // The coin growth is a float widened to double, so one step multiplies by 1.2999999523162842
    // and not by 1.3.
    EXPECT_EQ(lm().getWeaponUpgradeNeedCoinByLv(1), 100 * 1.2999999523162842);
    // Ruby prices grow from level 0: 10 * 2^3 = 80.
    EXPECT_EQ(lm().getWeaponUpgradeNeedRubyByLv(3), 80);
}

// Base 175 = level 100 + weapon 50 + items (10 * 2^1 + 5); revenge 30, weapon level 7 gives 2, items 4.
class Totals : public BalanceTest {
protected:
    void SetUp() override {
        // The base fixture is set up before the table and record are changed, because the lines
        // below work on what it provides.
        BalanceTest::SetUp();
        // Growth factors of 1 make level and weapon amounts independent of their levels. The zero
        // MAGIC_BOOK_2_EFFECT values keep book 2 from also raising the skill damage, as it does in
        // SkillPowerLevels.
        useTable({{"POWER_START", "100"},
                  {"POWER_ADD", "1"},
                  {"WEAPON_POWER_START", "50"},
                  {"WEAPON_POWER_ADD", "1"},
                  {"ITEM_1_EFFECT_START", "10"},
                  {"ITEM_1_EFFECT_ADD", "2"},
                  {"ITEM_3_EFFECT_START", "5"},
                  {"ITEM_3_EFFECT_ADD", "1"},
                  {"MANA_LV_START", "200"},
                  {"MANA_LV_ADD", "1"},
                  {"WEAPON_MANA_START", "20"},
                  {"WEAPON_MANA_ADD", "1"},
                  {"SKILL_1_POWER_START", "2"},
                  {"SKILL_ADD", "1.5"},
                  {"SKILL_4_POWER_START", "8"},
                  {"SKILL_9_POWER_START", "12"},
                  {"MAGIC_BOOK_2_POWER_START", "40"},
                  {"MAGIC_BOOK_2_POWER_ADD", "10"},
                  {"DEVIL_ITEM_5_EFFECT_START", "10"},
                  {"DEVIL_ITEM_5_EFFECT_ADD", "10"},
                  {"MAGIC_BOOK_2_EFFECT_START", "0"},
                  {"MAGIC_BOOK_2_EFFECT_ADD", "0"}});
        rec().lv = 10;
        rec().lvWeapon = 7;
        rec().lvItem[0] = 2;
        rec().lvItem[2] = 1;
        rec().heroMax = 1;
    }
};

TEST_F(Totals, PercentBonusesCountOnlyWithAPositiveDragonStoneFigure) {
    // The weapon percentage and the other rates are already present in the record here, yet the
    // plain base is returned because no dragon figure is positive.
    EXPECT_EQ(lm().getTotalPower(), 175);
    EXPECT_EQ(lm().getManaTotal(), 20 + (20 + 5 + 200));
    rec().stone1Power = 10; // dragon 10: rate 30 + 10 + 2 + 4 = 46
    // The percentages are summed first and applied once: 175 * 1.46 = 255.5.
    EXPECT_DOUBLE_EQ(lm().getTotalPower(), 175 + 175 * 46 / 100.0);
    EXPECT_EQ(lm().getManaTotal(), 245); // the power stone does not open the mana bonuses
    rec().stone1Mana = 4;                // dragon 4 for mana: rate 4 + revenge 30
    EXPECT_DOUBLE_EQ(lm().getManaTotal(), 245 + 245 * 34 / 100.0);
    rec().stone1Power = 0;
    rec().winCntBoss = 500; // the boss title alone opens them: dragon 1
    // The dragon part drops from 10 to 1, so the rate is 30 + 1 + 2 + 4 = 37 and the total 239.75.
    EXPECT_DOUBLE_EQ(lm().getTotalPower(), 175 + 175 * 37 / 100.0);
}

TEST_F(Totals, MissileDamageBySkillAndBook) {
    const double t = 175;
    rec().lvSkill[0] = 3;
    // Skill level 3 has two growth steps over the base: 2 * 1.5 * 1.5 = 4.5.
    EXPECT_DOUBLE_EQ(lm().getMissileDamage(GameDef::MissileType_01), t * 4.5);
    rec().lvMagicBook[1] = 3; // book 2 at level 3: 60 percent of the skill damage
    rec().lvSkill[8] = 1;
    rec().lvSkill[3] = 1;
    struct Case {
        int selected;
        double damage;
    };
    // A book hits with the currently selected skill. Skill index 8 is divided by 6 and index 3 is
    // taken at a quarter; both come to 210 here, while index 0 gives 472.5.
    const Case cases[] = {{0, t * 4.5 * 0.6}, {8, t * 12 * 0.6 / 6}, {3, t * 8 * 0.6 * 0.25}};
    for (const Case& c : cases) {
        rec().skillOpenCur = c.selected;
        // Repeating the call shows that book 2 has no random triple. A chance like that of book 1,
        // about 5 percent, would almost certainly appear within 200 shots.
        for (int i = 0; i < 200; ++i)
            EXPECT_DOUBLE_EQ(lm().getMissileDamage(GameDef::MagicMissile_02), c.damage);
    }
    // Level 2 of this shop item gives 10 + 10 = 20 percent, which multiplies the finished book
    // damage: 472.5 * 1.2 = 567.
    rec().lvDevilItem[4] = 2; // devil shop: +20 percent on book damage
    rec().skillOpenCur = 0;
    EXPECT_DOUBLE_EQ(lm().getMissileDamage(GameDef::MagicMissile_02), t * 4.5 * 0.6 * 1.2);
}

TEST_F(Totals, OnlyTheFirstBookTriplesIn51Of1001) {
    rec().lvSkill[0] = 1;
    rec().lvMagicBook[0] = 1;
    const double plain = 175 * 2 * lm().getMagicBookPower(0, 1) / 100;
    // A fixed seed makes the sequence, and with it the number of triples, repeatable.
    engine::Random::seed(11);
    int triples = 0;
    for (int i = 0; i < 5000; ++i) {
        // This has to run before getMissileDamage, which consumes the draw. The comparison
        // includes its bound, so remainders 0 to 50 make the 51 lucky values out of 1001.
        const bool lucky = peekTenMillion() % 1001 <= GameDef::DEF_MAGICBOOK_RATE;
        const double d = lm().getMissileDamage(GameDef::MagicMissile_01);
        EXPECT_DOUBLE_EQ(d, lucky ? plain * 3 : plain);
        triples += lucky;
    }
    // The expected count is 5000 * 51 / 1001, with a standard deviation near 16, so both bounds
    // lie more than six deviations away and only a wrong chance should cross them.
    EXPECT_GT(triples, 150); // about 255 expected
    EXPECT_LT(triples, 360);
}

TEST_F(Progression, SkillPowerLevels) {
    useTable({{"SKILL_1_POWER_START", "2"},
              {"SKILL_ADD", "2"},
              {"HERO_ITEM_6_EFFECT_START", "2"},
              {"HERO_ITEM_6_EFFECT_ADD", "1"},
              {"HERO_ITEM_2_EFFECT_START", "10"},
              {"HERO_ITEM_2_EFFECT_ADD", "0"},
              {"MAGIC_BOOK_2_EFFECT_START", "20"}});
    EXPECT_EQ(lm().getSkillPower(0, 0), 2); // level 0 counts as 1
    EXPECT_EQ(lm().getSkillPower(0, 1), 2);
    // Two growth steps over level 1: 2 * 2 * 2 = 8.
    EXPECT_EQ(lm().getSkillPower(0, 3), 8);
    // Level 2 of this shop item gives 2 + 1 = 3, so skill level 1 counts as 4 and the power
    // becomes 2 * 2^3 = 16.
    rec().lvHeroItem[5] = 2; // three extra levels
    EXPECT_EQ(lm().getSkillPower(0, 1), 16);
    rec().devil1EffectType2 = GameDef::DevilStoneEffectType_Skill;
    // The stone adds its two levels on top of the three from the shop: level 6 gives 2 * 2^5 = 64.
    rec().devil1EffectData2 = 2;
    EXPECT_EQ(lm().getSkillPower(0, 1), 64);
    struct Burst {
        float time;
        int state;
        int extra;
    };
    // The extra levels need both a running time and a hero state: state 1 adds 15, state 2 adds
    // 30, and state 0 or a time of 0 adds none. With a growth of 2 each extra level doubles the
    // 64.
    for (const Burst& b : {Burst{5, 1, 15}, Burst{5, 2, 30}, Burst{5, 0, 0}, Burst{0, 2, 0}}) {
        rec().timeOpenPowerFire = b.time;
        rec().heroState = b.state;
        EXPECT_EQ(lm().getSkillPower(0, 1), std::ldexp(64.0, b.extra)) << b.state;
    }
    // Closing the burst again keeps its levels out of the percentage check below.
    rec().timeOpenPowerFire = 0;
    rec().lvHeroItem[1] = 1;  // +10 percent
    rec().lvMagicBook[1] = 1; // +20 percent
    // The two percentages multiply instead of adding up: 64 * 1.1 * 1.2 = 84.48, not 64 * 1.3 =
    // 83.2.
    EXPECT_DOUBLE_EQ(lm().getSkillPower(0, 1), 64 * 1.1 * 1.2);
    EXPECT_EQ(lm().getSkillPower(10, 1), 0); // no such skill
}

TEST_F(Progression, TreasureAndRetryRubies) {
    useTable({{"ARENA_REWARD_RUBY_START", "5"},
              {"ARENA_REWARD_RUBY_ADD", "2"},
              {"BOSS_REWARD_RUBY_START", "8"},
              {"BOSS_REWARD_RUBY_ADD", "1.5"},
              {"HERO_REWARD_RUBY_START", "30"},
              {"HERO_REWARD_RUBY_ADD", "10"},
              {"HELLMODE_REWARD_RATE", "3"}});
    engine::Random::seed(3);
    for (int i = 0; i < 300; ++i) {
        // The remainder of 4 gives 0 to 3, so a normal treasure holds 7 to 10 rubies. The peek has
        // to come before the call that uses up the draw.
        const int expected = 7 + peekTenMillion() % 4;
        EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Normal, 0), expected);
    }
    rec().arenaCur = 3;
    rec().bossCur = 2;
    rec().heroCur = 2;
    // Arena and boss rewards grow by powers, 5 * 2^3 = 40 and 8 * 1.5^2 = 18, while the hero
    // reward grows by addition, 30 + 10 * 2 = 50.
    EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Arena, 0), 40);
    EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Boss, 0), 18);
    EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Hero, 0), 50);
    EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Max, 0), 0);
    m_mode.mode = GameDef::GameMode_Hell;
    // Hell mode triples the reward of the same hero index, 50 * 3 = 150. The shift by 8 seen in
    // the hero hit points does not apply here.
    EXPECT_EQ(lm().getRubyByTreasure(GameDef::GameType_Hero, 0), 150);

    struct Case {
        int stageCur, gameType;
        double price;
    };
    // A normal retry costs 5 plus 0.005 per stage, so stage 350 costs 5 + 1.75 = 6.75. The other
    // types are checked at their fixed prices.
    const Case cases[] = {{0, GameDef::GameType_Normal, 5},
                          {350, GameDef::GameType_Normal, 6.75},
                          {1, GameDef::GameType_Normal, 5.005000114440918}, // f32 arithmetic
                          {0, GameDef::GameType_Arena, 13},
                          {0, GameDef::GameType_Boss, 25},
                          {0, GameDef::GameType_Hero, 55},
                          {0, GameDef::GameType_Max, 500}};
    for (const Case& c : cases) {
        rec().stageCur = c.stageCur;
        EXPECT_EQ(lm().getRubySpentByRetry(c.gameType), c.price) << c.gameType << " " << c.stageCur;
    }
    // An unknown type yields NaN, which equals nothing, not even itself, so it needs isnan instead
    // of an equality check.
    EXPECT_TRUE(std::isnan(lm().getRubySpentByRetry(7)));
}

TEST_F(Progression, RandomOfferCoinsInFloat) {
    useTable({{"RANDOM_RUBY_START", "1000"}, {"RANDOM_RUBY_ADD", "100"}});
    struct Case {
        int lv;
        double coins;
    };
    // Level 501: 100.2f * 100 rounds to 10020 in float, so the result is exactly 31060.
    const Case cases[] = {{0, 1000},      {500, 11000},   {501, 31060},    {900, 55000},   {901, 91100},
                          {1200, 121000}, {1201, 169140}, {5000, 1801000}, {5001, 2101420}};
    // The rate of a band applies to the whole level and not just to the part above the break, so
    // the amount jumps: level 500 gives 1000 + 500 * 20 = 11000, and level 501 gives 1000 + 501 *
    // 60 = 31060.
    for (const Case& c : cases) {
        rec().lv = c.lv;
        EXPECT_EQ(lm().getRandomCoinByLv(), c.coins) << c.lv;
    }
}

TEST_F(Progression, AchievementGoalsAndItemDamage) {
    useTable({{"ACHIEVEMENT_DATA_1", "600"}, {"ACHIEVEMENT_NEXT_ADD", "2"}});
    EXPECT_EQ(lm().getAchievemnetMax(0, 0), 600);
    // The goal doubles with each completed step: 600 * 2^3 = 4800.
    EXPECT_EQ(lm().getAchievemnetMax(0, 3), 4800);
    // Index 9 gives infinity, a goal that no finite count can reach.
    EXPECT_EQ(lm().getAchievemnetMax(9, 0), std::numeric_limits<double>::infinity());
    EXPECT_EQ(lm().getItemAddDamage(2, 5), 10);
    // A first argument of 0 still returns the full 5 and does not cancel the damage.
    EXPECT_EQ(lm().getItemAddDamage(0, 5), 5);
}

} // namespace

namespace {

// The largest finite double, the value at which the saturating helpers stop.
constexpr double kTop = std::numeric_limits<double>::max();

TEST(BalanceMath, SaturatingStepsStayFinite) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double got, want;
    };
    // Results that would overflow stop at the limit with their sign kept. The power 1.01226^100000
    // would be about e^1218, far beyond the double range, which ends near e^709.
    const Case cases[] = {
        {saturate(inf), kTop},     {saturate(-inf), -kTop},
        {saturate(12.5), 12.5},    {mulSat(kTop, 5), kTop},
        {mulSat(kTop, -2), -kTop}, {mulSat(kTop, 0), 0},
        {mulSat(3, 4), 12},        {addSat(kTop, kTop), kTop},
        {addSat(kTop, -kTop), 0},  {powSat(1.01226, 100000), kTop},
        {powSat(2, 10), 1024},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Saturation limits size only: NaN passes through, so an undefined result stays visible.
    EXPECT_TRUE(std::isnan(saturate(std::numeric_limits<double>::quiet_NaN())));
}

// A player far past the end of every curve (a record from a very long run, or a damaged one): hit points,
// damage, mana, experience, coins and prices all stay finite numbers, so a unit at the top of the range
// still falls to a hit at the top of the range and every amount can be saved and shown.
TEST_F(Progression, AmountsPastTheEndOfTheCurvesStayFiniteAndBeatable) {
    GameData& d = rec();
    d.lv = 2000000000;
    d.lvWeapon = 2000000000;
    d.stageCur = 2000000000;
    d.arenaCur = d.bossCur = 100000;
    d.heroCur = 100000;
    d.stone1Power = d.stone1Mana = 5; // opens every percent bonus
    d.heroMax = 8;
    d.mana1Mana = 50;
    d.mana2Mana = 50; // a mana cost of b - b: zero, not infinity minus infinity
    // Every level is raised, not just that of the first entry, because the loops below query each
    // skill and book.
    for (int& lv : d.lvSkill) lv = 2000000000;
    for (int& lv : d.lvItem) lv = 2000000000;
    for (int& lv : d.lvMagicBook) lv = 2000000000;
    // Book damage depends on the selected skill, so a skill at an extreme level has to be selected
    // before the books are queried.
    d.skillOpenCur = 9;
    const int top = std::numeric_limits<int32_t>::max();

    struct Case {
        const char* what;
        double value;
    };
    // The amounts are computed while the list is built, so the record has to be complete by this
    // point. A vector is used because the loops below append more rows.
    std::vector<Case> cases = {
        {"power by level", lm().getPowerByLv(d.lv)},
        {"mana by level", lm().getManaByLv(d.lv)},
        {"next experience", lm().getNextExp(d.lv)},
        {"weapon power", lm().getWeaponPowerByLv(d.lvWeapon)},
        {"weapon coin price", lm().getWeaponUpgradeNeedCoinByLv(d.lvWeapon)},
        {"weapon ruby price", lm().getWeaponUpgradeNeedRubyByLv(d.lvWeapon)},
        {"total power", lm().getTotalPower()},
        {"mana total", lm().getManaTotal()},
        {"experience by stage", lm().getExpByStage(top)},
        {"coins by stage", lm().getCoinByStage(top)},
        {"treasure coins", lm().getCoinByTreasure(top)},
        {"base hit points", lm().getEnermyHP(top)},
        {"normal hit points", lm().getEnermyNorHP(top)},
        {"arena hit points", lm().getArenaHP(0)},
        {"dragon hit points", lm().getDragonHP(0)},
        {"hero hit points", lm().getHeroHP(0)},
        {"item price", lm().getItemUpgradePrice(d.lvItem[0])},
        {"book price", lm().getMagicBookUpgradePrice(d.lvMagicBook[0])},
        {"hero shop price", lm().getHeroItemUpgradePriceNew(0, top)},
        {"devil shop price", lm().getDevilItemUpgradePrice(0, top)},
        {"arena treasure rubies", lm().getRubyByTreasure(GameDef::GameType_Arena, 0)},
        {"dragon treasure rubies", lm().getRubyByTreasure(GameDef::GameType_Boss, 0)},
    };
    // The skill index also serves as the missile type for getMissileDamage, so one loop covers
    // price, damage and mana cost.
    for (int s = 0; s < GameDef::DEF_SKILL_SIZE; ++s) {
        cases.push_back({"skill price", lm().getSkillUpgradePrice(s, d.lvSkill[s])});
        cases.push_back({"skill damage", lm().getMissileDamage(s)});
        cases.push_back({"skill mana", lm().getMPBySkill(s)});
    }
    for (int b = GameDef::MagicMissile_01; b <= GameDef::MagicMissile_05; ++b)
        cases.push_back({"book damage", lm().getMissileDamage(b)});
    for (const Case& c : cases) {
        // This rejects NaN as well as infinity, and the sign check after it catches amounts that
        // turned negative.
        EXPECT_TRUE(std::isfinite(c.value)) << c.what << " = " << c.value;
        EXPECT_GE(c.value, 0) << c.what;
    }
    // Mana stones worth 100 percent make a shot free rather than undefined.
    EXPECT_EQ(lm().getMPBySkill(0), 0);
    // The boss of such a stage has five times a unit's hit points, still a number a top hit takes away.
    const double unit = lm().getEnermyNorHP(top);
    EXPECT_EQ(unit, kTop);
    // A plain multiplication by the boss rate would overflow to infinity, and infinity minus any
    // finite hit stays infinity, so such a boss could never fall.
    const double boss = mulSat(unit, LevelManager::ENRMY_BOSS_HP_RATE);
    // The saturated boss has exactly the largest double, so this holds only if the hit reaches
    // that value too.
    EXPECT_LE(boss - lm().getMissileDamage(0), 0);
}

// A side fight whose difficulty passes the largest stage number fields the largest stage's units, not
// units without hit points (the wrapped, negative stage).
TEST_F(Progression, SideFightsPastTheLargestStageKeepTheirHitPoints) {
    const double top = lm().getEnermyHP(std::numeric_limits<int32_t>::max());
    // Stops the test if the reference is zero, as the equality below would then also accept units
    // without hit points.
    ASSERT_GT(top, 0);
    struct Case {
        const char* what;
        int32_t GameData::*field;
        double (LevelManager::*hp)(int) const;
    };
    // Member pointers pair each difficulty field with the function that reads it, so the three
    // modes go through the same checks.
    const Case cases[] = {{"arena", &GameData::arenaCur, &LevelManager::getArenaHP},
                          {"dragon", &GameData::bossCur, &LevelManager::getDragonHP},
                          {"hero", &GameData::heroCur, &LevelManager::getHeroHP}};
    for (const Case& c : cases) {
        rec().*c.field = 1000000; // a difficulty far beyond 2^31
        EXPECT_EQ((lm().*c.hp)(0), top) << c.what;
        // With the difficulty at 0 the hit points have to fall below the limit, which shows that
        // the function follows the field and does not return the largest stage for every input.
        rec().*c.field = 0;
        EXPECT_LT((lm().*c.hp)(0), top) << c.what;
    }
}

} // namespace
