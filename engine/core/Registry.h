#pragma once

#include "engine/core/Object.h"

#include <vector>

namespace engine {

namespace detail {
// Every constructed, not yet destroyed object in creation order; destroyed ones leave nulls behind.
const std::vector<Object*>& liveObjects();
} // namespace detail

// The first live object, in creation order, that is a T and not destroyed or pending destruction.
template <class T> T* findFirstLive() {
    for (Object* o : detail::liveObjects()) {
        if (!o || o->isPendingDestroy()) continue;
        if (T* t = dynamic_cast<T*>(o)) return t;
    }
    return nullptr;
}

// Every such object, in creation order.
template <class T> std::vector<T*> findAllLive() {
    std::vector<T*> out;
    for (Object* o : detail::liveObjects()) {
        if (!o || o->isPendingDestroy()) continue;
        if (T* t = dynamic_cast<T*>(o)) out.push_back(t);
    }
    return out;
}

} // namespace engine
