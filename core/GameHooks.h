#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class LayoutBinder;
class Node;
} // namespace engine

// What the core asks of the battle and the menu, which sit above it: their parts of the main scene and
// the calls the scene switch and the game clock make into them. installBattle() and installMenu() fill
// it; until they have, the main scene refuses to build. Empty call hooks do nothing.
struct GameHooks {
    // Battle managers on the main scene's "Managers" node, after the sound manager.
    std::vector<std::function<void(engine::Node* managers)>> addManagers;
    // Scene controllers on the "Controllers" node, before the scene manager, in install order.
    std::vector<std::function<void(engine::Node* controllers)>> addControllers;
    // Fields bound in the main panels layout ("layouts/main/panels").
    std::vector<std::function<void(engine::Node* root, engine::LayoutBinder& binder)>> bindPanels;
    // More screens of the main scene, loaded right after the panels, one build step each (the menu's
    // panel content and its popups); each returns an empty text or what went wrong.
    std::vector<std::function<std::string(engine::Node* root)>> loadLayouts;

    // The menu panel is shown (sceneMenu::refresh).
    std::function<void()> refreshMenu;
    // The battle panel is about to show, then shows (stage set-up, then the battle HUD).
    std::function<void()> setStageSetting;
    std::function<void()> refreshGame;
    // A battle begins: its first stage, then the background of the mode.
    std::function<void()> initUnits;
    std::function<void()> refreshBackGround;
    // Back to the menu: every live battle object goes.
    std::function<void()> removeAllUnits;
    // Devil mode ran out: its character and effect hide.
    std::function<void()> devilModeEnded;
    // Devil mode starts: its character pops in and its effect shows.
    std::function<void()> devilModeStarted;
    // The parts of the next-stage rebuild the battle does (besides removeAllUnits, setStageSetting and
    // refreshBackGround): the stage and mana displays and the units of the current stage.
    std::function<void()> refreshStage;
    std::function<void()> refreshMP;
    std::function<void()> makeUnits;
    // The start effect at the end of a stage fade.
    std::function<void()> startEffect;

    bool battleInstalled = false;
    bool menuInstalled = false;
};

// The one set of hooks of the process.
GameHooks& gameHooks();
// Runs a call hook if it is set.
void callHook(const std::function<void()>& hook);

// The core's own installation, done by installBattle() and installMenu() too: its layout behaviours, and
// the game mode and total power handed to the balance code and the record. Safe to call more than once.
void installCore();
