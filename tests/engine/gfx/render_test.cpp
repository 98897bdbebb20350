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

// A page holds only the rows its pictures have reached (growing as they arrive) and is cropped to them
// when the loading is over; every picture keeps its own pixels throughout, and later ones start a new page.
TEST_F(SpriteLoading, AtlasPagesGrowWithTheirPicturesAndTrimToThem) {
    const char* colours[] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00", "#00ffff", "#ff00ff", "#808080"};
    std::filesystem::create_directories(m_dir.path() / "Many");
    for (int i = 0; i < 7; ++i)
        std::ofstream(m_dir.path() / "Many" / ("p" + std::to_string(i) + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
               "<rect width='100' height='50' fill='"
            << colours[i] << "'/></svg>";
    const Rgba8 want[] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},    {255, 255, 0, 255},
                          {0, 255, 255, 255}, {255, 0, 255, 255}, {128, 128, 128, 255}};
    std::vector<SpriteRef> sprites;
    auto centre = [](const SpriteRef& s) {
        const Bitmap* page = TextureStore::instance().image(s->texture);
        return page->at(int((s->uv.x + s->uv.w / 2) * float(page->width)),
                        int((s->uv.y + s->uv.h / 2) * float(page->height)));
    };
    auto expectOwnPixels = [&] {
        for (int i = 0; i < int(sprites.size()); ++i) {
            EXPECT_EQ(centre(sprites[size_t(i)]), want[i]) << i;
        }
    };
    sprites.push_back(loadSprite("Many/p0"));
    ASSERT_TRUE(sprites[0]);
    const TextureId page = sprites[0]->texture;
    EXPECT_EQ(TextureStore::instance().image(page)->height, 64); // one shelf of 52 rows
    for (int i = 1; i < 7; ++i) sprites.push_back(loadSprite("Many/p" + std::to_string(i)));
    for (const SpriteRef& s : sprites) ASSERT_EQ(s->texture, page);
    EXPECT_EQ(TextureStore::instance().image(page)->height, 128); // a second shelf: 64 rows more
    expectOwnPixels();

    trimSpriteAtlases();
    const Bitmap* trimmed = TextureStore::instance().image(page);
    EXPECT_EQ(trimmed->width, 5 * 102); // five pictures and their borders side by side
    EXPECT_EQ(trimmed->height, 2 * 52);
    expectOwnPixels();
    SpriteRef later = loadSprite("Pics/red");
    ASSERT_TRUE(later);
    EXPECT_NE(later->texture, page);
}

// Trimming packs a page again tallest first when that takes fewer rows: a wide short picture put on a tall
// shelf between two tall ones sends the second tall one to a shelf of its own; packed again, the two tall
// ones share a shelf. Every picture keeps its pixels.
TEST_F(SpriteLoading, TrimmingPacksAPageAgainTallestFirst) {
    std::filesystem::create_directories(m_dir.path() / "Mixed");
    auto svg = [&](const char* name, int w, int h, const char* fill) {
        std::ofstream(m_dir.path() / "Mixed" / name)
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h
            << "'><rect width='" << w << "' height='" << h << "' fill='" << fill << "'/></svg>";
    };
    svg("tall.svg", 100, 200, "#ff0000");
    svg("wide.svg", 400, 20, "#00ff00");
    svg("big.svg", 400, 200, "#0000ff");
    const std::pair<const char*, Rgba8> pictures[] = {
        {"Mixed/tall", {255, 0, 0, 255}}, {"Mixed/wide", {0, 255, 0, 255}}, {"Mixed/big", {0, 0, 255, 255}}};
    std::vector<SpriteRef> sprites;
    for (const auto& [path, colour] : pictures) sprites.push_back(loadSprite(path));
    const TextureId page = sprites[0]->texture;
    EXPECT_GE(TextureStore::instance().image(page)->height, 404);
    trimSpriteAtlases();
    const Bitmap* packed = TextureStore::instance().image(page);
    EXPECT_EQ(packed->height, 202 + 22);
    for (size_t i = 0; i < sprites.size(); ++i) {
        const SpriteRef& s = sprites[i];
        ASSERT_EQ(s->texture, page);
        EXPECT_FLOAT_EQ(s->uv.w * float(packed->width), s->width);
        EXPECT_FLOAT_EQ(s->uv.h * float(packed->height), s->height);
        // Its corners and centre are its own colour; just outside is the transparent border.
        const int x0 = int(std::lround(s->uv.x * float(packed->width)));
        const int y0 = int(std::lround(s->uv.y * float(packed->height)));
        const int x1 = x0 + int(s->width) - 1, y1 = y0 + int(s->height) - 1;
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y1}, {(x0 + x1) / 2, (y0 + y1) / 2}})
            EXPECT_EQ(packed->at(x, y), pictures[i].second) << pictures[i].first;
        EXPECT_EQ(packed->at(x0 - 1, y0).a, 0) << pictures[i].first;
    }
}

