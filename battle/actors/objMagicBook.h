#pragma once

#include "core/ObjectBase.h"
#include "engine/core/Math.h"

// The floating magic-book icon: bobs between two heights on a 1.8 s cycle.
class objMagicBook : public ObjectBase {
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
    float startY = -2.6f, endY = -2.9f;
    StaffState m_state = StaffState_Wait;

    void awake() override;
    void tick() override;
};
