#include "engine/core/App.h"
#include "engine/core/Clock.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/Managers.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A window-less backend whose clock the test moves by hand.
class FakeBackend : public engine::Backend {
public:
    bool headless = true;
    double clock = 0;
    double perPump = 0; // seconds that pass between two loop passes (windowed)
    std::string init() override { return {}; }
    bool isHeadless() const override { return headless; }
    void pumpEvents() override { clock += perPump; }
    double now() override { return clock; }
};

TEST(CommandLine, FlagsAndErrors) {
    auto ok =
        engine::parseCommandLine({"--headless", "--frames", "600", "--seed=7", "--lang", "ja", "--data-dir",
                                  "/tmp/x", "--input", "in.txt", "--screenshot", "s.png"});
    ASSERT_EQ(ok.exitCode, -1) << ok.message;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.frames, 600);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.lang, engine::SystemLanguage::Japanese);
    EXPECT_EQ(ok.options.dataDir, "/tmp/x");
    EXPECT_EQ(ok.options.inputFile, "in.txt");
    EXPECT_EQ(ok.options.screenshot, "s.png");

    const std::vector<std::vector<std::string>> bad = {
        {"--fullscreen"}, {"--frames"},      {"--frames", "ten"}, {"--frames", "-1"},
        {"--lang", "fr"}, {"--seed", "1.5"}, {"stray"},           {"--headless=1"},
    };
    for (const auto& args : bad) {
        auto r = engine::parseCommandLine(args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.message.find("usage:"), std::string::npos);
    }
    EXPECT_EQ(engine::parseCommandLine({"--help"}).exitCode, 0);
}

TEST(InputScript, ParsesEventsAndNamesBadLines) {
    std::string err;
    auto s = engine::parseInputScript("# comment\n5 tap 10 20\n\n3 back\n7 blur # away\n8 focus\n9 quit",
                                      "in.txt", err);
    ASSERT_TRUE(s) << err;
    ASSERT_EQ(s->size(), 6u);
    EXPECT_EQ((*s)[0].tick, 3);
    EXPECT_EQ((*s)[0].event.type, engine::InputEvent::Type::Back);
    EXPECT_EQ((*s)[1].event.type, engine::InputEvent::Type::PointerDown);
    EXPECT_EQ((*s)[1].event.position, (engine::Vec2{10, 20}));
    EXPECT_EQ((*s)[2].tick, 6);
    EXPECT_EQ((*s)[2].event.type, engine::InputEvent::Type::PointerUp);
    EXPECT_FALSE((*s)[3].event.focused);

    auto typed = engine::parseInputScript("2 text 마나 볼리\n3 backspace\n4 enter\n", "in.txt", err);
    ASSERT_TRUE(typed) << err;
    EXPECT_EQ((*typed)[0].event.type, engine::InputEvent::Type::Text);
    EXPECT_EQ((*typed)[0].event.text, "마나 볼리");
    EXPECT_EQ((*typed)[1].event.type, engine::InputEvent::Type::Backspace);
    EXPECT_EQ((*typed)[2].event.type, engine::InputEvent::Type::Enter);

    const std::pair<const char*, const char*> bad[] = {
        {"1 back\nx tap 1 2", "in.txt:2:"}, {"1 tap 1", "in.txt:1:"},    {"1 jump", "in.txt:1:"},
        {"-3 back", "in.txt:1:"},           {"1 back now", "in.txt:1:"}, {"1 tap 1 nan", "in.txt:1:"},
    };
    for (auto [text, where] : bad) {
        EXPECT_FALSE(engine::parseInputScript(text, "in.txt", err)) << text;
        EXPECT_EQ(err.rfind(where, 0), 0u) << err;
    }
}

// What a Counter saw; kept outside it because run() destroys the scene at the end.
struct Seen {
    int ticks = 0, presses = 0, releases = 0, backs = 0;
    std::vector<bool> focus;
    std::vector<std::string> typed; // "tick:text"
    std::vector<int64_t> utc;
};

class Counter : public engine::Behaviour {
public:
    explicit Counter(Seen* s) : m_seen(s) {}
    void tick() override {
        ++m_seen->ticks;
        m_seen->utc.push_back(engine::utcNowTicks());
        m_seen->presses += engine::Input::pointerPressedThisTick();
        m_seen->releases += engine::Input::pointerReleasedThisTick();
        m_seen->backs += engine::Input::backPressedThisTick();
        for (const auto& e : engine::Input::textEventsThisTick())
            m_seen->typed.push_back(std::to_string(m_seen->ticks - 1) + ":" + e.text);
    }
    void onApplicationFocus(bool f) override { m_seen->focus.push_back(f); }
    Seen* m_seen;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Input::reset(); }
    void TearDown() override {
        engine::world().clear();
        engine::Input::reset();
        engine::setLogFile({});
    }
    engine::TempDir dir;
};

