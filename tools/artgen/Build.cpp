/*
 * Turns the recipes into finished files in stages that depend on each other. The family makers
 * fill one Output with SVG text, templates and sheet lists; worker threads rasterise the drawings,
 * trim some and write the shipped ones as PNG. Only after the threads are joined are the trim
 * offsets applied to the templates, since they come from the rasterised pixels. Mock-ups and
 * contact sheets are then composed from the same bitmaps in memory. The first stage that fails
 * ends the build, and files already written stay where they are.
 */
#include "tools/artgen/Build.h"

#include "engine/render/Bitmap.h"
#include "tools/artgen/Art.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace artgen {

namespace fs = std::filesystem;

namespace {

// A folder that could not be created is not reported by itself: the stream then fails to open and
// the result is false.
bool writeText(const fs::path& file, const std::string& text) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary);
    out << text;
    return bool(out);
}

// Draws `src` into `dst` with its top-left at (x, y), shrunk by an integer box filter to fit `fit` pixels.
void compose(engine::Bitmap& dst, const engine::Bitmap& src, int cx, int cy, int fit) {
    // Finds the smallest whole divisor that makes both sides fit, and never enlarges. A 300x200
    // picture in a 128 square gets k = 3 and becomes 100x66, centred with margins of 14 and 31;
    // the two source rows left over at the bottom are dropped.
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
                    // Colours are weighted by their alpha, so the hidden colour of clear pixels
                    // does not bleed into the edges.
                    double pa = p.a / 255.0;
                    r += p.r * pa, g += p.g * pa, b += p.b * pa, a += pa;
                }
            const double n = double(k * k);
            a /= n;
            const int tx = ox + x, ty = oy + y;
            if (a <= 0 || tx < 0 || ty < 0 || tx >= dst.width || ty >= dst.height) continue;
            engine::Rgba8& d = dst.at(tx, ty);
            // The sum already carries the alpha, so it is only divided by n and added to what
            // shows through. One opaque white pixel in a 2x2 box over a value of 100 gives 63.75 +
            // 75, rounded to 139. The target is taken as opaque.
            auto blend = [&](uint8_t dc, double sc) { return uint8_t(std::lround(sc / n + dc * (1 - a))); };
            d = {blend(d.r, r), blend(d.g, g), blend(d.b, b), 255};
        }
}

// Cuts a picture down to its drawn pixels (one clear pixel kept round them); returns how far the centre
// moved, in world units (y up).
std::pair<double, double> trim(engine::Bitmap& img) {
    int x0 = img.width, y0 = img.height, x1 = -1, y1 = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, y).a) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    // The bounds start inside out, so x1 is still -1 when no pixel was drawn; such a picture keeps
    // its size.
    if (x1 < 0) return {0, 0};
    x0 = std::max(0, x0 - 1), y0 = std::max(0, y0 - 1);
    x1 = std::min(img.width - 1, x1 + 1), y1 = std::min(img.height - 1, y1 + 1);
    engine::Bitmap cut(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = 0; y < cut.height; ++y)
        for (int x = 0; x < cut.width; ++x) cut.at(x, y) = img.at(x0 + x, y0 + y);
    // The + 1 is there because the last pixel reaches one further than its index. In a 100 wide
    // picture drawn from 60 to 79, the margin makes it 59 to 80, the centre is 70 and the shift 20
    // pixels, or 0.2 units at 100 pixels per unit. It must be worked out before img is replaced,
    // as it needs the old size.
    const double dx = (x0 + x1 + 1) / 2.0 - img.width / 2.0, dy = (y0 + y1 + 1) / 2.0 - img.height / 2.0;
    img = std::move(cut);
    return {dx / 100.0, -dy / 100.0};
}

// Moves every node that shows a trimmed picture by that picture's offset.
void moveTrimmed(json& node, const std::map<std::string, std::pair<double, double>>& offsets) {
    if (node.contains("components"))
        for (const json& c : node["components"])
            if (c.value("type", "") == "SpriteRenderer" && c.contains("sprite"))
                if (auto it = offsets.find(c["sprite"].get<std::string>()); it != offsets.end()) {
                    // A node without a position counts as standing at the origin. The offset is
                    // added to what is there, so a template may go through this only once.
                    json pos = node.contains("position") ? node["position"] : json::array({0.0, 0.0});
                    node["position"] = json::array(
                        {pos[0].get<double>() + it->second.first, pos[1].get<double>() + it->second.second});
                }
    if (node.contains("children"))
        for (json& child : node["children"]) moveTrimmed(child, offsets);
}

} // namespace

