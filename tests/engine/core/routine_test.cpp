#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Node;

// Counts its steps; each step is one co_await.
class Stepper : public engine::Behaviour {
public:
    int steps = 0;
    bool finished = false;
    engine::Routine count(int n) {
        for (int i = 0; i < n; ++i) {
            ++steps;
            co_await engine::nextTick();
        }
        finished = true;
    }
};

class Op : public engine::AsyncOperation {
public:
    bool done = false;
    bool isDone() const override { return done; }
};

class RoutineTest : public ::testing::Test {
protected:
    void TearDown() override { engine::world().clear(); }
};

TEST_F(RoutineTest, FirstStepInsideStartThenOncePerTick) {
    auto* s = Node::create("n")->addComponent<Stepper>();
    engine::RoutineHandle h = s->startRoutine(s->count(3));
    EXPECT_EQ(s->steps, 1);
    EXPECT_TRUE(h.isRunning());
    engine::world().tick();
    EXPECT_EQ(s->steps, 2);
    engine::world().tick();
    engine::world().tick();
    EXPECT_EQ(s->steps, 3);
    EXPECT_TRUE(s->finished);
    EXPECT_FALSE(h.isRunning());
}

TEST_F(RoutineTest, StartedDuringATickWaitsForTheNext) {
    struct Starter : Stepper {
        engine::RoutineHandle h;
        void tick() override {
            if (!h.id()) h = startRoutine(count(5));
        }
    };
    auto* s = Node::create("n")->addComponent<Starter>();
    engine::world().tick(); // first step in tick(); the routine phase of this tick skips it
    EXPECT_EQ(s->steps, 1);
    engine::world().tick();
    EXPECT_EQ(s->steps, 2);
}

TEST_F(RoutineTest, WaitsForAsyncOperation) {
    auto* s = Node::create("n")->addComponent<Stepper>();
    auto op = std::make_shared<Op>();
    int phase = 0;
    auto routine = [](std::shared_ptr<Op> o, int& p) -> engine::Routine {
        p = 1;
        co_await engine::nextTick();
        p = 2;
        co_await engine::waitFor(o);
        p = 3;
    };
    s->startRoutine(routine(op, phase));
    EXPECT_EQ(phase, 1);
    engine::world().tick();
    EXPECT_EQ(phase, 2);
    engine::world().tick();
    engine::world().tick();
    EXPECT_EQ(phase, 2);
    op->done = true;
    engine::world().tick();
    EXPECT_EQ(phase, 3);
}

TEST_F(RoutineTest, StopByHandleDeactivationAndDestruction) {
    Node* n = Node::create("n");
    auto* s = n->addComponent<Stepper>();
    engine::RoutineHandle a = s->startRoutine(s->count(100));
    engine::RoutineHandle b = s->startRoutine(s->count(100));
    a.stop();
    engine::world().tick();
    EXPECT_EQ(s->steps, 3); // two first steps + one resume of b
    EXPECT_TRUE(b.isRunning());

    n->setActive(false);
    EXPECT_FALSE(b.isRunning());
    n->setActive(true);
    engine::world().tick();
    EXPECT_EQ(s->steps, 3); // never resumes after reactivation

    // Inactive owners cannot start routines.
    n->setActive(false);
    {
        engine::LogCapture log;
        EXPECT_FALSE(s->startRoutine(s->count(1)).isRunning());
        EXPECT_EQ(log.lines().size(), 1u);
    }
    n->setActive(true);
    engine::RoutineHandle c = s->startRoutine(s->count(100));
    engine::destroy(n);
    engine::world().tick();
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(engine::world().routineCount(), 0u);
}

TEST_F(RoutineTest, RoutineThatStopsItselfOrItsOwner) {
    Node* n = Node::create("n");
    auto* s = n->addComponent<Stepper>();
    bool after = false;
    auto selfStop = [](Node* node, bool& reached) -> engine::Routine {
        co_await engine::nextTick();
        node->setActive(false); // stops this very routine while it runs
        co_await engine::nextTick();
        reached = true;
    };
    s->startRoutine(selfStop(n, after));
    engine::world().tick();
    n->setActive(true);
    engine::world().tick();
    engine::world().tick();
    EXPECT_FALSE(after);
    EXPECT_EQ(engine::world().routineCount(), 0u);
}

TEST_F(RoutineTest, AwakeMayStartARoutine) {
    struct EarlyStarter : Stepper {
        void awake() override { startRoutine(count(3)); }
    };
    auto* s = Node::create("n")->addComponent<EarlyStarter>();
    EXPECT_EQ(s->steps, 1);
    engine::world().tick();
    EXPECT_EQ(s->steps, 2);
}

TEST_F(RoutineTest, StandaloneOwnerRunsAndStopsOnDestruction) {
    int steps = 0;
    auto loop = [](int& k) -> engine::Routine {
        for (;;) {
            ++k;
            co_await engine::nextTick();
        }
    };
    {
        Stepper standalone;
        standalone.startRoutine(loop(steps));
        engine::world().tick();
        EXPECT_EQ(steps, 2);
    }
    engine::world().tick();
    EXPECT_EQ(steps, 2);
}

} // namespace

// Routine slots are reused: a handle to a finished routine never names the one that took its place, and
// stopping routines of one behaviour leaves the others' alone.
TEST_F(RoutineTest, OldHandlesDoNotReachNewRoutines) {
    auto* a = Node::create("a")->addComponent<Stepper>();
    auto* b = Node::create("b")->addComponent<Stepper>();
    engine::RoutineHandle first = a->startRoutine(a->count(1));
    engine::world().tick(); // finishes; its slot is free again
    EXPECT_FALSE(first.isRunning());
    engine::RoutineHandle second = a->startRoutine(a->count(100));
    engine::RoutineHandle other = b->startRoutine(b->count(100));
    EXPECT_NE(first.id(), second.id());
    first.stop();
    EXPECT_TRUE(second.isRunning());
    a->stopAllRoutines();
    EXPECT_FALSE(second.isRunning());
    EXPECT_TRUE(other.isRunning());
    engine::destroy(b->node());
    engine::world().tick();
    EXPECT_FALSE(other.isRunning());
    EXPECT_EQ(engine::world().routineCount(), 0u);
}

// A node switched off and on again (taken from a pool) hears onEnable again and keeps none of its earlier
// routines; start() stays a one-off.
TEST_F(RoutineTest, ReusedFromAPoolStartsAfreshWithoutTheOldRoutines) {
    struct Pooled : Stepper {
        int enables = 0, starts = 0;
        void onEnable() override {
            ++enables;
            startRoutine(count(1000));
        }
        void start() override { ++starts; }
    };
    Node* pool = Node::create("pool");
    Node* field = Node::create("field");
    auto* unit = Node::create("unit", pool)->addComponent<Pooled>();
    engine::world().tick();
    engine::world().tick();
    EXPECT_EQ(unit->steps, 3); // the first step inside onEnable, then one per tick
    unit->node()->setActive(false);
    unit->node()->setParent(pool);
    EXPECT_EQ(engine::world().routineCount(), 0u);
    engine::world().tick();
    EXPECT_EQ(unit->steps, 3);
    unit->node()->setParent(field);
    unit->node()->setActive(true);
    engine::world().tick();
    EXPECT_EQ(unit->enables, 2);
    EXPECT_EQ(unit->starts, 1);
    EXPECT_EQ(engine::world().routineCount(), 1u);
    EXPECT_EQ(unit->steps, 5); // one routine only: its first step and one tick
}
