#pragma once
#include "engine/render/Geometry.h"

namespace engine {

// An orthographic camera: world units with y up, centred on (x, y), showing 2 * orthoSize units of height
// in a target of width x height pixels (y down).
struct Camera {
    float x = 0, y = 0;
    float orthoSize = 6.4f;
    int width = 720, height = 1280;

    float pixelsPerUnit() const { return float(height) / (2.0f * orthoSize); }
    Point2 worldToScreen(Point2 w) const {
        float ppu = pixelsPerUnit();
        return {(w.x - x) * ppu + float(width) * 0.5f, float(height) * 0.5f - (w.y - y) * ppu};
    }
    Point2 screenToWorld(Point2 s) const {
        float ppu = pixelsPerUnit();
        return {(s.x - float(width) * 0.5f) / ppu + x, (float(height) * 0.5f - s.y) / ppu + y};
    }
    // World to target pixels as an affine transform.
    Affine2 worldToScreenTransform() const {
        float ppu = pixelsPerUnit();
        return {ppu, 0, 0, -ppu, float(width) * 0.5f - x * ppu, float(height) * 0.5f + y * ppu};
    }
};

} // namespace engine
