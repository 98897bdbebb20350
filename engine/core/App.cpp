#include "engine/core/App.h"
#include "engine/core/ReadFile.h"

#include "engine/core/Assets.h"
#include "engine/core/Clock.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

namespace {
// Not owning. init() sets it; the end of run() and the destructor clear it.
App* g_current = nullptr;

// A static inside a function is built on first use, so a handler can be installed at any point of
// the program's start.
std::function<bool(const std::filesystem::path&)>& screenshotHandler() {
    static std::function<bool(const std::filesystem::path&)> h;
    return h;
}

// Succeeds only when the whole text is the number: "12x" stops at the x and is refused. from_chars
// takes no leading blank or plus sign, and no minus for an unsigned type, so "--seed -1" fails
// here.
template <class Int> bool parseInt(std::string_view s, Int& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also reads "inf" and "nan"; the isfinite test keeps those out of pointer positions.
bool parseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// Takes two digits at a time, so "c3a9" gives the two bytes C3 and A9. A pair that is only half
// read, such as "0x", is refused. After a failure `out` may hold the bytes read so far.
bool fromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, v, 16);
        if (ec != std::errc() || p != hex.data() + i + 2) return false;
        out.push_back(static_cast<char>(v));
    }
    return true;
}

// The loop variable is unsigned so that bytes above 127 still index the table from 0 to 15: byte
// C3 becomes "c3".
std::string toHex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Shortest text that reads back as the same float.
std::string exactFloat(float v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("0");
}

// A typed text the plain form keeps as it is: the reader cuts comments and line ends, drops trailing
// blanks and one blank after the event name.
bool plainText(std::string_view t) {
    if (t.find_first_of("#\n\r") != std::string_view::npos) return false;
    return t.empty() || (t.back() != ' ' && t.back() != '\t');
}

// The options in the result are all defaults, as nothing read before the bad argument is carried
// over.
CommandLine failure(std::string what) {
    CommandLine c;
    c.exitCode = 2;
    c.message = "manavolley: " + what + "\n" + usageText();
    return c;
}
} // namespace

// Shown for --help with exit code 0, and appended to each command-line error with exit code 2.
std::string usageText() {
    return "usage: manavolley [--headless] [--frames N] [--screenshot FILE] [--seed N] [--data-dir DIR]\n"
           "                  [--lang ko|en|ja] [--input FILE] [--record-input FILE]\n"
           "  --headless         no window and no sound device; fixed 1/60 s steps at full speed\n"
           "  --frames N         run N ticks, then exit\n"
           "  --screenshot FILE  after the last tick, save the frame as a PNG\n"
           "  --seed N           seed the random streams\n"
           "  --data-dir DIR     keep the store and the error log in DIR\n"
           "  --lang ko|en|ja    use this language instead of the system's\n"
           "  --input FILE       replay scripted input (lines of: tick event [x y])\n"
           "  --record-input FILE  write every input event with its tick, in the --input format\n";
}

// Starts at 1 because argv[0] is the program, not an option.
CommandLine parseCommandLine(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseCommandLine(args);
}

