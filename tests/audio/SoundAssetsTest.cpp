// Checks the rendered game sounds in the build's generated asset folder: format, length, loudness,
// harshness, that effects differ from each other and that the music loops without a seam.
#include "GameSounds.h"

#include "tools/soundgen/Synth.h"
#include "tools/soundgen/Wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace {

// Loads a sound once per process and hands out a reference into the cache. A std::map does not
// move its entries, so the reference stays valid while other names are added. A file that fails is
// cached as an empty vector: it is reported once, and later callers have to expect no samples.
const std::vector<float>& samplesOf(const std::string& name) {
    static std::map<std::string, std::vector<float>> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    const std::string path = std::string(MV_TEST_BINARY_DIR) + "/assets/Sounds/" + name + ".wav";
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string err;
    auto wav = decodeWav(bytes.str(), err);
    std::vector<float> s;
    // A missing file also fails to decode, so this test comes first to give the message that names
    // the real cause.
    if (!in)
        ADD_FAILURE() << path << " is missing (the build renders it)";
    else if (!wav)
        ADD_FAILURE() << path << ": " << err;
    else if (wav->channels != 1 || wav->sampleRate != SOUND_SAMPLE_RATE || wav->bitsPerSample != 16)
        ADD_FAILURE() << path << ": not 44.1 kHz 16-bit mono";
    else
        s = wav->samples;
    return cache.emplace(name, std::move(s)).first->second;
}

// Counts samples on the limits of 16-bit audio, which are 32767/32768 upwards and -1 downwards. A
// sound that was clamped while being written leaves samples there.
int fullScaleSamples(const std::vector<float>& s) {
    return int(
        std::count_if(s.begin(), s.end(), [](float v) { return v >= 32767 / 32768.0f || v <= -1.0f; }));
}

// A coarse magnitude spectrogram: energy in half-octave bands from 80 Hz up, in 50 ms frames over the
// first 0.8 s. A copy at another level points the same way; a re-pitched or re-timed near copy almost.
std::vector<double> fingerprint(const std::vector<float>& s) {
    // A frame is 44100 / 20 = 2205 samples, and 16 of them cover 35280 samples or 0.8 s. The bands
    // run from 80 Hz to 10240 Hz in steps of the square root of 2, which makes 15 bands and 240
    // values per fingerprint.
    const size_t frame = SOUND_SAMPLE_RATE / 20, frames = 16;
    std::vector<double> fp;
    for (double fc = 80; fc < 12000; fc *= std::sqrt(2.0)) {
        // Coefficients of a second-order band-pass filter with a Q of 1.4 around fc, already
        // divided by a0. Its b1 is zero, which is why the x1 term is absent from the sum below.
        const double w = 2 * std::numbers::pi * fc / SOUND_SAMPLE_RATE, alpha = std::sin(w) / (2 * 1.4);
        const double a0 = 1 + alpha, b0 = alpha / a0, b2 = -alpha / a0, a1 = -2 * std::cos(w) / a0,
                     a2 = (1 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        std::vector<double> e(frames);
        // A sound shorter than 0.8 s leaves its later frames at zero. Fingerprints therefore have
        // equal length whatever the sound, which similarity needs because it indexes b by the size
        // of a.
        for (size_t i = 0; i < std::min(s.size(), frame * frames); ++i) {
            double x = s[i], y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = x, y2 = y1, y1 = y;
            e[i / frame] += y * y;
        }
        for (double v : e) fp.push_back(std::sqrt(v / double(frame)));
    }
    return fp;
}

// Cosine of the angle between two fingerprints: 1 for the same shape at any level.
double similarity(const std::vector<double>& a, const std::vector<double>& b) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) ab += a[i] * b[i], aa += a[i] * a[i], bb += b[i] * b[i];
    // Silence has no direction, so it counts as identical to everything. A sound that failed to
    // load then fails the near-copy test instead of passing it unnoticed.
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1.0;
}

