#pragma once

namespace engine {
class App;
}

// Builds the game's first scene once the engine is up (called by main before the first tick).
void startGame(engine::App& app);
