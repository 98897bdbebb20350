#pragma once

#include <functional>

struct SDL_Window;
union SDL_Event;

namespace engine {

// The game window while the SDL backend runs (nullptr headless or before init), for the drawing code.
SDL_Window* sdlWindow();

// Sees every SDL event the backend pumps, before the backend turns it into Input events (for platform
// code that needs more than Input gives). Returns an id for removeSdlEventListener.
int addSdlEventListener(std::function<void(const SDL_Event&)> listener);
void removeSdlEventListener(int id);

// The logical canvas the game draws on and reads the pointer in; the window shows it letterboxed.
inline constexpr int kCanvasWidth = 720;
inline constexpr int kCanvasHeight = 1280;

} // namespace engine
