#include "engine/render/TextLayout.h"

#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

bool isBreakableCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11ff) || (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7af) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xff00 && c <= 0xffef);
}

struct Item {
    char32_t cp;
    int run;
    float advance;
    const CachedGlyph* glyph;
};

} // namespace

void layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float boxWidth, float boxHeight,
                float rasterScale, TextLayoutResult& out) {
    out.glyphs.clear();
    out.width = out.height = 0;
    out.lines = 0;
    out.missingGlyphs = 0;
    if (!(rasterScale > 0)) rasterScale = 1;
    GlyphAtlas& atlas = GlyphAtlas::instance();
    const int px = std::max(1, int(std::lround(float(style.size) * rasterScale)));
    const float inv = 1.0f / (float(px) / float(style.size));
    const FontMetrics fm = atlas.metrics(px, style.bold);
    const float lineHeight = float(fm.lineSkip > 0 ? fm.lineSkip : px) * inv * style.lineSpacing;

    std::vector<Item> items;
    for (size_t r = 0; r < runs.size(); ++r) {
        for (char32_t cp : runs[r].text) {
            if (cp == '\r') continue;
            const CachedGlyph* g = cp == '\n' ? nullptr : atlas.glyph(cp, px, style.bold);
            if (cp != '\n' && !g) ++out.missingGlyphs;
            items.push_back({cp, int(r), g ? float(g->advance) * inv : 0.0f, g});
        }
    }

    // Split into lines: [begin, end) ranges of items.
    struct Line {
        size_t begin, end;
        float width;
    };
    std::vector<Line> lines;
    size_t lineStart = 0;
    float width = 0;
    size_t lastBreak = SIZE_MAX; // index after which a break may happen
    for (size_t i = 0; i <= items.size(); ++i) {
        if (i == items.size() || items[i].cp == '\n') {
            lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        const Item& it = items[i];
        if (style.wrap && boxWidth > 0 && width + it.advance > boxWidth + 0.01f && i > lineStart &&
            it.cp != ' ') {
            const char32_t prev = items[i - 1].cp;
            const bool breakBefore = isBreakableCjk(it.cp) || isBreakableCjk(prev) || prev == ' ';
            // One long word with no break before it is broken where it overflows.
            size_t cut = breakBefore || lastBreak == SIZE_MAX ? i : lastBreak + 1;
            float w = 0;
            for (size_t k = lineStart; k < cut; ++k) w += items[k].advance;
            lines.push_back({lineStart, cut, w});
            lineStart = cut;
            while (lineStart < i && items[lineStart].cp == ' ') ++lineStart;
            width = 0;
            for (size_t k = lineStart; k < i; ++k) width += items[k].advance;
            lastBreak = SIZE_MAX;
        }
        width += it.advance;
        if (it.cp == ' ' || isBreakableCjk(it.cp)) lastBreak = i;
    }

    out.lines = int(lines.size());
    out.height = lineHeight * float(lines.size());
    float top = 0;
    if (style.vertical == VerticalAlign::Middle) top = (boxHeight - out.height) * 0.5f;
    if (style.vertical == VerticalAlign::Bottom) top = boxHeight - out.height;
    for (size_t l = 0; l < lines.size(); ++l) {
        Line& line = lines[l];
        // Trailing spaces do not count for alignment.
        float w = line.width;
        for (size_t k = line.end; k > line.begin && items[k - 1].cp == ' '; --k) w -= items[k - 1].advance;
        out.width = std::max(out.width, w);
        float x = 0;
        if (style.horizontal == HorizontalAlign::Center) x = (boxWidth - w) * 0.5f;
        if (style.horizontal == HorizontalAlign::Right) x = boxWidth - w;
        float y = top + lineHeight * float(l);
        for (size_t k = line.begin; k < line.end; ++k) {
            const Item& it = items[k];
            if (it.glyph && it.glyph->texture != 0) {
                PlacedGlyph pg;
                pg.texture = it.glyph->texture;
                pg.rect = {x + float(it.glyph->offsetX) * inv, y + float(it.glyph->offsetY) * inv,
                           float(it.glyph->width) * inv, float(it.glyph->height) * inv};
                pg.uv = it.glyph->uv;
                pg.color = runs[size_t(it.run)].color;
                out.glyphs.push_back(pg);
            }
            x += it.advance;
        }
    }
}

} // namespace engine
