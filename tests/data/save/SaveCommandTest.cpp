#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    static constexpr std::int64_t kNow = 638400000000000000LL;

    std::optional<int> run(std::vector<std::string> args) {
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
    EXPECT_EQ(run({"save", "export", "x", "--data-dir"}), 2);
}

TEST_F(SaveCommand, ExportWritesTheStoredText) {
    EXPECT_EQ(run({"save", "export", file("out.txt").string(), "--data-dir", dataDir()}),
              1); // nothing stored
    EXPECT_FALSE(std::filesystem::exists(m_dir.path() / "data" / engine::kPrefsFileName));
    const std::string text = encodeSaveText(record(1));
    storeText(text);
    EXPECT_EQ(run({"save", "export", file("out.txt").string(), "--data-dir", dataDir()}), 0);
    EXPECT_EQ(readFile(file("out.txt")), text);
    EXPECT_EQ(run({"--data-dir", dataDir(), "save", "export", file("out2.txt").string()}), 0);
    EXPECT_EQ(readFile(file("out2.txt")), text);
}

TEST_F(SaveCommand, ImportRefusesWhatDoesNotDecodeAndTouchesNothing) {
    const std::string text = encodeSaveText(record(1));
    storeText(text);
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
    writeFile(file("in.txt"), encodeSaveText(imported) + "\r\n");
    engine::setUtcClockForTests([] { return kNow; });
    const auto rc = run({"save", "import", file("in.txt").string(), "--data-dir=" + dataDir()});
    engine::setUtcClockForTests({});
    ASSERT_EQ(rc, 0);

    GameData back;
    ASSERT_TRUE(decodeSaveText(storedText(), back));
    EXPECT_EQ(firstDifference(back, imported), ""); // lastSaveTime not stamped
    EXPECT_EQ(storedText(), encodeSaveText(imported));

    engine::KeyValueStore store(m_dir.path() / "data" / engine::kPrefsFileName);
    EXPECT_EQ(store.getString("GameData.import." + std::to_string(kNow)), old);
}

} // namespace
