#pragma once

#include <cstdint>

#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

// Puts every process-wide state back to where a fresh program start has it: the world and its nodes,
// tweens, contacts (their colliders go with the nodes), input and the event system, the clocks and both
// random streams, the asset roots and caches (layouts, sprites, sounds, settings), the game's statics and
// manager lists, and the whole game installed again. The store and the log are the caller's.
void resetGameProcess(std::uint64_t seed = 7);

// The scope of one test: a temporary store, the log captured, and the process reset when it starts and
// again when it ends, so nothing leaks into the next test.
class CleanGame {
public:
    explicit CleanGame(std::uint64_t seed = 7) { resetGameProcess(seed); }
    ~CleanGame() { resetGameProcess(); }
    CleanGame(const CleanGame&) = delete;
    CleanGame& operator=(const CleanGame&) = delete;

    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;
};
