/*
 * Turns game values such as a stage, a type or a grade into asset paths, and the paths into ready
 * objects and pictures. Object getters load a template, instantiate it, fetch the expected
 * component and set it up, destroying the node and returning null if the component is missing.
 * Pooled effects and the basic missile come from ObjectPool instead, which start must have filled
 * beforehand. The two lists at the end walk the same path functions over their value ranges, so a
 * change to a range here has to be made there too.
 */
#include "battle/actors/ResourceManager.h"

#include <algorithm>
#include <set>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/actors/CoinObject.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/Skin.h"
#include "battle/actors/UnitObject.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/layout/Layout.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/ui/Widgets.h"

namespace {

// Indexed by hero number through clampHero. If DEF_HERO_SIZE grows without new entries here, the
// added ones are empty strings.
constexpr std::string_view kHeroSuffixes[GameDef::DEF_HERO_SIZE] = {"0195", "0206", "0188", "0182",
                                                                    "0179", "0173", "0203", "0197"};

// One error line per missing asset path for the whole run.
bool firstMiss(std::string_view path) {
    // std::less<> lets the lookup take a string_view directly; a string is built just for a path
    // not seen before.
    static std::set<std::string, std::less<>> missed;
    if (missed.count(path)) return false;
    missed.emplace(path);
    return true;
}

// Gives the template name that also serves as pool name: "Prefabs/UnitHero/Hero3" becomes "Hero3",
// and a path without a slash is returned whole.
std::string lastPart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

engine::Node* instantiate(const Prefab& prefab, engine::Node* parent = nullptr) {
    // An empty template stays silent here, because loadPrefab has already dealt with the error
    // line.
    if (!prefab) return nullptr;
    std::string error;
    engine::Node* n = prefab.layout->instantiate(parent, nullptr, error);
    if (!n) engine::logError("template \"" + prefab.name + "\": " + error);
    return n;
}

// Numbers below 0 give the first hero, and those past the end give the last.
int clampHero(int stage) {
    return std::clamp(stage, 0, GameDef::DEF_HERO_SIZE - 1);
}

} // namespace

// --- paths ---

std::string ResourceManager::effectPath(GameDef::EffectType type) {
    return "Prefabs/Effect/" + std::string(GameDef::effectTypeName(type));
}

std::string ResourceManager::missilePath(GameDef::MissileType type) {
    return "Prefabs/Missile/" + std::string(GameDef::missileTypeName(type));
}

int ResourceManager::unitGroup(int stage) {
    // A test group of 0 or more overrides the stage.
    if (GameDef::DEF_TEST_GRUOP >= 0) return GameDef::DEF_TEST_GRUOP;
    // The group changes every DEF_ENERMY_SKIN_CHANGE stages and repeats after four. The extra + 4
    // is for negative stages, as % keeps the sign in C++: a quotient of 5 gives 1, and -1 gives 3.
    return ((stage / GameDef::DEF_ENERMY_SKIN_CHANGE) % 4 + 4) % 4;
}

// Neither number is checked; the callers here keep both within 0 to 3.
std::string ResourceManager::unitNormalPath(int group, int k) {
    return "Prefabs/UnitNormal/GROUP" + std::to_string(group) + "/Unit" + std::to_string(k);
}

std::string ResourceManager::normalBossPath(int group) {
    return "Prefabs/UnitNormal/GROUP" + std::to_string(group) + "/Boss0";
}

std::string ResourceManager::unitArenaPath(int k) {
    return "Prefabs/UnitArena/Unit" + std::to_string(k);
}

// Wraps around, so stage DEF_BOSS_SIZE shows boss 0 again, and negative stages also land in range.
std::string ResourceManager::unitBossPath(int stage) {
    return "Prefabs/UnitBoss/Boss" +
           std::to_string((stage % GameDef::DEF_BOSS_SIZE + GameDef::DEF_BOSS_SIZE) % GameDef::DEF_BOSS_SIZE);
}

