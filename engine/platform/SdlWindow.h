#pragma once

struct SDL_Window;

namespace engine {

// The game window while the SDL backend runs (nullptr headless or before init), for the drawing code.
SDL_Window* sdlWindow();

// The logical canvas the game draws on and reads the pointer in; the window shows it letterboxed.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;

} // namespace engine
