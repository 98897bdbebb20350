#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

struct Source {
    uint32_t r, g, b, a;
};

inline void blend(Rgba8& d, Source s, BlendMode mode) {
    if (s.a == 0) return;
    if (mode == BlendMode::Additive) {
        d.r = uint8_t(std::min<uint32_t>(255, d.r + div255(s.r * s.a)));
        d.g = uint8_t(std::min<uint32_t>(255, d.g + div255(s.g * s.a)));
        d.b = uint8_t(std::min<uint32_t>(255, d.b + div255(s.b * s.a)));
        d.a = uint8_t(std::min<uint32_t>(255, d.a + s.a));
        return;
    }
    if (s.a == 255) {
        d = {uint8_t(s.r), uint8_t(s.g), uint8_t(s.b), 255};
        return;
    }
    uint32_t inv = 255 - s.a;
    d.r = uint8_t(div255(s.r * s.a + d.r * inv));
    d.g = uint8_t(div255(s.g * s.a + d.g * inv));
    d.b = uint8_t(div255(s.b * s.a + d.b * inv));
    d.a = uint8_t(s.a + div255(d.a * inv));
}

inline Source modulate(Rgba8 t, Rgba8 c) {
    return {div255(uint32_t(t.r) * c.r), div255(uint32_t(t.g) * c.g), div255(uint32_t(t.b) * c.b),
            div255(uint32_t(t.a) * c.a)};
}

inline bool isWhite(Rgba8 c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

} // namespace

void SoftwareRenderer::beginFrame(int width, int height, Color clear) {
    Rgba8 c = toRgba8(clear);
    if (m_target.width != width || m_target.height != height) {
        m_target = Bitmap(width, height, c);
    } else {
        std::fill(m_target.pixels.begin(), m_target.pixels.end(), c);
    }
    m_drawCalls = 0;
    m_textureSwitches = 0;
    m_lastTexture = 0xffffffffu;
}

void SoftwareRenderer::drawTriangles(TextureId texture, BlendMode blendMode, std::span<const Vertex> vertices,
                                     std::span<const int> indices) {
    ++m_drawCalls;
    if (texture != m_lastTexture) {
        ++m_textureSwitches;
        m_lastTexture = texture;
    }
    const Bitmap* tex = m_store.image(texture);
    if (tex && tex->empty()) tex = nullptr;
    const size_t nv = vertices.size();
    size_t i = 0;
    while (i + 3 <= indices.size()) {
        // A quad emitted as (a, b, c, c, d, a) may take the fast path.
        if (i + 6 <= indices.size() && indices[i + 3] == indices[i + 2] && indices[i + 5] == indices[i]) {
            int ia = indices[i], ib = indices[i + 1], ic = indices[i + 2], id = indices[i + 4];
            if (ia >= 0 && ib >= 0 && ic >= 0 && id >= 0 && size_t(ia) < nv && size_t(ib) < nv &&
                size_t(ic) < nv && size_t(id) < nv &&
                drawAxisQuad(tex, blendMode, vertices[size_t(ia)], vertices[size_t(ib)], vertices[size_t(ic)],
                             vertices[size_t(id)])) {
                i += 6;
                continue;
            }
        }
        int i0 = indices[i], i1 = indices[i + 1], i2 = indices[i + 2];
        if (i0 >= 0 && i1 >= 0 && i2 >= 0 && size_t(i0) < nv && size_t(i1) < nv && size_t(i2) < nv)
            drawTriangle(tex, blendMode, vertices[size_t(i0)], vertices[size_t(i1)], vertices[size_t(i2)]);
        i += 3;
    }
}

