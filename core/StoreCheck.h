#pragma once

#include <optional>
#include <string>

namespace engine {
class KeyValueStore;
}

// Exit status of a run stopped because the player's store cannot be used.
inline constexpr int kExitStoreUnusable = 3;

// What the player is told when their store cannot be used, in the current language: what is wrong, the
// file (or data folder) it concerns, what to do, and that the game closes. nullopt for a usable store.
std::optional<std::string> storeProblemMessage(const engine::KeyValueStore& store);
