#include "battle/actors/objMagicBook.h"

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
    timeCur += GameManager::deltaTime();
    if (timeCur > timeMax) {
        timeCur = 0;
        flag = 1 - flag;
    }
    const float t = timeCur / timeMax;
    const float y = flag == 0 ? engine::lerp(startY, endY, t) : engine::lerp(endY, startY, t);
    engine::Node* n = node();
    if (!n) return;
    n->setPosition({posOri.x, y, n->position().z});
}
