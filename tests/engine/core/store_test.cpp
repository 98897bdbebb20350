// The key-value store against files a player's machine can have: other programs' databases, entries in
// odd forms, empty files, read-only folders, a full disk and a store left by a crash.

#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "tests/engine/core/RawStore.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <set>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Binary mode keeps each byte, so two results can be compared as whole images of a file. A path
// that cannot be opened gives an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Bare names in a sorted set, so the order the folder is listed in does not matter. Comparing two
// sets shows side files, such as a log or a journal, that appeared or went away.
std::set<std::string> filesIn(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Runs `body` in a child process as an unprivileged user (root ignores file permissions) and returns
// what it returned, or -1 when the child failed otherwise.
int inChildWithoutPrivileges(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group. A failed drop exits with 100 and never runs `body`. `_exit` skips the exit
        // handlers and stream buffers copied from the parent, which would otherwise run or be
        // written twice.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // An exit status carries only the low 8 bits, so `body` must return 0 to 255. A child ended by
    // a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int problemCode(const engine::KeyValueStore& kv) {
    return static_cast<int>(kv.problem());
}

TEST(StoreFiles, OtherProgramsDatabasesAreRefusedUnchanged) {
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"another program's database", "CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT);"
                                       "INSERT INTO notes (body) VALUES ('keep me');"},
        {"another program's database in WAL mode",
         "PRAGMA journal_mode=WAL; CREATE TABLE t (a); INSERT INTO t VALUES (1);"},
        {"a kv table with other columns",
         "CREATE TABLE kv (name TEXT, data BLOB); INSERT INTO kv VALUES ('a', 'b');"},
        {"our table beside another",
         "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value "
         "NOT NULL) WITHOUT ROWID; CREATE TABLE extra (x);"},
    };
    for (const Case& c : cases) {
        // Both ways of opening must refuse the file: a read-only open could not write to it
        // anyway, but it must not present foreign data as a store either.
        for (engine::StoreAccess access : {engine::StoreAccess::ReadWrite, engine::StoreAccess::ReadOnly}) {
            SCOPED_TRACE(std::string(c.name) +
                         (access == engine::StoreAccess::ReadOnly ? ", read-only" : ""));
            engine::TempDir dir;
            const auto file = dir.path() / "prefs.sqlite";
            runSql(file, c.sql);
            const std::string before = readAll(file);
            // Taken after the SQL has run, so whatever side files the other program's database has
            // by then count as part of the state to preserve.
            const auto filesBefore = filesIn(dir.path());
            {
                engine::LogCapture log;
                engine::KeyValueStore kv(file, access);
                EXPECT_FALSE(kv.isOpen());
                EXPECT_EQ(kv.problem(), engine::StoreProblem::Damaged);
                EXPECT_TRUE(log.contains(file.string()));
                // A refused store stays usable as an object: writes report failure and do not
                // reach the file.
                EXPECT_FALSE(kv.setInt("a", 1));
            }
            // The store is already destroyed here, so a change made while closing would be caught
            // as well as one made while opening.
            EXPECT_EQ(readAll(file), before);
            EXPECT_EQ(filesIn(dir.path()), filesBefore);
        }
    }
}

TEST(StoreFiles, EntriesInFormsTheirTypeCannotHoldReadAsDefaultsAndCopyRaw) {
    engine::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite";
    { engine::KeyValueStore create(file); }
    runSql(file, "INSERT INTO kv VALUES ('number', 2, 12345);"  // a number where a text belongs
                 "INSERT INTO kv VALUES ('tagged', 9, 'odd');"  // a type no version wrote
                 "INSERT INTO kv VALUES ('count', 0, 'abc');"); // a text where a number belongs
    {
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.isOpen()) << kv.error();
        // Each key exists but fits neither getter, so both give the caller's default. `hasKey`
        // tells of the row's presence, not of whether its value can be read.
        for (const char* key : {"number", "tagged", "count"}) {
            SCOPED_TRACE(key);
            EXPECT_TRUE(kv.hasKey(key));
            EXPECT_EQ(kv.getString(key, "d"), "d");
            EXPECT_EQ(kv.getInt(key, -1), -1);
            // The copy has to take the stored type and value as they are. Copying through the
            // typed getters would write the defaults "d" or -1 in place of the odd entry.
            EXPECT_TRUE(kv.copyKey(key, std::string(key) + ".copy"));
            EXPECT_TRUE(kv.hasKey(std::string(key) + ".copy"));
        }
        EXPECT_TRUE(kv.setInt("plain", 4));
        EXPECT_TRUE(kv.copyKey("plain", "plain.copy"));
        EXPECT_EQ(kv.getInt("plain.copy"), 4);
        // A missing source fails and must not leave an entry under the target name.
        EXPECT_FALSE(kv.copyKey("missing", "missing.copy"));
        EXPECT_FALSE(kv.hasKey("missing.copy"));
    }
    // The row reads as type number, SQLite storage class, value: 12345 is still an integer under
    // type 2, not turned into text.
    EXPECT_EQ(rawRow(file, "number.copy"), "2 integer 12345");
    EXPECT_EQ(rawRow(file, "tagged.copy"), "9 text odd");
    EXPECT_EQ(rawRow(file, "count.copy"), "0 text abc");
    EXPECT_EQ(rawRow(file, "plain.copy"), "0 integer 4");
}

