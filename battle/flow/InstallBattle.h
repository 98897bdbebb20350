#pragma once

// Installs the battle into the game: its layout behaviours, its managers and controller on the main
// scene and the core's calls into it (GameHooks). Safe to call more than once.
void installBattle();
