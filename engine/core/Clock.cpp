/*
 * Gives the time from an installed replacement function when there is one, else from the system
 * clock.
 */
#include "engine/core/Clock.h"

#include <chrono>

namespace engine {

namespace {
std::function<int64_t()>& injected() {
    static std::function<int64_t()> f;
    return f;
}
} // namespace

int64_t utcNowTicks() {
    if (injected()) return injected()();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    // One second is 1,000,000,000 ns / 100 = 10,000,000 ticks; the offset then moves the zero
    // point to year 1.
    return ns / 100 + kUnixEpochTicks;
}

bool isUtcClockInjected() {
    return static_cast<bool>(injected());
}

void setUtcClockForTests(std::function<int64_t()> clock) {
    injected() = std::move(clock);
}

} // namespace engine
