#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

TextureId makeTexture(int w, int h, Rgba8 c) {
    return TextureStore::instance().create(Bitmap(w, h, c));
}

void quad(DrawList& list, float depth, TextureId tex, RectF r, Rgba8 color = {}) {
    Point2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    list.addQuad(DrawLayer::World, depth, tex, BlendMode::Alpha, corners, {0, 0, 1, 1}, color);
}

} // namespace

TEST(Png, RoundTripsAndRejectsDamage) {
    Bitmap img(3, 2);
    img.at(0, 0) = {255, 0, 0, 255};
    img.at(2, 1) = {1, 2, 3, 4};
    std::vector<uint8_t> png = encodePng(img);
    Bitmap back;
    ASSERT_TRUE(decodeStoredPng(png, back));
    EXPECT_EQ(back.width, 3);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.pixels, img.pixels);
    png[png.size() / 2] ^= 0x55; // inside IDAT: the chunk check fails
    EXPECT_FALSE(decodeStoredPng(png, back));

    // Bigger than one stored deflate block.
    Bitmap big(300, 300, {9, 8, 7, 255});
    ASSERT_TRUE(decodeStoredPng(encodePng(big), back));
    EXPECT_EQ(back.pixels, big.pixels);
}

TEST(SoftwareRenderer, ScalesTexturesModulatesAndBlends) {
    Bitmap checker(2, 2);
    checker.at(0, 0) = {255, 0, 0, 255};
    checker.at(1, 0) = {0, 255, 0, 255};
    checker.at(0, 1) = {0, 0, 255, 255};
    checker.at(1, 1) = {255, 255, 255, 0};
    TextureId tex = TextureStore::instance().create(checker);
    SoftwareRenderer r;
    DrawList list;
    quad(list, 0, tex, {0, 0, 4, 4});
    quad(list, 0, 0, {4, 0, 2, 2}, {0, 0, 255, 128});       // half-transparent blue over white
    quad(list, 0, tex, {0, 4, 2, 2}, {255, 255, 255, 255}); // same texture, later
    r.beginFrame(8, 8, Color::white());
    list.submit(r);
    const Bitmap& t = r.target();
    EXPECT_EQ(t.at(1, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(t.at(2, 1), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(t.at(1, 3), (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(t.at(3, 3), (Rgba8{255, 255, 255, 255})); // transparent texel leaves the background
    EXPECT_EQ(t.at(4, 0).b, 255);
    EXPECT_NEAR(t.at(4, 0).r, 127, 1);
    EXPECT_EQ(t.at(7, 7), (Rgba8{255, 255, 255, 255}));

    // A rotated quad goes through the triangle path: its centre is covered, a far corner is not.
    DrawList rotated;
    Point2 diamond[4] = {{4, 0}, {8, 4}, {4, 8}, {0, 4}};
    rotated.addQuad(DrawLayer::World, 0, 0, BlendMode::Alpha, diamond, {0, 0, 1, 1}, {0, 0, 0, 255});
    r.beginFrame(8, 8, Color::white());
    rotated.submit(r);
    EXPECT_EQ(r.target().at(4, 4), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(r.target().at(0, 0), (Rgba8{255, 255, 255, 255}));
}

TEST(DrawList, SmallerDepthInFrontAndRunsShareABatch) {
    TextureId red = makeTexture(1, 1, {255, 0, 0, 255});
    TextureId blue = makeTexture(1, 1, {0, 0, 255, 255});
    SoftwareRenderer r;
    DrawList list;
    quad(list, 1.0f, red, {0, 0, 4, 4});  // added first but nearer
    quad(list, 5.0f, blue, {0, 0, 4, 4}); // behind
    r.beginFrame(4, 4, Color::black());
    list.submit(r);
    EXPECT_EQ(r.target().at(2, 2), (Rgba8{255, 0, 0, 255}));

    // Depth order red(3) blue(2) red(1): three batches; all red first then blue: two.
    DrawList mixed;
    quad(mixed, 3, red, {0, 0, 1, 1});
    quad(mixed, 2, blue, {0, 0, 1, 1});
    quad(mixed, 1, red, {0, 0, 1, 1});
    mixed.submit(r);
    EXPECT_EQ(mixed.lastBatchCount(), 3);
    DrawList grouped;
    for (int i = 0; i < 50; ++i) quad(grouped, 10.0f + float(i), red, {0, 0, 1, 1});
    for (int i = 0; i < 50; ++i) quad(grouped, 1.0f, blue, {0, 0, 1, 1});
    grouped.submit(r);
    EXPECT_EQ(grouped.lastBatchCount(), 2);
    EXPECT_EQ(grouped.lastTextureSwitches(), 2);

    // Screen layer always above the world, whatever the depth.
    DrawList layers;
    Point2 c[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    layers.addQuad(DrawLayer::Screen, 100, blue, BlendMode::Alpha, c, {0, 0, 1, 1}, {});
    layers.addQuad(DrawLayer::World, -100, red, BlendMode::Alpha, c, {0, 0, 1, 1}, {});
    r.beginFrame(4, 4, Color::black());
    layers.submit(r);
    EXPECT_EQ(r.target().at(1, 1), (Rgba8{0, 0, 255, 255}));
}

namespace {

// Records what reaches the device: each triangle as the x of its first corner, which names the item.
struct RecordingDevice : RenderDevice {
    std::vector<float> triangles;
    std::vector<TextureId> batches;
    void beginFrame(int, int, Color) override {}
    void drawTriangles(TextureId texture, BlendMode, std::span<const Vertex> vertices,
                       std::span<const int> indices) override {
        batches.push_back(texture);
        for (size_t i = 0; i < indices.size(); i += 3) {
            ASSERT_LT(size_t(indices[i + 2]), vertices.size());
            triangles.push_back(vertices[size_t(indices[i])].x);
        }
    }
    void endFrame() override {}
};

} // namespace

// Items come out by layer, then from the largest depth to the smallest, then in the order they were added,
// whatever the depths are: ties of 0 and -0, neighbouring floats, infinities. A NaN depth is drawn behind
// its layer instead of upsetting the sort. Meshes keep their own indices among the quads.
TEST(DrawList, OrderIsLayerDepthThenAddingOrder) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case {
        DrawLayer layer;
        float depth;
        int drawn; // position in the drawing order
    };
    const Case cases[] = {
        {DrawLayer::World, -0.0f, 6},   {DrawLayer::Screen, 5.0f, 11},
        {DrawLayer::World, 0.0f, 7},    {DrawLayer::World, std::nextafter(1.0f, 2.0f), 3},
        {DrawLayer::World, 1.0f, 4},    {DrawLayer::World, 1.0f, 5},
        {DrawLayer::Overlay, -inf, 13}, {DrawLayer::World, -inf, 10},
        {DrawLayer::World, inf, 2},     {DrawLayer::World, nan, 0},
        {DrawLayer::World, -2.5f, 9},   {DrawLayer::World, -std::numeric_limits<float>::denorm_min(), 8},
        {DrawLayer::World, nan, 1},     {DrawLayer::Screen, 5.0f, 12},
    };
    DrawList list;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const float x = float(i);
        const Point2 c[4] = {{x, 0}, {x + 1, 0}, {x + 1, 1}, {x, 1}};
        if (i == 4) {
            // A mesh of two triangles in the middle of the quads.
            const Vertex v[3] = {{x, 0, {}, 0, 0}, {x + 1, 0, {}, 1, 0}, {x, 1, {}, 0, 1}};
            const int idx[6] = {0, 1, 2, 2, 1, 0};
            list.addMesh(cases[i].layer, cases[i].depth, 7, BlendMode::Alpha, v, idx);
        } else {
            list.addQuad(cases[i].layer, cases[i].depth, 7, BlendMode::Alpha, c, {0, 0, 1, 1}, {});
        }
    }
    std::vector<size_t> order(std::size(cases));
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return cases[a].drawn < cases[b].drawn; });
    // A quad's triangles start at its corners 0 and 2 (x and x + 1), the mesh's at its vertices 0 and 2.
    std::vector<float> want;
    for (size_t i : order) want.insert(want.end(), {float(i), i == 4 ? float(i) : float(i + 1)});
    RecordingDevice device;
    list.submit(device);
    EXPECT_EQ(device.triangles, want);
    EXPECT_EQ(device.batches.size(), 1u); // one texture, one blend: a single batch
    // Submitting again draws the same.
    device.triangles.clear();
    list.submit(device);
    EXPECT_EQ(device.triangles, want);
}

TEST(Camera, ScreenAndWorldRoundTrip) {
    Camera cam;
    cam.x = 1;
    cam.y = -2;
    Point2 s = cam.worldToScreen({1, -2});
    EXPECT_FLOAT_EQ(s.x, 360);
    EXPECT_FLOAT_EQ(s.y, 640);
    Point2 up = cam.worldToScreen({1, -1});
    EXPECT_FLOAT_EQ(up.y, 540); // y up in the world is up on screen
    Point2 w = cam.screenToWorld({100, 1200});
    Point2 back = cam.worldToScreen(w);
    EXPECT_NEAR(back.x, 100, 1e-3);
    EXPECT_NEAR(back.y, 1200, 1e-3);
    Point2 t = cam.worldToScreenTransform().apply({3, 4});
    Point2 d = cam.worldToScreen({3, 4});
    EXPECT_NEAR(t.x, d.x, 1e-3);
    EXPECT_NEAR(t.y, d.y, 1e-3);
}

class SpriteLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(installSdlMedia(), "");
        std::filesystem::create_directories(m_dir.path() / "Pics");
        auto svg = [&](const char* name, const char* fill, int w, int h) {
            std::ofstream(m_dir.path() / "Pics" / name)
                << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h
                << "'><rect width='" << w << "' height='" << h << "' fill='" << fill << "'/></svg>";
        };
        svg("red.svg", "#ff0000", 40, 20);
        svg("blue.svg", "#0000ff", 16, 16);
        svg("huge.svg", "#00ff00", 720, 1280);
        std::ofstream(m_dir.path() / "Pics" / "broken.svg") << "not a picture";
        setAssetRootsForTests({m_dir.path()});
        clearSpriteCache();
    }
    void TearDown() override {
        clearSpriteCache();
        setAssetRootsForTests({});
    }
    TempDir m_dir;
};

TEST_F(SpriteLoading, FolderSharesAnAtlasAndMissingLogsOnce) {
    SpriteRef red = loadSprite("Pics/red");
    SpriteRef blue = loadSprite("Pics/blue");
    ASSERT_TRUE(red && blue);
    EXPECT_EQ(red->width, 40);
    EXPECT_EQ(red->height, 20);
    EXPECT_EQ(red->texture, blue->texture);
    EXPECT_EQ(spriteAtlasPageCount(), 1u);
    EXPECT_EQ(loadSprite("Pics/red"), red); // cached

    // The atlas region holds the picture's pixels.
    const Bitmap* page = TextureStore::instance().image(red->texture);
    ASSERT_NE(page, nullptr);
    Rgba8 px = page->at(int(red->uv.x * float(page->width)) + 5, int(red->uv.y * float(page->height)) + 5);
    EXPECT_EQ(px, (Rgba8{255, 0, 0, 255}));

    SpriteRef huge = loadSprite("Pics/huge");
    ASSERT_TRUE(huge);
    EXPECT_NE(huge->texture, red->texture); // too big for the atlas

    LogCapture log;
    EXPECT_EQ(loadSprite("Pics/nothing"), nullptr);
    EXPECT_EQ(loadSprite("Pics/nothing"), nullptr);
    EXPECT_EQ(log.count("Pics/nothing"), 1);
    EXPECT_EQ(loadSprite("Pics/broken"), nullptr);
    EXPECT_EQ(log.count("Pics/broken"), 1);
}

TEST_F(SpriteLoading, VectorPicturesRasteriseAtTheRequestedScale) {
    setSpriteRasterScale(2.0f);
    SpriteRef red = loadSprite("Pics/red");
    setSpriteRasterScale(1.0f);
    ASSERT_TRUE(red);
    EXPECT_EQ(red->width, 40); // reference size unchanged
    const Bitmap* page = TextureStore::instance().image(red->texture);
    EXPECT_FLOAT_EQ(red->uv.w * float(page->width), 80.0f);
}

// The SDL path (here SDL's own software renderer on a picture) draws the same batches the same way.
TEST(SdlRenderDevice, BatchedGeometryMatchesTheSoftwareRenderer) {
    auto device = SdlRenderDevice::offscreen(64, 64);
    ASSERT_TRUE(device->ok());
    Bitmap pic(2, 1);
    pic.at(0, 0) = {255, 0, 0, 255};
    pic.at(1, 0) = {0, 0, 255, 255};
    TextureId tex = TextureStore::instance().create(pic);
    DrawList list;
    quad(list, 2, tex, {4, 4, 24, 12});
    quad(list, 1, 0, {40, 40, 16, 16}, {0, 255, 0, 255});
    quad(list, 0, tex, {8, 8, 8, 8}, {255, 255, 255, 128}); // half-transparent, in front
    device->beginFrame(64, 64, Color::black());
    list.submit(*device);
    Bitmap sdl = device->readPixels();
    SoftwareRenderer sw;
    sw.beginFrame(64, 64, Color::black());
    list.submit(sw);
    ASSERT_EQ(sdl.width, 64);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{6, 6}, {24, 6}, {48, 48}, {10, 10}, {60, 2}}) {
        Rgba8 a = sdl.at(x, y), b = sw.target().at(x, y);
        EXPECT_NEAR(a.r, b.r, 3) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 3) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 3) << x << "," << y;
    }
    // Re-uploads a texture whose picture changed.
    Bitmap blue(2, 1, {0, 0, 255, 255});
    TextureStore::instance().update(tex, blue);
    device->beginFrame(64, 64, Color::black());
    list.submit(*device);
    EXPECT_EQ(device->readPixels().at(6, 6).b, 255);
}

