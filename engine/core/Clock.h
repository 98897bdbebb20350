#pragma once

#include <cstdint>
#include <functional>

namespace engine {

// Ticks (100 ns) between 0001-01-01 00:00:00 UTC and the unix epoch.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;

// UTC now in 100-ns ticks since 0001-01-01 00:00:00.
int64_t utcNowTicks();
// Replaces the clock; an empty function restores the real one.
void setUtcClockForTests(std::function<int64_t()> clock);
// True while a replacement clock is installed.
bool isUtcClockInjected();

} // namespace engine
