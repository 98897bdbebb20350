#include "audio/SoundOutput.h"

#include "engine/audio/Audio.h"
#include "engine/core/Assets.h"

#include <vector>

namespace {

// The engine's music player, playing clips the output below has loaded.
class EngineMusicOutput : public MusicOutput {
public:
    explicit EngineMusicOutput(const std::vector<engine::AudioClip>& clips) : m_clips(clips) {}
    void stop() override { m_player.stop(); }
    void setClip(int clip) override {
        m_player.setClip(clip >= 0 && size_t(clip) < m_clips.size() ? m_clips[size_t(clip)]
                                                                    : engine::AudioClip{});
    }
    void setLoop(bool loop) override { m_player.setLoop(loop); }
    void setVolume(float volume) override { m_player.setVolume(volume); }
    float volume() const override { return m_player.volume(); }
    void play() override { m_player.play(); }
    bool isPlaying() const override { return m_player.isPlaying(); }

private:
    const std::vector<engine::AudioClip>& m_clips;
    engine::MusicPlayer m_player;
};

// Sound through the engine's audio (a device in the window, silent state-keeping when headless).
class EngineSoundOutput : public SoundOutput {
public:
    int loadClip(std::string_view path) override {
        // Recipes and other files share the folder; only real sound files are clips.
        if (!engine::findAssetFile(path, {".wav", ".ogg"})) return -1;
        engine::AudioClip clip = engine::loadAudioClip(path);
        if (clip.empty()) return -1;
        m_clips.push_back(clip);
        return int(m_clips.size()) - 1;
    }
    void playOneShot(int clip, float volume) override {
        if (clip >= 0 && size_t(clip) < m_clips.size()) engine::playOneShot(m_clips[size_t(clip)], volume);
    }
    std::unique_ptr<MusicOutput> createMusicPlayer(engine::Node*) override {
        return std::make_unique<EngineMusicOutput>(m_clips);
    }

private:
    std::vector<engine::AudioClip> m_clips;
};

SoundOutput* g_output = nullptr;

} // namespace

SoundOutput& soundOutput() {
    static EngineSoundOutput engineOutput;
    return g_output ? *g_output : engineOutput;
}

void setSoundOutput(SoundOutput* output) {
    g_output = output;
}
