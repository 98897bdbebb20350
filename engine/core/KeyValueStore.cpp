/*
 * Keeps typed values in one SQLite table and mirrors them in memory. Opening checks the file and
 * loads every row into m_values; the getters answer from that map alone, and a write reaches the
 * map only after the database has accepted it. A failure while opening closes the database and
 * empties the map, so reads then give their defaults and writes are refused. prefs() hands out one
 * shared store for the current data folder, unless an override is installed.
 */
#include "engine/core/KeyValueStore.h"

#include "engine/core/Log.h"

#include <cctype>
#include <sqlite3.h>
#include <system_error>

namespace engine {

namespace {
// These numbers are stored in the table's type column, so changing one would make existing rows
// load wrongly.
enum ValueType {
    kInt = 0,
    kFloat = 1,
    kText = 2
};

// Runs one statement with no result rows; returns the SQLite code.
int exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Read while a store is being opened for writing; a later change does not touch stores already
// open.
StoreDurability g_durability = StoreDurability::PowerLoss;

// RAII wrapper for a prepared statement.
struct Stmt {
    // Stays null when the SQL cannot be prepared, so users test it before stepping. Finalizing
    // null does nothing.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
};
} // namespace

void setStoreDurability(StoreDurability durability) {
    g_durability = durability;
}

StoreDurability storeDurability() {
    return g_durability;
}

// Ends an opening that went wrong. A null m_db is what refuseWrite() looks at afterwards, and the
// cleared map makes sure that no half-loaded values are served.
void KeyValueStore::fail(StoreProblem problem, const std::string& what) {
    m_problem = problem;
    m_error = "key-value store " + m_file.string() + ": " + what;
    logError(m_error);
    // The v2 form is needed because callers may still hold a live Stmt: the connection then goes
    // away once that statement is finalized.
    if (m_db) sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_values.clear();
}

void KeyValueStore::failSql(int code, const std::string& doing) {
    // Copied into a string before fail() closes the connection that owns the message. Without a
    // connection the text comes from the code alone.
    const std::string detail = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(code);
    // The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 &
    // 0xff = 10, which is SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: fail(StoreProblem::Locked, "the file is locked by another program"); return;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH: fail(StoreProblem::ReadOnly, "no permission to " + doing + " (" + detail + ")"); return;
    case SQLITE_FULL: fail(StoreProblem::DiskFull, "the disk is full (" + detail + ")"); return;
    case SQLITE_IOERR:
        // Only these write-side errors count as a full disk; other I/O errors, such as a failed
        // read, leave the switch and are reported as damage. The comparison needs the whole
        // extended code, not the low byte.
        if (code == SQLITE_IOERR_WRITE || code == SQLITE_IOERR_FSYNC || code == SQLITE_IOERR_TRUNCATE ||
            code == SQLITE_IOERR_DIR_FSYNC) {
            fail(StoreProblem::DiskFull, "cannot write to the disk (" + detail + ")");
            return;
        }
        break;
    default: break;
    }
    fail(StoreProblem::Damaged, "the file is corrupt or not a store; cannot " + doing + " (" + detail + ")");
}

std::unique_ptr<KeyValueStore> KeyValueStore::unavailable(const std::filesystem::path& file,
                                                          StoreProblem problem, const std::string& what) {
    auto store = std::make_unique<KeyValueStore>();
    store->m_file = file;
    store->fail(problem, what);
    return store;
}

KeyValueStore::KeyValueStore(const std::filesystem::path& file, StoreAccess access)
    : m_file(file), m_readOnly(access == StoreAccess::ReadOnly) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    const bool exists = std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        fail(StoreProblem::Damaged, "it is not a plain file");
        return;
    }
    if (m_readOnly)
        openForReading();
    else
        openForWriting(exists);
}

