#include "app/StartGame.h"

#include "core/GameStart.h"
#include "engine/core/App.h"
#include "engine/core/Node.h"

// The game opens its loading screen, which loads the main scene.
void startGame(engine::App& /*app*/) {
    startFirstScene();
}
