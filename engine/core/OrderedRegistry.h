#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// Where one member sits in an OrderedRegistry (kept by the member, updated by the registry).
class RegistrySlot {
public:
    bool registered() const { return m_index != SIZE_MAX; }

private:
    template <class T> friend class OrderedRegistry;
    size_t m_index = SIZE_MAX;
};

// A list of members in the order they joined, with O(1) join and leave: a leaving member leaves a hole
// that the next compaction squeezes out (order kept). Compaction runs from items(), never while a walk
// that asked for it with WalkGuard is going on, so members may join or leave during such a walk (the
// walk sees nulls for those that left and may or may not reach those that joined after it began).
template <class T> class OrderedRegistry {
public:
    void add(T* item, RegistrySlot& slot) {
        if (slot.registered()) return;
        // Holes are squeezed out here too, so a list nobody walks does not grow without bound.
        if (m_holes > 32 && m_holes * 2 > m_items.size()) compact();
        slot.m_index = m_items.size();
        m_items.push_back(item);
        m_slots.push_back(&slot);
    }
    void remove(RegistrySlot& slot) {
        if (!slot.registered()) return;
        m_items[slot.m_index] = nullptr;
        m_slots[slot.m_index] = nullptr;
        ++m_holes;
        slot.m_index = SIZE_MAX;
    }

    // Every member in joining order, without holes (compacted first unless a walk is on).
    const std::vector<T*>& items() {
        compact();
        return m_items;
    }
    // The raw list; may hold nulls for members that left.
    const std::vector<T*>& raw() const { return m_items; }
    size_t size() const { return m_items.size() - m_holes; }

    // Marks a walk over raw(): no compaction until it ends.
    class WalkGuard {
    public:
        explicit WalkGuard(OrderedRegistry& r) : m_r(r) { ++m_r.m_walks; }
        ~WalkGuard() { --m_r.m_walks; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;

    private:
        OrderedRegistry& m_r;
    };

private:
    void compact() {
        if (m_holes == 0 || m_walks > 0) return;
        size_t out = 0;
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (!m_items[i]) continue;
            m_slots[i]->m_index = out;
            m_items[out] = m_items[i];
            m_slots[out] = m_slots[i];
            ++out;
        }
        m_items.resize(out);
        m_slots.resize(out);
        m_holes = 0;
    }

    std::vector<T*> m_items;
    std::vector<RegistrySlot*> m_slots;
    size_t m_holes = 0;
    int m_walks = 0;
};

} // namespace engine