bool SoftwareRenderer::drawAxisQuad(const Bitmap* tex, BlendMode blendMode, const Vertex& v0,
                                    const Vertex& v1, const Vertex& v2, const Vertex& v3) {
    // Corners in order around the quad; accept only rectangles aligned to the axes with uniform colour
    // whose texture coordinates are aligned the same way.
    bool horizontalFirst = v0.y == v1.y && v1.x == v2.x && v2.y == v3.y && v3.x == v0.x;
    if (!horizontalFirst) return false;
    if (!(v0.color == v1.color && v1.color == v2.color && v2.color == v3.color)) return false;
    if (!(v0.v == v1.v && v1.u == v2.u && v2.v == v3.v && v3.u == v0.u)) return false;

    float x0 = v0.x, x1 = v1.x, y0 = v0.y, y1 = v2.y;
    float u0 = v0.u, u1 = v1.u, t0 = v0.v, t1 = v2.v;
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(u0, u1);
    }
    if (y1 < y0) {
        std::swap(y0, y1);
        std::swap(t0, t1);
    }
    // Pixel centres inside [x0, x1) x [y0, y1).
    int px0 = std::max(0, int(std::ceil(x0 - 0.5f)));
    int px1 = std::min(m_target.width, int(std::ceil(x1 - 0.5f)));
    int py0 = std::max(0, int(std::ceil(y0 - 0.5f)));
    int py1 = std::min(m_target.height, int(std::ceil(y1 - 0.5f)));
    if (px0 >= px1 || py0 >= py1) return true;
    const Rgba8 color = v0.color;
    if (!tex) {
        Source s{color.r, color.g, color.b, color.a};
        for (int y = py0; y < py1; ++y) {
            Rgba8* row = &m_target.at(0, y);
            for (int x = px0; x < px1; ++x) blend(row[x], s, blendMode);
        }
        return true;
    }
    const int tw = tex->width, th = tex->height;
    const float du = (u1 - u0) / (x1 - x0) * float(tw);
    const float dv = (t1 - t0) / (y1 - y0) * float(th);
    // Texel columns in 16.16 fixed point; the end columns are clamped once, not per pixel.
    const float uStart = u0 * float(tw) + (float(px0) + 0.5f - x0) * du;
    const int64_t fu0 = int64_t(uStart * 65536.0f), fdu = int64_t(du * 65536.0f);
    const int64_t maxU = int64_t(tw - 1) << 16;
    const bool plain = isWhite(color) && blendMode == BlendMode::Alpha;
    for (int y = py0; y < py1; ++y) {
        int ty = int(t0 * float(th) + (float(y) + 0.5f - y0) * dv);
        ty = std::clamp(ty, 0, th - 1);
        const Rgba8* __restrict texRow = &tex->at(0, ty);
        Rgba8* __restrict row = &m_target.at(0, y);
        int64_t fu = fu0;
        if (plain) {
            // The common case: an untinted sprite, opaque texels copied, edges blended.
            for (int x = px0; x < px1; ++x, fu += fdu) {
                const Rgba8 t = texRow[std::clamp<int64_t>(fu, 0, maxU) >> 16];
                if (t.a == 255) {
                    row[x] = t;
                } else if (t.a != 0) {
                    blend(row[x], Source{t.r, t.g, t.b, t.a}, BlendMode::Alpha);
                }
            }
            continue;
        }
        for (int x = px0; x < px1; ++x, fu += fdu) {
            const Rgba8 t = texRow[std::clamp<int64_t>(fu, 0, maxU) >> 16];
            if (t.a != 0) blend(row[x], modulate(t, color), blendMode);
        }
    }
    return true;
}

