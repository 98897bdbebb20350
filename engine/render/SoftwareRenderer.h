#pragma once
#include "engine/render/RenderDevice.h"

namespace engine {

// Draws batches into a CPU picture: axis-aligned quads take a fast path, everything else goes through a
// general triangle rasteriser. Nearest texel sampling, straight-alpha blending. Used for screenshots and
// for the headless mode (which draws only when a screenshot is asked for).
class SoftwareRenderer final : public RenderDevice {
public:
    explicit SoftwareRenderer(const TextureStore& store = TextureStore::instance()) : m_store(store) {}

    void beginFrame(int width, int height, Color clear) override;
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void endFrame() override {}

    const Bitmap& target() const { return m_target; }
    // Batches drawn since beginFrame: each is one texture bind.
    int drawCalls() const { return m_drawCalls; }
    int textureSwitches() const { return m_textureSwitches; }

private:
    bool drawAxisQuad(const Bitmap* tex, BlendMode blend, const Vertex& v0, const Vertex& v1,
                      const Vertex& v2, const Vertex& v3);
    void drawTriangle(const Bitmap* tex, BlendMode blend, const Vertex& a, const Vertex& b, const Vertex& c);

    const TextureStore& m_store;
    Bitmap m_target;
    int m_drawCalls = 0;
    int m_textureSwitches = 0;
    TextureId m_lastTexture = 0xffffffffu;
};

} // namespace engine
