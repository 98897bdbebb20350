// The per-frame drawing, contact, animation and particle work allocates nothing once warmed up. This
// binary counts every operator new.
#include "engine/anim/Animator.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/Widgets.h"

#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(SteadyFrames, AllocateNothing) {
    ASSERT_EQ(startPlatformServices(true), "");
    Bitmap dot(8, 8, {255, 255, 255, 255});
    SpriteRef sprite = makeSprite("dot", dot);
    std::vector<Node*> movers;
    for (int i = 0; i < 200; ++i) {
        Node* n = Node::create("unit");
        n->setLocalPosition(float(i % 20) * 0.3f - 3, float(i / 20) * 0.5f - 2, 0);
        n->addComponent<SpriteRenderer>()->setSprite(sprite);
        n->addComponent<CircleCollider>()->radius = 0.2f;
        movers.push_back(n);
    }
    Node* fx = Node::create("fx");
    auto* emitter = fx->addComponent<ParticleEmitter>();
    emitter->loop = true;
    emitter->rate = 200;
    emitter->maxParticles = 300;
    auto* anim = fx->addComponent<Animator>();
    AnimClip idle;
    idle.name = "idle";
    idle.loop = true;
    idle.events.push_back({0.5f, "callBackIdleEnd"});
    anim->states.push_back(idle);
    anim->play("idle");
    Node* canvas = Node::create("Canvas");
    canvas->addComponent<Canvas>();
    for (int i = 0; i < 20; ++i) {
        Node* l = Node::create("label", canvas);
        l->addComponent<UiRect>()->anchoredPosition = {0, float(i * 30)};
        l->addComponent<Text>()->setText("Coin 1,000 코인");
        l->addComponent<Image>()->setFillAmount(0.5f);
    }
    SceneRenderer& r = SceneRenderer::instance();
    // The window's way without a GPU, at 1.5 times the canvas: the blitter draws the frame scaled.
    auto window = SdlRenderDevice::offscreen(kReferenceWidth * 3 / 2, kReferenceHeight * 3 / 2,
                                             kReferenceWidth, kReferenceHeight);
    ASSERT_TRUE(window->ok() && window->drawsWithFrameBlitter());
    auto frame = [&](int f) {
        for (size_t i = 0; i < movers.size(); ++i) {
            Vec3 p = movers[i]->localPosition();
            movers[i]->setLocalPosition(p.x + ((f / 30) % 2 ? 0.01f : -0.01f), p.y, p.z);
        }
        ContactWorld::instance().step();
        advanceAnimations(1.0f / 60);
        ParticleEmitter::advanceAll(1.0f / 60);
        EventSystem::process();
        r.collect();
        r.software().beginFrame(kReferenceWidth, kReferenceHeight, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(r.software());
        window->beginFrame(kReferenceWidth, kReferenceHeight, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(*window);
        window->endFrame();
    };
    for (int f = 0; f < 120; ++f) frame(f); // warm up: buffers reach their size
    const long before = allocationCount();
    ASSERT_GT(before, 0); // the counter sees the set-up's allocations
    for (int f = 120; f < 180; ++f) frame(f);
    EXPECT_EQ(allocationCount() - before, 0);
    world().clear();
}

namespace {

// The address-sanitizer build gives nodes, behaviours and routine frames to the general allocator (so a use
// after free is caught), so there spawning from a pool allocates; everything else is checked the same.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MV_NO_POOLED_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define MV_NO_POOLED_MEMORY 1
#endif
#if defined(MV_NO_POOLED_MEMORY)
constexpr bool kPooledMemory = false;
#else
constexpr bool kPooledMemory = true;
#endif

// A battle object taken from a pool: each time it comes out it walks by a routine started in onEnable;
// the routine of its last outing is gone.
struct Walker : Behaviour {
    float dir = 1;
    int enables = 0;
    Routine walk() {
        for (;;) {
            const Vec3 p = node()->localPosition();
            node()->setLocalPosition(p.x + 0.02f * dir, p.y, p.z);
            co_await nextTick();
        }
    }
    void onEnable() override {
        ++enables;
        startRoutine(walk());
    }
};

const char* kPooledUnit = R"({ "root": { "name": "Unit", "tag": "Unit", "components": [
    { "type": "SpriteRenderer" }, { "type": "CircleCollider", "radius": 0.25 },
    { "type": "ParticleEmitter", "burst": 4, "rate": 30, "loop": true, "maxParticles": 40 },
    { "type": "Animator", "default": "walk", "states": [
      { "name": "walk", "loop": true, "duration": 0.5, "events": [ { "time": 0.25, "name": "callBackStep" } ] } ] } ],
  "children": [ { "name": "Shadow", "position": [0, -0.3], "components": [ { "type": "SpriteRenderer" } ] } ] } })";

} // namespace

