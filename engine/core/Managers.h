#pragma once

#include "engine/core/Node.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

// The process-wide managers, created in one explicit order. The game registers each manager with
// an order number (ties keep registration order) before the first tick; createManagers() then builds
// a root node "Managers" with one child node per manager, named after it, in that order, so their
// awake() hooks run in that order too. Register from code that runs (not from static initialisers in
// a static library, which the linker may drop).
using ManagerFactory = std::function<void(Node& node)>;
void registerManager(int order, std::string name, ManagerFactory create);
// Builds every registered manager not built yet; returns the "Managers" root.
Node* createManagers();
// The registered names in creation order.
std::vector<std::string> managerOrder();
void clearManagerRegistrations();

} // namespace engine
