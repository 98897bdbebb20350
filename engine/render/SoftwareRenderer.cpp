/*
 * Draws batches of textured triangles into a pixel array on the CPU. Starting a frame records the
 * target and the clear colour; the clearing waits for the first draw call, so rows hidden by an
 * opaque background need not be written twice. drawTriangles sends axis-aligned, single-colour
 * rectangles to drawAxisQuad, which prepares whole rows in scratch buffers for the span functions,
 * and the rest to drawTriangle, which works pixel by pixel. A frame must be begun before drawing,
 * as that sets the target pointer and size.
 */
#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// Integer x / 255, rounded down, without a division. For 128 * 255 = 32640 the sum is 32640 + 1 +
// 127 = 32768, and the shift gives 128. The largest product of two bytes, 65025, gives 255.
inline uint32_t div255(uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// Channels widened to 32 bits, so products of two channels can be summed before they are divided.
struct Source {
    uint32_t r, g, b, a;
};

// Straight-alpha blending of one pixel, and the reference that the SSE2 spans have to match byte
// for byte. Colour 200 at alpha 128 over 100 gives (200 * 128 + 100 * 127) / 255 = 150. The early
// exits for alpha 0 and 255 give what the full formula would, so they just save work.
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

// A factor of 255 leaves a channel unchanged, which is why callers may skip this step for a white
// tint.
inline Source modulate(Rgba8 t, Rgba8 c) {
    return {div255(uint32_t(t.r) * c.r), div255(uint32_t(t.g) * c.g), div255(uint32_t(t.b) * c.b),
            div255(uint32_t(t.a) * c.a)};
}

inline bool isWhite(Rgba8 c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

// Spans of pixels as 32-bit words in memory order R, G, B, A (alpha in the top byte of a little-endian
// word). With SSE2 four pixels go at once, with the same integer arithmetic as the one-pixel code, so
// both give the same bytes.

inline Rgba8 toPixel(uint32_t w) {
    // std::bit_cast compiles only while Rgba8 is four bytes and trivially copyable; the casts of
    // whole pixel rows to 32-bit words further down rely on that size too.
    return std::bit_cast<Rgba8>(w);
}
inline uint32_t toWord(Rgba8 p) {
    return std::bit_cast<uint32_t>(p);
}

#if defined(__SSE2__)
// floor(x / 255) in every 16-bit lane, exact for x <= 65280.
// Where a smooth sample at texel-space position t (texel centres at +0.5, already shifted by -0.5)
// falls in a row or column of `size` texels: the first of its two texels and the second one's weight in
// 1/256, held inside the picture at both ends.
struct SmoothTap {
    int index;
    int weight;
};
// Needs size >= 2. The index stays within 0 .. size - 2, so index + 1 can be read as well. With
// size 4, t = 1.25 gives texel 1 with weight 64 for texel 2; t = -0.5 gives index 0 with weight 0;
// t = 3 gives index 2 with weight 256, which is texel 3 alone.
inline SmoothTap smoothTap(float t, int size) {
    int i = int(std::floor(t));
    int f = int((t - float(i)) * 256.0f + 0.5f);
    if (i < 0) {
        i = 0;
        f = 0;
    } else if (i > size - 2) {
        i = size - 2;
        f = 256;
    }
    return {i, std::clamp(f, 0, 256)};
}

// The same formula as div255 in eight lanes. Inputs here reach at most 255 * 255 = 65025, so the
// sum still fits an unsigned lane; the shifts must be logical, because lanes above 32767 would
// count as negative in an arithmetic one.
inline __m128i div255x8(__m128i x) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
}
// Each pixel's alpha in all four of its 16-bit lanes (two pixels per register).
inline __m128i alphaLanes(__m128i px16) {
    // Selector 0xFF picks lane 3 four times in each half, and lane 3 is alpha in R, G, B, A order.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, 0xFF), 0xFF);
}
inline __m128i alphaLaneMask() {
    // The arguments run from the highest lane down, so the set lanes are 7 and 3, the two alphas.
    return _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
}
// Straight-alpha "source over" of two pixels widened to 16-bit lanes.
inline __m128i over2(__m128i s, __m128i d) {
    const __m128i a = alphaLanes(s);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    // The alpha lane takes 255 * a + d.a * (255 - a), i.e. a + d.a * (255 - a) / 255.
    const __m128i sv = _mm_or_si128(s, _mm_and_si128(alphaLaneMask(), _mm_set1_epi16(255)));
    // In the alpha lane 255 * a is a whole multiple of 255, so one division of the sum gives the
    // same byte as blend's s.a + div255(d.a * inv).
    return div255x8(_mm_add_epi16(_mm_mullo_epi16(sv, a), _mm_mullo_epi16(d, inv)));
}
// What an additive pixel adds: colour times alpha, and its alpha as it is.
inline __m128i added2(__m128i s) {
    const __m128i mask = alphaLaneMask();
    // Colour lanes are multiplied by alpha, alpha lanes by 255, so after the division alpha comes
    // out unchanged, as in blend.
    const __m128i m =
        _mm_or_si128(_mm_andnot_si128(mask, alphaLanes(s)), _mm_and_si128(mask, _mm_set1_epi16(255)));
    return div255x8(_mm_mullo_epi16(s, m));
}
#endif

// dst = src over dst for n pixels.
void overSpan(Rgba8* dst, const uint32_t* src, int n) {
    // Both loops share i: with SSE2 and n = 10, the first takes eight pixels in two groups and the
    // second the last two. Without SSE2 the second loop takes the whole span.
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        // A mask of 0xFFFF means that all sixteen bytes matched, so all four pixels are opaque and
        // can be stored without reading the target.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, full)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), s);
            continue;
        }
        // Four fully transparent pixels leave the target as it is. Mixed groups go through the
        // full blend, which is right for alpha 0 and 255 too.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = over2(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = over2(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const Rgba8 t = toPixel(src[i]);
        blend(dst[i], Source{t.r, t.g, t.b, t.a}, BlendMode::Alpha);
    }
}

