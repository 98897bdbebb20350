/*
 * Replaces the sound output with one that only records, then loads the main scene and checks which
 * clip is playing. Loading a clip stores its path and returns the index as the clip number, so the
 * number given to play() leads back to the path.
 */
#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "audio/SoundOutput.h"

namespace {

// Records which clip the music player was asked to play.
struct RecordedMusic {
    std::vector<std::string> paths;
    // An index into paths, or -1 while nothing plays.
    int playingClip = -1;
};

class RecordingMusic : public MusicOutput {
public:
    explicit RecordingMusic(RecordedMusic& r) : m_r(r) {}
    void stop() override { m_r.playingClip = -1; }
    void setClip(int clip) override { m_clip = clip; }
    void setLoop(bool) override {}
    void setVolume(float v) override { m_volume = v; }
    float volume() const override { return m_volume; }
    // Only play() publishes the clip; setClip alone leaves the record unchanged.
    void play() override { m_r.playingClip = m_clip; }
    bool isPlaying() const override { return m_r.playingClip >= 0; }

private:
    RecordedMusic& m_r;
    int m_clip = -1;
    float m_volume = 1;
};

class RecordingOutput : public SoundOutput {
public:
    RecordedMusic music;
    int loadClip(std::string_view path) override {
        music.paths.emplace_back(path);
        return static_cast<int>(music.paths.size()) - 1;
    }
    void playOneShot(int, float) override {}
    std::unique_ptr<MusicOutput> createMusicPlayer(engine::Node*) override {
        return std::make_unique<RecordingMusic>(music);
    }
};

TEST_F(FrameTest, MainSceneStartsTheMenuMusic) {
    RecordingOutput out;
    setSoundOutput(&out);
    ASSERT_NE(mainScene(), nullptr) << ::testing::PrintToString(log.lines());
    // The output is a local object, so it is unhooked before the checks, where a failed ASSERT
    // would leave the test early.
    setSoundOutput(nullptr);
    ASSERT_GE(out.music.playingClip, 0) << "no music started";
    EXPECT_EQ(out.music.paths[static_cast<size_t>(out.music.playingClip)], "Sounds/bgmMain");
}

} // namespace
