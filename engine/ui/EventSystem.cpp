/*
 * Decides which control a pointer press belongs to and feeds typed text to the focused input
 * field. The first use of the shared State also hooks process into the Input phase; there the keys
 * are applied first, then the canvases are laid out and the press, drag or release is delivered. A
 * pressed control keeps the pointer until the release, even when the pointer leaves it. hitTest
 * and elementOf read the stored elements, so a layout has to come before them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"

#include <algorithm>

namespace engine {

namespace {

struct KeyEvent {
    enum class Kind {
        Text,
        Composition,
        Backspace,
        Enter
    } kind;
    std::string text;
};

struct State {
    Camera camera;
    TextInputBackend* textInput = nullptr;
    Handle<Selectable> pressed;
    Handle<Selectable> releasedThisTick;
    Handle<InputField> focused;
    bool consumed = false;
    std::vector<KeyEvent> keys;
    std::vector<UiElement> elements;
    std::vector<uint32_t> inputOrder;
    bool hooked = false;
};

State& state() {
    static State s;
    if (!s.hooked) {
        // Set before world() is touched, so a call back into state() from there cannot add a
        // second hook.
        s.hooked = true;
        world().addPhaseHook(FramePhase::Input, [] { EventSystem::process(); });
    }
    return s;
}

const UiElement* elementOf(const Node* n) {
    for (const UiElement& e : state().elements)
        if (e.node == n) return &e;
    return nullptr;
}

// The control reached by a press at a reference point, and the element it was found through.
Selectable* hitTest(Point2 p) {
    State& s = state();
    s.inputOrder.resize(s.elements.size());
    for (uint32_t i = 0; i < s.inputOrder.size(); ++i) s.inputOrder[i] = i;
    // Front first: screen before world, then higher inputOrder, sortingOrder and creation index.
    // Within a canvas the element drawn later wins, so a child is tried before its parent.
    std::sort(s.inputOrder.begin(), s.inputOrder.end(), [&](uint32_t l, uint32_t r) {
        const UiElement& a = s.elements[l];
        const UiElement& b = s.elements[r];
        if (a.canvas != b.canvas) {
            if (a.world != b.world) return !a.world; // screen canvases above the world
            if (a.canvas->inputOrder != b.canvas->inputOrder)
                return a.canvas->inputOrder > b.canvas->inputOrder;
            if (a.canvas->sortingOrder != b.canvas->sortingOrder)
                return a.canvas->sortingOrder > b.canvas->sortingOrder;
            return a.canvas->creationIndex() > b.canvas->creationIndex();
        }
        return a.order > b.order;
    });
    for (uint32_t i : s.inputOrder) {
        const UiElement& e = s.elements[i];
        // An element that does not block lets the press through to what lies below. The lookup
        // spares nodes without a Graphic the casts that follow.
        if (!e.blocksRaycasts || !e.node->getComponent<Graphic>()) continue;
        bool target = false;
        for (const auto& c : e.node->components()) {
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) {
                target = true;
                break;
            }
        }
        if (!target) continue;
        // Undoes the node's whole transform, so turned and scaled rectangles can be tested as
        // upright ones.
        Point2 local = e.toTarget.inverse().apply(p);
        if (!e.rect.contains(local)) continue;
        // The topmost target decides: its nearest control, or nothing (it blocks what is below).
        for (Node* n = e.node; n; n = n->parent()) {
            if (auto* sel = n->getComponent<Selectable>(); sel && sel->isActiveAndEnabled()) {
                const UiElement* se = elementOf(n);
                // se carries the flags of the CanvasGroups above the control; when either flag is
                // off, the press is swallowed, not passed on.
                if (sel->interactable && se && se->interactable) return sel;
                return nullptr;
            }
            // The climb ends at the element's own canvas, so a control around a nested canvas does
            // not receive its presses.
            if (n == e.canvas->node()) break;
        }
        return nullptr;
    }
    return nullptr;
}

Point2 localPoint(const Selectable* sel, Point2 p, const UiElement** out) {
    const UiElement* e = elementOf(sel->node());
    *out = e;
    // A node without an element gives a null *out, and process then leaves out the pointer
    // callback.
    return e ? e->toTarget.inverse().apply(p) : Point2{};
}

} // namespace

void setTextInputBackend(TextInputBackend* backend) {
    state().textInput = backend;
}

Camera& EventSystem::camera() {
    return state().camera;
}

bool EventSystem::hasSelection() {
    State& s = state();
    return s.pressed.get() || s.releasedThisTick.get() || s.focused.get();
}
bool EventSystem::pressConsumedThisTick() {
    return state().consumed;
}
Selectable* EventSystem::pressedControl() {
    return state().pressed.get();
}
InputField* EventSystem::focusedInput() {
    return state().focused.get();
}

Selectable* EventSystem::controlAt(Point2 screen) {
    layoutCanvases(state().camera, kReferenceWidth, kReferenceHeight, state().elements);
    return hitTest(screenToReference(screen));
}

void EventSystem::queueText(std::string utf8) {
    // Waits for the next process(), which appends the tick's events from Input behind it, so
    // queued text is applied first.
    state().keys.push_back({KeyEvent::Kind::Text, std::move(utf8)});
}
void EventSystem::queueComposition(std::string utf8) {
    state().keys.push_back({KeyEvent::Kind::Composition, std::move(utf8)});
}
void EventSystem::queueBackspace() {
    state().keys.push_back({KeyEvent::Kind::Backspace, {}});
}
void EventSystem::queueEnter() {
    state().keys.push_back({KeyEvent::Kind::Enter, {}});
}

void EventSystem::setFocus(InputField* field) {
    State& s = state();
    InputField* old = s.focused.get();
    if (old == field) return;
    // Stored before onFocusLost runs, so code called from there already sees the new focus.
    s.focused = field;
    if (old) old->onFocusLost();
    if (s.textInput) {
        // Going straight from one field to another neither starts nor stops platform text input;
        // it simply keeps running.
        if (field && !old) s.textInput->startTextInput();
        if (!field && old) s.textInput->stopTextInput();
    }
}

void EventSystem::unfocus() {
    setFocus(nullptr);
}

void EventSystem::reset() {
    State& s = state();
    unfocus();
    // The control is let go without onPointerUp, so a reset does not end in a click.
    if (Selectable* held = s.pressed.get()) held->setHeld(false);
    s.pressed.reset();
    s.releasedThisTick.reset();
    s.consumed = false;
    s.keys.clear();
}

void EventSystem::process() {
    State& s = state();
    s.releasedThisTick.reset();
    s.consumed = false;
    // Keyboard first: what was typed since the last tick goes to the focused field.
    for (const InputEvent& e : Input::textEventsThisTick()) {
        switch (e.type) {
        case InputEvent::Type::Text: s.keys.push_back({KeyEvent::Kind::Text, e.text}); break;
        case InputEvent::Type::Composition: s.keys.push_back({KeyEvent::Kind::Composition, e.text}); break;
        case InputEvent::Type::Backspace: s.keys.push_back({KeyEvent::Kind::Backspace, {}}); break;
        case InputEvent::Type::Enter: s.keys.push_back({KeyEvent::Kind::Enter, {}}); break;
        default: break;
        }
    }
    if (InputField* f = s.focused.get(); f && f->isActiveAndEnabled()) {
        // Enter or a callback can move the focus midway; the keys left over are dropped by the
        // clear below, as are keys that arrive with no field focused.
        for (size_t i = 0; i < s.keys.size() && s.focused.get() == f; ++i) {
            KeyEvent& k = s.keys[i];
            switch (k.kind) {
            case KeyEvent::Kind::Text: f->insertText(k.text); break;
            case KeyEvent::Kind::Composition: f->setComposition(k.text); break;
            case KeyEvent::Kind::Backspace: f->backspace(); break;
            case KeyEvent::Kind::Enter: unfocus(); break;
            }
        }
    } else if (s.focused.get()) {
        unfocus(); // the field was hidden
    }
    s.keys.clear();

    const bool pressed = Input::pointerPressedThisTick();
    const bool released = Input::pointerReleasedThisTick();
    // An idle pointer costs no layout: the rest runs just for a press, a release or a control
    // still held.
    if (!pressed && !released && !s.pressed.get()) return;
    layoutCanvases(s.camera, kReferenceWidth, kReferenceHeight, s.elements);
    const Point2 p = screenToReference({Input::pointerPosition().x, Input::pointerPosition().y});
    if (pressed) {
        Selectable* hit = hitTest(p);
        if (s.focused.get() && s.focused.get() != hit) unfocus();
        if (Selectable* old = s.pressed.get()) old->setHeld(false);
        s.pressed = hit;
        if (hit) {
            hit->setHeld(true);
            s.consumed = true;
            const UiElement* e = nullptr;
            Point2 local = localPoint(hit, p, &e);
            if (e) hit->onPointerDown(local, *e);
        }
    } else if (Selectable* held = s.pressed.get(); held && Input::pointerHeld()) {
        // The drag goes to the held control even when the pointer is outside its rectangle; the
        // tick of the press sends onPointerDown instead.
        const UiElement* e = nullptr;
        Point2 local = localPoint(held, p, &e);
        if (e) held->onPointerDrag(local, *e);
    }
    if (released) {
        if (Selectable* held = s.pressed.get()) {
            // False when the pointer has left the control or something else now covers it. A press
            // and release in the same tick pass through both blocks and can still click.
            const bool inside = hitTest(p) == held;
            // Keeps hasSelection true for the rest of this tick, although pressed is cleared
            // before onPointerUp runs.
            s.releasedThisTick = held;
            s.pressed.reset();
            held->setHeld(false);
            if (held->isActiveAndEnabled()) held->onPointerUp(inside);
        }
    }
}

} // namespace engine
