/*
 * Picks the data folder on first use and remembers it in one process-wide path, which setDataDir()
 * can replace at any time. dataDir() tries to create the folder on each call, so one that was
 * deleted comes back. TempDir stands apart from this and owns its own folder.
 */
#include "engine/core/DataDir.h"

#include "engine/core/Log.h"

#include <atomic>
#include <cstdlib>
#include <random>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace {
std::filesystem::path& chosen() {
    static std::filesystem::path p;
    return p;
}
} // namespace

std::filesystem::path defaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value such as "data" is ignored and the HOME rule applies.
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "manavolley";
    const char* home = std::getenv("HOME");
    std::filesystem::path base = home && *home ? std::filesystem::path(home) : std::filesystem::path(".");
    return base / ".local" / "share" / "manavolley";
}

std::filesystem::path chosenDataDir() {
    // Empty means not chosen yet, so setDataDir("") brings back the default.
    if (chosen().empty()) chosen() = defaultDataDir();
    return chosen();
}

std::filesystem::path dataDir() {
    chosenDataDir();
    std::error_code ec;
    std::filesystem::create_directories(chosen(), ec);
    if (ec) {
        // Said once per folder: the store asks for the folder on every use.
        static std::filesystem::path reported;
        if (reported != chosen())
            logError("cannot create the data folder " + chosen().string() + ": " + ec.message());
        reported = chosen();
        return {};
    }
    return chosen();
}

void setDataDir(const std::filesystem::path& dir) {
    chosen() = dir;
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto name = "manavolley-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                    std::to_string(rd());
        auto p = std::filesystem::temp_directory_path(ec) / name;
        // This returns false for a name that already exists, so a folder made by someone else is
        // never adopted; the next attempt has a new counter value.
        if (std::filesystem::create_directory(p, ec)) {
            m_path = p;
            return;
        }
    }
    logError("cannot create a temporary folder");
}

TempDir::~TempDir() {
    // Empty when all 100 attempts failed.
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace engine
