#pragma once

#include <string>
#include <vector>

#include "core/ObjectBase.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

// One saved look of a body part: its picture and world placement.
struct SubSkin {
    engine::SpriteRef sprite;
    engine::Vec3 position{};
    engine::Quat rotation{};
};

// Swappable body parts of an arena opponent. Each slot node's children are its variants, counted from 1;
// the first child is the part that is drawn, and changing the skin copies a variant's picture and
// placement onto it.
class Skin : public ObjectBase {
public:
    // The body-part slots.
    std::vector<engine::Handle<engine::Node>> skinTs;
    // The drawn part's look when SetDefaultSkin ran, per slot.
    std::vector<SubSkin> defaultSkins;
    // The drawn part per slot.
    std::vector<engine::Handle<engine::Node>> childSkinTs;

    // Saves the drawn part and its look per slot (appends on every call; slot k uses entry k).
    void SetDefaultSkin();
    // Variant id (1 = the saved default) on every slot that has at least id variants.
    void ChangeSkin(int id);
    // The same, for the weapon slots only.
    void ChangeWeaponSkin(int id);

private:
    void applySkin(int id, bool weaponOnly);
};

// Steps a set of skins through their variants 1..5.
class SkinManager : public ObjectBase {
public:
    int ID = 1;
    int weaponID = 1;
    std::vector<engine::Handle<Skin>> skins;

    void ChangeSkin();
    void ChangeWeaponSkin();
};
