#include "menu/InstallMenu.h"

#include <string>

#include "battle/flow/menuArena.h"
#include "battle/flow/menuBoss.h"
#include "battle/flow/menuBossInfo.h"
#include "battle/flow/menuDugeon.h"
#include "battle/flow/menuHero.h"
#include "battle/flow/sceneGame.h"
#include "core/GameHooks.h"
#include "core/sceneManager.h"
#include "engine/core/Node.h"
#include "engine/layout/Layout.h"
#include "menu/sceneMenu.h"

namespace {

// On the setup popup: whoever shows it (the menu, or the battle's pause) shows the current volumes.
class SetupShowsCurrentValues : public engine::Behaviour {
public:
    void onEnable() override {
        if (sceneMenu* menu = sceneMenu::instance()) menu->refreshPopupSetup();
    }
};

sceneMenu* menuOf(engine::Node* root) {
    engine::Node* holder = root->find("Controllers");
    return holder ? holder->getComponent<sceneMenu>() : nullptr;
}

// Loads one layout under parent with the binder; an empty text on success.
std::string load(std::string_view path, engine::Node* parent, const engine::LayoutBinder& binder) {
    std::string error;
    return engine::loadLayout(path, parent, &binder, &error) ? std::string() : error;
}

// The menu panel's content and every popup the menu shows, each bound to its controller.
std::string loadMenuLayouts(engine::Node* root) {
    sceneMenu* menu = menuOf(root);
    sceneManager* mgr =
        root->find("Controllers") ? root->find("Controllers")->getComponent<sceneManager>() : nullptr;
    if (!menu || !mgr || !mgr->panelMenu) return "the menu controller or the menu panel is missing";

    engine::LayoutBinder panel;
    menu->bindPanel(panel);
    if (std::string e = load("layouts/main/menuPanel", mgr->panelMenu.get(), panel); !e.empty()) return e;

    struct Part {
        std::string_view path;
        std::function<void(engine::LayoutBinder&)> bind;
    };
    const Part parts[] = {
        {"layouts/main/menuDugeon", [&](engine::LayoutBinder& b) { menu->m_dugeon->bindLayout(b); }},
        {"layouts/main/menuBoss",
         [&](engine::LayoutBinder& b) {
             menu->m_boss->bindLayout(b);
             menu->bindDragonStone(b);
         }},
        {"layouts/main/menuHero", [&](engine::LayoutBinder& b) { menu->m_hero->bindLayout(b); }},
        {"layouts/main/menuArena",
         [&](engine::LayoutBinder& b) {
             menu->m_arena->bindLayout(b);
             menu->bindSoulStone(b);
         }},
        {"layouts/main/menuBossInfo", [&](engine::LayoutBinder& b) { menu->m_bossInfo->bindLayout(b); }},
        {"layouts/main/menuWeapon",
         [&](engine::LayoutBinder& b) {
             menu->bindWeapon(b);
             menu->bindManaStone(b);
         }},
        {"layouts/main/menuSkill", [&](engine::LayoutBinder& b) { menu->bindSkill(b); }},
        {"layouts/main/menuSetup", [&](engine::LayoutBinder& b) { menu->bindSetup(b); }},
    };
    for (const Part& part : parts) {
        engine::LayoutBinder binder;
        part.bind(binder);
        if (std::string e = load(part.path, root, binder); !e.empty()) return e;
    }
    if (engine::Node* setup = menu->menuSetup.get()) setup->addComponent<SetupShowsCurrentValues>();
    // The battle's pause offers the menu's setup popup.
    if (sceneGame* game = root->find("Controllers")->getComponent<sceneGame>())
        game->popupGameSetup = menu->menuSetup;
    return std::string();
}

} // namespace

void installMenu() {
    installCore();
    GameHooks& hooks = gameHooks();
    if (hooks.menuInstalled) return;
    hooks.menuInstalled = true;
    // The menu's layout behaviours register here (engine::LayoutComponentBuilder), next to its parts of the
    // main scene below.

    hooks.addControllers.push_back([](engine::Node* controllers) {
        // The mode entry popups live beside the menu controller, which hosts them.
        auto* menu = controllers->addComponent<sceneMenu>();
        auto* info = controllers->addComponent<BossInfoPopup>();
        auto* dugeon = controllers->addComponent<DugeonPopup>();
        auto* boss = controllers->addComponent<BossPopup>();
        auto* hero = controllers->addComponent<HeroPopup>();
        auto* arena = controllers->addComponent<ArenaPopup>();
        info->host = dugeon->host = boss->host = hero->host = arena->host = menu;
        boss->info = info;
        arena->info = info;
        menu->m_dugeon = dugeon;
        menu->m_boss = boss;
        menu->m_bossInfo = info;
        menu->m_hero = hero;
        menu->m_arena = arena;
    });
    hooks.loadLayouts.push_back(loadMenuLayouts);
    sceneGame::menuHooks.onClickPopupSetupClose = [] {
        if (sceneMenu* menu = sceneMenu::instance()) menu->onClickPopupSetupClose();
    };
    // The battle's arena and boss hints open the mode's popup.
    sceneGame::menuHooks.openModePopup = [](GameDef::GameType type) {
        sceneMenu* menu = sceneMenu::instance();
        if (!menu) return;
        if (type == GameDef::GameType_Arena) menu->onClickMenuArena();
        if (type == GameDef::GameType_Boss) menu->onClickMenuBoss();
    };
    hooks.refreshMenu = [] {
        if (sceneMenu* menu = sceneMenu::instance()) menu->refresh();
    };
}
