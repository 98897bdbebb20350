/*
 * Drives SoundManager through its static calls and observes it from the other side, at the
 * SoundOutput it plays through. The fixture installs a recording output and a temporary asset
 * folder before a manager awakes, since that is when the sound table is filled. Effects then show
 * up as entries in shots, and music as the state of one RecordingMusic. Volumes go through a
 * preference store that is fresh for the test. The last test leaves the recording output out and
 * runs the shipped sounds through the engine's own player.
 */
#include "audio/SoundManager.h"

#include "GameSounds.h"

#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

// Music player that remembers what it was told.
class RecordingMusic : public MusicOutput {
public:
    // Counts the call even when nothing plays, so tests can see that a track change stops the
    // player first.
    void stop() override {
        m_playing = false;
        ++stops;
    }
    void setClip(int c) override { clip = c; }
    void setLoop(bool l) override { loop = l; }
    void setVolume(float v) override { m_volume = v; }
    float volume() const override { return m_volume; }
    void play() override {
        // With no clip set the player stays silent, yet the attempt still counts as a start.
        m_playing = clip >= 0;
        ++starts;
    }
    bool isPlaying() const override { return m_playing; }

    int clip = -1;
    bool loop = false;
    int starts = 0;
    int stops = 0;

private:
    bool m_playing = false;
    float m_volume = 1;
};

// Output that hands out clip ids per path and records every one-shot.
class RecordingOutput : public SoundOutput {
public:
    // A clip id is the index of its path in paths, and -1 means that the clip could not be loaded.
    // Refused paths are not recorded, so they use up no id.
    int loadClip(std::string_view path) override {
        if (unloadable.count(std::string(path))) return -1;
        paths.emplace_back(path);
        return int(paths.size()) - 1;
    }
    // at() throws for an id that was never handed out, -1 included, so playing a clip that failed
    // to load cannot go unnoticed.
    void playOneShot(int clip, float volume) override { shots.push_back({paths.at(size_t(clip)), volume}); }
    std::unique_ptr<MusicOutput> createMusicPlayer(engine::Node*) override {
        ++playersMade;
        auto m = std::make_unique<RecordingMusic>();
        // The caller owns the player. This plain pointer is for looking at it and is valid just as
        // long as the caller keeps it.
        music = m.get();
        return m;
    }
    int clipId(const std::string& path) const {
        for (size_t i = 0; i < paths.size(); ++i)
            if (paths[i] == path) return int(i);
        return -1;
    }

    struct Shot {
        std::string path;
        float volume;
    };
    std::set<std::string> unloadable;
    std::vector<std::string> paths;
    std::vector<Shot> shots;
    RecordingMusic* music = nullptr;
    int playersMade = 0;
};

// A temporary asset root with a small Sounds folder, a fresh store and the recording output.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* f : {"Sounds/click.wav", "Sounds/bgmMain.wav", "Sounds/bgmGame.wav",
                              "Sounds/MissileType_03.wav", "Sounds/broken.wav", "Level/other.wav"}) {
            std::filesystem::path p = m_assets.path() / f;
            std::filesystem::create_directories(p.parent_path());
            // The content is no real audio. The recording output never opens the files, so their
            // names and folders are what counts.
            std::ofstream(p) << "x";
        }
        // This file exists on disk but refuses to load, which is a different case from a name that
        // has no file.
        out.unloadable.insert("Sounds/broken");
        engine::setAssetRootsForTests({m_assets.path()});
        setSoundOutput(&out);
    }
    void TearDown() override {
        // The output is a member of the fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        setSoundOutput(nullptr);
        engine::setAssetRootsForTests({});
    }

    engine::ScopedTestPrefs prefs;
    RecordingOutput out;

private:
    engine::TempDir m_assets;
};

