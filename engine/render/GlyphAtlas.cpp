/*
 * Renders each glyph once through the installed rasterizer and afterwards serves it from a cache
 * backed by atlas textures. A miss in glyph() goes to the rasterizer, then to ShelfPacker for a
 * free spot, then into the page's image held by TextureStore. Cached entries belong to one
 * rasterizer, so swapping it empties the shared atlas.
 */
#include "engine/render/GlyphAtlas.h"

#include <algorithm>

namespace engine {

namespace {
FontRasterizer* g_rasterizer = nullptr;
}

FontRasterizer* fontRasterizer() {
    return g_rasterizer;
}

void setFontRasterizer(FontRasterizer* rasterizer) {
    // Setting the same rasterizer again keeps the cache.
    if (g_rasterizer != rasterizer) GlyphAtlas::instance().reset();
    g_rasterizer = rasterizer;
}

bool ShelfPacker::pack(int w, int h, int& x, int& y) {
    const int pw = w + m_padding, ph = h + m_padding;
    if (pw > m_width || ph > m_height) return false;
    Shelf* best = nullptr;
    for (Shelf& s : m_shelves) {
        // Picks the lowest shelf that is tall enough; a shelf keeps the height of its first
        // rectangle. With padding 1 a 10 x 12 glyph takes 11 x 13, so it opens a shelf of height
        // 13 and the next glyph there starts at x = 11.
        if (s.height >= ph && s.x + pw <= m_width && (!best || s.height < best->height)) best = &s;
    }
    if (!best) {
        if (m_nextY + ph > m_height) return false;
        m_shelves.push_back({m_nextY, ph, 0});
        m_nextY += ph;
        best = &m_shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += pw;
    return true;
}

int ShelfPacker::usedWidth() const {
    int w = 0;
    for (const Shelf& s : m_shelves) w = std::max(w, s.x);
    return w;
}

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::reset() {
    for (Page& p : m_pages) TextureStore::instance().release(p.texture);
    m_pages.clear();
    m_glyphs.clear();
    m_metrics.clear();
}

FontMetrics GlyphAtlas::metrics(int pixelSize, bool bold) {
    uint32_t k = uint32_t(pixelSize) << 1 | uint32_t(bold);
    auto it = m_metrics.find(k);
    if (it != m_metrics.end()) return it->second;
    FontMetrics m;
    if (g_rasterizer && g_rasterizer->error().empty()) m = g_rasterizer->metrics(pixelSize, bold);
    m_metrics.emplace(k, m);
    return m;
}

const CachedGlyph* GlyphAtlas::glyph(char32_t cp, int pixelSize, bool bold) {
    const uint64_t k = key(cp, pixelSize, bold);
    auto it = m_glyphs.find(k);
    if (it != m_glyphs.end()) return &it->second;
    if (!g_rasterizer || !g_rasterizer->error().empty()) return nullptr;
    GlyphBitmap bm;
    if (!g_rasterizer->renderGlyph(cp, pixelSize, bold, bm)) return nullptr;
    CachedGlyph g;
    g.width = bm.width;
    g.height = bm.height;
    g.offsetX = bm.offsetX;
    g.offsetY = bm.offsetY;
    g.advance = bm.advance;
    // A glyph without pixels takes no page and keeps texture 0, but its advance is still cached.
    if (bm.width > 0 && bm.height > 0) {
        int x = 0, y = 0;
        Page* page = nullptr;
        for (Page& p : m_pages) {
            if (p.packer.pack(bm.width, bm.height, x, y)) {
                page = &p;
                break;
            }
        }
        if (!page) {
            // A glyph too big for the normal page gets a larger one; the + 2 leaves room for the
            // packer's padding.
            int size = std::max(m_pageSize, std::max(bm.width, bm.height) + 2);
            TextureId tex = TextureStore::instance().create(Bitmap(size, size, {255, 255, 255, 0}));
            m_pages.push_back({tex, ShelfPacker(size, size)});
            page = &m_pages.back();
            if (!page->packer.pack(bm.width, bm.height, x, y)) return nullptr;
        }
        Bitmap* img = TextureStore::instance().mutableImage(page->texture);
        for (int row = 0; row < bm.height; ++row)
            for (int col = 0; col < bm.width; ++col)
                img->at(x + col, y + row) = {255, 255, 255,
                                             bm.coverage[size_t(row) * size_t(bm.width) + size_t(col)]};
        TextureStore::instance().touch(page->texture);
        // Pages are square, so one divisor serves both axes.
        const float s = float(page->packer.width());
        g.texture = page->texture;
        g.uv = {float(x) / s, float(y) / s, float(bm.width) / s, float(bm.height) / s};
    }
    // Map nodes stay put when the table grows, so the returned pointer holds until reset().
    return &m_glyphs.emplace(k, g).first->second;
}

} // namespace engine