TEST(GameSounds, EffectsAreShortCleanAndAtPleasantLevels) {
    for (const std::string& name : gameEffectNames()) {
        const auto& s = samplesOf(name);
        // samplesOf has already reported the failure, and front() and back() below need at least
        // one sample.
        if (s.empty()) continue;
        SoundLevels lv = measureLevels(s);
        EXPECT_GT(lv.seconds, 0.03) << name;
        EXPECT_LT(lv.seconds, 1.0) << name;
        EXPECT_EQ(fullScaleSamples(s), 0) << name;
        EXPECT_LE(toDb(lv.peak), -2.5) << name;
        EXPECT_GE(toDb(lv.activeRms), -30) << name;
        EXPECT_LE(toDb(lv.activeRms), -10) << name;
        EXPECT_LT(lv.highShare, 0.1) << name << ": too much energy above 6 kHz";
        // The speaker rests at zero before and after the sound, so a first or last sample far from
        // zero is a sudden jump, heard as a click.
        EXPECT_LT(std::abs(s.front()), 0.01) << name << " starts with a click";
        EXPECT_LT(std::abs(s.back()), 0.01) << name << " ends with a click";
    }
    SoundLevels click = measureLevels(samplesOf("click"));
    EXPECT_LE(toDb(click.peak), -10) << "the button click must stay soft";
    EXPECT_LT(click.seconds, 0.2);
}

TEST(GameSounds, NoTwoEffectsAreNearCopies) {
    const auto& names = gameEffectNames();
    std::vector<std::vector<double>> fps;
    for (const std::string& n : names) fps.push_back(fingerprint(samplesOf(n)));
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j) {
            double c = similarity(fps[i], fps[j]);
            EXPECT_LT(c, 0.97) << names[i] << " and " << names[j] << " are near copies";
        }
}

TEST(GameSounds, MusicIsLongLoopsQuieterThanTheEffectsWithoutASeam) {
    std::vector<double> effectDb;
    for (const std::string& name : gameEffectNames())
        if (name != "click" && !samplesOf(name).empty())
            effectDb.push_back(toDb(measureLevels(samplesOf(name)).activeRms));
    std::sort(effectDb.begin(), effectDb.end());
    ASSERT_FALSE(effectDb.empty());
    const double effectMedian = effectDb[effectDb.size() / 2];

    for (const std::string& name : gameMusicNames()) {
        const auto& s = samplesOf(name);
        if (s.empty()) continue;
        SoundLevels lv = measureLevels(s);
        EXPECT_GE(lv.seconds, 30) << name;
        EXPECT_LE(lv.seconds, 90) << name;
        EXPECT_EQ(fullScaleSamples(s), 0) << name;
        EXPECT_LE(toDb(lv.peak), -3) << name;
        EXPECT_GE(toDb(lv.rms), -32) << name;
        EXPECT_LE(toDb(lv.rms), effectMedian - 3) << name << " is not quieter than the effects";

        // The step across the loop point is like the steps inside the track...
        std::vector<float> steps;
        for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
        // Takes the 99th percentile, not the largest step, so one sharp drum hit in the track
        // cannot excuse an audible jump at the loop point. nth_element puts that one value in
        // place without sorting the rest.
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() * 99 / 100), steps.end());
        const float typical = steps[steps.size() * 99 / 100];
        EXPECT_LE(std::abs(s.front() - s.back()), typical) << name;
        // ...and the sound does not drop out or jump in level there.
        const size_t w = SOUND_SAMPLE_RATE / 2;
        // Level of the half second (22050 samples) that starts at from. The window must fit inside
        // the track, so the last one starts at s.size() - w.
        auto rms = [&](size_t from) {
            double e = 0;
            for (size_t i = from; i < from + w; ++i) e += double(s[i]) * s[i];
            return std::sqrt(e / double(w));
        };
        EXPECT_LT(std::abs(toDb(rms(0)) - toDb(rms(s.size() - w))), 12) << name;
        // Two equally faint ends would pass the check above, so the end is also compared with the
        // whole track: at an overall -25 dB the last half second must stay above -45 dB.
        EXPECT_GT(toDb(rms(s.size() - w)), toDb(lv.rms) - 20) << name << " fades out before the loop point";
    }
}

} // namespace