// The renderer's own drawing (here SDL's software renderer on a picture, fed as a GPU renderer is) draws
// the same batches the same way.
TEST(SdlRenderDevice, BatchedGeometryMatchesTheSoftwareRenderer) {
    auto device = SdlRenderDevice::offscreen(64, 64);
    ASSERT_TRUE(device->ok());
    device->setFrameBlitter(false);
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
    device->setFrameBlitter(false);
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
    triangles->setFrameBlitter(false);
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

namespace {

// The blends written out one pixel at a time, as the game defines them.
Rgba8 over(Rgba8 d, Rgba8 s) {
    auto ch = [&](int sc, int dc) { return uint8_t((sc * s.a + dc * (255 - s.a)) / 255); };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), uint8_t(s.a + d.a * (255 - s.a) / 255)};
}
Rgba8 add(Rgba8 d, Rgba8 s) {
    auto ch = [&](int sc, int dc) { return uint8_t(std::min(255, dc + sc * s.a / 255)); };
    return {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), uint8_t(std::min(255, d.a + s.a))};
}
Rgba8 tint(Rgba8 t, Rgba8 c) {
    return {uint8_t(t.r * c.r / 255), uint8_t(t.g * c.g / 255), uint8_t(t.b * c.b / 255),
            uint8_t(t.a * c.a / 255)};
}

} // namespace

// Straight quads go four pixels at a time: runs of opaque, clear and mixed texels, an odd width (a tail of
// single pixels), tints, both blends and a doubled size give what the one-pixel formulas give.
TEST(SoftwareRenderer, WideBlendsGiveWhatOnePixelFormulasGive) {
    Bitmap pic(11, 5);
    Bitmap ground(40, 20);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return uint8_t(seed >> 16);
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 11; ++x) {
            const uint8_t a = x < 4 ? 255 : x < 8 ? 0 : next();
            pic.at(x, y) = {next(), next(), next(), a};
        }
    for (Rgba8& p : ground.pixels) p = {next(), next(), next(), next()};
    const TextureId tex = TextureStore::instance().create(pic);
    const TextureId back = TextureStore::instance().create(ground);
    for (auto [blend, color, scale] :
         std::vector<std::tuple<BlendMode, Rgba8, int>>{{BlendMode::Alpha, {255, 255, 255, 255}, 1},
                                                        {BlendMode::Alpha, {200, 100, 50, 180}, 1},
                                                        {BlendMode::Additive, {255, 255, 255, 255}, 1},
                                                        {BlendMode::Additive, {90, 255, 30, 140}, 1},
                                                        {BlendMode::Alpha, {255, 255, 255, 255}, 2},
                                                        {BlendMode::Additive, {200, 100, 50, 180}, 2}}) {
        SCOPED_TRACE(::testing::Message() << int(blend) << " scale " << scale << " alpha " << int(color.a));
        DrawList list;
        quad(list, 1, back, {0, 0, 40, 20});
        Point2 c[4] = {{3, 2},
                       {3.0f + 11.0f * float(scale), 2},
                       {3.0f + 11.0f * float(scale), 2.0f + 5.0f * float(scale)},
                       {3, 2.0f + 5.0f * float(scale)}};
        list.addQuad(DrawLayer::World, 0, tex, blend, c, {0, 0, 1, 1}, color);
        SoftwareRenderer r;
        r.beginFrame(40, 20, Color::black());
        list.submit(r);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                Rgba8 want = over({0, 0, 0, 255}, ground.at(x, y));
                const int tx = (x - 3) / scale, ty = (y - 2) / scale;
                if (x >= 3 && y >= 2 && tx < 11 && ty < 5) {
                    const Rgba8 s = tint(pic.at(tx, ty), color);
                    want = blend == BlendMode::Alpha ? over(want, s) : add(want, s);
                }
                ASSERT_EQ(r.target().at(x, y), want) << x << "," << y;
            }
    }
    TextureStore::instance().release(tex);
    TextureStore::instance().release(back);
}

// A frame starts from the clear colour everywhere its pieces leave uncovered, never from the last frame:
// above an opaque background as wide as the frame, under a background with a see-through texel, and
// in a frame that draws nothing.
TEST(SoftwareRenderer, EveryFrameStartsFromTheClearColour) {
    const Rgba8 blue{0, 0, 255, 255}, green{0, 255, 0, 255}, red{255, 0, 0, 255};
    const TextureId solid = makeTexture(8, 6, green);
    Bitmap holed(8, 6, green);
    holed.at(3, 3).a = 0;
    const TextureId holedTex = TextureStore::instance().create(holed);
    SoftwareRenderer r;
    auto frame = [&](TextureId background) {
        DrawList red0;
        quad(red0, 0, 0, {0, 0, 8, 8}, red);
        r.beginFrame(8, 8, Color::white());
        red0.submit(r); // the frame before: red all over
        DrawList list;
        if (background) quad(list, 0, background, {0, 2, 8, 6});
        r.beginFrame(8, 8, fromRgba8(blue));
        list.submit(r);
        r.endFrame();
        return r.target();
    };
    for (TextureId background : {solid, holedTex}) {
        const Bitmap t = frame(background);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool hole = background == holedTex && x == 3 && y == 5;
                EXPECT_EQ(t.at(x, y), y < 2 || hole ? blue : green) << x << "," << y;
            }
    }
    const Bitmap empty = frame(0);
    for (const Rgba8& p : empty.pixels) ASSERT_EQ(p, blue);
    TextureStore::instance().release(solid);
    TextureStore::instance().release(holedTex);
}

