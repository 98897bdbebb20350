#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What `manavolley sim` was asked for.
struct SimOptions {
    std::uint64_t seed = 1;
    // Play time to simulate per seed, in hours of game time; or, when `stages` is set, stop once that many
    // stages (rows) were played, whichever comes first.
    double hours = 1;
    std::optional<std::int64_t> stages;
    std::string policy = "greedy";
    std::filesystem::path out = "sim-out";
    // Seeds seed .. seed + jobs - 1, each in a process of its own.
    int jobs = 1;
    bool plot = true;
    // Start every seed as a new player (else go on from the record stored in OUT/seed-N/data, with the
    // clock going on from its last save).
    bool fresh = true;
    // Called before every tick, after the policy (tests watch the store with it).
    std::function<void()> eachTick;
};

// Parses the arguments after "sim". Nullopt and `error` on a bad one.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

struct SimResult {
    std::int64_t ticks = 0;
    std::int64_t stages = 0;
    int bestStage = 0;
    int level = 0;
    // Power stones the player rolled: dragon, mana, soul.
    int stonesRolled[3] = {0, 0, 0};
    int exitCode = 0;
};

// One seed: a fresh player (or the stored one, see `fresh`) in OUT/seed-N/data, played by the policy through
// the real game headlessly; OUT/seed-N/stages.csv is the stage log and OUT/seed-N/input.txt the input record
// (it replays the run with --input, --seed N and a fresh data folder).
SimResult simulateSeed(const SimOptions& options, std::uint64_t seed);

// The gnuplot script that draws the plots of a simulation folder (gnuplot -c plot.gp DIR).
std::string simPlotScript();

// `manavolley sim ...`: nullopt when the command line is not a sim command, else its exit code.
std::optional<int> runSimCommand(int argc, char** argv);
