#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

// Base of the game's managers: instance() is the first live T in creation order, remembered until it
// is destroyed. When there is none it logs "Singleton null error" and returns nullptr.
template <class T> class Singleton : public engine::Behaviour {
public:
    static T* instance() {
        if (T* kept = s_instance.get(); kept && !kept->isPendingDestroy()) return kept;
        T* found = engine::findFirstLive<T>();
        if (!found) {
            engine::logError("Singleton null error");
            s_instance.reset();
            return nullptr;
        }
        s_instance = found;
        return found;
    }

private:
    static inline engine::Handle<T> s_instance;
};
