#pragma once

#include "core/ObjectBase.h"
#include "engine/core/Handle.h"

namespace engine {
class Image;
}

// A unit's HP bar on the world-space HP canvas: the node's own image is the frame, the image of its
// first child is the fill.
class HPBar : public ObjectBase {
public:
    engine::Handle<engine::Image> bar;

    void awake() override;
    // Alpha of the frame and of the fill, keeping their colours.
    void setOpacity(float alpha);
    // Fill of the bar, 0..1.
    void setFill(float amount);
};
