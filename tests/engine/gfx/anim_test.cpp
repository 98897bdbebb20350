#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/particles/ParticleEmitter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace engine;

namespace {

struct Listener : Behaviour, AnimationEventListener {
    std::vector<std::string> events;
    void onAnimationEvent(std::string_view name) override { events.emplace_back(name); }
};

AnimClip clip(const char* name, float duration, bool loop, std::vector<AnimEvent> events,
              const char* next = "") {
    AnimClip c;
    c.name = name;
    c.duration = duration;
    c.loop = loop;
    c.events = std::move(events);
    c.next = next;
    return c;
}

class Animation : public ::testing::Test {
protected:
    void TearDown() override { world().clear(); }
};

} // namespace

TEST_F(Animation, StateEventsRestartAndNextState) {
    Node* n = Node::create("unit");
    auto* listener = n->addComponent<Listener>();
    auto* anim = n->addComponent<Animator>();
    anim->states.push_back(clip("idle", 1.0f, true, {{0.5f, "callBackIdleEnd"}}));
    anim->states.push_back(clip("attack1", 0.5f, false,
                                {{0.2f, "callBackAttackHaveMissile"}, {0.5f, "callBackAttackEnd"}}, "idle"));
    anim->states.push_back(clip("dead", 0.3f, false, {{0.3f, "callBackDieEnd"}}));

    EXPECT_FALSE(anim->play("fly"));
    ASSERT_TRUE(anim->play("attack1"));
    anim->advance(0.15f);
    EXPECT_TRUE(listener->events.empty());
    anim->advance(0.1f); // 0.25: the missile event
    ASSERT_EQ(listener->events, (std::vector<std::string>{"callBackAttackHaveMissile"}));
    ASSERT_TRUE(anim->play("attack1")); // replayed: starts again from 0
    EXPECT_FLOAT_EQ(anim->stateTime(), 0);
    anim->advance(0.3f);
    anim->advance(0.3f); // past the end: end event, then the next state
    EXPECT_EQ(listener->events, (std::vector<std::string>{"callBackAttackHaveMissile",
                                                          "callBackAttackHaveMissile", "callBackAttackEnd"}));
    EXPECT_EQ(anim->currentState(), "idle");

    // Looping: the event comes once per cycle, also when one step spans several cycles.
    listener->events.clear();
    anim->advance(0.6f);
    anim->advance(2.0f);
    EXPECT_EQ(listener->events.size(), 3u);

    // The frame loop drives animators on the engine frame time.
    listener->events.clear();
    anim->play("dead");
    for (int i = 0; i < 20; ++i) world().tick(1.0f / 60);
    EXPECT_EQ(listener->events, (std::vector<std::string>{"callBackDieEnd"}));
    EXPECT_EQ(anim->currentState(), "dead"); // holds the last pose
}

TEST_F(Animation, KeyPosesMoveChildNodes) {
    Node* n = Node::create("unit");
    Node* arm = Node::create("arm", Node::create("body", n));
    auto* anim = n->addComponent<Animator>();
    AnimClip swing = clip("attack1", 1.0f, false, {});
    AnimTrack t;
    t.path = "body/arm";
    t.keys = {{0, Vec2{0, 0}, 0.0f, std::nullopt}, {1, Vec2{2, 4}, -90.0f, std::nullopt}};
    swing.tracks.push_back(t);
    anim->states.push_back(swing);
    anim->play("attack1");
    anim->advance(0.25f);
    EXPECT_NEAR(arm->localPosition().x, 0.5f, 1e-5);
    EXPECT_NEAR(arm->localPosition().y, 1.0f, 1e-5);
    EXPECT_NEAR(arm->localEulerAngles().z, -22.5f, 1e-4);
}

// A pose goes to whatever node sits at the track's path now: the kept node is dropped once it is renamed,
// moved elsewhere or destroyed, and a replacement at the path is posed instead.
TEST_F(Animation, KeyPosesFollowTheNodeAtThePath) {
    Node* n = Node::create("unit");
    Node* body = Node::create("body", n);
    Node* arm = Node::create("arm", body);
    auto* anim = n->addComponent<Animator>();
    AnimClip hold = clip("hold", 1.0f, true, {});
    AnimTrack t;
    t.path = "body/arm";
    t.keys = {{0, Vec2{3, 0}, std::nullopt, std::nullopt}};
    hold.tracks.push_back(t);
    anim->states.push_back(hold);
    anim->play("hold");
    ASSERT_EQ(arm->localPosition().x, 3.0f);

    struct Case {
        const char* name;
        std::function<void(Node*)> leave; // takes the posed arm off the path
    } cases[] = {
        {"renamed", [](Node* a) { a->setName("oldArm"); }},
        {"moved under the root", [n](Node* a) { a->setParent(n, false); }},
        {"destroyed", [](Node* a) { destroy(a); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Handle<Node> old = arm;
        c.leave(arm);
        world().tick(); // a destroyed node goes at the end of the tick
        if (Node* o = old.get()) o->setLocalPosition(0, 0);
        arm = Node::create("arm", body);
        anim->advance(0.1f);
        EXPECT_EQ(arm->localPosition().x, 3.0f);
        if (Node* o = old.get()) {
            EXPECT_EQ(o->localPosition().x, 0.0f) << "the old node is left alone";
        }
    }
    // A part between the root and the posed node renamed: the path now leads elsewhere.
    body->setName("oldBody");
    arm->setLocalPosition(0, 0);
    Node* newArm = Node::create("arm", Node::create("body", n));
    anim->advance(0.1f);
    EXPECT_EQ(newArm->localPosition().x, 3.0f);
    EXPECT_EQ(arm->localPosition().x, 0.0f);
}

TEST_F(Animation, ClipPlayerStopsOthersAndLoops) {
    Node* n = Node::create("hero");
    auto* listener = n->addComponent<Listener>();
    auto* clips = n->addComponent<ClipPlayer>();
    clips->clips.push_back(clip("Idle_0195", 1.0f, true, {}));
    clips->clips.push_back(
        clip("Atk_0195", 0.4f, true, {{0.1f, "callBackAttackHaveMissile"}, {0.4f, "callBackAttackEnd"}}));
    clips->play("Idle_0195");
    EXPECT_TRUE(clips->isPlaying("Idle_0195"));
    clips->play("Atk_0195");
    EXPECT_FALSE(clips->isPlaying("Idle_0195"));
    EXPECT_TRUE(clips->isPlaying("Atk_0195"));
    for (int i = 0; i < 12; ++i) clips->advance(0.07f); // two cycles of the attack and a bit
    EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "callBackAttackEnd"), 2);
    EXPECT_EQ(std::count(listener->events.begin(), listener->events.end(), "callBackAttackHaveMissile"), 2);
    EXPECT_TRUE(clips->isPlaying("Atk_0195"));
}

