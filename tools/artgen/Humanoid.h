#pragma once
// The two-legged rig shared by the enemy groups, the stage bosses, the hero opponents and the arena
// fighters: parts, their pictures from a small look description, and the keyed poses.
#include "tools/artgen/Rig.h"

namespace artgen {

// How one humanoid looks; read from a recipe member.
struct Look {
    double height = 100; // pixels at the reference size (100 per world unit)
    double width = 1;    // body width factor
    Rgb skin, cloth, trim, eyes, weaponColor;
    std::string head = "round";    // round, skull, long, face (slimes: a face on the body)
    std::string headgear = "none"; // none, hood, helmet, horns, crown, cap, bandana, hair, hat, mask
    std::string ears = "none";     // none, pointy, round
    std::string body = "tunic";    // tunic, ribs, slime, robe, armor, vest
    std::string weapon = "none";   // none, club, dagger, spear, sword, axe, staff, bow, fork, mace, orb
    std::string extra = "none";    // none, wings, tail, cape, shield
    Rgb hair;
};

Look readLook(const json& member, const std::string& where);

// Part pictures for a look (SVG markup around each joint). Sizes follow look.height.
std::string headArt(const Look& l);
std::string bodyArt(const Look& l);
std::string armArt(const Look& l, bool right);
std::string legArt(const Look& l, bool right);
std::string weaponArt(const Look& l);
std::string extraArt(const Look& l); // behind the body: wings, tail, cape

// A full humanoid rig (parts and, unless `legacy`, the five animator states; with `legacy`, the two hero
// clips named with `suffix`).
Rig humanoidRig(const Look& look, const std::string& spriteFolder, bool boss, bool legacy = false,
                const std::string& suffix = "");

} // namespace artgen
