#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Behaviour;

// A resumable per-tick routine, written as a coroutine:
//
//     engine::Routine Fader::fade() {
//         while (m_alpha > 0) {
//             m_alpha -= engine::Time::deltaTime();
//             co_await engine::nextTick();
//         }
//     }
//     m_fade = startRoutine(fade());
//
// The first step (up to the first co_await) runs inside startRoutine; each later step runs once per
// tick in the routine phase. A routine ends when it returns, when it is stopped by its handle, or when
// its owner is disabled, deactivated or destroyed; it never resumes after that.
//
// Write routines as member functions or as lambdas without captures that take their arguments by
// value: a lambda's captures live in the lambda object, which is gone after the first step.
class Routine {
public:
    struct promise_type {
        // While set, the routine stays suspended until this returns true.
        std::function<bool()> waitCondition;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from the small-object pool, so starting routines on pooled objects allocates
        // nothing once warmed up.
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    ~Routine();
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;

    // Hands the coroutine over to whoever runs it.
    std::coroutine_handle<promise_type> release() {
        auto h = m_handle;
        m_handle = nullptr;
        return h;
    }

private:
    explicit Routine(std::coroutine_handle<promise_type> h) : m_handle(h) {}
    std::coroutine_handle<promise_type> m_handle;
};

// Names one started routine. Empty or finished handles are safe to stop.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(uint64_t id) : m_id(id) {}
    bool isRunning() const;
    void stop();
    uint64_t id() const { return m_id; }
    explicit operator bool() const { return isRunning(); }

private:
    uint64_t m_id = 0;
};

// `co_await nextTick();` suspends until the next tick's routine phase.
struct NextTick {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type>) const noexcept {}
    void await_resume() const noexcept {}
};
inline NextTick nextTick() {
    return {};
}

// `co_await waitUntil(cond);` goes on at once when cond() already holds, else at the first routine
// phase in which it holds.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) {
        h.promise().waitCondition = condition;
    }
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> condition) {
    return {std::move(condition)};
}

// Something that finishes later on the game thread: a scene load, an HTTP answer.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    virtual bool isDone() const = 0;
    // 0..1; the default reports only done or not.
    virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

// `co_await waitFor(op);` waits until op is done (a null op counts as done).
inline WaitUntil waitFor(std::shared_ptr<AsyncOperation> op) {
    return waitUntil([op = std::move(op)] { return !op || op->isDone(); });
}

// `co_await waitForSeconds(s);` waits s seconds of game time (the sum of tick steps).
WaitUntil waitForSeconds(float seconds);

} // namespace engine
