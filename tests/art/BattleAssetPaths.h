#pragma once
// Every template and picture the game can ask for: what the battle's loaders list, plus the pictures the
// battle panel and the templates name directly (HUD, skill and book art, missile pictures), which no
// loader lists.
#include "base/GameDef.h"
#include "battle/actors/ResourceManager.h"

#include <map>
#include <string>
#include <vector>

namespace battleassets {

inline std::vector<std::string> templates() {
    return ResourceManager::allTemplatePaths();
}

inline std::vector<std::string> unitTemplates() {
    std::vector<std::string> p;
    for (const std::string& t : templates())
        if (t.starts_with("Prefabs/Unit")) p.push_back(t);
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

// Picture families: name → members (in the order the game numbers them).
struct Family {
    std::string name;
    std::vector<std::string> members;
};

// The pictures no loader lists, in families where they are numbered.
inline std::vector<Family> panelPictureFamilies() {
    auto numbered = [](const std::string& prefix, int from, int to) {
        std::vector<std::string> v;
        for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
        return v;
    };
    std::vector<std::string> missiles;
    for (const std::string& m : missileNames()) missiles.push_back("Missiles/" + m);
    return {
        {"skill icons", numbered("art/skill/skill_", 0, 9)},
        {"magic books", numbered("art/battle/book_", 1, 5)},
        {"missiles", missiles},
        {"battle panel",
         {"art/battle/hero", "art/battle/teacher", "art/battle/teacher_staff", "art/battle/devil",
          "art/battle/devil_effect", "art/battle/open_power", "art/battle/chest", "art/battle/chest_open"}},
        {"HUD",
         {"art/hud/coin", "art/hud/ruby", "art/hud/mana", "art/hud/exp", "art/hud/level", "art/hud/stage",
          "art/hud/try", "art/hud/pause", "art/hud/auto"}},
        {"skill frames", {"art/skill/frame_selected", "art/skill/cover_dark", "art/skill/lock"}},
    };
}

// Every picture, grouped: the loaders' pictures by folder ("Staff", "DevilStone/Low", ...), then the
// panel's. The top staff's "next grade" is the top staff again by design, so it stands in no family.
inline std::vector<Family> pictureFamilies() {
    std::vector<Family> f;
    std::map<std::string, size_t> byFolder;
    const std::string nextOfTop = ResourceManager::staffPath(GameDef::DEF_WEAPON_SIZE);
    for (const std::string& p : ResourceManager::allSpritePaths()) {
        if (p == nextOfTop) continue;
        const std::string folder = p.substr(0, p.rfind('/'));
        auto [it, added] = byFolder.try_emplace(folder, f.size());
        if (added) f.push_back({folder, {}});
        f[it->second].members.push_back(p);
    }
    for (Family& panel : panelPictureFamilies()) f.push_back(std::move(panel));
    return f;
}

inline std::vector<std::string> pictures() {
    std::vector<std::string> p = ResourceManager::allSpritePaths();
    for (const Family& f : panelPictureFamilies()) p.insert(p.end(), f.members.begin(), f.members.end());
    return p;
}

} // namespace battleassets