// Clamps instead of wrapping, so stages past the last hero keep showing that one. heroAnimSuffix
// uses the same clamp, which keeps body and animation name matched.
std::string ResourceManager::unitHeroPath(int stage) {
    return "Prefabs/UnitHero/Hero" + std::to_string(clampHero(stage));
}

std::string ResourceManager::backgroundNormalPath(int stage) {
    // Three pictures of 40 stages each in turn: stage 39 gives 0, 40 gives 1, 85 gives 2 and 120
    // gives 0 again. A test group is used as it is, without wrapping.
    const int g = GameDef::DEF_TEST_GRUOP >= 0 ? GameDef::DEF_TEST_GRUOP : ((stage / 40) % 3 + 3) % 3;
    return "Background/Normal/background" + std::to_string(g);
}

// The stage is ignored; there is one arena picture.
std::string ResourceManager::backgroundArenaPath(int) {
    return "Background/Arena/background0";
}

// Alternates between pictures 0 and 1 of the Normal folder, by even and odd stage. allSpritePaths
// has no separate entries for them.
std::string ResourceManager::backgroundBossPath(int stage) {
    return "Background/Normal/background" + std::to_string((stage % 2 + 2) % 2);
}

std::string ResourceManager::staffPath(int lv) {
    return "Staff/staff_" + std::to_string(lv);
}

// Types of 0 and below mean an empty place and get the add picture; type 3 gives "Stone/stone3".
std::string ResourceManager::stonePath(int type) {
    return type <= 0 ? std::string("Stone/add") : "Stone/stone" + std::to_string(type);
}

std::string ResourceManager::devilStonePath(int type, int grade) {
    // Tested before the grade, so an empty place gets the add picture whatever its grade.
    if (type <= 0) return "Stone/add";
    static constexpr std::string_view kFolders[] = {
        "DevilStone/Low/",      "DevilStone/Mid/",         "DevilStone/High/",
        "DevilStone/Legend/",   "DevilStone/Collection/c", "DevilStone/Rare/",
        "DevilStone/RealRare/", "DevilStone/OpenSkill1/",  "DevilStone/OpenSkill2/"};
    // The empty path makes loadSpriteLogged return null without an error line.
    if (grade < 1 || grade > 9) return {};
    // Grades start at 1, hence the - 1. Type 7 gives "DevilStone/Low/7" at grade 1 and
    // "DevilStone/Collection/c7" at grade 5, whose entry ends in a file prefix instead of a slash.
    return std::string(kFolders[grade - 1]) + std::to_string(type);
}

std::string_view ResourceManager::heroAnimSuffix(int hero) {
    return kHeroSuffixes[clampHero(hero)];
}

// --- loading ---

Prefab ResourceManager::loadPrefab(std::string_view path) {
    std::string error;
    std::shared_ptr<const engine::Layout> layout = engine::Layout::load(path, error);
    if (!layout) {
        // Logged once per path, as the same missing template may be asked for over and over during
        // a battle.
        if (firstMiss(path)) engine::logError("missing template \"" + std::string(path) + "\": " + error);
        // Callers test the result as a bool; instantiate accepts it and returns null.
        return {};
    }
    return {lastPart(path), std::move(layout)};
}

engine::SpriteRef ResourceManager::loadSpriteLogged(std::string_view path) {
    if (path.empty()) return nullptr;
    // The sprite loader writes its own single line for a missing picture.
    return engine::loadSprite(path);
}

// ObjectPool must exist by now, because CreatePool does nothing without an instance and later
// spawns would then find no pool.
void ResourceManager::start() {
    createPool();
}

void ResourceManager::createPool() {
    struct Entry {
        GameDef::EffectType type;
        int count;
    };
    // Has to cover the types that EffectBase::isPooledType accepts: getEffect takes those from the
    // pool alone and returns null when there is no pool of that name.
    static constexpr Entry kEffects[] = {{GameDef::EffectType_EnermyDie, 4},
                                         {GameDef::EffectType_CoinBallExplosion, 4},
                                         {GameDef::EffectType_Damage_Common, 10},
                                         {GameDef::EffectType_Hero08Damage, 2}};
    // A missing template costs just its own pool; the others are still made.
    for (const Entry& e : kEffects)
        if (Prefab p = loadPrefab(effectPath(e.type))) ObjectPool::CreatePool<EffectBase>(p, e.count, false);
    if (Prefab p = loadPrefab(missilePath(GameDef::MissileType_01)))
        ObjectPool::CreatePool<MissileObject>(p, 10, false);
}

