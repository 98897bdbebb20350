/*
 * Sends error lines to stderr, or to a test's capture in its place, and also to the log file once
 * one is open. All functions share one function-local state built on first use, so logging also
 * works from static initialisers. Captures nest: each remembers the one before it and puts it back
 * when it ends.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>
#include <system_error>

namespace engine {

namespace {
constexpr std::uintmax_t kMaxLogBytes = 1024 * 1024;

struct LogState {
    std::filesystem::path file;
    std::ofstream out;
    LogCapture* capture = nullptr;
    bool verbose = false;
};
LogState& state() {
    static LogState s;
    return s;
}
} // namespace

void logError(std::string_view line) {
    LogState& s = state();
    if (s.capture) {
        s.capture->m_lines.emplace_back(line);
    } else {
        // A string_view need not end in a zero byte, so its length is passed as the precision.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    if (s.out.is_open()) {
        s.out << line << '\n';
        // Flushed after each line so that the last errors outlive a crash of the process.
        s.out.flush();
    }
}

void logInfo(std::string_view line) {
    if (state().verbose && !state().capture)
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void setVerboseLogging(bool on) {
    state().verbose = on;
}

bool setLogFile(const std::filesystem::path& file) {
    LogState& s = state();
    if (s.out.is_open()) s.out.close();
    s.file.clear();
    if (file.empty()) return true;
    // Keep the log small: past 1 MB the old lines move to "<name>.old" (replacing the previous one).
    std::error_code ec;
    // For a missing file file_size returns the largest value, which passes the size test, so ec
    // must be checked too.
    if (std::filesystem::file_size(file, ec) > kMaxLogBytes && !ec) {
        std::filesystem::path old = file;
        old += ".old";
        std::filesystem::rename(file, old, ec);
    }
    s.out.open(file, std::ios::app);
    if (!s.out.is_open()) {
        // No file is open at this point, so this line reaches only stderr or the capture.
        logError("cannot open the error log file " + file.string());
        return false;
    }
    s.file = file;
    return true;
}

std::filesystem::path logFile() {
    return state().file;
}

LogCapture::LogCapture() : m_previous(state().capture) {
    state().capture = this;
}

LogCapture::~LogCapture() {
    state().capture = m_previous;
}

bool LogCapture::contains(std::string_view part) const {
    return count(part) > 0;
}

int LogCapture::count(std::string_view part) const {
    int n = 0;
    for (const std::string& l : m_lines)
        if (l.find(part) != std::string::npos) ++n;
    return n;
}

} // namespace engine
