#pragma once

#include "engine/core/Math.h"

namespace engine {
class Node;
}

// Puts a node at a world position. A UI node on a world-space canvas gets the anchored position that
// lands its pivot there (and the depth as its own z); any other node is simply moved.
void placeUiAtWorld(engine::Node* node, engine::Vec3 world);
