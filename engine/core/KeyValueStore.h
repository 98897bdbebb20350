#pragma once

#include "engine/core/DataDir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

// Typed key-value entries (int, float, text) in one SQLite file. Every set is its own atomic,
// durable commit; reads come from memory and see each successful write at once. A file that is
// corrupt, locked or unreadable is never touched: the store reports the error, reads give the
// defaults and writes fail.
class KeyValueStore {
public:
    // An unopened store: every read gives the default, every write fails.
    KeyValueStore() = default;
    explicit KeyValueStore(const std::filesystem::path& file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // The reason the file could not be opened (names the file); empty when open.
    const std::string& error() const { return m_error; }
    const std::filesystem::path& file() const { return m_file; }

    // A key stored with another type reads as the default.
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = "") const;
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    bool deleteKey(std::string_view key);

private:
    using Value = std::variant<int, float, std::string>;
    bool write(std::string_view key, Value value);
    void fail(const std::string& what);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    std::string m_error;
    std::map<std::string, Value, std::less<>> m_values;
};

// The file name of the player's store inside the data folder.
inline constexpr const char* kPrefsFileName = "prefs.sqlite";

// The process's store, opened on first use in the data folder.
KeyValueStore& prefs();

// For tests: a temporary data folder with its own store that prefs() returns while this lives.
class ScopedTestPrefs {
public:
    ScopedTestPrefs();
    ~ScopedTestPrefs();
    ScopedTestPrefs(const ScopedTestPrefs&) = delete;
    ScopedTestPrefs& operator=(const ScopedTestPrefs&) = delete;
    KeyValueStore& store() { return *m_store; }
    const std::filesystem::path& dir() const { return m_dir.path(); }
    // Closes and reopens the store from its file, as a restart would.
    KeyValueStore& reopen();

private:
    TempDir m_dir;
    std::unique_ptr<KeyValueStore> m_store;
    KeyValueStore* m_previous = nullptr;
};

namespace detail {
// Which store prefs() returns; null goes back to the data-folder store.
KeyValueStore* setPrefsOverride(KeyValueStore* store);
} // namespace detail

} // namespace engine
