#pragma once

#include "core/ObjectBase.h"

// A battlefield object whose drawing depth follows its height: z = y every frame, so an object lower
// on the screen (smaller y) has a smaller depth and draws in front.
class LayeredObject : public ObjectBase {
public:
    void tick() override;

protected:
    // z = y on the node's world position; x and y unchanged.
    void updateDepth();
};
