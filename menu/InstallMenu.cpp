#include "menu/InstallMenu.h"

#include "core/GameHooks.h"
#include "engine/core/Node.h"
#include "menu/sceneMenu.h"

void installMenu() {
    installCore();
    GameHooks& hooks = gameHooks();
    if (hooks.menuInstalled) return;
    hooks.menuInstalled = true;
    // The menu's layout behaviours register here (engine::LayoutComponentBuilder), next to its parts of the
    // main scene below.

    hooks.addControllers.push_back([](engine::Node* controllers) { controllers->addComponent<sceneMenu>(); });
    hooks.refreshMenu = [] {
        if (sceneMenu* menu = sceneMenu::instance()) menu->refresh();
    };
}