// Straight quads go out as rectangle copies, turned ones as triangles: in one batch with mirrored, tinted,
// half-transparent, untextured and off-grid quads and a turned quad between copies, each piece shows what
// the software renderer shows, also on a second frame (which starts from the first one's tints).
TEST(SdlRenderDevice, RectangleCopiesDrawWhatTheSoftwareRendererDraws) {
    Bitmap pic(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) pic.at(x, y) = {uint8_t(x * 80), uint8_t(y * 80), 200, 255};
    TextureId tex = TextureStore::instance().create(pic);
    DrawList list;
    auto add = [&](float depth, TextureId t, std::initializer_list<Point2> pts, RectF uv, Rgba8 color) {
        Point2 corners[4];
        std::copy(pts.begin(), pts.end(), corners);
        list.addQuad(DrawLayer::World, depth, t, BlendMode::Alpha, corners, uv, color);
    };
    add(5, tex, {{4, 4}, {36, 4}, {36, 36}, {4, 36}}, {0, 0, 1, 1}, {});
    add(4, tex, {{30, 10}, {50, 30}, {30, 50}, {10, 30}}, {0, 0, 1, 1}, {}); // turned an eighth
    add(3, tex, {{60, 20}, {28, 20}, {28, 60}, {60, 60}}, {0, 0, 1, 1}, {255, 128, 64, 160}); // mirrored
    add(2, tex, {{40, 2}, {56, 2}, {56, 18}, {40, 18}}, {0.5f, 0.5f, 0.5f, 0.5f}, {});        // a quarter, 2x
    add(1, 0, {{2, 40}, {20, 40}, {20, 62}, {2, 62}}, {0, 0, 1, 1}, {0, 255, 0, 120});        // untextured
    add(0, tex, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, {0.1f, 0.1f, 0.3f, 0.3f}, {}); // off the texel grid
    auto device = SdlRenderDevice::offscreen(64, 64);
    ASSERT_TRUE(device->ok());
    for (int frame = 0; frame < 2; ++frame) {
        device->beginFrame(64, 64, Color::black());
        list.submit(*device);
    }
    Bitmap sdl = device->readPixels();
    SoftwareRenderer sw;
    sw.beginFrame(64, 64, Color::black());
    list.submit(sw);
    // The turned quad samples its texels as SDL's triangles do: there, and under the mirrored quad in
    // front of it, the picture is the one all triangles draw.
    auto triangles = SdlRenderDevice::offscreen(64, 64);
    triangles->setRectCopies(false);
    triangles->beginFrame(64, 64, Color::black());
    list.submit(*triangles);
    const Bitmap reference = triangles->readPixels();
    for (auto [x, y, ref] : std::vector<std::tuple<int, int, const Bitmap*>>{{8, 20, &sw.target()},
                                                                             {34, 6, &sw.target()},
                                                                             {50, 50, &sw.target()},
                                                                             {58, 58, &sw.target()},
                                                                             {29, 58, &sw.target()},
                                                                             {44, 6, &sw.target()},
                                                                             {54, 16, &sw.target()},
                                                                             {10, 50, &sw.target()},
                                                                             {24, 30, &reference}}) {
        Rgba8 a = sdl.at(x, y), b = ref->at(x, y);
        EXPECT_NEAR(a.r, b.r, 3) << x << "," << y;
        EXPECT_NEAR(a.g, b.g, 3) << x << "," << y;
        EXPECT_NEAR(a.b, b.b, 3) << x << "," << y;
    }
    TextureStore::instance().release(tex);
}
