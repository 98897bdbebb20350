/*
 * Times three engine paths: a world tick over 10,000 behaviours, one advance of 1,000 looping
 * tween sequences, and a 40 KB string write to the key-value store. The first two fill the
 * process-wide world and tween list, so each empties them again before it returns. The store
 * benchmark writes inside a temporary directory of its own.
 */
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// A behaviour with a little per-tick work, like a unit's depth update.
class Mover : public engine::Behaviour {
public:
    void tick() override {
        engine::Vec3 p = node()->localPosition();
        p.z = p.y;
        p.x += 0.001f;
        node()->setLocalPosition(p);
    }
};

void BM_TickTenThousandBehaviours(benchmark::State& state) {
    for (int i = 0; i < 10000; ++i) engine::Node::create("unit")->addComponent<Mover>();
    engine::world().tick(); // starts them
    for (auto _ : state) engine::world().tick();
    engine::world().clear();
}
BENCHMARK(BM_TickTenThousandBehaviours)->Unit(benchmark::kMicrosecond);

void BM_ThousandTweens(benchmark::State& state) {
    std::vector<engine::Node*> nodes;
    for (int i = 0; i < 1000; ++i) {
        engine::Node* n = engine::Node::create("t");
        engine::sequence()
            .append(engine::scaleTo(n, 1.07f, 0.1f))
            .append(engine::rotateLocalTo(n, {0, 0, -359}, 1.0f))
            .setLoops(-1, engine::LoopType::Yoyo);
        nodes.push_back(n);
    }
    for (auto _ : state) engine::tweens().advance(1.0f / 60.0f);
    // The tweens go before the nodes they animate, and the zero-length advance passes no animation
    // time.
    engine::tweens().killAll();
    engine::tweens().advance(0);
    engine::world().clear();
}
BENCHMARK(BM_ThousandTweens)->Unit(benchmark::kMicrosecond);

void BM_KeyValueWrite40KB(benchmark::State& state) {
    engine::TempDir dir;
    engine::KeyValueStore kv(dir.path() / "prefs.sqlite");
    std::string text(40 * 1024, 'A');
    int i = 0;
    for (auto _ : state) {
        ++i;
        // Varies the text between writes: i = 27 puts 'B' at index 27, while i = 26 writes 'A'
        // over 'A' and changes nothing.
        text[static_cast<size_t>(i % 1000)] = static_cast<char>('A' + i % 26);
        if (!kv.setString("GameData", text)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_KeyValueWrite40KB)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
