/*
 * One timer and flag drive the sideways sway, height and tilt together, so the three stay in step,
 * while a separate timer ends the flash that SetFire starts. awake has to run first, since it
 * records the rest position and finds the flash node and emitter.
 */
#include "battle/actors/staff.h"

#include "battle/actors/FloatCycle.h"
#include "core/GameManager.h"
#include "engine/core/Node.h"
#include "engine/particles/ParticleEmitter.h"

void staff::awake() {
    posOri = node() ? node()->position() : engine::Vec3{};
    flag = 0;
    timeFireCur = timeCur = 0;
    timeMax = 1.8f;
    startY = -2.9f;
    endY = -3.2f;
    startX = -0.04f;
    endX = 0.04f;
    startRotZ = 260;
    endRotZ = 248;
    if (engine::Node* n = node()) {
        m_pEffect = n->findChild("Effect");
        if (engine::Node* fx = m_pEffect.get()) {
            fx->setActive(false);
            m_pParticle = fx->getComponent<engine::ParticleEmitter>();
        }
    }
    m_state = StaffState_Wait;
}

void staff::tick() {
    const float dt = GameManager::deltaTime();
    if (m_state == StaffState_Fire) {
        timeFireCur += dt;
        if (timeFireCur >= 0.8f) {
            timeFireCur = 0;
            m_state = StaffState_Wait;
            if (engine::ParticleEmitter* p = m_pParticle.get()) p->stop();
            if (engine::Node* fx = m_pEffect.get()) fx->setActive(false);
        }
    }
    const float t = stepFloatCycle(timeCur, flag, timeMax, dt);
    const float x = floatCycleValue(flag, startX, endX, t);
    const float y = floatCycleValue(flag, startY, endY, t);
    const float rz = floatCycleValue(flag, startRotZ, endRotZ, t);
    engine::Node* n = node();
    if (!n) return;
    const float z = n->position().z;
    // x is an offset from the rest position but y is an absolute height: with posOri.x at 1, the
    // sway ends are 0.96 and 1.04, while the height ends stay -2.9 and -3.2.
    n->setPosition({posOri.x + x, y, z});
    engine::Vec3 e = n->localEulerAngles();
    n->setLocalEulerAngles({e.x, e.y, rz});
}

void staff::SetFire() {
    if (m_state == StaffState_Fire) return;
    timeFireCur = 0;
    m_state = StaffState_Fire;
    if (engine::Node* fx = m_pEffect.get()) fx->setActive(true);
    if (engine::ParticleEmitter* p = m_pParticle.get()) p->play();
}
