#include "battle/flow/InstallBattle.h"

#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameHooks.h"
#include "engine/layout/Layout.h"

namespace {

void hide(const engine::Handle<engine::Node>& node) {
    if (engine::Node* n = node.get()) n->setActive(false);
}

template <class T> T* controller(engine::Node* root) {
    engine::Node* holder = root->find("Controllers");
    return holder ? holder->getComponent<T>() : nullptr;
}

} // namespace

void installBattle() {
    installCore();
    GameHooks& hooks = gameHooks();
    if (hooks.battleInstalled) return;
    hooks.battleInstalled = true;

    hooks.addManagers.push_back([](engine::Node* managers) { managers->addComponent<UnitManager>(); });
    hooks.addControllers.push_back([](engine::Node* controllers) { controllers->addComponent<sceneGame>(); });
    hooks.bindPanels.push_back([](engine::Node* root, engine::LayoutBinder& binder) {
        sceneGame* game = controller<sceneGame>(root);
        if (!game) return;
        binder.bind("objDevilCharacter", game->objDevilCharacter);
        binder.bind("objDevilEffect", game->objDevilEffect);
    });

    hooks.setStageSetting = [] {
        if (sceneGame* game = sceneGame::instance()) game->setStageSetting();
    };
    hooks.refreshGame = [] {
        if (sceneGame* game = sceneGame::instance()) game->refresh();
    };
    hooks.initUnits = [] {
        if (UnitManager* units = UnitManager::instance()) units->initUnitManager();
    };
    hooks.refreshBackGround = [] {
        if (sceneGame* game = sceneGame::instance()) game->refreshBackGround();
    };
    hooks.removeAllUnits = [] {
        if (UnitManager* units = UnitManager::instance()) units->removeAll();
    };
    hooks.devilModeEnded = [] {
        if (sceneGame* game = sceneGame::instance()) {
            hide(game->objDevilCharacter);
            hide(game->objDevilEffect);
        }
    };
}