// Reads left to right and stops at the first error or at --help. When an option is repeated, the
// later value replaces the earlier one.
CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine c;
    AppOptions& o = c.options;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (flag.rfind("--", 0) == 0) {
            if (auto eq = flag.find('='); eq != std::string::npos) {
                // Splits at the first '=' only, so "--input=a=b.txt" gives the flag "--input" and
                // the value "a=b.txt".
                inlineValue = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
            }
        }
        // Fetches the flag's value from behind the '=' or from the next argument. The second way
        // moves `i` on, so the main loop doesn't read the value as a flag. The next argument is
        // taken whatever it looks like, even if it begins with "--".
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (flag == "--help" || flag == "-h") {
            c.exitCode = 0;
            c.message = usageText();
            return c;
        } else if (flag == "--headless" && !inlineValue) {
            // A switch without a value: "--headless=1" doesn't match and ends up as an unknown
            // option.
            o.headless = true;
        } else if (flag == "--frames") {
            int64_t n = 0;
            // The order of the tests matters: value() has to fill `v` before parseInt reads it.
            // Zero is allowed and makes a run without ticks.
            if (!value(v) || !parseInt(v, n) || n < 0) return failure("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (flag == "--screenshot") {
            if (!value(v) || v.empty()) return failure("--screenshot needs a file name");
            o.screenshot = v;
        } else if (flag == "--seed") {
            uint64_t n = 0;
            if (!value(v) || !parseInt(v, n)) return failure("--seed needs a whole number >= 0");
            o.seed = n;
        } else if (flag == "--data-dir") {
            if (!value(v) || v.empty()) return failure("--data-dir needs a folder");
            o.dataDir = v;
        } else if (flag == "--lang") {
            if (!value(v)) return failure("--lang needs ko, en or ja");
            if (v == "ko")
                o.lang = SystemLanguage::Korean;
            else if (v == "en")
                o.lang = SystemLanguage::English;
            else if (v == "ja")
                o.lang = SystemLanguage::Japanese;
            else
                return failure("--lang needs ko, en or ja, not \"" + v + "\"");
        } else if (flag == "--input") {
            if (!value(v) || v.empty()) return failure("--input needs a file name");
            o.inputFile = v;
        } else if (flag == "--record-input") {
            if (!value(v) || v.empty()) return failure("--record-input needs a file name");
            o.recordInputFile = v;
        } else {
            // Quotes the argument as it was typed, with any "=value" part; value() hasn't run on
            // this path, so `i` still points at it.
            return failure("unknown option \"" + args[i] + "\"");
        }
    }
    return c;
}

// Works line by line and gives up at the first bad one. Lines may stand in any tick order, since
// the result is sorted at the end.
std::optional<std::vector<ScriptedInput>> parseInputScript(std::string_view text, const std::string& fileName,
                                                           std::string& error,
                                                           std::optional<int64_t>* clockStart) {
    std::vector<ScriptedInput> out;
    size_t lineNo = 0;
    size_t pos = 0;
    // `<=` lets a last line without a line break through; after it `pos` is size + 1 and the loop
    // ends.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNo;
        // The comment goes before the line is split into words, so a '#' can't be part of plain
        // typed text; that is what the hex forms are for.
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.empty()) {
            if (end == text.size()) break;
            continue;
        }
        // Returns nullopt so that a caller can fill `error` and leave in one statement.
        auto bad = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        int64_t tick = 0;
        if (!parseInt(words[0], tick) || tick < 0) return bad("the line must start with a tick number >= 0");
        if (words.size() < 2) return bad("an event name must follow the tick");
        const std::string& name = words[1];
        // Wants exactly four words: tick, name, x and y. A missing or surplus number makes the
        // line bad.
        auto point = [&](Vec2& p) {
            return words.size() == 4 && parseFloat(words[2], p.x) && parseFloat(words[3], p.y);
        };
        ScriptedInput s;
        s.tick = tick;
        using T = InputEvent::Type;
        if (name == "down" || name == "up" || name == "move" || name == "tap") {
            if (!point(s.event.position)) return bad("\"" + name + "\" needs two numbers, x and y");
            s.event.type = name == "up" ? T::PointerUp : name == "move" ? T::PointerMove : T::PointerDown;
            out.push_back(s);
            // One line becomes two events: "10 tap 5 6" gives a PointerDown at tick 10 and a
            // PointerUp at tick 11, both at (5, 6).
            if (name == "tap") {
                ScriptedInput up = s;
                up.tick = tick + 1;
                up.event.type = T::PointerUp;
                out.push_back(up);
            }
            continue;
        }
        if (name == "texthex" || name == "composehex") {
            std::string bytes;
            // The hex word may be left out, which stands for an empty text.
            if (words.size() > 3 || (words.size() == 3 && !fromHex(words[2], bytes)))
                return bad("\"" + name + "\" needs the text as pairs of hex digits");
            s.event.type = name == "texthex" ? T::Text : T::Composition;
            s.event.text = bytes;
            out.push_back(s);
            continue;
        }
        if (name == "clock") {
            int64_t utc = 0;
            if (words.size() != 3 || !parseInt(words[2], utc) || utc < 0)
                return bad("\"clock\" needs the UTC time in 100-ns ticks, a whole number >= 0");
            if (tick != 0) return bad("\"clock\" belongs at tick 0");
            // The clock is a setting of the run, not an event, so nothing is added to `out`. If
            // there are several such lines, the last one counts.
            if (clockStart) *clockStart = utc;
            continue;
        }
        if (name == "text" || name == "compose") {
            // Everything after the event's name (one space) is typed as it stands.
            const size_t at = line.find(name, line.find(words[0]) + words[0].size());
            // Cuts from the raw line rather than from `words`, so runs of blanks inside the text
            // survive. The search for the name starts behind the tick: in "12 text a  b" the name
            // is found at 3, and " a  b" is left.
            std::string typed = line.substr(at + name.size());
            if (!typed.empty() && (typed[0] == ' ' || typed[0] == '\t')) typed.erase(0, 1);
            while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\r')) typed.pop_back();
            s.event.type = name == "text" ? T::Text : T::Composition;
            s.event.text = typed;
            out.push_back(s);
            continue;
        }
        if (words.size() != 2) return bad("\"" + name + "\" takes no arguments");
        if (name == "back")
            s.event.type = T::Back;
        else if (name == "focus" || name == "blur") {
            s.event.type = T::Focus;
            s.event.focused = name == "focus";
        } else if (name == "backspace")
            s.event.type = T::Backspace;
        else if (name == "enter")
            s.event.type = T::Enter;
        else if (name == "quit")
            s.event.type = T::Quit;
        else
            return bad("unknown event \"" + name +
                       "\" (down, up, move, tap, back, focus, blur, text, texthex, compose, composehex, "
                       "backspace, enter, quit, clock)");
        out.push_back(s);
    }
    // runTick walks the script with one index that only moves forward, so ticks must not go down.
    // Events of one tick keep their order from the file. The sort also places the second half of a
    // tap: after "10 tap 5 6" and "10 move 7 8", the release at 11 comes behind the move.
    std::stable_sort(out.begin(), out.end(),
                     [](const ScriptedInput& a, const ScriptedInput& b) { return a.tick < b.tick; });
    return out;
}

