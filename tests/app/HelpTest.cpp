// `manavolley --help` lists the engine's flags and the game's own: the debug battle, the save commands and
// the balance simulator.

#include <gtest/gtest.h>

#include <string>

#include "RunProgram.h"

TEST(Help, NamesTheEngineFlagsTheDebugBattleTheSaveCommandsAndTheSimulator) {
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        const ProgramRun run = runProgram({"--headless", flag}, 1);
        EXPECT_EQ(run.status, 0);
        for (const char* part :
             {"--record-input FILE", "--debug-battle MODE[:LEVEL]", "normal, arena, boss or hero",
              "manavolley save export FILE [--data-dir DIR]", "manavolley save import FILE [--data-dir DIR]",
              "manavolley sim [--seed N]", "manavolley sim --help"})
            EXPECT_NE(run.output.find(part), std::string::npos) << part << " missing from:\n" << run.output;
    }
}
