/*
 * Checks how ResourceManager turns a stage, level or type into an asset path, and what it builds
 * from that path. The first group of tests compares path strings, asks for assets that do not
 * exist and reads the state of freshly built units. The second fixture switches to the shipped
 * assets, skips itself when they are absent, and then runs every kind of builder and one unit's
 * death. Canvases and game type are set before a unit is requested, because the results are
 * compared right after the call.
 */
#include <filesystem>

#include "ActorFixture.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/Skin.h"
#include "battle/actors/UnitObject.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/ui/Widgets.h"

class ResourceTest : public ActorTest {};

// Covers the edges of each mapping. Stage 39 is still in group 0, 40 opens group 1 and 160 is back
// at group 0. Boss 27 wraps to Boss7, but hero 8 stays at Hero7, the last one. For devil stones,
// type 0 gives the add picture, and type 2 has a path at grade 9 but an empty one at grade 10.
TEST_F(ResourceTest, AssetPathsByStageLevelAndType) {
    struct Case {
        std::string got, want;
    } cases[] = {
        {ResourceManager::unitNormalPath(ResourceManager::unitGroup(39), 2),
         "Prefabs/UnitNormal/GROUP0/Unit2"},
        {ResourceManager::unitNormalPath(ResourceManager::unitGroup(40), 0),
         "Prefabs/UnitNormal/GROUP1/Unit0"},
        {ResourceManager::normalBossPath(ResourceManager::unitGroup(160)), "Prefabs/UnitNormal/GROUP0/Boss0"},
        {ResourceManager::unitBossPath(27), "Prefabs/UnitBoss/Boss7"},
        {ResourceManager::unitHeroPath(3), "Prefabs/UnitHero/Hero3"},
        {ResourceManager::unitHeroPath(8), "Prefabs/UnitHero/Hero7"},
        {ResourceManager::unitArenaPath(3), "Prefabs/UnitArena/Unit3"},
        {ResourceManager::effectPath(GameDef::Damage_04_01), "Prefabs/Effect/Damage_04_01"},
        {ResourceManager::effectPath(GameDef::EffectType_EnermyDie), "Prefabs/Effect/EffectType_EnermyDie"},
        {ResourceManager::missilePath(GameDef::MagicMissile_05), "Prefabs/Missile/MagicMissile_05"},
        {ResourceManager::backgroundNormalPath(125), "Background/Normal/background0"},
        {ResourceManager::backgroundNormalPath(80), "Background/Normal/background2"},
        {ResourceManager::backgroundArenaPath(17), "Background/Arena/background0"},
        {ResourceManager::backgroundBossPath(3), "Background/Normal/background1"},
        {ResourceManager::staffPath(52), "Staff/staff_52"},
        {ResourceManager::stonePath(0), "Stone/add"},
        {ResourceManager::stonePath(38), "Stone/stone38"},
        {ResourceManager::devilStonePath(0, 3), "Stone/add"},
        {ResourceManager::devilStonePath(4, 5), "DevilStone/Collection/c4"},
        {ResourceManager::devilStonePath(2, 9), "DevilStone/OpenSkill2/2"},
        {ResourceManager::devilStonePath(2, 10), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    EXPECT_EQ(ResourceManager::heroAnimSuffix(0), "0195");
    // An index past the last hero keeps the last hero's suffix, just as the path does.
    EXPECT_EQ(ResourceManager::heroAnimSuffix(9), "0197");
}

TEST_F(ResourceTest, MissingAssetsGiveNoneWithOneErrorLineNamingThePath) {
    EXPECT_EQ(ResourceManager::getUnitBoss(3), nullptr);
    // Asked again on purpose: the log count below must still be 1, so a repeated miss gives null
    // without a second line.
    EXPECT_EQ(ResourceManager::getUnitBoss(3), nullptr);
    EXPECT_EQ(log.count("Prefabs/UnitBoss/Boss3"), 1);
    EXPECT_EQ(ResourceManager::getStaff(12), nullptr);
    EXPECT_EQ(log.count("Staff/staff_12"), 1);
    EXPECT_EQ(ResourceManager::getDevilStoneByType(3, 12), nullptr);
    EXPECT_NE(ResourceManager::getDevilStoneByType(0, 12), nullptr); // "Stone/add" whatever the grade
    EXPECT_EQ(ResourceManager::getEffect(GameDef::EffectType_GameStart, {}), nullptr);
    EXPECT_EQ(ResourceManager::getMissile(GameDef::MissileType_02, {}, {0, 1, 0}), nullptr);
    // A template without the expected behaviour gives none too and leaves nothing behind.
    EXPECT_EQ(ResourceManager::getCoinEffect(GameDef::EffectType_Damage_02, {}), nullptr);
    // The rejected instance gets one tick to disappear before the search for its node.
    tick();
    EXPECT_EQ(engine::findNode("EffectType_Damage_02"), nullptr);
}

TEST_F(ResourceTest, UnitsComeWithHpBarDamageTextAndStageHp) {
    // Both canvases are made before the first unit, so the checks below can find its HP bar and
    // damage effect under them.
    engine::Node* hpCanvas = engine::Node::create("CanvasHPBar");
    engine::Node* dmgCanvas = engine::Node::create("CanvasDamage");
    UnitObject* u = ResourceManager::getUnitNormal(7);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->m_maxHP, m_level->getEnermyNorHP(7));
    EXPECT_EQ(u->m_curHP, u->m_maxHP);
    EXPECT_EQ(u->m_skill, UnitObject::SkillType_none);
    EXPECT_EQ(u->m_unitState, UnitObject::State::Wait);
    const engine::Vec3 p = u->node()->position();
    // A whole number between -2 and 1 leaves four possible columns, while the height may take any
    // value in its range.
    EXPECT_EQ(p.x, std::floor(p.x));
    EXPECT_GE(p.x, -2);
    EXPECT_LE(p.x, 1);
    EXPECT_GE(p.y, -1.5f);
    EXPECT_LE(p.y, 2.5f);
    ASSERT_TRUE(u->m_pObjHpBar);
    EXPECT_EQ(u->m_pObjHpBar->node()->parent(), hpCanvas);
    ASSERT_TRUE(u->m_pObjDamageEffect && u->m_pObjDamageText);
    EXPECT_EQ(u->m_pObjDamageEffect->node()->parent(), dmgCanvas);
    // The damage text exists from the start but is fully transparent until there is something to
    // show.
    EXPECT_EQ(u->m_pObjDamageText->alpha(), 0);

    // The game type is switched to match the arena unit and put back before the normal boss is
    // requested.
    GameManager::gameType = GameDef::GameType_Arena;
    UnitObject* arena = ResourceManager::getUnitArea(7);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->m_maxHP, m_level->getArenaHP(7));
    EXPECT_EQ(arena->getComponent<Skin>()->defaultSkins.size(), 2u);

    GameManager::gameType = GameDef::GameType_Normal;
    UnitObject* boss = ResourceManager::getNormalBoss(7);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->m_skill, UnitObject::SkillType_getMana);
    EXPECT_EQ(boss->m_maxHP, m_level->getEnermyNorHP(7)); // the spawner scales it
    // The scale is tiny, so the tolerance has to be far smaller still for the check to mean
    // anything.
    EXPECT_NEAR(boss->node()->localScale().y, 0.00532f, 1e-7f);

    UnitObject* dragon = ResourceManager::getUnitBoss(20);
    ASSERT_NE(dragon, nullptr);
    EXPECT_TRUE(dragon->m_bDragonBoss);
    EXPECT_EQ(dragon->m_maxHP, m_level->getDragonHP(20));
    EXPECT_NEAR(dragon->node()->localScale().x, 0.00646f, 1e-7f);
}

