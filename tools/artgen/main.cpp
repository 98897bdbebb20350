// artgen: builds every battle picture and template from the committed recipes.
//   artgen RECIPE_DIR ASSET_DIR SHEET_DIR WORK_DIR
// Pictures are drawn as SVG (kept in WORK_DIR), rasterised once and written as PNG under ASSET_DIR with
// the templates beside them; SHEET_DIR receives one contact sheet per family.
#include "engine/platform/sdl_gfx.h"
#include "engine/render/Bitmap.h"
#include "engine/render/Sprite.h"
#include "tools/artgen/Art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace artgen;

namespace {

bool writeText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << text;
    return bool(out);
}

// Draws `src` into `dst` with its top-left at (x, y), shrunk by an integer box filter to fit `fit` pixels.
void compose(engine::Bitmap& dst, const engine::Bitmap& src, int cx, int cy, int fit) {
    int k = 1;
    while (src.width / k > fit || src.height / k > fit) ++k;
    const int w = src.width / k, h = src.height / k;
    const int ox = cx + (fit - w) / 2, oy = cy + (fit - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    const engine::Rgba8& p = src.at(x * k + i, y * k + j);
                    double pa = p.a / 255.0;
                    r += p.r * pa, g += p.g * pa, b += p.b * pa, a += pa;
                }
            const double n = double(k * k);
            a /= n;
            const int tx = ox + x, ty = oy + y;
            if (a <= 0 || tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            engine::Rgba8& d = dst.at(tx, ty);
            auto blend = [&](uint8_t dc, double sc) { return uint8_t(std::lround(sc / n + dc * (1 - a))); };
            d = {blend(d.r, r), blend(d.g, g), blend(d.b, b), 255};
        }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: artgen RECIPE_DIR ASSET_DIR SHEET_DIR WORK_DIR\n");
        return 2;
    }
    const std::string recipes = argv[1];
    const fs::path assets = argv[2], sheets = argv[3], work = argv[4];
    Output out;
    try {
        makeUnits(recipes, out);
        makeDragons(recipes, out);
        makeHeroes(recipes, out);
        makeArena(recipes, out);
        makeMissiles(recipes, out);
        makeEffects(recipes, out);
        makeStaffs(recipes, out);
        makeStones(recipes, out);
        makeDevilStones(recipes, out);
        makeBackgrounds(recipes, out);
        makeBattlefield(recipes, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "artgen: %s\n", e.what());
        return 1;
    }
    std::string mediaError = engine::installSdlMedia();
    (void)mediaError; // only the picture decoder is needed here; a missing font does not matter
    engine::ImageDecoder* decoder = engine::imageDecoder();

    // Every drawing, shipped or sheet-only, rasterised on a few threads.
    struct Job {
        std::string key;
        const std::string* svg;
        bool shipped;
        engine::Bitmap image;
    };
    std::vector<Job> jobs;
    for (const auto& [path, svg] : out.pictures) jobs.push_back({path, &svg, true, {}});
    for (const auto& [key, svg] : out.sheetPictures) jobs.push_back({key, &svg, false, {}});
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex logMutex;
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            Job& job = jobs[i];
            std::string name = job.key;
            std::replace(name.begin(), name.end(), '#', '_');
            const fs::path svgFile = work / (name + ".svg");
            std::string error;
            int nw = 0, nh = 0;
            bool ok = writeText(svgFile, *job.svg) && decoder &&
                      decoder->decode(svgFile, 1.0f, job.image, nw, nh, error);
            if (ok && job.shipped) {
                const fs::path png = assets / (job.key + ".png");
                std::error_code ec;
                fs::create_directories(png.parent_path(), ec);
                ok = engine::writePng(job.image, png.string());
            }
            if (!ok) {
                std::lock_guard lock(logMutex);
                std::fprintf(stderr, "artgen: %s: cannot rasterise: %s\n", job.key.c_str(), error.c_str());
                failed = true;
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();
    if (failed) return 1;

    for (const auto& [path, layout] : out.templates)
        if (!writeText(assets / (path + ".json"), layout.dump(1) + "\n")) {
            std::fprintf(stderr, "artgen: cannot write the template %s\n", path.c_str());
            return 1;
        }

    std::map<std::string, const engine::Bitmap*> images;
    for (const Job& j : jobs) images[j.key] = &j.image;
    std::error_code ec;
    fs::create_directories(sheets, ec);
    for (const Sheet& s : out.sheets) {
        const int cols = std::max(1, std::min<int>(s.columns, int(s.cells.size())));
        const int rows = std::max<int>(1, (int(s.cells.size()) + cols - 1) / cols);
        engine::Bitmap sheet(cols * s.cell, rows * s.cell);
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const bool odd = ((x / s.cell) + (y / s.cell)) % 2;
                const double t = double(y % s.cell) / s.cell;
                sheet.at(x, y) = {uint8_t(27 + 14 * t + (odd ? 6 : 0)), uint8_t(31 + 8 * t + (odd ? 5 : 0)),
                                  uint8_t(59 + 40 * t + (odd ? 8 : 0)), 255};
            }
        for (size_t i = 0; i < s.cells.size(); ++i) {
            auto it = images.find(s.cells[i].picture);
            if (it == images.end()) {
                std::fprintf(stderr, "artgen: sheet %s names an unknown picture %s\n", s.name.c_str(),
                             s.cells[i].picture.c_str());
                return 1;
            }
            compose(sheet, *it->second, int(i % cols) * s.cell, int(i / cols) * s.cell, s.cell);
        }
        if (!engine::writePng(sheet, (sheets / (s.name + ".png")).string())) return 1;
    }
    std::printf("artgen: %zu pictures, %zu templates, %zu contact sheets\n", out.pictures.size(),
                out.templates.size(), out.sheets.size());
    return 0;
}