TEST_F(SoundManagerTest, TableHoldsEveryLoadableClipOfTheFolderByName) {
    SoundManager sm;
    sm.awake();
    // Six files are made: one does not load and one lies outside Sounds, which leaves four. The
    // keys carry neither folder nor extension.
    EXPECT_EQ(sm.soundCount(), 4u);
    for (const char* name : {"click", "bgmMain", "bgmGame", "MissileType_03"})
        EXPECT_TRUE(sm.hasSound(name)) << name;
    EXPECT_FALSE(sm.hasSound("broken"));
    EXPECT_FALSE(sm.hasSound("other"));
    EXPECT_FALSE(sm.hasSound("Sounds/click"));
}

TEST_F(SoundManagerTest, WithNothingStoredEffectsPlayAtOneAndMusicAtHalf) {
    SoundManager sm;
    sm.awake();
    SoundManager::playSFX("click");
    SoundManager::playSFX("click"); // overlapping effects both play
    ASSERT_EQ(out.shots.size(), 2u);
    EXPECT_EQ(out.shots[0].path, "Sounds/click");
    EXPECT_FLOAT_EQ(out.shots[0].volume, 1.0f);

    SoundManager::playBgm("bgmMain");
    ASSERT_NE(out.music, nullptr);
    EXPECT_EQ(out.music->clip, out.clipId("Sounds/bgmMain"));
    EXPECT_TRUE(out.music->loop);
    EXPECT_TRUE(out.music->isPlaying());
    EXPECT_FLOAT_EQ(out.music->volume(), 0.5f);
    // Falling back to the default volumes must not write them to the store.
    EXPECT_FALSE(prefs.store().hasKey("SFXVoulme"));
    EXPECT_FALSE(prefs.store().hasKey("SFXBgm"));
}

TEST_F(SoundManagerTest, MusicSliderAppliesTheRawVolumeUntilTheNextTrack) {
    // Starting a track plays it at half the stored volume, so 1.0 gives 0.5. The slider sets its
    // value on the running player unhalved, and the next track halves it again: 0.6 becomes 0.3.
    prefs.store().setFloat("SFXBgm", 1.0f);
    SoundManager sm;
    sm.awake();
    SoundManager::playBgm("bgmGame");
    EXPECT_FLOAT_EQ(out.music->volume(), 0.5f);

    SoundManager::setBgmVoulme(100 / 100.0f);
    EXPECT_FLOAT_EQ(out.music->volume(), 1.0f);
    SoundManager::setBgmVoulme(0.6f);
    EXPECT_FLOAT_EQ(out.music->volume(), 0.6f);
    EXPECT_FLOAT_EQ(prefs.store().getFloat("SFXBgm"), 0.6f);

    SoundManager::playBgm("bgmMain");
    EXPECT_FLOAT_EQ(out.music->volume(), 0.3f);
    EXPECT_EQ(out.playersMade, 1); // one player, kept across tracks
}

TEST_F(SoundManagerTest, MusicVolumeChangeWhileStoppedIsOnlyStored) {
    SoundManager sm;
    sm.awake();
    SoundManager::setBgmVoulme(0.4f); // no player yet: none is made for this
    EXPECT_EQ(out.playersMade, 0);
    SoundManager::playBgm("bgmMain");
    SoundManager::playBgm("missing"); // stops the music
    SoundManager::setBgmVoulme(0.9f);
    // Still the 0.4 / 2 from the start of bgmMain. The 0.9 went to the store alone, because the
    // player was stopped when it was set.
    EXPECT_FLOAT_EQ(out.music->volume(), 0.2f);
    EXPECT_FALSE(out.music->isPlaying());
    EXPECT_FLOAT_EQ(SoundManager::bgmVolume(), 0.9f);
}

TEST_F(SoundManagerTest, EffectVolumeIsStoredAndUsedAndSurvivesARestart) {
    // The setters are static and work before a manager exists. Reopening the store then shows that
    // the value was really saved and not just held in memory.
    SoundManager::setSfxVoulme(0.25f);
    SoundManager::bgmVolume(0.8f);
    EXPECT_FLOAT_EQ(prefs.reopen().getFloat("SFXVoulme"), 0.25f);
    SoundManager sm;
    sm.awake();
    SoundManager::playSFX("MissileType_03");
    ASSERT_EQ(out.shots.size(), 1u);
    EXPECT_FLOAT_EQ(out.shots[0].volume, 0.25f);
    SoundManager::sfxVolume(0.5f); // the sound slider writes the property directly
    SoundManager::playSFX("MissileType_03");
    EXPECT_FLOAT_EQ(out.shots[1].volume, 0.5f);
    SoundManager::playBgm("bgmMain");
    EXPECT_FLOAT_EQ(out.music->volume(), 0.4f);
}

