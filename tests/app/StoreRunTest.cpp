// Headless runs of the game over a store it cannot use: the run stops before play with the reason, the
// file and what to do on stderr, and a non-zero exit; the store is left as it was.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "core/StoreCheck.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

namespace {

// The result of one run: `status` follows ProgramRun, so -1 means the game did not exit normally.
struct GameRun {
    int status = -1;
    std::string err;
};

// Runs the game headless with its stderr captured.
GameRun runGame(const std::vector<std::string>& args) {
    // The caller's flags are appended after these defaults; the usable-store test adds a second
    // --frames that way.
    std::vector<std::string> argv{"--headless", "--frames", "600"};
    argv.insert(argv.end(), args.begin(), args.end());
    // Stream 2 is stderr, so whatever the game prints to stdout never reaches `err`.
    ProgramRun run = runProgram(std::move(argv), 2);
    return {run.status, std::move(run.output)};
}

// Reads in binary so that the comparison is byte for byte; a file that cannot be opened reads as
// an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GameOverAnUnusableStore, StopsBeforePlayNamingTheFileAndWhatToDo) {
    engine::LogCapture quiet;
    engine::TempDir dir;
    const auto held = dir.path() / "held";
    std::filesystem::create_directory(held);
    // Has to stay alive through the loop below, since the child must find this store in use. It is
    // declared after `dir`, so it is also destroyed before it.
    engine::KeyValueStore other(held / engine::kPrefsFileName); // the copy of the game already running
    ASSERT_TRUE(other.setString("GameData", "the player's record"));
    const auto damaged = dir.path() / "damaged";
    std::filesystem::create_directory(damaged);
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // readAll takes its copy.
    std::ofstream(damaged / engine::kPrefsFileName) << "SQLite format 3 but not really";
    const std::string damagedBytes = readAll(damaged / engine::kPrefsFileName);
    std::ofstream(dir.path() / "file") << "a file where the data folder would go";

    // `names` is the path the message must contain and `says` a piece of its advice. For the last
    // case the path is the --data-dir value itself, not a store file inside it.
    struct Case {
        const char* name;
        std::filesystem::path dataDir;
        std::string lang;
        std::string names;
        const char* says;
    };
    // One case runs in Korean, which shows that the advice follows --lang.
    const Case cases[] = {
        {"second copy", held, "en", (held / engine::kPrefsFileName).string(), "Close the other copy"},
        {"damaged", damaged, "ko", (damaged / engine::kPrefsFileName).string(), "백업에서 파일을 복원"},
        {"folder is a file", dir.path() / "file", "en", (dir.path() / "file").string(),
         "Move that file elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GameRun run = runGame({"--data-dir", c.dataDir.string(), "--lang", c.lang});
        EXPECT_EQ(run.status, kExitStoreUnusable) << run.err;
        EXPECT_NE(run.err.find(c.names), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
    // Checked after all the runs: the record is still readable through the handle held here, and
    // the damaged file kept its bytes.
    EXPECT_EQ(other.getString("GameData"), "the player's record");
    EXPECT_EQ(readAll(damaged / engine::kPrefsFileName), damagedBytes);
}

TEST(GameOverAnUnusableStore, AUsableStoreRunsToTheEnd) {
    engine::TempDir dir;
    const GameRun run = runGame({"--data-dir", dir.path().string(), "--frames", "120"});
    EXPECT_EQ(run.status, 0) << run.err;
    // runProgram waits for the child to end, so the store is opened here only after the game has
    // exited.
    EXPECT_TRUE(engine::KeyValueStore(dir.path() / engine::kPrefsFileName).hasKey("GameData"));
}

} // namespace
