// A warm pool allocates nothing: pooled hit and death effects and basic missiles spawned, flown, finished
// and recycled frame after frame, with the camera shaking, allocate no more than the engine's own empty
// frames do. This binary counts every operator new.
#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "balance/LevelManager.h"
#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/sdl_gfx.h"
#include "tests/balance/BalanceFixture.h"
#include "tests/support/CountingAllocator.h"
#include "tests/support/GameReset.h"

TEST(WarmPool, SpawningFlyingAndRecyclingAllocateNothing) {
    CleanGame clean;
    ASSERT_EQ(engine::startPlatformServices(true), "");
    DataManager data;
    ASSERT_TRUE(DataManager::setCur(GameData()));
    LevelManager level(levelTableWith({}));
    // The basic missile here has no collider: the engine's contact bookkeeping is measured on its own.
    const std::string dir = std::string(MV_TEST_SOURCE_DIR) + "/tests/battle/actors/";
    engine::setAssetRootsForTests({dir + "assets_alloc", dir + "assets"});
    registerActorLayoutComponents();
    GameManager::isPause = false;
    engine::Node::create("ObjectPool")->addComponent<ObjectPool>();
    engine::Node::create("Main Camera")->addComponent<CarmeraShake>();
    ResourceManager::createPool();

    std::vector<MissileObject*> flying;
    flying.reserve(64);
    auto frame = [&](int f) {
        for (int i = 0; i < 6; ++i) {
            const float x = float((f + i) % 7) - 3;
            ResourceManager::getEffect(GameDef::EffectType_Damage_Common, {x, 0, 0});
            ResourceManager::getEffect(
                i % 2 ? GameDef::EffectType_EnermyDie : GameDef::EffectType_CoinBallExplosion, {x, 1, 0});
        }
        for (int i = 0; i < 2; ++i) {
            MissileObject* m =
                ResourceManager::getMissile(GameDef::MissileType_01, {0, -3, 0}, {float(i) - 0.5f, 3, 0});
            if (m) flying.push_back(m);
        }
        engine::world().tick(1.0f / 60);
        for (size_t i = 0; i < flying.size();) {
            MissileObject* m = flying[i];
            if (m->m_isDead || m->node()->position().y > 2) {
                m->hitWall("WallTop"); // a contact that shakes the camera
                ObjectPool::Recycle(m);
                flying[i] = flying.back();
                flying.pop_back();
            } else {
                ++i;
            }
        }
    };
    for (int f = 0; f < 1200; ++f) frame(f); // warm up: the pools and buffers reach their size
    constexpr int kFrames = 300;
    long before = allocationCount();
    ASSERT_GT(before, 0);
    for (int f = 0; f < kFrames; ++f) frame(1200 + f);
    const long busy = allocationCount() - before;
    // What the engine allocates in as many frames by itself (once the effects in flight have ended) is
    // not the battle's doing.
    for (int f = 0; f < 120; ++f) engine::world().tick(1.0f / 60);
    before = allocationCount();
    for (int f = 0; f < kFrames; ++f) engine::world().tick(1.0f / 60);
    EXPECT_EQ(busy, allocationCount() - before);
    ObjectPool* pool = ObjectPool::instance();
    EXPECT_GT(pool->idleCount("EffectType_Damage_Common") + pool->usingCount("EffectType_Damage_Common"),
              10u);
    engine::setAssetRootsForTests({});
}
