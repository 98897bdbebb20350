/*
 * Checks two separate movers frame by frame. MovingObj2D takes its first step inside moveTo, runs
 * the rest as a routine on each tick and stops near its target without landing on it;
 * MovingObject2D snaps onto its target and reports arrival through a callback. Pausing, time scale
 * and node activity all act on the routine, so the tests set them before or between ticks and then
 * read position, speed and the moving flags. Depth is tied to world height in the same frames.
 */
#include <cmath>

#include "ActorFixture.h"
#include "battle/actors/LayeredObject.h"
#include "battle/actors/MovingObj2D.h"
#include "battle/actors/MovingObject2D.h"
#include "engine/ui/Canvas.h"

using Dir = MovingObj2D::Direction;

namespace {
// Reads the world position, not the local one.
float x(const ObjectBase* o) {
    return o->node()->position().x;
}
} // namespace

class MovementTest : public ActorTest {};

// A bounded move stops after the first step that began closer than 0.1, wherever that step ends, and is
// never placed on the target; a fast mover that steps over the 0.1 zone flies on.
TEST_F(MovementTest, BoundedMoveStopsByTheTenthTestWithoutSnapping) {
    struct Case {
        float timeScale, speed, target;
        bool arrives;
    } cases[] = {{1, 0.5f, 1, true}, {2, 3.0f, 2, true}, {30, 6.0f, 10, false}};
    // In the last case one step is 6 * 30 / 60 = 3 units, so the mover stands at 0, 3, 6, 9 and 12
    // and never starts a step within 0.1 of 10.
    for (const Case& c : cases) {
        // Each case starts from an empty world, and the time scale is set before moveTo because
        // the first step already uses it.
        resetWorld();
        GameManager::timeScale = c.timeScale;
        auto* m = make<MovingObj2D>();
        m->moveTo({c.target, 0}, c.speed, false, 0);
        const float step = c.speed * kStep * c.timeScale;
        float before = x(m);
        // The arriving cases leave through m_isMoving; the one that flies past its target runs
        // into the cap of 2000 ticks.
        for (int i = 0; i < 2000 && m->m_isMoving; ++i) {
            before = x(m);
            tick();
        }
        SCOPED_TRACE(c.timeScale);
        EXPECT_EQ(m->m_bEndLife, c.arrives);
        if (c.arrives) {
            // The step that stopped it began within 0.1 and still moved by a full step.
            EXPECT_LT(std::fabs(c.target - before), 0.1f);
            EXPECT_NEAR(x(m), before + step, 1e-4f);
            EXPECT_NE(x(m), c.target);
            EXPECT_FALSE(m->isRoutineRunning());
        } else {
            EXPECT_GT(x(m), c.target + 1);
            EXPECT_TRUE(m->m_isMoving);
        }
    }
}

TEST_F(MovementTest, FirstStepRunsInsideTheCallAndAccelerationGrows) {
    auto* m = make<MovingObj2D>();
    m->moveTo({100, 0}, 1.0f, false, 2.0f);
    // First step at once: moved by the start speed, speed and acceleration already grown once.
    EXPECT_NEAR(x(m), 1.0f * kStep, 1e-6f);
    EXPECT_NEAR(m->m_speedMove, 1.0f + 2.0f * kStep, 1e-6f);
    EXPECT_NEAR(m->m_addSpeed, 2.0f * (1 + kStep), 1e-6f);
    tick();
    // Each step moves by the old speed, then raises the speed by the old acceleration, then the
    // acceleration by itself. The second step therefore moves at about 1.033, and x reaches (1 +
    // 1.033) / 60, about 0.034.
    const float v1 = 1.0f + 2.0f * kStep, a1 = 2.0f * (1 + kStep);
    EXPECT_NEAR(x(m), (1.0f + v1) * kStep, 1e-5f);
    EXPECT_NEAR(m->m_speedMove, v1 + a1 * kStep, 1e-5f);
    EXPECT_NEAR(m->m_addSpeed, a1 * (1 + kStep), 1e-5f);
}

