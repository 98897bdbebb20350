/*
 * Holds the input and the screen size in one shared state. Events wait in a queue until
 * beginTick() folds them, in order, into the flags and the position that the getters read, so what
 * the getters report stays the same between two ticks unless reset() is called.
 */
#include "engine/core/Input.h"

namespace engine {

namespace {
struct InputState {
    std::vector<InputEvent> queued;
    std::vector<InputEvent> text;
    bool pressed = false, released = false, held = false, back = false, focus = true, quit = false;
    Vec2 pos{};
    int width = 720, height = 1280;
};
InputState& st() {
    static InputState s;
    return s;
}
} // namespace

bool Input::pointerPressedThisTick() {
    return st().pressed;
}
bool Input::pointerReleasedThisTick() {
    return st().released;
}
bool Input::pointerHeld() {
    return st().held;
}
Vec2 Input::pointerPosition() {
    return st().pos;
}
bool Input::backPressedThisTick() {
    return st().back;
}
bool Input::hasFocus() {
    return st().focus;
}
bool Input::quitRequested() {
    return st().quit;
}
const std::vector<InputEvent>& Input::textEventsThisTick() {
    return st().text;
}

void Input::queue(const InputEvent& event) {
    st().queued.push_back(event);
}

const std::vector<InputEvent>& Input::queued() {
    return st().queued;
}

std::vector<bool> Input::beginTick() {
    InputState& s = st();
    // Held, position, focus and quit carry over from tick to tick; a quit request stays set until
    // reset().
    s.pressed = s.released = s.back = false;
    s.text.clear();
    std::vector<bool> focusChanges;
    for (const InputEvent& e : s.queued) {
        switch (e.type) {
        case InputEvent::Type::PointerDown:
            // A Down and an Up queued for the same tick leave both pressed and released true and
            // held false, so a quick tap is not lost.
            s.pressed = true;
            s.held = true;
            s.pos = e.position;
            break;
        case InputEvent::Type::PointerUp:
            s.released = true;
            s.held = false;
            s.pos = e.position;
            break;
        case InputEvent::Type::PointerMove: s.pos = e.position; break;
        case InputEvent::Type::Back: s.back = true; break;
        case InputEvent::Type::Focus:
            // Repeats are dropped: with focus true, the events false, false, true return {false,
            // true}.
            if (s.focus != e.focused) focusChanges.push_back(e.focused);
            s.focus = e.focused;
            break;
        case InputEvent::Type::Quit: s.quit = true; break;
        case InputEvent::Type::Text:
        case InputEvent::Type::Composition:
        case InputEvent::Type::Backspace:
        case InputEvent::Type::Enter: s.text.push_back(e); break;
        }
    }
    s.queued.clear();
    return focusChanges;
}

void Input::reset() {
    // The size shares the state with the input, so it is saved across the wipe.
    const int w = st().width, h = st().height;
    st() = InputState{};
    st().width = w;
    st().height = h;
}

int Screen::width() {
    return st().width;
}
int Screen::height() {
    return st().height;
}
void Screen::setSize(int width, int height) {
    st().width = width;
    st().height = height;
}

} // namespace engine
