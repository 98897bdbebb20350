/*
 * Runs one move or push at a time, with m_routine saying which. moveTo and pushTo stop the current
 * one, fill the shared speed and direction fields and take the first step; lateTick takes the
 * rest. m_addSpeed is a gain for a move but a loss for a push. Disabling clears the routine but
 * not m_isMoving, and enabling again does not resume it, so a new call is needed.
 */
#include "battle/actors/MovingObj2D.h"

#include <cmath>

#include "core/GameManager.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"

namespace {

engine::Vec2 normalized(engine::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    // Avoids dividing by zero when the target is the object's own position; the direction is then
    // zero and the move goes nowhere.
    if (len <= 0.00001f) return {};
    return {v.x / len, v.y / len};
}

} // namespace

void MovingObj2D::moveTo(engine::Vec2 targetPosition, float speed, bool bEndless, float addSpeed) {
    stopMove();
    m_posTarget = targetPosition;
    m_isMoving = true;
    m_bEndlessMove = bEndless;
    m_bEndLife = false;
    m_speedMove = speed;
    m_addSpeed = addSpeed;
    engine::Node* n = cachedTransform();
    const engine::Vec3 p = n ? n->position() : engine::Vec3{};
    m_dir = normalized({targetPosition.x - p.x, targetPosition.y - p.y});
    updateDirectByDir(false);
    if (isActiveAndEnabled() && n && n->activeInHierarchy()) startRoutine(RoutineKind::Move);
}

void MovingObj2D::pushTo(engine::Vec2 dir, float speed, float reduce) {
    stopMove();
    m_isMoving = true;
    m_speedMove = speed;
    m_addSpeed = reduce;
    m_bEndLife = false;
    m_dir = dir;
    updateDirectByDir(true);
    engine::Node* n = cachedTransform();
    if (isActiveAndEnabled() && n && n->activeInHierarchy()) startRoutine(RoutineKind::Push);
}

void MovingObj2D::stopMove() {
    m_isMoving = false;
    m_routine = RoutineKind::None;
}

void MovingObj2D::setDirection(Direction targetDirection) {
    engine::Node* n = cachedTransform();
    if (!n) return;
    engine::Vec3 s = n->localScale();
    const float x = targetDirection == Direction::Left ? -std::fabs(s.x) : std::fabs(s.x);
    if (x != s.x) n->setLocalScale(x, s.y, s.z);
}

void MovingObj2D::updateDirectByDir(bool bReverse) {
    const float x = normalized(m_dir).x;
    if (bReverse)
        setDirection(x < 0 ? Direction::Right : Direction::Left);
    else
        setDirection(x > 0 ? Direction::Right : Direction::Left);
}

void MovingObj2D::startRoutine(RoutineKind kind) {
    m_routine = kind;
    m_routineFrame = engine::Time::frameCount();
    // The first step runs inside the call that starts the routine.
    if (kind == RoutineKind::Move)
        stepMove();
    else
        stepPush();
}

void MovingObj2D::lateTick() {
    // The starting call already took this frame's step, so a second one here would double the
    // first frame's movement.
    if (m_routine == RoutineKind::None || m_routineFrame == engine::Time::frameCount()) return;
    if (m_routine == RoutineKind::Move)
        stepMove();
    else
        stepPush();
}

void MovingObj2D::onDisable() {
    // The routine ends with the object; the flags stay as they were.
    m_routine = RoutineKind::None;
}

void MovingObj2D::stepMove() {
    // The routine stays set during a pause and carries on from the same state afterwards.
    if (GameManager::isPause) return;
    engine::Node* n = cachedTransform();
    if (!n) return;
    engine::Vec3 p = n->position();
    const float dx = m_posTarget.x - p.x, dy = m_posTarget.y - p.y;
    m_distance = std::sqrt(dx * dx + dy * dy);
    // The step uses the speed from before the acceleration. With speed 2, m_addSpeed 1 and dt 0.1
    // it covers 0.2, then leaves speed 2.1 and m_addSpeed 1.1 for the next step.
    const float v = m_speedMove;
    const float dt = GameManager::deltaTime();
    if (m_addSpeed != 0) {
        m_speedMove += m_addSpeed * dt;
        m_addSpeed += m_addSpeed * dt;
    }
    if (m_bRotation) {
        engine::Vec3 e = n->localEulerAngles();
        e.z += 0.002f * dt;
        n->setLocalEulerAngles(e);
    }
    p.x += m_dir.x * v * dt;
    p.y += m_dir.y * v * dt;
    if (n->parent())
        n->setPosition(p);
    else
        n->setLocalPosition(p);
    // The distance was measured before this step's movement. An object 0.05 away that steps 0.1
    // still makes the step, ends 0.05 past the target and stops there.
    if (!m_bEndlessMove && m_distance < 0.1f) {
        stopMove();
        m_bEndLife = true;
    }
}

void MovingObj2D::stepPush() {
    if (GameManager::isPause) return;
    // Tested before moving, so a push never slides backwards once its speed falls below 0. It ends
    // without raising m_bEndLife, which marks the arrival of a move only.
    if (m_speedMove <= 0) {
        stopMove();
        return;
    }
    engine::Node* n = cachedTransform();
    if (!n) return;
    const float dt = GameManager::deltaTime();
    engine::Vec3 p = n->position();
    p.x += m_dir.x * m_speedMove * dt;
    p.y += m_dir.y * m_speedMove * dt;
    if (n->parent())
        n->setPosition(p);
    else
        n->setLocalPosition(p);
    // Slows after the step: from speed 1 with a loss of 2 per second and dt 0.1, the steps use 1,
    // 0.8, 0.6 and so on. A loss of 0 slides until stopMove or disabling.
    m_speedMove -= m_addSpeed * dt;
}
