#pragma once

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Widgets.h"

// What the mode entry popups need of the menu controller that shows them. The menu sits above the battle
// flow, so it hands itself in when the game is installed.
class MenuPopupHost {
public:
    virtual ~MenuPopupHost() = default;

    // True while menu buttons ignore presses: the game holds input or the tutorial overlay is up.
    virtual bool isMenuInputBlocked() const = 0;
    // The controller's popup mechanics: one popup at a time, with the pop-in.
    virtual void showMenuPopup(engine::Node* popup) = 0;
    virtual void closeMenuPopup(engine::Node* popup) = 0;
    // Lets the next show open over the popup already showing (the nickname grade list over its mode).
    virtual void allowPopupOver() = 0;

    // The stone sections the mode popups carry (dragon stones in the boss popup, soul stones in the arena
    // popup, devil stones in the hero popup); the menu fills them.
    virtual void refreshPopupWeaponStone() {}
    virtual void refreshPopupSoulStone() {}
    virtual void refreshPopupDevilStone() {}

    // 1 once a start has been accepted: blocks a second start until a popup is opened again.
    int flagEnterGame = 0;
};

// A label's text and a node's visibility, where the layout may lack them.
inline void setLabel(const engine::Handle<engine::Text>& label, const std::string& text) {
    if (engine::Text* t = label.get()) t->setText(text);
}
inline void setShown(const engine::Handle<engine::Node>& node, bool shown) {
    if (engine::Node* n = node.get()) n->setActive(shown);
}

// Connects a layout's handler name to a method of a live component; a press after the component is gone
// does nothing.
template <class T> void bindClick(engine::LayoutBinder& binder, std::string name, T* self, void (T::*fn)()) {
    engine::Handle<T> h(self);
    binder.handler(std::move(name), std::function<void()>([h, fn] {
                       if (T* p = h.get()) (p->*fn)();
                   }));
}
// The same for a handler that takes the button's number (a slot, a skill).
template <class T>
void bindClick(engine::LayoutBinder& binder, std::string name, T* self, void (T::*fn)(int)) {
    engine::Handle<T> h(self);
    binder.handler(std::move(name), std::function<void(int)>([h, fn](int number) {
                       if (T* p = h.get()) (p->*fn)(number);
                   }));
}
