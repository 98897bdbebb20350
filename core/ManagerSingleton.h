#pragma once

#include <functional>
#include <vector>

#include "base/InstanceLookup.h"
#include "core/ObjectBase.h"
#include "engine/core/Behaviour.h"

// The start-game and end-game registry of the managers that want those notifications. Every manager adds
// its two hooks when it is created; the calls run them in registration order. A manager that has been
// destroyed since is skipped, never called.
class ManagerSingletonBase : public ObjectBase {
public:
    ManagerSingletonBase();

    static void callAllStartGame();
    static void callAllEndGame();

    // The two multicast lists as they stand (parameterless callbacks, registration order).
    static inline std::vector<std::function<void()>> totalStartGameAction;
    static inline std::vector<std::function<void()>> totalEndGameAction;

    virtual void startGame() {}
    virtual void endGame() {}
};

// Base of a manager that wants start-game and end-game notifications: the singleton lookup plus the
// registry above.
template <class T> class ManagerSingleton : public ManagerSingletonBase {
public:
    static T* instance() { return lookupInstance<T>(s_instance); }

private:
    static inline engine::Handle<T> s_instance;
};
