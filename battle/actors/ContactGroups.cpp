/*
 * Stamps the group settings on each collider of one node, leaving its children alone; the mask
 * clears just the group's own bit, so Units (2) gives 0xFFFFFFFD.
 */
#include "battle/actors/ContactGroups.h"

#include "engine/core/Node.h"
#include "engine/physics/Collider.h"

void ContactGroups::join(engine::Node* node, uint32_t group, uint32_t hears) {
    if (!node) return;
    for (const auto& c : node->components())
        if (auto* collider = dynamic_cast<engine::Collider*>(c.get())) {
            collider->contactGroups = group;
            collider->contactMask = ~group;
            collider->listenGroups = hears;
        }
}
