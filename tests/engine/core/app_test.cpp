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
    // Added by each pumpEvents() call, so a test sets the frame length by this value alone and no
    // real time is involved.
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
    // -1 means no exit is asked for and the options can be used; bad arguments give 2 and --help
    // gives 0.
    ASSERT_EQ(ok.exitCode, -1) << ok.message;
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.frames, 600);
    EXPECT_EQ(ok.options.seed, 7u);
    EXPECT_EQ(ok.options.lang, engine::SystemLanguage::Japanese);
    EXPECT_EQ(ok.options.dataDir, "/tmp/x");
    EXPECT_EQ(ok.options.inputFile, "in.txt");
    EXPECT_EQ(ok.options.screenshot, "s.png");

    // In turn: an unknown flag, a missing value, a value that is no number, a negative count, an
    // unsupported language, a fractional seed, an argument without a flag, and a value for a flag
    // that takes none.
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
    // Five event lines give six events, because a tap becomes a press at tick 5 and a release at
    // tick 6. The result is ordered by tick, so the back at tick 3 comes first though it is
    // written second.
    ASSERT_EQ(s->size(), 6u);
    EXPECT_EQ((*s)[0].tick, 3);
    EXPECT_EQ((*s)[0].event.type, engine::InputEvent::Type::Back);
    EXPECT_EQ((*s)[1].event.type, engine::InputEvent::Type::PointerDown);
    EXPECT_EQ((*s)[1].event.position, (engine::Vec2{10, 20}));
    EXPECT_EQ((*s)[2].tick, 6);
    EXPECT_EQ((*s)[2].event.type, engine::InputEvent::Type::PointerUp);
    // Blur and focus share one event type and differ only in this flag.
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
        // rfind with position 0 matches only at the start, so the message has to begin with the
        // file name and line. Good lines count too: the bad second line is reported as 2.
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

// Copies what each tick sees into the Seen it was given. The pointer is not owned, and the Seen
// must outlive the run.
class Counter : public engine::Behaviour {
public:
    explicit Counter(Seen* s) : m_seen(s) {}
    void tick() override {
        ++m_seen->ticks;
        m_seen->utc.push_back(engine::utcNowTicks());
        // The flags add 0 or 1, so this counts ticks with a press, not single press events.
        m_seen->presses += engine::Input::pointerPressedThisTick();
        m_seen->releases += engine::Input::pointerReleasedThisTick();
        m_seen->backs += engine::Input::backPressedThisTick();
        // ticks was already raised above, so 1 is taken off to get the tick number used in
        // scripts, which starts at 0.
        for (const auto& e : engine::Input::textEventsThisTick())
            m_seen->typed.push_back(std::to_string(m_seen->ticks - 1) + ":" + e.text);
    }
    void onApplicationFocus(bool f) override { m_seen->focus.push_back(f); }
    Seen* m_seen;
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Input::reset(); }
    // Runs before the members are destroyed, so the log file is let go while the temporary folder
    // still exists.
    void TearDown() override {
        engine::world().clear();
        engine::Input::reset();
        engine::setLogFile({});
    }
    engine::TempDir dir;
};

TEST_F(AppTest, HeadlessRunsExactFramesWithScriptedInput) {
    auto script = dir.path() / "in.txt";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the App
    // reads it.
    std::ofstream(script) << "0 tap 100 200\n2 back\n3 blur\n4 focus\n6 text hi\n6 text 어\n";
    engine::AppOptions o;
    o.headless = true;
    o.frames = 10;
    o.seed = 3;
    o.dataDir = dir.path().string();
    o.inputFile = script.string();
    FakeBackend backend;
    engine::App app(o, backend);
    // init() returns nothing when the run may go on, and an exit code when it may not.
    ASSERT_EQ(app.init(), std::nullopt);
    // Compares the first number drawn after init() with the first of a separate stream of the same
    // seed. A draw in between would shift the sequence and fail the check.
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
    // Ten readings have nine steps between them, 9/60 or 0.15 s of game time. The tolerance of two
    // clock ticks leaves room for rounding.
    EXPECT_NEAR(static_cast<double>(c.utc[9] - c.utc[0]), 9 * engine::kTicksPerSecond / 60.0, 2.0);
    // The run puts its own UTC clock in place, and it has to be gone afterwards or later tests
    // would read it.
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
    // No init() call comes first here, so run() itself has to hand back the start-up failure as
    // its exit code.
    EXPECT_EQ(app.run(), 2);
    EXPECT_TRUE(log.contains(script.string() + ":2:"));
}

TEST_F(AppTest, ClosingTheWindowEndsWithTheCloseExitCode) {
    auto script = dir.path() / "in.txt";
    std::ofstream(script) << "3 quit\n";
    for (int closeCode : {0, 3}) {
        engine::Input::reset(); // a close is remembered for the rest of the process
        engine::AppOptions o;
        o.headless = true;
        o.frames = 100;
        o.dataDir = dir.path().string();
        o.inputFile = script.string();
        FakeBackend backend;
        engine::App app(o, backend);
        ASSERT_EQ(app.init(), std::nullopt);
        app.setCloseExitCode(closeCode);
        EXPECT_EQ(app.run(), closeCode);
        EXPECT_EQ(app.ticksRun(), 4); // stopped at the close, not at the frame budget
    }
}

