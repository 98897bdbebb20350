#pragma once

// Installs the menu into the game: its layout behaviours, its controller on the main scene and the
// core's calls into it (GameHooks). Safe to call more than once.
void installMenu();
