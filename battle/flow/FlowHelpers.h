#pragma once

#include <string_view>

#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"
#include "battle/actors/staff.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/core/Registry.h"
#include "i18n/I18NManager.h"

// Small helpers the battle-flow files share.
namespace flow {

inline GameData& record() {
    return DataManager::cur();
}

inline engine::Vec3 positionOf(const engine::Behaviour* b) {
    return b && b->node() ? b->node()->position() : engine::Vec3{};
}

inline engine::Vec3 at(engine::Vec2 p) {
    return {p.x, p.y, 0};
}

inline engine::Vec2 flat(engine::Vec3 p) {
    return {p.x, p.y};
}

// The live T, kept between calls; quiet (no error line) when there is none, as in tests and tools.
template <class T> T* liveInstance() {
    static engine::Handle<T> kept;
    if (!kept.isLive()) kept = engine::findFirstLive<T>();
    return kept.get();
}

// A timed notice of the shared scene manager, by text key; nothing without a scene.
inline void notice(std::string_view key, float seconds) {
    if (sceneManager* mgr = liveInstance<sceneManager>())
        mgr->showPopupNotice(I18NManager::Get(key), nullptr, seconds);
}

// The coin bonuses of the items, dragon items, magic book, title and devil stones on a base amount.
inline double withGoldBonuses(double c, const LevelManager& lm) {
    c = addSat(c, mulSat(c, lm.getItemAddGetGold()));
    for (double b : {lm.getDragonItemAddGetGold(), lm.getMagicBookAddGold(), lm.getTitleAddGetGold(),
                     lm.getDevilStoneAddGold()})
        if (b > 0) c = addSat(c, mulSat(c, b) / 100);
    return c;
}

// The staff on node or among its parents.
inline staff* staffAbove(engine::Node* node) {
    for (engine::Node* n = node; n; n = n->parent())
        if (staff* s = n->getComponent<staff>()) return s;
    return nullptr;
}

} // namespace flow