std::string formatInputLine(int64_t tick, const InputEvent& e) {
    std::string line = std::to_string(tick) + " ";
    auto point = [&](const char* name) {
        return line + name + " " + exactFloat(e.position.x) + " " + exactFloat(e.position.y);
    };
    // Chooses the readable form when the reader would leave the text unchanged, else hex: "a#b"
    // would be cut at the '#', so it is written as "texthex 612362".
    auto typed = [&](const char* plain, const char* hex) {
        return plainText(e.text) ? line + plain + " " + e.text : line + hex + " " + toHex(e.text);
    };
    using T = InputEvent::Type;
    switch (e.type) {
    case T::PointerDown: return point("down");
    case T::PointerUp: return point("up");
    case T::PointerMove: return point("move");
    case T::Back: return line + "back";
    case T::Focus: return line + (e.focused ? "focus" : "blur");
    case T::Quit: return line + "quit";
    case T::Text: return typed("text", "texthex");
    case T::Composition: return typed("compose", "composehex");
    case T::Backspace: return line + "backspace";
    case T::Enter: return line + "enter";
    }
    return line + "# unknown event";
}

// Ends a recording still in progress first, and resets the flush mark because the new run may
// count its ticks from 0 again.
std::string InputRecorder::open(const std::filesystem::path& file, uint64_t seed, int64_t clockStart) {
    close();
    m_flushedAt = -60;
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return "cannot record the input to " + file.string() + ": it is a folder";
    m_file = std::fopen(file.c_str(), "wb");
    if (!m_file) return "cannot record the input to " + file.string() + ": " + std::strerror(errno);
    // The head is itself valid script: the reader skips the comment, and the clock line gives a
    // headless replay the same starting time. It is flushed at once, so a run killed early still
    // leaves its seed and clock.
    const std::string head = "# manavolley input record: replay with --input and --seed " +
                             std::to_string(seed) + " from the same starting record\n0 clock " +
                             std::to_string(clockStart) + "\n";
    std::fputs(head.c_str(), m_file);
    std::fflush(m_file);
    return {};
}

