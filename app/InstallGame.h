#pragma once

// Installs the whole game (core, battle, menu): the program calls it before the first scene, and so does
// every test that builds the main scene or loads the shipped layouts. Safe to call more than once.
void installGame();
