/*
 * Tries the save and simulator commands first, then the command line, and only then brings up the
 * engine, the game and the main loop. Each stage can end the program with its own exit code.
 */
#include "app/DebugBattle.h"
#include "app/HelpText.h"
#include "app/SimCommand.h"
#include "app/StartGame.h"
#include "data/save/SaveCommand.h"
#include "engine/core/App.h"
#include "engine/platform/Backend.h"

#include <cstdio>
#include <string>
#include <vector>

// manavolley: parses the command line, starts the engine (headless or in a window) and the game.
int main(int argc, char** argv) {
    // The test is whether a code came back, so a code of 0 also ends the program here.
    if (auto code = runSaveCommand(argc, argv)) return *code;
    if (auto code = runSimCommand(argc, argv)) return *code;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string debugError;
    auto debugBattle = takeDebugBattleFlag(args, debugError);
    if (!debugError.empty()) {
        std::fprintf(stderr, "%s\n", debugError.c_str());
        return 2;
    }
    engine::CommandLine cl = engine::parseCommandLine(args);
    if (cl.exitCode == 0) cl.message = helpText(); // --help: the game's flag and commands too
    // A negative code means carry on; 0 prints to stdout, anything higher to stderr.
    if (cl.exitCode >= 0) {
        std::fputs(cl.message.c_str(), cl.exitCode == 0 ? stdout : stderr);
        return cl.exitCode;
    }
    // Declared before the app that refers to it, so it is destroyed after it.
    auto backend = engine::createBackend(cl.options.headless);
    engine::App app(cl.options, *backend);
    if (auto code = app.init()) return *code;
    if (int code = startGame(app)) return code;
    if (debugBattle) scheduleDebugBattle(*debugBattle);
    return app.run();
}
