#pragma once

// Opens the game's first scene, the loading screen, which then loads the main scene. False (logged) when
// the loading screen's layout cannot be built.
bool startFirstScene();
