#pragma once

#include "audio/SoundOutput.h"
#include "base/Singleton.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

// Plays the looping background music and the one-shot sound effects, all clips of the "Sounds/"
// folder addressed by name, at the two volumes kept in the key-value store.
class SoundManager : public Singleton<SoundManager> {
public:
    static constexpr std::string_view soundPath = "Sounds/";
    // Music plays at this share of the stored music volume when a track starts.
    static constexpr float DEF_BGM_REAL_RATE = 0.5f;
    static constexpr std::string_view KEY_SFX_VOULME = "SFXVoulme";
    static constexpr std::string_view KEY_BGM_VOULME = "SFXBgm";

    // Loads every clip under soundPath into the sound table.
    void awake() override;

    static void playSFX(std::string_view sfxName);
    static void playBgm(std::string_view bgmName);
    static void setSfxVoulme(float voulme);
    // Stores the music volume; music that is playing takes the stored value itself (without
    // DEF_BGM_REAL_RATE) until the next track starts.
    static void setBgmVoulme(float voulme);

    // The stored volumes, 0 to 1, default 1. Writing clamps into 0..1; a value that is not a number
    // is refused and leaves the stored one.
    static float sfxVolume();
    static void sfxVolume(float volume);
    static float bgmVolume();
    static void bgmVolume(float volume);

    // The music player, created on first use and kept.
    MusicOutput* m_bgmSource();

    bool hasSound(std::string_view name) const { return m_soundTable.count(name) != 0; }
    size_t soundCount() const { return m_soundTable.size(); }

private:
    int clipOf(std::string_view name) const;

    std::map<std::string, int, std::less<>> m_soundTable;
    std::unique_ptr<MusicOutput> m_bgmPlayer;
};
