#include "core/ObjectBase.h"

#include "engine/anim/Animator.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace {
// The kept handle while its object lives, else a fresh lookup (kept for next time).
template <class T, class Fetch> T* refetch(engine::Handle<T>& kept, Fetch fetch) {
    if (T* t = kept.get(); t && !t->isPendingDestroy()) return t;
    T* found = fetch();
    kept = found && !found->isPendingDestroy() ? found : nullptr;
    return kept.get();
}
} // namespace

engine::Node* ObjectBase::cachedTransform() {
    return refetch(m_cachedTransform, [this] { return node(); });
}

engine::Node* ObjectBase::cachedGameObject() {
    return refetch(m_cachedGameObject, [this] { return node(); });
}

engine::UiRect* ObjectBase::cachedRectTransform() {
    return refetch(m_cachedRectTransform, [this] { return getComponent<engine::UiRect>(); });
}

engine::ClipPlayer* ObjectBase::cachedAnimation() {
    return refetch(m_cachedAnimation, [this] { return getComponent<engine::ClipPlayer>(); });
}

engine::Animator* ObjectBase::cachedAnimator() {
    return refetch(m_cachedAnimator, [this]() -> engine::Animator* {
        return node() ? node()->getComponentInChildren<engine::Animator>(true) : nullptr;
    });
}

engine::CanvasGroup* ObjectBase::cachedCanvasGroup() {
    return refetch(m_cachedCanvasGroup, [this] { return getComponent<engine::CanvasGroup>(); });
}
