#pragma once

#include "base/Singleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

// Shakes the camera back and forth along a direction for a number of short swings. Hits and strong shots
// call setShake; nothing moves when the player has switched screen shake off.
class CarmeraShake : public Singleton<CarmeraShake> {
public:
    // The camera node to shake; this object's own node unless the scene sets another.
    engine::Handle<engine::Node> camTransform;
    // The camera's rest position (local), taken when this object is enabled.
    engine::Vec3 originalPos{};
    engine::Vec3 m_dir{};
    // Local position at the start of the current swing.
    engine::Vec3 m_pos{};
    float m_timeCur = 0;
    // Length of one swing.
    float m_timeShake = 0.04f;
    float m_shakeSize = 0;
    int m_shakeCntCur = 0;
    int m_shakeCntMax = 2;
    bool m_bShake = false;

    void awake() override;
    void onEnable() override;
    void tick() override;

    // Starts a shake of shakeCnt swings of shakeSize along dir (x, y). Ignored while one runs and when
    // the screen-shake option is off.
    void setShake(engine::Vec3 dir, int shakeCnt, float shakeSize);
    // setShake on the live instance, if there is one (quiet when there is none).
    static void shake(engine::Vec3 dir, int shakeCnt, float shakeSize);
};
