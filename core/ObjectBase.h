#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace engine {
class Animator;
class CanvasGroup;
class ClipPlayer;
class Node;
class UiRect;
} // namespace engine

// Base of the game's own scene behaviours: the engine handles an object uses every frame, fetched on
// first use and kept. Each accessor fetches again whenever its kept handle is empty or its object has
// been destroyed (or is about to be). All of them are null on a behaviour that sits on no node.
class ObjectBase : public engine::Behaviour {
public:
    // The node's position, rotation and scale (the node itself in this engine).
    engine::Node* cachedTransform();
    // The node as a scene object (activation state).
    engine::Node* cachedGameObject();
    // The UI layout rectangle, for objects on a UI canvas.
    engine::UiRect* cachedRectTransform();
    // The legacy clip player on the node.
    engine::ClipPlayer* cachedAnimation();
    // The state-machine animator on the node or below it.
    engine::Animator* cachedAnimator();
    // The alpha group on the node.
    engine::CanvasGroup* cachedCanvasGroup();

    // A lookup on the node that found nothing, while the node's components stay as they were.
    struct Miss {
        const engine::Node* node = nullptr;
        uint32_t version = 0;
        bool known = false;
    };

private:
    engine::Handle<engine::Node> m_cachedTransform;
    engine::Handle<engine::Node> m_cachedGameObject;
    engine::Handle<engine::UiRect> m_cachedRectTransform;
    engine::Handle<engine::ClipPlayer> m_cachedAnimation;
    engine::Handle<engine::Animator> m_cachedAnimator;
    engine::Handle<engine::CanvasGroup> m_cachedCanvasGroup;
    Miss m_missRectTransform, m_missAnimation, m_missCanvasGroup;
};
