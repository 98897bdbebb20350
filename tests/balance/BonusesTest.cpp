/*
 * Checks the bonuses, prices, requirements, missile values and tier rolls that LevelManager
 * computes, comparing results at chosen levels and thresholds. The tests write levels and counts
 * straight into the current record through rec(), override table cells with useTable where the
 * numbers matter, and then call the getters, so record and table must be set before the call they
 * feed. Bonuses from finished collection lines come from a source object installed with
 * setCollectionSource. Where a result depends on chance, the test seeds the shared random stream
 * and peeks at its next value just before the call under test.
 */
#include "BalanceFixture.h"

#include "balance/BalanceMath.h"
#include "engine/core/Random.h"

#include <set>

namespace {

// Works on a copy of the shared stream, so the real stream does not advance and the next real draw
// sees the same value. A stream value of 0.5 gives 5000000, which callers reduce themselves:
// modulo 1001 it is 5, modulo 23 it is 7.
int32_t peekTenMillion() {
    engine::RandomStream copy = engine::Random::stream();
    return toInt32(copy.value() * 10000000.0f);
}

// Collection source with a fixed set of finished lines. The reported line count is independent of
// the set, so a test can add a line past the default 12 by raising both.
class Collection : public DevilStoneCollectionSource {
public:
    explicit Collection(std::set<int> done, int lines = 12) : m_done(std::move(done)), m_lines(lines) {}
    int collectionLineCount() const override { return m_lines; }
    bool isCollectionLineComplete(int line) const override { return m_done.count(line) > 0; }

private:
    std::set<int> m_done;
    int m_lines;
};

using Bonuses = BalanceTest;

TEST_F(Bonuses, NothingOpenedGivesNothing) {
    using Op = double (LevelManager::*)() const;
    // Pointers to members let one loop call all the getters on the same object. Each entry must
    // have exactly the signature double() const.
    const Op ops[] = {&LevelManager::getItemAddPower,
                      &LevelManager::getItemAddMana,
                      &LevelManager::getItemAddPowerRate,
                      &LevelManager::getItemAddManaRate,
                      &LevelManager::getItemAddCriticalDamage,
                      &LevelManager::getItemAddCriticalRate,
                      &LevelManager::getItemAddMagicDefense,
                      &LevelManager::getItemAddGetGold,
                      &LevelManager::getItemAddGetRuby,
                      &LevelManager::getItemAddExp,
                      &LevelManager::getMagicBookAddPower,
                      &LevelManager::getMagicBookAddSkillPower,
                      &LevelManager::getMagicBookAddMana,
                      &LevelManager::getMagicBookAddExp,
                      &LevelManager::getMagicBookAddGold,
                      &LevelManager::getDragonItemAddPower,
                      &LevelManager::getDragonItemAddCriticalDamage,
                      &LevelManager::getDragonItemAddCriticalRate,
                      &LevelManager::getDragonItemAddGetGold,
                      &LevelManager::getDragonItemAddGetRuby,
                      &LevelManager::getHeroItemAddPower,
                      &LevelManager::getHeroItemAddSkillDamage,
                      &LevelManager::getHeroItemAddCriticalDamage,
                      &LevelManager::getHeroItemAddSkillNeedMana,
                      &LevelManager::getHeroItemAddCriticalRate,
                      &LevelManager::getHeroItemAddSkillLevelUp,
                      &LevelManager::getDevilShopAddCoinRate,
                      &LevelManager::getDevilShopAddRuby,
                      &LevelManager::getDevilShopAddMagicBookPower,
                      &LevelManager::getDevilStoneAddPower,
                      &LevelManager::getDevilStoneAddSkill,
                      &LevelManager::getDevilStoneAddDragonStone,
                      &LevelManager::getTitleAddDragonStone,
                      &LevelManager::getTitleAddExp,
                      &LevelManager::getTitleAddRevengePower};
    for (Op op : ops) EXPECT_EQ((lm().*op)(), 0);
    EXPECT_EQ(lm().getDevilShopAddDevilModeTime(), 0.0f);
    // A completed collection line still counts with nothing equipped.
    const Collection sets({0});
    LevelManager::setCollectionSource(&sets);
    EXPECT_EQ(lm().getDevilStoneAddPower(), 50);
}

TEST_F(Bonuses, ItemsAndShops) {
    useTable({{"ITEM_1_EFFECT_START", "10"},
              {"ITEM_1_EFFECT_ADD", "2"},
              {"ITEM_4_EFFECT_START", "0.1"},
              {"ITEM_4_EFFECT_ADD", "0.05"},
              {"DRAGON_ITEM_1_EFFECT_START", "5"},
              {"DRAGON_ITEM_1_EFFECT_ADD", "3"},
              {"HERO_ITEM_5_EFFECT_START", "4"},
              {"HERO_ITEM_5_EFFECT_ADD", "99"},
              {"DEVIL_ITEM_1_EFFECT_START", "10"},
              {"DEVIL_ITEM_1_EFFECT_ADD", "5"},
              {"MAGIC_BOOK_3_EFFECT_START", "10"},
              {"MAGIC_BOOK_3_EFFECT_ADD", "5"}});
    rec().lvItem[0] = 5;
    rec().lvItem[2] = 5;
    EXPECT_EQ(lm().getItemAddPowerRate(), 15);
    // Item power grows geometrically: start times add to the power of level minus one. The first
    // item at level 5 gives 10 * 2^4 = 160. The third item is also at level 5, but its cells are
    // not overridden here, so its start and factor are read from the loaded arrays.
    EXPECT_EQ(lm().getItemAddPower(),
              10 * 16 + lm().ITEM_EFFECT_START[2] * std::pow(lm().ITEM_EFFECT_ADD[2], 4));
    rec().lvItem[3] = 3;
    // This bonus is linear in the level: 0.1 + 0.05 * 2 = 0.2 at level 3. The sum is not exact in
    // binary, hence the comparison with a tolerance.
    EXPECT_DOUBLE_EQ(lm().getItemAddCriticalDamage(), 0.2);
    rec().lvDragonItem[0] = 4;
    // Linear from level 1: 5 + 3 * 3 = 14 at level 4. The same item feeds both power and mana.
    EXPECT_EQ(lm().getDragonItemAddPower(), 14);
    EXPECT_EQ(lm().getDragonItemAddMana(), 14);
    rec().lvHeroItem[4] = 3; // start times level; the add column is ignored
    EXPECT_EQ(lm().getHeroItemAddCriticalRate(), 12);
    rec().lvDevilItem[0] = 3;
    // Level 3 adds two steps to the start value: 10 + 5 * 2 = 20.
    EXPECT_EQ(lm().getDevilShopAddDevilModeTime(), 20.0f);
    rec().lvMagicBook[2] = 4; // every opened book gives its bonus, whichever is selected
    rec().magicBookType = 0;
    // Level 4 gives 10 + 5 * 3 = 25.
    EXPECT_EQ(lm().getMagicBookAddMana(), 25);
}

TEST_F(Bonuses, DevilStonesAndCollectionLines) {
    // Each equipped stone carries numbered pairs of effect type and data. Matching types are
    // summed across stones and positions, so the first effect of stone 1 and the third effect of
    // stone 3 together give 7 + 5 = 12 power, while the gold effect stays out of that sum.
    rec().devil1EffectType1 = GameDef::DevilStoneEffectType_MagicPower;
    rec().devil1EffectData1 = 7;
    rec().devil3EffectType3 = GameDef::DevilStoneEffectType_MagicPower;
    rec().devil3EffectData3 = 5;
    rec().devil2EffectType2 = GameDef::DevilStoneEffectType_Gold;
    rec().devil2EffectData2 = 9;
    EXPECT_EQ(lm().getDevilStoneAddPower(), 12);
    EXPECT_EQ(lm().getDevilStoneAddGold(), 9);
    const Collection sets({0, 1, 6, 7, 10, 11});
    LevelManager::setCollectionSource(&sets);
    // Finished lines add to the equipped effects instead of replacing them: 12 + 270 = 282 power.
    // The same six lines also supply the 3 skill and the extra 40 gold below, while experience
    // gets nothing from them.
    EXPECT_EQ(lm().getDevilStoneAddPower(), 12 + 50 + 60 + 70 + 90);
    EXPECT_EQ(lm().getDevilStoneAddSkill(), 3);
    EXPECT_EQ(lm().getDevilStoneAddGold(), 9 + 40);
    EXPECT_EQ(lm().getDevilStoneAddExp(), 0);
    // Lines past the table are magic power 30.
    const Collection more({12}, 13);
    LevelManager::setCollectionSource(&more);
    EXPECT_EQ(lm().getDevilStoneAddPower(), 12 + 30);
}

TEST_F(Bonuses, Titles) {
    struct Case {
        int winCntBoss, lv;
        double playTime;
        double dragon, exp, revenge;
    };
    // The three titles depend on separate record fields, so each row tests three thresholds at
    // once. The first row sits one below each of them. Boss wins step at 500 and 1000, levels one
    // earlier at 499 and 999, and play time counts whole multiples of 86400, so 2.5 of them give
    // 2.
    const Case cases[] = {{499, 498, 86399, 0, 0, 0},
                          {500, 499, 86400, 1, 3, 1},
                          {999, 998, 86400 * 2.5, 1, 3, 2},
                          {1000, 999, 0, 2, 6, 0}};
    for (const Case& c : cases) {
        rec().winCntBoss = c.winCntBoss;
        rec().lv = c.lv;
        rec().achievementPlayTime = c.playTime;
        EXPECT_EQ(lm().getTitleAddDragonStone(), c.dragon) << c.winCntBoss;
        EXPECT_EQ(lm().getTitleAddExp(), c.exp) << c.lv;
        EXPECT_EQ(lm().getTitleAddRevengePower(), c.revenge) << c.playTime;
    }
}

TEST_F(Bonuses, Prices) {
    useTable({{"HERO_ITEM_UPGRADE_ADD", "1.1"},
              {"HERO_ITEM_UPGRADE_ADD_NEW", "1.05"},
              {"HERO_ITEM_1_OPEN_PRICE", "20"},
              {"DRAGON_ITEM_UPGRADE_PRICE", "3"},
              {"DRAGON_ITEM_UPGRADE_ADD", "2"},
              {"DEVIL_ITEM_UPGRADE_ADD", "1.3"},
              {"DEVIL_ITEM_1_OPEN_PRICE", "30"},
              {"ITEM_UPGRADE_PRICE", "1000"},
              {"ITEM_UPGRADE_ADD", "1.5"}});
    EXPECT_EQ(lm().getHeroItemUpgradePrice(0, 10), 51); // 1.1^10 * 20 = 51.87
    EXPECT_EQ(lm().getHeroItemUpgradePriceNew(0, 10), 51);
    EXPECT_EQ(lm().getHeroItemUpgradePriceNew(0, 11), 54); // 51.87 * 1.05 = 54.47
    EXPECT_EQ(lm().getHeroItemUpgradePrice(0, 11), 57);    // 1.1^11 * 20 = 57.06
    // Dragon prices rise linearly, so level 1 costs the base price and level 5 costs 3 + 2 * 4 =
    // 11.
    EXPECT_EQ(lm().getDragonItemUpgradePrice(1), 3);
    EXPECT_EQ(lm().getDragonItemUpgradePrice(5), 11);
    // Fractions are cut off, not rounded: 50.7 becomes 50.
    EXPECT_EQ(lm().getDevilItemUpgradePrice(0, 2), 50); // 1.69 * 30 = 50.7
    EXPECT_EQ(lm().getItemUpgradePrice(1), 1000);
    // Item prices are geometric from level 1: 1000 * 1.5^2 = 2250 at level 3.
    EXPECT_EQ(lm().getItemUpgradePrice(3), 2250);
    EXPECT_EQ(lm().getHeroItemUpgradePrice(9, 1), 0); // no such hero item
}

TEST_F(Bonuses, PricesPastThe32BitRangeStayLarge) {
    useTable({{"HERO_ITEM_UPGRADE_ADD", "10"},
              {"HERO_ITEM_UPGRADE_ADD_NEW", "2"},
              {"HERO_ITEM_1_OPEN_PRICE", "20"},
              {"DEVIL_ITEM_UPGRADE_ADD", "10"},
              {"DEVIL_ITEM_1_OPEN_PRICE", "30"}});
    struct Case {
        const char* what;
        double price, expected;
    };
    // The getters run while this array is being built, so it has to come after useTable. The new
    // hero price uses the first factor up to level 10 and the second one only for the levels
    // beyond, which is why level 12 gains 2^2 over level 10. At level 0 the power is 1 and the
    // open price remains.
    const Case cases[] = {
        {"hero 9", lm().getHeroItemUpgradePrice(0, 9), 2e10},          // 10^9 * 20
        {"hero new 10", lm().getHeroItemUpgradePriceNew(0, 10), 2e11}, // 10^10 * 20
        {"hero new 12", lm().getHeroItemUpgradePriceNew(0, 12), 8e11}, // 10^10 * 20 * 2^2
        {"devil 9", lm().getDevilItemUpgradePrice(0, 9), 3e10},        // 10^9 * 30
        {"devil 0", lm().getDevilItemUpgradePrice(0, 0), 30},
    };
    for (const Case& c : cases) EXPECT_EQ(c.price, c.expected) << c.what;
}

TEST_F(Bonuses, PowerOpenRequirements) {
    EXPECT_EQ(LevelManager::getOpenPowerSkill1Data(0), 3);
    EXPECT_EQ(LevelManager::getOpenPowerSkill2Data(3), 60);
    EXPECT_EQ(LevelManager::getOpenPowerSkill1Data(4), 5000);
    // A negative index still returns a requirement, not zero.
    EXPECT_EQ(LevelManager::getOpenPowerSkill2Data(-1), 15000);
}

using Missiles = BalanceTest;

TEST_F(Missiles, FixedParameters) {
    struct Case {
        int type;
        float speed, range;
    };
    // The unknown type 99 gets the same speed and range as MissileType_01.
    const Case cases[] = {{GameDef::MissileType_01, 5.5f, 0.5f},  {GameDef::MissileType_02, 10.5f, 1.6f},
                          {GameDef::MissileType_08, 3.6f, 1.7f},  {GameDef::MissileType_09, 5.5f, 1.1f},
                          {GameDef::MissileType_10, 5.5f, 50.0f}, {GameDef::MagicMissile_01, 5.5f, 0.5f},
                          {GameDef::MagicMissile_05, 5.5f, 1.0f}, {99, 5.5f, 0.5f}};
    for (const Case& c : cases) {
        EXPECT_EQ(lm().getMissileSpeed(c.type), c.speed) << c.type;
        EXPECT_EQ(lm().getMissileAttackRange(c.type), c.range) << c.type;
    }
    EXPECT_EQ(lm().getMissileLifeTime(3), 4.3f);
    EXPECT_EQ(lm().getMagicBookFrieTerm(1), 1.7f);
    // Book index 5 has no interval of its own and returns zero.
    EXPECT_EQ(lm().getMagicBookFrieTerm(5), 0.0f);
}

TEST_F(Missiles, RandomRangeAndTail) {
    engine::Random::seed(5);
    for (int i = 0; i < 2000; ++i) {
        // The peek must come directly before the range call, because the calls in this loop may
        // advance the stream. The remainder runs from 0 to 1000 and the comparison includes the
        // limit. A lucky draw doubles the range from 1.4 to 2.8.
        const bool lucky = peekTenMillion() % 1001 <= GameDef::DEF_MAGICBOOK_RATE;
        EXPECT_EQ(lm().getMissileAttackRange(GameDef::MagicMissile_02), lucky ? 2.8f : 1.4f);
        // The eighth missile's bounds are reversed; the draw stays between them.
        const float t = lm().getMissileTailTime(GameDef::MissileType_08);
        EXPECT_GE(t, 0.12f);
        EXPECT_LE(t, 0.2f);
        const float t10 = lm().getMissileTailTime(GameDef::MissileType_10);
        EXPECT_GE(t10, 0.1f);
        EXPECT_LE(t10, 0.4f);
    }
}

TEST_F(Missiles, NickTiers) {
    struct Case {
        int w, tier;
    };
    // Boss win tiers have inclusive upper ends: 30 is still tier 1 and 31 starts tier 2. Zero and
    // negative counts give tier 0.
    for (const Case& c :
         {Case{0, 0}, Case{-3, 0}, Case{1, 1}, Case{30, 1}, Case{31, 2}, Case{1100, 8}, Case{1101, 9}}) {
        rec().winCntBoss = c.w;
        EXPECT_EQ(lm().getBossNickName(), c.tier) << c.w;
    }
    for (const Case& c : {Case{150, 1}, Case{151, 2}, Case{5000, 8}, Case{5001, 9}}) {
        rec().winCntArena = c.w;
        EXPECT_EQ(lm().getSoulNickName(), c.tier) << c.w;
    }
    // Level tiers change on reaching a value, not on passing it: 499 is still tier 1 and 500 is
    // already tier 2.
    for (const Case& c :
         {Case{299, 0}, Case{300, 1}, Case{499, 1}, Case{500, 2}, Case{1899, 8}, Case{1900, 9}}) {
        rec().lv = c.w;
        EXPECT_EQ(lm().getManaNickName(), c.tier) << c.w;
    }
}

TEST_F(Missiles, StoneTierRoll) {
    engine::Random::seed(9);
    for (int i = 0; i < 3000; ++i) {
        EXPECT_EQ(LevelManager::getStoneTypeByAddRate(3, 3, 1.3f), 3);
        // With the bounds reversed there is nothing to choose from, and the upper bound is
        // returned.
        EXPECT_EQ(LevelManager::getStoneTypeByAddRate(5, 4, 1.3f), 4);
        // Weights [12, 10], total 23: r 0..12 gives tier 1 (13 of 23).
        int r = peekTenMillion() % 23;
        EXPECT_EQ(LevelManager::getStoneTypeByAddRate(1, 2, 1.3f), r <= 12 ? 1 : 2);
        // A lower bound of 0 counts as 1.
        r = peekTenMillion() % 23;
        // The previous call used up a draw, so r was peeked again to match this one. Remainders 13
        // to 22 make up the 10 of 23 that give tier 2.
        EXPECT_EQ(LevelManager::getStoneTypeByAddRate(0, 2, 1.3f), r <= 12 ? 1 : 2);
        const int t = LevelManager::getStoneTypeByAddRate(1, 20, 1.45f);
        EXPECT_GE(t, 1);
        EXPECT_LE(t, 20);
    }
    // The lower bound is raised to 1, which lies above 0, so the range is empty and the upper
    // bound comes back.
    EXPECT_EQ(LevelManager::getStoneTypeByAddRate(-4, 0, 1.3f), 0);
}

TEST_F(Missiles, OwnedDevilStonesOfAKind) {
    const int kind = GameDef::DevilStoneType_OpenPower1;
    // The kind is matched against the grade fields. Two equipped stones, box slot 2 and save slot
    // 0 make the expected 4.
    rec().devil1Grade = kind;
    rec().devil3Grade = kind;
    rec().devil1EffectType1 = kind; // effects do not count
    rec().devilStoneBoxCnt = 3;
    DataManager::setDevilBoxGrade(2, kind);
    DataManager::setDevilBoxGrade(5, kind); // beyond the occupied slots
    rec().devilStoneSaveCnt = 1;
    DataManager::setDevilSaveGrade(0, kind);
    EXPECT_EQ(LevelManager::getDevilStoneTypeCnt(kind), 4);
    // A damaged count never reads past the slots.
    rec().devilStoneBoxCnt = 100000;
    rec().devilStoneSaveCnt = 100000;
    // With the counts cut to the real slots, box slot 5 is now included, so the total rises from 4
    // to 5.
    EXPECT_EQ(LevelManager::getDevilStoneTypeCnt(kind), 5);
    // The rest are empty: one equipped place, 50 box slots less 2, and 75 save slots less 1.
    EXPECT_EQ(LevelManager::getDevilStoneTypeCnt(GameDef::DevilStoneType_None), 1 + 48 + 74);
}

} // namespace