TEST_F(AppTest, ScriptsThatAreNotPlainFilesOfSaneSizeAreRefusedUnread) {
    auto big = dir.path() / "big.txt";
    std::ofstream(big) << "0 tap 1 2\n";
    // One byte over the limit is the smallest size to be refused. The file starts with a valid
    // line, so its size is the only reason left.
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
        // The message gives the path and then the reason, so each of the three refusals can be
        // told apart.
        EXPECT_TRUE(log.contains(c.script.string() + ": " + c.says)) << ::testing::PrintToString(log.lines());
    }
}

TEST_F(AppTest, WindowedLoopUsesAccumulatorAndClampsLongFrames) {
    engine::AppOptions o;
    o.dataDir = dir.path().string();
    FakeBackend backend;
    backend.headless = false;
    // Half a tick of time per pass has to be carried over to the next one; a loop that dropped the
    // rest would never tick.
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
    // Five ticks at two passes each make about ten renders; nine allows for rounding at the edges.
    EXPECT_GE(renders, 9); // a render every pass, a tick every second pass

    // A 10-second stall runs at most kMaxCatchUp worth of ticks, not 600.
    backend.perPump = 10.0;
    // With no frame limit the loop runs until quit() is called, which the render hook below does
    // in the first pass that renders.
    o.frames.reset();
    engine::App longFrame(o, backend);
    ASSERT_EQ(longFrame.init(), std::nullopt);
    Seen d;
    engine::Node::create("d")->addComponent<Counter>(&d);
    auto stop = engine::world().addPhaseHook(engine::FramePhase::Render, [&] { longFrame.quit(); });
    EXPECT_EQ(longFrame.run(), 0);
    // The range stands for about a quarter of a second at 60 ticks per second: 15/60 is 0.25.
    // Rounding in the accumulator may cost the last tick, so 14 passes too.
    EXPECT_GE(d.ticks, 14);
    EXPECT_LE(d.ticks, 15);
    // Both hooks refer to locals of this test, so they must not stay in the global world after it
    // returns.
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
    // Registrations are global, so any earlier ones would add names to the list and children to
    // the root.
    engine::clearManagerRegistrations();
    auto make = [&](engine::Node& n) { n.addComponent<M>(&awoken); };
    engine::registerManager(20, "DataManager", make);
    engine::registerManager(10, "LevelManager", make);
    engine::registerManager(20, "I18NManager", make);
    engine::Node* root = engine::createManagers();
    // The lower number is created first, although it was registered second. The two that share 20
    // come in the order they were registered.
    EXPECT_EQ(awoken, (std::vector<std::string>{"LevelManager", "DataManager", "I18NManager"}));
    EXPECT_EQ(root->childCount(), 3u);
    engine::createManagers(); // nothing twice
    EXPECT_EQ(awoken.size(), 3u);
    // The registered functions hold a reference to awoken and would be left dangling once this
    // test ends.
    engine::clearManagerRegistrations();
}

} // namespace

