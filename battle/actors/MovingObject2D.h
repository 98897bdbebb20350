#pragma once

#include <functional>
#include <optional>

#include "battle/actors/LayeredObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"

// A general mover: to a point or after a followed object, straight or in an arch, jumps under gravity,
// and a measured velocity. Works on world positions, or on the anchored UI position when m_bUIObject
// is set. No battle object uses it; it is here for decorations and menus.
class MovingObject2D : public LayeredObject {
public:
    enum class Direction : int {
        None = -100,
        Left = -1,
        Right = 1,
    };

    Direction currentDirection = Direction::None;
    engine::Vec3 velocity{};
    // Lives on a UI canvas: positions are its anchored UI position (set in the scene, never by code).
    bool m_bUIObject = false;
    bool isMoving = false;
    std::function<void()> m_arriveAction;
    float m_speed = 0;
    engine::Vec2 m_moveTargetPosition{};
    engine::Handle<engine::Node> m_targetTransform;
    engine::Vec2 m_offset{};
    bool m_isLookAtTarget = false;
    bool m_isRotatable = false;
    bool m_isParabolic = false;
    float m_parabolicMultiply = 1.0f;
    bool m_isFixedDirection = false;
    float m_originDistance = 0;
    bool isJumping = false;
    engine::Vec2 m_currentJumpVelocity{};
    float m_arriveYPos = 0;
    float m_gravity = 9.8f;
    std::function<void()> m_arriveActionForJump;
    std::optional<engine::Vec3> m_prevPosition;

    void moveTo(engine::Vec2 targetPosition, float speed, std::function<void()> arriveAction = {});
    void moveTo(engine::Node* targetTransform, float speed, std::function<void()> arriveAction = {});
    void jump(engine::Vec2 velocity, float arriveYPos, std::function<void()> arriveAction = {});
    void stopJump();
    void stopMove();

    void setOffset(engine::Vec2 offset) { m_offset = offset; }
    // At most one of look-at and spin is on.
    void setLookAtTarget(bool on);
    void setRotatable(bool on);
    void setParabolic(bool on, float parabolicMultiply);
    void setFixedDirection(bool on) { m_isFixedDirection = on; }
    void setGrabity(float gravity) { m_gravity = gravity; }

    virtual void setDirection(Direction d);
    // -1 for Left, otherwise 1.
    float getDirection() const { return currentDirection == Direction::Left ? -1.0f : 1.0f; }
    Direction getDirectionEnum() const { return currentDirection; }
    // Right when the normalised horizontal part of target - start is above 0, else Left.
    static Direction calculateDirection(engine::Vec2 startPosition, engine::Vec2 targetPosition);
    // velocity = (position - previous) / dt; optionally the previous position catches up.
    void calculateVelocity(bool isSyncPrevPosition);

    void lateTick() override;

    // The position this mover works on (anchored UI position or world position).
    engine::Vec3 currentPosition();

private:
    void writePosition(engine::Vec3 p);
    engine::Routine moveRoutine();
    engine::Routine jumpRoutine();

    engine::RoutineHandle m_moveRoutine;
    engine::RoutineHandle m_jumpRoutine;
};
