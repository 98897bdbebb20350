// soundgen: renders one sound recipe to a 44.1 kHz 16-bit mono WAV file.
//   soundgen RECIPE.synth OUT.wav
#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/Synth.h"
#include "tools/soundgen/Wav.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen RECIPE.synth OUT.wav\n");
        return 2;
    }
    const std::string recipePath = argv[1];
    std::ifstream in(recipePath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", recipePath.c_str());
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    RecipeResult parsed = parseRecipe(text.str());
    if (!parsed.recipe) {
        std::fprintf(stderr, "%s:%d: %s\n", recipePath.c_str(), parsed.error.line,
                     parsed.error.message.c_str());
        return 1;
    }
    // The game finds a sound by its file name, so the recipe's own name must agree with it.
    const std::string stem = std::filesystem::path(recipePath).stem().string();
    if (parsed.recipe->name != stem) {
        std::fprintf(stderr, "%s:1: the recipe is named '%s' but its file is '%s'\n", recipePath.c_str(),
                     parsed.recipe->name.c_str(), stem.c_str());
        return 1;
    }
    std::vector<float> samples = renderRecipe(*parsed.recipe);
    std::string error;
    if (!writeFileAtomically(argv[2], encodeWav(samples, SOUND_SAMPLE_RATE), error)) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    SoundLevels lv = measureLevels(samples);
    std::printf("%s: %.2f s, peak %.1f dB, rms %.1f dB (active %.1f dB), high share %.3f\n", stem.c_str(),
                lv.seconds, toDb(lv.peak), toDb(lv.rms), toDb(lv.activeRms), lv.highShare);
    return 0;
}
