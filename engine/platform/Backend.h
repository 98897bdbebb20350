#pragma once

#include "engine/core/App.h"

#include <memory>

namespace engine {

// The headless backend, or the SDL2 window backend.
std::unique_ptr<Backend> createBackend(bool headless);

} // namespace engine
