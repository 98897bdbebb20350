#pragma once

// Makes the game's own behaviours usable in layout and template files (the engine knows only its own
// widgets). Safe to call more than once; scenes call it before they load a layout.
void registerGameLayoutComponents();
