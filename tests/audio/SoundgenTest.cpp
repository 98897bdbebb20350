/*
 * Takes the sound generator through its stages: recipe text is parsed into a SoundRecipe, the
 * recipe is rendered to float samples, and samples are packed into WAV bytes and read back. The
 * parser tests compare exact steps, lengths and error lines. The render tests check properties
 * that can be worked out from the recipe, such as duration, peak and decay, instead of stored
 * reference audio. Recipes are written inline, so the expected numbers can be derived from the
 * text beside them.
 */
#include "tools/soundgen/Recipe.h"
#include "tools/soundgen/Synth.h"
#include "tools/soundgen/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A recipe that does not parse fails the test with its line and message, but an empty recipe is
// returned so that the caller can run on.
SoundRecipe parseOk(const std::string& text) {
    RecipeResult r = parseRecipe(text);
    EXPECT_TRUE(r.recipe) << "line " << r.error.line << ": " << r.error.message;
    return r.recipe ? *r.recipe : SoundRecipe{};
}

// Four beats of two steps make a bar of 8 steps. At 120 beats a minute a step lasts 60 / 120 / 2 =
// 0.25 s.
const char* const kMusicHead = "music t\ntempo 120\nmeter beats=4 steps=2\n"
                               "instrument lead wave=sine\ninstrument kick wave=sine freq=100>50 gate=0.1\n";

TEST(SoundgenNotes, NamesGiveEqualTemperedFrequencies) {
    struct Case {
        const char* name;
        double hz;
    } cases[] = {{"A4", 440.0}, {"C4", 261.626}, {"F#3", 184.997}, {"Bb2", 116.541}, {"C0", 16.352}};
    for (const Case& c : cases) {
        auto f = noteFrequency(c.name);
        ASSERT_TRUE(f) << c.name;
        // The values follow from A4 = 440 Hz with 12 equal semitones to the octave. C4 lies nine
        // below it: 440 * 2^(-9/12) = 261.626.
        EXPECT_NEAR(*f, c.hz, 0.01) << c.name;
    }
    for (const char* bad : {"H4", "A9", "A", "a4", "A#", "Ax4", ""}) EXPECT_FALSE(noteFrequency(bad)) << bad;
}

TEST(SoundgenParse, ErrorsNameTheLineAndTheFault) {
    const std::string head = kMusicHead; // five lines
    struct Case {
        std::string text;
        int line;
        const char* message;
    } cases[] = {
        {"", 0, "starts with"},
        {"layer wave=sine\n", 1, "starts with"},
        {"effect e\nlayer wave=sine freq=440 colour=red\n", 2, "unknown key 'colour'"},
        {"effect e\nlayer wave=sine freq=440 attack=-1\n", 2, "attack must be"},
        {"effect e\nlayer wave=sine freq=440 attack=1 attack=2\n", 2, "given twice"},
        {"effect e\nlayer wave=pulse freq=440\n", 2, "wave must be"},
        {"effect e\nlayer wave=sine freq=440>abc\n", 2, "sweep"},
        {"effect e\nlayer wave=sine\n", 0, "needs freq= or note="},
        {"effect e\nlayer wave=sine note=A4 freq=440\n", 2, "not both"},
        {"effect e\nreverb wet=0.2\n", 0, "at least one layer"},
        {"effect e\ntempo 100\n", 2, "unknown directive 'tempo'"},
        {head + "pattern A bars=1\nlead C4*9\nend\nsong A\n", 7, "runs past the end"},
        {head + "pattern A bars=1\nlead C4 C4 C4 | C4\nend\nsong A\n", 7, "bar line"},
        {head + "pattern A bars=1\nflute C4\nend\nsong A\n", 7, "unknown instrument 'flute'"},
        {head + "pattern A bars=1\nlead C4:maj13\nend\nsong A\n", 7, "unknown chord 'maj13'"},
        {head + "pattern A bars=1\nlead Q4\nend\nsong A\n", 7, "'Q4' is not a note"},
        {head + "pattern A bars=1\nlead C4@3\nend\nsong A\n", 7, "bad velocity"},
        {head + "pattern A bars=1\nlead x\nend\nsong A\n", 0, "tonal but is hit without a note"},
        {head + "pattern A bars=1\nlead C4\nend\nsong A B\n", 9, "unknown pattern 'B'"},
        {head + "pattern A bars=1\nlead C4\nsong A\n", 8, "has no end before 'song'"},
        {head + "pattern A bars=1\nlead C4\n", 0, "has no end"},
        {head + "pattern A bars=1\nlead C4\nend\n", 0, "needs a song line"},
        {head + "pattern A bars=1\nend\npattern A bars=1\nend\nsong A\n", 8, "defined twice"},
    };
    for (const Case& c : cases) {
        RecipeResult r = parseRecipe(c.text);
        EXPECT_FALSE(r.recipe) << c.text;
        EXPECT_EQ(r.error.line, c.line) << c.text << "\n-> " << r.error.message;
        // The expected text is a fragment, so the wording around it may change without breaking
        // the test.
        EXPECT_NE(r.error.message.find(c.message), std::string::npos) << c.text << "\n-> " << r.error.message;
    }
}