EffectBase* ResourceManager::getEffect(GameDef::EffectType type, engine::Vec3 pos) {
    if (type == GameDef::EffectType_Damage_04_02 || type == GameDef::EffectType_EnermyBossFireExplosion)
        SoundManager::playSFX(GameDef::effectTypeName(type));
    if (EffectBase::isPooledType(type)) {
        // Spawned without a parent, so pos, which Spawn treats as local, is relative to the scene
        // root.
        EffectBase* e = ObjectPool::Spawn<EffectBase>(GameDef::effectTypeName(type), pos);
        if (e) {
            // Started once: an emitter that plays when switched on is running already.
            if (engine::ParticleEmitter* p = e->m_paticle.get(); p && !p->isPlaying()) p->play();
        }
        return e;
    }
    engine::Node* n = instantiate(loadPrefab(effectPath(type)));
    if (!n) return nullptr;
    EffectBase* e = n->getComponent<EffectBase>();
    if (!e) {
        // Without the component nobody would own the node, so it is removed instead of being left
        // in the scene.
        engine::destroy(n);
        return nullptr;
    }
    e->m_type = type;
    n->setPosition(pos);
    // A random turn about x keeps repeated hits from looking the same, while the tilt about y is
    // fixed.
    if (type == GameDef::EffectType_Damage_02)
        n->setLocalEulerAngles({float(GameManager::range(0, 359)), -82.0f, 0.0f});
    return e;
}

// Coins use the effect folder but are a different component and are not pooled, so each call makes
// a new node.
CoinObject* ResourceManager::getCoinEffect(GameDef::EffectType type, engine::Vec3 pos) {
    engine::Node* n = instantiate(loadPrefab(effectPath(type)));
    if (!n) return nullptr;
    CoinObject* c = n->getComponent<CoinObject>();
    if (!c) {
        engine::destroy(n);
        return nullptr;
    }
    n->setPosition(pos);
    return c;
}

MissileObject* ResourceManager::getMissile(GameDef::MissileType type, engine::Vec3 posStart,
                                           engine::Vec3 posTarget) {
    MissileObject* m = nullptr;
    // The one type createPool has a pool for; the others are instantiated on each call.
    if (type == GameDef::MissileType_01) {
        m = ObjectPool::Spawn<MissileObject>(GameDef::missileTypeName(type), posStart);
    } else if (engine::Node* n = instantiate(loadPrefab(missilePath(type)))) {
        m = n->getComponent<MissileObject>();
        if (!m) engine::destroy(n);
    }
    if (!m) return nullptr;
    // Needed for the instantiated kinds, which still stand where their template put them; a pooled
    // missile is already there.
    m->node()->setPosition(posStart);
    // Type, configuration, speed and target are set again on every call, so a reused missile does
    // not carry on with those of its last flight. init runs last, when all of them are in place.
    m->m_type = type;
    m->configure(type, posStart);
    // Stays 0 when there is no LevelManager.
    float speed = 0;
    if (const LevelManager* levels = LevelManager::instance()) speed = levels->getMissileSpeed(type);
    m->moveTo({posTarget.x, posTarget.y}, speed, true, 0);
    m->init();
    return m;
}

// --- units ---