TEST_F(MovementTest, PauseFreezesMovesAndPushesUntilResumed) {
    auto* mover = make<MovingObj2D>();
    auto* pushed = make<MovingObj2D>(0, 1);
    // Set before the calls, because moveTo would otherwise take its first step at once.
    GameManager::isPause = true;
    mover->moveTo({5, 0}, 2, false, 1);
    pushed->pushTo({1, 0}, 1, 0.5f);
    tick(30);
    EXPECT_EQ(x(mover), 0);
    EXPECT_EQ(x(pushed), 0);
    // Unchanged speeds show that a pause also holds back the growth of the move and the slow-down
    // of the push, not just the position.
    EXPECT_EQ(mover->m_speedMove, 2);
    EXPECT_EQ(pushed->m_speedMove, 1);
    GameManager::isPause = false;
    tick();
    EXPECT_GT(x(mover), 0);
    EXPECT_GT(x(pushed), 0);
}

TEST_F(MovementTest, EdgeMovesZeroDistanceZeroPushAndInactiveObject) {
    auto* still = make<MovingObj2D>(1, 1);
    // A width of 2 shows that turning flips only the sign of the scale and keeps its size.
    still->node()->setLocalScale(2, 1, 1);
    // The target is the current position, so the first step already begins within 0.1 and the move
    // is over when the call returns.
    still->moveTo({1, 1}, 3, false, 0);
    EXPECT_TRUE(still->m_bEndLife);
    EXPECT_FALSE(still->m_isMoving);
    EXPECT_EQ(still->node()->localScale().x, -2); // a zero direction faces left
    EXPECT_EQ(x(still), 1);

    auto* pushed = make<MovingObj2D>();
    pushed->pushTo({1, 0}, 0, 1);
    EXPECT_FALSE(pushed->m_isMoving);
    EXPECT_EQ(x(pushed), 0);

    auto* off = make<MovingObj2D>();
    // A routine cannot start on an inactive node, yet the target and m_isMoving are still set.
    // m_isMoving alone does not prove that anything is running.
    off->node()->setActive(false);
    off->moveTo({3, 0}, 1, false, 0);
    EXPECT_TRUE(off->m_isMoving);
    EXPECT_FALSE(off->isRoutineRunning());
    EXPECT_EQ(off->m_posTarget, (engine::Vec2{3, 0}));
}

TEST_F(MovementTest, PushSlowsDownFacesAgainstThePushAndEnds) {
    auto* m = make<MovingObj2D>();
    m->pushTo({-1, 0}, 1, 4.2f);
    EXPECT_EQ(m->node()->localScale().x, 1); // pushed left, faces right
    // Slowing from 1 at 4.2 per second takes about 0.24 s, or 15 ticks, so 60 leave ample room.
    tick(60);
    EXPECT_FALSE(m->m_isMoving);
    // Distance of a linear slow-down from 1 at 4.2 per second, stepped at 60 Hz.
    EXPECT_NEAR(x(m), -1.0f / (2 * 4.2f), 0.02f);
    // None keeps the current facing.
    m->setDirection(Dir::None);
    EXPECT_EQ(m->node()->localScale().x, 1);
}

TEST_F(MovementTest, DeactivatingEndsTheRoutine) {
    auto* m = make<MovingObj2D>();
    m->moveTo({10, 0}, 1, true, 0);
    m->node()->setActive(false);
    // Switching the node back on does not resume the move; a new call is needed, although
    // m_isMoving still reads true.
    m->node()->setActive(true);
    const float at = x(m);
    tick(10);
    EXPECT_EQ(x(m), at);
    EXPECT_TRUE(m->m_isMoving);
}

