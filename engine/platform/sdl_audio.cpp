#include "engine/platform/sdl_audio.h"

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

#include "engine/platform/sdl_media_libs.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace engine {

namespace {

constexpr int kMusicChannel = 0; // reserved: one-shots never take it

// Clips up to streamAbove bytes on disk (the effects) are decoded once at load, so they start at once;
// bigger ones (the music pieces, a minute each and four times their file size once decoded to the device's
// format) are streamed from their file by the mixer's music stream, which loops without a seam.
class MixerAudio final : public AudioBackend {
public:
    MixerAudio(const SdlMixerLib& mix, uintmax_t streamAbove) : m_mix(mix), m_streamAbove(streamAbove) {}
    ~MixerAudio() override {
        m_mix.haltChannel(-1);
        m_mix.haltMusic();
        for (Clip& c : m_clips) {
            if (c.chunk) m_mix.freeChunk(c.chunk);
            if (c.music) m_mix.freeMusic(c.music);
        }
        m_mix.closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    uint32_t loadClip(const std::filesystem::path& file, std::string& error) override {
        std::error_code ec;
        const uintmax_t size = std::filesystem::file_size(file, ec);
        Clip clip;
        clip.file = file;
        if (!ec && size > m_streamAbove) {
            // Opening checks the file decodes; only its header is read now.
            clip.music = m_mix.loadMusic(file.c_str());
            if (!clip.music) {
                error = Mix_GetError();
                return 0;
            }
        } else {
            clip.chunk = decode(file, error);
            if (!clip.chunk) return 0;
        }
        m_clips.push_back(std::move(clip));
        return uint32_t(m_clips.size());
    }
    void playOneShot(uint32_t clip, float volume) override {
        Clip* c = find(clip);
        if (!c) return;
        if (!c->chunk) {
            // A streamed piece played as an effect: decoded on this first play and kept.
            std::string error;
            c->chunk = decode(c->file, error);
            if (!c->chunk) return;
        }
        int ch = m_mix.playChannel(-1, c->chunk, 0);
        if (ch >= 0) m_mix.volume(ch, toMixerVolume(volume));
    }
    void playMusic(uint32_t clip, bool loop, float volume) override {
        Clip* c = find(clip);
        if (!c) return;
        stopMusic();
        if (c->music) {
            m_mix.volumeMusic(toMixerVolume(volume));
            if (m_mix.playMusic(c->music, loop ? -1 : 0) == 0) m_streaming = true;
            return;
        }
        m_mix.volume(kMusicChannel, toMixerVolume(volume));
        m_mix.playChannel(kMusicChannel, c->chunk, loop ? -1 : 0);
    }
    void stopMusic() override {
        m_mix.haltChannel(kMusicChannel);
        if (m_streaming) m_mix.haltMusic();
        m_streaming = false;
    }
    void setMusicVolume(float volume) override {
        m_mix.volume(kMusicChannel, toMixerVolume(volume));
        m_mix.volumeMusic(toMixerVolume(volume));
    }
    bool isMusicPlaying() const override {
        return m_mix.playing(kMusicChannel) != 0 || (m_streaming && m_mix.playingMusic() != 0);
    }

private:
    struct Clip {
        std::filesystem::path file;
        Mix_Chunk* chunk = nullptr; // decoded
        Mix_Music* music = nullptr; // streamed from the file
    };
    static int toMixerVolume(float volume) { return int(volume * MIX_MAX_VOLUME + 0.5f); }
    Mix_Chunk* decode(const std::filesystem::path& file, std::string& error) const {
        // Our own stream, closed here: the mixer does not free it when the file is not a sound.
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        Mix_Chunk* c = rw ? m_mix.loadWavRw(rw, 0) : nullptr;
        if (rw) SDL_RWclose(rw);
        if (!c) error = Mix_GetError();
        return c;
    }
    Clip* find(uint32_t id) { return id >= 1 && id <= m_clips.size() ? &m_clips[id - 1] : nullptr; }

    const SdlMixerLib& m_mix;
    const uintmax_t m_streamAbove;
    std::vector<Clip> m_clips;
    bool m_streaming = false;
};

bool g_started = false;

} // namespace

std::string startSdlAudio(bool headless, uintmax_t streamAbove) {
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
    setAudioBackend(std::make_unique<MixerAudio>(*mix, streamAbove));
    return {};
}

void stopSdlAudio() {
    if (!g_started) return;
    setAudioBackend(nullptr); // back to the silent backend; closes the device
    g_started = false;
}

} // namespace engine
