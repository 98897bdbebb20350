/*
 * Feeds JSON layout text through parsing, checking and instantiation, and compares the node trees,
 * the messages and the work done along the way. A layout is first parsed from a string or loaded
 * by asset name. It is then checked against a LayoutBinder, which ties names in the JSON to a
 * controller's pointers and callbacks, and instantiated as nodes in the shared world. World,
 * layout cache, sprite cache, glyph atlas, decoder and font are global, so the tests that touch
 * them reset them around their work. The later tests rely on caching: they delete template files
 * or count decoder and font calls to prove that nothing is loaded twice.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/layout/Preloader.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"
#include "engine/render/GlyphAtlas.h"
#include "engine/render/RichText.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Widgets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace engine;

namespace {

// Binding paths start below the root, so "Panel/Title" means Shop/Panel/Title, while the slider's
// "fill" is looked up from the slider's own node. The tests below search this text for exact
// fragments, so a change in spacing or order here can break them.
const char* kGood = R"({
  "bindings": { "m_title": "Panel/Title", "m_buy": "Panel/Buy", "m_panel": "Panel" },
  "root": { "name": "Shop", "children": [
    { "name": "Panel", "components": [ { "type": "Rect", "size": [400, 300] } ], "children": [
      { "name": "Title", "components": [ { "type": "Text", "text": "상점", "size": 30 } ] },
      { "name": "Buy", "active": false, "components": [ { "type": "Image" },
          { "type": "Button", "onClick": "onClickPopupShopBuy", "arg": 7 } ] },
      { "name": "Volume", "components": [ { "type": "Slider", "max": 100, "value": 40, "fill": "Fill",
          "onValueChanged": "onClickPopupSetupChangeMusic" } ],
        "children": [ { "name": "Fill", "components": [ { "type": "Image", "fillMethod": "Horizontal" } ] } ] }
    ] } ] } })";

// Stands in for a popup's controller. The binder's callbacks capture this, so a Controller has to
// stay at its address for as long as a binder or a built button or slider may call them.
struct Controller {
    Text* m_title = nullptr;
    Button* m_buy = nullptr;
    Handle<Node> m_panel;
    std::vector<int> bought;
    std::vector<float> volumes;
    // Binds the members themselves rather than their present null values: instantiate() fills them
    // in later through the binder. The bound type matters too, as a Text pointer demands a Text
    // component on the bound node.
    LayoutBinder binder() {
        LayoutBinder b;
        b.bind("m_title", m_title);
        b.bind("m_buy", m_buy);
        b.bind("m_panel", m_panel);
        b.handler("onClickPopupShopBuy", std::function<void(int)>([this](int i) { bought.push_back(i); }));
        b.handler("onClickPopupSetupChangeMusic",
                  std::function<void(float)>([this](float v) { volumes.push_back(v); }));
        return b;
    }
};

class LayoutFiles : public ::testing::Test {
protected:
    // Trees built without a parent are roots of the shared world and outlive the test body.
    // Clearing them here keeps one test's nodes, and callbacks into its dead Controller, from
    // reaching the next.
    void TearDown() override { world().clear(); }
};

} // namespace

TEST_F(LayoutFiles, BuildsTheTreeBindsAndConnectsHandlers) {
    std::string error;
    auto layout = Layout::parse(kGood, "Popups/shop", error);
    ASSERT_TRUE(layout) << error;
    Controller c;
    LayoutBinder b = c.binder();
    Node* shop = layout->instantiate(nullptr, &b, error);
    ASSERT_TRUE(shop) << error;
    EXPECT_EQ(shop->name(), "Shop");
    // Stops the test here if a binding stayed empty, because the lines below dereference these
    // pointers.
    ASSERT_TRUE(c.m_title && c.m_buy && c.m_panel.get());
    EXPECT_EQ(c.m_title->text(), "상점");
    EXPECT_EQ(c.m_title->style.size, 30);
    // The binding reached a node that is switched off, and click() below still runs its handler.
    EXPECT_FALSE(c.m_buy->node()->activeSelf());
    c.m_buy->click();
    // The 7 comes from "arg" in the JSON and is passed to the int handler.
    EXPECT_EQ(c.bought, (std::vector<int>{7}));
    auto* slider = shop->find("Panel/Volume")->getComponent<Slider>();
    EXPECT_EQ(slider->value(), 40); // set quietly, after max and the fill
    // 40 of a maximum of 100 fills 0.4 of the image.
    EXPECT_FLOAT_EQ(slider->fill->fillAmount(), 0.4f);
    slider->setValue(55);
    // A single entry shows that the initial 40 never reached the handler, while setValue(55) did.
    EXPECT_EQ(c.volumes, (std::vector<float>{55}));
}

TEST_F(LayoutFiles, BadFilesNameTheFileAndTheNode) {
    // Works on a copy and changes the first match only. The Imag case depends on that: the first
    // "Image" directly followed by a closing brace belongs to Buy, hence Shop/Panel/Buy in its
    // message. A fragment that is not found is reported, and then std::string::replace throws for
    // the npos position.
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    // Each case damages this good text in one place, so the message can have just one cause.
    const std::string good = kGood;
    struct Case {
        std::string text;
        std::string expect; // part of the message
    } cases[] = {
        {replace(good, "\"size\": 30 }", "\"size\": 30 "), "Popups/shop: syntax error"},
        {replace(good, "\"type\": \"Image\" }", "\"type\": \"Imag\" }"),
         "Popups/shop: Shop/Panel/Buy: unknown component type \"Imag\""},
        {replace(good, "\"size\": 30", "\"sise\": 30"), "Shop/Panel/Title: Text: unknown field \"sise\""},
        {replace(good, "\"size\": 30", "\"size\": \"big\""),
         "Shop/Panel/Title: Text.size: must be a whole number"},
        {replace(good, "\"fill\": \"Fill\"", "\"fill\": \"Fil\""),
         "Shop/Panel/Volume: Slider.fill: no node \"Fil\""},
        {replace(good, "\"m_title\": \"Panel/Title\"", "\"m_title\": \"Panel/Tilte\""),
         "bindings.m_title: no node"},
        {replace(good, "\"name\": \"Title\",", "\"nmae\": \"Title\","), "unknown node field \"nmae\""},
        {replace(good, "\"fillMethod\": \"Horizontal\"", "\"fillMethod\": \"Sideways\""),
         "Image.fillMethod: must be one of None, Horizontal, Vertical, Radial"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Layout::parse(c.text, "Popups/shop", error));
        // Looks for a part of the message, so the cases may leave out the file name or the start
        // of the node path.
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
    }
}

// The layout itself is valid here. What fails is the match between it and the controller's binder,
// and check() must find that before any node is made.
TEST_F(LayoutFiles, ControllerNeedsAreCheckedAtLoad) {
    std::string error;
    auto layout = Layout::parse(kGood, "Popups/shop", error);
    ASSERT_TRUE(layout);
    struct Case {
        // Runs on a binder that already fits. Binding a name or giving a handler a second time
        // replaces the first, which is how the last two cases swap in a wrong type.
        std::function<void(LayoutBinder&)> change;
        std::string expect;
    } cases[] = {
        {[](LayoutBinder& b) {
             // Static because the binder keeps hold of the pointer variable after this lambda has
             // returned.
             static Text* t;
             b.bind("m_missing", t);
         },
         "Popups/shop: Shop: missing binding \"m_missing\""},
        {[](LayoutBinder& b) {
             // Title carries a Text, so asking for a Button under the same name must fail.
             static Button* wrong;
             b.bind("m_title", wrong);
         },
         "Shop/Panel/Title: binding \"m_title\" needs a Button there"},
        {[](LayoutBinder& b) { b.handler("onClickPopupShopBuy", std::function<void()>([] {})); },
         "Shop/Panel/Buy (Button.onClick): handler \"onClickPopupShopBuy\" must take an integer argument"},
    };
    for (const Case& c : cases) {
        Controller ctrl;
        LayoutBinder b = ctrl.binder();
        c.change(b);
        EXPECT_FALSE(layout->check(b, error));
        // Read before instantiate() is handed the same error string.
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
        EXPECT_EQ(layout->instantiate(nullptr, &b, error), nullptr); // nothing half-built
    }
    // With no parent given, a half-built tree would show up here as a root.
    EXPECT_TRUE(world().roots().empty());
    // Asks for no bindings, yet still fails: the layout's Button names a handler that the binder
    // does not have.
    LayoutBinder noHandlers;
    EXPECT_FALSE(layout->check(noHandlers, error));
    EXPECT_NE(error.find("unknown handler \"onClickPopupShopBuy\""), std::string::npos) << error;
}

// Every layout and template shipped under assets/ must load cleanly.
// The engine's own layouts (the demo); the game's layouts use game behaviours too and are loaded by the
// game's own test of every shipped layout.
TEST(ShippedLayouts, EveryEngineLayoutLoads) {
    // Guards against passing with nothing tested, for example if the folder held no layouts.
    int count = 0;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(MV_TEST_SOURCE_DIR "/assets/demo")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        // The text is kept whole because it is parsed twice, first as plain JSON to look for
        // "root", then as a layout.
        std::stringstream ss;
        ss << in.rdbuf();
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (!j.is_object() || !j.contains("root")) continue; // not a layout
        std::string error;
        EXPECT_TRUE(Layout::parse(ss.str(), entry.path().string(), error)) << error;
        ++count;
    }
    EXPECT_GE(count, 1);
}

TEST_F(LayoutFiles, TemplatesCarryAnimationEmittersAndColliders) {
    // The events of attack1 are listed late one first, on purpose: the test expects them in order
    // of time. The last of them sits exactly on the clip's end at 0.6.
    const char* unit = R"({ "root": { "name": "Unit_01", "tag": "Unit", "scale": [-1, 1], "components": [
        { "type": "CircleCollider", "radius": 0.35, "offset": [0, 0.1] },
        { "type": "ParticleEmitter", "burst": 5, "lifetime": [0.2, 0.4], "playOnAwake": false },
        { "type": "Animator", "default": "idle", "states": [
            { "name": "idle", "duration": 1, "loop": true },
            { "name": "attack1", "duration": 0.6, "next": "idle",
              "events": [ { "time": 0.6, "name": "callBackAttackEnd" }, { "time": 0.3, "name": "callBackAttackHaveMissile" } ],
              "tracks": [ { "path": "Body", "keys": [ { "time": 0, "rotation": 0 }, { "time": 0.3, "rotation": -40 } ] } ] } ] } ],
      "children": [ { "name": "Body" } ] } })";
    std::string error;
    auto layout = Layout::parse(unit, "Prefabs/Unit_01", error);
    ASSERT_TRUE(layout) << error;
    // A layout without bindings or handlers can be built with no binder.
    Node* n = layout->instantiate(nullptr, nullptr, error);
    ASSERT_TRUE(n) << error;
    EXPECT_EQ(n->tag(), "Unit");
    EXPECT_EQ(n->localScale().x, -1);
    auto* collider = n->getComponent<CircleCollider>();
    ASSERT_TRUE(collider);
    EXPECT_FLOAT_EQ(collider->radius, 0.35f);
    auto* emitter = n->getComponent<ParticleEmitter>();
    EXPECT_EQ(emitter->burst, 5);
    // "playOnAwake": false keeps the emitter quiet although its node is active.
    EXPECT_FALSE(emitter->isPlaying());
    auto* anim = n->getComponent<Animator>();
    EXPECT_EQ(anim->currentState(), "idle"); // the default state plays when it comes alive
    std::vector<std::string> events;
    anim->onEvent = [&](std::string_view e) { events.emplace_back(e); };
    anim->play("attack1");
    anim->advance(0.3f);
    // 0.3 s is the time of the second key, so Body has turned the full -40 degrees. The angle is
    // read back as negative, not as 320.
    EXPECT_NEAR(n->find("Body")->localEulerAngles().z, -40, 1e-4);
    // 0.3 + 0.4 = 0.7 s passes the clip's end at 0.6, so the end event fires and "next" leads back
    // to idle.
    anim->advance(0.4f);
    EXPECT_EQ(events,
              (std::vector<std::string>{"callBackAttackHaveMissile", "callBackAttackEnd"})); // by time
    EXPECT_EQ(anim->currentState(), "idle");

    // Clip data is checked like everything else.
    std::string bad = unit;
    // Renames the key of the first event, which leaves that event without a "time".
    bad.replace(bad.find("{ \"time\": 0.6, \"name\""), 12, "{ \"tim\": 0.6");
    EXPECT_FALSE(Layout::parse(bad, "Prefabs/Unit_01", error));
    EXPECT_NE(
        error.find("Unit_01: Animator.states: clip \"attack1\": every event needs a \"time\" and a \"name\""),
        std::string::npos)
        << error;

    LogCapture log;
    EXPECT_EQ(instantiateTemplate("Prefabs/NoSuchThing"), nullptr);
    EXPECT_EQ(instantiateTemplate("Prefabs/NoSuchThing"), nullptr);
    // Two failed attempts give one log entry, so a missing template asked for repeatedly does not
    // flood the log.
    EXPECT_EQ(log.count("Prefabs/NoSuchThing"), 1);
}

namespace {

// Template files in a folder of their own, found as assets.
class PlacedTemplates : public ::testing::Test {
protected:
    // The cache is cleared after the roots change, so that a layout cached earlier under the same
    // name cannot stand in for a file of this folder.
    void SetUp() override {
        setAssetRootsForTests({m_dir.path()});
        Layout::clearCache();
    }
    // Nodes go first, as instances share data parsed with their template. The cached layouts go
    // next, because their names belong to this test's folder.
    void TearDown() override {
        world().clear();
        Layout::clearCache();
        setAssetRootsForTests({});
    }
    // Takes an asset name without its extension. The temporary stream closes at the end of its
    // statement, so the file is complete when a load follows. Write a template before its first
    // use: later uses come from the cache.
    void write(const std::string& path, const std::string& text) {
        const auto file = m_dir.path() / (path + ".json");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }
    TempDir m_dir;
};

} // namespace

// A unit places the shared HP bar and a button with its label; overrides set name, position, scale and
// active; paths and handlers reach into the placed parts.
TEST_F(PlacedTemplates, PlacedPartsBuildWithOverridesBindingsAndHandlers) {
    write("Prefabs/UI/@hpBar", R"({ "root": { "name": "HpBar", "position": [0, 1], "children": [
        { "name": "Fill", "components": [ { "type": "Image", "fillMethod": "Horizontal" } ] } ] } })");
    write("Prefabs/UI/@button", R"({ "root": { "name": "Button", "components": [ { "type": "Image" },
        { "type": "Button", "onClick": "onClickRetry" } ],
        "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "retry" } ] } ] } })");
    // The first bar replaces the part's position [0, 1] with [0, 0.6]. The second gives no name,
    // so it stays HpBar. Binding paths use the new names, hence "Bar/Fill" and "Retry".
    write("Prefabs/Unit", R"({ "bindings": { "m_fill": "Bar/Fill", "m_retry": "Retry" },
      "root": { "name": "Unit", "children": [
        { "template": "Prefabs/UI/@hpBar", "name": "Bar", "position": [0, 0.6], "scale": [2, 1] },
        { "template": "Prefabs/UI/@hpBar", "active": false },
        { "template": "Prefabs/UI/@button", "name": "Retry" } ] } })");
    std::string error;
    // Unlike parse(), load() finds the file by its asset name under the roots set in SetUp.
    auto unit = Layout::load("Prefabs/Unit", error);
    ASSERT_TRUE(unit) << error;
    struct Ctrl {
        Image* m_fill = nullptr;
        Button* m_retry = nullptr;
        int retries = 0;
    } ctrl;
    LayoutBinder b;
    b.bind("m_fill", ctrl.m_fill);
    b.bind("m_retry", ctrl.m_retry);
    b.handler("onClickRetry", std::function<void()>([&] { ++ctrl.retries; }));
    Node* n = unit->instantiate(nullptr, &b, error);
    ASSERT_TRUE(n) << error;
    Node* bar = n->findChild("Bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->localPosition().y, 0.6f);
    EXPECT_EQ(bar->localScale().x, 2);
    EXPECT_TRUE(bar->activeSelf());
    Node* plain = n->findChild("HpBar"); // keeps the part's own name and position, switched off
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->localPosition().y, 1);
    EXPECT_FALSE(plain->activeSelf());
    // Both bars contain a Fill; the binding has to pick the one below Bar.
    EXPECT_EQ(ctrl.m_fill, bar->find("Fill")->getComponent<Image>());
    EXPECT_EQ(ctrl.m_fill->fillMethod, Image::FillMethod::Horizontal);
    ASSERT_TRUE(ctrl.m_retry);
    ctrl.m_retry->onClick();
    EXPECT_EQ(ctrl.retries, 1);
    EXPECT_EQ(n->find("Retry/Label")->getComponent<Text>()->text(), "retry");
    // Three placements but two different templates: the bar counts once.
    EXPECT_EQ(unit->placedTemplates().size(), 2u);

    // The placed button's handler is the placing controller's to give.
    LayoutBinder missing;
    // Gives both bindings, so the handler is the one thing this binder lacks.
    missing.bind("m_fill", ctrl.m_fill);
    missing.bind("m_retry", ctrl.m_retry);
    EXPECT_FALSE(unit->check(missing, error));
    EXPECT_NE(
        error.find("Unit/Retry (Prefabs/UI/@button) (Button.onClick): unknown handler \"onClickRetry\""),
        std::string::npos)
        << error;
}

TEST_F(PlacedTemplates, CyclesAndBadPlacementsAreErrorsNamingTheFiles) {
    // A and B place each other and Self places itself, so following the placements would never
    // end. Part is harmless and serves the cases with a bad placement.
    write("Prefabs/A", R"({ "root": { "name": "A", "children": [ { "template": "Prefabs/B" } ] } })");
    write("Prefabs/B", R"({ "root": { "name": "B", "children": [ { "template": "Prefabs/A" } ] } })");
    write("Prefabs/Self", R"({ "root": { "name": "S", "children": [ { "template": "Prefabs/Self" } ] } })");
    write("Prefabs/Part", R"({ "root": { "name": "Part" } })");
    struct Case {
        const char* text; // a file placing something, or empty to load the named one
        const char* load;
        // A part of the message. A placed node that gives no name appears as ? in the path, as in
        // "S/?", and a cycle is spelled out from the loaded file back to the repeated one.
        const char* expect;
    } cases[] = {
        {"", "Prefabs/A", "template cycle: Prefabs/A -> Prefabs/B -> Prefabs/A"},
        {"", "Prefabs/Self", "Prefabs/Self: S/?: template cycle: Prefabs/Self -> Prefabs/Self"},
        {R"({ "root": { "name": "R", "children": [ { "template": "Prefabs/Nope" } ] } })", "",
         "Popups/x: R/?: template \"Prefabs/Nope\": Prefabs/Nope: no such layout"},
        {R"({ "root": { "name": "R", "children": [ { "template": "Prefabs/Part", "components": [] } ] } })",
         "",
         "a placed template takes only \"name\", \"position\", \"rotation\", \"scale\" and \"active\", not "
         "\"components\""},
        {R"({ "root": { "name": "R", "children": [ { "template": "Prefabs/Part", "position": [1] } ] } })",
         "", "\"position\" must be [x, y] or [x, y, z]"},
        {R"({ "bindings": { "m": "Part/Nope" }, "root": { "name": "R", "children": [
            { "template": "Prefabs/Part" } ] } })",
         "", "bindings.m: no node \"Part/Nope\""},
    };
    for (const Case& c : cases) {
        // Names the case in a failure report, since the bare EXPECT_FALSE below would not tell
        // which one it was.
        SCOPED_TRACE(c.expect);
        std::string error;
        // Cases with text are parsed under the made-up name Popups/x, which then leads their
        // messages; the others load a file written above.
        auto layout = *c.text ? Layout::parse(c.text, "Popups/x", error) : Layout::load(c.load, error);
        EXPECT_FALSE(layout);
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
    }
    // The part itself stays usable.
    EXPECT_TRUE(instantiateTemplate("Prefabs/Part"));
}

// A template is parsed once: every instance shares its clip lists (frames looked up once), and
// spawning reads no file.
TEST_F(PlacedTemplates, InstancesShareClipsAndSpawnReadsNoFile) {
    write("Prefabs/Coin", R"({ "root": { "name": "Coin", "components": [ { "type": "SpriteRenderer" },
        { "type": "Animator", "default": "spin", "states": [
            { "name": "spin", "loop": true, "duration": 1, "frames": [ "Coin/a", "Coin/b" ] } ] } ] } })");
    Node* first = instantiateTemplate("Prefabs/Coin");
    ASSERT_TRUE(first);
    // With the file gone, the second instance can only come from what the first one left in the
    // cache.
    std::filesystem::remove(m_dir.path() / "Prefabs/Coin.json");
    Node* second = instantiateTemplate("Prefabs/Coin");
    ASSERT_TRUE(second);
    auto* a = first->getComponent<Animator>();
    auto* b = second->getComponent<Animator>();
    ASSERT_EQ(a->stateList().size(), 1u);
    // Compares addresses, not contents: both animators must look at the very same list.
    EXPECT_EQ(&a->stateList(), &b->stateList());
    EXPECT_TRUE(a->states.empty()); // nothing copied per instance
    const AnimClip& spin = a->stateList()[0];
    ASSERT_EQ(spin.frameSprites.size(), 2u);
    // No picture was written for Coin/b, yet the frame keeps its path.
    EXPECT_EQ(spin.frameSprites[1].path(), "Coin/b");
    EXPECT_EQ(a->currentState(), "spin");
}

namespace {

// Counts pictures decoded; each is a 4x4 square.
struct CountingDecoder : ImageDecoder {
    int decoded = 0;
    // Ignores the file and reports success, so the pictures on disk can be mere stubs and the
    // counter shows how often the engine asked for a decode.
    bool decode(const std::filesystem::path&, float, Bitmap& out, int& w, int& h, std::string&) override {
        ++decoded;
        out = Bitmap(4, 4, {255, 255, 255, 255});
        w = h = 4;
        return true;
    }
};

} // namespace

// After a preload, spawning preloaded templates, playing their frames and asking for preloaded sprites
// decodes and parses nothing; the preload goes step by step.
TEST_F(PlacedTemplates, PreloadLeavesNothingToLoadDuringPlay) {
    // Writes a stub that exists to be found by name; its content does not matter to
    // CountingDecoder.
    auto picture = [&](const std::string& path) {
        const auto file = m_dir.path() / (path + ".svg");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "<svg/>";
    };
    for (const char* p :
         {"Background/bg_01", "Background/bg_02", "Units/body", "Units/walk_1", "Units/walk_2"})
        picture(p);
    write("Prefabs/UI/@hpBar", R"({ "root": { "name": "HpBar", "components": [ { "type": "SpriteRenderer",
        "sprite": "Units/body" } ] } })");
    write("Prefabs/Unit", R"({ "root": { "name": "Unit", "components": [ { "type": "SpriteRenderer" },
        { "type": "Animator", "default": "walk", "states": [
          { "name": "walk", "loop": true, "duration": 0.2, "frames": [ "Units/walk_1", "Units/walk_2" ] } ] } ],
      "children": [ { "template": "Prefabs/UI/@hpBar" } ] } })");
    CountingDecoder decoder;
    ImageDecoder* previous = imageDecoder();
    setImageDecoder(&decoder);
    // A sprite still cached from an earlier test would not be decoded again and would spoil the
    // count.
    clearSpriteCache();

    // The folders are listed on construction, so total() and errors() can be read before the first
    // step. An entry that finds nothing is reported and does not stop the others.
    Preloader preload({"Prefabs/", "Background/", "Nowhere/"});
    // Prefabs/ is searched with its subfolders, which brings in UI/@hpBar. Sprites named inside
    // templates are not items of their own.
    EXPECT_EQ(preload.total(), 4u); // two templates, two backgrounds
    ASSERT_EQ(preload.errors().size(), 1u);
    EXPECT_NE(preload.errors()[0].find("Nowhere/"), std::string::npos);
    // Returns false because items remain: one of four is done, which gives the progress of 0.25
    // below.
    EXPECT_FALSE(preload.step(0)); // one item per step at the least
    EXPECT_EQ(preload.done(), 1u);
    EXPECT_FLOAT_EQ(preload.progress(), 0.25f);
    preload.finish();
    EXPECT_TRUE(preload.isDone());
    // Two backgrounds, Units/body and the two walk frames. Units/ was not in the list, so those
    // three were found through the templates.
    EXPECT_EQ(decoder.decoded, 5); // the backgrounds and every sprite the templates name
    // From here a template can be built only from memory.
    std::filesystem::remove_all(m_dir.path() / "Prefabs");

    Node* unit = instantiateTemplate("Prefabs/Unit");
    ASSERT_TRUE(unit);
    auto* anim = unit->getComponent<Animator>();
    // Two frames share 0.2 s, so each shows for 0.1 s.
    for (int i = 0; i < 7; ++i) anim->advance(0.05f); // 0.15 s into the second loop: the second frame
    EXPECT_EQ(unit->getComponent<SpriteRenderer>()->sprite()->name, "Units/walk_2");
    EXPECT_TRUE(loadSprite("Background/bg_02"));
    // The count has not moved since the preload ended, so neither the spawn, the animation nor
    // loadSprite() decoded a picture.
    EXPECT_EQ(decoder.decoded, 5);

    // Drops the 4x4 squares so that later tests do not get them from the cache. The decoder is a
    // local variable and has to be uninstalled before the test returns.
    clearSpriteCache();
    setImageDecoder(previous);
}

// Glyphs named in a preload are rasterised then, at the size labels of that text size ask for.
TEST(PreloadGlyphs, LabelsOfPreloadedCharactersRasteriseNothing) {
    // Draws each glyph as a solid 2x2 block and counts the calls, so the test needs no real font.
    struct CountingFont : FontRasterizer {
        int rendered = 0;
        std::string error() const override { return {}; }
        FontMetrics metrics(int px, bool) override { return {px, -px / 4, px + px / 4}; }
        bool renderGlyph(char32_t, int px, bool, GlyphBitmap& out) override {
            ++rendered;
            out = GlyphBitmap{};
            out.width = out.height = 2;
            out.advance = px / 2;
            // One byte per pixel: 2 x 2 = 4.
            out.coverage.assign(4, 255);
            return true;
        }
    } font;
    FontRasterizer* previous = fontRasterizer();
    setFontRasterizer(&font);
    // Empties the atlas, since a glyph left there by earlier text would not be rendered again and
    // the count would fall short.
    GlyphAtlas::instance().reset();
    Preloader preload({});
    preload.addGlyphs("0123456789+-", 28, true);
    preload.finish();
    // Ten digits, the plus and the minus.
    EXPECT_EQ(font.rendered, 12);
    TextLayoutResult out;
    TextStyle style;
    // Size and weight repeat those given to addGlyphs(), so the label asks for the glyphs rendered
    // there.
    style.size = 28;
    style.bold = true;
    // Of the six characters, the minus and the four digits are already in the atlas.
    layoutText(parseRichText("-1,024"), style, 200, 50, spriteRasterScale(), out);
    EXPECT_EQ(font.rendered, 13); // only the comma was new
    // Clears out the solid blocks before the previous font returns, so later text is not drawn
    // with them.
    GlyphAtlas::instance().reset();
    setFontRasterizer(previous);
}
