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

// The same for a component of the node itself, which also remembers a lookup that found nothing until
// the node's components change (a unit without a clip player asks every frame).
template <class T>
T* refetchOwn(engine::Handle<T>& kept, ObjectBase::Miss& miss, const engine::Behaviour& self) {
    if (T* t = kept.get(); t && !t->isPendingDestroy()) return t;
    const engine::Node* n = self.node();
    if (!n) return nullptr;
    if (miss.known && miss.node == n && miss.version == n->componentsVersion()) return nullptr;
    T* found = n->getComponent<T>();
    kept = found && !found->isPendingDestroy() ? found : nullptr;
    // A component marked for destruction is not remembered as a miss: its removal changes the version.
    miss = {n, n->componentsVersion(), !found};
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
    return refetchOwn(m_cachedRectTransform, m_missRectTransform, *this);
}

engine::ClipPlayer* ObjectBase::cachedAnimation() {
    return refetchOwn(m_cachedAnimation, m_missAnimation, *this);
}

engine::Animator* ObjectBase::cachedAnimator() {
    return refetch(m_cachedAnimator, [this]() -> engine::Animator* {
        return node() ? node()->getComponentInChildren<engine::Animator>(true) : nullptr;
    });
}

engine::CanvasGroup* ObjectBase::cachedCanvasGroup() {
    return refetchOwn(m_cachedCanvasGroup, m_missCanvasGroup, *this);
}