void SoftwareRenderer::drawTriangle(const Bitmap* tex, BlendMode blendMode, const Vertex& a, const Vertex& b,
                                    const Vertex& c) {
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || !std::isfinite(area)) return;
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const int py0 = std::max(0, int(std::floor(minY))),
              py1 = std::min(m_target.height - 1, int(std::ceil(maxY)));
    const int bx0 = std::max(0, int(std::floor(minX))),
              bx1 = std::min(m_target.width - 1, int(std::ceil(maxX)));
    const float inv = 1.0f / area;
    // Barycentric weights are linear in x and y: w = ex * x + ey * y + e0.
    struct Edge {
        float ex, ey, e0;
    };
    auto edge = [inv](const Vertex& p, const Vertex& q) {
        // Weight of the vertex opposite the edge p -> q.
        return Edge{(p.y - q.y) * inv, (q.x - p.x) * inv, (p.x * q.y - p.y * q.x) * inv};
    };
    const Edge e0 = edge(b, c), e1 = edge(c, a), e2 = edge(a, b);
    const bool sameColor = a.color == b.color && b.color == c.color;
    const int tw = tex ? tex->width : 1, th = tex ? tex->height : 1;
    for (int y = py0; y <= py1; ++y) {
        const float cy = float(y) + 0.5f;
        // The span of x where all three weights are >= 0.
        float lo = float(bx0) + 0.5f, hi = float(bx1) + 0.5f;
        bool empty = false;
        for (const Edge* e : {&e0, &e1, &e2}) {
            const float base = e->ey * cy + e->e0;
            if (e->ex > 0) {
                lo = std::max(lo, -base / e->ex);
            } else if (e->ex < 0) {
                hi = std::min(hi, -base / e->ex);
            } else if (base < 0) {
                empty = true;
            }
        }
        if (empty || lo > hi) continue;
        const int x0 = std::max(bx0, int(std::ceil(lo - 0.5f))),
                  x1 = std::min(bx1, int(std::floor(hi - 0.5f)));
        if (sameColor && tex) {
            // Texture coordinates are linear along the row: step them instead of weighing each pixel.
            const float cx0 = float(x0) + 0.5f;
            const float w0 = e0.ex * cx0 + e0.ey * cy + e0.e0, w1 = e1.ex * cx0 + e1.ey * cy + e1.e0;
            const float w2 = 1.0f - w0 - w1;
            float u = (w0 * a.u + w1 * b.u + w2 * c.u) * float(tw),
                  v = (w0 * a.v + w1 * b.v + w2 * c.v) * float(th);
            const float du = (e0.ex * a.u + e1.ex * b.u - (e0.ex + e1.ex) * c.u) * float(tw);
            const float dv = (e0.ex * a.v + e1.ex * b.v - (e0.ex + e1.ex) * c.v) * float(th);
            const bool plain = a.color == Rgba8{255, 255, 255, 255} && blendMode == BlendMode::Alpha;
            Rgba8* row = &m_target.at(0, y);
            for (int x = x0; x <= x1; ++x, u += du, v += dv) {
                const Rgba8 t = tex->at(std::clamp(int(u), 0, tw - 1), std::clamp(int(v), 0, th - 1));
                if (t.a == 0) continue;
                if (plain && t.a == 255) {
                    row[x] = t;
                } else {
                    blend(row[x], modulate(t, a.color), blendMode);
                }
            }
            continue;
        }
        for (int x = x0; x <= x1; ++x) {
            const float cx = float(x) + 0.5f;
            const float w0 = std::max(0.0f, e0.ex * cx + e0.ey * cy + e0.e0);
            const float w1 = std::max(0.0f, e1.ex * cx + e1.ey * cy + e1.e0);
            const float w2 = std::max(0.0f, 1.0f - w0 - w1);
            Rgba8 col = a.color;
            if (!sameColor) {
                col = {uint8_t(std::lround(w0 * a.color.r + w1 * b.color.r + w2 * c.color.r)),
                       uint8_t(std::lround(w0 * a.color.g + w1 * b.color.g + w2 * c.color.g)),
                       uint8_t(std::lround(w0 * a.color.b + w1 * b.color.b + w2 * c.color.b)),
                       uint8_t(std::lround(w0 * a.color.a + w1 * b.color.a + w2 * c.color.a))};
            }
            Source s{col.r, col.g, col.b, col.a};
            if (tex) {
                const float u = w0 * a.u + w1 * b.u + w2 * c.u;
                const float v = w0 * a.v + w1 * b.v + w2 * c.v;
                const int tx = std::clamp(int(u * float(tw)), 0, tw - 1);
                const int ty = std::clamp(int(v * float(th)), 0, th - 1);
                const Rgba8 t = tex->at(tx, ty);
                if (t.a == 0) continue;
                s = modulate(t, col);
            }
            blend(m_target.at(x, y), s, blendMode);
        }
    }
}

} // namespace engine
