#pragma once

#include "engine/core/DataDir.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

// Why a store could not be opened; each asks the player to do something different.
enum class StoreProblem {
    None,
    Locked,   // another running program holds the file (a second copy of the game)
    ReadOnly, // the file or its folder may not be written (read-only disk, permissions)
    DiskFull, // writing failed for want of space (or a failing disk)
    Damaged,  // corrupt, not a database, another program's database, or not a plain file
    NoFolder, // the data folder cannot be created (a file in its place, or no permission)
};

enum class StoreAccess {
    ReadWrite,
    // Reads only and changes nothing on disk: no lock, journal or table is created, so it works on
    // read-only media. A store left with unmerged commits (a crash) is read from a private copy.
    ReadOnly,
};

// How far a store's commits survive; set for stores opened after the call.
enum class StoreDurability {
    // Each commit is on the disk before the write returns, so it survives a power loss (the game).
    PowerLoss,
    // Each commit is handed to the system before the write returns, so it survives the process being
    // killed but not a power loss; the disk is synchronised only when the log is merged into the file.
    // For runs that can be repeated (the balance simulator).
    ProcessCrash,
};
void setStoreDurability(StoreDurability durability);
StoreDurability storeDurability();

// Typed key-value entries (int, float, text) in one SQLite file. Every set is its own atomic,
// durable commit (as durable as storeDurability() said when it was opened); reads come from memory and see
// each successful write at once. A file that is corrupt, locked, unreadable or another program's database is
// never touched: the store reports the error, reads give the defaults and writes fail.
class KeyValueStore {
public:
    // An unopened store: every read gives the default, every write fails.
    KeyValueStore() = default;
    explicit KeyValueStore(const std::filesystem::path& file, StoreAccess access = StoreAccess::ReadWrite);
    // A store that cannot exist for `problem` (logged, with `what`); reads give defaults, writes fail.
    static std::unique_ptr<KeyValueStore> unavailable(const std::filesystem::path& file, StoreProblem problem,
                                                      const std::string& what);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool isOpen() const { return m_db != nullptr; }
    // The reason the file could not be opened (names the file); empty when open.
    const std::string& error() const { return m_error; }
    // What kind of failure error() is; None when open.
    StoreProblem problem() const { return m_problem; }
    const std::filesystem::path& file() const { return m_file; }

    // A key stored with another type, or in a form its type cannot hold, reads as the default (hasKey
    // is still true).
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0) const;
    std::string getString(std::string_view key, std::string_view def = "") const;
    bool setInt(std::string_view key, int value);
    bool setFloat(std::string_view key, float value);
    bool setString(std::string_view key, std::string_view value);
    bool hasKey(std::string_view key) const;
    // True when key holds a readable text (possibly empty).
    bool hasText(std::string_view key) const;
    bool deleteKey(std::string_view key);
    // Stores the entry of `from` under `to` exactly as it is stored (type and bytes), whatever it
    // holds; false when `from` is missing or the write fails.
    bool copyKey(std::string_view from, std::string_view to);

private:
    // An entry whose stored form does not match its type.
    struct Unreadable {};
    using Value = std::variant<int, float, std::string, Unreadable>;
    bool write(std::string_view key, Value value);
    void fail(StoreProblem problem, const std::string& what);
    // Fails with the problem an SQLite code stands for; `doing` says what was tried.
    void failSql(int code, const std::string& doing);
    void openForWriting(bool exists);
    void openForReading();
    // True when the file holds nothing or exactly our table; `empty` tells which.
    bool checkSchema(bool& empty);
    bool loadValues();
    bool refuseWrite(std::string_view key);

    std::filesystem::path m_file;
    sqlite3* m_db = nullptr;
    bool m_readOnly = false;
    std::unique_ptr<TempDir> m_copy; // read-only opening of a store with unmerged commits
    StoreProblem m_problem = StoreProblem::None;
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
    // Closes and reopens the store from its file, as a restart would; `whileClosed` runs on the file
    // in between (another program's changes).
    KeyValueStore& reopen(const std::function<void(const std::filesystem::path&)>& whileClosed = nullptr);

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