UnitObject* ResourceManager::initUnit(std::string_view unitTemplatePath, int stage) {
    const Prefab hpBar = loadPrefab(kHpBarPath);
    const Prefab damageText = loadPrefab(kDamageTextPath);
    engine::Node* n = instantiate(loadPrefab(unitTemplatePath));
    if (!n) return nullptr;
    UnitObject* unit = n->getComponent<UnitObject>();
    if (!unit) {
        engine::destroy(n);
        return nullptr;
    }
    // x is a whole number and y any fraction, so units spread over a few columns at free heights.
    const float x = float(GameManager::range(-2, 1));
    const float y = engine::Random::range(-1.5f, 2.5f);
    n->setPosition({x, y, 0});
    if (engine::Node* bar = instantiate(hpBar, engine::findNode("CanvasHPBar")))
        unit->m_pObjHpBar = bar->getComponent<HPBar>();
    unit->m_skill = UnitObject::SkillType_none;
    // Without a LevelManager the unit keeps the hit points it came with.
    if (const LevelManager* levels = LevelManager::instance())
        unit->setHP(GameManager::gameType == GameDef::GameType_Normal ? levels->getEnermyNorHP(stage)
                                                                      : levels->getEnermyHP(stage));
    if (engine::Node* text = instantiate(damageText, engine::findNode("CanvasDamage"))) {
        unit->m_pObjDamageEffect = text->getComponent<DamageEffect>();
        unit->m_pObjDamageText = text->getComponentInChildren<engine::Text>(true);
        // Starts invisible, since the text exists from the start but no hit has happened yet.
        unit->setDamageEffectAlpha(0);
    }
    return unit;
}

UnitObject* ResourceManager::getUnitNormal(int stage) {
    // Picks one of the group's four units at random.
    UnitObject* u = initUnit(unitNormalPath(unitGroup(stage), GameManager::range(0, 3)), stage);
    if (u) u->setWait();
    return u;
}

UnitObject* ResourceManager::getNormalBoss(int stage) {
    UnitObject* u = initUnit(normalBossPath(unitGroup(stage)), stage);
    if (!u) return nullptr;
    u->m_skill = UnitObject::SkillType_getMana;
    u->node()->setLocalScale(0.00532f, 0.00532f, 0.00532f);
    u->setWait();
    return u;
}

UnitObject* ResourceManager::getUnitArea(int stage) {
    UnitObject* u = initUnit(unitArenaPath(GameManager::range(0, 3)), stage);
    if (!u) return nullptr;
    // Replaces the hit points initUnit chose by game mode.
    if (const LevelManager* levels = LevelManager::instance()) u->setHP(levels->getArenaHP(stage));
    u->setWait();
    const int look = GameManager::range(1, 5);
    if (Skin* skin = u->node()->getComponentInChildren<Skin>(true)) {
        // Back to the default first, so the random look is applied to a known state.
        skin->SetDefaultSkin();
        skin->ChangeSkin(look);
    }
    return u;
}

UnitObject* ResourceManager::getUnitBoss(int stage) {
    UnitObject* u = initUnit(unitBossPath(stage), stage);
    if (!u) return nullptr;
    u->m_skill = UnitObject::SkillType_getMana;
    u->node()->setLocalScale(0.00646f, 0.00646f, 0.00646f);
    // Takes the unwrapped stage, so hit points can keep changing with the stage even though the
    // boss pictures repeat.
    if (const LevelManager* levels = LevelManager::instance()) u->setHP(levels->getDragonHP(stage));
    u->m_bDragonBoss = true;
    u->setWait();
    return u;
}

UnitObject* ResourceManager::getUnitHero(int stage) {
    UnitObject* u = initUnit(unitHeroPath(stage), stage);
    if (!u) return nullptr;
    u->m_skill = UnitObject::SkillType_getMana;
    // Replaces the random place from initUnit; a hero starts at the origin.
    u->node()->setPosition({0, 0, 0});
    // The stage goes in unclamped: beyond the last hero the look stays the same, but the level
    // data still sees the real stage.
    if (const LevelManager* levels = LevelManager::instance()) u->setHP(levels->getHeroHP(stage));
    // A negative stage still builds hero 0 through the clamp, but leaves the hero name unset.
    if (stage >= 0) u->setHeroName(heroAnimSuffix(stage));
    if (engine::ClipPlayer* clips = u->cachedAnimation())
        for (engine::AnimClip& c : clips->clips) c.loop = true;
    u->setWait();
    return u;
}