TEST_F(AppTest, HeadlessRunsExactFramesWithScriptedInput) {
    auto script = dir.path() / "in.txt";
    std::ofstream(script) << "0 tap 100 200\n2 back\n3 blur\n4 focus\n6 text hi\n6 text 어\n";
    engine::AppOptions o;
    o.headless = true;
    o.frames = 10;
    o.seed = 3;
    o.dataDir = dir.path().string();
    o.inputFile = script.string();
    FakeBackend backend;
    engine::App app(o, backend);
    ASSERT_EQ(app.init(), std::nullopt);
    EXPECT_EQ(engine::Random::value(), engine::RandomStream(3).value());
    Seen c;
    engine::Node::create("c")->addComponent<Counter>(&c);
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(app.ticksRun(), 10);
    EXPECT_EQ(c.ticks, 10);
    EXPECT_EQ(c.presses, 1);
    EXPECT_EQ(c.releases, 1);
    EXPECT_EQ(c.backs, 1);
    EXPECT_EQ(c.focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(c.typed, (std::vector<std::string>{"6:hi", "6:어"}));
    // Headless, the UTC clock moves with game time: one step per tick.
    ASSERT_EQ(c.utc.size(), 10u);
    EXPECT_NEAR(static_cast<double>(c.utc[9] - c.utc[0]), 9 * engine::kTicksPerSecond / 60.0, 2.0);
    EXPECT_FALSE(engine::isUtcClockInjected());
    EXPECT_TRUE(engine::world().roots().empty());
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "error.log"));
}

TEST_F(AppTest, BadScriptExitsTwoAndNamesFileAndLine) {
    auto script = dir.path() / "in.txt";
    std::ofstream(script) << "0 tap 1 2\n1 wiggle\n";
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir.path().string();
    o.inputFile = script.string();
    FakeBackend backend;
    engine::App app(o, backend);
    engine::LogCapture log;
    EXPECT_EQ(app.run(), 2);
    EXPECT_TRUE(log.contains(script.string() + ":2:"));
}

TEST_F(AppTest, ScriptsThatAreNotPlainFilesOfSaneSizeAreRefusedUnread) {
    auto big = dir.path() / "big.txt";
    std::ofstream(big) << "0 tap 1 2\n";
    std::filesystem::resize_file(big, engine::kMaxInputScriptBytes + 1); // sparse: nothing is written
    std::filesystem::create_directory(dir.path() / "scripts");
    struct Case {
        std::filesystem::path script;
        std::string says;
    };
    const Case cases[] = {
        {dir.path() / "scripts", "it is a folder"},
        {"/dev/zero", "it is not a regular file"}, // endless: reading it whole never finishes
        {big, "it is " + std::to_string(engine::kMaxInputScriptBytes + 1) + " bytes, more than the " +
                  std::to_string(engine::kMaxInputScriptBytes) + " allowed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script.string());
        engine::AppOptions o;
        o.headless = true;
        o.dataDir = dir.path().string();
        o.inputFile = c.script.string();
        FakeBackend backend;
        engine::App app(o, backend);
        engine::LogCapture log;
        EXPECT_EQ(app.init(), 2);
        EXPECT_TRUE(log.contains(c.script.string() + ": " + c.says)) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(AppTest, WindowedLoopUsesAccumulatorAndClampsLongFrames) {
    engine::AppOptions o;
    o.dataDir = dir.path().string();
    FakeBackend backend;
    backend.headless = false;
    backend.perPump = 0.5 / 60.0; // two passes per tick
    o.frames = 5;
    engine::App app(o, backend);
    ASSERT_EQ(app.init(), std::nullopt);
    Seen c;
    engine::Node::create("c")->addComponent<Counter>(&c);
    int renders = 0;
    auto hook = engine::world().addPhaseHook(engine::FramePhase::Render, [&] { ++renders; });
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(c.ticks, 5);
    EXPECT_GE(renders, 9); // a render every pass, a tick every second pass

    // A 10-second stall runs at most kMaxCatchUp worth of ticks, not 600.
    backend.perPump = 10.0;
    o.frames.reset();
    engine::App longFrame(o, backend);
    ASSERT_EQ(longFrame.init(), std::nullopt);
    Seen d;
    engine::Node::create("d")->addComponent<Counter>(&d);
    auto stop = engine::world().addPhaseHook(engine::FramePhase::Render, [&] { longFrame.quit(); });
    EXPECT_EQ(longFrame.run(), 0);
    EXPECT_GE(d.ticks, 14);
    EXPECT_LE(d.ticks, 15);
    engine::world().removePhaseHook(hook);
    engine::world().removePhaseHook(stop);
}

TEST_F(AppTest, ManagersAreCreatedInOrderNotRegistration) {
    std::vector<std::string> awoken;
    struct M : engine::Behaviour {
        std::vector<std::string>* log;
        explicit M(std::vector<std::string>* l) : log(l) {}
        void awake() override { log->push_back(node()->name()); }
    };
    engine::clearManagerRegistrations();
    auto make = [&](engine::Node& n) { n.addComponent<M>(&awoken); };
    engine::registerManager(20, "DataManager", make);
    engine::registerManager(10, "LevelManager", make);
    engine::registerManager(20, "I18NManager", make);
    engine::Node* root = engine::createManagers();
    EXPECT_EQ(awoken, (std::vector<std::string>{"LevelManager", "DataManager", "I18NManager"}));
    EXPECT_EQ(root->childCount(), 3u);
    engine::createManagers(); // nothing twice
    EXPECT_EQ(awoken.size(), 3u);
    engine::clearManagerRegistrations();
}

} // namespace