BuildResult buildArt(const BuildFolders& folders, engine::ImageDecoder& decoderRef, unsigned threads) {
    BuildResult result;
    auto fail = [&result] { return result; };
    const std::string recipes = folders.recipes;
    const fs::path assets = folders.assets, sheets = folders.sheets, work = folders.work;
    engine::ImageDecoder* decoder = &decoderRef;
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
        result.error = e.what();
        return fail();
    }

    // Every drawing, shipped or sheet-only, rasterised on a few threads.
    struct Job {
        std::string key;
        const std::string* svg;
        bool shipped;
        engine::Bitmap image;
        std::pair<double, double> offset{0, 0}; // of a trimmed picture's centre, world units
    };
    // Filled completely before the threads start: they hold references to its elements, and
    // growing it would move them. The svg pointers lead into the maps of `out`, which must outlive
    // the jobs.
    std::vector<Job> jobs;
    for (const auto& [path, svg] : out.pictures) jobs.push_back({path, &svg, true, {}});
    for (const auto& [key, svg] : out.sheetPictures) jobs.push_back({key, &svg, false, {}});
    std::atomic<size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorMutex, decodeMutex;
    auto worker = [&] {
        // The atomic increment hands each index to exactly one thread, so a job's image and offset
        // need no lock.
        for (size_t i; (i = next++) < jobs.size();) {
            Job& job = jobs[i];
            std::string name = job.key;
            std::replace(name.begin(), name.end(), '#', '_');
            const fs::path svgFile = work / (name + ".svg");
            std::string error;
            int nw = 0, nh = 0;
            bool ok = writeText(svgFile, *job.svg) && decoder;
            if (ok) {
                // The picture library's vector loader is not safe on several threads at once (pictures
                // came out empty); the threads still share the trimming and the PNG encoding.
                std::lock_guard lock(decodeMutex);
                ok = decoder->decode(svgFile, 1.0f, job.image, nw, nh, error);
            }
            // Trimming comes before the PNG is written, so the file, the offset and the bitmap
            // used for the sheets agree.
            if (ok && job.shipped && out.trimmed.count(job.key)) job.offset = trim(job.image);
            if (ok && job.shipped) {
                const fs::path png = assets / (job.key + ".png");
                std::error_code ec;
                fs::create_directories(png.parent_path(), ec);
                ok = engine::writePng(job.image, png.string());
            }
            if (!ok) {
                // Several jobs can fail at once and they share one error string. The others carry
                // on, and the last failure recorded is the one reported.
                std::lock_guard lock(errorMutex);
                result.error = job.key + ": cannot rasterise: " + error;
                failed = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    // Job results and the error are read without locks from here on, which is sound only once all
    // workers have ended.
    for (std::thread& t : pool) t.join();
    if (failed) return fail();

    std::map<std::string, std::pair<double, double>> offsets;
    for (const Job& j : jobs)
        if (j.shipped && out.trimmed.count(j.key)) offsets[j.key] = j.offset;
    for (auto& [path, layout] : out.templates) moveTrimmed(layout["root"], offsets);
    for (const auto& [path, layout] : out.templates)
        if (!writeText(assets / (path + ".json"), layout.dump(1) + "\n")) {
            result.error = "cannot write the template " + path;
            return fail();
        }

    std::map<std::string, const engine::Bitmap*> images;
    for (const Job& j : jobs) images[j.key] = &j.image;
    std::error_code ec;
    fs::create_directories(sheets, ec);
    for (const Mockup& m : out.mockups) {
        engine::Bitmap scene(720, 1280, {27, 31, 59, 255});
        for (const Placement& p : m.items) {
            auto it = images.find(p.picture);
            if (it == images.end()) {
                result.error = "mock-up " + m.name + " names an unknown picture " + p.picture;
                return fail();
            }
            const engine::Bitmap& img = *it->second;
            const int k = std::max(1, p.shrink), w = img.width / k, h = img.height / k;
            // compose() centres the picture in a square as wide as its longer side, so the
            // square's margin is taken off here to put the picture's own centre on the point. A
            // 200x100 picture shrunk by 2 at (360, 640) gives a corner of (310, 590); compose()
            // adds 25 to y and draws rows 615 to 664.
            compose(scene, img, int(p.x) - w / 2 - (std::max(w, h) - w) / 2,
                    int(p.y) - h / 2 - (std::max(w, h) - h) / 2, std::max(w, h));
        }
        if (!engine::writePng(scene, (sheets / (m.name + ".png")).string())) {
            result.error = "cannot write the mock-up " + m.name;
            return fail();
        }
    }
    for (const Sheet& s : out.sheets) {
        const int cols = std::max(1, std::min<int>(s.columns, int(s.cells.size())));
        // Rounds up, so 10 cells in 8 columns take 2 rows; an empty sheet still gets one blank
        // cell.
        const int rows = std::max<int>(1, (int(s.cells.size()) + cols - 1) / cols);
        engine::Bitmap sheet(cols * s.cell, rows * s.cell);
        for (int y = 0; y < sheet.height; ++y)
            for (int x = 0; x < sheet.width; ++x) {
                const bool odd = ((x / s.cell) + (y / s.cell)) % 2;
                // The gradient starts again in each cell and, with the chequered brightening,
                // shows where one cell ends and the next begins.
                const double t = double(y % s.cell) / s.cell;
                sheet.at(x, y) = {uint8_t(27 + 14 * t + (odd ? 6 : 0)), uint8_t(31 + 8 * t + (odd ? 5 : 0)),
                                  uint8_t(59 + 40 * t + (odd ? 8 : 0)), 255};
            }
        for (size_t i = 0; i < s.cells.size(); ++i) {
            auto it = images.find(s.cells[i].picture);
            if (it == images.end()) {
                result.error = "sheet " + s.name + " names an unknown picture " + s.cells[i].picture;
                return fail();
            }
            compose(sheet, *it->second, int(i % cols) * s.cell, int(i / cols) * s.cell, s.cell);
        }
        if (!engine::writePng(sheet, (sheets / (s.name + ".png")).string())) {
            result.error = "cannot write the contact sheet " + s.name;
            return fail();
        }
    }
    // Set only here, so an early return leaves ok false and the counts at zero.
    result.ok = true;
    result.pictures = out.pictures.size();
    result.templates = out.templates.size();
    result.sheets = out.sheets.size();
    return result;
}

} // namespace artgen