TEST_F(MovementTest, DepthFollowsHeightSoLowerObjectsDrawInFront) {
    auto* a = make<MovingObj2D>(0, 1);
    auto* b = make<LayeredObject>(0, 0.5f);
    tick();
    EXPECT_GT(a->node()->position().z, b->node()->position().z);
    a->moveTo({0, -3}, 30, false, 0);
    tick(20);
    EXPECT_EQ(a->node()->position().z, a->node()->position().y);
    EXPECT_LT(a->node()->position().z, b->node()->position().z);
    // Under a moved parent the world depth still equals the world height.
    engine::Node* parent = engine::Node::create("parent");
    // With the parent raised by 2, local and world height differ, so a depth copied from the local
    // height would fail the check below.
    parent->setLocalPosition(0, 2, 0);
    b->node()->setParent(parent);
    tick();
    EXPECT_NEAR(b->node()->position().z, b->node()->position().y, 1e-5f);
}

TEST_F(MovementTest, GeneralMoverArrivesFollowsAndLands) {
    auto* m = make<MovingObject2D>();
    int arrived = 0;
    m->moveTo(engine::Vec2{1, 0}, 3, [&] { ++arrived; });
    tick(30);
    EXPECT_EQ(arrived, 1);
    EXPECT_FALSE(m->isMoving);
    EXPECT_EQ(m->node()->position().x, 1); // this mover does snap onto its target
    EXPECT_EQ(m->currentDirection, MovingObject2D::Direction::Right);

    engine::Node* target = engine::Node::create("target");
    target->setLocalPosition(-2, 0, 0);
    m->moveTo(target, 2, [&] { ++arrived; });
    tick(20);
    // The target moves while the mover is on its way. Arriving at the new place shows that the
    // node is followed, not the position it had at the call.
    target->setLocalPosition(-2, 2, 0);
    tick(120);
    EXPECT_EQ(arrived, 2);
    EXPECT_EQ(m->node()->position().x, -2);
    EXPECT_EQ(m->node()->position().y, 2);

    int landed = 0;
    // The jump starts at height 2 and comes down to 0, the second argument, not to the height it
    // left from.
    m->jump({1, 4}, 0, [&] { ++landed; });
    tick(5);
    EXPECT_TRUE(m->isJumping);
    EXPECT_GT(m->node()->position().y, 2);
    tick(300);
    EXPECT_EQ(landed, 1);
    EXPECT_EQ(m->node()->position().y, 0);
    EXPECT_FALSE(m->isJumping);
}

TEST_F(MovementTest, GeneralMoverArchPeaksHalfWayAndUiObjectsMoveTheirRectangle) {
    auto* arch = make<MovingObject2D>();
    arch->setParabolic(true, 1);
    arch->moveTo(engine::Vec2{4, 0}, 2);
    float peak = 0;
    for (int i = 0; i < 200 && arch->isMoving; ++i) {
        tick();
        peak = std::max(peak, arch->node()->position().y);
    }
    // The product is 0.3. The height is sampled once per tick and may miss the exact top, hence
    // the tolerance.
    EXPECT_NEAR(peak, 1 * 2 * 0.15f * 4 / 4, 0.01f);
    EXPECT_EQ(arch->node()->position().y, 0);

    auto* ui = make<MovingObject2D>();
    ui->node()->addComponent<engine::UiRect>();
    // With this flag the mover writes the anchored position of the rectangle and leaves the node's
    // own position at 0.
    ui->m_bUIObject = true;
    ui->moveTo(engine::Vec2{100, 50}, 400);
    tick(60);
    EXPECT_EQ(ui->getComponent<engine::UiRect>()->anchoredPosition, (engine::Vec2{100, 50}));
    EXPECT_EQ(ui->node()->localPosition().x, 0);

    arch->setLookAtTarget(true);
    // Turning on rotation clears the look-at setting made just before, so the later call wins
    // here.
    arch->setRotatable(true);
    EXPECT_FALSE(arch->m_isLookAtTarget);
}
