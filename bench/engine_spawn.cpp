// Spawning and removal: thousands of short-lived objects through one tick each, as the battle makes them.
//   Destroy/N          N nodes, each with a sprite, an animator and a collider, destroyed in one tick
//   SpawnAndDestroy/N  N three-node template instances spawned in one tick and destroyed in the next
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

using namespace engine;

namespace {

SpriteRef dotSprite() {
    // Made on the first call and shared by every node after that, so later calls create no further
    // sprite.
    static SpriteRef s = makeSprite("dot", Bitmap(8, 8, {255, 255, 255, 255}));
    return s;
}

void BM_Destroy(benchmark::State& state) {
    const int n = int(state.range(0));
    std::vector<Node*> nodes;
    AnimClip idle;
    idle.name = "idle";
    idle.loop = true;
    for (auto _ : state) {
        state.PauseTiming();
        // The pointers left from the previous round belong to destroyed nodes, so they are dropped
        // before the list is filled again.
        nodes.clear();
        for (int i = 0; i < n; ++i) {
            Node* node = Node::create("unit");
            // Rows of 100, spaced 0.3: i = 250 stands at (15, 0.6). Circles of radius 0.1
            // therefore do not touch, and contacts stay out of the measurement.
            node->setLocalPosition(float(i % 100) * 0.3f, float(i / 100) * 0.3f);
            node->addComponent<SpriteRenderer>()->setSprite(dotSprite());
            node->addComponent<Animator>()->states.push_back(idle);
            node->addComponent<CircleCollider>()->radius = 0.1f;
            nodes.push_back(node);
        }
        // The new nodes get their first tick while the clock is paused, so start-up work is not
        // counted as removal.
        world().tick();
        state.ResumeTiming();
        for (Node* node : nodes) destroy(node);
        // Timed together with the destroy calls, so any removal work left for the tick is counted
        // too.
        world().tick();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Destroy)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

const char* kUnitTemplate = R"({ "root": { "name": "Unit", "tag": "Unit",
  "components": [ { "type": "SpriteRenderer" }, { "type": "CircleCollider", "radius": 0.2 },
                  { "type": "Animator", "default": "walk",
                    "states": [ { "name": "walk", "loop": true, "duration": 0.5 },
                                { "name": "die", "duration": 0.3, "next": "walk" } ] } ],
  "children": [ { "name": "Shadow", "position": [0, -0.2], "components": [ { "type": "SpriteRenderer" } ] },
                { "name": "HpBar", "position": [0, 0.4], "components": [ { "type": "SpriteRenderer" } ] } ] } })";

void BM_SpawnAndDestroy(benchmark::State& state) {
    const int n = int(state.range(0));
    std::string error;
    // Parsed once, outside the loop, so the figures cover instantiation and not the reading of the
    // template text.
    auto layout = Layout::parse(kUnitTemplate, "Prefabs/Unit", error);
    if (!layout) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<Node*> nodes;
    nodes.reserve(size_t(n));
    for (auto _ : state) {
        nodes.clear();
        for (int i = 0; i < n; ++i) {
            Node* node = layout->instantiate(nullptr, nullptr, error);
            // With a spacing of 0.5 and a radius of 0.2, neighbouring circles keep a gap of 0.1.
            node->setLocalPosition(float(i % 100) * 0.5f, float(i / 100) * 0.5f); // apart: no contacts
            nodes.push_back(node);
        }
        // Inside the timing, unlike the first tick in BM_Destroy: starting the instances is part
        // of the spawning cost.
        world().tick();
        for (Node* node : nodes) destroy(node);
        world().tick();
    }
    // Counts template instances, not nodes: 1,000 items are 3,000 nodes.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SpawnAndDestroy)->Arg(1000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
