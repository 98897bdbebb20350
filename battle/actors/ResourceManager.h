#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/GameDef.h"
#include "base/Singleton.h"
#include "battle/actors/ObjectPool.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

class CoinObject;
class EffectBase;
class MissileObject;
class UnitObject;

// Knows the asset paths: builds units, missiles, effects and flying pickups from their type, stage or
// level, loads the backgrounds, staffs and stones, and fills the pools when it starts. Every loader gives
// none for a missing asset or component (one error-log line per missing path) and the caller skips it.
class ResourceManager : public Singleton<ResourceManager> {
public:
    // Declared by the game's data; not used.
    enum UnitGroupType : int {
        UnitGroupType_Normal = 0,
        UnitGroupType_Boss = 1,
    };

    void start() override;

    // Fills the pools of the basic missile and the four busy effects.
    static void createPool();

    static EffectBase* getEffect(GameDef::EffectType type, engine::Vec3 pos);
    static CoinObject* getCoinEffect(GameDef::EffectType type, engine::Vec3 pos);
    static MissileObject* getMissile(GameDef::MissileType type, engine::Vec3 posStart,
                                     engine::Vec3 posTarget);

    static UnitObject* getUnitNormal(int stage);
    static UnitObject* getNormalBoss(int stage);
    static UnitObject* getUnitArea(int stage);
    static UnitObject* getUnitBoss(int stage);
    // A hero index at or past the last hero uses the last hero's template and look; HP follows the index.
    static UnitObject* getUnitHero(int stage);
    // A unit from its template path with its HP bar, damage text and HP for the stage.
    static UnitObject* initUnit(std::string_view unitTemplatePath, int stage);

    static engine::SpriteRef getBackgroundNormal(int stage);
    static engine::SpriteRef getBackgroundArena(int stage);
    static engine::SpriteRef getBackgroundBoss(int stage);
    static engine::SpriteRef getStaff(int lv);
    static engine::SpriteRef getStone(int i);
    static engine::SpriteRef getMana(int i);
    static engine::SpriteRef getSoul(int i);
    static engine::SpriteRef getDevilStone(int i);
    static engine::SpriteRef getDevilStoneByType(int type, int grade);

    // --- asset paths (the loaders above use exactly these) ---
    static std::string effectPath(GameDef::EffectType type);
    static std::string missilePath(GameDef::MissileType type);
    // Group of the normal-stage look: (stage / 40) mod 4, unless a test group is forced.
    static int unitGroup(int stage);
    static std::string unitNormalPath(int group, int k);
    static std::string normalBossPath(int group);
    static std::string unitArenaPath(int k);
    static std::string unitBossPath(int stage);
    static std::string unitHeroPath(int stage);
    static std::string backgroundNormalPath(int stage);
    static std::string backgroundArenaPath(int stage);
    static std::string backgroundBossPath(int stage);
    static std::string staffPath(int lv);
    // "Stone/add" for type <= 0, else "Stone/stone" + type.
    static std::string stonePath(int type);
    // Empty for a grade with no folder.
    static std::string devilStonePath(int type, int grade);
    static constexpr std::string_view kHpBarPath = "Prefabs/UI/@hpBar";
    static constexpr std::string_view kDamageTextPath = "Prefabs/UI/TextDamage";
    // Animation-name suffix of hero 0..7 (the last one for a higher index).
    static std::string_view heroAnimSuffix(int hero);

    // Every template and picture path the battle and menu can ask for (for checking the shipped art).
    static std::vector<std::string> allTemplatePaths();
    static std::vector<std::string> allSpritePaths();

    // A template by asset path (cached); a miss writes one error-log line per path.
    static Prefab loadPrefab(std::string_view path);
    // A sprite by asset path (none for an empty path); a miss writes one error-log line per path.
    static engine::SpriteRef loadSpriteLogged(std::string_view path);
};
