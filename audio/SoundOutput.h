#pragma once

#include <memory>
#include <string_view>

namespace engine {
class Node;
}

// The music player SoundManager drives: one clip, looping or not, at a volume.
class MusicOutput {
public:
    virtual ~MusicOutput() = default;
    virtual void stop() = 0;
    virtual void setClip(int clip) = 0;
    virtual void setLoop(bool loop) = 0;
    virtual void setVolume(float volume) = 0;
    virtual float volume() const = 0;
    // Starts the clip from its beginning.
    virtual void play() = 0;
    virtual bool isPlaying() const = 0;
};

// The audio playback behind SoundManager: loading clips by asset path, one-shot effects and the music
// player. The game runs it on the engine's audio; tests put a recorder in its place.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // The clip at an asset path ("Sounds/click"); a negative id when there is none.
    virtual int loadClip(std::string_view path) = 0;
    // Plays a loaded clip once; overlapping calls sound together.
    virtual void playOneShot(int clip, float volume) = 0;
    // A music player attached to `owner` (null for a standalone manager).
    virtual std::unique_ptr<MusicOutput> createMusicPlayer(engine::Node* owner) = 0;
};

// The output SoundManager uses: the one set last, or the one over the engine's audio.
SoundOutput& soundOutput();
// Replaces the output (tests); null restores the engine one. The caller keeps ownership.
void setSoundOutput(SoundOutput* output);
