#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

// The kept object while it lives, else the first live T in creation order (kept from then on), else
// nullptr. The kept object stays the first live T as long as it lives: objects made before it that
// were not live then never become live again.
template <class T> T* findInstance(engine::Handle<T>& kept) {
    if (T* k = kept.get(); k && !k->isPendingDestroy()) return k;
    T* found = engine::findFirstLive<T>();
    if (found)
        kept = found;
    else
        kept.reset();
    return found;
}

// The instance lookup shared by the three singleton bases: findInstance, with "Singleton null error" in
// the error log when there is none (and the next call looks again).
template <class T> T* lookupInstance(engine::Handle<T>& kept) {
    T* found = findInstance(kept);
    if (!found) engine::logError("Singleton null error");
    return found;
}
