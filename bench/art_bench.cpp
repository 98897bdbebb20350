// Battle art costs: drawing and rasterising every picture and template from the recipes (the build step),
// and loading every battle template and picture the way the game does at start.
#include "BattleAssetPaths.h"

#include "battle/actors/ActorLayoutTypes.h"
#include "engine/core/Assets.h"
#include "engine/layout/Layout.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/Sprite.h"
#include "tools/artgen/Build.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <set>

namespace {

void BM_BuildAllBattleArt(benchmark::State& state) {
    engine::installSdlMedia();
    const std::filesystem::path out = std::filesystem::temp_directory_path() / "mv_bench_art";
    for (auto _ : state) {
        std::filesystem::remove_all(out);
        artgen::BuildResult r =
            artgen::buildArt({MV_TEST_SOURCE_DIR "/tools/artgen/recipes", (out / "assets").string(),
                              (out / "sheets").string(), (out / "svg").string()},
                             *engine::imageDecoder(), 6);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        state.counters["pictures"] = double(r.pictures);
    }
    std::filesystem::remove_all(out);
}
BENCHMARK(BM_BuildAllBattleArt)->Unit(benchmark::kSecond)->Iterations(2);

// Every sprite path named in a template (renderers, images, particle pictures).
void collectSprites(const nlohmann::json& node, std::set<std::string>& out) {
    if (node.contains("components"))
        for (const auto& c : node["components"])
            if (c.contains("sprite") && c["sprite"].is_string()) out.insert(c["sprite"].get<std::string>());
    if (node.contains("children"))
        for (const auto& child : node["children"]) collectSprites(child, out);
}

// Pictures the battle does not load at start: the menu's stones and staff grades, and the backgrounds of
// other stages (a battle starts with one background and the current staff).
bool notAtBattleStart(const std::string& p) {
    return p.starts_with("Stone/") || p.starts_with("DevilStone/") ||
           (p.starts_with("Staff/") && p != "Staff/staff_51") ||
           (p.starts_with("Background/") && p != "Background/Normal/background0");
}

// Loads templates and pictures from scratch (caches dropped) each iteration.
void loadFromScratch(benchmark::State& state, const std::vector<std::string>& templates,
                     const std::set<std::string>& sprites) {
    std::string error;
    for (auto _ : state) {
        engine::Layout::clearCache();
        engine::clearSpriteCache();
        size_t loaded = 0;
        for (const std::string& t : templates) loaded += engine::Layout::load(t, error) ? 1 : 0;
        for (const std::string& s : sprites) loaded += engine::loadSprite(s) ? 1 : 0;
        if (loaded != templates.size() + sprites.size()) state.SkipWithError("an asset did not load");
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["templates"] = double(templates.size());
    state.counters["pictures"] = double(sprites.size());
    state.counters["atlas_pages"] = double(engine::spriteAtlasPageCount());
}

// What the battle loads at start: every battle template (units, bosses, heroes, missiles, effects, HP bar,
// damage number), every picture those templates draw, the battlefield, HUD, skill and book art, the stage's
// background and the staff (the top grade, the largest picture).
void BM_LoadBattleTemplatesAndAtlases(benchmark::State& state) {
    engine::installSdlMedia();
    registerActorLayoutComponents();
    engine::setAssetRootsForTests({});
    std::set<std::string> sprites;
    for (const std::string& p : battleassets::pictures())
        if (!notAtBattleStart(p)) sprites.insert(p);
    std::string error;
    for (const std::string& t : battleassets::templates()) {
        auto layout = engine::Layout::load(t, error);
        if (!layout) {
            state.SkipWithError(error.c_str());
            return;
        }
        collectSprites(layout->root(), sprites);
    }
    loadFromScratch(state, battleassets::templates(), sprites);
}
BENCHMARK(BM_LoadBattleTemplatesAndAtlases)->Unit(benchmark::kMillisecond);

// The rest: the menu's stones, every devil stone family, every staff grade and every background.
void BM_LoadMenuAndOtherStagePictures(benchmark::State& state) {
    engine::installSdlMedia();
    engine::setAssetRootsForTests({});
    std::set<std::string> sprites;
    for (const std::string& p : battleassets::pictures())
        if (notAtBattleStart(p)) sprites.insert(p);
    loadFromScratch(state, {}, sprites);
}
BENCHMARK(BM_LoadMenuAndOtherStagePictures)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