// Smooth scaling mixes neighbouring texels across a stretched quad (the ends keep their texels), and
// leaves a quad drawn at its own size texel for texel; without it the stretched texels stay blocks.
TEST(SoftwareRenderer, SmoothScalingMixesStretchedTexelsOnly) {
    Bitmap pic(2, 2);
    for (int y = 0; y < 2; ++y) {
        pic.at(0, y) = {255, 0, 0, 255};
        pic.at(1, y) = {0, 0, 255, 255};
    }
    const TextureId tex = TextureStore::instance().create(pic);
    DrawList list;
    quad(list, 0, tex, {0, 0, 16, 4}); // eight times as wide
    quad(list, 0, tex, {20, 0, 2, 2}); // its own size
    SoftwareRenderer r;
    r.setSmoothScaling(true);
    r.beginFrame(24, 4, Color::black());
    list.submit(r);
    const Bitmap& t = r.target();
    EXPECT_EQ(t.at(0, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(t.at(15, 1), (Rgba8{0, 0, 255, 255}));
    for (int x = 1; x < 16; ++x) {
        EXPECT_LE(t.at(x, 1).r, t.at(x - 1, 1).r) << x;
        EXPECT_NEAR(t.at(x, 1).r + t.at(x, 1).b, 255, 2) << x;
    }
    EXPECT_GT(t.at(7, 1).r, 60);
    EXPECT_GT(t.at(8, 1).b, 60);
    EXPECT_EQ(t.at(20, 0), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(t.at(21, 0), (Rgba8{0, 0, 255, 255}));

    r.setSmoothScaling(false);
    r.beginFrame(24, 4, Color::black());
    list.submit(r);
    EXPECT_EQ(r.target().at(7, 1), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(r.target().at(8, 1), (Rgba8{0, 0, 255, 255}));
    TextureStore::instance().release(tex);
}

// Without a GPU the window's frame is our blitter's picture (stretched pieces smooth), copied whole; at
// another output size it is drawn at that size, centred between black bars.
TEST(SdlRenderDevice, FrameBlitterDrawsTheSoftwarePictureScaledAndLetterboxed) {
    Bitmap pic(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pic.at(x, y) = {uint8_t(x * 80), uint8_t(y * 80), 200, uint8_t(100 + x * 50)};
    const TextureId tex = TextureStore::instance().create(pic);
    DrawList list;
    quad(list, 3, tex, {4, 4, 12, 12});                          // stretched
    quad(list, 2, 0, {20, 30, 10, 10}, {0, 255, 0, 255});        // untextured
    quad(list, 1, tex, {40, 8, 4, 4}, {255, 255, 255, 200});     // own size, half-transparent
    Point2 turned[4] = {{50, 30}, {60, 40}, {50, 50}, {40, 40}}; // a triangle pair
    list.addQuad(DrawLayer::World, 0, tex, BlendMode::Additive, turned, {0, 0, 1, 1}, {});
    const Color clear{0.0f, 0.0f, 0.4f, 1.0f};

    auto device = SdlRenderDevice::offscreen(64, 64);
    ASSERT_TRUE(device->ok());
    EXPECT_TRUE(device->drawsWithFrameBlitter());
    device->beginFrame(64, 64, clear);
    list.submit(*device);
    device->endFrame();
    SoftwareRenderer sw;
    sw.setSmoothScaling(true);
    sw.beginFrame(64, 64, clear);
    list.submit(sw);
    EXPECT_EQ(device->readPixels().pixels, sw.target().pixels);

    // A 128x160 output for a 64x64 frame: twice the size, 16 rows of bars above and below.
    auto big = SdlRenderDevice::offscreen(128, 160, 64, 64);
    ASSERT_TRUE(big->ok());
    big->beginFrame(64, 64, clear);
    list.submit(*big);
    big->endFrame();
    const Bitmap out = big->readPixels();
    EXPECT_EQ(out.at(5, 5), (Rgba8{0, 0, 0, 255}));          // bar
    EXPECT_EQ(out.at(5, 155), (Rgba8{0, 0, 0, 255}));        // bar
    EXPECT_EQ(out.at(5, 20), (Rgba8{0, 0, 102, 255}));       // the clear colour inside the frame
    EXPECT_EQ(out.at(41, 16 + 61), (Rgba8{0, 255, 0, 255})); // the untextured quad at (40..60, 60..80)
    EXPECT_EQ(out.at(39, 16 + 61), (Rgba8{0, 0, 102, 255}));
    EXPECT_EQ(out.at(59, 16 + 79), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(out.at(60, 16 + 80), (Rgba8{0, 0, 102, 255}));
    TextureStore::instance().release(tex);
}
