/*
 * Each tick steps one cycle timer on the game clock and writes only the height: x stays at the
 * position awake recorded, and z is kept as found.
 */
#include "battle/actors/objMagicBook.h"

#include "battle/actors/FloatCycle.h"
#include "core/GameManager.h"
#include "engine/core/Node.h"

void objMagicBook::awake() {
    posOri = node() ? node()->position() : engine::Vec3{};
    flag = 0;
    timeCur = 0;
    timeMax = 1.8f;
    startY = -2.6f;
    endY = -2.9f;
    m_state = StaffState_Wait;
}

void objMagicBook::tick() {
    const float t = stepFloatCycle(timeCur, flag, timeMax, GameManager::deltaTime());
    const float y = floatCycleValue(flag, startY, endY, t);
    engine::Node* n = node();
    if (!n) return;
    n->setPosition({posOri.x, y, n->position().z});
}
