#pragma once

#include "core/ObjectBase.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class ParticleEmitter;
}

// The hero's staff: sways and tilts in place on a 1.8 s cycle and shows a short firing flash.
class staff : public ObjectBase {
public:
    enum StaffState : int {
        StaffState_Wait = 0,
        StaffState_Fire = 1,
    };

    engine::Vec3 posOri{};
    int flag = 0;
    float timeFireCur = 0;
    float timeCur = 0;
    float timeMax = 1.8f;
    float startY = -2.9f, endY = -3.2f;
    float startX = -0.04f, endX = 0.04f;
    float startRotZ = 260, endRotZ = 248;
    // The flash node (child "Effect") and its emitter.
    engine::Handle<engine::Node> m_pEffect;
    engine::Handle<engine::ParticleEmitter> m_pParticle;
    StaffState m_state = StaffState_Wait;

    void awake() override;
    void tick() override;
    // Starts the flash; ignored while one is showing (it is not extended).
    void SetFire();
};
