#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// The platform's sound output: SDL2_mixer with a device, or the headless one that plays nothing but keeps
// the state. Clips are opaque numbers handed out by the backend.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // 0 when the file cannot be decoded (error says why).
    virtual uint32_t loadClip(const std::filesystem::path& file, std::string& error) = 0;
    virtual void playOneShot(uint32_t clip, float volume) = 0;
    // The one music channel.
    virtual void playMusic(uint32_t clip, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void setMusicVolume(float volume) = 0;
    virtual bool isMusicPlaying() const = 0;
};
// The process's backend; a headless one until the platform installs another.
AudioBackend& audioBackend();
void setAudioBackend(std::unique_ptr<AudioBackend> backend);
// The state-keeping silent backend (headless mode and tests).
std::unique_ptr<AudioBackend> makeHeadlessAudioBackend();

// A loaded sound; empty when the asset was missing or undecodable.
class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name, uint32_t id) : m_name(std::move(name)), m_id(id) {}
    bool empty() const { return m_id == 0; }
    explicit operator bool() const { return m_id != 0; }
    const std::string& name() const { return m_name; }
    uint32_t id() const { return m_id; }
    bool operator==(const AudioClip&) const = default;

private:
    std::string m_name;
    uint32_t m_id = 0;
};

// Loads by asset path without extension (.wav or .ogg), cached; missing: an empty clip and one log line.
AudioClip loadAudioClip(std::string_view path);
// Every clip in a folder ("Sounds" -> "Sounds/click", ...), each loaded once, keyed by asset path.
std::vector<std::pair<std::string, AudioClip>> loadAudioFolder(std::string_view folder);
// Plays a clip once at the given volume (0..1); overlapping plays mix. An empty clip plays nothing.
void playOneShot(const AudioClip& clip, float volume);
// Forgets loaded clips (after the backend changes).
void clearAudioCache();

// The looping music player: one clip at a time.
class MusicPlayer {
public:
    ~MusicPlayer();
    void stop();
    void setClip(AudioClip clip) { m_clip = std::move(clip); }
    const AudioClip& clip() const { return m_clip; }
    void setLoop(bool loop) { m_loop = loop; }
    bool loop() const { return m_loop; }
    // 0..1; applies at once while playing.
    void setVolume(float volume);
    float volume() const { return m_volume; }
    // Starts the clip from its beginning; an empty clip plays nothing (and stops what played).
    void play();
    bool isPlaying() const;

private:
    AudioClip m_clip;
    bool m_loop = true;
    float m_volume = 1.0f;
    bool m_started = false;
};

} // namespace engine