// Without motion (runs that never draw) emitters live and die on the very ticks they do with motion:
// bursts, rates, loops, the particle cap, frames of another length and paused frames, stopping, and a
// steady stream that keeps going long after its first particles died.
TEST_F(Animation, EmittersWithoutMotionLiveAndDieOnTheSameTicks) {
    struct Kind {
        int burst;
        float rate, duration;
        bool loop;
        int maxParticles;
    };
    const Kind kinds[] = {{12, 0, 0.2f, false, 1000},
                          {0, 90, 0.5f, false, 1000},
                          {5, 40, 0.3f, true, 1000},
                          {30, 200, 0.4f, true, 25},
                          {0, 3000, 1.0f, true, 100000}};
    auto run = [&](bool lifetimesOnly) {
        ParticleEmitter::setLifetimesOnly(lifetimesOnly);
        CosmeticRandom::seed(11);
        std::vector<ParticleEmitter*> emitters;
        for (const Kind& k : kinds) {
            auto* e = Node::create("fx")->addComponent<ParticleEmitter>();
            e->burst = k.burst;
            e->rate = k.rate;
            e->duration = k.duration;
            e->loop = k.loop;
            e->maxParticles = k.maxParticles;
            e->lifetimeMin = 0.05f;
            e->lifetimeMax = 0.6f;
            emitters.push_back(e);
        }
        std::vector<size_t> trail;
        for (int i = 0; i < 240; ++i) {
            // Normal, doubled and paused frames, as the game clock gives them.
            const float dt = i % 50 < 30 ? 1.0f / 60 : i % 50 < 40 ? 2.0f / 60 : 0.0f;
            if (i == 100) emitters[2]->stop();
            if (i == 150) emitters[2]->play();
            if (i == 200) emitters[3]->stop(true);
            for (ParticleEmitter* e : emitters) {
                e->advance(dt);
                trail.push_back(e->particleCount() * 2 + (e->isPlaying() ? 1 : 0));
            }
        }
        ParticleEmitter::setLifetimesOnly(false);
        return trail;
    };
    const std::vector<size_t> moving = run(false);
    EXPECT_EQ(run(true), moving);
    EXPECT_NE(std::count_if(moving.begin(), moving.end(), [](size_t v) { return v / 2 == 25; }), 0)
        << "the capped emitter reaches its cap";
}

TEST_F(Animation, EmitterBurstsFinishesAndReplaysTheSameUnderASeed) {
    auto run = [](uint64_t seed) {
        CosmeticRandom::seed(seed);
        Node* n = Node::create("fx");
        auto* e = n->addComponent<ParticleEmitter>(); // plays when it comes alive
        e->burst = 12;
        e->gravity = 5;
        e->duration = 0.2f;
        e->lifetimeMin = e->lifetimeMax = 0.5f;
        e->stop(true);
        e->play();
        EXPECT_TRUE(e->isPlaying());
        EXPECT_EQ(e->particleCount(), 12u);
        std::vector<float> trail;
        for (int i = 0; i < 20; ++i) {
            e->advance(0.05f);
            trail.push_back(float(e->particleCount()));
        }
        EXPECT_FALSE(e->isPlaying()); // finite: over once its particles are gone
        EXPECT_EQ(e->particleCount(), 0u);
        return trail;
    };
    EXPECT_EQ(run(3), run(3));

    Node* n = Node::create("flash");
    auto* e = n->addComponent<ParticleEmitter>();
    e->loop = true;
    e->rate = 100;
    e->burst = 0;
    e->stop(true);
    e->play();
    for (int i = 0; i < 6; ++i) world().tick(0.1f);
    EXPECT_TRUE(e->isPlaying());
    EXPECT_GT(e->particleCount(), 20u);
    e->stop();
    EXPECT_FALSE(e->isPlaying());
    EXPECT_TRUE(e->isAlive()); // what is out fades as usual
    n->setActive(false);
    EXPECT_EQ(e->particleCount(), 0u);
}
