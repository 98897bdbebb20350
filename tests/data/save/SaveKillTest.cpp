// Power-loss safety of saving: a child saves changing records in a loop and is killed with SIGKILL at
// random moments; after every kill the stored record must be whole, and the last or the next one.

#include <gtest/gtest.h>

#include <chrono>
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
#include "tests/data/save/KillRecords.h"

namespace {

TEST(SaveKill, StoredRecordIsTheLastOrTheNextAfterEveryKill) {
    engine::TempDir dir;
    std::mt19937 rng(20261223);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    std::int64_t acked = -1;  // last save the child reported finished
    std::int64_t stored = -1; // record found in the store after the last kill
    constexpr int kKills = 200;
    for (int round = 0; round < kKills; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const std::string start = std::to_string(stored + 1);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl(MV_SAVE_KILL_CHILD, MV_SAVE_KILL_CHILD, dir.path().c_str(), start.c_str(), nullptr);
            _exit(127);
        }
        close(fds[1]);
        // Wait until the child is inside its save loop (start-up time varies a lot under sanitizers),
        // then kill it at a random moment among its next saves.
        pollfd ready{fds[0], POLLIN, 0};
        ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the child never saved";
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ASSERT_EQ(kill(pid, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << status;
        std::uint32_t k = 0;
        while (read(fds[0], &k, sizeof k) == sizeof k) acked = k;
        close(fds[0]);

        engine::KeyValueStore store(dir.path() / engine::kPrefsFileName);
        ASSERT_TRUE(store.isOpen()) << store.error();
        ASSERT_TRUE(store.hasKey("GameData")) << "the record vanished in round " << round;
        GameData back;
        std::string why;
        ASSERT_TRUE(decodeSaveText(store.getString("GameData"), back, &why))
            << "round " << round << ": " << why;
        const auto found = static_cast<std::int64_t>(back.coin);
        ASSERT_TRUE(found == acked || found == acked + 1)
            << "round " << round << ": stored record " << found << ", last reported save " << acked;
        GameData expected = killRecord(static_cast<std::uint32_t>(found));
        expected.lastSaveTime = back.lastSaveTime;
        ASSERT_EQ(firstDifference(expected, back), "") << "round " << round;
        stored = found;
        acked = found; // the next child starts after what is stored
    }
}

} // namespace