TEST(StoreFiles, AnEmptyFileStartsANewStoreWithOneLogLine) {
    engine::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite";
    std::ofstream(file, std::ios::binary).close();
    engine::LogCapture log;
    {
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.isOpen()) << kv.error();
        EXPECT_TRUE(kv.setInt("a", 1));
    }
    // Checked before the file is opened again below, so the count covers one open, one write and
    // one close. The assertion also guards the indexing of the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos);
    EXPECT_NE(log.lines()[0].find("empty"), std::string::npos);
    EXPECT_EQ(engine::KeyValueStore(file).getInt("a"), 1);
}

TEST(StoreFiles, ProblemsSayWhatKindOfFailureItIs) {
    engine::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite";
    {
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.setString("GameData", "record"));
    }
    engine::LogCapture log;
    // The file and its folder belong to someone else: neither may be written.
    EXPECT_EQ(inChildWithoutPrivileges([&] { return problemCode(engine::KeyValueStore(file)); }),
              static_cast<int>(engine::StoreProblem::ReadOnly));
    // The same answer for a file that does not exist yet: here it is the folder that refuses the
    // new entry.
    EXPECT_EQ(inChildWithoutPrivileges(
                  [&] { return problemCode(engine::KeyValueStore(dir.path() / "new.sqlite")); }),
              static_cast<int>(engine::StoreProblem::ReadOnly));
    // A writable file in a folder that is not: its log cannot be created beside it.
    if (::geteuid() == 0) {
        // Only root can give files away, hence the check above. The child now owns the file, while
        // the folder still belongs to root.
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        EXPECT_EQ(inChildWithoutPrivileges([&] { return problemCode(engine::KeyValueStore(file)); }),
                  static_cast<int>(engine::StoreProblem::ReadOnly));
        ASSERT_EQ(::chown(file.c_str(), 0, 0), 0);
    }
    // No room for the first page of a new store.
    EXPECT_EQ(inChildWithoutPrivileges([&] {
                  // Going over the file size limit raises this signal, which ends the process by
                  // default. Ignored, it lets the write fail with an error that the store can
                  // report.
                  std::signal(SIGXFSZ, SIG_IGN);
                  // 2048 bytes is less than SQLite's usual page of 4096, so the first page cannot
                  // be written whole. The limit binds the child alone.
                  const rlimit limit{2048, 2048};
                  ::setrlimit(RLIMIT_FSIZE, &limit);
                  // The child makes its own folder, which it may write to, so the failure comes
                  // from the lack of room and not from permissions.
                  engine::TempDir own;
                  return problemCode(engine::KeyValueStore(own.path() / "prefs.sqlite"));
              }),
              static_cast<int>(engine::StoreProblem::DiskFull));
    // The failed opens above must have left the first store whole, both its SQLite header and its
    // record.
    EXPECT_EQ(readAll(file).substr(0, 15), "SQLite format 3");
    EXPECT_EQ(engine::KeyValueStore(file).getString("GameData"), "record");
}

TEST(StoreFiles, ReadOnlyAccessReadsWithoutChangingAnything) {
    engine::TempDir dir;
    const auto file = dir.path() / "prefs.sqlite";
    {
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.setString("GameData", "merged"));
    }
    // A copy of the game killed after a commit leaves it in the log, not yet merged into the file.
    const pid_t writer = ::fork();
    if (writer == 0) {
        // Never deleted on purpose: the destructor would close the database and merge the log.
        // `_exit` leaves the files as a killed process would.
        auto* kv = new engine::KeyValueStore(file);
        ::_exit(kv->setString("GameData", "in the log") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes sure the commit really sits in the log; otherwise the first pass below would not test
    // an unmerged store.
    ASSERT_GT(std::filesystem::file_size(file.string() + "-wal"), 0u);

    // The order matters: the pass with the log ends by merging it, which sets up the file the
    // second pass needs.
    for (bool unmerged : {true, false}) {
        SCOPED_TRACE(unmerged ? "commit in the log" : "merged file");
        const std::string bytes = readAll(file);
        const auto files = filesIn(dir.path());
        const std::string expected = unmerged ? "in the log" : "merged";
        // The child's exit code names the step that failed: 1 for opening, 2 for reading, 3 for a
        // write or delete that was accepted.
        EXPECT_EQ(inChildWithoutPrivileges([&] {
                      engine::LogCapture quiet;
                      engine::KeyValueStore kv(file, engine::StoreAccess::ReadOnly);
                      if (!kv.isOpen()) return 1;
                      if (kv.getString("GameData") != expected) return 2;
                      if (kv.setString("GameData", "x") || kv.deleteKey("GameData")) return 3;
                      return 0;
                  }),
                  0);
        EXPECT_EQ(readAll(file), bytes);
        // Reading a store with a log must not leave new side files behind, nor remove the log that
        // still holds the commit.
        EXPECT_EQ(filesIn(dir.path()), files);
        if (unmerged) {
            // A writable open merges the log; then the read-only open reads the file itself.
            engine::KeyValueStore kv(file);
            // Writes back the value the second pass expects. The merge is complete once `kv` is
            // destroyed at the end of this block.
            ASSERT_TRUE(kv.setString("GameData", "merged"));
        }
    }
    // The writable close removed the log, and the read-only open after it did not make another.
    EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
}

} // namespace
