#include "battle/actors/UiPlacement.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

#include <cstring>

void placeUiAtWorld(engine::Node* node, engine::Vec3 world) {
    if (!node) return;
    engine::UiRect* rect = node->getComponent<engine::UiRect>();
    engine::Node* parent = node->parent();
    engine::Canvas* canvas = parent ? parent->getComponent<engine::Canvas>() : nullptr;
    if (!rect || !canvas || canvas->mode != engine::Canvas::Mode::World || canvas->unitsPerPixel <= 0) {
        node->setPosition(world);
        return;
    }
    // Canvas pixels are centred on the canvas node; the anchors are fractions of its rectangle. A battle's HP
    // bars and damage texts sit on two canvases that hardly ever move: their inverses are kept, by matrix.
    struct Kept {
        engine::Mat4 world, inverse;
        bool known = false;
    };
    static thread_local Kept s_kept[2];
    static thread_local unsigned s_next = 0;
    const engine::Mat4 canvasWorld = parent->worldMatrix();
    const Kept* kept = nullptr;
    for (const Kept& k : s_kept)
        if (k.known && std::memcmp(canvasWorld.m, k.world.m, sizeof canvasWorld.m) == 0) kept = &k;
    if (!kept) {
        Kept& k = s_kept[s_next++ % 2];
        k = {canvasWorld, canvasWorld.inverseAffine(), true};
        kept = &k;
    }
    const engine::Vec3 local = kept->inverse.transformPoint(world);
    const float px = local.x / canvas->unitsPerPixel, py = local.y / canvas->unitsPerPixel;
    const float ax = -canvas->size.x / 2 + canvas->size.x * (rect->anchorMin.x + rect->anchorMax.x) / 2;
    const float ay = -canvas->size.y / 2 + canvas->size.y * (rect->anchorMin.y + rect->anchorMax.y) / 2;
    rect->anchoredPosition = {px - ax, py - ay};
    const engine::Vec3 p = node->localPosition();
    if (p.z != local.z) node->setLocalPosition(p.x, p.y, local.z);
}
