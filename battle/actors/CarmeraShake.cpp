/*
 * Swings the camera node in straight lines on the game clock, one shake at a time. The static
 * shake reaches the instance that woke last through g_live, setShake stores the swing, and tick
 * plays it. Between shakes, tick holds the camera at the position taken in onEnable.
 */
#include "battle/actors/CarmeraShake.h"

#include <cmath>

#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Node.h"

namespace {
// The shake object of the scene, kept when it wakes so hits need no lookup.
engine::Handle<CarmeraShake> g_live;
} // namespace

void CarmeraShake::awake() {
    g_live = this;
    if (!camTransform) camTransform = node();
    m_bShake = false;
    m_shakeCntMax = 2;
    m_timeShake = 0.04f;
}

void CarmeraShake::onEnable() {
    if (!camTransform) camTransform = node();
    if (engine::Node* cam = camTransform.get()) originalPos = cam->localPosition();
}

void CarmeraShake::setShake(engine::Vec3 dir, int shakeCnt, float shakeSize) {
    if (m_bShake || DataManager::cur().shakeScreen <= 0) return;
    engine::Node* cam = camTransform.get();
    if (!cam) return;
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    // Depth is dropped. A direction of almost no length becomes zero, so the shake runs its time
    // without moving the camera.
    m_dir = len <= 0.00001f ? engine::Vec3{} : engine::Vec3{dir.x / len, dir.y / len, 0};
    m_shakeSize = shakeSize;
    m_shakeCntMax = shakeCnt;
    m_pos = cam->localPosition();
    m_timeCur = 0;
    m_shakeCntCur = 0;
    m_bShake = true;
}

void CarmeraShake::shake(engine::Vec3 dir, int shakeCnt, float shakeSize) {
    // Missiles and hits shake through here; a scene without a shake object simply does not shake.
    CarmeraShake* s = g_live.get();
    if (s && !s->isPendingDestroy()) s->setShake(dir, shakeCnt, shakeSize);
}

void CarmeraShake::tick() {
    engine::Node* cam = camTransform.get();
    if (!cam) return;
    if (!m_bShake) {
        // Clears any offset a shake left behind, such as after an odd number of swings. It also
        // undoes other changes to this node's local position.
        cam->setLocalPosition(originalPos);
        return;
    }
    m_timeCur += GameManager::deltaTime();
    const float t = m_timeCur / m_timeShake;
    // Even swings go out and odd ones come back, each from where the last ended. With size 0.037
    // and two swings, the first runs from 0 to about 0.037 and the second returns to about 0.
    const float sign = m_shakeCntCur % 2 == 0 ? 1.0f : -1.0f;
    engine::Vec3 p = cam->localPosition();
    p.x = m_pos.x + sign * m_dir.x * m_shakeSize * t;
    p.y = m_pos.y + sign * m_dir.y * m_shakeSize * t;
    cam->setLocalPosition(p);
    if (m_timeCur >= m_timeShake) {
        m_pos = cam->localPosition();
        m_timeCur = 0;
        m_shakeCntCur += 1;
        // Tested after a swing has finished, so even a count of 0 plays one swing.
        if (m_shakeCntCur >= m_shakeCntMax) {
            m_shakeCntCur = 0;
            m_bShake = false;
        }
    }
}