// Each step relies on the one before: lock mode, integrity check, schema check, log mode, sync
// level, table, values. A step that fails reports through fail() or failSql(), which closes the
// database, so the method just returns.
void KeyValueStore::openForWriting(bool exists) {
    std::error_code ec;
    if (exists && std::filesystem::file_size(m_file, ec) == 0 && !ec)
        logError("key-value store " + m_file.string() + ": the file is empty; a new store is started in it");
    // Only a missing file is created; an existing one is opened as it is and never replaced.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (exists ? 0 : SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(m_file.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        failSql(rc, exists ? "open the file" : "create the file");
        return;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // SQLite opens a write-protected file read-only and still reports success, so this has to be
    // asked separately.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        fail(StoreProblem::ReadOnly, "the file is read-only");
        return;
    }
    // Waits up to 200 ms for another program's lock before giving up as busy.
    sqlite3_busy_timeout(m_db, 200);
    // WAL with synchronous=FULL: a commit is one append to the log plus one fsync, and a commit record
    // with checksums decides whether a transaction exists, so a crash leaves the old or the new value.
    // With synchronous=NORMAL (ProcessCrash) the append is not synchronised: a killed process still
    // leaves it with the system, so the same holds for everything short of a power loss.
    // Exclusive locking (taken by the first read below) keeps a second copy of the game out of the file.
    if (exec(m_db, "PRAGMA locking_mode=EXCLUSIVE") != SQLITE_OK) {
        failSql(sqlite3_extended_errcode(m_db), "set up the file");
        return;
    }
    {
        // The inner scope finalizes the check, which is stepped only once, before the journal mode
        // changes: SQLite refuses to switch to WAL while another statement is still reading.
        Stmt check(m_db, "PRAGMA quick_check");
        rc = check.s ? sqlite3_step(check.s) : sqlite3_extended_errcode(m_db);
        // SQLITE_ERROR says little, so the connection's extended code is used in its place.
        if (rc != SQLITE_ROW) {
            failSql(rc == SQLITE_ERROR ? sqlite3_extended_errcode(m_db) : rc, "read the file");
            return;
        }
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.s, 0));
        // A sound file gives the single row "ok"; otherwise the first row describes a problem and
        // goes into the message.
        if (!verdict || std::string_view(verdict) != "ok") {
            fail(StoreProblem::Damaged,
                 std::string("the file is corrupt (") + (verdict ? verdict : "?") + ")");
            return;
        }
    }
    // Nothing is written before the file is known to be ours (or empty).
    bool empty = false;
    if (!checkSchema(empty)) return;
    if (exec(m_db, "PRAGMA journal_mode=WAL") != SQLITE_OK) {
        failSql(sqlite3_extended_errcode(m_db), "set up the file");
        return;
    }
    {
        Stmt mode(m_db, "PRAGMA journal_mode");
        const bool wal =
            mode.s && sqlite3_step(mode.s) == SQLITE_ROW &&
            std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(mode.s, 0))) == "wal";
        if (!wal) {
            // The log cannot be created next to the file: the folder is read-only.
            fail(StoreProblem::ReadOnly, "no permission to create the file's log next to it");
            return;
        }
    }
    const char* sync =
        g_durability == StoreDurability::PowerLoss ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL";
    if (exec(m_db, sync) != SQLITE_OK ||
        (empty &&
         exec(m_db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
                    "value NOT NULL) WITHOUT ROWID") != SQLITE_OK)) {
        failSql(sqlite3_extended_errcode(m_db), "set up the file");
        return;
    }
    loadValues();
}

