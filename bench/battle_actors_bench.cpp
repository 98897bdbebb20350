// Battle actors under load.
//   PooledEffects/1000   1,000 hit effects taken from their (warm) pool and sent back, as one tick's burst
//   MovingObjects/3000   one world tick of 3,000 battlefield objects moving on the game clock, depth = height
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/MovingObj2D.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "core/GameManager.h"
#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

void BM_PooledEffects(benchmark::State& state) {
    const int n = int(state.range(0));
    engine::LogCapture quiet;
    registerActorLayoutComponents();
    engine::Node::create("ObjectPool")->addComponent<ObjectPool>();
    // The shipped hit effect once the battle art is built, else the small test template.
    Prefab hit = ResourceManager::loadPrefab("Prefabs/Effect/EffectType_Damage_Common");
    const bool shipped = bool(hit);
    if (!shipped) {
        engine::setAssetRootsForTests({std::string(MV_TEST_SOURCE_DIR) + "/tests/battle/actors/assets"});
        hit = ResourceManager::loadPrefab("Prefabs/Effect/EffectType_Damage_Common");
    }
    ObjectPool::CreatePool<EffectBase>(hit, n, false);
    std::vector<EffectBase*> out(size_t(n), nullptr);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            out[size_t(i)] = ResourceManager::getEffect(GameDef::EffectType_Damage_Common,
                                                        {float(i % 60) * 0.1f - 3, float(i / 60) * 0.1f, 0});
        for (EffectBase* e : out) ObjectPool::Recycle(e);
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.SetLabel(shipped ? "shipped art" : "test template");
    engine::world().clear();
    engine::setAssetRootsForTests({});
}
BENCHMARK(BM_PooledEffects)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_MovingObjects(benchmark::State& state) {
    const int n = int(state.range(0));
    GameManager::isPause = false;
    for (int i = 0; i < n; ++i) {
        engine::Node* node = engine::Node::create("mover");
        node->setLocalPosition(float(i % 60) * 0.1f - 3, float(i / 60) * 0.08f - 2, 0);
        auto* m = node->addComponent<MovingObj2D>();
        m->moveTo({float(i % 7) - 3, 10}, 0.01f, true, 0);
    }
    engine::world().tick(1.0f / 60);
    for (auto _ : state) engine::world().tick(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * n);
    engine::world().clear();
}
BENCHMARK(BM_MovingObjects)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
