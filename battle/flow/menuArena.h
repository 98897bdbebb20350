#pragma once

#include "battle/flow/MenuPopupHost.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

class BossInfoPopup;

// The arena popup: picks the arena level up to the best reached, shows the tries and the win score, and
// starts the arena fight for one try.
class ArenaPopup : public engine::Behaviour {
public:
    MenuPopupHost* host = nullptr;
    engine::Handle<BossInfoPopup> info;
    engine::Handle<engine::Node> menuArena;
    engine::Handle<engine::Text> textPopupArenaStage;
    engine::Handle<engine::Text> textPopupArenaLimit;
    engine::Handle<engine::Text> textPopupArenaWinScore;
    engine::Handle<engine::Text> textPopupArenaTime;

    void bindLayout(engine::LayoutBinder& binder);
    bool isShowing() const;

    void onClickMenuArena();
    void refreshPopupArena();
    void onClickPopupArenaLeft();
    void onClickPopupArenaRight();
    // Spends a try and starts the fight; nothing happens without a try or after a start was accepted.
    void onClickPopupArenaStart();
    void onClickPopupArenaClose();
    void onClickPopupArenaInfo();
};
