#include "audio/SoundOutput.h"

#include "engine/core/Assets.h"

#include <string>
#include <vector>

namespace {

// Keeps the music player's state without a device.
class StateMusicOutput : public MusicOutput {
public:
    void stop() override { m_playing = false; }
    void setClip(int clip) override { m_clip = clip; }
    void setLoop(bool loop) override { m_loop = loop; }
    void setVolume(float volume) override { m_volume = volume; }
    float volume() const override { return m_volume; }
    void play() override { m_playing = m_clip >= 0; }
    bool isPlaying() const override { return m_playing; }

private:
    int m_clip = -1;
    bool m_loop = false;
    bool m_playing = false;
    float m_volume = 1;
};

// The built-in output until the engine's audio player is wired in: it finds the rendered clip files
// and keeps the music state, but sends nothing to a device.
class FileSoundOutput : public SoundOutput {
public:
    int loadClip(std::string_view path) override {
        auto file = engine::findAssetFile(path, {".wav"});
        if (!file) return -1;
        m_files.push_back(file->string());
        return int(m_files.size()) - 1;
    }
    void playOneShot(int, float) override {}
    std::unique_ptr<MusicOutput> createMusicPlayer(engine::Node*) override {
        return std::make_unique<StateMusicOutput>();
    }

private:
    std::vector<std::string> m_files;
};

SoundOutput* g_output = nullptr;

} // namespace

SoundOutput& soundOutput() {
    static FileSoundOutput builtIn;
    return g_output ? *g_output : builtIn;
}

void setSoundOutput(SoundOutput* output) {
    g_output = output;
}
