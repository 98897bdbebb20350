#pragma once

#include "engine/core/Input.h"
#include "engine/core/SystemLanguage.h"

#include <cstdint>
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
// On a bad line: nullopt and `error` = "FILE:LINE: what is wrong". A script file larger than
// kMaxInputScriptBytes is refused unread.
inline constexpr std::uintmax_t kMaxInputScriptBytes = 64u << 20;
std::optional<std::vector<ScriptedInput>> parseInputScript(std::string_view text, const std::string& fileName,
                                                           std::string& error);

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

    const AppOptions& options() const { return m_options; }
    Backend& backend() { return m_backend; }
    int64_t ticksRun() const { return m_ticks; }

    // The app that is running (nullptr outside run()).
    static App* current();

private:
    void runTick(double realtime);

    AppOptions m_options;
    Backend& m_backend;
    std::vector<ScriptedInput> m_script;
    size_t m_scriptPos = 0;
    int64_t m_ticks = 0;
    bool m_initDone = false;
    bool m_quit = false;
    bool m_ownsClock = false;
    int m_exitCode = 0;
};

// Asks the running app to stop after the current tick (the "exit game" button); no-op outside run().
void quitApplication(int exitCode = 0);

// Draws the current frame to a PNG file; installed by the renderer. Returns false (and logs) on failure.
void setScreenshotHandler(std::function<bool(const std::filesystem::path&)> handler);
bool takeScreenshot(const std::filesystem::path& file);

} // namespace engine
