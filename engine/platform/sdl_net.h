#pragma once

namespace engine {

// Installs the libcurl HTTP client (worker threads, answers handed back to the game thread) and, with a
// window, the xdg-open address opener (headless opens nothing).
void startNet(bool headless);
void stopNet();

} // namespace engine