// Does nothing while no file is open, which lets runTick call it on every tick without asking.
void InputRecorder::record(int64_t tick, const std::vector<InputEvent>& events) {
    if (!m_file || events.empty()) return;
    for (const InputEvent& e : events) {
        const std::string line = formatInputLine(tick, e) + "\n";
        std::fputs(line.c_str(), m_file);
    }
    // At most one write a second of play (a held finger moves nearly every tick).
    if (tick - m_flushedAt >= 60) {
        // The mark starts at -60, so events at tick 0 are flushed right away (0 + 60 >= 60). After
        // that, events at tick 59 stay in the buffer until a call with events at tick 60 or later,
        // or until close().
        std::fflush(m_file);
        m_flushedAt = tick;
    }
}

// May be called repeatedly. fclose also writes out what is still buffered.
void InputRecorder::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void quitApplication(int exitCode) {
    if (App* app = App::current()) app->quit(exitCode);
}

// Replaces the previous handler; an empty one makes takeScreenshot fail with a log line.
void setScreenshotHandler(std::function<bool(const std::filesystem::path&)> handler) {
    screenshotHandler() = std::move(handler);
}

bool takeScreenshot(const std::filesystem::path& file) {
    if (!screenshotHandler()) {
        logError("cannot save the screenshot " + file.string() + ": no renderer is installed");
        return false;
    }
    return screenshotHandler()(file);
}

// Keeps a reference to the backend, which therefore has to outlive the App.
App::App(AppOptions options, Backend& backend) : m_options(std::move(options)), m_backend(backend) {}

// Covers an App whose init() failed or whose run() was never called. The comparison leaves the
// pointer alone if another App has taken it over since.
App::~App() {
    if (g_current == this) g_current = nullptr;
}

App* App::current() {
    return g_current;
}

// Only sets flags. A tick in progress is finished, and the loops in run() look at them before the
// next one.
void App::quit(int exitCode) {
    m_quit = true;
    m_exitCode = exitCode;
}

std::optional<int> App::init() {
    // run() calls init() too, so a caller that did it earlier passes through here without setting
    // up twice.
    if (m_initDone) return std::nullopt;
    m_initDone = true;
    g_current = this;
    // The data folder comes before the log file, whose path is built from it, and both come before
    // the first step that can log an error.
    if (!m_options.dataDir.empty()) setDataDir(m_options.dataDir);
    const std::filesystem::path dir = dataDir();
    if (!dir.empty()) setLogFile(dir / "error.log");
    setSystemLanguageOverride(m_options.lang);

    const bool headless = m_options.headless || m_backend.isHeadless();
    // A given seed wins. Without one, a headless run uses 0 and so repeats itself, while a run
    // with a window takes the steady clock to differ each time.
    uint64_t seed = m_options.seed.value_or(0);
    if (!m_options.seed && !headless)
        seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    Random::seed(seed);
    // Derived from the same number, so one --seed fixes both streams, yet they don't start from
    // equal seeds.
    CosmeticRandom::seed(seed ^ 0x9e3779b97f4a7c15ULL);

    // The script is read before the backend starts, so a bad one ends the program with nothing to
    // shut down.
    if (!m_options.inputFile.empty()) {
        std::string error;
        const std::optional<std::string> text =
            readRegularFile(m_options.inputFile, kMaxInputScriptBytes, error);
        if (!text) {
            logError("cannot read the input script " + m_options.inputFile + ": " + error);
            return 2;
        }
        auto script = parseInputScript(*text, m_options.inputFile, error, &m_scriptClock);
        if (!script) {
            logError(error);
            return 2;
        }
        m_script = std::move(*script);
    }

    if (std::string err = m_backend.init(); !err.empty()) {
        logError(err);
        return 1;
    }
    int64_t clockStart = utcNowTicks();
    if (headless && !isUtcClockInjected()) {
        // The UTC clock runs on game time from the moment of start, so a run is repeatable within
        // itself. A clock a test installed first is left alone.
        m_ownsClock = true;
        // The script's clock line goes first, then the option, then the real time. The result is
        // also what the recorder writes, so the replay starts from the clock this run had.
        const int64_t base = m_scriptClock.value_or(m_options.clockStart.value_or(clockStart));
        clockStart = base;
        setUtcClockForTests([base] {
            return base +
                   static_cast<int64_t>(Time::realtimeSinceStartup() * static_cast<double>(kTicksPerSecond));
        });
    }
    // Opened last because its head needs the final seed and clock. The backend is already running
    // here, so a failure has to shut it down.
    if (!m_options.recordInputFile.empty()) {
        if (std::string err = m_recorder.open(m_options.recordInputFile, seed, clockStart); !err.empty()) {
            logError(err);
            m_backend.shutdown();
            return 2;
        }
    }
    Time::setTargetFrameRate(60);
    return std::nullopt;
}

