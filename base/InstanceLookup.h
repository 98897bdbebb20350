#pragma once

#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

// The instance lookup shared by the three singleton bases: the kept object while it
// lives, else the first live T in creation order; "Singleton null error" in the error log when there is
// none, and the next call looks again.
template <class T> T* lookupInstance(engine::Handle<T>& kept) {
    if (T* k = kept.get(); k && !k->isPendingDestroy()) return k;
    T* found = engine::findFirstLive<T>();
    if (!found) {
        engine::logError("Singleton null error");
        kept.reset();
        return nullptr;
    }
    kept = found;
    return found;
}
