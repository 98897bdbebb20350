/*
 * Checks that the game opens its first scene only with a complete level table. A test may write an
 * altered table to a temporary asset root, then calls startFirstScene and reads the log and the
 * scene state.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "FrameFixture.h"
#include "core/GameStart.h"
#include "engine/core/Assets.h"

namespace {

// A copy of the shipped level table with one change, in its own asset root in front of the real ones.
class BrokenTableTest : public FrameTest {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "mv_game_start_test";

    void useTable(const std::string& text) {
        std::filesystem::create_directories(dir / "Level");
        std::ofstream(dir / "Level" / "level.csv", std::ios::binary) << text;
        std::vector<std::filesystem::path> roots = engine::assetRoots();
        // Put in front so that this table is found before the shipped one, while other assets
        // still come from the real roots.
        roots.insert(roots.begin(), dir);
        engine::setAssetRootsForTests(roots);
    }
    ~BrokenTableTest() override {
        // The roots are reset before the folder goes, so none points at a deleted directory.
        engine::setAssetRootsForTests({});
        std::filesystem::remove_all(dir);
    }
    static std::string shippedTable() {
        std::ifstream in(std::string(MV_TEST_SOURCE_DIR) + "/assets/Level/level.csv", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(BrokenTableTest, ShippedTableStartsTheLoadingScene) {
    EXPECT_TRUE(startFirstScene()) << ::testing::PrintToString(log.lines());
    EXPECT_EQ(Scenes::currentSceneName(), "sceneLoading");
}

TEST_F(BrokenTableTest, TableWithoutAKeyStopsTheStartNamingTheKey) {
    std::string table = shippedTable();
    // The leading newline ties the match to the start of a row. Erasing up to the next newline,
    // but not including it, removes exactly that row.
    size_t at = table.find("\nBOSS_TIME_LIMIT,");
    ASSERT_NE(at, std::string::npos);
    size_t end = table.find('\n', at + 1);
    table.erase(at, end - at);
    useTable(table);
    EXPECT_FALSE(startFirstScene());
    EXPECT_TRUE(log.contains("BOSS_TIME_LIMIT")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("cannot start"));
    EXPECT_EQ(engine::findNode("sceneLoading"), nullptr) << "no scene is opened on a broken table";
}

} // namespace
