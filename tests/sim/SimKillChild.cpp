// The kill-test child: loads the record stored in DIR/seed-SEED/data the way the game does and checks it,
// then plays on from it with the simulator's player, telling its parent about every new stored record.
// Usage: sim_kill_child DIR SEED

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "app/SimCommand.h"
#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "tests/data/save/RecordTestUtil.h"
#include "tests/sim/SimKillReport.h"

namespace {

void send(const SimKillReport& r) {
    char buf[1 + 8 + 8];
    buf[0] = r.kind;
    std::memcpy(buf + 1, &r.hash, 8);
    std::memcpy(buf + 9, &r.saveTime, 8);
    if (write(STDOUT_FILENO, buf, sizeof buf) != sizeof buf) _exit(4);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    SimOptions options;
    options.out = argv[1];
    std::string_view seedText = argv[2];
    if (std::from_chars(seedText.data(), seedText.data() + seedText.size(), options.seed).ec != std::errc())
        return 2;
    options.fresh = false;
    options.plot = false;
    options.hours = 10;
    const std::filesystem::path data = options.out / ("seed-" + std::string(seedText)) / "data";

    // The load the game's start makes, on what the last run left in the store.
    std::uint64_t last = 0;
    {
        std::error_code ec;
        std::filesystem::create_directories(data, ec);
        engine::setDataDir(data);
        const engine::KeyValueStore store(data / engine::kPrefsFileName);
        const std::string stored = store.getString("GameData");
        if (!stored.empty()) {
            GameData expected;
            if (!decodeSaveText(stored, expected)) {
                send({'X', recordHash(stored), 0});
                return 3;
            }
            DataManager loader;
            if (!loader.loadData(stored) || !DataManager::hasCur() ||
                !firstDifference(expected, DataManager::cur()).empty()) {
                std::fprintf(stderr, "loaded record differs in %s\n",
                             DataManager::hasCur() ? firstDifference(expected, DataManager::cur()).c_str()
                                                   : "all");
                send({'X', recordHash(stored), expected.lastSaveTime});
                return 3;
            }
        }
        last = stored.empty() ? 0 : recordHash(stored);
        send({'L', last, 0});
    }

    options.eachTick = [&] {
        const std::string text = engine::prefs().getString("GameData");
        const std::uint64_t h = recordHash(text);
        if (h == last || text.empty()) return;
        last = h;
        GameData saved;
        std::int64_t at = 0;
        if (decodeSaveText(text, saved)) at = saved.lastSaveTime;
        send({'S', h, at});
    };
    return simulateSeed(options, options.seed).exitCode;
}
