#pragma once

#include "base/GameDef.h"
#include "base/Singleton.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TotalPowerSource;

// Why the level table could not be used: the key, the 1-based line of "Level/level" (0 when the key has
// no line, e.g. it is missing) and a message for the player-facing error output.
struct LevelTableError {
    std::string key;
    int line = 0;
    std::string message;
};

// Tells the balance code which devil stone collection sets the player has completed. The collection screen
// owns the set list; until it registers itself no set counts as complete.
class DevilStoneCollectionSource {
public:
    virtual ~DevilStoneCollectionSource() = default;
    virtual int collectionLineCount() const = 0;
    virtual bool isCollectionLineComplete(int line) const = 0;
};

// Tells the balance code which game mode is played: hell mode raises the hero levels and the rewards. The
// game state owns the mode; until it registers itself the mode is normal.
class GameModeSource {
public:
    virtual ~GameModeSource() = default;
    virtual GameDef::GameMode gameMode() const = 0;
};

// Owns every balance number of the game and the formulas that turn the player record into play numbers.
// The tunable constants come from the level table "Level/level" (columns NAME and DATA), read once when the
// manager is created; the rest are fixed here. A table that lacks a key, repeats one, holds a value of the
// wrong type or a try-refill time below 1 leaves `loadError()` set: the program must stop with that message
// instead of playing with zeros.
class LevelManager : public Singleton<LevelManager> {
public:
    // Reads "Level/level" from the assets.
    LevelManager();
    // Reads the given table text instead of the asset (tests, tools).
    explicit LevelManager(std::string_view tableText);

    // Fills every constant from a table text; returns the first problem found, if any (also kept in
    // loadError()). Constants parsed before the problem keep their values, the others stay 0.
    std::optional<LevelTableError> loadLevelTable(std::string_view tableText);
    const std::optional<LevelTableError>& loadError() const { return m_loadError; }

    // Where the completed collection sets are asked; null means none is complete.
    static void setCollectionSource(const DevilStoneCollectionSource* source) { s_collectionSource = source; }
    // Where the game mode is asked; null means normal.
    static void setGameModeSource(const GameModeSource* source) { s_gameModeSource = source; }
    // The total power of the first live LevelManager (0, and "Singleton null error" logged, when there
    // is none), for the record's achievement counter.
    static const TotalPowerSource& liveTotalPower();

    // Constant name -> value text as read from the table.
    std::map<std::string, std::string, std::less<>> m_data;

