/*
 * Swaps the look of body parts by overwriting the first child of each slot with a sibling's
 * picture and placement. SetDefaultSkin has to run first, because it records which part to draw on
 * and the original look that the copying destroys; until then the change calls have no effect.
 * SkinManager keeps separate counters for whole skins and for weapons and hands the new id to its
 * live skins, where both paths meet in applySkin.
 */
#include "battle/actors/Skin.h"

#include "engine/core/Node.h"
#include "engine/render/SpriteRenderer.h"

namespace {

engine::SpriteRenderer* partSprite(engine::Node* n) {
    return n ? n->getComponent<engine::SpriteRenderer>() : nullptr;
}

// Gives the drawn part a variant's picture and world placement.
void takeLook(engine::Node* drawn, engine::SpriteRef sprite, engine::Vec3 position, engine::Quat rotation) {
    if (engine::SpriteRenderer* r = partSprite(drawn)) r->setSprite(std::move(sprite));
    drawn->setPosition(position);
    drawn->setRotation(rotation);
}

bool isWeaponSlot(const engine::Node* slot) {
    return slot->name() == "weapon" || slot->name() == "warrior_weapon_one";
}

} // namespace

// A missing slot or part still adds an entry to both lists, so index k means the same slot in all
// three.
void Skin::SetDefaultSkin() {
    for (const auto& slotHandle : skinTs) {
        engine::Node* slot = slotHandle.get();
        engine::Node* drawn = slot ? slot->firstChild() : nullptr;
        childSkinTs.push_back(drawn);
        SubSkin look;
        if (drawn) {
            if (engine::SpriteRenderer* r = partSprite(drawn)) look.sprite = r->sprite();
            look.position = drawn->position();
            look.rotation = drawn->rotation();
        }
        defaultSkins.push_back(std::move(look));
    }
}

void Skin::ChangeSkin(int id) {
    applySkin(id, false);
}

void Skin::ChangeWeaponSkin(int id) {
    applySkin(id, true);
}

void Skin::applySkin(int id, bool weaponOnly) {
    for (size_t k = 0; k < skinTs.size(); ++k) {
        engine::Node* slot = skinTs[k].get();
        // A slot with too few variants keeps its present look: stepping through the ids, one with
        // three children stays on variant 3 for ids 4 and 5, then returns to the default at 1.
        if (!slot || id < 1 || size_t(id) > slot->childCount()) continue;
        if (weaponOnly && !isWeaponSlot(slot)) continue;
        // Without a saved default there is no drawn part to change.
        if (k >= childSkinTs.size() || k >= defaultSkins.size()) continue;
        engine::Node* drawn = childSkinTs[k].get();
        if (!drawn) continue;
        // Child 0 is the part being overwritten, so id 1 must come from the saved copy; id 3 reads
        // child 2.
        if (id == 1) {
            const SubSkin& d = defaultSkins[k];
            takeLook(drawn, d.sprite, d.position, d.rotation);
        } else {
            engine::Node* variant = slot->child(size_t(id - 1));
            engine::SpriteRenderer* r = partSprite(variant);
            takeLook(drawn, r ? r->sprite() : nullptr, variant->position(), variant->rotation());
        }
    }
}

namespace {
int nextSkinId(int id) {
    ++id;
    return id > 5 ? 1 : id;
}
} // namespace

void SkinManager::ChangeSkin() {
    ID = nextSkinId(ID);
    for (const auto& s : skins)
        if (Skin* skin = s.get()) skin->ChangeSkin(ID);
}

void SkinManager::ChangeWeaponSkin() {
    weaponID = nextSkinId(weaponID);
    for (const auto& s : skins)
        if (Skin* skin = s.get()) skin->ChangeWeaponSkin(weaponID);
}
