#pragma once

// Checks the level table, then opens the game's first scene, the loading screen, which loads the main
// scene. False when the game cannot start: a level table that cannot be used (the message names the key
// and the line) or a loading screen whose layout cannot be built; the reason is printed and logged.
bool startFirstScene();
