#include "engine/core/SmallPool.h"

#include <cstdint>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MV_SMALLPOOL_PASS_THROUGH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MV_SMALLPOOL_PASS_THROUGH 1
#endif

namespace engine::smallpool {

#if defined(MV_SMALLPOOL_PASS_THROUGH)
// Under the address sanitizer every block comes from the general allocator, so a use after release is caught.
void* allocate(std::size_t size) {
    return ::operator new(size ? size : 1);
}
void release(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
#else

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 48; // up to 768 bytes
constexpr std::size_t kChunkBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct Lists {
    FreeBlock* free[kClasses] = {};
};

// Never freed: blocks may outlive the thread that made them (and static objects die late).
Lists& lists() {
    thread_local Lists* l = new Lists();
    return *l;
}

std::size_t classOf(std::size_t size) {
    return (size + kGranule - 1) / kGranule - 1;
}

// Cuts a fresh chunk into blocks of one class and returns the first.
void* refill(Lists& l, std::size_t cls) {
    const std::size_t block = (cls + 1) * kGranule;
    const std::size_t count = kChunkBytes / block;
    auto* chunk = static_cast<unsigned char*>(::operator new(count* block));
    for (std::size_t i = 1; i + 1 < count; ++i)
        reinterpret_cast<FreeBlock*>(chunk + i * block)->next =
            reinterpret_cast<FreeBlock*>(chunk + (i + 1) * block);
    reinterpret_cast<FreeBlock*>(chunk + (count - 1) * block)->next = l.free[cls];
    l.free[cls] = reinterpret_cast<FreeBlock*>(chunk + block);
    return chunk;
}

} // namespace

void* allocate(std::size_t size) {
    if (size == 0) size = 1;
    const std::size_t cls = classOf(size);
    if (cls >= kClasses) return ::operator new(size);
    Lists& l = lists();
    if (FreeBlock* b = l.free[cls]) {
        l.free[cls] = b->next;
        return b;
    }
    return refill(l, cls);
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0) size = 1;
    const std::size_t cls = classOf(size);
    if (cls >= kClasses) {
        ::operator delete(p);
        return;
    }
    Lists& l = lists();
    auto* b = static_cast<FreeBlock*>(p);
    b->next = l.free[cls];
    l.free[cls] = b;
}

#endif

} // namespace engine::smallpool
