#include "app/StartGame.h"

#include "app/InstallGame.h"
#include "core/GameStart.h"
#include "engine/core/App.h"

// The game checks its tables, then opens its loading screen, which loads the main scene.
int startGame(engine::App& /*app*/) {
    installGame();
    return startFirstScene() ? 0 : 2;
}
