/*
 * Moves one object with two coroutines, one for travel to a target and one for jumps, each taking
 * a step per tick from GameManager::deltaTime and skipping ticks while the game is paused. moveTo
 * and jump store their settings in fields and then start a routine, which reads speed, gravity and
 * the look flags afresh on each step, so setters act on a move under way. Both routines read their
 * place through currentPosition and so share one position. Velocity is measured rather than set:
 * it is the distance covered since lateTick last stored m_prevPosition.
 */
#include "battle/actors/MovingObject2D.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"

namespace {

// Lengths up to 0.00001 give the zero vector, which avoids dividing by zero when mover and target
// coincide. For example, (3, 4) has length 5 and gives (0.6, 0.8).
engine::Vec2 normalized(engine::Vec2 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len <= 0.00001f) return {};
    return {v.x / len, v.y / len};
}

// Leaves z out, so a difference in depth does not keep a mover from arriving.
float distance2D(engine::Vec3 a, engine::Vec3 b) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

} // namespace

// A UI object without a rect falls back to the node's world position, and an object without a node
// reports the origin.
engine::Vec3 MovingObject2D::currentPosition() {
    if (m_bUIObject) {
        if (engine::UiRect* r = cachedRectTransform()) {
            engine::Node* n = cachedTransform();
            return {r->anchoredPosition.x, r->anchoredPosition.y, n ? n->localPosition().z : 0.0f};
        }
    }
    engine::Node* n = cachedTransform();
    return n ? n->position() : engine::Vec3{};
}

// In anchored mode z is dropped. A followed node's position is in world space, so while
// m_targetTransform is set the world position is written even for a UI object.
void MovingObject2D::writePosition(engine::Vec3 p) {
    engine::Node* n = cachedTransform();
    if (!n) return;
    if (m_bUIObject && !m_targetTransform) {
        if (engine::UiRect* r = cachedRectTransform()) {
            r->anchoredPosition = {p.x, p.y};
            return;
        }
    }
    n->setPosition(p);
}

void MovingObject2D::moveTo(engine::Vec2 targetPosition, float speed, std::function<void()> arriveAction) {
    // Must come before the assignments, because it clears the callback, the target and isMoving.
    // The new arriveAction is a by-value parameter, so clearing the stored one does not touch it.
    stopMove();
    isMoving = true;
    m_speed = speed;
    m_arriveAction = std::move(arriveAction);
    m_moveTargetPosition = targetPosition;
    m_targetTransform.reset();
    if (isActiveAndEnabled()) m_moveRoutine = startRoutine(moveRoutine());
}

void MovingObject2D::moveTo(engine::Node* targetTransform, float speed, std::function<void()> arriveAction) {
    stopMove();
    isMoving = true;
    m_speed = speed;
    m_arriveAction = std::move(arriveAction);
    m_moveTargetPosition = {};
    m_targetTransform = targetTransform;
    if (isActiveAndEnabled()) m_moveRoutine = startRoutine(moveRoutine());
}

