#pragma once

#include <cstdint>
#include <string_view>

#include "balance/LevelManager.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "data/save/SaveStore.h"
#include "engine/core/Clock.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "tests/support/GameReset.h"

// What saving and the catch-up need, standalone in a clean process: a store in a temporary folder, a level
// manager with refill periods of 600 s, a DataManager and a fixed clock that tests move by hand.
struct SaveWorld {
    static constexpr std::int64_t kStart = 638400000000000000LL; // a day in 2024, in ticks

    CleanGame clean;
    engine::LogCapture& log = clean.log;
    engine::ScopedTestPrefs& prefs = clean.prefs;
    LevelManager levels{std::string_view{}};
    DataManager data;
    std::int64_t now = kStart;

    SaveWorld() {
        resetSaveProtection();
        engine::setUtcClockForTests([this] { return now; });
        levels.BOSS_TIME_LIMIT = 600;
        levels.ARENA_TIME_LIMIT = 600;
        DataManager::isLoadedData = false;
        log.clear();
    }
    ~SaveWorld() {
        engine::setUtcClockForTests({});
        resetSaveProtection();
    }
    void advanceSeconds(double s) { now += static_cast<std::int64_t>(s * engine::kTicksPerSecond); }
    std::string stored() { return prefs.store().getString("GameData"); }
};
