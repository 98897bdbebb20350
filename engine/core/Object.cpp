/*
 * Gives each engine object its identity: a numbered slot with a generation, and a place in the
 * creation-ordered live list. The constructor claims both and releaseIdentity gives them back,
 * from the destructor or earlier. Handle checks read the generation table through pointers
 * published here.
 */
#include "engine/core/Object.h"

#include "engine/core/Registry.h"
#include "engine/core/SmallPool.h"

#include <vector>

namespace engine {

namespace {
struct ObjectTables {
    std::vector<uint32_t> generations{0}; // slot 0 is never used
    std::vector<uint32_t> freeSlots;
    std::vector<Object*> live;
    size_t holes = 0;
};
ObjectTables& tables() {
    static ObjectTables* t = new ObjectTables(); // outlives every static object that may die late
    return *t;
}
} // namespace

namespace detail {
const std::vector<Object*>& liveObjects() {
    return tables().live;
}
} // namespace detail

void* Object::operator new(std::size_t size) {
    return smallpool::allocate(size);
}

void Object::operator delete(void* p, std::size_t size) noexcept {
    smallpool::release(p, size);
}

Object::Object() {
    ObjectTables& t = tables();
    if (!t.freeSlots.empty()) {
        m_slot = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        m_slot = static_cast<uint32_t>(t.generations.size());
        t.generations.push_back(0);
        // Growing the vector may move its storage, so the published pointer and count are
        // refreshed with it.
        detail::g_slotGenerations = t.generations.data();
        detail::g_slotCount = t.generations.size();
    }
    // Taking and releasing a slot each add one, so a slot's first object gets 1, its release makes
    // 2 and the next object gets 3; old handles never match the newcomer.
    m_generation = ++t.generations[m_slot];
    // Squeeze out the holes once they are the majority; order is kept.
    if (t.holes > 64 && t.holes * 2 > t.live.size()) {
        size_t out = 0;
        for (Object* o : t.live) {
            if (!o) continue;
            o->m_registryIndex = out;
            t.live[out++] = o;
        }
        t.live.resize(out);
        t.holes = 0;
    }
    m_registryIndex = t.live.size();
    t.live.push_back(this);
}

void Object::releaseIdentity() {
    // The destructor calls this again after an early release; a second pass would free the slot
    // twice.
    if (m_released) return;
    m_released = true;
    m_pendingDestroy = true;
    ObjectTables& t = tables();
    ++t.generations[m_slot];
    t.freeSlots.push_back(m_slot);
    t.live[m_registryIndex] = nullptr;
    ++t.holes;
}

Object::~Object() {
    releaseIdentity();
}

} // namespace engine
