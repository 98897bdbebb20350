#pragma once
#include "engine/render/Geometry.h"
#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <span>
#include <vector>

namespace engine {

// Draw layers, drawn in this order; inside a layer a larger depth is drawn first (a smaller depth is in
// front) and equal depths keep the order they were added in.
enum class DrawLayer : uint8_t {
    World = 0,
    Screen = 1,
    Overlay = 2
};

// Collects one frame of quads and meshes, sorts them and hands runs that share a texture and blend mode
// to the device as single batches. Buffers are kept between frames, so steady-state frames allocate
// nothing.
class DrawList {
public:
    DrawList();
    void clear();

    // corners in target pixels, in order top-left, top-right, bottom-right, bottom-left; uv as (u0, v0, du,
    // dv).
    void addQuad(DrawLayer layer, float depth, TextureId texture, BlendMode blend, const Point2 (&corners)[4],
                 const RectF& uv, Rgba8 color);
    void addMesh(DrawLayer layer, float depth, TextureId texture, BlendMode blend,
                 std::span<const Vertex> vertices, std::span<const int> indices);

    // Sorts and draws everything; the list stays intact (a screenshot may submit it again).
    void submit(RenderDevice& device);

    size_t itemCount() const { return m_items.size(); }
    int lastBatchCount() const { return m_lastBatches; }
    int lastTextureSwitches() const { return m_lastSwitches; }

private:
    // A quad keeps no indices of its own (kQuadIndices says where): submit writes its two triangles.
    static constexpr uint32_t kQuadIndices = 0xffffffffu;
    struct Item {
        float depth;
        DrawLayer layer;
        BlendMode blend;
        TextureId texture;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;
    };
    std::vector<Item> m_items;
    // Sort keys of the items (layer, depth from far to near, then the order they were added in), with the
    // item's index in the low bits.
    std::vector<uint64_t> m_order;
    std::vector<Vertex> m_vertices;
    std::vector<int> m_indices;
    std::vector<Vertex> m_batchVertices;
    std::vector<int> m_batchIndices;
    int m_lastBatches = 0;
    int m_lastSwitches = 0;
};

} // namespace engine
