#pragma once

#include "battle/flow/MenuPopupHost.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

// The dungeon popup: picks the normal stage to start from, in steps of 5 and 100 up to the best stage
// reached, and starts the normal battle there.
class DugeonPopup : public engine::Behaviour {
public:
    MenuPopupHost* host = nullptr;
    engine::Handle<engine::Node> menuDugeon;
    engine::Handle<engine::Text> textPopupLevelStage;

    // The popup's nodes and its button handlers, by the names its layout uses.
    void bindLayout(engine::LayoutBinder& binder);
    bool isShowing() const;

    void onClickMenuDugeon();
    // Lowers stageCur to a multiple of 5.
    void popupDugeonCheck5num();
    void refreshPopupLevelStage();

    void onClickPopupDugeonLeft();
    void onClickPopupDugeonLeft100();
    void onClickPopupDugeonLeftAll();
    void onClickPopupDugeonRight();
    void onClickPopupDugeonRight100();
    void onClickPopupDugeonRightAll();
    void onClickPopupDugeonStart();
    void onClickPopupDugeonClose();
};