// Without a filled log the file itself is opened as immutable. With one, the file and its log are
// copied to a temporary folder and the copy is opened for writing, so the original stays untouched
// either way.
void KeyValueStore::openForReading() {
    std::error_code ec;
    if (!std::filesystem::exists(m_file, ec)) {
        fail(StoreProblem::Damaged, "the file does not exist");
        return;
    }
    std::filesystem::path source = m_file;
    const std::filesystem::path log = m_file.string() + "-wal";
    const auto logSize = std::filesystem::file_size(log, ec);
    // A missing log sets ec and so counts as nothing to merge, as does one of zero bytes.
    const bool unmerged = !ec && logSize > 0;
    if (unmerged) {
        // Commits still in the log are only readable by merging them, which writes: merge a copy.
        m_copy = std::make_unique<TempDir>();
        // SQLite finds a log by the database's name plus "-wal", so the two copies must keep
        // matching names.
        source = m_copy->path() / m_file.filename();
        std::filesystem::copy_file(m_file, source, ec);
        if (!ec) std::filesystem::copy_file(log, source.string() + "-wal", ec);
        if (ec) {
            fail(StoreProblem::Damaged, "cannot copy the file to read it (" + ec.message() + ")");
            return;
        }
    }
    // The immutable form takes no lock and creates no journal, so read-only media work.
    std::string uri = "file:";
    // Bytes with a meaning in a URI are escaped, or a '?' in a folder name would start the
    // options. A space is 0x20, giving "%20"; byte 0xC3 gives 12 and 3, so "%C3". The unsigned
    // type keeps the shift from going negative.
    for (unsigned char c : source.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    uri += unmerged ? "?mode=rw" : "?mode=ro&immutable=1";
    const int flags =
        (unmerged ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(uri.c_str(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        failSql(rc, "open the file");
        return;
    }
    sqlite3_extended_result_codes(m_db, 1);
    bool empty = false;
    // An empty database is accepted as a store without values; it has no table to load from.
    if (!checkSchema(empty) || empty) return;
    loadValues();
}

// Accepts a file with no objects at all, or with exactly one: the table kv with the expected
// columns. On false the failure has already been reported and the database closed.
bool KeyValueStore::checkSchema(bool& empty) {
    Stmt objects(m_db, "SELECT type, name FROM sqlite_schema");
    if (!objects.s) {
        failSql(sqlite3_extended_errcode(m_db), "read the file");
        return false;
    }
    int count = 0;
    bool ours = true;
    int rc;
    while ((rc = sqlite3_step(objects.s)) == SQLITE_ROW) {
        // A WITHOUT ROWID table keeps its primary key in the table itself and lists no separate
        // index, so a store's own file counts 1 here.
        ++count;
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(objects.s, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(objects.s, 1));
        if (!type || !name || std::string_view(type) != "table" || std::string_view(name) != "kv")
            ours = false;
    }
    if (rc != SQLITE_DONE) {
        failSql(rc == SQLITE_ERROR ? sqlite3_extended_errcode(m_db) : rc, "read the file");
        return false;
    }
    empty = count == 0;
    if (ours && count == 1) {
        Stmt columns(m_db, "SELECT name FROM pragma_table_info('kv')");
        std::string names;
        while (columns.s && sqlite3_step(columns.s) == SQLITE_ROW)
            names += std::string(reinterpret_cast<const char*>(sqlite3_column_text(columns.s, 0))) + ",";
        // Names and order must both match. A failed query leaves the list short, so it is refused
        // too.
        ours = names == "key,type,value,";
    }
    if (!ours) {
        fail(StoreProblem::Damaged, "the file is another program's database, not a store of this game");
        return false;
    }
    return true;
}

bool KeyValueStore::loadValues() {
    Stmt all(m_db, "SELECT key, type, value FROM kv");
    if (!all.s) {
        failSql(sqlite3_extended_errcode(m_db), "read the file");
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
        // The length is passed along so that a key with a zero byte inside is not cut short.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0)),
                        static_cast<size_t>(sqlite3_column_bytes(all.s, 0)));
        const int stored = sqlite3_column_type(all.s, 2);
        // The type column and the kind of value stored must agree, or the entry stays Unreadable:
        // type 0 with text beside it is not converted. Between number kinds there is a conversion,
        // so 2.5 under type 0 loads as 2.
        const bool number = stored == SQLITE_INTEGER || stored == SQLITE_FLOAT;
        Value value = Unreadable{};
        switch (sqlite3_column_int(all.s, 1)) {
        case kInt:
            if (number) value = static_cast<int>(sqlite3_column_int64(all.s, 2));
            break;
        case kFloat:
            if (number) value = static_cast<float>(sqlite3_column_double(all.s, 2));
            break;
        case kText:
            if (!number) {
                const unsigned char* t = sqlite3_column_text(all.s, 2);
                value = std::string(t ? reinterpret_cast<const char*>(t) : "",
                                    static_cast<size_t>(sqlite3_column_bytes(all.s, 2)));
            }
            break;
        default: break;
        }
        m_values[key] = std::move(value);
    }
    // An error partway through drops the rows read so far as well, since failSql() clears the map.
    if (rc != SQLITE_DONE) {
        failSql(rc == SQLITE_ERROR ? sqlite3_extended_errcode(m_db) : rc, "read the file");
        return false;
    }
    return true;
}

KeyValueStore::~KeyValueStore() {
    // Runs before the members are destroyed, so the connection is closed before a temporary copy
    // is removed.
    if (m_db) sqlite3_close_v2(m_db);
}

// The default is returned for a missing key and also for a value of another type: after setFloat()
// on a key, getInt() gives def. The other two getters work the same way.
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

// True for an unreadable entry too, although every getter then returns its default.
bool KeyValueStore::hasKey(std::string_view key) const {
    return m_values.find(key) != m_values.end();
}

bool KeyValueStore::hasText(std::string_view key) const {
    auto it = m_values.find(key);
    return it != m_values.end() && std::holds_alternative<std::string>(it->second);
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

// Returns true when the write must not go ahead, after logging why. Callers return false straight
// away.
bool KeyValueStore::refuseWrite(std::string_view key) {
    if (m_db && !m_readOnly) return false;
    logError("key-value store " + m_file.string() + ": " + (m_db ? "opened for reading" : "not open") +
             ", \"" + std::string(key) + "\" not written");
    return true;
}

// Stores one value and commits it. On false, both the table and the map keep what they had.
bool KeyValueStore::write(std::string_view key, Value value) {
    if (refuseWrite(key)) return false;
    // The whole row is replaced, type included, so a key may change from one type to another.
    Stmt st(m_db, "INSERT OR REPLACE INTO kv (key, type, value) VALUES (?1, ?2, ?3)");
    if (!st.s) {
        logError("key-value store " + m_file.string() + ": " + sqlite3_errmsg(m_db));
        return false;
    }
    // SQLITE_STATIC means SQLite makes no copy: key and value must stay unchanged until the step
    // below is done, which is why value is moved into the map only afterwards.
    sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(st.s, 2, kInt);
        sqlite3_bind_int64(st.s, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        sqlite3_bind_int(st.s, 2, kFloat);
        // Every float fits a double exactly, so narrowing it again on load gives the same value.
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
    if (refuseWrite(key)) return false;
    Stmt st(m_db, "DELETE FROM kv WHERE key = ?1");
    if (!st.s) return false;
    sqlite3_bind_text(st.s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    // Deleting a key that does not exist also ends in SQLITE_DONE, so it counts as success.
    if (sqlite3_step(st.s) != SQLITE_DONE) {
        logError("key-value store " + m_file.string() + ": cannot delete \"" + std::string(key) + "\" (" +
                 sqlite3_errmsg(m_db) + ")");
        return false;
    }
    auto it = m_values.find(key);
    if (it != m_values.end()) m_values.erase(it);
    return true;
}

// Copies a value under another key, replacing what was there. A missing source returns false
// without a log line.
bool KeyValueStore::copyKey(std::string_view from, std::string_view to) {
    if (refuseWrite(to)) return false;
    auto it = m_values.find(from);
    if (it == m_values.end()) return false;
    // The copy is made inside the database, so the stored type and value carry over as they are,
    // even for an entry that loaded as unreadable.
    Stmt st(m_db,
            "INSERT OR REPLACE INTO kv (key, type, value) SELECT ?2, type, value FROM kv WHERE key = ?1");
    if (!st.s) return false;
    sqlite3_bind_text(st.s, 1, from.data(), static_cast<int>(from.size()), SQLITE_STATIC);
    sqlite3_bind_text(st.s, 2, to.data(), static_cast<int>(to.size()), SQLITE_STATIC);
    // A SELECT that finds no row still ends in SQLITE_DONE, so the change count is checked as
    // well. Replacing an existing target still counts as 1.
    if (sqlite3_step(st.s) != SQLITE_DONE || sqlite3_changes(m_db) != 1) {
        logError("key-value store " + m_file.string() + ": cannot copy \"" + std::string(from) + "\" to \"" +
                 std::string(to) + "\" (" + sqlite3_errmsg(m_db) + ")");
        return false;
    }
    Value copy = it->second;
    m_values.insert_or_assign(std::string(to), std::move(copy));
    return true;
}

namespace {
KeyValueStore*& prefsOverride() {
    static KeyValueStore* p = nullptr;
    return p;
}
} // namespace

// Returns the store it replaces so that the caller can put it back, which lets overrides nest. It
// does not take ownership.
KeyValueStore* detail::setPrefsOverride(KeyValueStore* store) {
    KeyValueStore* previous = prefsOverride();
    prefsOverride() = store;
    return previous;
}

// Opens the store on first use and again whenever the data folder changes, so a reference from an
// earlier call must not be kept across such a change.
KeyValueStore& prefs() {
    // Tested first, so an override keeps the real data folder from being created.
    if (prefsOverride()) return *prefsOverride();
    static std::unique_ptr<KeyValueStore> store;
    static std::filesystem::path openedDir;
    std::filesystem::path dir = dataDir();
    if (!store || dir != openedDir) {
        // The old store is closed first: if both paths lead to the same file, its exclusive lock
        // would keep the new one out.
        store.reset();
        if (dir.empty()) {
            const std::filesystem::path wanted = chosenDataDir();
            store = KeyValueStore::unavailable(wanted / kPrefsFileName, StoreProblem::NoFolder,
                                               "the data folder " + wanted.string() + " cannot be created");
        } else {
            store = std::make_unique<KeyValueStore>(dir / kPrefsFileName);
        }
        // With no folder this is empty, so the unavailable store is reused until dataDir()
        // succeeds; the paths then differ and a real store is opened.
        openedDir = dir;
    }
    return *store;
}

ScopedTestPrefs::ScopedTestPrefs() : m_store(std::make_unique<KeyValueStore>(m_dir.path() / kPrefsFileName)) {
    m_previous = detail::setPrefsOverride(m_store.get());
}

ScopedTestPrefs::~ScopedTestPrefs() {
    // The override is taken back before the store is destroyed, so prefs() does not hand out a
    // dead one.
    detail::setPrefsOverride(m_previous);
    m_store.reset();
}

KeyValueStore& ScopedTestPrefs::reopen(const std::function<void(const std::filesystem::path&)>& whileClosed) {
    // Closing first releases the lock and lets whileClosed change the file. Until the new store is
    // installed the override still points at the old one, so the callback must not call prefs().
    // Earlier references to the store are no longer valid.
    m_store.reset();
    if (whileClosed) whileClosed(m_dir.path() / kPrefsFileName);
    m_store = std::make_unique<KeyValueStore>(m_dir.path() / kPrefsFileName);
    detail::setPrefsOverride(m_store.get());
    return *m_store;
}

} // namespace engine
