#pragma once

#include <string>

// What `manavolley --help` prints: the engine's flags, then the game's own flag and commands (the debug
// battle, moving a save by hand, the balance simulator).
std::string helpText();
