#include "battle/actors/UiPlacement.h"

#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

void placeUiAtWorld(engine::Node* node, engine::Vec3 world) {
    if (!node) return;
    engine::UiRect* rect = node->getComponent<engine::UiRect>();
    engine::Node* parent = node->parent();
    engine::Canvas* canvas = parent ? parent->getComponent<engine::Canvas>() : nullptr;
    if (!rect || !canvas || canvas->mode != engine::Canvas::Mode::World || canvas->unitsPerPixel <= 0) {
        node->setPosition(world);
        return;
    }
    // Canvas pixels are centred on the canvas node; the anchors are fractions of its rectangle.
    const engine::Vec3 local = parent->worldMatrix().inverseAffine().transformPoint(world);
    const float px = local.x / canvas->unitsPerPixel, py = local.y / canvas->unitsPerPixel;
    const float ax = -canvas->size.x / 2 + canvas->size.x * (rect->anchorMin.x + rect->anchorMax.x) / 2;
    const float ay = -canvas->size.y / 2 + canvas->size.y * (rect->anchorMin.y + rect->anchorMax.y) / 2;
    rect->anchoredPosition = {px - ax, py - ay};
    engine::Vec3 p = node->localPosition();
    node->setLocalPosition(p.x, p.y, local.z);
}
