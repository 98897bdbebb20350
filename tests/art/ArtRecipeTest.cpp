// The art generator refuses a bad recipe with a message naming the file and what is wrong, instead of
// drawing something wrong.
#include "tools/artgen/Art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

// One refused recipe. `make` is the generator to call; it gets the folder, not the file.
struct Case {
    const char* what;
    const char* file; // recipe file name written into an empty folder (none when empty)
    const char* text; // its contents
    std::function<void(const std::string&, artgen::Output&)> make;
    const char* message; // part of the expected error
};

} // namespace

TEST(ArtRecipes, BadRecipesAreRefusedWithTheFileAndTheProblem) {
    const std::filesystem::path dir = std::filesystem::path(MV_TEST_BINARY_DIR) / "art_recipe_test";
    // The colour and cut cases hold a single stone too, yet expect the stone's own error, so
    // makeStones must look at the members before it complains about their number. The "missing
    // number" case in fact stops at the absent "belly" text.
    const Case cases[] = {
        {"missing file", "", "", artgen::makeStaffs, "staffs.json: cannot open"},
        {"not JSON", "stones.json", "{ members: [", artgen::makeStones, "stones.json: not valid JSON"},
        {"no member list", "stones.json", "{\"about\": \"x\"}", artgen::makeStones,
         "needs a \"members\" list"},
        {"too few stones", "stones.json",
         "{\"members\": [{\"color\": \"#ff0000\", \"cut\": \"round\", \"facets\": 5, \"glow\": 0}]}",
         artgen::makeStones, "needs 38 stones"},
        {"bad colour", "stones.json",
         "{\"members\": [{\"color\": \"red\", \"cut\": \"round\", \"facets\": 5, \"glow\": 0}]}",
         artgen::makeStones, "\"color\" must be a colour"},
        {"unknown cut", "stones.json",
         "{\"members\": [{\"color\": \"#ff0000\", \"cut\": \"blob\", \"facets\": 5, \"glow\": 0}]}",
         artgen::makeStones, "unknown gem cut \"blob\""},
        {"missing number", "dragons.json", "{\"members\": [{\"body\": \"#112233\"}]}", artgen::makeDragons,
         "\"belly\" must be text"},
        {"unknown unit weapon", "units.json",
         "{\"members\": [{\"group\": 0, \"name\": \"Unit0\", \"height\": 90, \"skin\": \"#00ff00\", "
         "\"cloth\": "
         "\"#000000\", \"trim\": \"#ffffff\", \"eyes\": \"#ffff00\", \"weapon\": \"banana\"}]}",
         artgen::makeUnits, "unknown weapon \"banana\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from an empty folder, so a recipe written for an earlier case cannot be picked
        // up.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // Without a file name the folder stays empty. The temporary stream closes here, so the
        // text is written before the generator reads it.
        if (*c.file) std::ofstream(dir / c.file) << c.text;
        artgen::Output out;
        try {
            c.make(dir.string(), out);
            // Reached only when the generator returned without throwing. Just std::runtime_error
            // and types derived from it are caught; another exception leaves the loop and fails
            // the test.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            // The full message is printed when the expected part is not in it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}
