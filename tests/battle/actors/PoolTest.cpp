/*
 * Follows pooled objects through their whole cycle: created idle under an inactive holder, handed
 * out by Spawn, put back by Recycle and reused oldest first. Tests act through the static
 * ObjectPool calls or ResourceManager and read the idle, using and total counts from the service
 * made in SetUp. A recycled object has to lose everything its last user changed, and its old
 * routine must not move it again. Pools created dynamically have a holder of their own and can be
 * destroyed as a group.
 */
#include "ActorFixture.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/UnitObject.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"

namespace {

// Counts how often its node was switched on.
class EnableCounter : public engine::Behaviour {
public:
    // Adding the component to an active node already counts as one.
    int enables = 0;
    void onEnable() override { ++enables; }
};

} // namespace

class PoolTest : public ActorTest {
protected:
    // The static Spawn and Recycle calls work on this same service, so their effect shows in the
    // counts read through it.
    ObjectPool* pool = nullptr;
    void SetUp() override {
        ActorTest::SetUp();
        pool = poolService();
    }
};

TEST_F(PoolTest, StartsWithTheGamesPoolsParkedUnderAnInactiveHolder) {
    EXPECT_EQ(pool->idleCount("MissileType_01"), 10u);
    EXPECT_EQ(pool->idleCount("EffectType_EnermyDie"), 4u);
    EXPECT_EQ(pool->idleCount("EffectType_CoinBallExplosion"), 4u);
    EXPECT_EQ(pool->idleCount("EffectType_Damage_Common"), 10u);
    EXPECT_EQ(pool->idleCount("EffectType_Hero08Damage"), 2u);
    engine::Node* holder = pool->m_cachedObjectRecycleTargetTransform.get();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->name(), "PoolParent");
    EXPECT_EQ(holder->parent(), pool->node());
    EXPECT_FALSE(holder->activeInHierarchy());
    // The sum of the five pools above: 10 + 4 + 4 + 10 + 2.
    EXPECT_EQ(holder->childCount(), 30u);
    EXPECT_EQ(holder->child(0)->position(), (engine::Vec3{1000, 1000, 0}));
}

TEST_F(PoolTest, ADryPoolGrowsAndRecyclingTwiceDoesNothing) {
    std::vector<MissileObject*> out;
    // One more than the pool holds, so the eleventh has to be created on demand.
    for (int i = 0; i < 11; ++i)
        out.push_back(ObjectPool::Spawn<MissileObject>("MissileType_01", {0, -3, 0}));
    for (MissileObject* m : out) ASSERT_NE(m, nullptr);
    EXPECT_EQ(pool->usingCount("MissileType_01"), 11u);
    EXPECT_EQ(pool->idleCount("MissileType_01"), 0u);
    EXPECT_EQ(out[10]->node()->name(), "MissileType_01");
    for (MissileObject* m : out) ObjectPool::Recycle(m);
    EXPECT_EQ(pool->idleCount("MissileType_01"), 11u);
    EXPECT_EQ(pool->totalCount("MissileType_01"), 10u); // the extra one is not in the "all" list
    // This entry is already idle. Queuing it a second time would let two later callers receive the
    // same missile.
    ObjectPool::Recycle(out[0]->node());
    EXPECT_EQ(pool->idleCount("MissileType_01"), 11u);
    // Oldest first: the first recycled comes out first.
    EXPECT_EQ(ObjectPool::Spawn<MissileObject>("MissileType_01", {}), out[0]);
}

TEST_F(PoolTest, RecycleOfAnUnpooledNameOrSpawnFromAMissingPoolChangesNothing) {
    engine::Node* stranger = engine::Node::create("MissileType_99");
    ObjectPool::Recycle(stranger);
    engine::Node* sameName = engine::Node::create("MissileType_01"); // named like a pool, never handed out
    ObjectPool::Recycle(sameName);
    // A null parent shows that neither node was moved under the pool's holder. A matching name is
    // not enough; the object must have been handed out by the pool.
    EXPECT_EQ(stranger->parent(), nullptr);
    EXPECT_EQ(sameName->parent(), nullptr);
    EXPECT_EQ(pool->idleCount("MissileType_01"), 10u);
    EXPECT_EQ(ObjectPool::Spawn<MissileObject>("NoSuchPool", {}), nullptr);
    // Asking for the wrong element type gives none.
    EXPECT_EQ(ObjectPool::Spawn<UnitObject>("MissileType_01", {}), nullptr);
}

