#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A decoded PCM WAV file (only what the game's sounds use: 16-bit PCM).
struct WavData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    std::vector<float> samples; // interleaved, in [-1, 1)
};

// Encodes mono samples as a 16-bit PCM WAV file image; samples are clamped to the 16-bit range.
std::string encodeWav(const std::vector<float>& samples, int sampleRate);

// Decodes a WAV file image; on failure returns nullopt and sets `error`.
std::optional<WavData> decodeWav(std::string_view bytes, std::string& error);

// Writes the file through a temporary name so a failed render never leaves a half file behind.
bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error);