void App::runTick(double realtime) {
    if (m_beforeTick) m_beforeTick(m_ticks);
    while (m_scriptPos < m_script.size() && m_script[m_scriptPos].tick <= m_ticks)
        Input::queue(m_script[m_scriptPos++].event);
    m_recorder.record(m_ticks, Input::queued());
    world().tick(kStep, realtime);
    ++m_ticks;
    if (Input::quitRequested() && !m_quit) quit(m_closeExitCode);
}

int App::run() {
    if (auto code = init()) return *code;
    const bool headless = m_options.headless || m_backend.isHeadless();
    const std::optional<int64_t> frames = m_options.frames;
    const double start = m_backend.now();
    double last = start;
    double backlog = 0;
    // With a budget of 0 the loop is skipped, but the screenshot and the shutdown below still
    // happen.
    while (!m_quit && !(frames && m_ticks >= *frames)) {
        m_backend.pumpEvents();
        if (headless) {
            // Time is computed from the tick count, 1/60 s for the first tick, so it doesn't
            // depend on the machine's speed.
            runTick(static_cast<double>(m_ticks + 1) * kStep);
        } else {
            const double now = m_backend.now();
            // A stall of 3 s adds only 0.25 s, about 15 ticks; the rest of the lost time is
            // dropped.
            backlog += std::min(now - last, kMaxCatchUp);
            last = now;
            // A pass of 0.040 s runs two ticks and keeps about 0.007 s for the next one. Quit and
            // budget are tested again here, because either can be reached in the middle of a
            // burst.
            while (backlog >= kStep && !m_quit && !(frames && m_ticks >= *frames)) {
                runTick(now - start);
                backlog -= kStep;
            }
            world().render();
            // At least 1, so the division below can't be by zero.
            const int fps = std::max(1, Time::targetFrameRate());
            // What is left of the frame after ticks and drawing: at 60 frames a second with 5 ms
            // used, about 11.7 ms. Half a millisecond or less isn't slept.
            const double spare = 1.0 / fps - (m_backend.now() - now);
            if (spare > 0.0005) m_backend.sleep(spare);
        }
    }
    // Headless passes don't draw, so the frame is rendered here first. A failed screenshot gives
    // exit code 1 only if the run had none of its own.
    if (!m_options.screenshot.empty()) {
        world().render();
        if (!takeScreenshot(m_options.screenshot) && m_exitCode == 0) m_exitCode = 1;
    }
    // The world is emptied while the backend, the clock and App::current() are still there for
    // whatever its objects do on the way out.
    world().clear();
    m_recorder.close();
    m_backend.shutdown();
    // A clock that was installed before init() isn't removed.
    if (m_ownsClock) setUtcClockForTests({});
    g_current = nullptr;
    return m_exitCode;
}

} // namespace engine
