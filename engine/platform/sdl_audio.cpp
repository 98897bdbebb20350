#include "engine/platform/sdl_audio.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

#include "engine/platform/sdl_media_libs.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <vector>

namespace engine {

namespace {

constexpr int kMusicChannel = 0; // reserved: one-shots never take it

class MixerAudio final : public AudioBackend {
public:
    explicit MixerAudio(const SdlMixerLib& mix) : m_mix(mix) {}
    ~MixerAudio() override {
        m_mix.haltChannel(-1);
        for (Mix_Chunk* c : m_chunks) m_mix.freeChunk(c);
        m_mix.closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    uint32_t loadClip(const std::filesystem::path& file, std::string& error) override {
        // Our own stream, closed here: the mixer does not free it when the file is not a sound.
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        Mix_Chunk* c = rw ? m_mix.loadWavRw(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!c) {
            error = Mix_GetError();
            return 0;
        }
        m_chunks.push_back(c);
        return uint32_t(m_chunks.size());
    }
    void playOneShot(uint32_t clip, float volume) override {
        Mix_Chunk* c = chunk(clip);
        if (!c) return;
        int ch = m_mix.playChannel(-1, c, 0);
        if (ch >= 0) m_mix.volume(ch, int(volume * MIX_MAX_VOLUME + 0.5f));
    }
    void playMusic(uint32_t clip, bool loop, float volume) override {
        Mix_Chunk* c = chunk(clip);
        if (!c) return;
        m_mix.volume(kMusicChannel, int(volume * MIX_MAX_VOLUME + 0.5f));
        m_mix.playChannel(kMusicChannel, c, loop ? -1 : 0);
    }
    void stopMusic() override { m_mix.haltChannel(kMusicChannel); }
    void setMusicVolume(float volume) override {
        m_mix.volume(kMusicChannel, int(volume * MIX_MAX_VOLUME + 0.5f));
    }
    bool isMusicPlaying() const override { return m_mix.playing(kMusicChannel) != 0; }

private:
    Mix_Chunk* chunk(uint32_t id) const {
        return id >= 1 && id <= m_chunks.size() ? m_chunks[id - 1] : nullptr;
    }
    const SdlMixerLib& m_mix;
    std::vector<Mix_Chunk*> m_chunks;
};

bool g_started = false;

} // namespace

std::string startSdlAudio(bool headless) {
    static bool atExit = [] {
        std::atexit([] { SDL_TLSCleanup(); }); // SDL's per-thread error text
        return true;
    }();
    (void)atExit;
    if (headless || g_started) return {};
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::string why = std::string("no sound: ") + SDL_GetError();
        logError(why);
        return why;
    }
    std::string libError;
    const SdlMixerLib* mix = sdlMixerLib(&libError);
    if (!mix) {
        std::string why = "no sound: " + libError;
        logError(why);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return why;
    }
    if (mix->openAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = std::string("no sound: ") + Mix_GetError();
        logError(why);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return why;
    }
    mix->allocateChannels(24);
    mix->reserveChannels(1);
    g_started = true;
    setAudioBackend(std::make_unique<MixerAudio>(*mix));
    return {};
}

void stopSdlAudio() {
    if (!g_started) return;
    setAudioBackend(nullptr); // back to the silent backend; closes the device
    g_started = false;
}

} // namespace engine
