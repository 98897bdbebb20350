#pragma once

#include <string_view>

// The tutorial overlay and the tutorial character's tips. The tutorial steps themselves come with the
// tutorial work: until then no overlay ever shows (isTutorial stays false), init and setCheck only reset
// the stored progress, and a tip shows as the shared notice instead of the character's speech bubble.
class TutorialManager {
public:
    static constexpr std::string_view KEY_TUTORIAL_STEP = "tutorialStep";
    static constexpr std::string_view KEY_TUTORIAL_CLEAR = "tutorialClear";
    // Seconds a tip stays up.
    static constexpr float TIP_SECONDS = 2.5f;

    // True while the tutorial overlay is showing; menu buttons ignore presses then.
    static inline bool isTutorial = false;

    // Shows `msg` as the tutorial character's tip.
    static void showCharacterTipMsg(std::string_view msg);
    // Starts the tutorial again from its first step.
    static void init();
    // Shows the step the stored progress is at, if the tutorial is not cleared.
    static void setCheck();
};
