/*
 * Runs a fade as a routine that adds the game's delta time on each tick and turns the progress of
 * the phase into the image's alpha. Both setters go through begin, which replaces a running fade.
 * Callbacks may start another fade from inside the current one, so they are copied before the call
 * and the state is settled or checked around it.
 */
#include "core/FadeManager.h"

#include <cstdint>

#include "core/GameManager.h"
#include "engine/ui/Widgets.h"

void FadeManager::awake() {
    if (engine::Node* n = imgObj.get()) img = n->getComponent<engine::Image>();
}

void FadeManager::setFadeIn(float time, std::function<void()> callbackMid,
                            std::function<void()> callbackEnd) {
    begin(0, time, std::move(callbackMid), std::move(callbackEnd));
}

void FadeManager::setFadeOut(float time, std::function<void()> callbackMid,
                             std::function<void()> callbackEnd) {
    begin(1, time, std::move(callbackMid), std::move(callbackEnd));
}

void FadeManager::begin(int flag, float time, std::function<void()> mid, std::function<void()> end) {
    m_callbackMid = std::move(mid);
    m_callbackEnd = std::move(end);
    // Lets a routine that is still inside its mid callback see afterwards that it was replaced.
    ++m_generation;
    if (GameManager::timeScale > 5) {
        // A fade still running would otherwise go on and run these callbacks a second time.
        stopRoutine(m_fade);
        m_flag = 2;
        applyAlpha(0);
        // Copies: a callback may start the next fade and replace the stored ones.
        auto runMid = m_callbackMid;
        auto runEnd = m_callbackEnd;
        if (runMid) runMid();
        if (runEnd) runEnd();
        return;
    }
    m_flag = flag;
    m_timeCur = 0;
    m_timeMax = time;
    stopRoutine(m_fade);
    m_fade = startRoutine(fadeRoutine());
}

engine::Routine FadeManager::fadeRoutine() {
    const std::uint64_t generation = m_generation;
    while (true) {
        m_timeCur += GameManager::deltaTime();
        if (m_timeCur >= m_timeMax) {
            // Kept because m_flag moves on before the callbacks run; mid belongs only to the end
            // of phase 0.
            const int ended = m_flag;
            m_flag += 1;
            m_timeCur = 0;
            if (m_flag > 1) {
                applyAlpha(0);
                if (auto end = m_callbackEnd) end();
                co_return;
            }
            if (ended == 0) {
                if (auto mid = m_callbackMid) mid();
                // The mid callback may have started another fade, which replaced this one.
                if (generation != m_generation) co_return;
            }
        }
        // With a phase of 0.5 s, 0.125 s in gives t = 0.25: alpha 0.25 when darkening, 0.75 when
        // brightening. A zero-length phase yields t = 0 instead of dividing by zero.
        const float t = m_timeMax > 0 ? m_timeCur / m_timeMax : 0.0f;
        applyAlpha(m_flag == 0 ? t : 1.0f - t);
        co_await engine::nextTick();
    }
}

void FadeManager::applyAlpha(float alpha) {
    if (engine::Image* i = img.get()) i->setAlpha(alpha);
}
