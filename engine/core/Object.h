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
// True while the object that took this slot with this generation has not been destroyed.
bool isSlotAlive(uint32_t slot, uint32_t generation);
} // namespace detail

} // namespace engine
