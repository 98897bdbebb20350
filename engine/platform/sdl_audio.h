#pragma once
#include <string>

namespace engine {

// Opens the SDL2_mixer output and installs it as the audio backend. Headless (or when no device opens)
// the silent state-keeping backend stays. Returns what went wrong (empty when fine); never fatal.
std::string startSdlAudio(bool headless);
void stopSdlAudio();

} // namespace engine
