/*
 * Holds the field table of GameData against independently written expectations. The tests compare
 * names, types and order by index, then check that addresses lie inside the record without
 * overlap, that chosen names reach the right members, and that a new record has the expected
 * values. gameDataLayout and fieldAddress share one index, which is what ties a name to its
 * storage.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "data/GameDataLayout.h"
#include "tests/data/GameDataExpected.h"

namespace {

TEST(GameDataLayout, MatchesTheRecordTableFieldByField) {
    const std::vector<ExpectedField> expected = expectedGameDataFields();
    // The loop below uses one index for both lists, so differing sizes have to stop the test
    // before it.
    ASSERT_EQ(expected.size(), 1198u);
    const auto layout = gameDataLayout();
    ASSERT_EQ(layout.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(layout[i].name, expected[i].name) << "field " << i;
        EXPECT_EQ(layout[i].type, expected[i].type) << "field " << i << " " << expected[i].name;
    }
}

// For a text field this is the size of the std::string object inside the record, not of its
// characters, which is what the bounds and overlap checks need.
std::size_t sizeOf(FieldType type) {
    switch (type) {
    case FieldType::Int32: return sizeof(std::int32_t);
    case FieldType::Int64: return sizeof(std::int64_t);
    case FieldType::Single: return sizeof(float);
    case FieldType::Double: return sizeof(double);
    case FieldType::String: return sizeof(std::string);
    }
    return 0;
}

TEST(GameDataLayout, FieldAddressesAreDistinctAndInsideTheRecord) {
    GameData record;
    const auto* begin = reinterpret_cast<const char*>(&record);
    const auto layout = gameDataLayout();
    // Sorted by address, so comparing each field with its predecessor is enough to find an
    // overlap, whatever order the layout has.
    std::map<const char*, std::size_t> starts;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto* p = static_cast<const char*>(fieldAddress(record, i));
        ASSERT_NE(p, nullptr);
        ASSERT_GE(p, begin);
        ASSERT_LE(p + sizeOf(layout[i].type), begin + sizeof(GameData)) << layout[i].name;
        ASSERT_TRUE(starts.emplace(p, i).second) << layout[i].name << " shares its address";
    }
    // No two fields overlap.
    const char* end = nullptr;
    for (const auto& [p, i] : starts) {
        if (end) {
            EXPECT_GE(p, end) << layout[i].name << " overlaps the field before it";
        }
        end = p + sizeOf(layout[i].type);
    }
    // The index one past the last field must give null instead of an address.
    EXPECT_EQ(fieldAddress(record, layout.size()), nullptr);
    const GameData& constRecord = record;
    EXPECT_EQ(fieldAddress(constRecord, 5), fieldAddress(record, 5));
}

TEST(GameDataLayout, AddressesReachTheNamedMembers) {
    GameData record;
    const auto layout = gameDataLayout();
    // An unknown name gives null, which fails the comparison with a real member's address.
    auto addressOf = [&](std::string_view name) -> void* {
        for (std::size_t i = 0; i < layout.size(); ++i)
            if (layout[i].name == name) return fieldAddress(record, i);
        return nullptr;
    };
    // Field names count from 1 and arrays from 0, so devilBox31Type is element 30. It follows
    // devilBox30Type in the same array although the table lists them in separate runs.
    EXPECT_EQ(addressOf("lvSkill1"), &record.lvSkill[0]);
    EXPECT_EQ(addressOf("lvSkill10"), &record.lvSkill[9]);
    EXPECT_EQ(addressOf("devilSave75EffectData3"), &record.devilSaveEffectData3[74]);
    EXPECT_EQ(addressOf("devilBox30Type"), &record.devilBoxType[29]);
    EXPECT_EQ(addressOf("devilBox31Type"), &record.devilBoxType[30]);
    EXPECT_EQ(addressOf("devilBox50EffectType2"), &record.devilBoxEffectType2[49]);
    EXPECT_EQ(addressOf("timeHero"), &record.timeHero);
    EXPECT_EQ(addressOf("timeHero1"), &record.timeHeroStage[0]);
    EXPECT_EQ(addressOf("auto"), &record.auto_);
    EXPECT_EQ(addressOf("stone2Critical"), &record.stone2Critical);
    EXPECT_EQ(addressOf("nickName"), &record.nickName);
}

TEST(GameDataRecord, NewRecordHoldsTheNewColumn) {
    const GameData record;
    const auto layout = gameDataLayout();
    const std::map<std::string, double> nonZero = expectedNewValues();
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const std::string name(layout[i].name);
        const void* p = fieldAddress(record, i);
        if (layout[i].type == FieldType::String) {
            EXPECT_EQ(*static_cast<const std::string*>(p), "") << name;
            continue;
        }
        const auto it = nonZero.find(name);
        // Exact comparison works because the expected values are whole numbers that the field
        // types and double represent exactly.
        EXPECT_EQ(readNumber(layout[i].type, p), it == nonZero.end() ? 0.0 : it->second) << name;
    }
    EXPECT_EQ(record.dataVersion, INT_MIN);
}

} // namespace
