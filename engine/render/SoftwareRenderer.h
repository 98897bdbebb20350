#pragma once
#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Draws batches into a CPU picture: axis-aligned quads take a fast path (four pixels at a time where the
// machine allows), everything else goes through a general triangle rasteriser. Straight-alpha blending;
// nearest texel sampling, or smooth (bilinear) sampling for straight quads drawn at another size than
// their texels when asked. Used for screenshots, for the headless mode (which draws only when a
// screenshot is asked for) and for a window without a GPU.
class SoftwareRenderer final : public RenderDevice {
public:
    explicit SoftwareRenderer(const TextureStore& store = TextureStore::instance()) : m_store(store) {}

    void beginFrame(int width, int height, Color clear) override;
    // Draws the frame into pixels the caller owns (rows `stride` pixels apart) instead of target(); they
    // must stay valid until endFrame.
    void beginFrameInto(Rgba8* pixels, int width, int height, int stride, Color clear);
    void drawTriangles(TextureId texture, BlendMode blend, std::span<const Vertex> vertices,
                       std::span<const int> indices) override;
    void endFrame() override { settleClear(); }

    // Stretched or shrunk straight quads sampled between texels (as a window's renderer scales them)
    // instead of from the nearest one. Off by default: screenshots keep their exact texels.
    void setSmoothScaling(bool on) { m_smooth = on; }

    // The picture of the last frame begun with beginFrame.
    const Bitmap& target() const {
        settleClear();
        return m_target;
    }
    // Batches drawn since beginFrame: each is one texture bind.
    int drawCalls() const { return m_drawCalls; }
    int textureSwitches() const { return m_textureSwitches; }

private:
    bool drawAxisQuad(const Bitmap* tex, BlendMode blend, const Vertex& v0, const Vertex& v1,
                      const Vertex& v2, const Vertex& v3);
    void drawTriangle(const Bitmap* tex, BlendMode blend, const Vertex& a, const Vertex& b, const Vertex& c);
    void startFrame(Rgba8* pixels, int width, int height, int stride, Color clear);
    // The clear waits for the first batch: rows its opaque background covers are not cleared first.
    void settleClearBefore(TextureId texture, const Bitmap* tex, BlendMode blend, std::span<const Vertex> v,
                           std::span<const int> idx);
    void settleClear() const;
    void clearRows(int y0, int y1) const;
    // Whether every texel of the texture is opaque (kept per texture version).
    bool isOpaque(TextureId texture, const Bitmap& tex) const;
    Rgba8& at(int x, int y) { return m_pixels[size_t(y) * size_t(m_stride) + size_t(x)]; }

    const TextureStore& m_store;
    Bitmap m_target;
    // Where this frame goes: m_target's pixels or the caller's.
    Rgba8* m_pixels = nullptr;
    int m_width = 0, m_height = 0, m_stride = 0;
    uint32_t m_clearWord = 0;
    mutable bool m_clearPending = false;
    mutable std::vector<std::pair<uint32_t, bool>> m_opaque; // by texture: version, all texels opaque
    int m_drawCalls = 0;
    int m_textureSwitches = 0;
    TextureId m_lastTexture = 0xffffffffu;
    bool m_smooth = false;
    // Per quad: the texel column (and for smooth sampling the weight of the next one) of each pixel
    // column, and rows of source pixels; kept between frames so drawing allocates nothing.
    std::vector<int32_t> m_columns;
    std::vector<uint16_t> m_columnWeights; // eight per column: four channels of each texel's weight
    std::vector<uint32_t> m_span;
    std::vector<uint32_t> m_mixedRows; // two texture rows mixed along x (smooth sampling)
};

} // namespace engine
