#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A rasterised glyph: coverage bytes, placed relative to the pen position on the line's top edge.
struct GlyphBitmap {
    int width = 0, height = 0;
    int offsetX = 0, offsetY = 0;
    int advance = 0;
    std::vector<uint8_t> coverage;
};

struct FontMetrics {
    int ascent = 0, descent = 0, lineSkip = 0;
};

// Turns code points into glyph bitmaps at a pixel size; the platform provides the real one (SDL2_ttf with
// Noto Sans CJK), tests may install their own.
class FontRasterizer {
public:
    virtual ~FontRasterizer() = default;
    // Empty when the font is usable; otherwise the reason (a missing font names the package to install).
    virtual std::string error() const = 0;
    virtual FontMetrics metrics(int pixelSize, bool bold) = 0;
    virtual bool renderGlyph(char32_t cp, int pixelSize, bool bold, GlyphBitmap& out) = 0;
};

// The process's rasterizer; nullptr until a backend installs one.
FontRasterizer* fontRasterizer();
void setFontRasterizer(FontRasterizer* rasterizer);

} // namespace engine
