// The real game as the balance simulator runs it: the program's headless loop over the shipped scene,
// templates and art, with the simulator's player. Figures per 60 Hz tick.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/SimPolicy.h"
#include "app/StartGame.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/UnitManager.h"
#include "bench/BouncingShots.h"
#include "core/GameManager.h"
#include "engine/core/App.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Backend.h"
#include "engine/ui/SceneRenderer.h"

namespace {

// A new player's game started as `manavolley sim` starts it, played by the policy until it is in a
// normal stage.
struct SimGame {
    engine::TempDir dir;
    engine::LogCapture log;
    std::unique_ptr<engine::Backend> backend = engine::createBackend(true);
    std::unique_ptr<engine::App> app;
    SimPolicy policy;
    bool act = true;

    SimGame() {
        engine::AppOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = dir.path().string();
        o.lang = engine::SystemLanguage::English;
        o.clockStart = 639028224000000000LL;
        app = std::make_unique<engine::App>(o, *backend);
        if (app->init() || startGame(*app)) return;
        app->setBeforeTick([this](int64_t) {
            if (act) policy.act();
        });
        // Three game minutes: the side modes tried, then normal stages.
        for (int i = 0; i < 3 * 60 * 60; ++i) app->tickOnce();
        for (int i = 0; i < 60 * 60 && !inNormalStage(); ++i) app->tickOnce();
    }
    ~SimGame() { engine::world().clear(); }
    static bool inNormalStage() {
        return GameManager::currentGameState == GameManager::GameState::Playing &&
               GameManager::gameType == GameDef::GameType_Normal;
    }
};

void BM_SimulatorTick(benchmark::State& state) {
    SimGame game;
    if (!SimGame::inNormalStage()) return state.SkipWithError("the player never reached a normal stage");
    int64_t ticks = 0;
    for (auto _ : state) {
        game.app->tickOnce();
        ++ticks;
    }
    // Game seconds per real second, one core.
    state.counters["x_real_time"] = benchmark::Counter(double(ticks) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SimulatorTick)->Unit(benchmark::kMicrosecond)->MinTime(3);

// The battle of the real game with 1,000 units and 3,000 basic shots that bounce off every wall and pass
// through units, so all stay in flight; nobody fires or dies.
struct StressScene : SimGame {
    StressScene() {
        act = false;
        UnitManager* units = UnitManager::instance();
        if (!units || !inNormalStage()) return;
        for (int i = 0; i < 1000; ++i)
            if (UnitObject* u = ResourceManager::getUnitNormal(0)) {
                u->m_limitX = GameDef::DEF_LIMIT_UNIT_X;
                u->setHP(1e300);
                units->m_arrUnitList.emplace_back(u);
            }
        addBouncingShots(*units);
        for (auto& h : units->m_arrUnitList)
            if (UnitObject* u = h.get()) u->setHP(1e300);
        app->tickOnce();
    }
    bool ready() const {
        const UnitManager* units = UnitManager::instance();
        return units && units->m_arrUnitList.size() >= 1000 && units->m_arrMissileList.size() >= 3000;
    }
};

void BM_StressSceneTick(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready()) return state.SkipWithError("the stress scene did not fill");
    for (auto _ : state) scene.app->tickOnce();
    state.counters["units"] = double(UnitManager::instance()->m_arrUnitList.size());
    state.counters["missiles"] = double(UnitManager::instance()->m_arrMissileList.size());
}
BENCHMARK(BM_StressSceneTick)->Unit(benchmark::kMillisecond);

void BM_StressSceneDrawList(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready()) return state.SkipWithError("the stress scene did not fill");
    engine::SceneRenderer& r = engine::SceneRenderer::instance();
    for (auto _ : state) r.collect();
    state.counters["quads"] = double(r.drawList().itemCount());
}
BENCHMARK(BM_StressSceneDrawList)->Unit(benchmark::kMillisecond);

// The same gathering as a played frame has it: after a tick, so every walking unit's rig and every shot
// has moved and their world matrices are made again while drawing. The tick itself is not timed.
void BM_StressSceneDrawListAfterTick(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready()) return state.SkipWithError("the stress scene did not fill");
    engine::SceneRenderer& r = engine::SceneRenderer::instance();
    for (auto _ : state) {
        state.PauseTiming();
        scene.app->tickOnce();
        state.ResumeTiming();
        r.collect();
    }
    state.counters["quads"] = double(r.drawList().itemCount());
}
BENCHMARK(BM_StressSceneDrawListAfterTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