// --- sprites ---

engine::SpriteRef ResourceManager::getBackgroundNormal(int stage) {
    return loadSpriteLogged(backgroundNormalPath(stage));
}

engine::SpriteRef ResourceManager::getBackgroundArena(int stage) {
    return loadSpriteLogged(backgroundArenaPath(stage));
}

engine::SpriteRef ResourceManager::getBackgroundBoss(int stage) {
    return loadSpriteLogged(backgroundBossPath(stage));
}

engine::SpriteRef ResourceManager::getStaff(int lv) {
    return loadSpriteLogged(staffPath(lv));
}

// Goes from index to type to picture, so a type of 0 or below shows the add picture. getMana and
// getSoul work the same way with their own type lookups.
engine::SpriteRef ResourceManager::getStone(int i) {
    return loadSpriteLogged(stonePath(DataManager::getStoneType(i)));
}

engine::SpriteRef ResourceManager::getMana(int i) {
    return loadSpriteLogged(stonePath(DataManager::getManaType(i)));
}

engine::SpriteRef ResourceManager::getSoul(int i) {
    return loadSpriteLogged(stonePath(DataManager::getSoulType(i)));
}

// Looks up type and grade for the index; getDevilStoneByType serves callers that already have
// both.
engine::SpriteRef ResourceManager::getDevilStone(int i) {
    return getDevilStoneByType(DataManager::getDevilType(i), DataManager::getDevilGrade(i));
}

engine::SpriteRef ResourceManager::getDevilStoneByType(int type, int grade) {
    return loadSpriteLogged(devilStonePath(type, grade));
}

// --- the full list of what the game can ask for ---

std::vector<std::string> ResourceManager::allTemplatePaths() {
    std::vector<std::string> out{std::string(kHpBarPath), std::string(kDamageTextPath)};
    // Covers the values unitGroup and the random picks can produce: four groups of four units and
    // a boss, 20 paths in all.
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 4; ++k) out.push_back(unitNormalPath(g, k));
        out.push_back(normalBossPath(g));
    }
    for (int k = 0; k < 4; ++k) out.push_back(unitArenaPath(k));
    for (int n = 0; n < GameDef::DEF_BOSS_SIZE; ++n) out.push_back(unitBossPath(n));
    for (int n = 0; n < GameDef::DEF_HERO_SIZE; ++n) out.push_back(unitHeroPath(n));
    // Stops at the first number without a name, so a gap among the effect names would cut off the
    // rest.
    for (int t = 0; !GameDef::effectTypeName(t).empty(); ++t)
        out.push_back(effectPath(GameDef::EffectType(t)));
    for (int t = 0; t < GameDef::MissileType_Max; ++t) out.push_back(missilePath(GameDef::MissileType(t)));
    return out;
}

std::vector<std::string> ResourceManager::allSpritePaths() {
    std::vector<std::string> out;
    // One stage from each block of 40: stages 0, 40 and 80 give pictures 0, 1 and 2 when no test
    // group is set.
    for (int stage = 0; stage < 3 * 40; stage += 40) out.push_back(backgroundNormalPath(stage));
    out.push_back(backgroundArenaPath(0));
    // The top grade also asks for the next grade's picture.
    for (int lv = 0; lv <= GameDef::DEF_WEAPON_SIZE; ++lv) out.push_back(staffPath(lv));
    // Starts at 0 to include the add picture, followed by stones 1 to 38.
    for (int t = 0; t <= 38; ++t) out.push_back(stonePath(t));
    // The number of pictures per grade, in the order of kFolders in devilStonePath; 206
    // altogether. A new picture has to be counted here to get into the list.
    static constexpr int kDevilPictures[] = {14, 18, 49, 41, 36, 31, 11, 3, 3};
    // Types start at 1, because type 0 would only repeat the add picture listed above.
    for (int grade = 1; grade <= 9; ++grade)
        for (int type = 1; type <= kDevilPictures[grade - 1]; ++type)
            out.push_back(devilStonePath(type, grade));
    return out;
}
