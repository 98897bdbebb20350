#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Node;
namespace detail {
struct RoutineEntry;
}

// Base of every behaviour. On a node it gets its hooks from the frame loop (see World.h for the frame
// order); standalone (constructed on its own, e.g. on a test's stack) node() is null, the engine calls
// no hook except onEnable()/onDisable() from setEnabled(), and routines still run.
//
// Hooks on a node: awake() once, the first time the node is active in the hierarchy; onEnable() each
// time the behaviour becomes enabled and active; start() once, before its first tick; tick() and
// lateTick() every tick while enabled and active; onDisable() when it stops being enabled and active
// (also before destruction); onDestroy() when it is destroyed, if awake() ran.
class Behaviour : public Object {
public:
    Behaviour();
    ~Behaviour() override;

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onApplicationFocus(bool /*focused*/) {}

    Node* node() const { return m_node; }

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Enabled and (on a node) the node is active in the hierarchy; standalone: enabled. False from the
    // moment the behaviour (or its node) is marked for destruction: from then on it takes part in nothing
    // (contacts, input, drawing, animation), though onDisable still comes when it goes.
    bool isActiveAndEnabled() const { return m_activeAndEnabled && !isPendingDestroy(); }
    bool hasStarted() const { return m_started; }

    // Runs the routine's first step now and the rest once per tick. Refused (empty handle, one log
    // line) while the behaviour is not active and enabled.
    RoutineHandle startRoutine(Routine routine);
    void stopRoutine(RoutineHandle& handle);
    void stopAllRoutines();

    // The first component of type T on this behaviour's node (nullptr standalone or when none).
    template <class T> T* getComponent() const;

private:
    friend class Node;
    friend class World;

    // Per-tick work; a behaviour overrides these (in any section) to take part. The first time an empty
    // version runs, its kind of behaviour (most derived class) leaves the frame loop's list for that
    // phase, so kinds with no per-tick work cost nothing after that. They are private so that no
    // override can call them and so be taken for one that has no work.
    virtual void tick();
    virtual void lateTick();

    // Re-evaluates enabled-and-active and fires onEnable/onDisable on a change.
    void refreshActive();

    Node* m_node = nullptr;
    bool m_enabled = true;
    bool m_activeAndEnabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_startQueued = false;
    bool m_destroyHooksRun = false;
    size_t m_tickIndex = SIZE_MAX;              // place in the world's list of every behaviour
    size_t m_tickSlot = SIZE_MAX;               // place in the Tick phase's list (SIZE_MAX: not on it)
    size_t m_lateTickSlot = SIZE_MAX;           // place in the LateTick phase's list
    detail::RoutineEntry* m_routines = nullptr; // this behaviour's running routines (a list through them)
};

} // namespace engine

#include "engine/core/Node.h"

template <class T> T* engine::Behaviour::getComponent() const {
    return m_node ? m_node->getComponent<T>() : nullptr;
}
