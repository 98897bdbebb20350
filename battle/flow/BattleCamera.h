#pragma once

#include "engine/core/Behaviour.h"

// The battle's camera node: after the frame's shakes, the main camera looks from where this node is.
class BattleCamera : public engine::Behaviour {
public:
    void lateTick() override;
};

// Makes the battle flow's behaviours usable in layouts ("BattleCamera"). Safe to call more than once.
void registerBattleLayoutComponents();
