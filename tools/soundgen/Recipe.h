#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One synthesizer layer: an oscillator (or noise) through an envelope, an optional filter and drive.
// A layer either follows the pitch of the note that triggers it (times `pitch`) or has its own fixed
// frequency sweep (`freqStart` > 0), which is what drums and one-shot effects use.
struct SoundLayer {
    enum class Wave {
        Sine,
        Triangle,
        Saw,
        Square,
        Noise
    };
    enum class Filter {
        None,
        LowPass,
        HighPass,
        BandPass
    };

    Wave wave = Wave::Sine;
    double freqStart = 0; // Hz; 0 = follow the note
    double freqEnd = 0;   // Hz; sweep target (exponential), 0 = no sweep
    double sweep = 0;     // s for the frequency sweep; 0 = over the gate
    double pitch = 1;     // ratio to the note frequency
    double pulseWidth = 0.5;
    int voices = 1;    // unison voices
    double detune = 0; // cents between the outermost unison voices
    double vibratoRate = 0;
    double vibratoDepth = 0; // cents
    double vibratoDelay = 0; // s before the vibrato fades in
    double fmRatio = 0;      // sine modulator at this ratio of the carrier; 0 = no FM
    double fmIndex = 0;
    double fmDecay = 0; // s time constant of the modulation index; 0 = constant
    double attack = 0.005, decay = 0.1, sustain = 1, release = 0.05;
    double gate = 0;  // s the layer is held; 0 = the note's length (or 0.1 s for an effect layer)
    double start = 0; // s offset (effect layers)
    Filter filter = Filter::None;
    double cutoffStart = 20000, cutoffEnd = 0; // Hz; sweep target, 0 = fixed
    double cutoffSweep = 0;                    // s; 0 = over the whole sounding length
    double q = 0.707;
    double drive = 0; // soft saturation amount; 0 = clean
    double gain = 1;
    double reverbSend = 0;
    double delaySend = 0;
};

// A named instrument of a music recipe: its layers sound together for every note.
struct SoundInstrument {
    std::string name;
    std::vector<SoundLayer> layers;
    double gateRatio = 0.9; // part of the written note length that is held before release
};

// One note or drum hit in a track, in steps from the start of the song.
struct SoundNote {
    int instrument = 0;
    int step = 0;
    int length = 1;      // steps
    double freq = 0;     // Hz; 0 = an unpitched hit
    double velocity = 1; // gain factor
};

// Reverb, delay and output level shared by the whole sound.
struct SoundMaster {
    double reverbSize = 0.7; // 0..1 room size
    double reverbDamp = 0.4; // 0..1 high damping
    double reverbWet = 0;    // return level
    double delayTime = 0;    // s (effects) or beats (music, converted on parse)
    double delayFeedback = 0.3;
    double delayWet = 0;
    double delayDamp = 3000;      // Hz low-pass in the echo path
    std::optional<double> peakDb; // normalise to this peak (or cap the peak with rmsDb)
    std::optional<double> rmsDb;  // normalise to this RMS level
};

// A whole parsed recipe: either a one-shot effect (layers at offsets) or a looping music piece.
struct SoundRecipe {
    enum class Kind {
        Effect,
        Music
    };
    Kind kind = Kind::Effect;
    std::string name;
    SoundMaster master;
    // Effect
    std::vector<SoundLayer> layers;
    double maxLength = 1.0; // s cap of an effect
    // Music
    double tempo = 120; // beats per minute
    int beatsPerBar = 4;
    int stepsPerBeat = 4;
    std::vector<SoundInstrument> instruments;
    std::vector<SoundNote> notes;
    int totalSteps = 0;

    double stepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
};

// A recipe error with the line it was found on (0 = the whole file).
struct RecipeError {
    int line = 0;
    std::string message;
};

// Parses a recipe text; on failure returns the first error.
struct RecipeResult {
    std::optional<SoundRecipe> recipe;
    RecipeError error;
};
RecipeResult parseRecipe(std::string_view text);

// Frequency of a note name such as "A4", "F#3" or "Bb2" (A4 = 440 Hz); nullopt if it is not one.
std::optional<double> noteFrequency(std::string_view name);
