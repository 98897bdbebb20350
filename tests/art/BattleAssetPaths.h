#pragma once
// Every template and picture path the battle and the menu ask for by name, built the way the loaders
// build them (enumerator names, stage and grade numbers).
#include "base/GameDef.h"

#include <string>
#include <vector>

namespace battleassets {

inline std::vector<std::string> unitTemplates() {
    std::vector<std::string> p;
    for (int g = 0; g < 4; ++g) {
        for (int k = 0; k < 4; ++k)
            p.push_back("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Unit" + std::to_string(k));
        p.push_back("Prefabs/UnitNormal/GROUP" + std::to_string(g) + "/Boss0");
    }
    for (int k = 0; k < 4; ++k) p.push_back("Prefabs/UnitArena/Unit" + std::to_string(k));
    for (int n = 0; n < 20; ++n) p.push_back("Prefabs/UnitBoss/Boss" + std::to_string(n));
    for (int n = 0; n < 8; ++n) p.push_back("Prefabs/UnitHero/Hero" + std::to_string(n));
    return p;
}

inline std::vector<std::string> effectNames() {
    std::vector<std::string> n;
    for (int t = 0; !GameDef::effectTypeName(t).empty(); ++t) n.emplace_back(GameDef::effectTypeName(t));
    return n;
}

inline std::vector<std::string> missileNames() {
    std::vector<std::string> n;
    for (int t = 0; t < GameDef::MissileType_Max; ++t) n.emplace_back(GameDef::missileTypeName(t));
    return n;
}

inline std::vector<std::string> templates() {
    std::vector<std::string> p = unitTemplates();
    for (const std::string& e : effectNames()) p.push_back("Prefabs/Effect/" + e);
    for (const std::string& m : missileNames()) p.push_back("Prefabs/Missile/" + m);
    p.push_back("Prefabs/UI/@hpBar");
    p.push_back("Prefabs/UI/TextDamage");
    return p;
}

// Picture families: name → members (in the order the game numbers them).
struct Family {
    std::string name;
    std::vector<std::string> members;
};

inline std::vector<Family> pictureFamilies() {
    std::vector<Family> f;
    auto numbered = [](std::string prefix, int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
        return v;
    };
    f.push_back({"normal backgrounds", numbered("Background/Normal/background", 0, 2)});
    f.push_back({"staffs", numbered("Staff/staff_", 0, 51)});
    f.push_back({"stones", numbered("Stone/stone", 1, 38)});
    const std::pair<const char*, int> devil[] = {{"Low/", 14},      {"Mid/", 18},         {"High/", 49},
                                                 {"Legend/", 41},   {"Collection/c", 36}, {"Rare/", 31},
                                                 {"RealRare/", 11}, {"OpenSkill1/", 3},   {"OpenSkill2/", 3}};
    for (auto [folder, count] : devil)
        f.push_back(
            {std::string("devil stones ") + folder, numbered(std::string("DevilStone/") + folder, 1, count)});
    f.push_back({"skill icons", numbered("art/skill/skill_", 0, 9)});
    f.push_back({"magic books", numbered("art/battle/book_", 1, 5)});
    std::vector<std::string> missiles;
    for (const std::string& m : missileNames()) missiles.push_back("Missiles/" + m);
    f.push_back({"missiles", missiles});
    return f;
}

// Pictures outside the numbered families.
inline std::vector<std::string> singlePictures() {
    return {"Background/Arena/background0",
            "Staff/staff_52",
            "Stone/add",
            "art/battle/hero",
            "art/battle/teacher",
            "art/battle/teacher_staff",
            "art/battle/devil",
            "art/battle/devil_effect",
            "art/battle/open_power",
            "art/battle/chest",
            "art/battle/chest_open",
            "art/hud/coin",
            "art/hud/ruby",
            "art/hud/mana",
            "art/hud/exp",
            "art/hud/level",
            "art/hud/stage",
            "art/hud/try",
            "art/hud/pause",
            "art/hud/auto",
            "art/skill/frame_selected",
            "art/skill/cover_dark",
            "art/skill/lock"};
}

inline std::vector<std::string> pictures() {
    std::vector<std::string> p = singlePictures();
    for (const Family& f : pictureFamilies()) p.insert(p.end(), f.members.begin(), f.members.end());
    return p;
}

} // namespace battleassets
