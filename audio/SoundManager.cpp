/*
 * Maps clip names to the ids given by the sound output, and plays them at volumes read from the
 * key-value store at each use. The table is filled on awake; until then, or for an unknown name,
 * the lookup gives -1 and no clip starts.
 */
#include "audio/SoundManager.h"

#include "engine/core/Assets.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

#include <algorithm>
#include <cmath>

namespace {

float readVolume(std::string_view key) {
    float v = engine::prefs().getFloat(key, 1.0f);
    // Clamping would let NaN through, so it is caught first; infinities also fall back to full
    // volume.
    if (!std::isfinite(v)) return 1.0f;
    return std::clamp(v, 0.0f, 1.0f);
}

void writeVolume(std::string_view key, float v) {
    if (!std::isfinite(v)) {
        engine::logError("SoundManager: volume for " + std::string(key) +
                         " is not a number; kept the old one");
        return;
    }
    engine::prefs().setFloat(key, std::clamp(v, 0.0f, 1.0f));
}

} // namespace

void SoundManager::awake() {
    m_soundTable.clear();
    // Drops the trailing slash for the folder listing; the full prefix is cut from each path
    // below, so "Sounds/click" is stored as "click".
    std::string_view folder = soundPath.substr(0, soundPath.size() - 1);
    SoundOutput& out = soundOutput();
    for (const std::string& path : engine::listAssets(folder)) {
        int clip = out.loadClip(path);
        // The output refuses files that are not clips.
        if (clip < 0) continue;
        m_soundTable[path.substr(soundPath.size())] = clip;
    }
}

int SoundManager::clipOf(std::string_view name) const {
    auto it = m_soundTable.find(name);
    return it == m_soundTable.end() ? -1 : it->second;
}

MusicOutput* SoundManager::m_bgmSource() {
    if (!m_bgmPlayer) m_bgmPlayer = soundOutput().createMusicPlayer(node());
    return m_bgmPlayer.get();
}

void SoundManager::playSFX(std::string_view sfxName) {
    SoundManager* self = instance();
    if (!self) return;
    int clip = self->clipOf(sfxName);
    if (clip < 0) return;
    soundOutput().playOneShot(clip, sfxVolume());
}

void SoundManager::playBgm(std::string_view bgmName) {
    SoundManager* self = instance();
    if (!self) return;
    MusicOutput* bgm = self->m_bgmSource();
    if (!bgm) return;
    // Stops before the name is looked up, so an unknown name leaves silence.
    bgm->stop();
    int clip = self->clipOf(bgmName);
    if (clip < 0) return;
    bgm->setClip(clip);
    bgm->setLoop(true);
    // A stored volume of 0.8 starts the track at 0.4.
    bgm->setVolume(bgmVolume() * DEF_BGM_REAL_RATE);
    bgm->play();
}

void SoundManager::setSfxVoulme(float voulme) {
    sfxVolume(voulme);
}

void SoundManager::setBgmVoulme(float voulme) {
    bgmVolume(voulme);
    // Storing needs no manager; only music that is playing takes the new value.
    SoundManager* self = engine::findFirstLive<SoundManager>();
    // Tests the player directly, because m_bgmSource() would create one. The volume is read back
    // so that clamping or a refused value takes effect.
    if (self && self->m_bgmPlayer && self->m_bgmPlayer->isPlaying())
        self->m_bgmPlayer->setVolume(bgmVolume());
}

float SoundManager::sfxVolume() {
    return readVolume(KEY_SFX_VOULME);
}
void SoundManager::sfxVolume(float volume) {
    writeVolume(KEY_SFX_VOULME, volume);
}
float SoundManager::bgmVolume() {
    return readVolume(KEY_BGM_VOULME);
}
void SoundManager::bgmVolume(float volume) {
    writeVolume(KEY_BGM_VOULME, volume);
}
