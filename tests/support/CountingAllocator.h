#pragma once
// Counts every operator new of the test binary that includes this (in exactly one of its source files:
// it replaces the global allocation functions). allocationCount() is the number made so far.
#include <atomic>
#include <cstdlib>
#include <new>

// g++ at some optimisation levels takes the free() below for a mismatch with the new of inlined library
// code.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace {
std::atomic<long> g_allocations{0};
long allocationCount() {
    return g_allocations.load();
}
} // namespace

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
