// Kills in the middle of play: a simulated player (the real game, headless) is killed with SIGKILL at
// random moments, again and again, each run going on from what the last one stored. After every kill the
// stored record must be whole and the last one the game saved (or one it was saving at the kill), and the
// next start must load exactly that record.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/save/SaveText.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "tests/sim/SimKillReport.h"

namespace {

// One message; nullopt at the end of the pipe.
std::optional<SimKillReport> readReport(int fd) {
    char buf[17];
    size_t got = 0;
    while (got < sizeof buf) {
        const ssize_t n = read(fd, buf + got, sizeof buf - got);
        if (n <= 0) return std::nullopt;
        got += size_t(n);
    }
    SimKillReport r;
    r.kind = buf[0];
    std::memcpy(&r.hash, buf + 1, 8);
    std::memcpy(&r.saveTime, buf + 9, 8);
    return r;
}

TEST(SimKill, StoredRecordIsTheLastSavedAndLoadsAfterEveryKill) {
    engine::TempDir dir;
    const std::string seed = "4";
    const std::filesystem::path store = dir.path() / ("seed-" + seed) / "data" / engine::kPrefsFileName;
    std::mt19937 rng(20261224);
    // Up to 150 ms of play: the menu, the fades, whole stages (a stage takes a few milliseconds).
    std::uniform_int_distribution<int> delayMs(0, 150);
    constexpr int kKills = 200;
    std::uint64_t lastHash = 0;    // the record found in the store after the last kill
    std::int64_t lastSaveTime = 0; // and its save time
    bool haveRecord = false;
    int unreported = 0, saves = 0;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDERR_FILENO);
            execl(MV_SIM_KILL_CHILD, MV_SIM_KILL_CHILD, dir.path().c_str(), seed.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        // The child has loaded the record; most rounds wait until it plays and saves, then it dies at a
        // random moment. Every eighth round kills it during the start (loading, the menu coming up).
        std::vector<SimKillReport> reports;
        const bool duringStart = round % 8 == 0;
        while (reports.size() < (duringStart ? 1u : 2u)) {
            pollfd ready{fds[0], POLLIN, 0};
            ASSERT_EQ(poll(&ready, 1, 30000), 1) << "round " << round << ": the child never got so far";
            const std::optional<SimKillReport> r = readReport(fds[0]);
            ASSERT_TRUE(r) << "round " << round << ": the child ended early";
            reports.push_back(*r);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        for (std::optional<SimKillReport> r; (r = readReport(fds[0]));) reports.push_back(*r);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the child ended by itself, status " << status;
        ASSERT_FALSE(reports.empty()) << "round " << round;

        // The start loaded what the last kill left.
        ASSERT_EQ(reports[0].kind, 'L') << "round " << round << ": the stored record did not load as stored";
        if (haveRecord) {
            EXPECT_EQ(reports[0].hash, lastHash) << "round " << round;
        }

        std::uint64_t reportedHash = lastHash;
        std::int64_t reportedTime = lastSaveTime;
        for (size_t i = 1; i < reports.size(); ++i) {
            ASSERT_EQ(reports[i].kind, 'S');
            reportedHash = reports[i].hash;
            reportedTime = reports[i].saveTime;
            ++saves;
        }

        const engine::KeyValueStore kv(store);
        ASSERT_TRUE(kv.isOpen()) << "round " << round << ": " << kv.error();
        const std::string text = kv.getString("GameData");
        if (text.empty()) {
            // Only a new player killed before the first save has nothing stored.
            ASSERT_FALSE(haveRecord) << "round " << round << ": the record vanished";
            ASSERT_EQ(reports.size(), 1u) << "round " << round << ": saves were reported, none is stored";
            continue;
        }
        GameData back;
        std::string why;
        ASSERT_TRUE(decodeSaveText(text, back, &why)) << "round " << round << ": " << why;
        const std::uint64_t found = recordHash(text);
        if (found != reportedHash) {
            // Killed between a save and its report: only a later save may stand in for the last one.
            ASSERT_GT(back.lastSaveTime, reportedTime)
                << "round " << round << ": the store holds neither the last saved record nor a later one";
            ++unreported;
        }
        lastHash = found;
        lastSaveTime = back.lastSaveTime;
        haveRecord = true;
    }
    EXPECT_GT(saves, kKills) << "the runs saved as they played";
    RecordProperty("unreported_saves", unreported);
}

} // namespace
