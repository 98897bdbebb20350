/*
 * Lists the sounds as bare file stems, so that one name serves both to build a .wav path and to
 * look the sound up in the manager's table.
 */
#pragma once

#include <string>
#include <vector>

// Every sound the game asks for by name, split into one-shot effects and music tracks.
inline const std::vector<std::string>& gameEffectNames() {
    // A name may stand once across both lists, because a test compares the table's size with their
    // summed lengths, here 18 + 3 = 21.
    static const std::vector<std::string> names = {
        "click",           "MissileType_01",          "MissileType_02",
        "MissileType_03",  "MissileType_04",          "MissileType_05",
        "MissileType_06",  "MissileType_07",          "MissileType_08",
        "MissileType_09",  "MissileType_10",          "MagicMissile_01",
        "MagicMissile_02", "MagicMissile_03",         "MagicMissile_04",
        "MagicMissile_05", "EffectType_Damage_04_02", "EffectType_EnermyBossFireExplosion"};
    return names;
}

inline const std::vector<std::string>& gameMusicNames() {
    static const std::vector<std::string> names = {"bgmMain", "bgmGame", "bgmBoss"};
    return names;
}
