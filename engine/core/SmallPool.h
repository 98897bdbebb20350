#pragma once

#include <cstddef>
#include <cstdint>

namespace engine {

// Memory for the small objects the game makes and drops by the thousand (nodes, behaviours, routine
// frames): blocks of a few size classes, handed back to a free list on release and reused, so a spawn
// and a destroy cost a list push and pop instead of a trip through the general allocator. Each thread has
// its own lists (a block released on another thread joins that thread's list). Blocks above the largest
// class go to the general allocator.
namespace smallpool {
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;

// One contiguous stretch of memory for the objects of one spawned template: while a Run is open, the
// blocks this thread allocates are cut from it one after the other (in the order they are asked for), so
// a rig's nodes and sprites lie side by side however scattered the free lists have become. Blocks that
// do not fit come from the lists as usual. The run becomes idle once the scope has closed and every
// block cut from it has been released; the next run of that size takes the idle one lowest in memory, so
// spawning and destroying the same templates over and over does not grow memory, and instances spawned
// in a row lie in address order. Runs nest (the innermost takes the blocks). Runs of more than
// kMaxRunBytes are not made.
class Run {
public:
    // `bytes` 0 (or too big) opens no run: the scope only counts what is asked for.
    explicit Run(std::size_t bytes);
    ~Run();
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    // Bytes of the blocks asked for while this run was innermost, fitted or not: the size to open for
    // the next instance of the same thing.
    std::size_t used() const { return m_used; }
    // The start of the run, or null when none was made.
    const void* begin() const { return m_begin; }

private:
    friend void* allocate(std::size_t size);
    unsigned char* m_begin = nullptr;
    unsigned char* m_next = nullptr;
    unsigned char* m_end = nullptr;
    std::size_t m_used = 0;
    void* m_slab = nullptr;
    uint32_t m_index = 0;
    Run* m_outer = nullptr;
};

inline constexpr std::size_t kMaxRunBytes = 64 * 1024;

// False where every block goes to the general allocator (the address-sanitizer build) or no room for
// runs could be reserved: runs then only count.
bool runsLaidOut();

// Runs made since the start, and runs released and waiting for reuse, over all sizes and threads.
struct RunStats {
    std::size_t made = 0;
    std::size_t idle = 0;
};
RunStats runStats();
} // namespace smallpool

} // namespace engine
