#pragma once
#include <cstdint>
#include <string>

namespace engine {

// Opens the SDL2_mixer output and installs it as the audio backend. Headless (or when no device opens)
// the silent state-keeping backend stays. Returns what went wrong (empty when fine); never fatal.
// Sound files bigger than streamAbove bytes (the music) are streamed from disk while they play; the
// smaller ones (the effects) are decoded into memory at load.
constexpr uintmax_t kStreamSoundsAbove = 1u << 20;
std::string startSdlAudio(bool headless, uintmax_t streamAbove = kStreamSoundsAbove);
void stopSdlAudio();

} // namespace engine
