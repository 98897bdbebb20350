#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/GameData.h"

// One play-through, run the way the program runs headless: the game installed, the record in a fresh
// store, the first scene opened, then one tick after another with the input script's events delivered at
// their ticks. Everything a run depends on is here, so two runs of the same PlayScript end the same.
struct PlayScript {
    std::uint64_t seed = 7;
    // Stored as the saved record before the start; none starts a new player.
    std::optional<GameData> record;
    // Input in the program's --input format ("<tick> <event> [args]" lines, ticks from the start).
    std::string input;
    // Ticks to run.
    std::int64_t ticks = 300;
    // Before this tick runs: the record is saved, the store reopened as a restart would, and the record
    // loaded back through the full load and its catch-up. The outcome must not change.
    std::optional<std::int64_t> saveAndReloadAt;
    // Game calls at given ticks (before that tick's input) for what no control reaches yet.
    std::vector<std::pair<std::int64_t, std::function<void()>>> actions;
    // Runs after the last tick, before the process is reset (checks beyond the summary).
    std::function<void()> atEnd;
};

struct PlayOutcome {
    // Empty when the run went through; else why it stopped (a bad script, a scene that did not open).
    std::string error;
    // summarizeGame() after the last tick.
    std::string summary;
    // What the run logged (missing art and the like), kept out of the test output.
    std::vector<std::string> log;
};

// The clock the run's record and saves see: this instant plus the run's game time.
inline constexpr std::int64_t kPlayStartTicks = 638400000000000000LL; // a day in 2024, in 100-ns ticks

// Resets the process, runs the script and summarises the end. Leaves the process reset again.
PlayOutcome play(const PlayScript& script);

// The outcome of the game now, one "name value" line each: the scene and the panel shown, the open
// popups and the backdrop, the record's stage, coins, rubies, level and kills, and the battle.
std::string summarizeGame();
