#pragma once
#include "engine/render/Geometry.h"
#include "engine/render/RichText.h"
#include "engine/render/Texture.h"

#include <optional>
#include <string_view>
#include <vector>

namespace engine {

enum class HorizontalAlign : uint8_t {
    Left,
    Center,
    Right
};
enum class VerticalAlign : uint8_t {
    Top,
    Middle,
    Bottom
};

struct TextStyle {
    int size = 24; // in canvas pixels
    bool bold = false;
    HorizontalAlign horizontal = HorizontalAlign::Left;
    VerticalAlign vertical = VerticalAlign::Top;
    bool wrap = true;
    float lineSpacing = 1.0f;
    // Above 0 and below `size`: a text that does not fit its box (a word wider than the box, or more
    // lines than its height holds) is laid out one size smaller at a time, down to this size.
    int minSize = 0;
    bool operator==(const TextStyle&) const = default;
};

// One placed glyph: rectangle in box pixels (origin top-left of the box), atlas texture and uv, and the
// colour of its tag run (nullopt: the label's colour).
struct PlacedGlyph {
    TextureId texture = 0;
    RectF rect;
    RectF uv;
    std::optional<Color> color;
};

struct TextLayoutResult {
    std::vector<PlacedGlyph> glyphs;
    float width = 0, height = 0; // extent of the text
    int lines = 0;
    int missingGlyphs = 0; // code points the font could not draw
};

// One line of a broken text: items [begin, end) and their width (trailing spaces included).
struct LineSpan {
    size_t begin, end;
    float width;
};

// True when a line may break between these two characters: after spaces (Korean and English break only
// there), and between kana or kanji, though never before closing punctuation or after an opening bracket.
bool canBreakBetween(char32_t before, char32_t after);

// Splits text (one advance per character) into lines: at each "\n", and with maxWidth > 0 wherever the
// line would overflow, at the last break opportunity; a word wider than the line breaks inside.
void breakLines(std::u32string_view text, const float* advances, float maxWidth, std::vector<LineSpan>& out);

// Lays out runs in a box of boxWidth x boxHeight: "\n" breaks lines; with wrap on, lines break as
// breakLines does. Glyphs are rasterised at size * rasterScale pixels.
void layoutText(const std::vector<TextRun>& runs, const TextStyle& style, float boxWidth, float boxHeight,
                float rasterScale, TextLayoutResult& out);

} // namespace engine
