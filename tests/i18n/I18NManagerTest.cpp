/*
 * Runs the text manager and its label component against a small table written to a temporary asset
 * root, so the results do not depend on the shipped texts. Constructing an I18NManager loads the
 * table and chooses a language from the stored preference or, failing that, from the system
 * language; lookups then go through static functions. Because the language and the loaded flag are
 * static, the fixture must reset them before a manager is built. Labels are tested on top of this:
 * they fetch their text when their node is enabled, not when the language changes.
 */
#include "i18n/I18NManager.h"
#include "i18n/I18NText.h"

#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// A small table written as the asset "Level/Local" in a temporary asset root.
constexpr const char* kFixtureTable =
    "KEY,KO,EN,JA\n"
    "\"HELLO\",\"안녕\",\"Hello\",\"こんにちは\"\n"
    "\"TWO_LINES\",\"첫 줄^둘째 줄\",\"first^second\",\"一行目^二行目\"\n"
    "\"QUOTED\",\"\"\"따옴표\"\"\",\"say \"\"hi\"\" now\",\"\"\"引用\"\"\"\n"
    "\"GREET\",\"{0}님, {1}!\",\"{1}, {0}!\",\"{0}さん、{1}！\"\n"
    "\"NUMBER\",\"1.50\",\"007\",\"12\"\n"
    "\"HELLO\",\"again\",\"again\",\"again\"\n";

// Each test gets its own store, its own asset root holding the fixture table and fresh class state.
class I18NTest : public ::testing::Test {
protected:
    // The table must be on disk and the asset root set before a test constructs its manager. The
    // unnamed stream is closed at the end of its statement, so the file is complete by then.
    void SetUp() override {
        std::filesystem::create_directories(m_assets.path() / "Level");
        std::ofstream(m_assets.path() / "Level" / "Local.csv", std::ios::binary) << kFixtureTable;
        engine::setAssetRootsForTests({m_assets.path()});
        I18NManager::currentLanguage = I18NManager::None;
        I18NManager::isLoaded = false;
        engine::setSystemLanguageOverride(engine::SystemLanguage::English);
    }
    // The roots are reset here, while the temporary directory still exists; the members are
    // destroyed after TearDown() returns.
    void TearDown() override {
        engine::world().clear();
        engine::setSystemLanguageOverride(std::nullopt);
        engine::setAssetRootsForTests({});
    }

    engine::TempDir m_assets;
    engine::ScopedTestPrefs m_prefs;
    engine::LogCapture m_log;
};

TEST_F(I18NTest, FirstRunPicksKoreanOnlyOnAKoreanSystemAndStoresIt) {
    struct Case {
        engine::SystemLanguage system;
        I18NManager::LanguageType expected;
    };
    // A Japanese system gets English although the table has a Japanese column: the first run tells
    // Korean from everything else and nothing more.
    for (Case c : {Case{engine::SystemLanguage::Korean, I18NManager::Korean},
                   Case{engine::SystemLanguage::English, I18NManager::English},
                   Case{engine::SystemLanguage::Japanese, I18NManager::English},
                   Case{engine::SystemLanguage::Other, I18NManager::English}}) {
        // The manager of the previous round stored its choice. Without this deletion the second
        // round would find Korean stored and not look at the system language.
        engine::prefs().deleteKey("CurrentLanguage");
        engine::setSystemLanguageOverride(c.system);
        I18NManager manager;
        EXPECT_EQ(I18NManager::currentLanguage, c.expected);
        EXPECT_EQ(engine::prefs().getInt("CurrentLanguage"), static_cast<int>(c.expected));
        EXPECT_EQ(I18NManager::Get("HELLO"), c.expected == I18NManager::Korean ? "안녕" : "Hello");
    }
}

TEST_F(I18NTest, StoredLanguageOutlivesTheSystemLanguage) {
    engine::prefs().setInt("CurrentLanguage", I18NManager::Japanese);
    engine::setSystemLanguageOverride(engine::SystemLanguage::Korean);
    I18NManager manager;
    EXPECT_EQ(I18NManager::currentLanguage, I18NManager::Japanese);
    EXPECT_EQ(I18NManager::Get("HELLO"), "こんにちは");

    // A stored number that names no language is chosen again rather than silencing every text.
    engine::prefs().setInt("CurrentLanguage", 9);
    // Calling this on a live manager repeats the choice made at construction: 9 is rejected, the
    // Korean system language decides, and the number stored is replaced by 1.
    manager.setDefaultLanguage();
    EXPECT_EQ(I18NManager::currentLanguage, I18NManager::Korean);
    EXPECT_EQ(engine::prefs().getInt("CurrentLanguage"), 1);
    EXPECT_TRUE(m_log.contains("stored language 9"));
}

