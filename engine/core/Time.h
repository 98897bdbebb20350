#pragma once

#include <cstdint>

namespace engine {

// Frame time as the game sees it. The app loop sets it once per tick; game code only reads it.
class Time {
public:
    // Seconds of the current tick (the fixed step; the engine's own time scale is always 1).
    static float deltaTime();
    static float unscaledDeltaTime();
    // Seconds since the program started, counting while the window is in the background.
    static double realtimeSinceStartup();
    // Seconds of game time since start (sum of the tick steps).
    static double time();
    // Ticks run so far.
    static int64_t frameCount();

    static void setTargetFrameRate(int fps);
    static int targetFrameRate();

    // Called by the app loop (and by tests that drive frames by hand).
    static void beginTick(float step, double realtime);
    // Sets the real time since start directly (tests).
    static void setRealtimeForTests(double seconds);
    static void reset();
};

} // namespace engine
