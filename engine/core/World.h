#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// The steps of one tick, in the order they run. Hooks added for a phase run in that phase in the
// order they were added; the engine's own work for a phase runs before its hooks.
//   Input      input events of this tick are in place; focus changes are delivered
//   Contacts   trigger contacts are found and contact-begin callbacks run
//   Start      start() of every behaviour that has not started and is active and enabled
//   Tick       tick() of every started, active and enabled behaviour, in the order they were added
//   Routines   routines resume (those started in this tick wait for the next)
//   Animators  animators and clip players advance and raise their events
//   Tweens     tweens advance on unscaled time
//   LateTick   lateTick() of the same behaviours as Tick
//   Destroy    objects marked for destruction are destroyed (onDisable, onDestroy, then freed)
//   Render     drawing (once per loop pass, after the last tick of the pass)
enum class FramePhase {
    Input,
    Contacts,
    Start,
    Tick,
    Routines,
    Animators,
    Tweens,
    LateTick,
    Destroy,
    Render,
};
inline constexpr int kFramePhaseCount = 10;

// The process's one scene: every root node, the behaviours to tick, the destroy queue, the routines
// and the per-phase hooks. Use engine::world().
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Every root node, in the order they became roots.
    const std::vector<std::unique_ptr<Node>>& roots() const {
        Node::compact(const_cast<World*>(this)->m_roots, const_cast<World*>(this)->m_rootHoles);
        return m_roots;
    }

    // One tick: Time is advanced by `step` seconds, then Input .. Destroy run (Render does not;
    // the app loop calls render() after the last tick of a loop pass).
    void tick(float step = 1.0f / 60.0f);
    void tick(float step, double realtime);
    void render();

    // Delivers a focus change to every active, enabled behaviour, in tick order.
    void dispatchFocus(bool focused);

    using HookId = uint64_t;
    HookId addPhaseHook(FramePhase phase, std::function<void()> hook);
    void removePhaseHook(HookId id);

    // Marks the node (with its children and components) or the behaviour for destruction; it goes at
    // the end of the tick (or at the next flushDestroys() outside a tick).
    void destroy(Node* node);
    void destroy(Behaviour* behaviour);
    // Destroys everything marked now (tests, and the Destroy phase).
    void flushDestroys();
    // Destroys every node at once (tests and shutdown); hooks run as for destroy().
    void clear();

    // Which phase is running, if any.
    bool inTick() const { return m_inTick; }
    FramePhase currentPhase() const { return m_phase; }
    int64_t tickCount() const { return m_tickCount; }

    // Routine bookkeeping (used by Behaviour).
    RoutineHandle startRoutine(Behaviour* owner, Routine routine);
    void stopRoutine(uint64_t id);
    void stopRoutinesOf(Behaviour* owner);
    bool isRoutineRunning(uint64_t id) const;
    size_t routineCount() const;

    static World* instanceIfAlive();

private:
    friend class Node;
    friend class Behaviour;
    using RoutineEntry = detail::RoutineEntry;
    struct Hook {
        HookId id;
        std::shared_ptr<std::function<void()>> fn; // shared so a running hook survives its removal
    };

    // The behaviours one phase calls (Tick, LateTick), in the order they were added: every behaviour
    // whose kind has not yet shown that it has no work for the phase. Entries of behaviours gone or
    // dropped are holes until the next compaction.
    struct PhaseList {
        std::vector<Behaviour*> items;
        size_t holes = 0;
        size_t Behaviour::*slot;
        uint8_t emptyBit; // the bit of m_emptyPhases for this phase
    };

    static void markPending(Node* n);
    static void addToPhase(Behaviour* b, PhaseList& list);
    static void dropFromPhase(size_t& slot, PhaseList& list);
    // Called by the empty base version of a phase's hook: that kind of behaviour never has work for
    // the phase, so it and every other of its kind leave the phase's list, and later ones never join.
    void learnEmptyPhase(Behaviour* b, PhaseList& list);
    static void compactPhase(PhaseList& list);
    void runPhase(PhaseList& list, void (Behaviour::*hook)());
    void registerBehaviour(Behaviour* b);
    void unregisterBehaviour(Behaviour* b);
    void queueStart(Behaviour* b);
    void runHooks(FramePhase phase);
    void runStarts();
    void runRoutines();
    void destroyNow(Node* node);
    void destroyNow(Behaviour* b);
    void runDestroyHooks(Node* node);
    void runDestroyHooks(Behaviour* b);
    void compactBehaviours();
    void resume(RoutineEntry& e);
    // Ends a routine now: its frame goes and it leaves its owner's list (its slot is freed by the sweep).
    void finishRoutine(RoutineEntry& e);
    RoutineEntry* findRoutine(uint64_t id) const;
    // Called as a behaviour's memory goes: routines still running (stopped, not yet back) lose their owner.
    void forgetRoutineOwner(Behaviour* owner);

    std::vector<std::unique_ptr<Node>> m_roots; // may hold holes, like a node's children
    uint32_t m_rootHoles = 0;
    // Snapshots of components and children for walks whose hooks may change the tree; a stack shared
    // by nested walks, so steady frames allocate nothing.
    std::vector<Handle<Behaviour>> m_scratchBehaviours;
    std::vector<Handle<Node>> m_scratchNodes;
    // Kept buffers the destroy queues trade places with on each flush pass.
    std::vector<Handle<Node>> m_flushNodes;
    std::vector<Handle<Behaviour>> m_flushBehaviours;
    std::vector<Behaviour*> m_behaviours;
    size_t m_behaviourHoles = 0;
    PhaseList m_tickers{{}, 0, &Behaviour::m_tickSlot, 1};
    PhaseList m_lateTickers{{}, 0, &Behaviour::m_lateTickSlot, 2};
    // Per kind of behaviour (its most derived class), the phases whose hook it leaves empty.
    std::unordered_map<std::type_index, uint8_t> m_emptyPhases;
    std::vector<Handle<Behaviour>> m_startQueue;
    std::vector<Handle<Behaviour>> m_startScratch;
    std::vector<Handle<Node>> m_destroyNodes;
    std::vector<Handle<Behaviour>> m_destroyBehaviours;
    // Every routine entry ever made (slots are reused; an id is the slot with a generation), the free
    // slots, and the started routines in start order.
    std::vector<std::unique_ptr<RoutineEntry>> m_routinePool;
    std::vector<uint32_t> m_freeRoutineSlots;
    std::vector<RoutineEntry*> m_routines;
    std::vector<Hook> m_hooks[kFramePhaseCount];
    HookId m_nextHookId = 1;
    bool m_inTick = false;
    FramePhase m_phase = FramePhase::Input;
    int64_t m_tickCount = 0;
    int m_tickLoopDepth = 0;
};

World& world();

// engine::destroy(node) and engine::destroy(behaviour), declared in Node.h, call world().destroy(...).

} // namespace engine
