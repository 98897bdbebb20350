#include "engine/headless/HeadlessBackend.h"

#include "engine/core/Time.h"

namespace engine {

std::string HeadlessBackend::init() {
    Screen::setSize(720, 1280);
    return {};
}

double HeadlessBackend::now() {
    return Time::realtimeSinceStartup();
}

} // namespace engine
