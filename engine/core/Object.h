#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Base of every engine object (nodes and behaviours). Each one holds a slot with a generation, so
// weak handles can tell a live object from a destroyed one, and sits in the registry of live
// objects from construction to destruction.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Nodes and behaviours come and go by the thousand: their memory is pooled (see SmallPool.h).
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;

    // Marked for destruction at the end of the frame (or already destroyed as far as the game goes).
    bool isPendingDestroy() const { return m_pendingDestroy; }

    uint32_t objectSlot() const { return m_slot; }
    uint32_t objectGeneration() const { return m_generation; }

protected:
    // Ends the object's life for handles and the registry before its memory goes (standalone destroy).
    void releaseIdentity();

private:
    friend class World;
    friend class Node;
    friend class Behaviour;
    bool m_pendingDestroy = false;
    bool m_released = false;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
    size_t m_registryIndex = 0;
};

namespace detail {
// The generation of every slot (kept by Object.cpp; read inline by every handle check).
inline const uint32_t* g_slotGenerations = nullptr;
inline size_t g_slotCount = 0;
// True while the object that took this slot with this generation has not been destroyed.
inline bool isSlotAlive(uint32_t slot, uint32_t generation) {
    return slot != 0 && slot < g_slotCount && g_slotGenerations[slot] == generation;
}
} // namespace detail

} // namespace engine
