#pragma once

#include "engine/core/Math.h"

// The float cycle the staff and the magic book share: time runs up to timeMax, then the direction flag
// flips and time starts again from 0. Advances by dt and returns how far into the current half the object
// is (0..1).
inline float stepFloatCycle(float& timeCur, int& flag, float timeMax, float dt) {
    timeCur += dt;
    if (timeCur > timeMax) {
        timeCur = 0;
        flag = 1 - flag;
    }
    return timeCur / timeMax;
}

// A value along the cycle: from a towards b while flag is 0, back from b towards a while it is 1.
inline float floatCycleValue(int flag, float a, float b, float t) {
    return flag == 0 ? engine::lerp(a, b, t) : engine::lerp(b, a, t);
}
