#pragma once

namespace engine {

// Installs the libcurl HTTP client (worker threads, answers handed back to the game thread).
void startNet(bool headless);
void stopNet();

} // namespace engine
