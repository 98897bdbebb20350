#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Tween.h"

// The loading spinner: turns its node a full turn per second while enabled.
class LoadingComponent : public engine::Behaviour {
public:
    engine::TweenHandle loadingSequence;

    void onEnable() override;
    void onDisable() override;
};