    // --- Constants read from the level table ---------------------------------------------------------
    double POWER_START = 0, POWER_ADD = 0, POWER_ADD_S = 0;
    double NEED_MANA_FOR_POWER_ADD = 0, NEED_MANA_FOR_POWER_ADD_S = 0, NEED_MANA_FOR_POWER_ADD_SS = 0,
           NEED_MANA_FOR_POWER_ADD_SSS = 0, NEED_MANA_FOR_POWER_ADD_SSSS = 0,
           NEED_MANA_FOR_POWER_ADD_SSSSS = 0;
    double WEAPON_POWER_START = 0, WEAPON_POWER_ADD = 0;
    double WEAPON_MANA_START = 0, WEAPON_MANA_ADD = 0;
    double WEPON_UPGRADE_COIN_START = 0, WEPON_UPGRADE_RUBY_START = 0;
    double WEPON_UPGRADE_COIN_ADD = 0, WEPON_UPGRADE_RUBY_ADD = 0; // 32-bit floats, widened
    double MANA_LV_START = 0, MANA_LV_ADD = 0, MANA_LV_ADD_S = 0;
    double MANA_NEED_FOR_FIRE = 0;
    double EXP_NEXT_LV_START = 0, EXP_NEXT_LV_ADD = 0;
    double EXP_GET_STAGE = 0, EXP_GET_STAGE_S = 0, EXP_GET_STAGE_SS = 0, EXP_GET_STAGE_SSS = 0;
    double EXP_GET_COIN_FROM_EXP_RATE = 0;
    double ENERMY_HP_START = 0, ENERMY_HP_ADD = 0, ENERMY_HP_ADD_S = 0, ENERMY_HP_ADD_SS = 0,
           ENERMY_HP_ADD_SSS = 0;
    int32_t ENRMY_BOSS_SHOW_CNT = 0;
    double ENRMY_BOSS_GET_MANA_RATE = 0, ENRMY_BOSS_KILL_MANA_RATE = 0;
    double HELLMODE_REWARD_RATE = 0;
    int32_t BOSS_LEVEL_START = 0, BOSS_LEVEL_LIMIT = 0;
    float BOSS_LEVEL_ADD = 0;
    int32_t HERO_LEVEL_START = 0, HERO_LEVEL_LIMIT = 0;
    float HERO_LEVEL_ADD = 0, HERO_TIME_LIMIT = 0;
    double HERO_REWARD_RUBY_START = 0, HERO_REWARD_RUBY_ADD = 0;
    double CRITICAL_ADD = 0;
    double CRITICAL_START = 0;
    double SKILL_ADD = 0, SKILL_ADD_NEED_MANA = 0, SKILL_ADD_UPGRADE = 0;
    std::array<double, GameDef::DEF_SKILL_SIZE> SKILL_UPGRADE_START{}, SKILL_POWER_START{},
        SKILL_OPEN_PRICE{}, SKILL_WEIGHT{};
    std::array<double, GameDef::DEF_ITEM_SIZE> ITEM_OPEN_PRICE{}, ITEM_EFFECT_START{}, ITEM_EFFECT_ADD{};
    std::array<double, GameDef::DEF_MAGIC_BOOK_SIZE> MAGIC_BOOK_OPEN_PRICE{}, MAGIC_BOOK_EFFECT_START{},
        MAGIC_BOOK_EFFECT_ADD{}, MAGIC_BOOK_POWER_START{}, MAGIC_BOOK_POWER_ADD{};
    double ITEM_UPGRADE_PRICE = 0, ITEM_UPGRADE_ADD = 0, MAGIC_BOOK_UPGRADE_PRICE = 0,
           MAGIC_BOOK_UPGRADE_ADD = 0;
    std::array<int32_t, GameDef::DEF_DRAGON_STONE_MAX> DRAGON_ITEM_OPEN_PRICE{}, DRAGON_ITEM_EFFECT_START{},
        DRAGON_ITEM_EFFECT_ADD{};
    int32_t DRAGON_ITEM_UPGRADE_PRICE = 0, DRAGON_ITEM_UPGRADE_ADD = 0;
    std::array<int32_t, GameDef::DEF_ARENA_SHOP_MAX> HERO_ITEM_OPEN_PRICE{}, HERO_ITEM_EFFECT_START{},
        HERO_ITEM_EFFECT_ADD{};
    std::array<int32_t, GameDef::DEF_DEVIL_SHOP_MAX> DEVIL_ITEM_OPEN_PRICE{}, DEVIL_ITEM_EFFECT_START{},
        DEVIL_ITEM_EFFECT_ADD{};
    double HERO_ITEM_UPGRADE_ADD = 0, HERO_ITEM_UPGRADE_ADD_NEW = 0, DEVIL_ITEM_UPGRADE_ADD = 0;
    double COIN_GET_RATE_FROM_TREASURE = 0;
    int32_t ARENA_LEVEL_START = 0, ARENA_LEVEL_LIMIT = 0;
    float ARENA_LEVEL_ADD = 0, ARENA_TIME_LIMIT = 0;
    double ARENA_REWARD_RUBY_START = 0, ARENA_REWARD_RUBY_ADD = 0, BOSS_REWARD_RUBY_START = 0,
           BOSS_REWARD_RUBY_ADD = 0;
    float BOSS_TIME_LIMIT = 0;
    double INFO_LV_UP_RUBY_START = 0, INFO_LV_UP_RUBY_ADD = 0;
    std::array<double, GameDef::DEF_ACHIEVEMNET_MAX> ACHIEVEMENT_DATA{};
    double ACHIEVEMENT_REWARD_RUBY = 0, ACHIEVEMENT_NEXT_ADD = 0;
    float AD_LIMIT_TIME = 0;
    int32_t RANDOM_RUBY_START = 0, RANDOM_RUBY_ADD = 0;