// dst += src * src alpha (saturating) for n pixels.
void addSpan(Rgba8* dst, const uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(s, 24), zero)) == 0xFFFF) continue;
        // The products are packed to bytes first, so that the byte-wise add below saturates: 250 +
        // 20 stops at 255, like the std::min in blend.
        const __m128i add =
            _mm_packus_epi16(added2(_mm_unpacklo_epi8(s, zero)), added2(_mm_unpackhi_epi8(s, zero)));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_adds_epu8(d, add));
    }
#endif
    for (; i < n; ++i) {
        const Rgba8 t = toPixel(src[i]);
        blend(dst[i], Source{t.r, t.g, t.b, t.a}, BlendMode::Additive);
    }
}

// span = span * colour / 255, channel by channel.
void modulateSpan(uint32_t* span, int n, Rgba8 c) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Here the lowest lane comes first, so the factors line up with R, G, B, A in memory, repeated
    // for the second pixel.
    const __m128i c16 = _mm_setr_epi16(c.r, c.g, c.b, c.a, c.r, c.g, c.b, c.a);
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(span + i));
        const __m128i lo = div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), c16));
        const __m128i hi = div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), c16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(span + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i) {
        const Source m = modulate(toPixel(span[i]), c);
        span[i] = toWord(Rgba8{uint8_t(m.r), uint8_t(m.g), uint8_t(m.b), uint8_t(m.a)});
    }
}

// One texture row sampled between texels: out[k] = row[cols[k]] and row[cols[k] + 1] mixed, the first
// at weights[8k] and the second at weights[8k + 4] of 256 (each weight four times, once per channel).
void mixColumns(const uint32_t* row, const int32_t* cols, const uint16_t* weights, uint32_t* out, int n) {
    // Reads row[cols[k] + 1] as well, so no column may be the last texel of the row; smoothTap
    // keeps to that by stopping at size - 2.
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Two output pixels: their texel pairs side by side, weighed, each pair's halves added.
    auto two = [&](int j) {
        // Each 64-bit load fetches the two neighbouring texels of one output pixel, so a column
        // index is needed just once per pixel.
        const __m128i pairs =
            _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + cols[j])),
                               _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + cols[j + 1])));
        const __m128i a = _mm_mullo_epi16(_mm_unpacklo_epi8(pairs, zero),
                                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * j)));
        const __m128i b =
            _mm_mullo_epi16(_mm_unpackhi_epi8(pairs, zero),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 8 * j + 8)));
        // a and b each hold one output pixel as first texel, then second texel. The unpacks
        // regroup them into both first texels and both second texels, so a single add finishes two
        // pixels. The two weights sum to 256, which caps a lane at 255 * 256 = 65280, within 16
        // bits.
        return _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b)), 8);
    };
    for (; k + 4 <= n; k += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(two(k), two(k + 2)));
