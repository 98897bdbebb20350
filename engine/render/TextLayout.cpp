#include "engine/render/TextLayout.h"

#include "engine/render/GlyphAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Kana, kanji and their punctuation and full-width forms: lines may break between any two of them.
// Hangul is not among them; Korean breaks at spaces like English.
bool isIdeographic(char32_t c) {
    return (c >= 0x2e80 && c <= 0x2fdf) || // radicals
           (c >= 0x3000 && c <= 0x30ff) || // CJK punctuation, hiragana, katakana
           (c >= 0x3190 && c <= 0x31ff) || // kanbun, katakana extensions
           (c >= 0x3400 && c <= 0x4dbf) || // kanji extension A
           (c >= 0x4e00 && c <= 0x9fff) || // kanji
           (c >= 0xf900 && c <= 0xfaff) || // compatibility kanji
           (c >= 0xff00 && c <= 0xff9f) || // full-width forms and half-width katakana
           (c >= 0x20000 && c <= 0x3ffff); // kanji extensions B and later
}

// Characters that may not start a line: closing brackets and punctuation, small kana, the long vowel mark.
bool isClosing(char32_t c) {
    static constexpr std::u32string_view kClosing =
        U"、。，．・：；！？）」』】〕〉》〗〙〟］｝｣､｡ゝゞヽヾー々〻‐–—…‥゠"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"
        U")]},.!?:;%’”»";
    return kClosing.find(c) != std::u32string_view::npos;
}

// Characters that may not end a line: opening brackets and quotes.
bool isOpening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『【〔〈《〖〘〝［｛｢([{‘“«";
    return kOpening.find(c) != std::u32string_view::npos;
}

// Katakana (and the long vowel mark): a loan word written in it may be broken anywhere, but reads far
// better whole.
bool isKatakana(char32_t c) {
    return (c >= 0x30a0 && c <= 0x30ff) || (c >= 0x31f0 && c <= 0x31ff) || (c >= 0xff66 && c <= 0xff9f);
}

struct Item {
    char32_t cp;
    int run;
    float advance;
    const CachedGlyph* glyph;
};

} // namespace

bool canBreakBetween(char32_t before, char32_t after) {
    if (after == ' ' || after == '\n') return false; // spaces hang at the end of the line
    if (before == ' ') return true;
    if (isClosing(after) || isOpening(before)) return false;
    return isIdeographic(before) || isIdeographic(after);
}

void breakLines(std::u32string_view text, const float* advances, float maxWidth, std::vector<LineSpan>& out) {
    out.clear();
    size_t lineStart = 0;
    float width = 0;
    size_t lastBreak = SIZE_MAX; // the latest item of this line that a line may start with
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            out.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0;
            lastBreak = SIZE_MAX;
            continue;
        }
        const char32_t cp = text[i];
        const bool breakHere = i > lineStart && canBreakBetween(text[i - 1], cp);
        if (maxWidth > 0 && width + advances[i] > maxWidth + 0.01f && i > lineStart && cp != ' ') {
            // Break at the last opportunity; a word wider than the line breaks where it overflows.
            const size_t cut = breakHere || lastBreak == SIZE_MAX ? i : lastBreak;
            float w = 0;
            for (size_t k = lineStart; k < cut; ++k) w += advances[k];
            out.push_back({lineStart, cut, w});
            lineStart = cut;
            while (lineStart < i && text[lineStart] == ' ') ++lineStart;
            width = 0;
            for (size_t k = lineStart; k < i; ++k) width += advances[k];
            lastBreak = SIZE_MAX;
        } else if (breakHere) {
            lastBreak = i;
        }
        width += advances[i];
    }
}

namespace {

// Lays the text out at the style's size; true when a word had to be split because it is wider than the
// box (a katakana word split at any place counts as well).
bool layoutAtSize(const std::vector<TextRun>& runs, const TextStyle& style, float boxWidth, float boxHeight,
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

    std::u32string text;
    std::vector<float> advances;
    text.reserve(items.size());
    advances.reserve(items.size());
    for (const Item& it : items) {
        text.push_back(it.cp);
        advances.push_back(it.advance);
    }
    std::vector<LineSpan> lines;
    breakLines(text, advances.data(), style.wrap ? boxWidth : 0, lines);

    bool splitWord = false;
    for (const LineSpan& line : lines)
        if (line.end > line.begin && line.end < text.size() && text[line.end] != '\n' &&
            (!canBreakBetween(text[line.end - 1], text[line.end]) ||
             (isKatakana(text[line.end - 1]) && isKatakana(text[line.end]))))
            splitWord = true;

    out.lines = int(lines.size());
    out.height = lineHeight * float(lines.size());
    float top = 0;
    if (style.vertical == VerticalAlign::Middle) top = (boxHeight - out.height) * 0.5f;
    if (style.vertical == VerticalAlign::Bottom) top = boxHeight - out.height;
    for (size_t l = 0; l < lines.size(); ++l) {
        const LineSpan& line = lines[l];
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
    return splitWord;
}

} // namespace

void layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float boxWidth, float boxHeight,
                float rasterScale, TextLayoutResult& out) {
    bool splitWord = layoutAtSize(runs, style, boxWidth, boxHeight, rasterScale, out);
    if (style.minSize <= 0 || style.minSize >= style.size) return;
    // A quarter pixel of slack: a text exactly as wide as its box fits.
    const auto fits = [&] {
        return !splitWord && out.width <= boxWidth + 0.25f && out.height <= boxHeight + 0.25f;
    };
    TextStyle smaller = style;
    while (!fits() && smaller.size > style.minSize) {
        --smaller.size;
        splitWord = layoutAtSize(runs, smaller, boxWidth, boxHeight, rasterScale, out);
    }
}

} // namespace engine
