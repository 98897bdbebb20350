#pragma once

#include "engine/core/Math.h"

#include <string>
#include <vector>

namespace engine {

// One thing that happened to the player's input. Backends and input scripts queue these; the frame
// loop applies everything queued at the start of the next tick.
struct InputEvent {
    enum class Type {
        PointerDown,
        PointerUp,
        PointerMove,
        Back,
        Focus,
        Quit,
        Text,        // typed text (UTF-8), for the focused text field
        Composition, // text still being composed by an input method (replaces the previous one)
        Backspace,
        Enter,
    };
    Type type = Type::PointerMove;
    Vec2 position{};     // screen pixels, for the pointer events
    bool focused = true; // for Focus
    std::string text;    // for Text and Composition
};

// The input of the current tick: primary pointer (mouse button 0 or the first finger), back key,
// focus. "This tick" flags are true only in the tick the event arrived in.
class Input {
public:
    static bool pointerPressedThisTick();
    static bool pointerReleasedThisTick();
    static bool pointerHeld();
    static Vec2 pointerPosition();
    static bool backPressedThisTick();
    static bool hasFocus();
    static bool quitRequested();
    // The Text, Composition, Backspace and Enter events of this tick, in the order they came.
    static const std::vector<InputEvent>& textEventsThisTick();

    // Feeding side: backends, input scripts and tests.
    static void queue(const InputEvent& event);
    // What is queued for the next tick, in order (the input recorder writes it down).
    static const std::vector<InputEvent>& queued();
    // Starts a tick: clears the per-tick flags and applies the queued events. Returns the focus
    // changes in the order they came, for the frame loop to deliver.
    static std::vector<bool> beginTick();
    static void reset();
};

// The size of the drawing surface in pixels (the window, or the headless canvas).
class Screen {
public:
    static int width();
    static int height();
    static void setSize(int width, int height);
};

} // namespace engine
