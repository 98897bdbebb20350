/*
 * Holds one process-wide set of clock values that beginTick writes and the getters read back, so a
 * getter's answer stays the same until the next write.
 */
#include "engine/core/Time.h"

namespace engine {

namespace {
struct TimeState {
    float delta = 1.0f / 60.0f;
    double realtime = 0;
    double time = 0;
    int64_t frames = 0;
    int targetFps = 60;
};
TimeState& st() {
    static TimeState s;
    return s;
}
} // namespace

float Time::deltaTime() {
    return st().delta;
}
float Time::unscaledDeltaTime() {
    return st().delta;
}
double Time::realtimeSinceStartup() {
    return st().realtime;
}
double Time::time() {
    return st().time;
}
int64_t Time::frameCount() {
    return st().frames;
}
void Time::setTargetFrameRate(int fps) {
    st().targetFps = fps;
}
int Time::targetFrameRate() {
    return st().targetFps;
}

void Time::beginTick(float step, double realtime) {
    st().delta = step;
    st().realtime = realtime;
    // Game time follows the steps, not the clock: two ticks of 0.5 add 1.0, whatever realtime
    // says.
    st().time += step;
    ++st().frames;
}

void Time::setRealtimeForTests(double seconds) {
    st().realtime = seconds;
}

// Also restores the 60 fps target.
void Time::reset() {
    st() = TimeState{};
}

} // namespace engine
