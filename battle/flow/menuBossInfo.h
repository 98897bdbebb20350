#pragma once

#include <array>

#include "battle/flow/MenuPopupHost.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

// The nickname grade list shared by the boss and the arena popup: which win scores give which grade, and
// the player's own score. It opens over the mode popup.
class BossInfoPopup : public engine::Behaviour {
public:
    // Grade rows: the nick tables' tiers 1 to 9 (tier 0 is "no title yet").
    static constexpr int ROWS = 9;

    MenuPopupHost* host = nullptr;
    engine::Handle<engine::Node> menuBossInfo;
    engine::Handle<engine::Text> textPopupBossInfoDesc;
    engine::Handle<engine::Text> textPopupBossInfoScore;
    std::array<engine::Handle<engine::Text>, ROWS> textPopupBossInfoArange;
    std::array<engine::Handle<engine::Text>, ROWS> textPopupBossInfoName;

    void bindLayout(engine::LayoutBinder& binder);
    bool isShowing() const;

    // Fills the list with the dragon grades and the boss win score.
    void refreshPopupBossInfo();
    // Fills the list with the arena grades and the arena win score.
    void refreshPopupArenaInfo();
    // Opens the list over the popup showing.
    void show();
    void onClickPopupBossNickClose();
};