// After the last hero is beaten the index reaches 8: the fight still has a unit (the last hero's look)
// with the hit points of its own index.
TEST_F(ResourceTest, HeroPastTheLastUsesTheLastHerosLook) {
    // Stages 7 and 8 share name and look, but each is compared with the hit points of its own
    // stage, so the index must not be clamped before the health is read.
    for (int stage : {7, 8}) {
        UnitObject* h = ResourceManager::getUnitHero(stage);
        ASSERT_NE(h, nullptr) << stage;
        EXPECT_TRUE(h->m_bHero);
        EXPECT_EQ(h->m_strHeroName, "0197");
        EXPECT_EQ(h->m_maxHP, m_level->getHeroHP(stage));
        EXPECT_EQ(h->node()->position(), (engine::Vec3{0, 0, 0}));
        EXPECT_EQ(h->m_skill, UnitObject::SkillType_getMana);
    }
}

// The shipped templates work with the game's own behaviours: every builder gives its object, pooled
// effects carry their own type, and the units answer their animation events.
class ShippedBattleTemplates : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        // Drops the roots used by the tests. It has to come before the search below and before
        // poolService, so that the pools are filled from the shipped templates.
        engine::setAssetRootsForTests({});
        bool anyArt = false;
        // One root with a Prefabs folder is enough.
        for (const auto& root : engine::assetRoots())
            anyArt = anyArt || std::filesystem::exists(root / "Prefabs");
        // The skip returns from SetUp at once, so no canvas or pool is made, and GoogleTest does
        // not run the test body.
        if (!anyArt) GTEST_SKIP() << "the battle art has not landed in assets/ yet";
        engine::Node::create("CanvasHPBar");
        engine::Node::create("CanvasDamage");
        poolService();
    }
};