engine::Routine MovingObject2D::moveRoutine() {
    // Starts the velocity measurement at the departure point, so a jump in place since the last
    // tick is not counted as speed.
    m_prevPosition = currentPosition();
    auto effectiveTarget = [this]() -> engine::Vec3 {
        if (engine::Node* t = m_targetTransform.get()) {
            engine::Vec3 w = t->position();
            return {w.x + m_offset.x, w.y + m_offset.y, w.z};
        }
        return {m_moveTargetPosition.x + m_offset.x, m_moveTargetPosition.y + m_offset.y, 0};
    };
    // Fixed at the start: if the followed node goes away and the handle empties, the mover still
    // counts as following and heads for the last target it saw.
    const bool following = bool(m_targetTransform);
    engine::Vec3 target = effectiveTarget();
    const engine::Vec3 startPoint = currentPosition();
    engine::Vec3 ground = startPoint;
    for (;;) {
        if (!GameManager::isPause) {
            // A followed target and the offset are read again on each step; for a fixed point both
            // were read once, before the loop.
            if (following && m_targetTransform) target = effectiveTarget();
            m_originDistance = distance2D(startPoint, target);
            const float dt = GameManager::deltaTime();
            const float s = m_speed * dt;
            engine::Vec3 pos = currentPosition();
            // When the rest of the way fits in this step the object snaps to the target, so it
            // cannot overshoot and swing back. At speed 5 and dt 0.02 the step is 0.1, so 0.08
            // left means arrival.
            if (distance2D(pos, target) <= s) {
                engine::Vec3 arrived{target.x, target.y, pos.z};
                engine::Node* n = cachedTransform();
                // Tests following instead of leaving the choice to writePosition, whose own test
                // of m_targetTransform would switch to anchored coordinates once the handle
                // empties.
                if (n && (following || !m_bUIObject || !cachedRectTransform()))
                    n->setPosition(arrived);
                else
                    writePosition(arrived);
                if (m_arriveAction && isMoving) {
                    // Runs a copy, because a callback that calls stopMove or moveTo clears
                    // m_arriveAction, which would destroy the function while it is executing.
                    auto action = m_arriveAction;
                    action();
                }
                isMoving = false;
                co_return;
            }
            isMoving = true;
            // A purely vertical move keeps the current facing.
            if (!m_isFixedDirection && target.x != pos.x)
                setDirection(normalized({target.x - pos.x, target.y - pos.y}).x > 0 ? Direction::Right
                                                                                    : Direction::Left);
            engine::Vec3 next;
            if (m_isParabolic) {
                // The arch is drawn over a separate ground point that travels straight to the
                // target. Steering from the shown position would feed the added height back into
                // the path.
                const engine::Vec2 step = normalized({target.x - ground.x, target.y - ground.y});
                ground.x += step.x * s;
                ground.y += step.y * s;
                const float D = m_originDistance;
                const float w = distance2D(ground, target);
                // Height is zero at both ends and greatest halfway. With D 4, w 2, speed 10 and
                // multiplier 1 it is 2 * 2 * 1.5 / 4 = 1.5.
                float h = m_parabolicMultiply * (D - w) * w * (m_speed * 0.15f) / D;
                // D is 0 when a followed target stands on the start point; the division then gives
                // no finite number and the arch is left out for this step.
                if (!std::isfinite(h)) h = 0;
                next = {ground.x, ground.y + h, pos.z};
            } else {
                const engine::Vec2 d = normalized({target.x - pos.x, target.y - pos.y});
                next = {pos.x + d.x * s, pos.y + d.y * s, pos.z};
            }
            engine::Node* n = cachedTransform();
            if (n && (following || !m_bUIObject || !cachedRectTransform()))
                n->setPosition(next);
            else
                writePosition(next);
            calculateVelocity(false);
            if (n) {
                if (m_isLookAtTarget) {
                    const engine::Vec2 v = normalized({velocity.x, velocity.y});
                    // setDirection mirrors the x scale for Left, so the axis is negated to keep
                    // mirrored art pointing along its travel.
                    const float k = float(int(currentDirection));
                    n->setRight({v.x * k, v.y * k, 0});
                } else if (m_isRotatable) {
                    engine::Vec3 e = n->localEulerAngles();
                    // Spin follows distance, not time: 720 degrees per unit travelled. A step of
                    // 0.1 facing Right turns by -72 degrees, facing Left by 72.
                    e.z += s * -float(int(currentDirection)) * 720.0f;
                    n->setLocalEulerAngles(e);
                }
            }
        }
        co_await engine::nextTick();
    }
}

void MovingObject2D::jump(engine::Vec2 jumpVelocity, float arriveYPos, std::function<void()> arriveAction) {
    stopJump();
    m_arriveActionForJump = std::move(arriveAction);
    m_currentJumpVelocity = jumpVelocity;
    m_arriveYPos = arriveYPos;
    if (isActiveAndEnabled()) m_jumpRoutine = startRoutine(jumpRoutine());
}

