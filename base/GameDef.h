#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The game's fixed sizes, battle tuning values, colours, build switches and the enumerations several
// subsystems share. Everything is class-level and constant. Enumerator names double as asset and sound
// names (effect and missile templates, firing sounds), so their spelling is part of the asset contract.
struct GameDef {
    enum GameType : std::int32_t {
        GameType_Normal = 0,
        GameType_Arena = 1,
        GameType_Boss = 2,
        GameType_Hero = 3,
        GameType_Max = 4,
    };

    enum GameMode : std::int32_t {
        GameMode_Normal = 0,
        GameMode_Hell = 1,
        GameMode_Max = 2,
    };

    // 0..9 are the skills' missiles, 10..14 the magic books'; MissileType_Max is a count.
    enum MissileType : std::int32_t {
        MissileType_01 = 0,
        MissileType_02 = 1,
        MissileType_03 = 2,
        MissileType_04 = 3,
        MissileType_05 = 4,
        MissileType_06 = 5,
        MissileType_07 = 6,
        MissileType_08 = 7,
        MissileType_09 = 8,
        MissileType_10 = 9,
        MagicMissile_01 = 10,
        MagicMissile_02 = 11,
        MagicMissile_03 = 12,
        MagicMissile_04 = 13,
        MagicMissile_05 = 14,
        MissileType_Max = 15,
    };

    enum PopupMsgType : std::int32_t {
        PopupMsgType_YesNo = 0,
        PopupMsgType_Ok = 1,
        PopupMsgType_Ver = 2,
    };

    // The kind (grade) of a devil stone; None in an equipped slot means the slot is empty.
    enum DevilStoneType : std::int32_t {
        DevilStoneType_None = 0,
        DevilStoneType_Low = 1,
        DevilStoneType_Mid = 2,
        DevilStoneType_High = 3,
        DevilStoneType_Legend = 4,
        DevilStoneType_Collection = 5,
        DevilStoneType_Rare = 6,
        DevilStoneType_RealRare = 7,
        DevilStoneType_OpenPower1 = 8,
        DevilStoneType_OpenPower2 = 9,
    };

    enum DevilStoneEffectType : std::int32_t {
        DevilStoneEffectType_MagicPower = 0,
        DevilStoneEffectType_CriticalDamage = 1,
        DevilStoneEffectType_Gold = 2,
        DevilStoneEffectType_Exp = 3,
        DevilStoneEffectType_Ruby = 4,
        DevilStoneEffectType_RevengePower = 5,
        DevilStoneEffectType_DragonPower = 6,
        DevilStoneEffectType_Skill = 7,
        DevilStoneEffectType_DevilPowerTime = 8,
        DevilStoneEffectType_DevilPowerRate = 9,
        DevilStoneEffectType_CriticalRate = 10,
        DevilStoneEffectType_Max = 11,
    };

    enum HeroStateType : std::int32_t {
        HeroStateType_Nor = 0,
        HeroStateType_PowerOpen1 = 1,
        HeroStateType_PowerOpen2 = 2,
    };

    // Shop offers.
    enum InAppType : std::int32_t {
        InAppType_Auto = 0,
        InAppType_Pass = 1,
        InAppType_TryCnt = 2,
        InAppType_RandRuby = 3,
        InAppType_DoubleMoeny = 4,
        InAppType_Soul1 = 5,
        InAppType_Dragon1 = 6,
        InAppType_MagicBook1 = 7,
        InAppType_Ruby1 = 8,
        InAppType_Ruby2 = 9,
        InAppType_Ruby3 = 10,
        InAppType_Ruby4 = 11,
    };

    // One per effect template; value 4 is the one name without the EffectType_ prefix.
    enum EffectType : std::int32_t {
        EffectType_Damage_01 = 0,
        EffectType_Damage_02 = 1,
        EffectType_Damage_03_01 = 2,
        EffectType_Damage_03_02 = 3,
        Damage_04_01 = 4,
        EffectType_Damage_04_02 = 5,
        EffectType_Damage_04_03 = 6,
        EffectType_Damage_05 = 7,
        EffectType_Damage_06_01 = 8,
        EffectType_Damage_06_02 = 9,
        EffectType_Damage_08_01 = 10,
        EffectType_Damage_09 = 11,
        EffectType_Damage_09_01 = 12,
        EffectType_Damage_09_02 = 13,
        EffectType_Damage_10 = 14,
        EffectType_Damage_Common = 15,
        EffectType_TresureGet = 16,
        EffectType_DamageTeacher = 17,
        EffectType_CoinBallMove = 18,
        EffectType_ManaBallMove = 19,
        EffectType_RubyBallMove = 20,
        EffectType_Hero01Damage = 21,
        EffectType_Hero02Damage = 22,
        EffectType_Hero03Damage = 23,
        EffectType_Hero04Damage = 24,
        EffectType_Hero05Damage = 25,
        EffectType_Hero06Damage = 26,
        EffectType_Hero07Damage = 27,
        EffectType_Hero08Damage = 28,
        EffectType_CoinBallExplosion = 29,
        EffectType_EnermyDie = 30,
        EffectType_EnermyBossFire = 31,
        EffectType_EnermyBossFireExplosion = 32,
        EffectType_GameStart = 33,
        EffectType_EnermyBossBabyShowEffect = 34,
        EffectType_GetBigHit = 35,
        EffectType_MagicBookDamage_01 = 36,
        EffectType_MagicBookDamage_02 = 37,
        EffectType_MagicBookDamage_03 = 38,
        EffectType_MagicBookDamage_04 = 39,
        EffectType_MagicBookDamage_05 = 40,
    };

