#pragma once

#include "engine/core/App.h"

namespace engine {

// No window, no audio device, no events of its own (input comes from --input scripts and tests);
// the canvas is 720x1280 and time is the app's fixed step.
class HeadlessBackend final : public Backend {
public:
    std::string init() override;
    bool isHeadless() const override { return true; }
    double now() override;
};

} // namespace engine
