// Checks the shipped text table "Level/Local" against keys.txt, the list of every key the game asks
// for with the number of format arguments its caller passes.

#include "base/CSVReader.h"
#include "engine/core/Assets.h"
#include "engine/core/KeyValueStore.h"
#include "i18n/I18NManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

// One expected lookup: the key, how many arguments its caller passes, and the line of keys.txt it
// came from, which is kept for failure messages. Keys expanded from one range share the same line.
struct AskedKey {
    std::string key;
    int args = 0;
    int line = 0;
};

// Reads keys.txt, expanding "PREFIX[a-b]" into PREFIXa .. PREFIXb.
std::vector<AskedKey> readAskedKeys(std::string& error) {
    std::ifstream in(MV_TEST_SOURCE_DIR "/tests/i18n/keys.txt");
    if (!in) {
        error = "keys.txt is missing";
        return {};
    }
    std::vector<AskedKey> keys;
    std::string text;
    for (int lineNo = 1; std::getline(in, text); ++lineNo) {
        // Everything from '#' on is a comment. Without one, find() gives npos and substr() keeps
        // the whole line. A line left blank is skipped, but still counts towards lineNo.
        text = text.substr(0, text.find('#'));
        std::istringstream fields(text);
        std::string key;
        int args = -1;
        if (!(fields >> key)) continue;
        // The count is mandatory, even when it is 0. A malformed line fails the whole read with an
        // empty list, so callers must check error before using the result.
        if (!(fields >> args) || args < 0) {
            error = "keys.txt line " + std::to_string(lineNo) + " has no argument count";
            return {};
        }
        size_t open = key.find('[');
        if (open == std::string::npos) {
            keys.push_back({key, args, lineNo});
            continue;
        }
        int from = 0, to = -1;
        char dash = 0, close = 0;
        std::istringstream range(key.substr(open + 1));
        // The reads take "1-3]" apart as 1, '-', 3 and ']'. A range that runs backwards, such as
        // [3-1], is an error and does not silently expand to nothing.
        if (!(range >> from >> dash >> to >> close) || dash != '-' || close != ']' || to < from) {
            error = "keys.txt line " + std::to_string(lineNo) + " has a bad range";
            return {};
        }
        // Both ends are included and numbers are written without padding: "WARN[1-2] 0" gives
        // WARN1 and WARN2, each with 0 arguments.
        for (int n = from; n <= to; ++n)
            keys.push_back({key.substr(0, open) + std::to_string(n), args, lineNo});
    }
    return keys;
}

// The placeholder numbers a text uses, or an error for a brace that opens or closes no placeholder.
std::set<int> placeholders(const std::string& text, std::string& error) {
    std::set<int> used;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Doubled braces are literal ones, so they are skipped as a pair before the single-brace
        // checks: "{{0}}" yields no placeholder and no error. The function does not clear error,
        // and a later problem overwrites an earlier one.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            ++i;
            continue;
        }
        if (c == '}') error = "a lone '}'";
        if (c != '{') continue;
        size_t close = text.find('}', i);
        std::string inside = close == std::string::npos ? "" : text.substr(i + 1, close - i - 1);
        // Accepting at most two digits, and nothing but digits, is what lets std::stoi below run
        // without throwing.
        if (inside.empty() || inside.size() > 2 ||
            inside.find_first_not_of("0123456789") != std::string::npos) {
            error = "a '{' that starts no placeholder";
            continue;
        }
        used.insert(std::stoi(inside));
        // Jumping to the closing brace keeps the loop from reporting it as a lone one. The result
        // is a set, so a number used twice in a text counts once.
        i = close;
    }
    return used;
}

class LocalTableTest : public ::testing::Test {
protected:
    // The manager stores the chosen language in the preferences, so the tests that switch
    // languages need a store of their own.
    engine::ScopedTestPrefs m_prefs;
};

