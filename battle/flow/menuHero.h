#pragma once

#include "battle/flow/MenuPopupHost.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

// The hero popup: picks one of the eight hero opponents (the newest or a beaten one), shows its cool-down,
// offers hell mode once seven heroes are beaten, and starts the hero fight.
class HeroPopup : public engine::Behaviour {
public:
    MenuPopupHost* host = nullptr;
    engine::Handle<engine::Node> menuHero;
    engine::Handle<engine::Text> textPopupHeroStage;
    engine::Handle<engine::Text> textPopupHeroLimit;
    engine::Handle<engine::Text> textPopupHeroName;
    // The hell-mode switch (a toggle), shown once heroMax reaches DEF_HERO_SIZE - 1.
    engine::Handle<engine::Node> objPopupHeroHellMode;

    void bindLayout(engine::LayoutBinder& binder);
    bool isShowing() const;

    void onClickMenuHero();
    void refreshPopupHero();
    void onClickPopupHeroLeft();
    void onClickPopupHeroRight();
    // Starts the fight unless the chosen hero is cooling down or a start was already accepted.
    void onClickPopupHeroStart();
    void onClickPopupHeroClose();
    // The cool-down of the chosen hero: the newest hero's timer or a beaten hero's retry timer.
    static float heroCoolDown();
    // True when the hell toggle is showing and switched on.
    bool isHellModeChosen() const;
};
