#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace engine {

// An RGBA colour with components in 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
};

// A colour packed into bytes in memory order R, G, B, A.
struct Rgba8 {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Rgba8&) const = default;
};

Rgba8 toRgba8(const Color& c);
Color fromRgba8(Rgba8 c);

// Parses "#rrggbb" or "#rrggbbaa" (case-insensitive); anything else is nullopt.
std::optional<Color> parseHexColor(std::string_view text);

} // namespace engine