TEST_F(PoolTest, ARecycledObjectComesBackClean) {
    MissileObject* m = ResourceManager::getMissile(GameDef::MissileType_01, {0, -3, 0}, {0, 3, 0});
    ASSERT_NE(m, nullptr);
    engine::Node* n = m->node();
    // Added while the node is active, so the count stands at 1 before the missile is recycled.
    auto* counter = n->addComponent<EnableCounter>();
    engine::Node* parent = engine::Node::create("parent");
    // From here to the recycle, everything a user might leave behind is changed: parent, scale,
    // colour and missile flags.
    n->setParent(parent);
    n->setLocalScale(3, 3, 1);
    n->getComponent<engine::SpriteRenderer>()->color = {0, 0, 0, 0.5f};
    m->m_bNoDamageEffet = true;
    m->m_bounceCnt = 0;
    m->m_isDead = true;
    ObjectPool::Recycle(m);
    EXPECT_FALSE(n->activeInHierarchy());

    // Nine other idle entries go first.
    MissileObject* again = nullptr;
    // Taking one left nine idle, and the recycled missile joined the end of the queue, so the
    // tenth request returns it.
    for (int i = 0; i < 10; ++i)
        again = ResourceManager::getMissile(GameDef::MissileType_01, {1, -2, 0}, {1, 3, 0});
    ASSERT_EQ(again, m);
    EXPECT_EQ(n->parent(), nullptr);
    // Scale one again (a straight-up flight faces left, so x is mirrored).
    EXPECT_EQ(n->localScale(), (engine::Vec3{-1, 1, 1}));
    const engine::Color c = n->getComponent<engine::SpriteRenderer>()->color;
    // Red is back at 128 / 255, about 0.5, not at full white, and the half transparency is gone.
    EXPECT_NEAR(c.r, 0x80 / 255.0f, 1e-6f);
    EXPECT_EQ(c.a, 1);
    EXPECT_EQ(counter->enables, 2); // switched on again
    EXPECT_FALSE(m->m_bNoDamageEffet);
    EXPECT_FALSE(m->m_isDead);
    EXPECT_EQ(m->m_bounceCnt, GameDef::DEF_MISSILE_BOUNCE_CNT_MAX);
    // The new flight goes straight up from x 1, so any sideways shift would have to come from
    // something left over.
    EXPECT_EQ(n->position().x, 1);
    // Only the new flight moves it: the old routine ended when it was parked.
    EXPECT_NEAR(m->m_dir.y, 1, 1e-6f);
    EXPECT_EQ(m->m_dir.x, 0);
}

TEST_F(PoolTest, RecyclingParksAndEndsTheOldFlight) {
    MissileObject* m = ResourceManager::getMissile(GameDef::MissileType_01, {0, 0, 0}, {5, 0, 0});
    tick();
    ObjectPool::Recycle(m);
    EXPECT_FALSE(m->isRoutineRunning());
    // Ten ticks give a surviving routine the chance to pull the missile away from its parking
    // place.
    tick(10);
    EXPECT_EQ(m->node()->position(), (engine::Vec3{1000, 1000, 0}));
}

TEST_F(PoolTest, ClearAndClearTargetPoolsRecycleWhatIsInUse) {
    for (int i = 0; i < 3; ++i) ObjectPool::Spawn<MissileObject>("MissileType_01", {});
    for (int i = 0; i < 2; ++i) ObjectPool::Spawn<EffectBase>("EffectType_Damage_Common", {});
    // The list given to Clear names the pools to spare, so the three missiles stay out and both
    // effects go back. ClearTargetPools reads its list the other way round and recycles just the
    // pools named.
    ObjectPool::Clear({"MissileType_01"});
    EXPECT_EQ(pool->usingCount("MissileType_01"), 3u);
    EXPECT_EQ(pool->usingCount("EffectType_Damage_Common"), 0u);
    ObjectPool::ClearTargetPools({"MissileType_01"});
    EXPECT_EQ(pool->usingCount("MissileType_01"), 0u);
    EXPECT_EQ(pool->idleCount("MissileType_01"), 10u);
}