    // Enumerator names as text, for finding templates and sounds by name; empty for a value out of range.
    static std::string_view effectTypeName(std::int32_t type);
    static std::string_view missileTypeName(std::int32_t type);

    // Sizes and limits.
    static constexpr std::int32_t DEF_VER = 42;
    static constexpr std::int32_t DEF_HERO_SIZE = 8;
    static constexpr std::int32_t DEF_SKILL_SIZE = 10;
    static constexpr std::int32_t DEF_ITEM_SIZE = 10;
    static constexpr std::int32_t DEF_MAGIC_BOOK_SIZE = 5;
    static constexpr std::int32_t DEF_MAGIC_BOOK_OPEN = 5;
    static constexpr std::int32_t DEF_WEAPON_SIZE = 52;
    static constexpr std::int32_t DEF_BOSS_SIZE = 20;
    static constexpr std::int32_t DEF_TIP_SIZE = 5;
    static constexpr std::int32_t DEF_BOSS_NICK_SIZE = 10;
    static constexpr std::int32_t DEF_ENERMY_SKIN_CHANGE = 40;
    static constexpr std::int32_t DEF_ACHIEVEMNET_MAX = 9;
    static constexpr std::int32_t DEF_RANKING_MAX = 20;
    static constexpr std::int32_t DEF_DRAGON_STONE_MAX = 5;
    static constexpr std::int32_t DEF_ARENA_SHOP_MAX = 6;
    static constexpr std::int32_t DEF_DEVIL_SHOP_MAX = 5;
    static constexpr std::int32_t DEF_ARENA_SOUL_MAX = 20;
    static constexpr std::int32_t DEF_MISSILE_BOUNCE_CNT_MAX = 4;
    static constexpr std::int32_t DEF_MISSILE_BOUNCE_CNT_L_MAX = 7;
    static constexpr std::int32_t DEF_TEACHER_HEP_LV = 1;
    static constexpr std::int32_t DEF_MAGICBOOK_RATE = 50;
    static constexpr std::int32_t DEF_DEVILSTONE_FUSION_CNT = 5;

    // Battle tuning, in seconds or world units.
    static constexpr float DEF_ENERMY_DAMAGE_PAD_Y_NOR = 0.5f;
    static constexpr float DEF_ENERMY_DAMAGE_PAD_Y_BOSS = 0.7f;
    static constexpr float DEF_FIRE_TERM_LIMIT = 0.2f;
    static constexpr float DEF_FIRE_TERM_LIMIT_L = 0.38f;
    static constexpr float DEF_REWARD_WAIT_TIME = 5.0f;
    static constexpr float DEF_REWARD_WAIT_SHORT_TIME = 2.0f;
    static constexpr float DEF_AUTO_TIME_MAX = 1.3f;
    static constexpr float DEF_RESTART_TIME_MAX = 30.0f;
    static constexpr float DEF_TEACHER_TIME_MAX = 2.0f;
    static constexpr float DEF_LIMIT_CLOULD_LOAD = 3600.0f;
    static constexpr float DEF_BOSS_MISSILE_SPEED_START = 7.1f;
    static constexpr float DEF_BOSS_MISSILE_SPEED_ADD = 16.1f;
    static constexpr float DEF_BOSS_MISSILE_TIME_WAIT = 1.1f;
    static constexpr float DEF_BOSS_MISSILE_TIME_WAIT_NEXT = 0.3f;
    static constexpr float DEF_COIN_SPEED_START = 1.5f;
    static constexpr float DEF_COIN_SPEED_ADD = 5.5f;
    static constexpr float DEF_LIMIT_UNIT_X = 2.3f;
    static constexpr float DEF_LIMIT_BOSS_X = 1.4f;

    // Rich-text colours.
    static constexpr std::string_view DEF_COIN_COLOR = "#ffff00ff";
    static constexpr std::string_view DEF_RUBY_COLOR = "#ff00ffff";
    static constexpr std::string_view DEF_MANA_COLOR = "#00ff00";
    static constexpr std::string_view DEF_DAMAGE_COLOR = "#ff0000";

    // Build switches. Only the backend login is on in this build.
    static constexpr bool DEF_GAME_VIP_YN = false;
    static constexpr bool DEF_BACKEND_LOGIN_YN = true;
    // The game's identifier on the backend is a setting ("config/settings", this key), not a constant.
    static constexpr std::string_view DEF_BACKEND_TITLE_ID_KEY = "backendTitleId";
    // Its value; empty (and logged) when the setting is missing.
    static std::string backendTitleId();
    static constexpr bool DEF_TEST_SKILL = false;
    static constexpr bool DEF_TEST_NORMAL_BOSS = false;
    static constexpr bool DEF_TEST_TREASURE = false;
    static constexpr bool DEF_TEST_ARENA_BOSS = false;
    static constexpr bool DEF_TEST_BOSS_WEAK = false;
    static constexpr bool DEF_TEST_DEVILSTONE_TEST = false;
    static constexpr bool DEF_TEST_ACHIEVEMNET = false;
    static constexpr bool DEF_TEST_SIMULATOR = false;
    static constexpr bool DEF_TEST_GET_DEVILSTONE_COLLECTION = false;
    static constexpr bool DEF_TEST_GET_DEVILSTONE_REALRARE = false;
    static constexpr bool DEF_TEST_GET_DEVILSTONE_RARE = false;
    static constexpr bool DEF_TEST_GET_DEVILSTONE_OPENPOWER1 = false;
    static constexpr bool DEF_TEST_GET_DEVILSTONE_OPENPOWER2 = false;
    // 0 or more forces the enemy and background group; -1 is off.
    static constexpr std::int32_t DEF_TEST_GRUOP = -1;
};
