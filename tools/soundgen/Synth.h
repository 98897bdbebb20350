#pragma once

#include "tools/soundgen/Recipe.h"

#include <cstdint>
#include <vector>

constexpr int SOUND_SAMPLE_RATE = 44100;

// Renders a parsed recipe to mono samples in [-1, 1] at SOUND_SAMPLE_RATE. A music recipe comes back
// exactly one loop long, with every note and echo tail that crosses the loop point wrapped around to the
// start, so playing it in a loop has no seam. An effect is trimmed after its sound dies away.
std::vector<float> renderRecipe(const SoundRecipe& recipe);

// Level measures shared by the tool's report and the tests.
struct SoundLevels {
    double peak = 0;      // largest |sample|
    double rms = 0;       // over the whole sound
    double activeRms = 0; // over the 10 ms windows within 40 dB of the loudest one
    double highShare = 0; // share of the energy above about 6 kHz
    double seconds = 0;
};
SoundLevels measureLevels(const std::vector<float>& samples, int sampleRate = SOUND_SAMPLE_RATE);

double toDb(double linear);
