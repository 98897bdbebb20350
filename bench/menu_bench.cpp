// Opening a menu popup: the handler (refresh of every line, the show with its pop-in) and the frame's
// layout of every canvas into the draw list, text included. The popup is closed again outside the timing.
#include <benchmark/benchmark.h>

#include <functional>

#include "app/InstallGame.h"
#include "battle/flow/menuArena.h"
#include "battle/flow/menuBoss.h"
#include "battle/flow/menuBossInfo.h"
#include "battle/flow/menuDugeon.h"
#include "battle/flow/menuHero.h"
#include "core/Scenes.h"
#include "data/DataManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/SceneRenderer.h"
#include "menu/sceneMenu.h"

namespace {

// The started game that all the popup benchmarks share. The prefs member is constructed before the
// constructor body runs, so the test store is in place before the game is installed and its scene
// loaded.
struct MenuScene {
    engine::ScopedTestPrefs prefs;
    sceneMenu* menu = nullptr;
    MenuScene() {
        engine::startPlatformServices(true);
        installGame();
        Scenes::loadScene("sceneGame");
        // Sixty ticks of 1/60 s give the scene one second of game time to start before its menu is
        // looked up.
        for (int i = 0; i < 60; ++i) engine::world().tick(1.0f / 60.0f);
        menu = sceneMenu::instance();
        GameData& r = DataManager::cur();
        // Written after the start-up ticks, straight into the current record, so that loading the
        // scene cannot replace these figures.
        r.lv = 29;
        r.coin = 1234567;
        r.ruby = 345;
        r.stageMax = 123;
        r.bossMax = 7;
        r.heroMax = 7;
        r.arenaMax = 4;
        DataManager::instance()->setSkillLv(0, 5);
    }
};

MenuScene& scene() {
    // Built on first use and never deleted, so no destructor runs at exit, when other statics may
    // already be gone. Any single benchmark can be run alone, since whichever comes first builds
    // the scene.
    static MenuScene* s = new MenuScene();
    return *s;
}

// Each round times the open call and one gathering of the draw list, then closes the popup with
// the clock paused. The popup function is asked only after the open call, and its node is handed
// to closePopup.
void openPopup(benchmark::State& state, const std::function<void(sceneMenu*)>& open,
               const std::function<engine::Node*(sceneMenu*)>& popup) {
    // Fetched before the loop, so the first benchmark's start-up of the game is not timed.
    sceneMenu* m = scene().menu;
    if (!m) {
        state.SkipWithError("the menu did not start");
        return;
    }
    for (auto _ : state) {
        open(m);
        engine::SceneRenderer::instance().collect();
        state.PauseTiming();
        m->closePopup(popup(m));
        // Reset by hand so that each open begins with the flag saying that no popup is showing.
        m->m_bShowPopup = false;
        // A frame between opens, so the pop-in tweens play out as they would in the game.
        engine::tweens().killAll();
        engine::world().tick(1.0f / 60.0f);
        // Gathers the closed state untimed, so the layout work caused by closing is not charged to
        // the next open.
        engine::SceneRenderer::instance().collect();
        state.ResumeTiming();
    }
}

void BM_OpenDugeon(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuDugeon(); },
        [](sceneMenu* m) { return m->m_dugeon->menuDugeon.get(); });
}
void BM_OpenBoss(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuBoss(); },
        [](sceneMenu* m) { return m->m_boss->menuBoss.get(); });
}
void BM_OpenBossInfo(benchmark::State& s) {
    openPopup(
        s,
        [](sceneMenu* m) {
            // Calls the refresh and the show directly, where the other benchmarks go through a
            // click handler of the menu.
            m->m_bossInfo->refreshPopupBossInfo();
            m->m_bossInfo->show();
        },
        [](sceneMenu* m) { return m->m_bossInfo->menuBossInfo.get(); });
}
void BM_OpenHero(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuHero(); },
        [](sceneMenu* m) { return m->m_hero->menuHero.get(); });
}
void BM_OpenArena(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuArena(); },
        [](sceneMenu* m) { return m->m_arena->menuArena.get(); });
}
void BM_OpenWeapon(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuWeapon(); }, [](sceneMenu* m) { return m->menuWeapon.get(); });
}
void BM_OpenSkill(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuSkill(); }, [](sceneMenu* m) { return m->menuSkill.get(); });
}
void BM_OpenSetup(benchmark::State& s) {
    openPopup(
        s, [](sceneMenu* m) { m->onClickMenuSetup(); }, [](sceneMenu* m) { return m->menuSetup.get(); });
}

BENCHMARK(BM_OpenDugeon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBoss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenBossInfo)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenHero)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenArena)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenWeapon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSkill)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSetup)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
