#pragma once

#include "core/InputManager.h"

// The battle side of the input: the held-finger flag, the fire interval and the shot of UnitManager, the
// battle scene's open popup, and the tutorial's steps.
class BattleInput : public InputTarget {
public:
    // The one instance the battle installs.
    static BattleInput& instance();

    bool tutorialEnded() const override;
    void tutorialSetNext() override;
    void tutorialCheckTipMsgClose() override;
    bool pushingScreen() const override;
    void setPushingScreen(bool pushing) override;
    bool battlePopupOpen() const override;
    bool getIsFire() const override;
    void resetFireTerm() override;
    void makeMissileBySkill(float x, float y) override;
};
