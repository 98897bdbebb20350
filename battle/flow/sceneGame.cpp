#include "battle/flow/sceneGame.h"

// Filled by the battle-scene work: stage set-up, HUD refresh and the background of the mode.
void sceneGame::setStageSetting() {}

void sceneGame::refresh() {}

void sceneGame::refreshBackGround() {}