#endif
    for (; k < n; ++k) {
        const Rgba8 p = toPixel(row[cols[k]]), q = toPixel(row[cols[k] + 1]);
        // The first weight is taken as 256 - fx, so the table must hold pairs that sum to 256, or
        // this loop and the SSE2 one would differ.
        const uint32_t fx = weights[8 * k + 4];
        // Mixing 100 and 200 at fx = 64 gives (100 * 192 + 200 * 64) >> 8 = 125.
        auto mix = [fx](uint32_t a, uint32_t b) { return uint8_t((a * (256 - fx) + b * fx) >> 8); };
        out[k] = toWord(Rgba8{mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)});
    }
}

// out = upper and lower mixed at the weight fy of 256 for the lower.
void mixRows(const uint32_t* upper, const uint32_t* lower, uint32_t fy, uint32_t* out, int n) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // One weight pair serves the whole row, since fy depends on the output row alone. At fy = 256
    // the upper row counts for nothing and the lower is reproduced exactly.
    const __m128i wu = _mm_set1_epi16(int16_t(256 - fy)), wl = _mm_set1_epi16(int16_t(fy));
    for (; k + 4 <= n; k += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + k));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wu),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wl)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wu),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wl)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; k < n; ++k) {
        const Rgba8 p = toPixel(upper[k]), q = toPixel(lower[k]);
        auto mix = [fy](uint32_t a, uint32_t b) { return uint8_t((a * (256 - fy) + b * fy) >> 8); };
        out[k] = toWord(Rgba8{mix(p.r, q.r), mix(p.g, q.g), mix(p.b, q.b), mix(p.a, q.a)});
    }
}

} // namespace

void SoftwareRenderer::beginFrame(int width, int height, Color clear) {
    // The bitmap is kept while the size stays the same, so it still holds the previous frame until
    // the pending clear is settled.
    if (m_target.width != width || m_target.height != height) m_target = Bitmap(width, height);
    startFrame(m_target.pixels.data(), width, height, width, clear);
}

// Draws into the caller's memory, which must stay valid until drawing is over. The stride counts
// pixels, not bytes, and may exceed the width.
void SoftwareRenderer::beginFrameInto(Rgba8* pixels, int width, int height, int stride, Color clear) {
    startFrame(pixels, width, height, stride, clear);
}

// Resets the per-frame state without touching a pixel; the clear is only marked as pending.
// m_lastTexture gets a value other than 0, so a first draw with texture 0 counts as a switch too.
void SoftwareRenderer::startFrame(Rgba8* pixels, int width, int height, int stride, Color clear) {
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_stride = stride;
    m_clearWord = toWord(toRgba8(clear));
    m_clearPending = true;
    m_drawCalls = 0;
    m_textureSwitches = 0;
    m_lastTexture = 0xffffffffu;
}

// Clears the rows y0 up to but not including y1; an empty range does nothing. Only m_width pixels
// of each row are written, so whatever lies between the width and the stride is left alone.
void SoftwareRenderer::clearRows(int y0, int y1) const {
    for (int y = y0; y < y1; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(m_pixels + size_t(y) * size_t(m_stride)), m_width,
                    m_clearWord);
}

// Carries out a clear that no draw call has settled yet. A frame without draws would otherwise
// keep its old pixels. Repeated calls do nothing.
void SoftwareRenderer::settleClear() const {
    if (!m_clearPending) return;
    m_clearPending = false;
    clearRows(0, m_height);
}