TEST_F(PoolTest, DynamicPoolsParkApartAndAreDestroyedTogether) {
    Prefab p = ResourceManager::loadPrefab("Prefabs/Effect/EffectType_Damage_02");
    ObjectPool::CreatePool<engine::Node>(p, 2, true);
    ObjectPool::CreatePool<engine::Node>(p, 1, true); // adds to the same pool
    EXPECT_EQ(pool->idleCount("EffectType_Damage_02"), 3u);
    // The list gains an entry for every CreatePool call, so one pool filled twice appears twice.
    // Code walking it must cope with the repeated name.
    EXPECT_EQ(pool->m_totalDynamicCreatedPoolNameList.size(), 2u);
    engine::Node* a = ObjectPool::Spawn<engine::Node>("EffectType_Damage_02", {});
    ASSERT_NE(a, nullptr);
    // The handle turns false once the node is destroyed, whereas the plain pointer must not be
    // read after that.
    engine::Handle<engine::Node> handle = a;
    ObjectPool::Recycle(a);
    EXPECT_EQ(a->parent()->name(), "PoolParentForDynamicCreatedObject");
    // One entry is now in use and two are parked, the recycled one among them because it went to
    // the back of the queue.
    ObjectPool::Spawn<engine::Node>("EffectType_Damage_02", {});
    ObjectPool::DestroyDynamicPools();
    tick();
    EXPECT_FALSE(handle);
    EXPECT_FALSE(pool->hasPool("EffectType_Damage_02"));
    EXPECT_TRUE(pool->m_totalDynamicCreatedPoolNameList.empty());
    EXPECT_TRUE(pool->hasPool("MissileType_01"));
}

TEST_F(PoolTest, AnEntryDestroyedElsewhereLeavesItsPoolConsistent) {
    MissileObject* m = ObjectPool::Spawn<MissileObject>("MissileType_01", {});
    engine::destroy(m->node());
    tick();
    EXPECT_EQ(pool->usingCount("MissileType_01"), 0u);
    EXPECT_EQ(pool->idleCount("MissileType_01"), 9u);
    // Nine entries are left for ten requests, so the last one also shows that the pool still grows
    // after losing a member.
    for (int i = 0; i < 10; ++i) EXPECT_NE(ObjectPool::Spawn<MissileObject>("MissileType_01", {}), nullptr);
}

TEST_F(PoolTest, PooledEffectsStartTheirParticlesAndOthersAreFreshInstances) {
    EffectBase* hit = ResourceManager::getEffect(GameDef::EffectType_Damage_Common, {1, 2, 0});
    ASSERT_NE(hit, nullptr);
    // Checked without a tick: getEffect itself must have started the particles.
    EXPECT_TRUE(hit->getComponent<engine::ParticleEmitter>()->isPlaying());
    EXPECT_EQ(hit->node()->position(), (engine::Vec3{1, 2, 0}));
    // This type has no pool at the start, so each request builds its own instance, and two can be
    // held at once.
    EffectBase* a = ResourceManager::getEffect(GameDef::EffectType_Damage_02, {0, 1, 0});
    EffectBase* b = ResourceManager::getEffect(GameDef::EffectType_Damage_02, {0, 1, 0});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->m_type, GameDef::EffectType_Damage_02);
    // The y angle is fixed, while x is only held to the range 0 to 359.
    EXPECT_EQ(a->node()->localEulerAngles().y, -82);
    EXPECT_GE(a->node()->localEulerAngles().x, 0);
    EXPECT_LE(a->node()->localEulerAngles().x, 359);
}
