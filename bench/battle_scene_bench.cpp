// Drawing one frame of a normal battle in full swing (units walking, missiles and their trails, pickups,
// damage numbers, the HUD and the battlefield art): gathering the draw list and rasterising it with the
// headless software renderer, and with SDL's renderer into an offscreen picture (the renderer a window
// falls back to without a GPU). The battle itself is the whole game's main scene, entered as the menu does.
#include <benchmark/benchmark.h>

#include "app/InstallGame.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameManager.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/SceneRenderer.h"

using namespace engine;

namespace {

// The main scene with a stage-119 battle running and the finger held on the field for two seconds.
class Battle {
public:
    Battle() {
        startPlatformServices(true);
        installGame();
        Scenes::loadScene("sceneGame");
        world().tick(1.0f / 60.0f);
        GameData& r = DataManager::cur();
        // A young hero at a late stage: the units stand up to the shots, so the field stays full.
        r.lv = 1;
        r.stageCur = 118;
        r.lvWeapon = 14;
        r.skillOpenCur = 2;
        for (int i = 0; i < 6; ++i) DataManager::instance()->setSkillLv(i, 6 - i);
        GameManager::gameType = GameDef::GameType_Normal;
        GameManager::instance()->gameStart();
        sceneManager::instance()->gotoGame();
        InputEvent down;
        down.type = InputEvent::Type::PointerDown;
        down.position = {360, 520};
        Input::queue(down);
        for (int i = 0; i < 120; ++i) {
            // Keep the mana up so the finger keeps firing.
            DataManager::cur().mpCur = DataManager::cur().mpMax;
            world().tick(1.0f / 60.0f);
        }
    }
    ~Battle() { world().clear(); }

    LogCapture log;
    ScopedTestPrefs prefs;
};

void BM_BattleFrameSoftware(benchmark::State& state) {
    Battle battle;
    SceneRenderer& r = SceneRenderer::instance();
    SoftwareRenderer& sw = r.software();
    auto frame = [&] {
        r.collect();
        sw.beginFrame(720, 1280, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(sw);
        benchmark::DoNotOptimize(sw.target().pixels.data());
    };
    frame(); // the first frame decodes the pictures
    for (auto _ : state) frame();
    state.counters["quads"] = double(r.drawList().itemCount());
    state.counters["batches"] = r.drawList().lastBatchCount();
    state.counters["units"] = double(UnitManager::instance()->getLiveEnermyCnt());
    state.counters["missiles"] = double(UnitManager::instance()->m_arrMissileList.size());
}
BENCHMARK(BM_BattleFrameSoftware)->Unit(benchmark::kMillisecond);

// Arg 1: what a window without a GPU does (our blitter draws the frame, one texture to the renderer);
// 0: the renderer draws every piece itself, straight quads as rectangle copies (how a GPU renderer is fed).
void BM_BattleFrameSdlSoftwareRenderer(benchmark::State& state) {
    Battle battle;
    auto device = SdlRenderDevice::offscreen(720, 1280);
    if (!device || !device->ok()) {
        state.SkipWithError("no SDL software renderer");
        return;
    }
    device->setFrameBlitter(state.range(0) != 0);
    SceneRenderer& r = SceneRenderer::instance();
    auto frame = [&] {
        r.collect();
        device->beginFrame(720, 1280, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(*device);
        device->endFrame();
    };
    frame(); // the first frame decodes the pictures and makes the renderer's textures
    for (auto _ : state) frame();
    state.counters["quads"] = double(r.drawList().itemCount());
    state.counters["batches"] = r.drawList().lastBatchCount();
}
BENCHMARK(BM_BattleFrameSdlSoftwareRenderer)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// Gathering the frame's draw list alone (what both renderers above start with).
void BM_BattleFrameCollect(benchmark::State& state) {
    Battle battle;
    SceneRenderer& r = SceneRenderer::instance();
    for (auto _ : state) {
        r.collect();
        benchmark::DoNotOptimize(r.drawList().itemCount());
    }
}
BENCHMARK(BM_BattleFrameCollect)->Unit(benchmark::kMillisecond);

// The battle's own tick (every unit, missile, pickup, the HUD refreshes and the input) without drawing.
void BM_BattleTick(benchmark::State& state) {
    Battle battle;
    for (auto _ : state) {
        DataManager::cur().mpCur = DataManager::cur().mpMax;
        world().tick(1.0f / 60.0f);
    }
}
BENCHMARK(BM_BattleTick)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