// Scanning all texels is costly, so the answer is kept per texture id and worked out again when
// the store reports another version. The table is indexed by id and must grow before the reference
// into it is taken.
bool SoftwareRenderer::isOpaque(TextureId texture, const Bitmap& tex) const {
    if (m_opaque.size() <= texture) m_opaque.resize(size_t(texture) + 1);
    auto& [version, opaque] = m_opaque[texture];
    const uint32_t now = m_store.version(texture);
    if (version != now) {
        version = now;
        opaque = std::all_of(tex.pixels.begin(), tex.pixels.end(), [](Rgba8 p) { return p.a == 255; });
    }
    return opaque;
}

void SoftwareRenderer::settleClearBefore(TextureId texture, const Bitmap* tex, BlendMode blend,
                                         std::span<const Vertex> v, std::span<const int> idx) {
    // Must run just before the batch is drawn: the rows left uncleared below hold old pixels until
    // the first quad covers them.
    m_clearPending = false;
    // The usual first piece of a frame: an opaque, untinted picture as wide as the frame (the
    // background). The rows under it are drawn over whole, so only the rest is cleared.
    int y0 = 0, y1 = 0;
    if (tex && blend == BlendMode::Alpha && idx.size() >= 6 && idx[3] == idx[2] && idx[5] == idx[0]) {
        const int n = int(v.size());
        // The six indices read a, b, c, c, d, a, so the fourth corner sits at idx[4]. The range
        // check has to come before the vertices are touched.
        const int ia = idx[0], ib = idx[1], ic = idx[2], id = idx[4];
        if (ia >= 0 && ib >= 0 && ic >= 0 && id >= 0 && ia < n && ib < n && ic < n && id < n) {
            const Vertex &a = v[size_t(ia)], &b = v[size_t(ib)], &c = v[size_t(ic)], &d = v[size_t(id)];
            // The same conditions as in drawAxisQuad, so a quad accepted here is sure to take that
            // path and fill its rows completely.
            const bool straight = a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x && a.v == b.v &&
                                  b.u == c.u && c.v == d.v && d.u == a.u;
            const bool white =
                isWhite(a.color) && a.color == b.color && b.color == c.color && c.color == d.color;
            const float left = std::min(a.x, b.x), right = std::max(a.x, b.x);
            // Pixel 0 and the last pixel must have their centres inside the quad. isOpaque comes
            // last, as it may have to scan the whole texture.
            if (straight && white && std::ceil(left - 0.5f) <= 0.0f &&
                std::ceil(right - 0.5f) >= float(m_width) && isOpaque(texture, *tex)) {
                // Rounds as drawAxisQuad does, so the cleared and the drawn rows meet without a
                // gap. In a frame 720 high, a quad from y = 0 to 600 leaves rows 600 to 719 to
                // clear.
                y0 = std::clamp(int(std::ceil(std::min(a.y, c.y) - 0.5f)), 0, m_height);
                y1 = std::clamp(int(std::ceil(std::max(a.y, c.y) - 0.5f)), y0, m_height);
            }
        }
    }
    // Without a suitable background both bounds are 0: this call does nothing and the next clears
    // the whole frame.
    clearRows(0, y0);
    clearRows(y1, m_height);
}