TEST_F(LocalTableTest, EveryLineIsFourCleanFieldsWithAUniqueKey) {
    std::optional<std::string> text = engine::loadTextAsset("Level/Local");
    ASSERT_TRUE(text.has_value());
    // The lines are views into text, which must stay alive and unchanged while they are used.
    std::vector<std::string_view> lines = CSVReader::splitLines(*text);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "KEY,KO,EN,JA");
    std::set<std::string> seen;
    for (size_t l = 1; l < lines.size(); ++l) {
        if (lines[l].empty()) continue;
        std::string where = "line " + std::to_string(l + 1) + ": " + std::string(lines[l].substr(0, 40));
        // A comma outside quotes would shift every later language; a backslash would vanish silently.
        EXPECT_EQ(CSVReader::splitFields(lines[l]).size(), 4u) << where;
        EXPECT_EQ(lines[l].find('\\'), std::string_view::npos) << where;
        // The key is compared after the reader's typing and conversion to text, not as the raw
        // field with its quotes.
        std::string key = CSVReader::toText(CSVReader::typeField(CSVReader::splitFields(lines[l])[0]));
        EXPECT_FALSE(key.empty()) << where;
        EXPECT_TRUE(seen.insert(key).second) << "duplicate key " << key;
    }
}

TEST_F(LocalTableTest, EveryAskedKeyHasThreeTextsWithTheCallersPlaceholders) {
    std::string error;
    std::vector<AskedKey> asked = readAskedKeys(error);
    ASSERT_TRUE(error.empty()) << error;
    // Guards the loops below: with a list that came out nearly empty they would pass without
    // checking much.
    ASSERT_GT(asked.size(), 300u);

    I18NManager manager;
    ASSERT_TRUE(I18NManager::isLoaded);
    const std::pair<I18NManager::LanguageType, const char*> languages[] = {
        {I18NManager::Korean, "KO"}, {I18NManager::English, "EN"}, {I18NManager::Japanese, "JA"}};
    for (const AskedKey& k : asked)
        EXPECT_TRUE(I18NManager::ContainsKey(k.key))
            << k.key << " (keys.txt line " << k.line << ") is not in the table";
    for (auto [language, column] : languages) {
        I18NManager::ChangeLanguage(language);
        for (const AskedKey& k : asked) {
            // A missing key was already reported once above; skipping it here avoids repeating the
            // failure for three languages.
            if (!I18NManager::ContainsKey(k.key)) continue;
            std::string where = k.key + " " + column;
            std::string text = I18NManager::Get(k.key);
            EXPECT_FALSE(text.empty()) << where << " is empty";
            std::set<int> expected;
            // A caller with 2 arguments expects exactly {0, 1}. A text that leaves out {1} fails
            // just like one that uses {2}, which would stay visible on screen.
            for (int i = 0; i < k.args; ++i) expected.insert(i);
            std::string braceError;
            std::set<int> used = placeholders(text, braceError);
            EXPECT_TRUE(braceError.empty()) << where << ": " << braceError;
            EXPECT_EQ(used, expected) << where << " uses other placeholders than its caller fills";
        }
    }
}

TEST_F(LocalTableTest, LoadingWarningsNeedNoLineBreakHandling) {
    // The loading scene shows these rows straight from the table, before the manager exists.
    std::vector<CSVRow> rows = CSVReader::Read("Level/Local");
    int found = 0;
    for (const CSVRow& row : rows) {
        std::string key = CSVReader::cellText(row, "KEY");
        if (key != "WARN1" && key != "WARN2") continue;
        ++found;
        for (const char* column : {"KO", "EN"}) {
            std::string text = CSVReader::cellText(row, column);
            // Read this way, a caret is not turned into a line break and quotes are not dropped,
            // because those steps belong to the manager's lookup. The texts must therefore do
            // without both.
            EXPECT_EQ(text.find_first_of("^\""), std::string::npos) << key << " " << column;
        }
    }
    // Both rows must be present once. Without this count, a renamed key would let the loop pass
    // with nothing checked.
    EXPECT_EQ(found, 2);
}

} // namespace
