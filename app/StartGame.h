#pragma once

namespace engine {
class App;
}

// Builds the game's first scene once the engine is up (called by main before the first tick). Returns 0 to
// go on, or the exit code when the game cannot start (the reason is already printed and logged).
int startGame(engine::App& app);