// Walks the indices three at a time, or six when a quad takes the fast path. Triangles with an
// index out of range are skipped, and one or two indices left at the end are ignored.
void SoftwareRenderer::drawTriangles(TextureId texture, BlendMode blendMode, std::span<const Vertex> vertices,
                                     std::span<const int> indices) {
    ++m_drawCalls;
    if (texture != m_lastTexture) {
        ++m_textureSwitches;
        m_lastTexture = texture;
    }
    const Bitmap* tex = m_store.image(texture);
    // A missing or empty image is drawn as if untextured, in the plain vertex colours.
    if (tex && tex->empty()) tex = nullptr;
    // Has to happen before the first pixel is drawn, or the clear would wipe it.
    if (m_clearPending) settleClearBefore(texture, tex, blendMode, vertices, indices);
    const size_t nv = vertices.size();
    size_t i = 0;
    while (i + 3 <= indices.size()) {
        // A quad emitted as (a, b, c, c, d, a) may take the fast path.
        if (i + 6 <= indices.size() && indices[i + 3] == indices[i + 2] && indices[i + 5] == indices[i]) {
            // When drawAxisQuad refuses the quad, control falls through and the six indices are
            // drawn as two ordinary triangles.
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
    // False means that nothing was drawn and the caller must use triangles. A rectangle that is
    // merely off the target returns true below, so it is not tried again.
    if (!horizontalFirst) return false;
    if (!(v0.color == v1.color && v1.color == v2.color && v2.color == v3.color)) return false;
    if (!(v0.v == v1.v && v1.u == v2.u && v2.v == v3.v && v3.u == v0.u)) return false;

    float x0 = v0.x, x1 = v1.x, y0 = v0.y, y1 = v2.y;
    float u0 = v0.u, u1 = v1.u, t0 = v0.v, t1 = v2.v;
    // The texture coordinates swap along with the edges, so a mirrored quad still shows its
    // picture mirrored.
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
    // An edge at 10.5 gives ceil(10.0) = 10: a quad ending there stops at pixel 9, and one
    // starting there begins with pixel 10. Quads that share an edge therefore neither overlap nor
    // leave a gap.
    int px1 = std::min(m_width, int(std::ceil(x1 - 0.5f)));
    int py0 = std::max(0, int(std::ceil(y0 - 0.5f)));
    int py1 = std::min(m_height, int(std::ceil(y1 - 0.5f)));
    // Also catches zero width or height, which would divide by zero in du and dv below.
    if (px0 >= px1 || py0 >= py1) return true;
    const Rgba8 color = v0.color;
    const int n = px1 - px0;
    auto put = blendMode == BlendMode::Additive ? addSpan : overSpan;
    // Scratch buffers only grow and are reused by later quads, so most rows need no allocation.
    if (m_span.size() < size_t(n)) m_span.resize(size_t(n));
    uint32_t* span = m_span.data();
    if (!tex) {
        // Each row of an untextured quad is the same, so one filled span serves them all.
        std::fill(span, span + n, toWord(color));
        for (int y = py0; y < py1; ++y) put(&at(px0, y), span, n);
        return true;
    }
    const int tw = tex->width, th = tex->height;
    // Texels per output pixel: a picture 100 texels wide drawn over 200 pixels gives 0.5, and a
    // mirrored one a negative step.
    const float du = (u1 - u0) / (x1 - x0) * float(tw);
    const float dv = (t1 - t0) / (y1 - y0) * float(th);
    const bool tinted = !isWhite(color);
    const auto* texels = reinterpret_cast<const uint32_t*>(tex->pixels.data());
    const bool stretched = std::fabs(du - 1.0f) > 1e-4f || std::fabs(dv - 1.0f) > 1e-4f;
    // At a scale of 1 the cheaper nearest-texel path below is used. smoothTap needs two texels in
    // each direction, so thinner textures go that way as well.
    if (m_smooth && stretched && tw >= 2 && th >= 2) {
        // Sample points in texel space with the texel centres at +0.5, weights in 1/256.
        if (m_columns.size() < size_t(n)) m_columns.resize(size_t(n));
        if (m_columnWeights.size() < 8 * size_t(n)) m_columnWeights.resize(8 * size_t(n));
        for (int k = 0; k < n; ++k) {
            // The clamp keeps the conversion to int in range, while -1 and tw still lie far enough
            // out for smoothTap to settle on the edge texel.
            const float u =
                std::clamp(u0 * float(tw) + (float(px0 + k) + 0.5f - x0) * du - 0.5f, -1.0f, float(tw));
            const auto [ix, fx] = smoothTap(u, tw);
            m_columns[size_t(k)] = ix;
            uint16_t* w = &m_columnWeights[8 * size_t(k)];
            std::fill(w, w + 4, uint16_t(256 - fx));
            std::fill(w + 4, w + 8, uint16_t(fx));
        }
        if (m_mixedRows.size() < 2 * size_t(n)) m_mixedRows.resize(2 * size_t(n));
        // Two texture rows already mixed along x, upper and lower. rowTag tells which texture row
        // each buffer holds, -1 for none.
        uint32_t* rows[2] = {m_mixedRows.data(), m_mixedRows.data() + n};
        int rowTag[2] = {-1, -1};
        for (int y = py0; y < py1; ++y) {
            const float v = std::clamp(t0 * float(th) + (float(y) + 0.5f - y0) * dv - 0.5f, -1.0f, float(th));
            const auto [iy, fy] = smoothTap(v, th);
            // Texture rows mixed along x once and kept while the next output rows fall between them.
            if (rowTag[1] == iy) {
                // Stepping down one texel row turns the old lower row into the upper one. With
                // rows 5 and 6 held and iy = 6, the pointers swap and only row 7 has to be mixed.
                std::swap(rows[0], rows[1]);
                std::swap(rowTag[0], rowTag[1]);
            }
            // On a texel row exactly (a quad stretched along x only) the lower row weighs nothing.
            const int needed = fy == 0 ? 1 : 2;
            for (int r = 0; r < needed; ++r) {
                if (rowTag[r] == iy + r) continue;
                mixColumns(texels + size_t(iy + r) * size_t(tw), m_columns.data(), m_columnWeights.data(),
                           rows[r], n);
                rowTag[r] = iy + r;
            }
            const uint32_t* src = rows[0];
            // Tinting works in place, and rows[0] may be needed untinted for the next output row,
            // so it is copied to the span first.
            if (needed == 2 || tinted) {
                if (needed == 2)
                    mixRows(rows[0], rows[1], uint32_t(fy), span, n);
                else
                    std::copy_n(rows[0], n, span);
                if (tinted) modulateSpan(span, n, color);
                src = span;
            }
            put(&at(px0, y), src, n);
        }
        return true;
    }
    // Texel columns in 16.16 fixed point, clamped once per quad, not per pixel.
    const float uStart = u0 * float(tw) + (float(px0) + 0.5f - x0) * du;
    // A step of 0.5 becomes 32768, and a start of 2.25 becomes 147456, which shifts back down to
    // texel 2. The 64-bit type leaves room for coordinates far outside the picture.
    const int64_t fu0 = int64_t(uStart * 65536.0f), fdu = int64_t(du * 65536.0f);
    const int64_t maxU = int64_t(tw - 1) << 16;
    if (m_columns.size() < size_t(n)) m_columns.resize(size_t(n));
    int64_t fu = fu0;
    for (int k = 0; k < n; ++k, fu += fdu)
        m_columns[size_t(k)] = int32_t(std::clamp<int64_t>(fu, 0, maxU) >> 16);
    // Texels side by side: the row is read in place.
    const bool straight = m_columns[size_t(n - 1)] - m_columns[0] == n - 1;
    for (int y = py0; y < py1; ++y) {
        // The nearest texel row for this pixel centre; the clamp repeats the edge row for
        // coordinates beyond the picture.
        int ty = int(t0 * float(th) + (float(y) + 0.5f - y0) * dv);
        ty = std::clamp(ty, 0, th - 1);
        const uint32_t* texRow = texels + size_t(ty) * size_t(tw);
        const uint32_t* src;
        // Without a tint the span function can read straight from the texture. A tint is written
        // in place, so then the texels must be copied to the span first.
        if (straight && !tinted) {
            src = texRow + m_columns[0];
        } else {
            if (straight) {
                std::memcpy(span, texRow + m_columns[0], size_t(n) * 4);
            } else {
                // Scaled or mirrored columns are gathered one by one through the table, which is
                // the same for each row of the quad.
                for (int k = 0; k < n; ++k) span[k] = texRow[m_columns[size_t(k)]];
            }
            if (tinted) modulateSpan(span, n, color);
            src = span;
        }
        put(&at(px0, y), src, n);
    }
    return true;
}

void SoftwareRenderer::drawTriangle(const Bitmap* tex, BlendMode blendMode, const Vertex& a, const Vertex& b,
                                    const Vertex& c) {
    // Twice the signed area. Its sign depends on the winding, and dividing the weights by it makes
    // them positive inside for either winding. Zero area has no inside and is dropped before the
    // division.
    const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area == 0 || !std::isfinite(area)) return;
    const float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    const float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    const int py0 = std::max(0, int(std::floor(minY))), py1 = std::min(m_height - 1, int(std::ceil(maxY)));
    const int bx0 = std::max(0, int(std::floor(minX))), bx1 = std::min(m_width - 1, int(std::ceil(maxX)));
    const float inv = 1.0f / area;
    // Barycentric weights are linear in x and y: w = ex * x + ey * y + e0.
    struct Edge {
        float ex, ey, e0;
    };
    auto edge = [inv](const Vertex& p, const Vertex& q) {
        // Weight of the vertex opposite the edge p -> q.
        return Edge{(p.y - q.y) * inv, (q.x - p.x) * inv, (p.x * q.y - p.y * q.x) * inv};
    };
    // For a (0,0), b (4,0), c (0,4) the area term is 16 and e0 becomes -0.25 x - 0.25 y + 1, which
    // is 1 at a and 0 at b and c.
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
            // A weight that grows with x bounds the span on the left, one that shrinks bounds it
            // on the right. If it does not change with x, the whole row is inside or outside.
            if (e->ex > 0) {
                lo = std::max(lo, -base / e->ex);
            } else if (e->ex < 0) {
                hi = std::min(hi, -base / e->ex);
            } else if (base < 0) {
                empty = true;
            }
        }
        if (empty || lo > hi) continue;
        // Turns the bounds on pixel centres into pixel indices, both ends included. In the
        // triangle above, row 0 runs from 0.5 to 3.5, which is pixels 0 to 3.
        const int x0 = std::max(bx0, int(std::ceil(lo - 0.5f))),
                  x1 = std::min(bx1, int(std::floor(hi - 0.5f)));
        if (sameColor && tex) {
            // Texture coordinates are linear along the row: step them instead of weighing each pixel.
            const float cx0 = float(x0) + 0.5f;
            const float w0 = e0.ex * cx0 + e0.ey * cy + e0.e0, w1 = e1.ex * cx0 + e1.ey * cy + e1.e0;
            // The three weights sum to 1, so the third follows from the other two, and its slope
            // along x is -(e0.ex + e1.ex), as used in du and dv.
            const float w2 = 1.0f - w0 - w1;
            float u = (w0 * a.u + w1 * b.u + w2 * c.u) * float(tw),
                  v = (w0 * a.v + w1 * b.v + w2 * c.v) * float(th);
            const float du = (e0.ex * a.u + e1.ex * b.u - (e0.ex + e1.ex) * c.u) * float(tw);
            const float dv = (e0.ex * a.v + e1.ex * b.v - (e0.ex + e1.ex) * c.v) * float(th);
            // With a white tint and alpha blending, an opaque texel simply replaces the pixel, so
            // the blend can be skipped.
            const bool plain = a.color == Rgba8{255, 255, 255, 255} && blendMode == BlendMode::Alpha;
            Rgba8* row = &at(0, y);
            for (int x = x0; x <= x1; ++x, u += du, v += dv) {
                // Stepping adds up rounding errors and may run slightly past the edge, so each
                // texel position is clamped.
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
            // Rounding can leave a weight just below zero at the ends of the span; unclamped, it
            // could push a channel out of the byte range.
            const float w0 = std::max(0.0f, e0.ex * cx + e0.ey * cy + e0.e0);
            const float w1 = std::max(0.0f, e1.ex * cx + e1.ey * cy + e1.e0);
            const float w2 = std::max(0.0f, 1.0f - w0 - w1);
            Rgba8 col = a.color;
            if (!sameColor) {
                // Rounds to nearest, so a sum such as 254.99 on an all-255 channel does not drop
                // to 254.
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
                // A transparent texel changes nothing in either blend mode, so the multiplication
                // is skipped too.
                if (t.a == 0) continue;
                s = modulate(t, col);
            }
            blend(at(x, y), s, blendMode);
        }
    }
}

} // namespace engine
