#include "engine/render/SpriteRenderer.h"

#include "engine/core/Node.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

#include <algorithm>

namespace engine {

namespace {
OrderedRegistry<SpriteRenderer>& registry() {
    static OrderedRegistry<SpriteRenderer> r;
    return r;
}
} // namespace

SpriteRenderer::SpriteRenderer() {
    registry().add(this, m_registrySlot);
}
SpriteRenderer::~SpriteRenderer() {
    registry().remove(m_registrySlot);
}
const std::vector<SpriteRenderer*>& SpriteRenderer::all() {
    return registry().items();
}

void SpriteRenderer::setSpritePath(std::string_view path) {
    // An unchanged name skips the cache lookup, so the held sprite stays even after
    // clearSpriteCache().
    if (m_sprite && m_sprite->name == path) return;
    m_sprite = loadSprite(path);
}

void SpriteRenderer::draw(DrawList& list, const Camera& camera) const {
    if (!m_sprite || !node() || color.a <= 0) return;
    const Mat4& m = node()->worldMatrix();
    const Sprite& sprite = *m_sprite;
    const float w = sprite.width / kPixelsPerUnit, h = sprite.height / kPixelsPerUnit;
    const float left = -sprite.pivot.x * w, top = sprite.pivot.y * h;
    const float xs[4] = {left, left + w, left + w, left}, ys[4] = {top, top, top - h, top - h};
    Point2 corners[4];
    for (int i = 0; i < 4; ++i) {
        // The world matrix applied to a corner on the sprite's plane (z 0), as Mat4::transformPoint does.
        const float px = m.m[0] * xs[i] + m.m[4] * ys[i] + m.m[8] * 0.0f + m.m[12];
        const float py = m.m[1] * xs[i] + m.m[5] * ys[i] + m.m[9] * 0.0f + m.m[13];
        corners[i] = camera.worldToScreen({px, py});
    }
    RectF uv = sprite.uv;
    if (flipX) {
        uv.x += uv.w;
        uv.w = -uv.w;
    }
    if (flipY) {
        uv.y += uv.h;
        uv.h = -uv.h;
    }
    list.addQuad(DrawLayer::World, m.m[14] + depthOffset, sprite.texture,
                 additive ? BlendMode::Additive : BlendMode::Alpha, corners, uv,
                 color == Color::white() ? Rgba8{} : toRgba8(color)); // most pictures are untinted
}

} // namespace engine
