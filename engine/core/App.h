#pragma once

#include "engine/core/Input.h"
#include "engine/core/SystemLanguage.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// What the command line asked for.
struct AppOptions {
    bool headless = false;
    std::optional<int64_t> frames;      // --frames N: run N ticks, then exit 0
    std::string screenshot;             // --screenshot FILE: drawn after the last tick
    std::optional<uint64_t> seed;       // --seed N: the gameplay and cosmetic streams
    std::string dataDir;                // --data-dir DIR
    std::optional<SystemLanguage> lang; // --lang ko|en|ja
    std::string inputFile;              // --input FILE
    std::string recordInputFile;        // --record-input FILE
    // Headless: the UTC clock at the start (100-ns ticks) when no input script sets it; else the
    // real time at start.
    std::optional<int64_t> clockStart;
};

// Parsing result: `exitCode` < 0 means go on and run; otherwise print `message` (stdout for 0, stderr
// else) and exit with it.
struct CommandLine {
    AppOptions options;
    int exitCode = -1;
    std::string message;
};
CommandLine parseCommandLine(const std::vector<std::string>& args);
CommandLine parseCommandLine(int argc, char** argv);
std::string usageText();

// One scripted input: queued just before tick `tick` runs (ticks count from 0).
struct ScriptedInput {
    int64_t tick = 0;
    InputEvent event;
};

// Input script: one "<tick> <event> [args]" per line, '#' starts a comment. Events:
//   down X Y, up X Y, move X Y   the primary pointer, in canvas pixels (720x1280)
//   tap X Y                      down at tick, up at tick + 1
//   back                         the back key
//   focus, blur                  the window gains / loses focus
//   text WORDS                   types the rest of the line (UTF-8) into the focused text field
//   backspace, enter             the editing keys
//   quit                         ends the run after that tick
//   texthex HEX, compose WORDS, composehex HEX
//                                typed text given as hex bytes (for text with '#', line breaks or
//                                trailing blanks), and text still being composed by an input method
//   clock UTC                    the game's UTC clock at the start of the run, in 100-ns ticks (a
//                                headless run's clock then counts game time from there)
// On a bad line: nullopt and `error` = "FILE:LINE: what is wrong". The start clock goes to `clockStart`
// when given. A script file larger than kMaxInputScriptBytes is refused unread.
inline constexpr std::uintmax_t kMaxInputScriptBytes = 64u << 20;
std::optional<std::vector<ScriptedInput>> parseInputScript(std::string_view text, const std::string& fileName,
                                                           std::string& error,
                                                           std::optional<int64_t>* clockStart = nullptr);

// One line of an input script (without the line break) that parses back to exactly this event at this
// tick; positions keep every bit of their floats.
std::string formatInputLine(int64_t tick, const InputEvent& event);

// Writes every input event of a run with its tick, as an input script: `--input` with the same seed and
// the same starting record plays the run again. Lines reach the file at least once a second of play, so
// a run that is killed keeps what it did up to a second before.
class InputRecorder {
public:
    // An empty string when the file is open for writing, else the reason.
    std::string open(const std::filesystem::path& file, uint64_t seed, int64_t clockStart);
    bool isOpen() const { return m_file != nullptr; }
    void record(int64_t tick, const std::vector<InputEvent>& events);
    void close();
    ~InputRecorder() { close(); }

private:
    std::FILE* m_file = nullptr;
    int64_t m_flushedAt = -60;
};

// What the frame loop needs from the platform: a window and its events, or nothing at all.
class Backend {
public:
    virtual ~Backend() = default;
    // An empty string on success, else the reason.
    virtual std::string init() = 0;
    virtual void shutdown() {}
    virtual bool isHeadless() const = 0;
    // Queues what happened since the last call as InputEvents.
    virtual void pumpEvents() {}
    // Monotonic seconds; keeps counting while the window is in the background.
    virtual double now() = 0;
    virtual void sleep(double /*seconds*/) {}
};

// The frame loop: a fixed 60 Hz tick from an accumulator (at most kMaxCatchUp seconds of backlog per
// pass, so a long stall does not run a burst of ticks), then one render. Headless runs exactly one tick
// per pass with no waiting, so `--frames 600` takes as long as the work does.
class App {
public:
    static constexpr float kStep = 1.0f / 60.0f;
    static constexpr double kMaxCatchUp = 0.25;

    App(AppOptions options, Backend& backend);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Sets up data folder, error log, language, random seeds, input script and backend. An exit code
    // (2 for a bad input script, 1 for a backend failure) when it fails.
    std::optional<int> init();
    // Runs until quit or the frame budget; returns the exit code. Calls init() if not yet done.
    int run();
    void quit(int exitCode = 0);
    // The exit code when the player closes the window (or the script quits) from now on; 0 by default.
    // A run that cannot go on normally (its store is unusable) says so even when closed that way.
    void setCloseExitCode(int exitCode) { m_closeExitCode = exitCode; }
    // One tick as a headless run() makes it (for benchmarks that time ticks one by one); init() first.
    void tickOnce() { runTick(static_cast<double>(m_ticks + 1) * kStep); }

    const AppOptions& options() const { return m_options; }
    Backend& backend() { return m_backend; }
    int64_t ticksRun() const { return m_ticks; }

    // Called at the start of every tick with its number, before the tick's input is taken: a player in
    // code (the balance simulator) queues its input here, so the input record holds it too.
    void setBeforeTick(std::function<void(int64_t tick)> hook) { m_beforeTick = std::move(hook); }

    // The app that is running (nullptr outside run()).
    static App* current();

private:
    void runTick(double realtime);

    AppOptions m_options;
    Backend& m_backend;
    std::vector<ScriptedInput> m_script;
    size_t m_scriptPos = 0;
    std::optional<int64_t> m_scriptClock;
    InputRecorder m_recorder;
    std::function<void(int64_t)> m_beforeTick;
    int64_t m_ticks = 0;
    bool m_initDone = false;
    bool m_quit = false;
    bool m_ownsClock = false;
    int m_exitCode = 0;
    int m_closeExitCode = 0;
};

// Asks the running app to stop after the current tick (the "exit game" button); no-op outside run().
void quitApplication(int exitCode = 0);

// Draws the current frame to a PNG file; installed by the renderer. Returns false (and logs) on failure.
void setScreenshotHandler(std::function<bool(const std::filesystem::path&)> handler);
bool takeScreenshot(const std::filesystem::path& file);

} // namespace engine