TEST(SoundgenParse, PatternsBecomeNotesWithHoldsChordsRepeatsAndVelocities) {
    // In the first lane C4 takes steps 0 to 2 and the hold step 3, step 4 rests, the A minor chord
    // takes 5 and 6, and step 7 rests. The second lane stops after one note and the rest of its
    // bar is silent. The kick hits on steps 0, 4 and 6.
    SoundRecipe r = parseOk(std::string(kMusicHead) + "# a comment line\n"
                                                      "pattern A bars=1\n"
                                                      "lead C4*3 - . A3:m@0.5*2 . | \n"
                                                      "lead/2 E4 # a second lane of the same instrument\n"
                                                      "kick x .*3 o . g .\n"
                                                      "end\n"
                                                      "song A*2\n");
    EXPECT_EQ(r.totalSteps, 16);
    auto at = [&](int step, int ins) {
        std::vector<SoundNote> out;
        for (const SoundNote& n : r.notes)
            if (n.step == step && n.instrument == ins) out.push_back(n);
        return out;
    };
    ASSERT_EQ(at(0, 0).size(), 2u); // C4 and the E4 of the second lane
    // The order of notes within a step is not part of the contract, so C4 is picked as the lower
    // of the two.
    auto c4 = at(0, 0)[0].freq < at(0, 0)[1].freq ? at(0, 0)[0] : at(0, 0)[1];
    EXPECT_EQ(c4.length, 4); // *3 plus one hold
    EXPECT_NEAR(c4.freq, 261.626, 0.01);
    auto chord = at(5, 0);
    ASSERT_EQ(chord.size(), 3u);
    for (const SoundNote& n : chord) {
        EXPECT_EQ(n.length, 2);
        EXPECT_DOUBLE_EQ(n.velocity, 0.5);
    }
    ASSERT_EQ(at(4, 1).size(), 1u);
    // Drum letters carry their own loudness: o is a hit at 0.6 and g a fainter one at 0.35.
    EXPECT_DOUBLE_EQ(at(4, 1)[0].velocity, 0.6);
    EXPECT_DOUBLE_EQ(at(6, 1)[0].velocity, 0.35);
    EXPECT_EQ(at(8, 0).size(), 2u); // the repeat starts one pattern later
    // One pass gives two single notes, three chord notes and three kicks, and the song plays it
    // twice: 16 notes.
    EXPECT_EQ(r.notes.size(), 2u * (2 + 3 + 3));
    EXPECT_DOUBLE_EQ(r.stepSeconds(), 0.25);
}

// Sample-to-sample steps, sorted, to compare a step against the track's own typical motion.
std::vector<float> sortedSteps(const std::vector<float>& s) {
    std::vector<float> d;
    for (size_t i = 1; i < s.size(); ++i) d.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(d.begin(), d.end());
    return d;
}

TEST(SoundgenRender, MusicIsExactlyOneLoopWithTailsWrappedToTheStart) {
    // One bar at 120 bpm (2 s); the only note starts on the last step and rings on past the loop point.
    SoundRecipe r =
        parseOk("music t\ntempo 120\nmeter beats=4 steps=2\n"
                "instrument pad wave=triangle attack=0.01 decay=0.2 sustain=0.8 release=0.8 reverb=0.5\n"
                "reverb wet=0.5\npattern A bars=1\npad .*7 A4\nend\nsong A\n");
    std::vector<float> s = renderRecipe(r);
    // Eight steps of 0.25 s make 2 s. The note starts at 1.75 s and its release and reverb outlast
    // the loop, but the result must not grow: the tail is added to the start.
    ASSERT_EQ(s.size(), size_t(2 * SOUND_SAMPLE_RATE));
    auto energy = [&](size_t from, size_t to) {
        double e = 0;
        for (size_t i = from; i < to; ++i) e += double(s[i]) * s[i];
        return e / double(to - from);
    };
    const size_t tenth = SOUND_SAMPLE_RATE / 10;
    EXPECT_GT(energy(0, tenth),
              0.05 * energy(s.size() - tenth, s.size()));      // the release is heard at the start
    EXPECT_LT(energy(tenth * 8, tenth * 9), energy(0, tenth)); // and dies away before the note
    auto steps = sortedSteps(s);
    float seam = std::abs(s.front() - s.back());
    // The step from the last sample back to the first may be at most half as large again as the
    // 99th percentile of the steps within the track.
    EXPECT_LE(seam, 1.5f * steps[steps.size() * 99 / 100]);
}

