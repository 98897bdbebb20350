#pragma once

#include <functional>
#include <vector>

#include "core/ObjectBase.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class CanvasGroup;
class SpriteRenderer;
} // namespace engine

// Fades one piece of UI (through its alpha group) or a group of sprites in or out on unscaled time.
class FadeUI : public ObjectBase {
public:
    engine::Handle<engine::CanvasGroup> targetCanvasGroup;
    // Used when no group is set.
    std::vector<engine::Handle<engine::SpriteRenderer>> targetSpriteRenderer;
    // Alpha per second.
    float m_fadeSpeed = 1.0f;
    std::function<void()> m_fadeInEndAction;
    std::function<void()> m_fadeOutEndAction;

    void fadeIn(std::function<void()> endAction, float fadeSpeed);
    void fadeOut(std::function<void()> endAction, float fadeSpeed);
    // The group's alpha, or each sprite's alpha keeping its colour.
    void setAlpha(float alpha);
    // targetSpriteRenderer = every sprite on this node and below.
    void refreshSpriteRenderers();

private:
    engine::Routine fadeRoutine(bool isFadeIn);
    engine::RoutineHandle m_routine;
};
