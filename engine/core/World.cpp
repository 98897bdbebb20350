/*
 * Runs the game frame: tick goes through a fixed order of phases, each followed by its hooks, and
 * drives behaviours, routines, tweens and destruction on the way. Behaviours and routine entries
 * store their own list positions or links, so a list and its members must change together. Removal
 * during a walk leaves a hole or a mark, and a later sweep closes the gaps. Destruction has two
 * stages: destroy marks and queues, then a flush runs the hooks and frees the objects.
 */
#include "engine/core/World.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"

#include <algorithm>
#include <typeinfo>

namespace engine {

namespace detail {
// One pooled slot. A set handle means the routine is alive; a null one means it is finished and
// waits for the sweep in runRoutines. The owner links form a list per behaviour, so a single
// routine can be unlinked without a search.
struct RoutineEntry {
    uint64_t id = 0; // generation << 32 | (slot + 1)
    uint32_t generation = 0;
    uint32_t slot = 0;
    Behaviour* owner = nullptr;
    RoutineEntry* prevOfOwner = nullptr;
    RoutineEntry* nextOfOwner = nullptr;
    std::coroutine_handle<Routine::promise_type> handle;
    int64_t startedTick = 0;
    // Asks a routine to end once it gives control back, since its frame must not be destroyed
    // while its own code is executing.
    bool stopped = false;
    bool running = false;
};
} // namespace detail

namespace {
World* g_world = nullptr;
}

World& world() {
    // Never destroyed: behaviours that die late (statics, stack objects in tests) may still reach it.
    static World* w = new World();
    return *w;
}

// Unlike world(), this does not create the world when there is none.
World* World::instanceIfAlive() {
    return g_world;
}

void destroy(Node* node) {
    world().destroy(node);
}

void destroy(Behaviour* behaviour) {
    world().destroy(behaviour);
}

World::World() {
    g_world = this;
}

World::~World() {
    clear();
    g_world = nullptr;
}

// --- behaviours ---

void World::registerBehaviour(Behaviour* b) {
    // Remembering the position lets unregisterBehaviour clear the entry without a search.
    b->m_tickIndex = m_behaviours.size();
    m_behaviours.push_back(b);
    uint8_t empty = 0;
    // Types already known to have no use for a phase stay out of its list.
    if (auto it = m_emptyPhases.find(typeid(*b)); it != m_emptyPhases.end()) empty = it->second;
    if (!(empty & m_tickers.emptyBit)) addToPhase(b, m_tickers);
    if (!(empty & m_lateTickers.emptyBit)) addToPhase(b, m_lateTickers);
}

void World::unregisterBehaviour(Behaviour* b) {
    // The entry must still point back at b. A second call finds SIZE_MAX as the index and leaves
    // the list and hole count alone.
    if (b->m_tickIndex < m_behaviours.size() && m_behaviours[b->m_tickIndex] == b) {
        m_behaviours[b->m_tickIndex] = nullptr;
        ++m_behaviourHoles;
    }
    b->m_tickIndex = SIZE_MAX;
    dropFromPhase(b->m_tickSlot, m_tickers);
    dropFromPhase(b->m_lateTickSlot, m_lateTickers);
}

void World::addToPhase(Behaviour* b, PhaseList& list) {
    b->*list.slot = list.items.size();
    list.items.push_back(b);
}

void World::dropFromPhase(size_t& slot, PhaseList& list) {
    // The slot argument is the member inside the behaviour itself, so comparing addresses shows
    // whether the entry at that index belongs to the same behaviour.
    if (slot < list.items.size() && list.items[slot] && &(list.items[slot]->*list.slot) == &slot) {
        list.items[slot] = nullptr;
        ++list.holes;
    }
    slot = SIZE_MAX;
}

void World::learnEmptyPhase(Behaviour* b, PhaseList& list) {
    // The exact dynamic type is the key, so a derived class that does use the phase is judged
    // separately from its base.
    const std::type_index kind(typeid(*b));
    m_emptyPhases[kind] |= list.emptyBit;
    dropFromPhase(b->*list.slot, list);
    // Only entries are cleared, so a walk of the list going on now is not disturbed.
    for (Behaviour*& other : list.items)
        if (other && std::type_index(typeid(*other)) == kind) {
            other->*list.slot = SIZE_MAX;
            other = nullptr;
            ++list.holes;
        }
}

void World::compactPhase(PhaseList& list) {
    // Sweeping waits for at least 32 holes that make up a quarter of the list: 40 holes among 100
    // entries are swept, 40 among 200 are left.
    if (list.holes < 32 || list.holes * 4 < list.items.size()) return;
    size_t out = 0;
    for (Behaviour* b : list.items) {
        if (!b) continue;
        b->*list.slot = out;
        list.items[out++] = b;
    }
    list.items.resize(out);
    list.holes = 0;
}

void World::compactBehaviours() {
    // Moving entries under a running walk would make it skip behaviours or meet them twice. A
    // flush called from a hook can get here in the middle of one.
    if (m_tickLoopDepth > 0) return;
    compactPhase(m_tickers);
    compactPhase(m_lateTickers);
    if (m_behaviourHoles < 32 || m_behaviourHoles * 4 < m_behaviours.size()) return;
    size_t out = 0;
    for (Behaviour* b : m_behaviours) {
        if (!b) continue;
        b->m_tickIndex = out;
        m_behaviours[out++] = b;
    }
    m_behaviours.resize(out);
    m_behaviourHoles = 0;
}

void World::runPhase(PhaseList& list, void (Behaviour::*hook)()) {
    // Behaviours added during the walk wait for the next tick; those dropped leave holes behind them.
    ++m_tickLoopDepth;
    for (size_t i = 0, n = list.items.size(); i < n; ++i) {
        Behaviour* b = list.items[i];
        // Checked right before the call, because an earlier hook in the same walk may have
        // disabled or destroyed this behaviour.
        if (b && b->m_started && b->m_activeAndEnabled && !b->isPendingDestroy()) (b->*hook)();
    }
    --m_tickLoopDepth;
}

void World::queueStart(Behaviour* b) {
    // Keeps a behaviour from being queued twice. The flag is cleared when its turn comes, so one
    // found disabled then can be queued again later.
    if (b->m_startQueued) return;
    b->m_startQueued = true;
    m_startQueue.emplace_back(b);
}

void World::runStarts() {
    // Behaviours created by a start() start in the same pass, so they too start before any tick.
    // The queue trades places with a kept buffer, so no pass allocates once it has grown.
    for (int pass = 0; pass < 64 && !m_startQueue.empty(); ++pass) {
        std::vector<Handle<Behaviour>> queue = std::move(m_startScratch);
        queue.clear();
        queue.swap(m_startQueue);
        for (const auto& h : queue) {
            Behaviour* b = h.get();
            if (!b) continue;
            b->m_startQueued = false;
            if (b->m_started || b->isPendingDestroy() || !b->m_activeAndEnabled) continue;
            // Set before the call, so a start() that gets its own behaviour queued again does not
            // run twice.
            b->m_started = true;
            b->start();
        }
        queue.clear();
        m_startScratch = std::move(queue);
    }
}

void World::dispatchFocus(bool focused) {
    ++m_tickLoopDepth;
    // Walks the full list, not a phase list, and also reaches enabled behaviours that have not
    // started yet.
    for (size_t i = 0, n = m_behaviours.size(); i < n; ++i) {
        Behaviour* b = m_behaviours[i];
        if (b && b->m_activeAndEnabled && !b->isPendingDestroy()) b->onApplicationFocus(focused);
    }
    --m_tickLoopDepth;
}

// --- the frame ---

World::HookId World::addPhaseHook(FramePhase phase, std::function<void()> hook) {
    const HookId id = m_nextHookId++;
    m_hooks[static_cast<int>(phase)].push_back(
        {id, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void World::removePhaseHook(HookId id) {
    for (auto& list : m_hooks)
        for (auto& h : list)
            if (h.id == id) h.fn = nullptr; // swept after the phase, so a running phase is not disturbed
}

void World::runHooks(FramePhase phase) {
    auto& list = m_hooks[static_cast<int>(phase)];
    // The size is read on each turn, so a hook added to this phase by another hook still runs in
    // this pass, unlike behaviours added during runPhase.
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i].fn) continue;
        // The shared pointer also keeps the function alive while it runs, even if it removes
        // itself.
        auto fn = list[i].fn; // the hook may add or remove hooks and move the list
        if (*fn) (*fn)();
    }
    std::erase_if(list, [](const Hook& h) { return !h.fn; });
}

// For callers without a clock: real time moves on by the same step.
void World::tick(float step) {
    tick(step, Time::realtimeSinceStartup() + step);
}

void World::tick(float step, double realtime) {
    m_inTick = true;
    // Raised before any phase, because runRoutines compares it with startedTick to tell which
    // routines began in this tick.
    ++m_tickCount;
    Time::beginTick(step, realtime);

    m_phase = FramePhase::Input;
    for (bool focused : Input::beginTick()) dispatchFocus(focused);
    runHooks(FramePhase::Input);

    m_phase = FramePhase::Contacts;
    runHooks(FramePhase::Contacts);

    m_phase = FramePhase::Start;
    runStarts();
    runHooks(FramePhase::Start);

    m_phase = FramePhase::Tick;
    runPhase(m_tickers, &Behaviour::tick);
    runHooks(FramePhase::Tick);

    m_phase = FramePhase::Routines;
    runRoutines();
    runHooks(FramePhase::Routines);

    m_phase = FramePhase::Animators;
    runHooks(FramePhase::Animators);

    m_phase = FramePhase::Tweens;
    // Comes after ticks and routines, so a tween they create already plays its first step in this
    // tick.
    tweens().advance(Time::unscaledDeltaTime());
    runHooks(FramePhase::Tweens);

    m_phase = FramePhase::LateTick;
    runPhase(m_lateTickers, &Behaviour::lateTick);
    runHooks(FramePhase::LateTick);

    m_phase = FramePhase::Destroy;
    flushDestroys();
    runHooks(FramePhase::Destroy);
    // Takes care of what the Destroy hooks themselves destroyed.
    flushDestroys();
    compactBehaviours();
    m_inTick = false;
}

void World::render() {
    m_phase = FramePhase::Render;
    runHooks(FramePhase::Render);
}

// --- destruction ---

void World::markPending(Node* n) {
    // The whole subtree is marked at once, so its behaviours get no more ticks and a later destroy
    // of a part of it is ignored.
    n->m_pendingDestroy = true;
    for (const auto& c : n->m_components) c->m_pendingDestroy = true;
    for (const auto& c : n->m_children)
        if (c) markPending(c.get());
}

void World::destroy(Node* node) {
    if (!node || node->isPendingDestroy()) return;
    markPending(node);
    m_destroyNodes.emplace_back(node);
}

void World::destroy(Behaviour* b) {
    if (!b || b->isPendingDestroy()) return;
    b->m_pendingDestroy = true;
    m_destroyBehaviours.emplace_back(b);
}

void World::runDestroyHooks(Behaviour* b) {
    if (b->m_destroyHooksRun) return;
    // Set before the hooks, so a hook that leads back here does not run them again.
    b->m_destroyHooksRun = true;
    stopRoutinesOf(b);
    if (b->m_activeAndEnabled && b->m_node) {
        // Cleared first, so the behaviour already counts as disabled inside onDisable.
        b->m_activeAndEnabled = false;
        b->onDisable();
    }
    b->m_activeAndEnabled = false;
    if (b->m_awoken) b->onDestroy();
}

void World::runDestroyHooks(Node* node) {
    // Hooks may change the tree, so walk snapshots through handles.
    const size_t compBase = m_scratchBehaviours.size();
    for (const auto& c : node->m_components) m_scratchBehaviours.emplace_back(c.get());
    const size_t compEnd = m_scratchBehaviours.size();
    for (size_t i = compBase; i < compEnd; ++i)
        if (Behaviour* b = m_scratchBehaviours[i].get()) runDestroyHooks(b);
    m_scratchBehaviours.resize(compBase);
    const size_t kidBase = m_scratchNodes.size();
    for (const auto& c : node->m_children)
        if (c) m_scratchNodes.emplace_back(c.get());
    const size_t kidEnd = m_scratchNodes.size();
    for (size_t i = kidBase; i < kidEnd; ++i)
        if (Node* k = m_scratchNodes[i].get()) runDestroyHooks(k);
    m_scratchNodes.resize(kidBase);
}

void World::destroyNow(Behaviour* b) {
    runDestroyHooks(b);
    Node* n = b->m_node;
    // Without a node there is no owning pointer here to let go of, so the object's memory is not
    // freed.
    if (!n) {
        b->releaseIdentity();
        return;
    }
    auto it = std::find_if(n->m_components.begin(), n->m_components.end(),
                           [b](const std::unique_ptr<Behaviour>& c) { return c.get() == b; });
    if (it == n->m_components.end()) return;
    // Ownership moves out before the erase, so the component list is already in order when the
    // destructor runs at the end of the scope.
    std::unique_ptr<Behaviour> owned = std::move(*it);
    n->m_components.erase(it);
    ++n->m_componentsVersion;
}

void World::destroyNow(Node* node) {
    // Hooks for the subtree run while it is still attached. The node is then cut loose and freed
    // when owned goes out of scope.
    runDestroyHooks(node);
    std::unique_ptr<Node> owned = node->detach(); // O(1): leaves a hole in the sibling list
}

void World::flushDestroys() {
    // Hooks may destroy more; keep going until nothing is left (bounded against endless chains).
    // The queues trade places with kept buffers, so no pass allocates once they have grown.
    for (int pass = 0; pass < 1000 && (!m_destroyNodes.empty() || !m_destroyBehaviours.empty()); ++pass) {
        std::vector<Handle<Behaviour>> bs = std::move(m_flushBehaviours);
        bs.clear();
        bs.swap(m_destroyBehaviours);
        // Queued entries are handles because an object may have been freed since, for example a
        // node whose parent was destroyed earlier in the pass.
        for (const auto& h : bs)
            if (Behaviour* b = h.get()) destroyNow(b);
        bs.clear();
        m_flushBehaviours = std::move(bs);
        std::vector<Handle<Node>> ns = std::move(m_flushNodes);
        ns.clear();
        ns.swap(m_destroyNodes);
        for (const auto& h : ns)
            if (Node* n = h.get()) destroyNow(n);
        ns.clear();
        m_flushNodes = std::move(ns);
    }
    compactBehaviours();
}

void World::clear() {
    std::vector<Node*> roots;
    for (const auto& r : m_roots)
        if (r) roots.push_back(r.get());
    // Roots go through the normal queue, so disable and destroy hooks run here too. Phase hooks
    // and routines without an owner are left as they are.
    for (Node* r : roots) destroy(r);
    flushDestroys();
    m_startQueue.clear();
}

// --- routines ---

void World::finishRoutine(RoutineEntry& e) {
    // Destroying the frame also destroys the routine's locals. The entry itself stays in
    // m_routines, so a walk going on there is not disturbed.
    if (e.handle) {
        e.handle.destroy();
        e.handle = nullptr;
    }
    if (Behaviour* o = e.owner) {
        if (e.prevOfOwner)
            e.prevOfOwner->nextOfOwner = e.nextOfOwner;
        else
            o->m_routines = e.nextOfOwner;
        if (e.nextOfOwner) e.nextOfOwner->prevOfOwner = e.prevOfOwner;
        e.prevOfOwner = e.nextOfOwner = nullptr;
        e.owner = nullptr;
    }
}

World::RoutineEntry* World::findRoutine(uint64_t id) const {
    const uint64_t slot = (id & 0xffffffffu) - 1;
    if (id == 0 || slot >= m_routinePool.size()) return nullptr;
    RoutineEntry* e = m_routinePool[size_t(slot)].get();
    // A finished entry still matches until its slot is taken again, so callers must check the
    // handle as well.
    return e->id == id ? e : nullptr;
}

void World::resume(RoutineEntry& e) {
    // While this is set, a stop from inside the routine only leaves a mark, which is acted on once
    // resume returns.
    e.running = true;
    // The old condition has been met. A new wait sets its own during the resume, and nextTick sets
    // none.
    e.handle.promise().waitCondition = nullptr;
    e.handle.resume();
    e.running = false;
    if (e.handle.done() || e.stopped) finishRoutine(e);
}

RoutineHandle World::startRoutine(Behaviour* owner, Routine routine) {
    auto h = routine.release();
    if (!h) return {};
    uint32_t slot;
    if (!m_freeRoutineSlots.empty()) {
        slot = m_freeRoutineSlots.back();
        m_freeRoutineSlots.pop_back();
    } else {
        slot = uint32_t(m_routinePool.size());
        // Entries do not move when the pool grows, so e and the owner links stay valid if the
        // first step starts more routines.
        m_routinePool.push_back(std::make_unique<RoutineEntry>());
        m_routinePool.back()->slot = slot;
    }
    RoutineEntry& e = *m_routinePool[slot];
    e.id = uint64_t(++e.generation) << 32 | (uint64_t(slot) + 1);
    e.owner = owner;
    e.prevOfOwner = nullptr;
    e.nextOfOwner = nullptr;
    if (owner) {
        e.nextOfOwner = owner->m_routines;
        if (owner->m_routines) owner->m_routines->prevOfOwner = &e;
        owner->m_routines = &e;
    }
    e.handle = h;
    // Outside a tick this is the number of the last one, so the second step runs in the coming
    // tick.
    e.startedTick = m_tickCount;
    e.stopped = false;
    e.running = false;
    m_routines.push_back(&e);
    const uint64_t id = e.id;
    // The first step may already end the routine; the returned handle then simply reads as not
    // running.
    resume(e);
    return RoutineHandle(id);
}

void World::runRoutines() {
    ++m_tickLoopDepth;
    // The count is fixed up front, so routines started by a resumed one are not visited in this
    // walk.
    for (size_t i = 0, n = m_routines.size(); i < n; ++i) {
        RoutineEntry& e = *m_routines[i];
        if (!e.handle) continue;
        if (e.stopped) {
            finishRoutine(e);
            continue;
        }
        // Started in this tick: its first step already ran inside startRoutine. An owner marked for
        // destruction runs no more steps.
        if (e.startedTick == m_tickCount && m_inTick) continue;
        if (e.owner && e.owner->isPendingDestroy()) continue;
        const auto& cond = e.handle.promise().waitCondition;
        // A waiting routine costs one call of its condition per tick and stays suspended until it
        // holds.
        if (cond && !cond()) continue;
        resume(e);
    }
    --m_tickLoopDepth;
    // Sweep the finished ones (start order kept) and free their slots.
    size_t out = 0;
    for (RoutineEntry* e : m_routines) {
        if (e->handle) {
            m_routines[out++] = e;
        } else {
            // Slots are freed only here. Given back earlier, a slot could be taken again while
            // m_routines still lists it, and the entry would be listed twice.
            m_freeRoutineSlots.push_back(e->slot);
        }
    }
    m_routines.resize(out);
}

void World::stopRoutine(uint64_t id) {
    RoutineEntry* e = findRoutine(id);
    if (!e || !e->handle) return;
    if (e->running)
        e->stopped = true;
    else
        finishRoutine(*e);
}

void World::stopRoutinesOf(Behaviour* owner) {
    for (RoutineEntry* e = owner->m_routines; e;) {
        // Read first, because finishRoutine clears the links.
        RoutineEntry* next = e->nextOfOwner;
        if (e->running)
            e->stopped = true; // ends when it gives control back
        else
            finishRoutine(*e);
        e = next;
    }
}

// Cuts the links without ending anything: the routines go on as ones without an owner, and no
// entry keeps a pointer to the behaviour.
void World::forgetRoutineOwner(Behaviour* owner) {
    for (RoutineEntry* e = owner->m_routines; e;) {
        RoutineEntry* next = e->nextOfOwner;
        e->owner = nullptr;
        e->prevOfOwner = e->nextOfOwner = nullptr;
        e = next;
    }
    owner->m_routines = nullptr;
}

bool World::isRoutineRunning(uint64_t id) const {
    const RoutineEntry* e = findRoutine(id);
    return e && e->handle && !e->stopped;
}

size_t World::routineCount() const {
    // Finished or stopped entries may still be in the list until the next sweep, so its size would
    // count too many.
    size_t n = 0;
    for (const RoutineEntry* e : m_routines)
        if (e->handle && !e->stopped) ++n;
    return n;
}

} // namespace engine
