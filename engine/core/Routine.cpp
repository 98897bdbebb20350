/*
 * Owns coroutine frames, taken from the small pool, and lets handles query or stop running
 * routines by id through the World. Handles tolerate a World that is already gone.
 */
#include "engine/core/Routine.h"

#include "engine/core/Log.h"
#include "engine/core/SmallPool.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace engine {

void* Routine::promise_type::operator new(std::size_t size) {
    return smallpool::allocate(size);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) noexcept {
    smallpool::release(p, size);
}

void Routine::promise_type::unhandled_exception() {
    logError("a routine ended with an uncaught exception");
}

// The old frame is destroyed first and the source emptied, so each frame has one owner and is
// destroyed once.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

bool RoutineHandle::isRunning() const {
    World* w = World::instanceIfAlive();
    return m_id != 0 && w && w->isRoutineRunning(m_id);
}

void RoutineHandle::stop() {
    if (World* w = World::instanceIfAlive(); w && m_id != 0) w->stopRoutine(m_id);
    m_id = 0;
}

WaitUntil waitForSeconds(float seconds) {
    const double until = Time::time() + static_cast<double>(seconds);
    // The deadline is fixed when waitForSeconds is called; the 1e-9 absorbs rounding in summed
    // frame times.
    return waitUntil([until] { return Time::time() + 1e-9 >= until; });
}

} // namespace engine