TEST(SoundgenRender, EffectsAreTrimmedFadedAndNormalisedToTheirPeak) {
    SoundRecipe r =
        parseOk("effect e\nlength max=0.5\n"
                "layer wave=saw freq=220 attack=0.01 gate=2 sustain=1 release=0.1\nmaster peak=-6\n");
    // The gate of 2 s would hold the saw far beyond the limit of 0.5 s, so it is cut at full
    // level. A last sample near zero shows that the cut is faded.
    std::vector<float> s = renderRecipe(r);
    EXPECT_EQ(s.size(), size_t(0.5 * SOUND_SAMPLE_RATE)); // capped at max
    SoundLevels lv = measureLevels(s);
    EXPECT_NEAR(toDb(lv.peak), -6.0, 0.05);
    EXPECT_LT(std::abs(s.back()), 1e-3);
    EXPECT_LT(std::abs(s.front()), 1e-3);

    SoundRecipe shortOne =
        parseOk("effect e\nlayer wave=sine freq=440 attack=0.005 decay=0.1 sustain=0 release=0.02\n");
    std::vector<float> t = renderRecipe(shortOne);
    // With sustain at 0 the tone has died after 0.005 + 0.1 = 0.105 s, so the length must fall
    // between 0.1 and 0.2 s even though no maximum is given.
    EXPECT_LT(t.size(), size_t(0.2 * SOUND_SAMPLE_RATE)); // ends soon after the sound dies
    EXPECT_GT(t.size(), size_t(0.1 * SOUND_SAMPLE_RATE));
}

TEST(SoundgenRender, SameRecipeRendersTheSameSamples) {
    const char* text =
        "effect e\nlayer wave=noise filter=bp cutoff=2000>500 q=2 attack=0.01 decay=0.2 sustain=0\n"
        "layer wave=saw voices=3 detune=20 freq=110 decay=0.3 sustain=0 reverb=0.4\nreverb wet=0.3\n";
    // Compares the samples exactly. The noise layer must therefore draw the same random values in
    // each render, and nothing may carry over from the first to the second.
    EXPECT_EQ(renderRecipe(parseOk(text)), renderRecipe(parseOk(text)));
}

TEST(SoundgenWav, EncodeDecodeRoundTripAndRejectsDamagedFiles) {
    std::vector<float> s = {0.0f, 0.5f, -0.5f, 1.5f, -1.5f};
    std::string bytes = encodeWav(s, 44100);
    // A header of 44 bytes and two bytes for each of the 5 samples: 54 bytes.
    ASSERT_EQ(bytes.size(), 44u + 2 * s.size());
    std::string err;
    auto w = decodeWav(bytes, err);
    ASSERT_TRUE(w) << err;
    EXPECT_EQ(w->channels, 1);
    EXPECT_EQ(w->sampleRate, 44100);
    EXPECT_EQ(w->bitsPerSample, 16);
    ASSERT_EQ(w->samples.size(), s.size());
    EXPECT_NEAR(w->samples[1], 0.5f, 1e-4);
    // 1.5 does not fit in 16 bits. Wrapping would turn it into a negative sample, a loud crack, so
    // it must stop at the largest value.
    EXPECT_NEAR(w->samples[3], 32767 / 32768.0f, 1e-6); // clamped, not wrapped
    EXPECT_NEAR(w->samples[4], -1.0f, 1e-6);

    // Three kinds of damage: the file is cut off inside its header, the leading tag is altered,
    // and the format code at byte 20 is set to 3 where plain PCM has 1. The explicit length of 2
    // keeps the zero byte in that string.
    struct Case {
        std::string bytes;
        const char* message;
    } damaged[] = {
        {bytes.substr(0, 40), "size does not match"},
        {"RIFX" + bytes.substr(4), "not a RIFF"},
        {bytes.substr(0, 20) + std::string("\x03\x00", 2) + bytes.substr(22), "not plain PCM"},
    };
    for (const Case& c : damaged) {
        // Without this, a message left from the case before could satisfy the check.
        err.clear();
        EXPECT_FALSE(decodeWav(c.bytes, err));
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

} // namespace