// Whole ticks of a battle-like scene allocate nothing once warm: routines, tweens, contacts, animators and
// their events, particles, and units spawned from a warm pool of template instances (switched on, moved
// under the field, switched off and put back) with their routines started anew each time.
TEST(SteadyFrames, WholeTicksWithAPooledSpawnerAllocateNothing) {
    ASSERT_EQ(startPlatformServices(true), "");
    std::string error;
    auto unitTemplate = Layout::parse(kPooledUnit, "Prefabs/PooledUnit", error);
    ASSERT_TRUE(unitTemplate) << error;
    SpriteRef sprite = makeSprite("dot", Bitmap(8, 8, {255, 255, 255, 255}));
    Node* poolRoot = Node::create("Pool");
    Node* field = Node::create("Field");
    std::vector<Node*> pool;
    int contacts = 0, steps = 0;
    for (int i = 0; i < 30; ++i) {
        Node* n = unitTemplate->instantiate(poolRoot, nullptr, error);
        ASSERT_TRUE(n) << error;
        n->getComponent<SpriteRenderer>()->setSprite(sprite);
        n->addComponent<Walker>()->dir = i % 2 ? 1.0f : -1.0f;
        n->getComponent<CircleCollider>()->onContactBegin = [&](Collider&) { ++contacts; };
        n->getComponent<Animator>()->onEvent = [&](std::string_view) { ++steps; };
        n->setActive(false);
        pool.push_back(n);
    }
    // Decoration that tweens for ever.
    Node* glow = Node::create("Glow");
    tween(scaleTo(glow, 1.5f, 0.4f)).setLoops(-1, LoopType::Yoyo);
    tween(moveLocalXTo(glow, 2, 0.7f)).setLoops(-1, LoopType::Restart);

    struct Live {
        Node* node;
        int born;
    };
    std::vector<Live> live;
    live.reserve(pool.size());
    size_t next = 0;
    SceneRenderer& r = SceneRenderer::instance();
    auto frame = [&](int f) {
        if (f % 6 == 0 && live.size() < pool.size()) {
            Node* n = pool[next++ % pool.size()];
            n->setParent(field, false);
            n->setLocalPosition(float(f % 7) * 0.2f - 0.6f, float(f % 5) * 0.2f, 0);
            n->setActive(true);
            live.push_back({n, f});
        }
        while (!live.empty() && f - live.front().born >= 90) {
            Node* n = live.front().node;
            killTweensOfTree(n);
            n->setActive(false);
            n->setParent(poolRoot, false);
            live.erase(live.begin());
        }
        world().tick();
        r.collect();
        r.software().beginFrame(kReferenceWidth, kReferenceHeight, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(r.software());
    };
    int f = 0;
    for (; f < 400; ++f) frame(f); // warm up: every pooled unit has been out twice, buffers have grown
    const long before = allocationCount();
    for (; f < 800; ++f) frame(f);
    if (kPooledMemory) {
        EXPECT_EQ(allocationCount() - before, 0);
    }
    // The scene did what it should meanwhile.
    EXPECT_GT(contacts, 0);
    EXPECT_GT(steps, 0);
    EXPECT_GE(pool[0]->getComponent<Walker>()->enables, 4);
    EXPECT_EQ(world().routineCount(), live.size());
    EXPECT_EQ(tweens().activeCount(), 2u);
    tweens().killAll();
    world().clear();
}
