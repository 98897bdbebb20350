/*
 * Runs an alpha ramp as a routine: a fade call stops the routine in progress, stores its end
 * action and speed, and starts a new ramp that writes through setAlpha once per tick. Both
 * directions share one handle and one speed, so a new fade replaces the old one.
 */
#include "core/FadeUI.h"

#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

void FadeUI::fadeIn(std::function<void()> endAction, float fadeSpeed) {
    stopRoutine(m_routine);
    m_fadeInEndAction = std::move(endAction);
    m_fadeSpeed = fadeSpeed;
    m_routine = startRoutine(fadeRoutine(true));
}

void FadeUI::fadeOut(std::function<void()> endAction, float fadeSpeed) {
    stopRoutine(m_routine);
    m_fadeOutEndAction = std::move(endAction);
    m_fadeSpeed = fadeSpeed;
    m_routine = startRoutine(fadeRoutine(false));
}

engine::Routine FadeUI::fadeRoutine(bool isFadeIn) {
    float alpha = isFadeIn ? 0.0f : 1.0f;
    while (true) {
        const bool atEnd = isFadeIn ? alpha >= 1.0f : alpha <= 0.0f;
        if (atEnd) {
            // The last step can overshoot, say 0.95 + 0.1 = 1.05, so the exact end value is
            // written one tick later.
            setAlpha(isFadeIn ? 1.0f : 0.0f);
            // Calls a local copy, so the action may itself start a fade that overwrites the stored
            // one.
            if (auto action = isFadeIn ? m_fadeInEndAction : m_fadeOutEndAction) action();
            co_return;
        }
        const float step = engine::Time::unscaledDeltaTime() * m_fadeSpeed;
        alpha += isFadeIn ? step : -step;
        setAlpha(alpha);
        co_await engine::nextTick();
    }
}

void FadeUI::setAlpha(float alpha) {
    if (engine::CanvasGroup* group = targetCanvasGroup.get()) {
        group->alpha = alpha;
        return;
    }
    for (const auto& h : targetSpriteRenderer)
        if (engine::SpriteRenderer* s = h.get()) s->color.a = alpha;
}

void FadeUI::refreshSpriteRenderers() {
    targetSpriteRenderer.clear();
    if (!node()) return;
    for (engine::SpriteRenderer* s : node()->getComponentsInChildren<engine::SpriteRenderer>(true))
        targetSpriteRenderer.emplace_back(s);
}