TEST_F(SoundManagerTest, VolumesStayWithinZeroToOne) {
    engine::LogCapture log;
    SoundManager::setSfxVoulme(1.7f);
    EXPECT_FLOAT_EQ(SoundManager::sfxVolume(), 1.0f);
    SoundManager::setBgmVoulme(-0.2f);
    EXPECT_FLOAT_EQ(SoundManager::bgmVolume(), 0.0f);
    SoundManager::setSfxVoulme(0.3f);
    // NaN compares false with both limits, so a plain clamp would let it through. It has to be
    // refused, with the old 0.3 kept and the key named in the log.
    SoundManager::setSfxVoulme(std::nanf(""));
    EXPECT_FLOAT_EQ(SoundManager::sfxVolume(), 0.3f);
    EXPECT_TRUE(log.contains("SFXVoulme"));
}

TEST_F(SoundManagerTest, UnknownNamesPlayNothingAndUnknownMusicLeavesItStopped) {
    SoundManager sm;
    sm.awake();
    SoundManager::playSFX("nope");
    SoundManager::playSFX("broken");
    EXPECT_TRUE(out.shots.empty());
    SoundManager::playBgm("bgmMain");
    SoundManager::playBgm("nope");
    EXPECT_FALSE(out.music->isPlaying());
    // The second call stopped the first track but started nothing, so the count stays at one.
    EXPECT_EQ(out.music->starts, 1);
}

TEST_F(SoundManagerTest, PlayingTheSameTrackAgainRestartsIt) {
    SoundManager sm;
    sm.awake();
    SoundManager::playBgm("bgmMain");
    SoundManager::playBgm("bgmMain");
    // The first call also stops the player before starting it, hence two stops for two starts.
    EXPECT_EQ(out.music->stops, 2);
    EXPECT_EQ(out.music->starts, 2);
    EXPECT_TRUE(out.music->isPlaying());
}

TEST_F(SoundManagerTest, WithoutAManagerPlayingLogsAndDoesNothing) {
    // The managers of the other tests are locals that are gone by now. One that stayed registered
    // after its end would break this test.
    engine::LogCapture log;
    SoundManager::playSFX("click");
    SoundManager::playBgm("bgmMain");
    EXPECT_TRUE(out.shots.empty());
    EXPECT_EQ(out.playersMade, 0);
    EXPECT_TRUE(log.contains("Singleton null error"));
}

} // namespace

namespace {

// The shipped folders and the engine's audio: every sound the game names is rendered, reaches the
// sound table and plays.
TEST(SoundManagerGameSounds, EverySoundTheGameNamesIsLoaded) {
    engine::ScopedTestPrefs prefs;
    SoundManager sm;
    sm.awake();
    for (const auto* names : {&gameEffectNames(), &gameMusicNames()})
        for (const std::string& name : *names) EXPECT_TRUE(sm.hasSound(name)) << name;
    // Equality also catches a file in the sound folder that neither list names, which the lookups
    // above would miss.
    EXPECT_EQ(sm.soundCount(), gameEffectNames().size() + gameMusicNames().size());

    // Through the engine's player: the menu track starts at half volume, the slider sets it raw.
    SoundManager::playBgm("bgmMain");
    ASSERT_TRUE(sm.m_bgmSource()->isPlaying());
    EXPECT_FLOAT_EQ(sm.m_bgmSource()->volume(), 0.5f);
    SoundManager::setBgmVoulme(0.8f);
    EXPECT_FLOAT_EQ(sm.m_bgmSource()->volume(), 0.8f);
    SoundManager::playBgm("nope");
    EXPECT_FALSE(sm.m_bgmSource()->isPlaying());
}

} // namespace