    // --- Tables fixed in code, filled at creation ------------------------------------------------------
    // Level maxima; 0 means no upper bound.
    std::array<int32_t, GameDef::DEF_ITEM_SIZE> ITEM_LEVEL_MAX{};
    std::array<int32_t, GameDef::DEF_MAGIC_BOOK_SIZE> MAGIC_BOOK_LEVEL_MAX{};
    std::array<int32_t, GameDef::DEF_DRAGON_STONE_MAX> DRAGON_ITEM_LEVEL_MAX{};
    std::array<int32_t, GameDef::DEF_ARENA_SHOP_MAX> HERO_ITEM_LEVEL_MAX{};
    std::array<int32_t, GameDef::DEF_DEVIL_SHOP_MAX> DEVIL_ITEM_LEVEL_MAX{};
    // Stone value ranges by tier (entry g - 1 is tier g) and the nick tier ranges.
    std::array<float, GameDef::DEF_BOSS_SIZE> STONE_MIN{}, STONE_MAX{}, MANA_MIN{}, MANA_MAX{};
    std::array<float, GameDef::DEF_ARENA_SOUL_MAX> SOUL_MIN{}, SOUL_MAX{};
    std::array<int32_t, GameDef::DEF_BOSS_NICK_SIZE> BOSS_NICK_MIN{}, BOSS_NICK_MAX{}, SOUL_NICK_MIN{},
        SOUL_NICK_MAX{}, MANA_NICK_MIN{}, MANA_NICK_MAX{};

    void setStoneData(int i, float min, float max);
    void setSoulData(int i, float min, float max);
    void setManaData(int i, float min, float max);
    void setBossNickData(int i, int32_t min, int32_t max);
    void setSoulNickData(int i, int32_t min, int32_t max);
    void setManaNickData(int i, int32_t min, int32_t max);

    // --- Class-level constants ---------------------------------------------------------------------------
    static constexpr bool DEF_TEST_AD_SHORT = false; // shortens the side-mode refill times to 15 s
    static constexpr int UNIT_CNT = 10;
    static constexpr int DEF_TRYCNT_ARENA = 3;
    static constexpr int DEF_TRYCNT_BOSS = 2;
    static constexpr int DEF_OPEN_POWER_TIME_WAIT_MAX = 120;
    static constexpr int DEF_OPEN_POWER_TIME_CONTINUE_MAX = 30;
    static constexpr int DEF_OPEN_POWER_PLUS_SKILL1 = 15;
    static constexpr int DEF_OPEN_POWER_PLUS_SKILL2 = 30;
    static constexpr int changeBalanceLv = 3850;
    static constexpr int changeBalanceStage = 9000;
    static constexpr int changeBalanceLv2 = 10850;
    static constexpr int changeBalanceLv3 = 15850;
    static constexpr int changeBalanceLv4 = 23000;
    static constexpr int changeBalanceLv5 = 25000;
    static constexpr int changeBalanceLv6 = 25200;
    static constexpr double devilStonePriceLow = 100;
    static constexpr double devilStonePriceMid = 500;
    static constexpr double devilStonePriceHigh = 2500;
    static constexpr double devilStonePriceHigh5 = 12500;
    static constexpr int RUBY_GET_MIN = 7;
    static constexpr int RUBY_GET_MAX = 10;
    static constexpr double CRITICAL_BASIC_RATE = 100;
    static constexpr float TIME_DEVIL_MODE_MAX = 30;
    static constexpr float TIMESCALE_DEVIL_MODE = 2;
    static constexpr int DEVIL_MODE_LEVEL_MAX = 100;
    static constexpr int DEVIL_MODE_LEVEL_REAL_MAX = 1000;
    static constexpr float DEVIL_MODE_START_MAX = 20;
    static constexpr float DEVIL_MODE_START_MIN = 5;
    static constexpr int MANA_STONE_LIMIT_LEVEL = 300;
    static constexpr int MANA_STONE_ADD_LEVEL = 200;
    static constexpr float MANA_STONE_LIMIT_TIME = 1200;
    static constexpr int SOUL_STONE_FIRE_MIN = 90;
    static constexpr int SOUL_STONE_FIRE_START = 20;
    static constexpr int SOUL_STONE_FIRE_EFFECT_CNT = 5;
    static constexpr double STONE_GET_PRICE = 40;
    static constexpr int SOUL_GET_PRICE = 10;
    static constexpr int SOUL_STONE_START_MIN = 200;
    static constexpr int ARENA_SHOP_START_MIN = 1000;
    static constexpr int SOUL_STONE_EFFECT_RUBY_RATE = 40;
    static constexpr int SOUL_STONE_EFFECT_COIN_RATE = 50;
    static constexpr int RESTART_COUNT = 500;
    static constexpr double REVENGE_POWER_ADD = 30;
    static constexpr int RUBY_GET_RATE = 40;
    static constexpr int BOSS_SCORE_LV_MAX = 500;
    static constexpr int ARENA_SCORE_LV_MAX = 500;
    static constexpr int LV_TITLE_MAX = 500;
    static constexpr double ENRMY_BOSS_HP_RATE = 5;
    static constexpr float HERO_RETRY_TIME_LIMIT = 21600;
    static constexpr float MAGIC_BOOK_TIME_LIMIT = 43200;
    static constexpr int MAGIC_BOOK_ADD_POINT = 100;
    static constexpr int DEVIL_STONE_COLLECTION_RATE = 70;
    static constexpr int DEVIL_STONE_RARE_RATE = 10;
    static constexpr int DEVIL_STONE_REALRARE_RATE = 2;
    static constexpr int DEVIL_STONE_OPENPOWER1_RATE = 2;
    static constexpr int DEVIL_STONE_OPENPOWER2_RATE = 2;

