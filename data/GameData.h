#pragma once

#include <cstdint>
#include <string>

#include "data/GameDataFields.h"

// C++ type of each FieldType enumerator used in the field table.
#define MV_GAMEDATA_TYPE_Int32 std::int32_t
#define MV_GAMEDATA_TYPE_Int64 std::int64_t
#define MV_GAMEDATA_TYPE_Single float
#define MV_GAMEDATA_TYPE_Double double
#define MV_GAMEDATA_TYPE_String std::string

// The player's whole persistent state: plain public fields, built from the field table in
// GameDataFields.h (which documents the saved names and order). The constructor gives every field its
// New value. Numbered runs are arrays indexed from 0: `lvSkill[0]` is the saved field "lvSkill1",
// `devilSaveEffectType1[74]` is "devilSave75EffectType1", `devilBoxType[30]` is "devilBox31Type",
// `timeHeroStage[7]` is "timeHero8". Stones, soul stones, equipped devil stones and mana stones keep one
// field per value (`stone2Power`, `devil3EffectData1`). The automatic fire switch "auto" is `auto_`.
struct GameData {
#define MV_GD_DECLARE_F(type, member, newValue, initValue) MV_GAMEDATA_TYPE_##type member;
#define MV_GD_DECLARE_K(type, member, newValue) MV_GAMEDATA_TYPE_##type member;
#define MV_GD_DECLARE_A(type, member, size) MV_GAMEDATA_TYPE_##type member[size];
#define MV_GD_NOTHING(...)
    MV_GAMEDATA_FIELDS(MV_GD_DECLARE_F, MV_GD_DECLARE_K, MV_GD_DECLARE_A, MV_GD_NOTHING, MV_GD_NOTHING)
#undef MV_GD_DECLARE_F
#undef MV_GD_DECLARE_K
#undef MV_GD_DECLARE_A
#undef MV_GD_NOTHING

    GameData();
};