TEST_F(I18NTest, LookupBreaksLinesDropsQuotesAndKeepsNumbersAsText) {
    I18NManager manager;
    EXPECT_TRUE(I18NManager::isLoaded);
    EXPECT_EQ(I18NManager::currentLoadingProgress(), 1.0f);
    // A caret in the table stands for a line break, since a row is one line of the file.
    EXPECT_EQ(I18NManager::Get("TWO_LINES"), "first\nsecond");
    // The cell is written with doubled quotes around hi. Lookup gives the words without any quote
    // marks, so a text cannot show a double quote this way.
    EXPECT_EQ(I18NManager::Get("QUOTED"), "say hi now");
    EXPECT_EQ(I18NManager::GetLocalI18N("QUOTED"), "say hi now");
    // Cells that look like numbers are converted and printed again, which loses their spelling:
    // "007" becomes "7" and, in Korean below, "1.50" becomes "1.5". Texts that need leading or
    // trailing zeros do not survive as plain cells.
    EXPECT_EQ(I18NManager::Get("NUMBER"), "7");
    EXPECT_EQ(I18NManager::Get("NO_SUCH_KEY"), "");
    EXPECT_FALSE(I18NManager::ContainsKey("NO_SUCH_KEY"));

    I18NManager::ChangeLanguage(I18NManager::Korean);
    EXPECT_EQ(I18NManager::Get("TWO_LINES"), "첫 줄\n둘째 줄");
    EXPECT_EQ(I18NManager::Get("QUOTED"), "따옴표");
    EXPECT_EQ(I18NManager::Get("NUMBER"), "1.5");
}

TEST_F(I18NTest, ADuplicateKeyKeepsItsFirstRowAndIsLogged) {
    I18NManager manager;
    EXPECT_EQ(I18NManager::Get("HELLO"), "Hello");
    EXPECT_EQ(manager.keyCount(), 5u);
    EXPECT_TRUE(m_log.contains("HELLO occurs again on line 7"));
}

TEST_F(I18NTest, ChangingLanguageStoresItAndRefusesNumbersThatNameNoLanguage) {
    I18NManager manager;
    manager.changeLanguage(I18NManager::Japanese);
    EXPECT_EQ(I18NManager::currentLanguage, I18NManager::Japanese);
    EXPECT_EQ(engine::prefs().getInt("CurrentLanguage"), 3);
    EXPECT_EQ(I18NManager::Get("HELLO"), "こんにちは");

    // The valid numbers are 1 to 3. 0 is None and 4 is just past Japanese; a refused number must
    // leave both the current language and the stored one as they were.
    for (int bad : {0, 4, -1, 77}) {
        manager.changeLanguage(bad);
        EXPECT_EQ(I18NManager::currentLanguage, I18NManager::Japanese) << bad;
        EXPECT_EQ(engine::prefs().getInt("CurrentLanguage"), 3) << bad;
    }
}

TEST_F(I18NTest, TabSeparatedDataReplacesTheTableAndTheFirstTextWins) {
    I18NManager manager;
    // The data covers the irregular rows: both kinds of line ending, a repeated key with a surplus
    // fifth field, a row that stops after its Korean text, and a blank line, which adds no key.
    manager.addI18NData("KEY\tKO\tEN\tJA\r\n"
                        "A\ta-ko\ta-en\ta-ja\r\n"
                        "A\tlater\tlater\tlater\tfourth\n"
                        "B\tb-ko\n"
                        "\n");
    // The new data replaces the table loaded at construction instead of merging with it.
    EXPECT_FALSE(I18NManager::ContainsKey("HELLO"));
    EXPECT_EQ(manager.keyCount(), 2u);
    EXPECT_EQ(I18NManager::Get("A"), "a-en");
    // The row exists but has no English field, so the text is empty; it does not fall back to the
    // Korean one.
    EXPECT_EQ(I18NManager::Get("B"), "");
    I18NManager::ChangeLanguage(I18NManager::Japanese);
    EXPECT_EQ(I18NManager::Get("A"), "a-ja");
    I18NManager::ChangeLanguage(I18NManager::Korean);
    EXPECT_EQ(I18NManager::Get("B"), "b-ko");
}

