#pragma once

#include <cstdint>

#include "battle/actors/LayeredObject.h"
#include "engine/core/Math.h"

// The battlefield mover of units, missiles and pickups: a straight move towards a point (optionally
// endless, optionally accelerating) or a push along a direction that slows down until it stops. Both run
// on the game clock (GameManager::deltaTime) as a per-frame routine: the first step runs inside the call
// that starts it, later steps once per frame after the ticks; nothing moves while the game is paused.
// Deactivating the object ends the routine.
class MovingObj2D : public LayeredObject {
public:
    enum class Direction : int {
        None = -100,
        Left = -1,
        Right = 1,
    };

    // Distance to m_posTarget at the start of the latest move step.
    float m_distance = 0;
    bool m_isMoving = false;
    // Walking direction: set by the unit's setMove only, read by its wall rules.
    Direction m_direction = Direction::None;
    // World units per second.
    float m_speedMove = 0;
    // A move's acceleration (itself growing every frame), or a push's deceleration.
    float m_addSpeed = 0;
    bool m_bEndlessMove = false;
    // A bounded move has arrived (within 0.1 at the start of a step); cleared when a move or push starts.
    bool m_bEndLife = false;
    // Unit length for a move, as given for a push.
    engine::Vec2 m_dir{};
    engine::Vec2 m_posTarget{};
    // Spin about the depth axis while moving.
    bool m_bRotation = false;

    // Straight move towards targetPosition. The direction is fixed at the start; the object is never
    // snapped onto the target. An inactive object keeps the new values but does not move.
    void moveTo(engine::Vec2 targetPosition, float speed, bool bEndless, float addSpeed);
    // Slides along dir (not normalised) at speed, losing `reduce` per second, facing against the push.
    void pushTo(engine::Vec2 dir, float speed, float reduce);
    // Ends any move or push; m_bEndLife is left as it is.
    void stopMove();
    // Faces left or right by the sign of the horizontal scale (None faces right).
    virtual void setDirection(Direction targetDirection);
    // Faces along m_dir, or against it when reversed; a zero direction faces left.
    void updateDirectByDir(bool bReverse);

    // A move or push routine is running (not merely flagged by m_isMoving).
    bool isRoutineRunning() const { return m_routine != RoutineKind::None; }

    void lateTick() override;
    void onDisable() override;

private:
    enum class RoutineKind : uint8_t {
        None,
        Move,
        Push,
    };
    void startRoutine(RoutineKind kind);
    void stepMove();
    void stepPush();

    RoutineKind m_routine = RoutineKind::None;
    // The frame in which the routine began: its next step comes in the frame after.
    int64_t m_routineFrame = -1;
};
