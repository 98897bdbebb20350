// The balance simulator as players and designers run it: the same seed gives the same game bit for bit,
// its input record replays it through --input, and bad flags are refused with the reason.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/SimCommand.h"
#include "app/StageLog.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"

namespace {

// Runs the program through the shell and returns its exit code, or -1 when it did not exit
// normally, for example when a signal ended it. The arguments reach the shell unquoted, so spaces
// separate them, and the output is discarded.
int run(const std::string& args) {
    const std::string command = std::string(MV_MANAVOLLEY) + " " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the bytes unchanged, so that two files can be compared exactly. A file that cannot be
// opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Takes the record as stored text, without decoding it, so comparing two of them compares every
// character.
std::string storedRecord(const std::filesystem::path& dataDir) {
    const engine::KeyValueStore store(dataDir / engine::kPrefsFileName);
    return store.getString("GameData");
}

// Splits at every comma, with no support for quoted cells. The header stays in as row 0. An empty
// cell at the end of a line is dropped: "a,b," gives two cells, so a row whose last column is
// empty comes out one short.
std::vector<std::vector<std::string>> csvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream l(line);
        for (std::string c; std::getline(l, c, ',');) cells.push_back(c);
        rows.push_back(cells);
    }
    return rows;
}

// Three minutes of play.
constexpr const char* kHours = "0.05";
// 0.05 hours are 180 seconds, and 10800 ticks over 180 seconds make 60 a second. The replay below
// runs for this many frames, so the two constants must change together.
constexpr int kTicks = 10800;

TEST(Sim, SameSeedSameGameAndItsInputRecordReplaysIt) {
    engine::TempDir dir;
    const auto a = dir.path() / "a", b = dir.path() / "b", c = dir.path() / "c";
    ASSERT_EQ(run("sim --seed 5 --hours " + std::string(kHours) + " --no-plot --out " + a.string()), 0);
    ASSERT_EQ(run("sim --seed 5 --hours " + std::string(kHours) + " --no-plot --out " + b.string()), 0);
    ASSERT_EQ(run("sim --seed 6 --hours " + std::string(kHours) + " --no-plot --out " + c.string()), 0);
    const std::string csv = readFile(a / "seed-5/stages.csv");
    const std::string record = storedRecord(a / "seed-5/data");
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(readFile(b / "seed-5/stages.csv"), csv);
    EXPECT_EQ(readFile(b / "seed-5/input.txt"), readFile(a / "seed-5/input.txt"));
    EXPECT_EQ(storedRecord(b / "seed-5/data"), record) << "the same seed saves the very same record";
    EXPECT_NE(storedRecord(c / "seed-6/data"), record) << "another seed plays another game";

    // The stage log: the header, then stages the player actually cleared by firing at units.
    const auto rows = csvRows(csv);
    ASSERT_GT(rows.size(), 10u);
    EXPECT_EQ(csv.substr(0, csv.find('\n')), StageLog::kHeader);
    // Normal stages in the order played; a stage followed by the next one was cleared by firing at units.
    std::vector<size_t> normal;
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 20u) << "row " << i;
        if (rows[i][1] == "normal") normal.push_back(i);
    }
    ASSERT_FALSE(normal.empty());
    EXPECT_EQ(rows[normal[0]][2], "1") << "a new player starts at stage 1";
    EXPECT_EQ(rows[normal[0]][18], "1") << "with the first skill, the only one learned";
    EXPECT_EQ(rows[normal[0]][19], "1");
    int lastStage = 0, cleared = 0;
    for (size_t n = 0; n + 1 < normal.size(); ++n) {
        const auto& row = rows[normal[n]];
        const int stage = std::stoi(row[2]);
        lastStage = std::max(lastStage, stage);
        if (std::stoi(rows[normal[n + 1]][2]) != stage + 1) continue;
        ++cleared;
        EXPECT_GT(std::stod(row[3]), 0) << "row " << normal[n]; // seconds
        EXPECT_GT(std::stoi(row[4]), 0) << "row " << normal[n]; // shots
        EXPECT_GT(std::stod(row[8]), 0) << "row " << normal[n]; // kills
    }
    EXPECT_GT(cleared, 10);
    EXPECT_GT(lastStage, 10) << "three minutes take a new player past stage 10";

    // The record of the simulated player's input, played by the program from a fresh start.
    const auto replay = dir.path() / "replay";
    ASSERT_EQ(run("--headless --seed 5 --frames " + std::to_string(kTicks) + " --data-dir " +
                  replay.string() + " --input " + (a / "seed-5/input.txt").string()),
              0);
    EXPECT_EQ(storedRecord(replay), record) << "the replay saves the record the simulated game saved";
}

TEST(Sim, BadFlagsAreRefusedWithTheReason) {
    const struct {
        std::vector<std::string> args;
        const char* reason;
    } cases[] = {
        {{"--seed", "-1"}, "--seed needs"},
        {{"--seed"}, "--seed needs"},
        {{"--hours", "0"}, "--hours needs"},
        {{"--hours", "nan"}, "--hours needs"},
        {{"--hours", "1e9"}, "--hours needs"},
        {{"--stages", "0"}, "--stages needs"},
        {{"--policy", "random"}, "--policy knows \"greedy\" and \"nostones\""},
        {{"--jobs", "0"}, "--jobs needs"},
        {{"--out", ""}, "--out needs"},
        {{"--fast"}, "unknown option \"--fast\""},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSimOptions(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    const auto ok = parseSimOptions({"--seed", "9", "--hours", "2.5", "--stages", "40", "--jobs", "3",
                                     "--out", "o", "--continue", "--no-plot"},
                                    error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->seed, 9u);
    EXPECT_EQ(ok->hours, 2.5);
    EXPECT_EQ(ok->stages, 40);
    EXPECT_EQ(ok->jobs, 3);
    EXPECT_FALSE(ok->fresh);
    EXPECT_FALSE(ok->plot);
    EXPECT_EQ(ok->policy, "greedy") << "the default player rolls power stones";
    const auto without = parseSimOptions({"--policy", "nostones"}, error);
    ASSERT_TRUE(without) << error;
    EXPECT_EQ(without->policy, "nostones");
}

// Several seeds in parallel processes, each its own log, and the four plots drawn from them.
TEST(Sim, ParallelSeedsAndThePlots) {
    engine::TempDir dir;
    ASSERT_EQ(run("sim --seed 5 --jobs 2 --stages 15 --out " + dir.path().string()), 0);
    const std::string five = readFile(dir.path() / "seed-5/stages.csv");
    EXPECT_EQ(csvRows(five).size(), 16u) << "fifteen stages and the header";
    EXPECT_EQ(csvRows(readFile(dir.path() / "seed-6/stages.csv")).size(), 16u);
    // The run in parallel is the run alone.
    engine::TempDir alone;
    ASSERT_EQ(run("sim --seed 5 --stages 15 --no-plot --out " + alone.path().string()), 0);
    EXPECT_EQ(readFile(alone.path() / "seed-5/stages.csv"), five);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "plot.gp"));
    if (std::system("command -v gnuplot >/dev/null 2>&1") != 0) GTEST_SKIP() << "gnuplot is not installed";
    for (const char* png : {"stage_by_hours.png", "skill_by_hours.png", "income_and_prices.png",
                            "seconds_per_stage.png", "failures_per_100_stages.png"}) {
        const std::string bytes = readFile(dir.path() / png);
        EXPECT_GT(bytes.size(), 1000u) << png;
        EXPECT_EQ(bytes.substr(1, 3), "PNG") << png;
    }
}

} // namespace
