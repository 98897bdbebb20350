#pragma once

#include "base/InstanceLookup.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

// Base of the game's managers: instance() is the first live T in creation order, remembered until it
// is destroyed. When there is none it logs "Singleton null error" and returns nullptr.
template <class T> class Singleton : public engine::Behaviour {
public:
    static T* instance() { return lookupInstance(s_instance); }
    // The same without the error line when there is none.
    static T* liveInstance() { return findInstance(s_instance); }

private:
    static inline engine::Handle<T> s_instance;
};
