#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>
#include <system_error>

namespace engine {

namespace {
enum ValueType {
    kInt = 0,
    kFloat = 1,
    kText = 2
};

// Runs one statement with no result rows; returns the SQLite code.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// RAII wrapper for a prepared statement.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
};
} // namespace

void KeyValueStore::fail(const std::string& what) {
    m_error = "key-value store " + m_file.string() + ": " + what;
    logError(m_error);
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
    m_values.clear();
}

KeyValueStore::KeyValueStore(const std::filesystem::path& file) : m_file(file) {
    std::error_code ec;
    const bool exists = std::filesystem::exists(file, ec);
    // Only a missing file is created; an existing one is opened as it is and never replaced.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(file.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail(std::string("cannot open (") + (m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc)) + ")");
        return;
    }
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        fail("the file is read-only");
        return;
    }
    sqlite3_busy_timeout(m_db, 200);
    // WAL with synchronous=FULL: a commit is one append to the log plus one fsync, and a commit record
    // with checksums decides whether a transaction exists, so a crash leaves the old or the new value.
    // Exclusive locking keeps a second copy of the game from writing the same file at the same time.
    if (exec(m_db, "PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK) {
        fail(std::string("cannot set up (") + sqlite3_errmsg(m_db) + ")");
        return;
    }
    {
        Stmt check(m_db, "PRAGMA quick_check");
        rc = check.s ? sqlite3_step(check.s) : sqlite3_errcode(m_db);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            fail("the file is locked by another program");
            return;
        }
        if (rc != SQLITE_ROW) {
            fail(std::string("the file is corrupt or not a store (") + sqlite3_errmsg(m_db) + ")");
            return;
        }
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
        if (!verdict || std::string_view(verdict) != "ok") {
            fail(std::string("the file is corrupt (") + (verdict ? verdict : "?") + ")");
            return;
        }
    }
    if (exec(m_db, "PRAGMA journal_mode=WAL") != SQLITE_OK ||
        exec(m_db, "PRAGMA synchronous=FULL") != SQLITE_OK ||
        exec(m_db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                   "value NOT NULL) WITHOUT ROWID") != SQLITE_OK) {
        const int code = sqlite3_errcode(m_db);
        fail(code == SQLITE_BUSY || code == SQLITE_LOCKED
                 ? "the file is locked by another program"
                 : std::string("cannot set up (") + sqlite3_errmsg(m_db) + ")");
        return;
    }
    Stmt all(m_db, "SELECT key, type, value FROM kv");
    if (!all.s) {
        fail(std::string("cannot read (") + sqlite3_errmsg(m_db) + ")");
        return;
    }
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(all.s, 0)));
        switch (sqlite3_column_int(all.s, 1)) {
        case kInt: m_values[key] = static_cast<int>(sqlite3_column_int64(all.s, 2)); break;
        case kFloat: m_values[key] = static_cast<float>(sqlite3_column_double(all.s, 2)); break;
        default: {
            const unsigned char* t = sqlite3_column_text(all.s, 2);
            m_values[key] = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                        static_cast<size_t>(sqlite3_column_bytes(all.s, 2)));
        }
        }
    }
    if (rc != SQLITE_DONE) fail(std::string("cannot read (") + sqlite3_errmsg(m_db) + ")");
}

KeyValueStore::~KeyValueStore() {
    if (m_db) sqlite3_close(m_db);
}

int KeyValueStore::getInt(std::string_view key, int def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : def;
}

float KeyValueStore::getFloat(std::string_view key, float def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : def;
}

std::string KeyValueStore::getString(std::string_view key, std::string_view def) const {
    auto it = m_values.find(key);
    if (it == m_values.end()) return std::string(def);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

bool KeyValueStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

bool KeyValueStore::setInt(std::string_view key, int value) {
    return write(key, value);
}
bool KeyValueStore::setFloat(std::string_view key, float value) {
    return write(key, value);
}
bool KeyValueStore::setString(std::string_view key, std::string_view value) {
    return write(key, std::string(value));
}

bool KeyValueStore::write(std::string_view key, Value value) {
    if (!m_db) {
        logError("key-value store " + m_file.string() + ": not open, \"" + std::string(key) +
                 "\" not written");
        return false;
    }
    Stmt st(m_db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
    if (!st.s) {
        logError("key-value store " + m_file.string() + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(st.s, 2, kInt);
        sqlite3_bind_int64(st.s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(st.s, 2, kFloat);
        sqlite3_bind_double(st.s, 3, static_cast<double>(*f));
    } else {
        const std::string& t = std::get<std::string>(value);
        sqlite3_bind_int(st.s, 2, kText);
        sqlite3_bind_text(st.s, 3, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    }
    // Outside an explicit transaction the statement is its own commit.
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        logError("key-value store " + m_file.string() + ": cannot write \"" + std::string(key) + "\" (" +
                 sqlite3_errmsg(m_db) + ")");
        return false;
    }
    auto it = m_values.find(key);
    if (it == m_values.end())
        m_values.emplace(std::string(key), std::move(value));
    else
        it->second = std::move(value);
    return true;
}

bool KeyValueStore::deleteKey(std::string_view key) {
    if (!m_db) return false;
    Stmt st(m_db, "DELETE FROM kv WHERE key = ?1");
    if (!st.s) return false;
    sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        logError("key-value store " + m_file.string() + ": cannot delete \"" + std::string(key) + "\" (" +
                 sqlite3_errmsg(m_db) + ")");
        return false;
    }
    auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
    return true;
}

namespace {
KeyValueStore*& prefsOverride() {
    static KeyValueStore* p = nullptr;
    return p;
}
} // namespace

KeyValueStore* detail::setPrefsOverride(KeyValueStore* store) {
    KeyValueStore* previous = prefsOverride();
    prefsOverride() = store;
    return previous;
}

KeyValueStore& prefs() {
    if (prefsOverride()) return *prefsOverride();
    static std::unique_ptr<KeyValueStore> store;
    static std::filesystem::path openedDir;
    std::filesystem::path dir = dataDir();
    if (!store || dir != openedDir) {
        store.reset();
        if (dir.empty()) {
            store = std::make_unique<KeyValueStore>();
        } else {
            store = std::make_unique<KeyValueStore>(dir / kPrefsFileName);
        }
        openedDir = dir;
    }
    return *store;
}

ScopedTestPrefs::ScopedTestPrefs() : m_store(std::make_unique<KeyValueStore>(m_dir.path() / kPrefsFileName)) {
    m_previous = detail::setPrefsOverride(m_store.get());
}

ScopedTestPrefs::~ScopedTestPrefs() {
    detail::setPrefsOverride(m_previous);
    m_store.reset();
}

KeyValueStore& ScopedTestPrefs::reopen() {
    m_store.reset();
    m_store = std::make_unique<KeyValueStore>(m_dir.path() / kPrefsFileName);
    detail::setPrefsOverride(m_store.get());
    return *m_store;
}

} // namespace engine
