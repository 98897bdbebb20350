/*
 * Checks the accessors over the single current player record against a table of its saved fields.
 * The helpers walk that table by index, which lets a test fill a whole record with junk or list
 * exactly which fields a call changed. A second table pairs getters and setters with the field
 * names they must reach, and the range tests run over all of it. The fixture owns a manager and
 * gives it a default record; the last test does without the fixture to see what happens with no
 * manager or no record.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "balance/LevelManager.h"
#include "data/DataManager.h"
#include "data/GameDataLayout.h"
#include "engine/core/Log.h"
#include "tests/data/GameDataExpected.h"

namespace {

// Names of the saved fields that differ between two records.
std::vector<std::string> changedFields(const GameData& before, const GameData& after) {
    std::vector<std::string> changed;
    const auto layout = gameDataLayout();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const void* a = fieldAddress(before, i);
        const void* b = fieldAddress(after, i);
        // Strings are compared as strings and everything else through readNumber(), because the
        // address alone does not tell the type.
        const bool same = layout[i].type == FieldType::String
                              ? *static_cast<const std::string*>(a) == *static_cast<const std::string*>(b)
                              : readNumber(layout[i].type, a) == readNumber(layout[i].type, b);
        if (!same) changed.emplace_back(layout[i].name);
    }
    return changed;
}

// Every field set to a value no column uses, so that untouched and reset fields can be told apart.
GameData junkRecord() {
    GameData record;
    const auto layout = gameDataLayout();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].type == FieldType::String)
            *static_cast<std::string*>(fieldAddress(record, i)) = "junk";
        else
            writeNumber(layout[i].type, fieldAddress(record, i), 77);
    }
    return record;
}

class DataManagerTest : public ::testing::Test {
protected:
    // setCur() fails when no manager exists. It works here because m_manager, a member, is built
    // before SetUp() runs.
    void SetUp() override { ASSERT_TRUE(DataManager::setCur(GameData())); }
    // Refers to the live record, not a copy. Tests that need a snapshot must copy it into a
    // GameData value.
    GameData& rec() { return DataManager::cur(); }

    DataManager m_manager;
};

TEST_F(DataManagerTest, InitGameDataWritesTheInitColumnAndKeepsStonesAndSaveTime) {
    ASSERT_TRUE(DataManager::setCur(junkRecord()));
    // These two counts get values other than zero, so that the zeros checked below show a real
    // reset.
    rec().devilStoneSaveCnt = 12;
    rec().devilStoneBoxCnt = 4;
    DataManager::initGameData();

    const GameData& r = rec();
    const auto layout = gameDataLayout();
    const auto init = expectedInitValues();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::string name(layout[i].name);
        const void* p = fieldAddress(r, i);
        if (layout[i].type == FieldType::String) {
            EXPECT_EQ(*static_cast<const std::string*>(p), "") << name;
        } else if (keptByInit(name)) {
            EXPECT_EQ(readNumber(layout[i].type, p), 77) << name << " must keep its value";
        } else {
            // A field without an entry in the table must be zero, so a field forgotten by
            // initGameData() shows up as 77.
            const auto it = init.find(name);
            EXPECT_EQ(readNumber(layout[i].type, p), it == init.end() ? 0.0 : it->second) << name;
        }
    }
    // The stored stones stay in their slots, but the counts hide them.
    EXPECT_EQ(r.devilStoneSaveCnt, 0);
    EXPECT_EQ(r.devilStoneBoxCnt, 0);
    // Index 11 was the last of the 12 counted stones; its 77 is still in the slot although the
    // count is now 0.
    EXPECT_EQ(DataManager::getDevilSaveGrade(11), 77);
    EXPECT_EQ(r.dataVersion, DataManager::dataVersion);
    EXPECT_EQ(r.lvSkill[0], 1);
}

// One get/set pair: the saved name of the field that index i (and effect num) reaches.
struct Pair {
    const char* getter;
    // Valid values of i run from 0 to count - 1; count itself is the first index that must be
    // refused.
    int count;
    int effects; // 0 for one-index pairs, else the range of num
    // Gives the expected field name independently of the accessors, so a getter and setter that
    // agree on the wrong field are still caught.
    std::function<std::string(int i, int num)> field;
    // Values travel as double for all pairs and are cast to the accessor's own type in the macros
    // below.
    std::function<void(DataManager&, int i, int num, double value)> set;
    std::function<double(DataManager&, int i, int num)> get;
};

std::string name(const char* prefix, int n, const char* suffix = "") {
    return prefix + std::to_string(n) + suffix;
}

// Builds a pair with one index. Indices start at 0 but field names at 1: for getStoneType, i = 2
// means "stone3Type". The prefix and suffix are pasted in as literals, so the lambdas need no
// capture, and decltype takes the value type from the getter.
#define ONE(getter, setter, count, prefix, suffix)                                                           \
    Pair {                                                                                                   \
#getter, count, 0, [](int i, int) { return name(prefix, i + 1, suffix); },                        \
         [](DataManager& m, int i, int, double v) { m.setter(i, static_cast<decltype(m.getter(0))>(v)); },  \
         [](DataManager& m, int i, int) { return static_cast<double>(m.getter(i)); }          \
    }
// Builds a pair with a second index num from 0 to 2, also counted from 1 in the name: for
// getDevilEffectType, i = 1 and num = 2 reach "devil2EffectType3". Values are written as int.
#define TWO(getter, setter, count, prefix, effectPrefix)                                                     \
    Pair {                                                                                                   \
#getter, count, 3,                                                                                \
         [](int i, int num) { return name(prefix, i + 1, effectPrefix) + std::to_string(num + 1); },      \
         [](DataManager& m, int i, int num, double v) { m.setter(i, num, static_cast<int>(v)); },          \
         [](DataManager& m, int i, int num) { return static_cast<double>(m.getter(i, num)); }          \
    }

// Built once, on first use. A wrong count here would either leave slots untested or make the range
// test treat a valid index as outside.
const std::vector<Pair>& pairs() {
    static const std::vector<Pair> all = {
        ONE(getSkillLv, setSkillLv, 10, "lvSkill", ""),
        ONE(getItemLv, setItemLv, 10, "lvItem", ""),
        ONE(getMagicBookLv, setMagicBookLv, 5, "lvMagicBook", ""),
        ONE(getDragonItemLv, setDragonItemLv, 10, "lvDragonItem", ""),
        ONE(getHeroItemLv, setHeroItemLv, 10, "lvHeroItem", ""),
        ONE(getDevilItemLv, setDevilItemLv, 5, "lvDevilItem", ""),
        ONE(getHeroLimitTime, setHeroLimitTime, 8, "timeHero", ""),
        ONE(getAchievemnetLv, setAchievemnetLv, 9, "achievementLv", ""),
        ONE(getStoneType, setStoneType, 3, "stone", "Type"),
        ONE(getStoneGrade, setStoneGrade, 3, "stone", "Grade"),
        ONE(getStonePower, setStonePower, 3, "stone", "Power"),
        ONE(getStoneMana, setStoneMana, 3, "stone", "Mana"),
        ONE(getStoneCritical, setStoneCritical, 3, "stone", "Critical"),
        ONE(getSoulType, setSoulType, 3, "soul", "Type"),
        ONE(getSoulGrade, setSoulGrade, 3, "soul", "Grade"),
        ONE(getSoulCoin, setSoulCoin, 3, "soul", "Gold"),
        ONE(getSoulRuby, setSoulRuby, 3, "soul", "Ruby"),
        ONE(getSoulLv, setSoulLv, 3, "soul", "LvUp"),
        ONE(getManaType, setManaType, 2, "mana", "Type"),
        ONE(getManaGrade, setManaGrade, 2, "mana", "Grade"),
        ONE(getManaMana, setManaMana, 2, "mana", "Mana"),
        ONE(getDevilType, setDevilType, 3, "devil", "Type"),
        ONE(getDevilGrade, setDevilGrade, 3, "devil", "Grade"),
        TWO(getDevilEffectType, setDevilEffectType, 3, "devil", "EffectType"),
        TWO(getDevilEffectData, setDevilEffectData, 3, "devil", "EffectData"),
        ONE(getDevilSaveType, setDevilSaveType, 75, "devilSave", "Type"),
        ONE(getDevilSaveGrade, setDevilSaveGrade, 75, "devilSave", "Grade"),
        TWO(getDevilSaveEffectType, setDevilSaveEffectType, 75, "devilSave", "EffectType"),
        TWO(getDevilSaveEffectData, setDevilSaveEffectData, 75, "devilSave", "EffectData"),
        ONE(getDevilBoxType, setDevilBoxType, 50, "devilBox", "Type"),
        ONE(getDevilBoxGrade, setDevilBoxGrade, 50, "devilBox", "Grade"),
        TWO(getDevilBoxEffectType, setDevilBoxEffectType, 50, "devilBox", "EffectType"),
        TWO(getDevilBoxEffectData, setDevilBoxEffectData, 50, "devilBox", "EffectData"),
    };
    return all;
}

// Each index of each pair writes exactly its own field (box slot 31 onwards lies in the second block)
// and reads back what was written.
TEST_F(DataManagerTest, EveryPairReachesExactlyItsField) {
    for (const Pair& pair : pairs()) {
        for (int i = 0; i < pair.count; ++i) {
            // One-index pairs have effects 0, so the max() gives them a single pass with num 0.
            for (int num = 0; num < std::max(pair.effects, 1); ++num) {
                const GameData before = rec();
                // Differs for each slot of a pair, as num stays below 10: i = 30 and num = 2 give
                // 1302. A write that lands in a neighbouring slot cannot pass for the right one.
                const double value = 1000 + i * 10 + num;
                pair.set(m_manager, i, num, value);
                // Comparing the whole record also catches a setter that touches a second field
                // besides its own.
                EXPECT_EQ(changedFields(before, rec()), std::vector<std::string>{pair.field(i, num)})
                    << pair.getter << "(" << i << ", " << num << ")";
                EXPECT_EQ(pair.get(m_manager, i, num), value)
                    << pair.getter << "(" << i << ", " << num << ")";
            }
        }
    }
}

TEST_F(DataManagerTest, IndicesOutOfRangeReadZeroAndWriteNothing) {
    // With 77 in all numbers, a zero read back must come from the range check and not from an
    // empty slot.
    ASSERT_TRUE(DataManager::setCur(junkRecord()));
    const GameData before = rec();
    for (const Pair& pair : pairs()) {
        std::vector<std::pair<int, int>> outside = {{-1, 0}, {pair.count, 0}, {INT32_MIN, 0}};
        // Pairs with effects also get a bad num beside a valid i, so each of the two indices is
        // checked by itself; 3 is the first num past the end.
        if (pair.effects) outside.insert(outside.end(), {{0, -1}, {0, 3}, {-1, -1}});
        for (const auto& [i, num] : outside) {
            EXPECT_EQ(pair.get(m_manager, i, num), 0) << pair.getter << "(" << i << ", " << num << ")";
            // 5 differs from the junk 77, so a stray write would show in the comparison after the
            // loops.
            pair.set(m_manager, i, num, 5);
        }
    }
    EXPECT_TRUE(changedFields(before, rec()).empty());
}

TEST_F(DataManagerTest, AchievementCounters) {
    struct Stored {
        int index;
        const char* field;
    };
    for (const Stored& s : {Stored{0, "achievementPlayTime"}, Stored{1, "achievementKillEnermyCnt"},
                            Stored{2, "achievementFireCnt"}, Stored{3, "achievementCriticalCnt"},
                            Stored{4, "achievementKillBossCnt"}, Stored{8, "achievementAdCnt"}}) {
        const GameData before = rec();
        // The value needs double precision: a float near 123 million moves in steps of 8 and would
        // lose the .5.
        m_manager.setAchievemnetData(s.index, 123456789.5);
        EXPECT_EQ(changedFields(before, rec()), std::vector<std::string>{s.field}) << s.index;
        EXPECT_EQ(m_manager.getAchievemnetData(s.index), 123456789.5) << s.index;
    }

    // Highest stage is shown 1-based; it and the arena wins are read here but owned elsewhere.
    EXPECT_EQ(m_manager.getAchievemnetData(6), 1.0);
    // The shown stage is stageMax + 1, so the largest int must give 2147483648. The sum has to be
    // formed in a wider type than int, or it would overflow.
    rec().stageMax = INT32_MAX;
    EXPECT_EQ(m_manager.getAchievemnetData(6), 2147483648.0);
    rec().winCntArena = 41;
    EXPECT_EQ(m_manager.getAchievemnetData(7), 41.0);
    // Taken after the two edits above, so that they do not count as changes. Indices 5 to 7 can be
    // read but not set; -1 and 9 lie outside the range.
    const GameData before = rec();
    for (int index : {5, 6, 7, -1, 9}) m_manager.setAchievemnetData(index, 99);
    EXPECT_TRUE(changedFields(before, rec()).empty());
    EXPECT_EQ(m_manager.getAchievemnetData(-1), 0);
    EXPECT_EQ(m_manager.getAchievemnetData(9), 0);
}

// Achievement 5 is not stored but asked of a separate source. Two things can be missing, the
// source or the level manager behind it, and both give 0; the second also logs.
TEST_F(DataManagerTest, TotalPowerComesFromItsSourceAndTheLiveLevelManager) {
    DataManager::setTotalPowerSource(nullptr);
    EXPECT_EQ(m_manager.getAchievemnetData(5), 0) << "no source, no power";
    DataManager::setTotalPowerSource(&LevelManager::liveTotalPower());
    {
        engine::LogCapture log;
        EXPECT_EQ(m_manager.getAchievemnetData(5), 0) << "no level manager, no power";
        EXPECT_TRUE(log.contains("Singleton null error"));
    }
    LevelManager level; // the shipped level table
    ASSERT_FALSE(level.loadError().has_value());
    rec().lv = 30;
    EXPECT_GT(level.getTotalPower(), 0);
    EXPECT_EQ(m_manager.getAchievemnetData(5), level.getTotalPower());
    // The source is static and would otherwise stay set for the tests that follow.
    DataManager::setTotalPowerSource(nullptr);
}

TEST_F(DataManagerTest, SetCurReplacesTheRecordWholesale) {
    GameData loaded;
    loaded.coin = 5;
    loaded.nickName = "mage";
    // 49 is the last box slot, so the copy has to cover the array to its end.
    loaded.devilBoxType[49] = 3;
    ASSERT_TRUE(DataManager::setCur(loaded));
    EXPECT_EQ(rec().coin, 5);
    EXPECT_EQ(rec().nickName, "mage");
    EXPECT_EQ(DataManager::getDevilBoxType(49), 3);
    EXPECT_TRUE(DataManager::hasCur());
}

// Uses no fixture, so at first there is no manager at all: setCur() reports failure, setters drop
// their value and getters give 0.
TEST(DataManagerWithoutRecord, AccessorsAreSafeAndLogged) {
    engine::LogCapture log;
    EXPECT_FALSE(DataManager::hasCur());
    EXPECT_FALSE(DataManager::setCur(GameData()));
    DataManager::setStoneType(0, 4);
    EXPECT_EQ(DataManager::getStoneType(0), 0);
    DataManager::cur().coin = 9; // lands in a scratch record, not in any player's
    // The 9 written just before is gone, so one caller's stray write is not seen by the next.
    EXPECT_EQ(DataManager::cur().coin, 0);
    EXPECT_TRUE(log.contains("Singleton null error"));

    // The second stage has a manager but no record. Accessors still give 0 and drop writes, and
    // the log line is a different one.
    DataManager manager; // exists, but nothing has been loaded yet
    EXPECT_FALSE(DataManager::hasCur());
    manager.setSkillLv(0, 3);
    EXPECT_EQ(manager.getSkillLv(0), 0);
    EXPECT_TRUE(log.contains("no current player record"));
}

} // namespace
