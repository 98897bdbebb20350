#include "app/InstallGame.h"

#include "battle/flow/InstallBattle.h"
#include "core/GameHooks.h"
#include "menu/InstallMenu.h"

void installGame() {
    installCore();
    // The menu controller first: the main scene's controllers start in this order, the menu's (which
    // starts the menu music) before the battle's.
    installMenu();
    installBattle();
}
