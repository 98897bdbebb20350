// Drawing and contact costs: a full software-rendered frame of 2,000 atlas sprites and 200 labels, a contact
// pass over 2,000 moving colliders, and redrawing a cached label.
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/Widgets.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace engine;

namespace {

// A 256x256 atlas page cut into 64 sprites of 32x32.
std::vector<SpriteRef> makeAtlasSprites() {
    Bitmap page(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            // Offsets from the middle of a 32-pixel cell, each from -16 to 15: x = 40 gives 40 %
            // 32 - 16 = -8. Pixels nearer than 15 to the middle are opaque and the others fully
            // transparent, so each cell holds a disc with clear corners.
            int cx = x % 32 - 16, cy = y % 32 - 16;
            bool inside = cx * cx + cy * cy < 15 * 15;
            page.at(x, y) = inside ? Rgba8{uint8_t(x), uint8_t(y), 200, 255} : Rgba8{0, 0, 0, 0};
        }
    TextureId tex = TextureStore::instance().create(std::move(page));
    std::vector<SpriteRef> sprites;
    for (int i = 0; i < 64; ++i) {
        auto s = std::make_shared<Sprite>();
        s->texture = tex;
        // Fractions of the page, eight cells a side: i = 10 is column 2, row 1, so the cell starts
        // at (0.25, 0.125) and is 0.125 wide and high.
        s->uv = {float(i % 8) / 8, float(i / 8) / 8, 1.0f / 8, 1.0f / 8};
        s->width = s->height = 32;
        sprites.push_back(s);
    }
    return sprites;
}

void BM_SoftwareFrame2000Sprites200Labels(benchmark::State& state) {
    startPlatformServices(true);
    // A fixed seed gives the sprites the same places in every run, so timings can be compared.
    Random::seed(1);
    auto sprites = makeAtlasSprites();
    Node* worldRoot = Node::create("World");
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::create("s", worldRoot);
        n->setLocalPosition(Random::range(-3.4f, 3.4f), Random::range(-6.2f, 6.2f), Random::range(-5, 5));
        n->setLocalEulerAngles({0, 0, i % 10 == 0 ? 30.0f : 0.0f}); // a few turned ones
        // Cycles through the 64 sprites, which all name the same texture; i = 70 takes sprite 6.
        n->addComponent<SpriteRenderer>()->setSprite(sprites[size_t(i) % sprites.size()]);
    }
    Node* canvas = Node::create("Canvas");
    canvas->addComponent<Canvas>();
    for (int i = 0; i < 200; ++i) {
        Node* n = Node::create("label", canvas);
        auto* r = n->addComponent<UiRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        // Six columns 120 apart and rows 37 apart: i = 7 lands at (180, 77), and the last label, i
        // = 199, at (180, 1261), still within the 1280-high target.
        r->anchoredPosition = {float(60 + (i % 6) * 120), float(40 + (i / 6) * 37)};
        r->sizeDelta = {110, 32};
        auto* t = n->addComponent<Text>();
        t->style.size = 22;
        // Mixes Korean, Latin and Japanese labels in turn, with a number in each so that the texts
        // differ.
        t->setText(i % 3 == 0   ? "코인 " + std::to_string(i * 7)
                   : i % 3 == 1 ? "Lv." + std::to_string(i)
                                : "スコア" + std::to_string(i));
    }
    SceneRenderer& r = SceneRenderer::instance();
    SoftwareRenderer& sw = r.software();
    for (auto _ : state) {
        // The timed frame is the gathering of the scene, the clearing of the target and the
        // drawing. Nothing moves between rounds, so each one draws the same picture.
        r.collect();
        sw.beginFrame(720, 1280, Color::black());
        const_cast<DrawList&>(r.drawList()).submit(sw);
        benchmark::DoNotOptimize(sw.target().pixels.data());
    }
    // These describe the last frame drawn, and are read before the world is cleared.
    state.counters["texture_switches"] = r.lastTextureSwitches();
    state.counters["batches"] = r.drawList().lastBatchCount();
    state.counters["quads"] = double(r.drawList().itemCount());
    world().clear();
}
BENCHMARK(BM_SoftwareFrame2000Sprites200Labels)->Unit(benchmark::kMillisecond);