    // --- Core progression --------------------------------------------------------------------------------
    double getPowerByLv(int lv) const;
    double getManaByLv(int lv) const;
    double getNextExp(int lv) const;
    double getWeaponPowerByLv(int lv) const;
    double getWeaponManaByLv(int lv) const;
    double getWeaponUpgradeNeedCoinByLv(int lv) const;
    double getWeaponUpgradeNeedRubyByLv(int lv) const;
    double getWeaponAddDamage(int lv) const;
    double getSkillStart(int type) const;
    double getSkillUpgradePrice(int type, int lv) const;
    double getSkillPower(int type, int lvSkill) const;
    double getMPBySkill(int skill) const;
    double getMPBySkill(int skill, int lvSkill) const;
    double getTotalPower() const;
    double getManaTotal() const;
    // Draws a random number for MagicMissile_01.
    double getMissileDamage(int type) const;
    double getExpByStage(int stage) const;
    double getCoinByStage(int stage) const;
    double getCoinByTreasure(int stage) const;
    // Draws a random number for GameType_Normal.
    double getRubyByTreasure(int gameType, int stage) const;
    // NaN for a game type outside Normal..Max (callers pass only those).
    double getRubySpentByRetry(int gameType) const;
    double getRandomCoinByLv() const;
    double getAchievemnetMax(int i, int lv) const;
    double getItemAddDamage(int i, int lv) const;
    double getEnermyHP(int stage) const;
    double getEnermyNorHP(int stage) const;
    double getArenaHP(int stage) const;
    double getDragonHP(int stage) const;
    double getHeroHP(int stage) const;
    // The stage-dependent factor of getEnermyNorHP.
    static double getEnermyNorHPFactor(int stage);