engine::Routine MovingObject2D::jumpRoutine() {
    // Downward speed gathered so far, kept apart from m_currentJumpVelocity so that the damping
    // below does not slow the fall.
    float g = 0;
    isJumping = true;
    for (;;) {
        if (!GameManager::isPause) {
            const float dt = GameManager::deltaTime();
            g += m_gravity * dt;
            const engine::Vec2 u = m_currentJumpVelocity;
            // Clamped to 1 so that a long frame stops the push instead of reversing it. At dt 0.02
            // the factor is 0.1, and a velocity of 10 becomes 9 for the next step.
            const float f = std::clamp(dt * 5.0f, 0.0f, 1.0f);
            m_currentJumpVelocity = {u.x - u.x * f, u.y - u.y * f};
            engine::Vec3 p = currentPosition();
            engine::Vec3 next{p.x + u.x * dt, p.y + u.y * dt - g * dt, p.z};
            writePosition(next);
            calculateVelocity(false);
            // Requires falling as well, so a jump that starts below its landing height can rise
            // first.
            if (next.y <= m_arriveYPos && velocity.y <= 0) {
                if (m_arriveActionForJump) {
                    auto action = m_arriveActionForJump;
                    action();
                }
                // Read again because the callback may have moved the object. The landing height
                // has to be written before stopJump, which resets m_arriveYPos to 0.
                engine::Vec3 q = currentPosition();
                writePosition({q.x, m_arriveYPos, q.z});
                stopJump();
                co_return;
            }
        }
        co_await engine::nextTick();
    }
}

// Leaves m_arriveActionForJump in place; jump overwrites it right after calling this.
void MovingObject2D::stopJump() {
    stopRoutine(m_jumpRoutine);
    isJumping = false;
    m_arriveYPos = 0;
    m_currentJumpVelocity = {};
}

void MovingObject2D::stopMove() {
    isMoving = false;
    m_originDistance = 0;
    stopRoutine(m_moveRoutine);
    m_arriveAction = nullptr;
    m_targetTransform.reset();
    m_moveTargetPosition = {};
}

void MovingObject2D::setLookAtTarget(bool on) {
    m_isLookAtTarget = on;
    if (on) m_isRotatable = false;
}

void MovingObject2D::setRotatable(bool on) {
    m_isRotatable = on;
    if (on) m_isLookAtTarget = false;
}

void MovingObject2D::setParabolic(bool on, float parabolicMultiply) {
    m_isParabolic = on;
    m_parabolicMultiply = parabolicMultiply;
}

void MovingObject2D::setDirection(Direction d) {
    currentDirection = d;
    engine::Node* n = cachedTransform();
    if (!n) return;
    engine::Vec3 s = n->localScale();
    // Taking the absolute value first makes repeated calls harmless: a scale of 0.5 or -0.5
    // becomes -0.5 for Left and 0.5 otherwise.
    const float x = d == Direction::Left ? -std::fabs(s.x) : std::fabs(s.x);
    n->setLocalScale(x, s.y, 1);
}

// Points with the same x count as Left.
MovingObject2D::Direction MovingObject2D::calculateDirection(engine::Vec2 startPosition,
                                                             engine::Vec2 targetPosition) {
    return normalized(targetPosition - startPosition).x > 0 ? Direction::Right : Direction::Left;
}

void MovingObject2D::calculateVelocity(bool isSyncPrevPosition) {
    const engine::Vec3 p = currentPosition();
    if (!m_prevPosition) m_prevPosition = p;
    const float dt = GameManager::deltaTime();
    // With a zero dt the last velocity stays, which avoids a division by zero.
    if (dt > 0) velocity = (p - *m_prevPosition) * (1.0f / dt);
    // The routines pass false, so several measurements in one tick share the same starting point;
    // lateTick passes true and moves it on.
    if (isSyncPrevPosition) m_prevPosition = p;
}

void MovingObject2D::lateTick() {
    calculateVelocity(true);
}
