#pragma once

#include "engine/core/Object.h"

namespace engine {

// A weak reference that reads as none once its object is destroyed, even if the memory is reused.
template <class T> class Handle {
public:
    Handle() = default;
    Handle(T* object) // NOLINT: implicit on purpose, handles are assigned from plain pointers
        : m_ptr(object), m_slot(object ? object->objectSlot() : 0),
          m_generation(object ? object->objectGeneration() : 0) {}

    T* get() const { return m_ptr && detail::isSlotAlive(m_slot, m_generation) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    void reset() { *this = Handle(); }
    // Live and not marked for destruction.
    bool isLive() const {
        T* p = get();
        return p && !p->isPendingDestroy();
    }
    bool operator==(const Handle& o) const { return get() == o.get(); }

private:
    T* m_ptr = nullptr;
    uint32_t m_slot = 0;
    uint32_t m_generation = 0;
};

} // namespace engine