    // --- Equipment and bonus aggregation -------------------------------------------------------------------
    double getItemAddPower() const;
    double getItemAddMana() const;
    double getItemAddPowerRate() const;
    double getItemAddManaRate() const;
    double getItemAddCriticalDamage() const;
    double getItemAddCriticalRate() const;
    double getItemAddMagicDefense() const;
    double getItemAddGetGold() const;
    double getItemAddGetRuby() const;
    double getItemAddExp() const;
    double getMagicBookPower(int i, int lv) const;
    double getMagicBookEffect(int i, int lv) const;
    double getMagicBookAddPower() const;
    double getMagicBookAddSkillPower() const;
    double getMagicBookAddMana() const;
    double getMagicBookAddExp() const;
    double getMagicBookAddGold() const;
    double getDragonItemAddPower() const;
    double getDragonItemAddMana() const;
    double getDragonItemAddCriticalDamage() const;
    double getDragonItemAddCriticalRate() const;
    double getDragonItemAddGetGold() const;
    double getDragonItemAddGetRuby() const;
    double getHeroItemAddPower() const;
    double getHeroItemAddMana() const;
    double getHeroItemAddSkillDamage() const;
    double getHeroItemAddCriticalDamage() const;
    double getHeroItemAddSkillNeedMana() const;
    double getHeroItemAddCriticalRate() const;
    double getHeroItemAddSkillLevelUp() const;
    float getDevilShopAddDevilModeTime() const;
    float getDevilShopAddDevilModeRate() const;
    double getDevilShopAddCoinRate() const;
    double getDevilShopAddRuby() const;
    double getDevilShopAddMagicBookPower() const;
    double getDevilStoneDataByType(int type) const;
    static int getDevilStoneSetEffectType(int line);
    static double getDevilStoneSetEffectData(int line);
    double getDevilStoneAddPower() const;
    double getDevilStoneAddCriticalDamage() const;
    double getDevilStoneAddGold() const;
    double getDevilStoneAddExp() const;
    double getDevilStoneAddRuby() const;
    double getDevilStoneAddRevengePower() const;
    double getDevilStoneAddDragonStone() const;
    double getDevilStoneAddSkill() const;
    double getDevilStoneAddDevilPowerTime() const;
    double getDevilStoneAddDevilPowerRate() const;
    double getDevilStoneAddCriticalRate() const;
    double getTitleAddDragonStone() const;
    double getTitleAddGetGold() const;
    double getTitleAddExp() const;
    double getTitleAddRevengePower() const;
    static double getOpenPowerSkill1Data(int i);
    static double getOpenPowerSkill2Data(int i);
    double getSkillOpenPrice(int type) const;
    double getItemOpenPrice(int type) const;
    double getMagicBookOpenPrice(int type) const;
    int32_t getDragonItemOpenPrice(int type) const;
    int32_t getHeroItemOpenPrice(int type) const;
    int32_t getDevilItemOpenPrice(int type) const;
    double getItemUpgradePrice(int lv) const;
    double getMagicBookUpgradePrice(int lv) const;
    int32_t getDragonItemUpgradePrice(int lv) const;
    // Truncated toward zero but kept as doubles: a price past the 32-bit range stays a huge price.
    double getHeroItemUpgradePrice(int i, int lv) const;
    double getHeroItemUpgradePriceNew(int i, int lv) const;
    double getDevilItemUpgradePrice(int i, int lv) const;

    // --- Missile parameters and random rolls
    // -----------------------------------------------------------------
    float getMissileSpeed(int type) const;
    // Draws a random number for MagicMissile_02.
    float getMissileAttackRange(int type) const;
    float getMissileTailMin(int type) const;
    float getMissileTailMax(int type) const;
    float getMissileTailTime(int type) const;
    float getMissileDamageTimeMax(int type) const;
    float getMissileDamageTimeTerm(int type) const;
    float getMissileLifeTime(int type) const;
    float getMagicBookFrieTerm(int i) const;
    int32_t getBossNickName() const;
    int32_t getSoulNickName() const;
    int32_t getManaNickName() const;
    // A tier between min and max, lower tiers weighted by addRate^(max - tier).
    static int32_t getStoneTypeByAddRate(int32_t min, int32_t max, float addRate);
    static int32_t getDevilStoneTypeCnt(int type);

private:
    void fillFixedTables();

    // Completed collection sets whose bonus has effect type `type`.
    double getDevilStoneSetBonus(int type) const;

    std::optional<LevelTableError> m_loadError;
    static inline const DevilStoneCollectionSource* s_collectionSource = nullptr;
    static inline const GameModeSource* s_gameModeSource = nullptr;
    static bool isHellMode();
};
