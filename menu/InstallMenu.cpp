#include "menu/InstallMenu.h"

#include "core/GameHooks.h"
#include "engine/core/Node.h"
#include "menu/sceneMenu.h"

void installMenu() {
    installCore();
    GameHooks& hooks = gameHooks();
    if (hooks.menuInstalled) return;
    hooks.menuInstalled = true;

    hooks.addControllers.push_back([](engine::Node* controllers) { controllers->addComponent<sceneMenu>(); });
    hooks.refreshMenu = [] {
        if (sceneMenu* menu = sceneMenu::instance()) menu->refresh();
    };
}
