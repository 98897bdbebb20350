/*
 * Plays tweens and sequences by ticking the world in fixed steps of 1/60 s, then compares node
 * transforms, plain floats, callbacks and handles with values worked out from the elapsed time.
 * Tweens are made from a target and an end value, and advance only when the world ticks, so each
 * test sets up its nodes first and then counts ticks. The tween manager and the world are shared
 * by all the tests, so the fixture empties both after each one. The last test also checks that
 * handles to finished or killed tweens cannot affect newer ones.
 */
#include "engine/core/Tween.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

using engine::Node;

constexpr float kStep = 1.0f / 60.0f;

void ticks(int n) {
    for (int i = 0; i < n; ++i) engine::world().tick(kStep);
}

class TweenTest : public ::testing::Test {
protected:
    // Tweens are killed first, so the tick moves nothing and no tween is left aiming at a node
    // that `clear` removes.
    void TearDown() override {
        engine::tweens().killAll();
        engine::world().tick();
        engine::world().clear();
    }
};

TEST_F(TweenTest, AppendedScalesRunInTurnAndComplete) {
    Node* n = Node::create("popup");
    n->setLocalScale(0.5f, 0.5f);
    int done = 0;
    auto seq = engine::sequence()
                   .append(engine::scaleTo(n, 1.07f, 0.1f))
                   .append(engine::scaleTo(n, 1.0f, 0.12f))
                   .onComplete([&] { ++done; });
    // Appended parts add up: 0.1 + 0.12 = 0.22 s.
    EXPECT_FLOAT_EQ(seq.duration(), 0.22f);
    ticks(6); // 0.1 s
    EXPECT_NEAR(n->localScale().x, 1.07f, 1e-4);
    // 14 ticks make about 0.233 s, past the end at 0.22 s, so the scale must be exactly the end
    // value and the callback must have come once.
    ticks(8);
    EXPECT_FLOAT_EQ(n->localScale().x, 1.0f);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(seq.isActive());
}

TEST_F(TweenTest, RotationIsNumericAndRestartLoops) {
    Node* spinner = Node::create("spinner");
    auto t = engine::tween(engine::rotateLocalTo(spinner, {0, 0, -359}, 1.0f).setEase(engine::Ease::Linear))
                 .setLoops(-1, engine::LoopType::Restart);
    // Half of the one-second turn: -359 * 0.5 = -179.5. Turning by the shortest way would head for
    // +1 instead.
    ticks(30);
    EXPECT_NEAR(spinner->localEulerAngles().z, -179.5f, 0.1f); // the long way, not +1
    ticks(30);
    // The 60 ticks before this finish one pass. A restart begins again from 0, so 15 more ticks
    // give a quarter of the turn, -89.75.
    ticks(15);
    EXPECT_NEAR(spinner->localEulerAngles().z, -359.0f * 0.25f, 0.1f);
    EXPECT_TRUE(t.isActive());
    t.kill();
    const float at = spinner->localEulerAngles().z;
    ticks(10);
    EXPECT_EQ(spinner->localEulerAngles().z, at); // stopped where it stands
}

TEST_F(TweenTest, YoyoForeverBobsBetweenEnds) {
    Node* hero = Node::create("hero");
    hero->setLocalPosition(0, 1, 0);
    // The handle is not kept; the sequence plays on without it.
    engine::sequence()
        .append(engine::moveLocalYTo(hero, 1 - 0.16f, 0.5f))
        .setLoops(-1, engine::LoopType::Yoyo);
    ticks(30);
    EXPECT_NEAR(hero->localPosition().y, 0.84f, 1e-4);
    // The second pass runs backwards, from 0.84 up to the start at 1.0. The 15 ticks after it show
    // a third pass going down again.
    ticks(30);
    EXPECT_NEAR(hero->localPosition().y, 1.0f, 1e-4);
    ticks(15);
    EXPECT_LT(hero->localPosition().y, 1.0f);
}

