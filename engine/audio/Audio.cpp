/*
 * Loads sounds through a replaceable backend, keeps them by path, and plays single sounds and
 * music. Clip ids belong to the backend that issued them, so replacing it empties the cache. All
 * MusicPlayers share one music channel: the last to call play owns it, and stop or volume changes
 * on the others do not reach the backend.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace engine {

namespace {

float clampVolume(float v) {
    // Clamp would pass NaN through, since its comparisons with NaN are false, so NaN is turned
    // into silence first.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// Plays nothing, but still rejects missing or empty files and remembers whether music was started.
// With no notion of time, even music that does not loop counts as playing until stopMusic.
class HeadlessAudio final : public AudioBackend {
public:
    uint32_t loadClip(const std::filesystem::path& file, std::string& error) override {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec) || std::filesystem::file_size(file, ec) == 0) {
            error = "empty or unreadable file";
            return 0;
        }
        // Incremented first, so ids begin at 1 and 0 can mean failure.
        return ++m_next;
    }
    void playOneShot(uint32_t, float) override {}
    void playMusic(uint32_t, bool, float) override { m_playing = true; }
    void stopMusic() override { m_playing = false; }
    void setMusicVolume(float) override {}
    bool isMusicPlaying() const override { return m_playing; }

private:
    uint32_t m_next = 0;
    bool m_playing = false;
};

std::unique_ptr<AudioBackend>& backendSlot() {
    static std::unique_ptr<AudioBackend> b = makeHeadlessAudioBackend();
    return b;
}

std::map<std::string, AudioClip, std::less<>>& clipCache() {
    // The transparent comparison lets find take a string_view without building a string.
    static std::map<std::string, AudioClip, std::less<>> c;
    return c;
}

// Which player owns the music channel (only the last one started does).
const MusicPlayer* g_musicOwner = nullptr;

} // namespace

std::unique_ptr<AudioBackend> makeHeadlessAudioBackend() {
    return std::make_unique<HeadlessAudio>();
}
AudioBackend& audioBackend() {
    return *backendSlot();
}
void setAudioBackend(std::unique_ptr<AudioBackend> backend) {
    // Null selects the headless backend, so audioBackend has an object to return.
    backendSlot() = backend ? std::move(backend) : makeHeadlessAudioBackend();
    clearAudioCache();
    // Players from before the change no longer count as playing and must call play again. Clips
    // they still hold carry ids of the old backend.
    g_musicOwner = nullptr;
}
void clearAudioCache() {
    clipCache().clear();
}

AudioClip loadAudioClip(std::string_view path) {
    auto& cache = clipCache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    AudioClip clip;
    if (auto file = findAssetFile(path, {".wav", ".ogg"})) {
        std::string error;
        uint32_t id = audioBackend().loadClip(*file, error);
        if (id) {
            clip = AudioClip(std::string(path), id);
        } else {
            logError("cannot load sound " + std::string(path) + ": " + error);
        }
    } else {
        logError("missing sound " + std::string(path));
    }
    // Failures are kept too, as empty clips, so a missing sound is logged and searched for once
    // until the cache is cleared.
    cache.emplace(std::string(path), clip);
    return clip;
}

std::vector<std::pair<std::string, AudioClip>> loadAudioFolder(std::string_view folder) {
    std::vector<std::pair<std::string, AudioClip>> out;
    for (const std::string& path : listAssets(folder)) {
        if (!findAssetFile(path, {".wav", ".ogg"})) continue; // recipes and other files beside the sounds
        AudioClip c = loadAudioClip(path);
        if (c) out.emplace_back(path, c);
    }
    return out;
}

void playOneShot(const AudioClip& clip, float volume) {
    if (clip) audioBackend().playOneShot(clip.id(), clampVolume(volume));
}

MusicPlayer::~MusicPlayer() {
    // Only the owner may silence the channel. Forgetting the pointer keeps a later player at the
    // same address from passing for the owner.
    if (g_musicOwner == this) {
        audioBackend().stopMusic();
        g_musicOwner = nullptr;
    }
}

void MusicPlayer::stop() {
    // Ownership stays after a stop; the cleared m_started is what makes isPlaying false and keeps
    // setVolume from the backend.
    if (g_musicOwner == this) audioBackend().stopMusic();
    m_started = false;
}

void MusicPlayer::setVolume(float volume) {
    // Remembered even when the backend is not told, and handed over by the next play.
    m_volume = clampVolume(volume);
    if (g_musicOwner == this && m_started) audioBackend().setMusicVolume(m_volume);
}

void MusicPlayer::play() {
    if (!m_clip) {
        // Playing without a clip also ends whatever this player had running.
        stop();
        return;
    }
    // The previous owner is not told: its m_started stays true, but the owner test makes its
    // isPlaying false.
    g_musicOwner = this;
    m_started = true;
    audioBackend().playMusic(m_clip.id(), m_loop, m_volume);
}

bool MusicPlayer::isPlaying() const {
    return m_started && g_musicOwner == this && audioBackend().isMusicPlaying();
}

} // namespace engine
