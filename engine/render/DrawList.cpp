#include "engine/render/DrawList.h"

#include <algorithm>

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
    Item item{depth, uint32_t(m_items.size()),   layer, blend, texture, uint32_t(m_vertices.size()),
              4,     uint32_t(m_indices.size()), 6};
    const float us[4] = {uv.x, uv.x + uv.w, uv.x + uv.w, uv.x};
    const float vs[4] = {uv.y, uv.y, uv.y + uv.h, uv.y + uv.h};
    for (int i = 0; i < 4; ++i) m_vertices.push_back({corners[i].x, corners[i].y, color, us[i], vs[i]});
    for (int i : {0, 1, 2, 2, 3, 0}) m_indices.push_back(i);
    m_items.push_back(item);
}

void DrawList::addMesh(DrawLayer layer, float depth, TextureId texture, BlendMode blend,
                       std::span<const Vertex> vertices, std::span<const int> indices) {
    Item item{depth,
              uint32_t(m_items.size()),
              layer,
              blend,
              texture,
              uint32_t(m_vertices.size()),
              uint32_t(vertices.size()),
              uint32_t(m_indices.size()),
              uint32_t(indices.size())};
    m_vertices.insert(m_vertices.end(), vertices.begin(), vertices.end());
    m_indices.insert(m_indices.end(), indices.begin(), indices.end());
    m_items.push_back(item);
}

void DrawList::submit(RenderDevice& device) {
    m_order.resize(m_items.size());
    for (uint32_t i = 0; i < m_order.size(); ++i) m_order[i] = i;
    std::sort(m_order.begin(), m_order.end(), [this](uint32_t l, uint32_t r) {
        const Item& a = m_items[l];
        const Item& b = m_items[r];
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.seq < b.seq;
    });
    m_lastBatches = 0;
    m_lastSwitches = 0;
    TextureId lastTexture = 0xffffffffu;
    size_t i = 0;
    while (i < m_order.size()) {
        const Item& first = m_items[m_order[i]];
        m_batchVertices.clear();
        m_batchIndices.clear();
        size_t j = i;
        for (; j < m_order.size(); ++j) {
            const Item& it = m_items[m_order[j]];
            if (it.texture != first.texture || it.blend != first.blend) break;
            int base = int(m_batchVertices.size());
            m_batchVertices.insert(m_batchVertices.end(), m_vertices.begin() + it.firstVertex,
                                   m_vertices.begin() + it.firstVertex + it.vertexCount);
            for (uint32_t k = 0; k < it.indexCount; ++k)
                m_batchIndices.push_back(base + m_indices[it.firstIndex + k]);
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
