#include "app/StartGame.h"

#include "engine/core/App.h"
#include "engine/core/Node.h"

// For now the program starts an empty scene: one root the game's scenes will hang under.
void startGame(engine::App& /*app*/) {
    engine::Node::create("Scene");
}
