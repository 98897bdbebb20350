#pragma once
#include "engine/render/Color.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A CPU-side RGBA8 picture (rows top to bottom, straight alpha).
struct Bitmap {
    int width = 0, height = 0;
    std::vector<Rgba8> pixels;

    Bitmap() = default;
    Bitmap(int w, int h, Rgba8 fill = {0, 0, 0, 0})
        : width(w), height(h), pixels(size_t(w) * size_t(h), fill) {}
    bool empty() const { return width <= 0 || height <= 0; }
    Rgba8& at(int x, int y) { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    const Rgba8& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    // Copies src into this picture with its top-left corner at (x, y); clipped.
    void blit(const Bitmap& src, int x, int y);
};

// Encodes the picture as a PNG (8-bit RGBA, uncompressed deflate blocks).
std::vector<uint8_t> encodePng(const Bitmap& image);
// Writes the picture to a PNG file; false (and an error log line) when the file cannot be written.
bool writePng(const Bitmap& image, const std::string& path);
// Decodes what encodePng writes (stored deflate blocks only); for tests and screenshots checks.
bool decodeStoredPng(const std::vector<uint8_t>& data, Bitmap& out);

} // namespace engine
