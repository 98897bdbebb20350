#pragma once

#include "engine/core/Behaviour.h"

// What the input needs of the battle and the tutorial. The battle fills it when it is installed; without
// it taps do nothing but the background catch-up still runs.
class InputTarget {
public:
    virtual ~InputTarget() = default;

    // The tutorial: whether it has ended, its next step, and closing its tip message.
    virtual bool tutorialEnded() const = 0;
    virtual void tutorialSetNext() = 0;
    virtual void tutorialCheckTipMsgClose() = 0;

    // The held-finger flag of the battle (cleared at each new stage).
    virtual bool pushingScreen() const = 0;
    virtual void setPushingScreen(bool pushing) = 0;
    // A popup of the battle scene is open.
    virtual bool battlePopupOpen() const = 0;
    // The fire interval has passed; restarting it; one shot of the selected skill at a world point.
    virtual bool getIsFire() const = 0;
    virtual void resetFireTerm() = 0;
    virtual void makeMissileBySkill(float x, float y) = 0;
};

// Turns the primary pointer into shots and tutorial steps, keeps the screen awake, and catches up the
// try and cool-down timers that matter in battle for the time the game spent in the background.
class InputManager : public engine::Behaviour {
public:
    // Real seconds since the program started: when this object started, when the game last lost focus
    // and when it last regained it (0 once the catch-up has used them).
    float startedTime = 0;
    float pausedTime = 0;
    float resumedTime = 0;

    static void setTarget(InputTarget* target);
    static InputTarget* target();

    void start() override;
    void onApplicationFocus(bool focused) override;
    void tick() override;

    // One attempt to fire at the pointer: refused while a control holds the pointer, while paused, while
    // a battle popup is open or before the fire interval has passed.
    void setInputFire();
};
