#pragma once

#include <cstddef>

namespace engine {

// Memory for the small objects the game makes and drops by the thousand (nodes, behaviours, routine
// frames): blocks of a few size classes, handed back to a free list on release and reused, so a spawn
// and a destroy cost a list push and pop instead of a trip through the general allocator. Each thread has
// its own lists (a block released on another thread joins that thread's list). Blocks above the largest
// class go to the general allocator.
namespace smallpool {
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;
} // namespace smallpool

} // namespace engine
