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
    if (m_sprite && m_sprite->name == path) return;
    m_sprite = loadSprite(path);
}

void SpriteRenderer::draw(DrawList& list, const Camera& camera) const {
    if (!m_sprite || !node() || color.a <= 0) return;
    const Mat4 m = node()->worldMatrix();
    const float w = m_sprite->width / kPixelsPerUnit, h = m_sprite->height / kPixelsPerUnit;
    const float left = -m_sprite->pivot.x * w, top = m_sprite->pivot.y * h;
    const Vec3 local[4] = {{left, top, 0}, {left + w, top, 0}, {left + w, top - h, 0}, {left, top - h, 0}};
    Point2 corners[4];
    for (int i = 0; i < 4; ++i) {
        Vec3 p = m.transformPoint(local[i]);
        corners[i] = camera.worldToScreen({p.x, p.y});
    }
    RectF uv = m_sprite->uv;
    if (flipX) {
        uv.x += uv.w;
        uv.w = -uv.w;
    }
    if (flipY) {
        uv.y += uv.h;
        uv.h = -uv.h;
    }
    list.addQuad(DrawLayer::World, m.m[14] + depthOffset, m_sprite->texture,
                 additive ? BlendMode::Additive : BlendMode::Alpha, corners, uv, toRgba8(color));
}

} // namespace engine
