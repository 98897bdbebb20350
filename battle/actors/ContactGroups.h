#pragma once

#include <cstdint>

namespace engine {
class Node;
}

// The battle's contact groups. Walkers and shots meet the walls and each other; a walker has nothing to
// do with another walker, nor a shot with another shot, so those pairs are never tested (a crowded
// battlefield holds tens of thousands of them).
namespace ContactGroups {
inline constexpr uint32_t Walls = 1; // the default group: the battlefield's walls
inline constexpr uint32_t Units = 2;
inline constexpr uint32_t Missiles = 4;

// Puts every collider on the node into `group`, meeting every group but its own, and hearing of contacts
// with the groups in `hears` only.
void join(engine::Node* node, uint32_t group, uint32_t hears = ~0u);
} // namespace ContactGroups
