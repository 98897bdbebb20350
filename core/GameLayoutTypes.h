#pragma once

// Makes the game's components known to the layout loader (the managers, the scene controllers and the
// loading screen), with their node bindings and button handlers. Safe to call more than once.
void registerGameLayoutTypes();
