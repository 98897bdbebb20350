/*
 * Keeps track of whether a behaviour is active and fires its hooks when that changes. setEnabled()
 * goes through refreshActive(), which compares the wanted state with the stored one and acts only
 * on a difference. Routines and the per-tick lists live in the World, so the other methods forward
 * to it; the destructor and the empty tick versions first check that a World is still alive.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Behaviour::Behaviour() = default;

Behaviour::~Behaviour() {
    if (World* w = World::instanceIfAlive()) {
        w->stopRoutinesOf(this);
        w->forgetRoutineOwner(this);
        if (m_tickIndex != SIZE_MAX) w->unregisterBehaviour(this);
    }
}

void Behaviour::tick() {
    if (World* w = World::instanceIfAlive()) w->learnEmptyPhase(this, w->m_tickers);
}

void Behaviour::lateTick() {
    if (World* w = World::instanceIfAlive()) w->learnEmptyPhase(this, w->m_lateTickers);
}

void Behaviour::setEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    refreshActive();
}

void Behaviour::refreshActive() {
    if (m_destroyHooksRun) return;
    if (m_node && m_node->activeInHierarchy() && !m_awoken) {
        // Set before the call, so an awake() that calls setEnabled() and comes back here does not
        // run twice.
        m_awoken = true;
        awake();
    }
    // Worked out after awake(), which may have changed m_enabled.
    const bool now = m_enabled && (!m_node || m_node->activeInHierarchy());
    if (now == m_activeAndEnabled) return;
    m_activeAndEnabled = now;
    if (now) {
        onEnable();
        // A standalone behaviour has no node and so never gets start().
        if (!m_started && m_node) world().queueStart(this);
    } else {
        world().stopRoutinesOf(this);
        onDisable();
    }
}

RoutineHandle Behaviour::startRoutine(Routine routine) {
    // Checked on the flags themselves so awake() (which runs before onEnable) may start routines too.
    const bool active = m_enabled && !m_destroyHooksRun && (!m_node || m_node->activeInHierarchy());
    if (!active || isPendingDestroy()) {
        logError("a routine cannot start on an inactive or destroyed behaviour");
        return {};
    }
    return world().startRoutine(this, std::move(routine));
}

void Behaviour::stopRoutine(RoutineHandle& handle) {
    handle.stop();
}

void Behaviour::stopAllRoutines() {
    world().stopRoutinesOf(this);
}

} // namespace engine
