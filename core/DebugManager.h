#pragma once

#include <string_view>

// The game's own debug log, switched off in this build: every call discards its message. Errors that
// matter go to the engine's error log instead.
class DebugManager {
public:
    static void Log(std::string_view) {}
    static void LogError(std::string_view) {}
    static void LogWarning(std::string_view) {}
};
