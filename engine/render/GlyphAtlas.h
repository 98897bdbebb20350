#pragma once
#include "engine/render/Font.h"
#include "engine/render/Geometry.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

// Packs rectangles into a fixed-size page, shelf by shelf.
class ShelfPacker {
public:
    ShelfPacker(int width, int height, int padding = 1)
        : m_width(width), m_height(height), m_padding(padding) {}
    // Top-left of a free w x h spot, or false when the page is full.
    bool pack(int w, int h, int& x, int& y);
    int width() const { return m_width; }
    int height() const { return m_height; }
    // The corner of what has been given out so far (padding included): nothing lies right of or below it.
    int usedWidth() const;
    int usedHeight() const { return m_nextY; }

private:
    struct Shelf {
        int y, height, x;
    };
    int m_width, m_height, m_padding;
    std::vector<Shelf> m_shelves;
    int m_nextY = 0;
};

// Where one cached glyph lives and how it is placed.
struct CachedGlyph {
    TextureId texture = 0;
    RectF uv;
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    int advance = 0;
};

// Caches rasterised glyphs (white, coverage in alpha) in shared atlas textures, keyed by code point, pixel
// size and weight. Every label draws from these pages, so labels add no textures of their own.
class GlyphAtlas {
public:
    static GlyphAtlas& instance();
    explicit GlyphAtlas(int pageSize = 1024) : m_pageSize(pageSize) {}

    // nullptr when no rasterizer is installed or the glyph cannot be drawn.
    const CachedGlyph* glyph(char32_t cp, int pixelSize, bool bold);
    FontMetrics metrics(int pixelSize, bool bold);
    size_t pageCount() const { return m_pages.size(); }
    size_t glyphCount() const { return m_glyphs.size(); }
    // Drops every page (after the rasterizer changes).
    void reset();

private:
    struct Page {
        TextureId texture;
        ShelfPacker packer;
    };
    static uint64_t key(char32_t cp, int pixelSize, bool bold) {
        return uint64_t(cp) | uint64_t(uint32_t(pixelSize) & 0x7fff) << 32 | uint64_t(bold) << 47;
    }
    int m_pageSize;
    std::vector<Page> m_pages;
    std::unordered_map<uint64_t, CachedGlyph> m_glyphs;
    std::unordered_map<uint32_t, FontMetrics> m_metrics;
};

} // namespace engine
