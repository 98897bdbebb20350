#pragma once

#include "engine/core/Input.h"

// A pointer event at a screen position, for tests that press and release controls.
inline engine::InputEvent pointerEvent(engine::InputEvent::Type type, float x, float y) {
    engine::InputEvent e;
    e.type = type;
    e.position = {x, y};
    return e;
}
