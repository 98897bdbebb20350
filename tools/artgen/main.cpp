// artgen: builds every battle picture and template from the committed recipes.
//   artgen RECIPE_DIR ASSET_DIR SHEET_DIR WORK_DIR
// Pictures are drawn as SVG (kept in WORK_DIR), rasterised once and written as PNG under ASSET_DIR with
// the templates beside them; SHEET_DIR receives one contact sheet per family.
#include "engine/platform/sdl_gfx.h"
#include "tools/artgen/Build.h"

#include <algorithm>
#include <cstdio>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: artgen RECIPE_DIR ASSET_DIR SHEET_DIR WORK_DIR\n");
        return 2;
    }
    engine::installSdlMedia(); // only the picture decoder is needed here; a missing font does not matter
    if (!engine::imageDecoder()) {
        std::fprintf(stderr, "artgen: no picture decoder\n");
        return 1;
    }
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    artgen::BuildResult r =
        artgen::buildArt({argv[1], argv[2], argv[3], argv[4]}, *engine::imageDecoder(), threads);
    if (!r.ok) {
        std::fprintf(stderr, "artgen: %s\n", r.error.c_str());
        return 1;
    }
    std::printf("artgen: %zu pictures, %zu templates, %zu contact sheets\n", r.pictures, r.templates,
                r.sheets);
    return 0;
}
