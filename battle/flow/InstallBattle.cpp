#include "battle/flow/InstallBattle.h"

#include "battle/actors/ActorHooks.h"
#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/ResourceManager.h"
#include "battle/flow/BattleCamera.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/FlowHelpers.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameHooks.h"
#include "engine/core/Registry.h"
#include "engine/layout/Layout.h"
#include "online/StatisticsClient.h"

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
    // The battle's layout and template behaviours register here (engine::LayoutComponentBuilder), next to
    // its parts of the main scene below.
    registerActorLayoutComponents();
    registerBattleLayoutComponents();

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
    hooks.devilModeStarted = [] { UnitManager::view().showDevilMode(); };
    hooks.refreshStage = [] { UnitManager::view().refreshStage(); };
    hooks.refreshMP = [] { UnitManager::view().refreshMP(); };
    hooks.makeUnits = [] {
        if (UnitManager* units = UnitManager::instance()) units->makeUnit();
    };
    hooks.startEffect = [] {
        if (UnitManager* units = UnitManager::instance()) units->setStartEffect();
    };
    // The actors' effects go through the battle's makeEffect, which honours the reduced-effects option.
    actorHooks().makeEffect = [](GameDef::EffectType type, engine::Vec2 pos) -> EffectBase* {
        if (UnitManager* units = flow::liveInstance<UnitManager>()) return units->makeEffect(type, pos);
        return ResourceManager::getEffect(type, {pos.x, pos.y, 0});
    };
    installStatisticsClient();
}
