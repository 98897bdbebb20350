#include "engine/headless/HeadlessBackend.h"

#include "engine/core/Time.h"
#include "engine/platform/sdl_gfx.h"

namespace engine {

std::string HeadlessBackend::init() {
    Screen::setSize(720, 1280);
    return startPlatformServices(true); // fonts and pictures for screenshots; no devices
}

double HeadlessBackend::now() {
    return Time::realtimeSinceStartup();
}

} // namespace engine
