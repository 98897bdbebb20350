#pragma once

#include "core/ObjectBase.h"

// Returns its node to the pool a fixed time after it was switched on (game clock, paused or not).
class AutoRecycleObject : public ObjectBase {
public:
    // Seconds, set on the template.
    float lifeTime = 1.0f;
    float m_timer = 0;
    bool m_isInit = false;

    void onEnable() override;
    void tick() override;
    // Back to the pool now.
    void recycle();
};
