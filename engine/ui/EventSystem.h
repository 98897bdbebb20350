#pragma once
#include "engine/core/Handle.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"

#include <string>
#include <vector>

namespace engine {

// The platform side of text entry (SDL text input with IME); the headless mode has none.
class TextInputBackend {
public:
    virtual ~TextInputBackend() = default;
    virtual void startTextInput() = 0;
    virtual void stopTextInput() = 0;
};
void setTextInputBackend(TextInputBackend* backend);

// Routes the primary pointer to UI controls once per tick (the Input phase, before any behaviour ticks):
// the topmost control under a press takes it, by canvas input order and then reverse draw order; a
// release over the same control clicks it. Knows whether a control holds the pointer or the keyboard.
class EventSystem {
public:
    // The main camera used for world canvases and world positions of UI nodes.
    static Camera& camera();

    // True while a control holds the pointer (pressed on it and not released yet, including the tick
    // of the release), or a text input has the keyboard focus.
    static bool hasSelection();
    // True when this tick's press was taken by a control.
    static bool pressConsumedThisTick();
    static Selectable* pressedControl();
    static InputField* focusedInput();
    // The control that a press at this screen point would reach (nullptr when none).
    static Selectable* controlAt(Point2 screen);

    // Keyboard side: the tick's text events from Input, plus these (scripts and tests); applied in the
    // next Input phase.
    static void queueText(std::string utf8);
    static void queueComposition(std::string utf8);
    static void queueBackspace();
    static void queueEnter();

    // One pass (the Input phase hook calls this; tests may call it directly).
    static void process();
    static void reset();
    // Gives the keyboard to a text input (the previous one loses it) and starts platform text input.
    static void setFocus(InputField* field);
    static void unfocus();
};

} // namespace engine
