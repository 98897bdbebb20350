// The per-frame drawing, contact, animation and particle work allocates nothing once warmed up. This
// binary counts every operator new.
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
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
    };
    for (int f = 0; f < 120; ++f) frame(f); // warm up: buffers reach their size
    const long before = allocationCount();
    ASSERT_GT(before, 0); // the counter sees the set-up's allocations
    for (int f = 120; f < 180; ++f) frame(f);
    EXPECT_EQ(allocationCount() - before, 0);
    world().clear();
}