TEST_F(ShippedBattleTemplates, EveryBuilderGivesItsObject) {
    // Checked before anything is taken out; an empty pool here means that its template did not
    // load.
    for (const char* pool : {"EffectType_EnermyDie", "EffectType_CoinBallExplosion",
                             "EffectType_Damage_Common", "EffectType_Hero08Damage", "MissileType_01"})
        EXPECT_GT(ObjectPool::instance()->idleCount(pool), 0u) << pool;
    // The first type without a name ends the loop, so new effects are covered without touching the
    // test as long as the names have no gap.
    for (int t = 0; !GameDef::effectTypeName(t).empty(); ++t) {
        const auto type = GameDef::EffectType(t);
        // These types are built by getCoinEffect, not by getEffect, so they take their own branch
        // and skip the checks on EffectBase.
        const bool coin =
            type == GameDef::EffectType_CoinBallMove || type == GameDef::EffectType_ManaBallMove ||
            type == GameDef::EffectType_RubyBallMove || type == GameDef::EffectType_EnermyBossFire;
        if (coin) {
            EXPECT_NE(ResourceManager::getCoinEffect(type, {}), nullptr) << GameDef::effectTypeName(t);
            continue;
        }
        EffectBase* e = ResourceManager::getEffect(type, {});
        // An ASSERT, because the next lines read through the pointer.
        ASSERT_NE(e, nullptr) << GameDef::effectTypeName(t);
        EXPECT_EQ(e->m_type, type);
        EXPECT_NE(e->getComponent<engine::ParticleEmitter>(), nullptr) << GameDef::effectTypeName(t);
    }
    for (int t = 0; t < GameDef::MissileType_Max; ++t)
        EXPECT_NE(ResourceManager::getMissile(GameDef::MissileType(t), {0, -3, 0}, {0, 3, 0}), nullptr) << t;
    // One stage from each stretch of 40, so each loads from a different unit group.
    for (int stage : {0, 40, 80, 120}) {
        EXPECT_NE(ResourceManager::getUnitNormal(stage), nullptr) << stage;
        EXPECT_NE(ResourceManager::getNormalBoss(stage), nullptr) << stage;
    }
    for (int stage = 0; stage < 4; ++stage) EXPECT_NE(ResourceManager::getUnitArea(stage), nullptr);
    for (int stage = 0; stage < GameDef::DEF_BOSS_SIZE; ++stage)
        EXPECT_NE(ResourceManager::getUnitBoss(stage), nullptr);
    // The bound is inclusive on purpose: the index one past the last hero must still give a unit.
    for (int stage = 0; stage <= GameDef::DEF_HERO_SIZE; ++stage)
        EXPECT_NE(ResourceManager::getUnitHero(stage), nullptr);
    // Level 0 and the top level both count, which makes one staff more than DEF_WEAPON_SIZE.
    for (int lv = 0; lv <= GameDef::DEF_WEAPON_SIZE; ++lv)
        EXPECT_NE(ResourceManager::getStaff(lv), nullptr) << lv;
}

TEST_F(ShippedBattleTemplates, AShippedUnitDiesThroughItsOwnAnimation) {
    UnitObject* u = ResourceManager::getUnitNormal(3);
    ASSERT_NE(u, nullptr);
    tick();
    // A hundred times its full health, so a single blow is sure to kill; the state changes within
    // the call.
    u->setDamage(u->m_maxHP * 100, {0, 0, 0}, false);
    EXPECT_EQ(u->m_unitState, UnitObject::State::Die);
    // Removal comes later, once the death animation has played through its events. The cap of 600
    // ticks, 10 s at 60 Hz, turns an event that never fires into a failed check instead of an
    // endless loop.
    for (int i = 0; i < 600 && !u->m_bRemove; ++i) tick();
    EXPECT_TRUE(u->m_bRemove);
}
