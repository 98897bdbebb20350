// The real game as the balance simulator runs it: the program's headless loop over the shipped scene,
// templates and art, with the simulator's player and its store. Figures per 60 Hz tick.
//
// BM_SimulatorTickLate plays on from a record stored by a long run (as `manavolley sim --continue` does):
//   manavolley sim --hours 100 --out DIR --no-plot
//   MV_SIM_RECORD=DIR/seed-1/data/prefs.sqlite bench_sim --benchmark_filter=Late
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/SimPolicy.h"
#include "app/StartGame.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/UnitManager.h"
#include "bench/BouncingShots.h"
#include "core/GameManager.h"
#include "data/GameData.h"
#include "data/save/SaveText.h"
#include "engine/core/App.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/platform/Backend.h"
#include "engine/ui/SceneRenderer.h"

namespace {

constexpr int64_t kSimClockStart = 639028224000000000LL;

// A game started as `manavolley sim` starts it: a new player, or the player of a stored record (the
// clock going on from its last save), played by the policy for `minutes` of game time and then until it
// is in a normal stage.
struct SimGame {
    engine::TempDir dir;
    engine::LogCapture log;
    std::unique_ptr<engine::Backend> backend = engine::createBackend(true);
    std::unique_ptr<engine::App> app;
    SimPolicy policy;
    bool act = true;

    // `simulator`: the simulator's settings (its store, particles without motion); else the game's.
    explicit SimGame(const std::filesystem::path& record = {}, int minutes = 3, bool simulator = true) {
        int64_t clockStart = kSimClockStart;
        if (!record.empty()) {
            std::error_code ec;
            std::filesystem::copy_file(record, dir.path() / engine::kPrefsFileName, ec);
            const engine::KeyValueStore store(dir.path() / engine::kPrefsFileName);
            GameData stored;
            if (ec || !store.isOpen() || !decodeSaveText(store.getString("GameData"), stored)) return;
            clockStart = std::max(clockStart, stored.lastSaveTime);
        }
        engine::setStoreDurability(simulator ? engine::StoreDurability::ProcessCrash
                                             : engine::StoreDurability::PowerLoss);
        engine::ParticleEmitter::setLifetimesOnly(simulator);
        engine::AppOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = dir.path().string();
        o.lang = engine::SystemLanguage::English;
        o.clockStart = clockStart;
        app = std::make_unique<engine::App>(o, *backend);
        if (app->init() || startGame(*app)) return;
        app->setBeforeTick([this](int64_t) {
            if (act) policy.act();
        });
        // A new player: the side modes tried, then normal stages.
        for (int i = 0; i < minutes * 60 * 60; ++i) app->tickOnce();
        for (int i = 0; i < 60 * 60 && !inNormalStage(); ++i) app->tickOnce();
    }
    ~SimGame() { engine::world().clear(); }
    static bool inNormalStage() {
        return GameManager::currentGameState == GameManager::GameState::Playing &&
               GameManager::gameType == GameDef::GameType_Normal;
    }
};

// The game of the running benchmark, made before its timing starts (so a profile of the benchmark
// function holds only the measured ticks).
std::unique_ptr<SimGame> g_game;

void newPlayer(const benchmark::State&) {
    g_game = std::make_unique<SimGame>();
}

void storedPlayer(const benchmark::State&) {
    const char* record = std::getenv("MV_SIM_RECORD");
    if (record && *record) g_game = std::make_unique<SimGame>(record, 1);
}

void endGame(const benchmark::State&) {
    g_game.reset();
}

void timeTicks(benchmark::State& state) {
    if (!g_game || !SimGame::inNormalStage())
        return state.SkipWithError("the player never reached a normal stage");
    int64_t ticks = 0;
    for (auto _ : state) {
        g_game->app->tickOnce();
        ++ticks;
    }
    // Game seconds per real second, one core.
    state.counters["x_real_time"] = benchmark::Counter(double(ticks) / 60.0, benchmark::Counter::kIsRate);
    if (GameManager* gm = GameManager::instance())
        state.counters["stage"] = double(gm->getStageByGameType() + 1);
}

// A new player's normal stages after three minutes of play.
void BM_SimulatorTick(benchmark::State& state) {
    timeTicks(state);
}
BENCHMARK(BM_SimulatorTick)->Unit(benchmark::kMicrosecond)->MinTime(3)->Setup(newPlayer)->Teardown(endGame);

// The normal stages late in a long run: the record of MV_SIM_RECORD played on for a minute first.
void BM_SimulatorTickLate(benchmark::State& state) {
    if (!g_game) return state.SkipWithError("MV_SIM_RECORD names no stored record of a simulated run");
    timeTicks(state);
}
BENCHMARK(BM_SimulatorTickLate)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(3)
    ->Setup(storedPlayer)
    ->Teardown(endGame);

// The battle of the real game with 1,000 units and 3,000 basic shots that bounce off every wall and pass
// through units, so all stay in flight; nobody fires or dies.
struct StressScene : SimGame {
    StressScene() : SimGame({}, 3, false) {
        // A stage may just have been won, its battle paused until the next one starts: played on until a
        // battle runs, so the timed frames are a played battle's and not a still one's.
        for (int i = 0; i < 60 * 60 && (!inNormalStage() || GameManager::isPause); ++i) app->tickOnce();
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
    // Still a running battle once the timing is over: filled, in a normal stage and not paused (a pause
    // stops every unit and shot, so its ticks and drawings cost next to nothing and would pass for fast
    // frames).
    bool stillPlaying() const { return ready() && inNormalStage() && !GameManager::isPause; }
};

// Ends a stress run whose battle stopped while it was timed.
bool checkStillPlaying(benchmark::State& state, const StressScene& scene) {
    if (scene.stillPlaying()) return true;
    state.SkipWithError("the stress battle stopped (paused, left or emptied) while it was timed");
    return false;
}

// Every unit and every shot draws at least one picture: a list with fewer was not drawn from the battle.
bool checkDrewBattle(benchmark::State& state, const engine::SceneRenderer& r) {
    const UnitManager* units = UnitManager::instance();
    const size_t least = units ? units->m_arrUnitList.size() + units->m_arrMissileList.size() : 0;
    if (r.drawList().itemCount() >= least) return true;
    state.SkipWithError("the draw list holds fewer pictures than the battle has units and shots");
    return false;
}

void BM_StressSceneTick(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready()) return state.SkipWithError("the stress scene did not fill");
    for (auto _ : state) scene.app->tickOnce();
    if (!checkStillPlaying(state, scene)) return;
    state.counters["units"] = double(UnitManager::instance()->m_arrUnitList.size());
    state.counters["missiles"] = double(UnitManager::instance()->m_arrMissileList.size());
}
BENCHMARK(BM_StressSceneTick)->Unit(benchmark::kMillisecond);

void BM_StressSceneDrawList(benchmark::State& state) {
    StressScene scene;
    if (!scene.ready()) return state.SkipWithError("the stress scene did not fill");
    engine::SceneRenderer& r = engine::SceneRenderer::instance();
    for (auto _ : state) r.collect();
    if (!checkStillPlaying(state, scene) || !checkDrewBattle(state, r)) return;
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
    if (!checkStillPlaying(state, scene) || !checkDrewBattle(state, r)) return;
    state.counters["quads"] = double(r.drawList().itemCount());
}
BENCHMARK(BM_StressSceneDrawListAfterTick)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
