#include "engine/render/DrawList.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

DrawList::DrawList() {
    m_items.reserve(4096);
    m_order.reserve(4096);
    m_vertices.reserve(16384);
    m_indices.reserve(24576);
    m_batchVertices.reserve(16384);
    m_batchIndices.reserve(24576);
}

void DrawList::clear() {
    m_items.clear();
    m_vertices.clear();
    m_indices.clear();
}

void DrawList::addQuad(DrawLayer layer, float depth, TextureId texture, BlendMode blend,
                       const Point2 (&corners)[4], const RectF& uv, Rgba8 color) {
    const uint32_t first = uint32_t(m_vertices.size());
    m_items.push_back({depth, layer, blend, texture, first, 4, kQuadIndices, 6});
    m_vertices.resize(first + 4);
    Vertex* v = m_vertices.data() + first;
    const float u0 = uv.x, u1 = uv.x + uv.w, v0 = uv.y, v1 = uv.y + uv.h;
    v[0] = {corners[0].x, corners[0].y, color, u0, v0};
    v[1] = {corners[1].x, corners[1].y, color, u1, v0};
    v[2] = {corners[2].x, corners[2].y, color, u1, v1};
    v[3] = {corners[3].x, corners[3].y, color, u0, v1};
}

void DrawList::addMesh(DrawLayer layer, float depth, TextureId texture, BlendMode blend,
                       std::span<const Vertex> vertices, std::span<const int> indices) {
    m_items.push_back({depth, layer, blend, texture, uint32_t(m_vertices.size()), uint32_t(vertices.size()),
                       uint32_t(m_indices.size()), uint32_t(indices.size())});
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    m_indices.insert(m_indices.end(), indices.begin(), indices.end());
}

namespace {

// An item's key: the layer in the top 2 bits, then the depth (32 bits, turned so that a larger depth gives a
// smaller key and is drawn first), then the item's index, which is the order it was added in.
constexpr int kLayerShift = 62;
constexpr int kDepthShift = 30;
constexpr uint64_t kIndexMask = (uint64_t(1) << kDepthShift) - 1;

uint64_t depthKey(float depth) {
    // -0 and 0 are one depth; every NaN sorts as one depth, behind everything else of its layer.
    if (std::isnan(depth)) return 0;
    depth += 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    // Floats as unsigned numbers in the order of their values, then reversed.
    const uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    return uint64_t(~ascending);
}

} // namespace

void DrawList::submit(RenderDevice& device) {
    // The key holds 2^30 indices (a list of that size would take tens of gigabytes of vertices).
    if (m_items.size() > kIndexMask) {
        logError("DrawList: more than " + std::to_string(kIndexMask) +
                 " items in a frame; the rest are not drawn");
        m_items.resize(kIndexMask);
    }
    m_order.resize(m_items.size());
    for (uint32_t i = 0; i < m_order.size(); ++i) {
        const Item& it = m_items[i];
        m_order[i] = uint64_t(it.layer) << kLayerShift | depthKey(it.depth) << kDepthShift | i;
    }
    std::sort(m_order.begin(), m_order.end());
    m_lastBatches = 0;
    m_lastSwitches = 0;
    TextureId lastTexture = 0xffffffffu;
    size_t i = 0;
    while (i < m_order.size()) {
        const Item& first = m_items[m_order[i] & kIndexMask];
        m_batchVertices.clear();
        m_batchIndices.clear();
        size_t j = i;
        for (; j < m_order.size(); ++j) {
            const Item& it = m_items[m_order[j] & kIndexMask];
            if (it.texture != first.texture || it.blend != first.blend) break;
            const int base = int(m_batchVertices.size());
            m_batchVertices.insert(m_batchVertices.end(), m_vertices.begin() + it.firstVertex,
                                   m_vertices.begin() + it.firstVertex + it.vertexCount);
            if (it.firstIndex == kQuadIndices) {
                for (int k : {0, 1, 2, 2, 3, 0}) m_batchIndices.push_back(base + k);
            } else {
                for (uint32_t k = 0; k < it.indexCount; ++k)
                    m_batchIndices.push_back(base + m_indices[it.firstIndex + k]);
            }
        }
        device.drawTriangles(first.texture, first.blend, m_batchVertices, m_batchIndices);
        ++m_lastBatches;
        if (first.texture != lastTexture) {
            ++m_lastSwitches;
            lastTexture = first.texture;
        }
        i = j;
    }
}

} // namespace engine
