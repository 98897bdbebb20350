/*
 * Expands the entries into one flat list of items, which step() and finish() then work through
 * with a shared cursor, m_next. An item that fails is noted in m_errors and still counts as done,
 * so progress always reaches the end.
 */
#include "engine/layout/Preloader.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/layout/Layout.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RichText.h"
#include "engine/render/Sprite.h"

#include <chrono>
#include <cmath>
#include <set>

namespace engine {

Preloader::Preloader(std::vector<std::string> entries) {
    // The number keeps the two kinds apart: a path with both a picture and a template gives two
    // items, but overlapping entries add neither twice.
    std::set<std::pair<std::string, int>> seen;
    auto add = [&](const std::string& path) {
        const bool isTemplate = findAssetFile(path, {".json"}).has_value();
        const bool isSprite = findAssetFile(path, {".svg", ".png"}).has_value();
        // Templates after sprites of the same name, so a template's own picture is not loaded twice.
        if (isSprite && seen.emplace(path, 0).second) m_items.push_back({path, Kind::Sprite});
        if (isTemplate && seen.emplace(path, 1).second) m_items.push_back({path, Kind::Template});
        // True for a duplicate as well, so an entry whose assets are already listed is not
        // reported as an error.
        return isTemplate || isSprite;
    };
    for (const std::string& entry : entries) {
        const std::vector<std::string> inFolder = listAssets(entry);
        size_t found = 0;
        for (const std::string& path : inFolder) found += add(path) ? 1 : 0;
        if (found == 0 && !add(entry)) {
            m_errors.push_back(entry + ": no pictures or templates there");
            logError("preload: " + m_errors.back());
        }
    }
}

void Preloader::addGlyphs(std::string_view characters, int textSize, bool bold) {
    m_items.push_back({std::string(characters), Kind::Glyphs, textSize, bold});
}

void Preloader::load(const Item& item) {
    if (item.kind == Kind::Glyphs) {
        // While pictures wait for the first frame drawn, so do glyphs: a run that draws nothing opens no
        // font.
        if (m_templatesOnly || spriteDecodingDeferred()) return;
        // The pixel size labels ask for (see layoutText).
        const int px = std::max(1, int(std::lround(float(item.textSize) * spriteRasterScale())));
        // Text size 20 at a raster scale of 1.5 asks for 30 pixels. The result is dropped; the
        // call is made to fill the atlas.
        for (char32_t cp : decodeUtf8(item.path)) (void)GlyphAtlas::instance().glyph(cp, px, item.bold);
        return;
    }
    if (item.kind == Kind::Sprite) {
        if (m_templatesOnly) return;
        if (!loadSprite(item.path)) m_errors.push_back(item.path + ": the picture cannot be loaded");
        return;
    }
    std::string error;
    auto layout = Layout::load(item.path, error);
    if (!layout) {
        m_errors.push_back(error);
        logError("preload: " + error);
        return;
    }
    if (!m_templatesOnly) layout->preload();
}

bool Preloader::step(double budgetSeconds) {
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(std::max(0.0, budgetSeconds));
    // The clock is read only between items, so one slow item can overrun the budget.
    do {
        if (isDone()) break;
        load(m_items[m_next++]);
        // Trims once, right after the last item; a later call leaves the loop before reaching
        // this.
        if (isDone()) trimSpriteAtlases();
    } while (Clock::now() < until);
    return isDone();
}

void Preloader::finish() {
    while (!isDone()) load(m_items[m_next++]);
    trimSpriteAtlases();
}

} // namespace engine
