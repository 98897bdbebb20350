#pragma once
#include "engine/render/Color.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <span>

namespace engine {

// One vertex of a batched triangle list: position in target pixels, colour, texture coordinate.
// Laid out like the SDL geometry vertex so the SDL device passes the array through unchanged.
struct Vertex {
    float x = 0, y = 0;
    Rgba8 color;
    float u = 0, v = 0;
};

enum class BlendMode : uint8_t {
    Alpha,
    Additive
};

// Something that draws batches of textured triangles into a target of a fixed logical size.
class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    virtual void beginFrame(int width, int height, Color clear) = 0;
    // Draws indexed triangles with one texture (0: untextured) and one blend mode.
    virtual void drawTriangles(TextureId texture, BlendMode blend, std::span<const Vertex> vertices,
                               std::span<const int> indices) = 0;
    virtual void endFrame() = 0;
    // Output pixels per logical pixel (a high-DPI or enlarged window draws more than 1).
    virtual float outputScale() const { return 1.0f; }
};

} // namespace engine
