#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's error log: every line goes to stderr and, once a log file is set, to that file.
void logError(std::string_view line);
// Informational lines (stderr only, and only when verbose logging is on).
void logInfo(std::string_view line);
void setVerboseLogging(bool on);

// Appends every later error line to this file (created if missing). Empty path stops file logging.
bool setLogFile(const std::filesystem::path& file);
std::filesystem::path logFile();

// Keeps stderr quiet and collects the error lines written while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    bool contains(std::string_view part) const;
    int count(std::string_view part) const;
    void clear() { m_lines.clear(); }

private:
    friend void logError(std::string_view line);
    std::vector<std::string> m_lines;
    LogCapture* m_previous = nullptr;
};

} // namespace engine