namespace {

// Every event kind, with the floats and texts a plain script line cannot hold as written.
TEST(InputScript, RecordedLinesReadBackAsTheSameEvents) {
    using T = engine::InputEvent::Type;
    auto ev = [](T type, engine::Vec2 p = {}, std::string text = {}, bool focused = true) {
        engine::InputEvent e;
        e.type = type;
        e.position = p;
        e.text = std::move(text);
        e.focused = focused;
        return e;
    };
    // The floats need enough digits to come back bit for bit. The texts hold what a plain line
    // would lose: blanks at either end, a # that would start a comment, line breaks, and nothing
    // at all.
    const std::vector<engine::InputEvent> events = {
        ev(T::PointerDown, {0.1f, 1279.999f}),
        ev(T::PointerMove, {-3.4e-7f, 1e7f}),
        ev(T::PointerUp, {359.5f, 640.25f}),
        ev(T::Back),
        ev(T::Focus, {}, {}, false),
        ev(T::Focus, {}, {}, true),
        ev(T::Text, {}, "hi there"),
        ev(T::Text, {}, " lead blank"),
        ev(T::Text, {}, "trailing blank "),
        ev(T::Text, {}, "a # b"),
        ev(T::Text, {}, "two\nlines\r"),
        ev(T::Text, {}, ""),
        ev(T::Text, {}, "어"),
        ev(T::Composition, {}, "ㅎ"),
        ev(T::Composition, {}, "#"),
        ev(T::Backspace),
        ev(T::Enter),
        ev(T::Quit),
    };
    std::string text;
    // Ticks rise in steps of 3, from 0 to 51 for the 18 events, so ordering by tick cannot move an
    // event away from its index.
    for (size_t i = 0; i < events.size(); ++i)
        text += engine::formatInputLine(int64_t(i) * 3, events[i]) + "\n";
    std::string error;
    auto back = engine::parseInputScript(text, "rec", error);
    ASSERT_TRUE(back) << error << "\n" << text;
    // One line must give one event, so a press and a release are written separately and never
    // joined into a tap.
    ASSERT_EQ(back->size(), events.size()) << text;
    for (size_t i = 0; i < events.size(); ++i) {
        const auto& a = events[i];
        const auto& b = (*back)[i];
        SCOPED_TRACE(engine::formatInputLine(int64_t(i) * 3, a));
        EXPECT_EQ(b.tick, int64_t(i) * 3);
        EXPECT_EQ(b.event.type, a.type);
        // Compared exactly and not with a tolerance, because a small drift in a position would
        // make a replay differ from the recorded run.
        EXPECT_EQ(b.event.position.x, a.position.x);
        EXPECT_EQ(b.event.position.y, a.position.y);
        EXPECT_EQ(b.event.text, a.text);
        EXPECT_EQ(b.event.focused, a.focused);
    }

    std::optional<int64_t> clock;
    // A clock line sets the start time through the last argument and is no input event.
    ASSERT_TRUE(engine::parseInputScript("0 clock 638400000000000000\n", "rec", error, &clock)) << error;
    EXPECT_EQ(clock, 638400000000000000LL);
    // Half a byte, letters that are not hex, a missing time, a negative time, and a clock line
    // that is not at tick 0.
    for (const char* bad : {"0 texthex 4", "0 texthex zz", "0 clock", "0 clock -1", "5 clock 7"})
        EXPECT_FALSE(engine::parseInputScript(bad, "rec", error)) << bad;
}

// A backend that delivers a player's input as a window would: events appear in the queue as the loop
// pumps, at ticks of its own.
class PlayerBackend : public FakeBackend {
public:
    std::vector<engine::ScriptedInput> pending;
    int64_t pumps = 0;
    void pumpEvents() override {
        // pumps is raised after the loop, so the first pump delivers the events of tick 0. The
        // clock is left alone, as these runs are headless.
        for (const auto& s : pending)
            if (s.tick == pumps) engine::Input::queue(s.event);
        ++pumps;
    }
};

TEST_F(AppTest, RecordedInputReplaysTheRunExactly) {
    std::string error;
    auto played = engine::parseInputScript("1 down 100.3 200.7\n3 move 110 210\n4 up 120 220\n6 back\n"
                                           "7 blur\n9 focus\n11 texthex 612023206220\n12 tap 5 6\n",
                                           "played", error);
    ASSERT_TRUE(played) << error;
    // Plays 20 ticks while recording. Without an input file the backend delivers the events live;
    // with one, the App reads them from it and the backend stays silent. Seed and frame count are
    // the same both times, so only the source of the input differs.
    auto run = [&](const std::string& input, const std::string& record, Seen& seen) {
        engine::AppOptions o;
        o.headless = true;
        o.frames = 20;
        o.seed = 11;
        o.dataDir = dir.path().string();
        o.inputFile = input;
        o.recordInputFile = record;
        PlayerBackend backend;
        if (input.empty()) backend.pending = *played;
        engine::App app(o, backend);
        EXPECT_EQ(app.init(), std::nullopt);
        engine::Node::create("c")->addComponent<Counter>(&seen);
        EXPECT_EQ(app.run(), 0);
        // Input is global, so anything still held or queued would otherwise reach the next run.
        engine::Input::reset();
    };
    const std::string first = (dir.path() / "first.txt").string();
    const std::string second = (dir.path() / "second.txt").string();
    Seen live, replay;
    run("", first, live);
    // Needs the run above to have finished, since it replays the file that run recorded.
    run(first, second, replay);
    EXPECT_EQ(replay.presses, live.presses);
    EXPECT_EQ(replay.releases, live.releases);
    EXPECT_EQ(replay.backs, live.backs);
    EXPECT_EQ(replay.focus, live.focus);
    EXPECT_EQ(replay.typed, live.typed);
    EXPECT_EQ(replay.utc, live.utc) << "the replay's clock starts where the recorded run's did";
    // The hex bytes spell a, blank, #, blank, b, blank. Both the # and the last blank have to
    // survive the recording.
    EXPECT_EQ(live.typed, (std::vector<std::string>{"11:a # b "}));
    auto read = [](const std::string& f) {
        std::ifstream in(f);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Covers what the Counter does not look at, such as pointer positions and moves.
    EXPECT_EQ(read(second), read(first)) << "recording a replay writes the same record";
}

TEST_F(AppTest, RecordToAFolderExitsTwo) {
    engine::AppOptions o;
    o.headless = true;
    o.dataDir = dir.path().string();
    // The folder exists but cannot be opened as a file to write, so the run has to stop at
    // start-up instead of playing on without a record.
    o.recordInputFile = dir.path().string();
    FakeBackend backend;
    engine::App app(o, backend);
    engine::LogCapture log;
    EXPECT_EQ(app.run(), 2);
    EXPECT_TRUE(log.contains("cannot record the input")) << "the reason is named";
}

} // namespace
