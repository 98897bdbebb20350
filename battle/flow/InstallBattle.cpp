#include "battle/flow/InstallBattle.h"

#include "battle/actors/ActorHooks.h"
#include "battle/actors/ActorLayoutTypes.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "battle/flow/BattleCamera.h"
#include "battle/flow/BattleInput.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/FlowHelpers.h"
#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "core/GameHooks.h"
#include "core/InputManager.h"
#include "core/sceneManager.h"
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

    // The battle panel: its HUD, battlefield and popups, bound to the battle scene's controller; the taps
    // that fire come through the input manager.
    // The pools and the asset loaders the battle spawns from. When the scene ends, the battle's objects go
    // with it: nothing is handed back to a pool that is going too.
    hooks.addManagers.push_back([](engine::Node* managers) {
        managers->addComponent<ObjectPool>();
        managers->addComponent<ResourceManager>();
    });
    hooks.addManagers.push_back([](engine::Node* managers) { managers->addComponent<InputManager>(); });
    InputManager::setTarget(&BattleInput::instance());
    hooks.loadLayouts.push_back([](engine::Node* root) -> std::string {
        sceneGame* game = controller<sceneGame>(root);
        sceneManager* mgr = controller<sceneManager>(root);
        if (!game || !mgr) return "the battle panel needs the battle and scene controllers";
        engine::LayoutBinder binder;
        binder.bind("panelGame", mgr->panelGame);
        game->bindLayout(binder);
        // The staff muzzles and the HUD targets the battle fires from and flies pickups to.
        if (engine::Node* managers = root->find("Managers"))
            if (UnitManager* units = managers->getComponent<UnitManager>()) {
                binder.bind("m_firePoint", units->m_firePoint);
                binder.bind("m_fireTeacherPoint", units->m_fireTeacherPoint);
                binder.bind("m_coinPoint", units->m_coinPoint);
                binder.bind("m_rubyPoint", units->m_rubyPoint);
                binder.bind("m_mpBarPoint", units->m_mpBarPoint);
            }
        std::string error;
        if (!engine::loadLayout("layouts/main/battle", root, &binder, &error)) return error;
        // The field itself: the camera, the world canvases of HP bars and damage numbers, the walls.
        engine::loadLayout("layouts/main/battlefield", root, nullptr, &error);
        return error;
    });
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