TEST_F(TweenTest, JoinInsertAndKillDropsCallback) {
    Node* a = Node::create("a");
    Node* b = Node::create("b");
    float alpha = 1;
    auto seq = engine::sequence()
                   .append(engine::moveLocalYTo(a, 0.14f, 0.2f))
                   .append(engine::moveLocalYTo(a, 0.0f, 0.2f))
                   .insert(0.2f, engine::floatTo(
                                     b, [&] { return alpha; }, [&](float v) { alpha = v; }, 0.0f, 1.5f)
                                     .setEase(engine::Ease::Linear))
                   .join(engine::scaleTo(b, 2.0f, 0.1f));
    // The two moves end at 0.4 s. The fade runs from 0.2 to 1.7 s and sets the length; the joined
    // scale starts with the fade, not after the moves, and ends at 0.3 s.
    EXPECT_FLOAT_EQ(seq.duration(), 1.7f);
    ticks(12); // 0.2 s: the fade starts now
    EXPECT_NEAR(alpha, 1.0f, 1e-3);
    ticks(6); // joined scale ran with the inserted fade
    EXPECT_NEAR(b->localScale().x, 2.0f, 1e-4);
    EXPECT_NEAR(alpha, 1.0f - 0.1f / 1.5f, 1e-3);
    bool called = false;
    seq.onComplete([&] { called = true; });
    seq.kill();
    // 2 s would take the sequence past its end at 1.7 s, had it not been killed. The fade stays
    // near 0.933, where it stood.
    ticks(120);
    EXPECT_FALSE(called);
    EXPECT_GT(alpha, 0.5f);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndCallsBack) {
    struct Case {
        int loops;
        engine::LoopType type;
        float end;
    };
    // An even number of yoyo passes ends back at the start.
    const Case cases[] = {{1, engine::LoopType::Restart, 2.0f},
                          {3, engine::LoopType::Restart, 2.0f},
                          {2, engine::LoopType::Yoyo, 1.0f},
                          {3, engine::LoopType::Yoyo, 2.0f}};
    for (const Case& c : cases) {
        Node* n = Node::create("n");
        bool called = false;
        auto t = engine::tween(engine::moveLocalXTo(n, 2.0f, 1.0f)).setLoops(c.loops, c.type).onComplete([&] {
            called = true;
        });
        // Moved after the tween is made but before its first tick: the start value is read when
        // the tween begins to play, so two yoyo passes end at 1, not at 0.
        n->setLocalPosition(1, 0, 0);
        ticks(3);
        t.complete();
        EXPECT_TRUE(called);
        EXPECT_NEAR(n->localPosition().x, c.end, 1e-5) << c.loops;
        EXPECT_FALSE(t.isActive());
    }
}

TEST_F(TweenTest, DestroyedTargetIsLeftAlone) {
    Node* n = Node::create("n");
    auto t = engine::tween(engine::scaleTo(n, 3.0f, 0.5f));
    // 3 of the tween's 30 ticks, so the target goes while the tween is still playing.
    ticks(3);
    engine::destroy(n);
    ticks(60); // must not touch freed memory (the sanitizer build checks)
    EXPECT_FALSE(t.isActive());
}

TEST_F(TweenTest, RunsOnUnscaledTimeWithIntervalsAndFiniteLoops) {
    Node* n = Node::create("n");
    int done = 0;
    engine::sequence()
        .append(engine::scaleTo(n, 0.92f, 0.32f))
        .appendInterval(0.18f)
        .setLoops(2, engine::LoopType::Restart)
        .onComplete([&] { ++done; });
    // One pass takes 0.32 + 0.18 = 0.5 s, two take 60 ticks. Checking at 59 and 61 leaves room for
    // rounding in the summed steps.
    ticks(59);
    EXPECT_EQ(done, 0);
    ticks(2);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(n->localScale().x, 0.92f, 1e-4);
}

} // namespace

// A node going back to a pool takes its tweens with it: by target, or for a whole subtree (its children
// and components included); tweens of other nodes play on. Slots of finished tweens are reused, and an
// old handle never reaches the tween that took its place.
TEST_F(TweenTest, KillByTargetAndSubtreeAndOldHandles) {
    struct Fade : engine::Behaviour {
        float alpha = 1;
    };
    Node* unit = Node::create("unit");
    Node* bar = Node::create("bar", unit);
    Node* other = Node::create("other");
    auto* fade = bar->addComponent<Fade>();
    int completions = 0;
    auto onUnit = engine::tween(engine::moveLocalXTo(unit, 5, 1)).onComplete([&] { ++completions; });
    auto onBar = engine::tween(engine::scaleTo(bar, 2, 1));
    auto onFade = engine::tween(engine::floatTo(
        fade, [fade] { return fade->alpha; }, [fade](float a) { fade->alpha = a; }, 0, 1));
    auto onOther = engine::tween(engine::moveLocalXTo(other, 5, 1));
    ticks(3);
    // Matches the exact target: the fade aims at a component on `bar`, not at the node itself, so
    // it plays on.
    engine::killTweensOf(bar);
    EXPECT_FALSE(onBar.isActive());
    EXPECT_TRUE(onUnit.isActive());
    EXPECT_TRUE(onFade.isActive());
    engine::killTweensOfTree(unit);
    EXPECT_FALSE(onUnit.isActive());
    EXPECT_FALSE(onFade.isActive());
    EXPECT_TRUE(onOther.isActive());
    const float x = unit->localPosition().x, a = fade->alpha;
    // 73 ticks in all, more than the one second each tween lasts: the killed ones stay put without
    // completing, and the other node arrives at 5.
    ticks(70);
    EXPECT_EQ(unit->localPosition().x, x);
    EXPECT_EQ(fade->alpha, a);
    EXPECT_EQ(completions, 0);
    EXPECT_FLOAT_EQ(other->localPosition().x, 5);

    // The freed slots go to new tweens; the old handles stay dead.
    auto fresh = engine::tween(engine::moveLocalXTo(other, 0, 1));
    EXPECT_TRUE(fresh.isActive());
    // Both calls go through stale handles and must do nothing, even if `fresh` now sits in one of
    // their slots.
    onUnit.kill();
    onBar.complete();
    EXPECT_TRUE(fresh.isActive());
    EXPECT_EQ(engine::tweens().activeCount(), 1u);
}
