/*
 * Runs the save export and import commands inside the test process against a store in a temporary
 * folder, then checks the exit code, the written files and the stored entries. The command yields
 * no value when the arguments are not a save command, 0 on success, 1 on failure and 2 on wrong
 * usage. Tests put a text into the store, run the command and read the entry back. The helpers
 * close the store before they return, because the command opens it itself. Where a backup entry is
 * looked up, the clock is fixed first, since the key ends in the time.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "data/DataManager.h"
#include "data/save/SaveCommand.h"
#include "data/save/SaveText.h"
#include "engine/core/Clock.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "tests/data/save/RecordTestUtil.h"

namespace {

class SaveCommand : public ::testing::Test {
protected:
    // Fixed clock value for the import tests, so the key of the backup entry is known in advance.
    static constexpr std::int64_t kNow = 638400000000000000LL;

    std::optional<int> run(std::vector<std::string> args) {
        // The views point into args, which is a by-value parameter and therefore lives until the
        // command has returned.
        std::vector<std::string_view> views(args.begin(), args.end());
        return runSaveCommand(views);
    }
    std::filesystem::path file(const char* name) const { return m_dir.path() / name; }
    std::string dataDir() const { return (m_dir.path() / "data").string(); }
    // The store is opened only between commands: it is exclusive while open.
    std::string storedText() {
        engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
        return store.getString("GameData");
    }
    // A failed ASSERT_TRUE leaves only this helper: the calling test is marked as failed but runs
    // on.
    void storeText(std::string_view text) {
        std::filesystem::create_directories(m_dir.path() / "data");
        engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
        ASSERT_TRUE(store.setString("GameData", text));
    }
    static void writeFile(const std::filesystem::path& p, std::string_view data) {
        std::ofstream out(p, std::ios::binary);
        out << data;
    }
    static std::string readFile(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    GameData record(int seed) {
        GameData r;
        fillRecord(r, static_cast<std::uint32_t>(seed));
        return r;
    }

    engine::TempDir m_dir;
};

TEST_F(SaveCommand, OnlySaveArgumentsAreACommand) {
    EXPECT_EQ(run({"--headless"}), std::nullopt);
    EXPECT_EQ(run({"--data-dir", "save"}), std::nullopt); // a folder named save
    EXPECT_EQ(run({}), std::nullopt);
    EXPECT_EQ(run({"save"}), 2);
    EXPECT_EQ(run({"save", "copy", "x"}), 2);
    // An option without its value is wrong usage, not a request for the default folder.
    EXPECT_EQ(run({"save", "export", "x", "--data-dir"}), 2);
}

TEST_F(SaveCommand, ExportWritesTheStoredText) {
    EXPECT_EQ(run({"save", "export", file("out.txt").string(), "--data-dir", dataDir()}),
              1); // nothing stored
    // Looking for a record must not create an empty store as a side effect.
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "data" / engine::kPrefsFileName));
    const std::string text = encodeSaveText(record(1));
    storeText(text);
    EXPECT_EQ(run({"save", "export", file("out.txt").string(), "--data-dir", dataDir()}), 0);
    EXPECT_EQ(readFile(file("out.txt")), text);
    // The option may also stand before the command, with the same result.
    EXPECT_EQ(run({"--data-dir", dataDir(), "save", "export", file("out2.txt").string()}), 0);
    EXPECT_EQ(readFile(file("out2.txt")), text);
}

TEST_F(SaveCommand, ImportRefusesWhatDoesNotDecodeAndTouchesNothing) {
    const std::string text = encodeSaveText(record(1));
    storeText(text);
    // Two whole Base64 groups are cut off, so the text is still valid Base64 and only the record
    // reader can refuse it.
    writeFile(file("bad.txt"), text.substr(0, text.size() - 8));
    EXPECT_EQ(run({"save", "import", file("bad.txt").string(), "--data-dir", dataDir()}), 1);
    EXPECT_EQ(run({"save", "import", file("missing.txt").string(), "--data-dir", dataDir()}), 1);
    EXPECT_EQ(storedText(), text);
}

TEST_F(SaveCommand, ImportKeepsTheOldTextAndStoresOurEncoding) {
    const std::string old = encodeSaveText(record(1));
    storeText(old);
    GameData imported = record(2);
    imported.lastSaveTime = 42;
    imported.id = imported.nickName; // written once by our writer, whatever the file did
    // base64Decode refuses line breaks, so this import succeeds only if the command drops the
    // trailing one before decoding.
    writeFile(file("in.txt"), encodeSaveText(imported) + "\r\n");
    engine::setUtcClockForTests([] { return kNow; });
    const auto rc = run({"save", "import", file("in.txt").string(), "--data-dir=" + dataDir()});
    // Reset before the assertion: ASSERT_EQ leaves the test when it fails, and the fixed clock
    // would then stay in force for later tests.
    engine::setUtcClockForTests({});
    ASSERT_EQ(rc, 0);

    GameData back;
    ASSERT_TRUE(decodeSaveText(storedText(), back));
    EXPECT_EQ(firstDifference(back, imported), ""); // lastSaveTime not stamped
    EXPECT_EQ(storedText(), encodeSaveText(imported));

    // Opened only now, after the storedText calls above have closed their own store and no further
    // command has to run.
    engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
    EXPECT_EQ(store.getString("GameData.import." + std::to_string(kNow)), old);
}

TEST_F(SaveCommand, ImportRefusesFoldersDevicesAndPipesWithoutReadingThem) {
    const std::string text = encodeSaveText(record(1));
    storeText(text);
    const auto fifo = file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(file("folder"));
    struct Case {
        std::filesystem::path path;
        const char* says;
    };
    const Case cases[] = {
        {fifo, "not a regular file"}, // opening it for reading would wait for a writer forever
        {"/dev/null", "not a regular file"},
        {file("folder"), "is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(run({"save", "import", c.path.string(), "--data-dir", dataDir()}), 1);
        const std::string err = ::testing::internal::GetCapturedStderr();
        // The message has to give both the reason and the path.
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_NE(err.find(c.path.string()), std::string::npos) << err;
    }
    EXPECT_EQ(storedText(), text);
}

TEST_F(SaveCommand, ImportOverAnEntryThatIsNotATextKeepsItAsStored) {
    {
        // The enclosing braces close this store before the command runs; left open, it would lock
        // the command out.
        std::filesystem::create_directories(m_dir.path() / "data");
        engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
        ASSERT_TRUE(store.setInt("GameData", 31337));
    }
    writeFile(file("in.txt"), encodeSaveText(record(2)));
    engine::setUtcClockForTests([] { return kNow; });
    testing::internal::CaptureStderr();
    const auto rc = run({"save", "import", file("in.txt").string(), "--data-dir", dataDir()});
    testing::internal::GetCapturedStderr();
    engine::setUtcClockForTests({});
    ASSERT_EQ(rc, 0);
    engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
    // Read back as an integer: the old entry moves to the backup key with its own type and is not
    // turned into a text.
    EXPECT_EQ(store.getInt("GameData.import." + std::to_string(kNow)), 31337);
    EXPECT_EQ(store.getString("GameData"), encodeSaveText(record(2)));
}

TEST_F(SaveCommand, ExportWorksFromReadOnlyMedia) {
    const std::string text = encodeSaveText(record(3));
    storeText(text);
    const auto store = m_dir.path() / "data" / engine::kPrefsFileName;
    std::ifstream before(store, std::ios::binary);
    // The whole file is kept for comparison, so a rewrite that left the entry itself unchanged
    // would still be noticed.
    const std::string bytes{std::istreambuf_iterator<char>(before), {}};
    // The player may write only the output folder; the store's folder and file are not theirs.
    const auto out = m_dir.path() / "out";
    std::filesystem::create_directory(out);
    std::filesystem::permissions(out, std::filesystem::perms::all);
    std::filesystem::permissions(
        m_dir.path() / "data", std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                   std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                                   std::filesystem::perms::others_exec);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Permission bits do not stop root, so a root run first switches to id 65534, for which
        // the store's folder is read-only. The group goes first, because after setuid the process
        // may no longer change it.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
        ::_exit(run({"save", "export", (out / "record.txt").string(), "--data-dir", dataDir()}).value_or(99));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Exit status 100 means the switch of user failed and 99 that the arguments were not seen as a
    // save command.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(out / "record.txt"), text);
    EXPECT_EQ(readFile(store), bytes);
    // The folder must hold the store alone, with no journal, lock or temporary file beside it.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(m_dir.path() / "data"))
        names.insert(e.path().filename().string());
    EXPECT_EQ(names, std::set<std::string>{engine::kPrefsFileName});
}

} // namespace