TEST(I18NFormat, FillsPlaceholdersAndNeverFailsOnMissingArguments) {
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* expected;
    };
    // A placeholder without a matching argument stays in the output as written, as do malformed
    // ones and an index too large for an int. Doubled braces come out as single ones and are not
    // filled, so "{{0}} is {0}" with "v" gives "{0} is v".
    const Case cases[] = {
        {"{0} and {1}", {"a", "b"}, "a and b"},
        {"{1}{0}{1}", {"x", "y"}, "yxy"},
        {"only {0}", {"one", "unused"}, "only one"},
        {"{0} of {1}", {"3"}, "3 of {1}"},
        {"{2}", {}, "{2}"},
        {"{{0}} is {0}", {"v"}, "{0} is v"},
        {"open {0", {"v"}, "open {0"},
        {"{x} {} {-1}", {"v"}, "{x} {} {-1}"},
        {"{99999999999}", {"v"}, "{99999999999}"},
        {"", {"v"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(I18NManager::Format(c.format, c.args), c.expected) << c.format;
}

class I18NTextTest : public I18NTest {
protected:
    // The base must run first, because the manager reads the table as it is constructed; this is
    // also why the manager is held by pointer rather than as a plain member. The override to
    // English makes the manager start in English, hence the explicit change to Korean.
    void SetUp() override {
        I18NTest::SetUp();
        m_manager = std::make_unique<I18NManager>();
        I18NManager::ChangeLanguage(I18NManager::Korean);
    }

    // A label node built inactive, so its key is in place before it first enables.
    engine::Node* makeLabel(const std::string& id, std::vector<std::string> args = {}) {
        engine::Node* node = engine::Node::create("label_" + id);
        node->setActive(false);
        node->addComponent<engine::Text>();
        I18NText* label = node->addComponent<I18NText>();
        label->id = id;
        label->stringFormat = std::move(args);
        node->setActive(true);
        engine::world().tick();
        return node;
    }
    static std::string shown(engine::Node* node) { return node->getComponent<engine::Text>()->text(); }

    std::unique_ptr<I18NManager> m_manager;
};

TEST_F(I18NTextTest, ALabelPicksUpANewLanguageOnlyWhenEnabledAgain) {
    engine::Node* reopened = makeLabel("HELLO");
    engine::Node* stayed = makeLabel("HELLO");
    ASSERT_EQ(shown(reopened), "안녕");
    ASSERT_EQ(shown(stayed), "안녕");

    reopened->setActive(false);
    I18NManager::ChangeLanguage(I18NManager::English);
    // The tick gives both labels a chance to update; neither the inactive one nor the one that
    // stayed enabled may do so.
    engine::world().tick();
    EXPECT_EQ(shown(reopened), "안녕");
    EXPECT_EQ(shown(stayed), "안녕");

    reopened->setActive(true);
    // The text is right as soon as the node is enabled, before another tick runs.
    EXPECT_EQ(shown(reopened), "Hello");
    EXPECT_EQ(shown(stayed), "안녕");

    // Enabling again in the language already shown leaves the widget alone.
    reopened->getComponent<engine::Text>()->setText("set by a screen");
    reopened->setActive(false);
    reopened->setActive(true);
    EXPECT_EQ(shown(reopened), "set by a screen");

    // This is the way to update a label that stays enabled; it does not need the node to be
    // toggled.
    stayed->getComponent<I18NText>()->changeLanguageNotification();
    EXPECT_EQ(shown(stayed), "Hello");
}

TEST_F(I18NTextTest, FormatArgumentsFillTheTextAndAMissingKeyShowsNothing) {
    EXPECT_EQ(shown(makeLabel("GREET", {"민수", "안녕"})), "민수님, 안녕!");
    EXPECT_EQ(shown(makeLabel("TWO_LINES", {"unused"})), "첫 줄\n둘째 줄");

    engine::Node* missing = engine::Node::create("missing");
    // Built by hand rather than with makeLabel(), so the widget holds a text beforehand. The check
    // then shows that a missing key clears the widget instead of leaving the old text.
    missing->setActive(false);
    missing->addComponent<engine::Text>()->setText("placeholder");
    I18NText* label = missing->addComponent<I18NText>();
    label->id = "NO_SUCH_KEY";
    label->stringFormat = {"42"};
    missing->setActive(true);
    EXPECT_EQ(shown(missing), "");
}

TEST_F(I18NTextTest, ALabelWhoseWidgetIsGoneStillTracksItsLanguage) {
    engine::Node* node = makeLabel("HELLO");
    I18NText* label = node->getComponent<I18NText>();
    engine::destroy(node->getComponent<engine::Text>());
    // destroy() only marks the component. Flushing completes the removal, so the label is enabled
    // again with its widget really gone.
    engine::world().flushDestroys();
    node->setActive(false);
    I18NManager::ChangeLanguage(I18NManager::English);
    node->setActive(true);
    // The cached reference reads as empty rather than dangling, and the label still records the
    // new language without a widget to write to.
    EXPECT_FALSE(label->cachedText);
    EXPECT_EQ(label->m_currentLanguage, I18NManager::English);
}

} // namespace
