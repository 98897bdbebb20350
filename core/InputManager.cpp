#include "core/InputManager.h"

#include "core/GameManager.h"
#include "engine/core/Input.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"

namespace {
InputTarget* g_target = nullptr;
}

void InputManager::setTarget(InputTarget* target) {
    g_target = target;
}

InputTarget* InputManager::target() {
    return g_target;
}

void InputManager::start() {
    // The game window never lets the display dim or lock while it is open (the platform layer switches
    // the screen saver off for the whole run), so there is nothing more to ask for here.
    startedTime = float(engine::Time::realtimeSinceStartup());
}

void InputManager::onApplicationFocus(bool focused) {
    const float now = float(engine::Time::realtimeSinceStartup());
    if (focused)
        resumedTime = now;
    else
        pausedTime = now;
}

void InputManager::tick() {
    // The time spent in the background, for the timers that run while playing; the rest wait for the
    // menu's tick and the next load.
    const float away = resumedTime - pausedTime;
    if (away > 0) {
        GameManager::setTimePassBoss(away);
        GameManager::setTimePassHero(away);
        GameManager::setTimePassArena(away);
        GameManager::setTimePassMagicBook(away);
        pausedTime = 0;
        resumedTime = 0;
    }

    InputTarget* t = g_target;
    if (!t) return;
    if (engine::Input::pointerPressedThisTick()) {
        if (!t->tutorialEnded()) t->tutorialSetNext();
        t->tutorialCheckTipMsgClose();
        t->setPushingScreen(true);
        setInputFire();
    }
    if (engine::Input::pointerReleasedThisTick()) t->setPushingScreen(false);
    // The press above already fired this tick when it could, and it restarted the fire interval, so a
    // press and the held-finger check fire once together.
    if (t->pushingScreen()) setInputFire();
}

void InputManager::setInputFire() {
    InputTarget* t = g_target;
    if (!t) return;
    if (engine::EventSystem::hasSelection()) return;
    if (GameManager::isPause) return;
    if (t->battlePopupOpen()) return;
    if (!t->getIsFire()) return;
    t->resetFireTerm();
    const engine::Vec2 screen = engine::Input::pointerPosition();
    const engine::Point2 reference = engine::screenToReference({screen.x, screen.y});
    const engine::Point2 world = engine::EventSystem::camera().screenToWorld(reference);
    t->makeMissileBySkill(world.x, world.y);
}