// range(0) is the side of the square the colliders move in: 12 is the battlefield packed solid (about
// 4,500 touching pairs), 24 a looser crowd.
void BM_Contacts2000MovingColliders(benchmark::State& state) {
    // The square is centred on the origin: an argument of 12 gives coordinates from -6 to 6.
    const float half = float(state.range(0)) / 2;
    Random::seed(2);
    std::vector<Node*> nodes;
    for (int i = 0; i < 2000; ++i) {
        Node* n = Node::create("c");
        n->setLocalPosition(Random::range(-half, half), Random::range(-half, half));
        // Every fourth collider is a box, so the pass handles 500 boxes and 1,500 circles.
        if (i % 4 == 0) {
            n->addComponent<BoxCollider>()->size = {0.3f, 0.4f};
        } else {
            n->addComponent<CircleCollider>()->radius = 0.15f;
        }
        nodes.push_back(n);
    }
    std::vector<Vec2> velocity;
    for (size_t i = 0; i < nodes.size(); ++i)
        velocity.push_back({Random::range(-1, 1), Random::range(-1, 1)});
    ContactWorld& contacts = ContactWorld::instance();
    // An untimed step takes in the newly made colliders, so the timed steps measure a crowd
    // already in place.
    contacts.step();
    for (auto _ : state) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Vec3 p = nodes[i]->localPosition();
            // Velocities are in units per second and a step stands for 1/60 s, so a collider moves
            // at most about 0.017 along each axis.
            p.x += velocity[i].x / 60;
            p.y += velocity[i].y / 60;
            // The position is kept even when it is past the edge; only the direction turns. With
            // half = 6, x = 5.99 at speed 1 goes to about 6.007 and comes back to about 5.99 on
            // the next step.
            if (p.x < -half || p.x > half) velocity[i].x = -velocity[i].x;
            if (p.y < -half || p.y > half) velocity[i].y = -velocity[i].y;
            nodes[i]->setLocalPosition(p);
        }
        contacts.step();
    }
    state.counters["contacts"] = double(contacts.contactCount());
    state.counters["narrow_tests"] = double(contacts.candidateTests());
    state.counters["grid_visits"] = double(contacts.pairVisits());
    state.counters["cell"] = contacts.lastCellSize();
    world().clear();
}
BENCHMARK(BM_Contacts2000MovingColliders)->Arg(12)->Arg(24)->Unit(benchmark::kMicrosecond);

void BM_CachedLabelRedraw(benchmark::State& state) {
    startPlatformServices(true);
    Node* canvas = Node::create("Canvas");
    canvas->addComponent<Canvas>();
    Node* n = Node::create("label", canvas);
    n->addComponent<UiRect>()->sizeDelta = {400, 60};
    auto* t = n->addComponent<Text>();
    t->setText("점수 <color='#ffff00ff'>12,345</color> スコア");
    SceneRenderer& r = SceneRenderer::instance();
    // The first gathering happens before the two baselines are read, so the counters below leave
    // out the label's initial build.
    r.collect();
    const uint64_t textures = TextureStore::instance().createdCount();
    const int builds = t->layoutBuilds();
    for (auto _ : state) {
        // Sets an equal text each round. Both counters are totals over the whole run, so a value
        // above zero shows that textures or layouts were made again despite the unchanged text.
        t->setText("점수 <color='#ffff00ff'>12,345</color> スコア");
        r.collect();
        benchmark::DoNotOptimize(r.drawList().itemCount());
    }
    state.counters["new_textures"] = double(TextureStore::instance().createdCount() - textures);
    state.counters["layout_builds"] = double(t->layoutBuilds() - builds);
    world().clear();
}
BENCHMARK(BM_CachedLabelRedraw)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
