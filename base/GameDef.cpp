/*
 * Maps effect and missile enum values to their names by table position, and reads the backend
 * title id from the settings. Both name lookups go through nameAt, which answers an empty view for
 * a value outside its table.
 */
#include "base/GameDef.h"

#include <array>

#include "base/Settings.h"

namespace {

// The position is the EffectType value, so an entry belongs at the index of its enumerator. The
// size 41 covers values 0 to 40 and has to grow with the enum.
constexpr std::array<std::string_view, 41> kEffectTypeNames = {
    "EffectType_Damage_01",
    "EffectType_Damage_02",
    "EffectType_Damage_03_01",
    "EffectType_Damage_03_02",
    "Damage_04_01",
    "EffectType_Damage_04_02",
    "EffectType_Damage_04_03",
    "EffectType_Damage_05",
    "EffectType_Damage_06_01",
    "EffectType_Damage_06_02",
    "EffectType_Damage_08_01",
    "EffectType_Damage_09",
    "EffectType_Damage_09_01",
    "EffectType_Damage_09_02",
    "EffectType_Damage_10",
    "EffectType_Damage_Common",
    "EffectType_TresureGet",
    "EffectType_DamageTeacher",
    "EffectType_CoinBallMove",
    "EffectType_ManaBallMove",
    "EffectType_RubyBallMove",
    "EffectType_Hero01Damage",
    "EffectType_Hero02Damage",
    "EffectType_Hero03Damage",
    "EffectType_Hero04Damage",
    "EffectType_Hero05Damage",
    "EffectType_Hero06Damage",
    "EffectType_Hero07Damage",
    "EffectType_Hero08Damage",
    "EffectType_CoinBallExplosion",
    "EffectType_EnermyDie",
    "EffectType_EnermyBossFire",
    "EffectType_EnermyBossFireExplosion",
    "EffectType_GameStart",
    "EffectType_EnermyBossBabyShowEffect",
    "EffectType_GetBigHit",
    "EffectType_MagicBookDamage_01",
    "EffectType_MagicBookDamage_02",
    "EffectType_MagicBookDamage_03",
    "EffectType_MagicBookDamage_04",
    "EffectType_MagicBookDamage_05",
};

// Position is the MissileType value here too: index 10 is MagicMissile_01. Raising MissileType_Max
// without adding a name still compiles and leaves an empty one at the end.
constexpr std::array<std::string_view, GameDef::MissileType_Max> kMissileTypeNames = {
    "MissileType_01",  "MissileType_02",  "MissileType_03",  "MissileType_04",  "MissileType_05",
    "MissileType_06",  "MissileType_07",  "MissileType_08",  "MissileType_09",  "MissileType_10",
    "MagicMissile_01", "MagicMissile_02", "MagicMissile_03", "MagicMissile_04", "MagicMissile_05",
};

template <std::size_t N>
std::string_view nameAt(const std::array<std::string_view, N>& names, std::int32_t value) {
    if (value < 0 || static_cast<std::size_t>(value) >= N) return {};
    return names[static_cast<std::size_t>(value)];
}

} // namespace

std::string_view GameDef::effectTypeName(std::int32_t type) {
    return nameAt(kEffectTypeNames, type);
}

std::string_view GameDef::missileTypeName(std::int32_t type) {
    return nameAt(kMissileTypeNames, type);
}

std::string GameDef::backendTitleId() {
    // Looked up on each call, so the result follows Settings::reload. A setting that is not text
    // counts as missing.
    return Settings::getText(DEF_BACKEND_TITLE_ID_KEY).value_or("");
}
