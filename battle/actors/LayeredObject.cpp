/*
 * Keeps world z equal to y, writing only when they differ so that an object at rest is not moved
 * needlessly.
 */
#include "battle/actors/LayeredObject.h"

#include "engine/core/Node.h"

void LayeredObject::tick() {
    updateDepth();
}

void LayeredObject::updateDepth() {
    engine::Node* n = cachedTransform();
    if (!n) return;
    // Without a parent, local and world position are the same, so the local one is used directly.
    if (!n->parent()) {
        engine::Vec3 p = n->localPosition();
        if (p.z != p.y) n->setLocalPosition(p.x, p.y, p.y);
        return;
    }
    engine::Vec3 p = n->position();
    if (p.z != p.y) n->setPosition({p.x, p.y, p.y});
}
