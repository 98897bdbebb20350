/*
 * Checks GameDef's enumerator values at compile time and their names at run time, including
 * numbers just outside the range, and that a backend title identifier is present after the
 * settings are reloaded.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/GameDef.h"
#include "base/Settings.h"

namespace {

// Template and sound lookups go by enumerator name, so the names must match the values.
TEST(GameDef, EnumeratorNamesMatchTheirValues) {
    static_assert(GameDef::Damage_04_01 == 4 && GameDef::EffectType_Hero08Damage == 28);
    static_assert(GameDef::EffectType_MagicBookDamage_05 == 40 && GameDef::MissileType_Max == 15);
    static_assert(GameDef::MagicMissile_01 == 10 && GameDef::DevilStoneEffectType_Max == 11);

    // Value 4 is named without the EffectType_ prefix, so names built from one common pattern
    // would miss it.
    const std::pair<int, std::string_view> effects[] = {
        {0, "EffectType_Damage_01"},     {4, "Damage_04_01"},
        {5, "EffectType_Damage_04_02"},  {21, "EffectType_Hero01Damage"},
        {28, "EffectType_Hero08Damage"}, {29, "EffectType_CoinBallExplosion"},
        {35, "EffectType_GetBigHit"},    {40, "EffectType_MagicBookDamage_05"},
    };
    for (const auto& [value, name] : effects) EXPECT_EQ(GameDef::effectTypeName(value), name) << value;

    // Forty-one distinct results prove that no two values share a name. One missing name would
    // still count as a distinct empty string, hence the separate check for it.
    std::set<std::string_view> names;
    for (int i = 0; i <= 40; ++i) names.insert(GameDef::effectTypeName(i));
    EXPECT_EQ(names.size(), 41u);
    EXPECT_FALSE(names.contains(""));

    EXPECT_EQ(GameDef::missileTypeName(GameDef::MissileType_10), "MissileType_10");
    EXPECT_EQ(GameDef::missileTypeName(GameDef::MagicMissile_05), "MagicMissile_05");
    // The effect values run from 0 to 40, so these are the nearest numbers on either side.
    for (int outside : {-1, 41}) EXPECT_EQ(GameDef::effectTypeName(outside), "");
    // MissileType_Max is a count, never a missile.
    EXPECT_EQ(GameDef::missileTypeName(GameDef::MissileType_Max), "");
}

TEST(GameDef, BackendTitleIdentifierIsASetting) {
    Settings::reload();
    EXPECT_FALSE(GameDef::backendTitleId().empty());
}

} // namespace
