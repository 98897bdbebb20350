/*
 * Sets a stored record aside before something replaces it, and remembers when that failed. Both
 * keep functions choose an unused key, try the write and pass the outcome to reportKeptAside,
 * which logs it and on failure sets the flag that saveProtected returns. The flag lasts until
 * resetSaveProtection, and a later successful copy does not clear it.
 */
#include "data/save/SaveStore.h"

#include "engine/core/Clock.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

namespace {
bool g_saveProtected = false;

// prefix + now's ticks, with a counter when two copies fall in the same tick.
std::string freeBackupKey(const engine::KeyValueStore& store, std::string_view prefix) {
    std::string key = std::string(prefix) + std::to_string(engine::utcNowTicks());
    // The clock is read again on each try. If "P.50" is taken and the tick has not moved, the next
    // candidate is "P.50.1".
    for (int n = 1; store.hasKey(key); ++n)
        key = std::string(prefix) + std::to_string(engine::utcNowTicks()) + "." + std::to_string(n);
    return key;
}

std::string reportKeptAside(bool written, const std::string& key, std::string_view reason) {
    if (!written) {
        g_saveProtected = true;
        engine::logError(std::string(reason) + "; it could not be kept aside, so it will not be overwritten");
        return {};
    }
    engine::logError(std::string(reason) + "; kept as \"" + key + "\"");
    return key;
}
} // namespace

std::string keepStoredTextAside(std::string_view prefix, std::string_view text, std::string_view reason) {
    engine::KeyValueStore& store = engine::prefs();
    const std::string key = freeBackupKey(store, prefix);
    return reportKeptAside(store.setString(key, text), key, reason);
}

std::string keepStoredRecordAside(engine::KeyValueStore& store, std::string_view prefix,
                                  std::string_view reason) {
    const std::string key = freeBackupKey(store, prefix);
    return reportKeptAside(store.copyKey(kGameDataKey, key), key, reason);
}

bool saveProtected() {
    return g_saveProtected;
}

void resetSaveProtection() {
    g_saveProtected = false;
}

double secondsSince(std::int64_t lastSaveTime, std::int64_t now) {
    // The difference can need 65 bits: now = 2^63 - 1 and lastSaveTime = -1 give 2^63, one more
    // than a 64-bit integer holds.
    const __int128 diff = static_cast<__int128>(now) - static_cast<__int128>(lastSaveTime);
    return static_cast<double>(diff) / static_cast<double>(engine::kTicksPerSecond);
}
