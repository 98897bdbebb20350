#include "engine/headless/HeadlessBackend.h"

#include "engine/core/Time.h"
#include "engine/platform/sdl_gfx.h"

namespace engine {

std::string HeadlessBackend::init() {
    Screen::setSize(720, 1280);
    startHeadlessServices(); // fonts and pictures only once a screenshot is drawn; no devices
    return {};
}

double HeadlessBackend::now() {
    return Time::realtimeSinceStartup();
}

} // namespace engine
