/*
 * Tests the engine's stand-alone services: singleton lookup, the key-value store, asset lookup,
 * URL opening, the clock, random streams and the system language. Most tests drive a service
 * through its public calls and read the result back, either from return values or from a
 * LogCapture that collects the lines logged during its scope. The store tests work on files in
 * temporary directories, and one of them forks a writer process and kills it. Several services
 * keep process-wide state, such as the asset roots, the injected clock and the language override,
 * so those tests set it and then hand it back before they end.
 */
#include "base/Singleton.h"
#include "engine/core/Assets.h"
#include "engine/core/Clock.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/OpenUrl.h"
#include "engine/core/Random.h"
#include "engine/core/SystemLanguage.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class Manager : public Singleton<Manager> {};
// No object of this type is created here, so its lookup exercises the empty case even though
// Manager objects exist in the same program.
class OtherManager : public Singleton<OtherManager> {};

TEST(Singleton, FindsFirstLiveAndForgetsDestroyed) {
    engine::LogCapture log;
    EXPECT_EQ(OtherManager::instance(), nullptr);
    // A lookup that finds nothing returns null and also logs, once for the one call.
    EXPECT_EQ(log.count("Singleton null error"), 1);
    {
        Manager first;
        Manager second;
        EXPECT_EQ(Manager::instance(), &first);
    }
    // Same address reused by a new object must not revive the old handle.
    auto* fresh = new Manager();
    EXPECT_EQ(Manager::instance(), fresh);
    delete fresh;
    EXPECT_EQ(Manager::instance(), nullptr);
}

// destroy() only marks a component, and no tick runs between the mark and the next lookup. Manager
// a therefore still exists when b is returned, which shows that the lookup checks the mark and not
// just whether the object is alive.
TEST(Singleton, SkipsObjectsPendingDestruction) {
    engine::Node* n = engine::Node::create("managers");
    Manager* a = n->addComponent<Manager>();
    Manager* b = n->addComponent<Manager>();
    EXPECT_EQ(Manager::instance(), a);
    engine::destroy(a);
    EXPECT_EQ(Manager::instance(), b);
    engine::world().clear();
    engine::LogCapture log;
    EXPECT_EQ(Manager::instance(), nullptr);
}

TEST(KeyValueStore, TypedValuesPersistAcrossReopen) {
    engine::ScopedTestPrefs prefs;
    engine::KeyValueStore& kv = engine::prefs();
    ASSERT_TRUE(kv.isOpen()) << kv.error();
    EXPECT_EQ(kv.getInt("tutorialStep", 7), 7);
    EXPECT_EQ(kv.getFloat("SFXVoulme", 1.0f), 1.0f);
    EXPECT_EQ(kv.getString("OpenPowerName"), "");
    EXPECT_TRUE(kv.setInt("tutorialStep", 3));
    EXPECT_TRUE(kv.setFloat("SFXVoulme", 0.25f));
    std::string big(40 * 1024, 'x');
    // Byte 17 is zero, so a store that treated the text as a C string would give back 17
    // characters instead of 40960 and fail the comparison after the reopen.
    big[17] = '\0'; // texts may hold any byte
    EXPECT_TRUE(kv.setString("GameData", big));
    EXPECT_EQ(kv.getInt("tutorialStep"), 3);
    EXPECT_TRUE(kv.setInt("tutorialStep", 4));
    EXPECT_EQ(kv.getInt("tutorialStep"), 4);
    // A key of another type reads as the default.
    EXPECT_EQ(kv.getInt("SFXVoulme", -1), -1);
    EXPECT_EQ(kv.getString("tutorialStep", "d"), "d");

    // From here on the test uses the reference that reopen() returns, because that is the store
    // prefs() now gives out.
    engine::KeyValueStore& again = prefs.reopen();
    EXPECT_EQ(&engine::prefs(), &again);
    EXPECT_EQ(again.getInt("tutorialStep"), 4);
    EXPECT_EQ(again.getFloat("SFXVoulme"), 0.25f);
    EXPECT_EQ(again.getString("GameData"), big);
    EXPECT_TRUE(again.hasKey("GameData"));
    EXPECT_TRUE(again.deleteKey("GameData"));
    // Reopening once more checks that the deletion reached the file and not only the open store.
    EXPECT_FALSE(prefs.reopen().hasKey("GameData"));
}

// Reads in binary so that zero bytes and line ends compare exactly. A file that cannot be opened
// gives an empty string.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(KeyValueStore, KilledWriterLeavesOldOrNewValueNeverATornOne) {
    engine::TempDir dir;
    auto file = dir.path() / "prefs.sqlite";
    // The inner scope closes the parent's store before the fork, since a SQLite connection must
    // not be carried into a child process.
    const size_t size = 40 * 1024;
    {
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.setString("GameData", std::string(size, 'A')));
    }
    // The waits are 30, 50 and 70 ms, so the kill lands at different points of the child's write
    // loop.
    for (int round = 0; round < 3; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::KeyValueStore kv(file);
            // Every value is one letter repeated, with i = 27 giving 'B' again. The loop has no
            // exit, so the child never runs on into the rest of the test program.
            for (int i = 0;; ++i)
                kv.setString("GameData", std::string(size, static_cast<char>('A' + i % 26)));
        }
        ::usleep(30000 + round * 20000);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Opened only after waitpid() has returned, when the killed child is gone and no longer
        // holds a lock on the file.
        engine::KeyValueStore kv(file);
        ASSERT_TRUE(kv.isOpen()) << kv.error();
        const std::string v = kv.getString("GameData");
        ASSERT_EQ(v.size(), size);
        // How far the child got is unknown, so the letter itself is not checked. A value mixing
        // two writes, say some 'C' and some 'D', would differ from its first letter repeated. The
        // size check above must come first, as it makes v[0] valid.
        EXPECT_EQ(v, std::string(size, v[0]));
    }
}

TEST(KeyValueStore, BadFilesAreReportedAndLeftUntouched) {
    engine::TempDir dir;
    struct Case {
        const char* name;
        std::string content;
    };
    // The explicit length 16 keeps the zero byte that ends the SQLite header text; without it the
    // string would stop after 15 characters. That case is 116 bytes long in total.
    const Case cases[] = {
        {"garbage", std::string("this is not a database at all, just text\n") + std::string(5000, 'z')},
        {"truncated header", std::string("SQLite format 3\0", 16) + std::string(100, '\x01')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dir.path() / (std::string(c.name) + ".sqlite");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the store opens it.
        std::ofstream(file, std::ios::binary) << c.content;
        engine::LogCapture log;
        engine::KeyValueStore kv(file);
        EXPECT_FALSE(kv.isOpen());
        EXPECT_EQ(kv.problem(), engine::StoreProblem::Damaged);
        EXPECT_NE(kv.error().find(file.string()), std::string::npos) << kv.error();
        // A store that failed to open refuses writes and answers reads with the caller's default.
        EXPECT_FALSE(kv.setInt("a", 1));
        EXPECT_EQ(kv.getInt("a", 9), 9);
        EXPECT_EQ(readAll(file), c.content);
        EXPECT_FALSE(std::filesystem::exists(file.string() + "-wal"));
    }
}

TEST(KeyValueStore, SecondOpenOfALiveStoreIsLocked) {
    engine::TempDir dir;
    auto file = dir.path() / "prefs.sqlite";
    engine::KeyValueStore first(file);
    ASSERT_TRUE(first.setString("k", "v"));
    engine::LogCapture log;
    // The first store is still open in this same process, so the lock also holds between two
    // stores of one program.
    engine::KeyValueStore second(file);
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(second.problem(), engine::StoreProblem::Locked);
    EXPECT_NE(second.error().find("locked"), std::string::npos) << second.error();
    // The refused open must not disturb the holder, which can still write and read.
    EXPECT_TRUE(first.setString("k", "w"));
    EXPECT_EQ(first.getString("k"), "w");
}

TEST(KeyValueStore, UnreadableFileIsAnError) {
    engine::TempDir dir;
    auto file = dir.path() / "prefs.sqlite";
    std::filesystem::create_directory(file); // something that cannot be read as a file
    engine::LogCapture log;
    engine::KeyValueStore kv(file);
    EXPECT_FALSE(kv.isOpen());
    EXPECT_EQ(kv.problem(), engine::StoreProblem::Damaged);
    EXPECT_NE(kv.error().find(file.string()), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_TRUE(log.contains(file.string()));
}

TEST(Assets, TextByPathWithoutExtensionAndListing) {
    engine::TempDir a, b;
    std::filesystem::create_directories(a.path() / "Level");
    std::filesystem::create_directories(b.path() / "Sounds" / "ui");
    std::ofstream(a.path() / "Level" / "level.csv") << "id,hp\n1,10\n";
    std::ofstream(b.path() / "Sounds" / "click.wav") << "x";
    std::ofstream(b.path() / "Sounds" / "ui" / "pop.ogg") << "y";
    // This file really exists under a root, so the null result for the path with ".." below means
    // that the path was refused, not that nothing was there.
    std::ofstream(a.path() / "secret.txt") << "no";
    engine::setAssetRootsForTests({a.path(), b.path()});

    EXPECT_EQ(engine::loadTextAsset("Level/level"), "id,hp\n1,10\n");
    // The listing goes into subfolders, keeps the path from the root and drops the extensions.
    EXPECT_EQ(engine::listAssets("Sounds"), (std::vector<std::string>{"Sounds/click", "Sounds/ui/pop"}));
    EXPECT_EQ(engine::findAssetFile("Sounds/click", {".png"}), std::nullopt);
    EXPECT_EQ(engine::findAssetFile("Sounds/click", {".wav"}), b.path() / "Sounds" / "click.wav");

    engine::LogCapture log;
    EXPECT_EQ(engine::loadTextAsset("Level/missing"), std::nullopt);
    EXPECT_EQ(engine::loadTextAsset("Level/missing"), std::nullopt);
    // Two failed loads of the same path log just one line.
    EXPECT_EQ(log.count("Level/missing"), 1);
    // Paths never leave the asset roots.
    EXPECT_EQ(engine::loadTextAsset("Level/../secret"), std::nullopt);
    EXPECT_EQ(engine::loadTextAsset("/etc/passwd"), std::nullopt);
    engine::setAssetRootsForTests({});
}

TEST(OpenUrl, OnlyWebAndMailAddressesPass) {
    engine::clearRecordedUrls();
    engine::LogCapture log;
    // The upper-case scheme shows that schemes are matched without regard to case.
    for (const char* ok : {"https://example.com/store?id=1", "HTTP://x.y", "mailto:help@example.com"})
        EXPECT_TRUE(engine::openUrl(ok)) << ok;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "https://a b", "https://x\n--flag",
                            "https://", "", "ftp://x"})
        EXPECT_FALSE(engine::openUrl(bad)) << bad;
    EXPECT_EQ(engine::recordedUrls().size(), 3u);
    // One line for each of the seven refused addresses; the three accepted ones log nothing.
    EXPECT_EQ(log.lines().size(), 7u);
}

TEST(Clock, TicksSince0001AndInjection) {
    const auto unixNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Ticks are 100 ns long, hence the division, and the constant is the number of them from year
    // 1 to the Unix epoch.
    const int64_t expected = unixNs / 100 + 621355968000000000LL;
    // The tolerance of 1e8 ticks is 10 seconds. Doubles of this size are 128 ticks apart, so the
    // rounding in the casts does not matter.
    EXPECT_NEAR(static_cast<double>(engine::utcNowTicks()), static_cast<double>(expected), 1e8);
    engine::setUtcClockForTests([] { return int64_t{42}; });
    EXPECT_EQ(engine::utcNowTicks(), 42);
    // An empty function puts the real clock back.
    engine::setUtcClockForTests({});
    EXPECT_GT(engine::utcNowTicks(), 621355968000000000LL);
}

TEST(Random, SeededStreamsAreReproducibleAndSeparate) {
    engine::Random::seed(5);
    engine::CosmeticRandom::seed(5);
    const float first = engine::Random::value();
    engine::Random::seed(5);
    for (int i = 0; i < 10; ++i) engine::CosmeticRandom::value(); // must not shift gameplay draws
    EXPECT_EQ(engine::Random::value(), first);
}

TEST(Random, ValuesAreMultiplesOf2To24AndReachBothEnds) {
    // The fixed seed makes the number of draws needed the same on each run, and the loop stops
    // once both ends have been seen.
    engine::RandomStream r(1);
    bool sawZero = false, sawOne = false;
    // 2^24 + 1 outcomes: both ends show up within a few tens of millions of draws.
    for (int i = 0; i < 120'000'000 && !(sawZero && sawOne); ++i) {
        const float v = r.value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sawZero |= v == 0.0f;
        sawOne |= v == 1.0f;
    }
    EXPECT_TRUE(sawZero);
    EXPECT_TRUE(sawOne);
    for (int i = 0; i < 1000; ++i) {
        // Multiplying a float by 2^24 only changes its exponent, so the product is exact and is
        // whole just when v is a multiple of 2^-24.
        const float v = r.value() * 16777216.0f;
        ASSERT_EQ(v, std::floor(v));
        const float x = r.range(2.0f, -1.0f); // a > b still lies between them
        ASSERT_TRUE(x >= -1.0f && x <= 2.0f);
    }
}

TEST(SystemLanguage, OverrideThenEnvironment) {
    engine::setSystemLanguageOverride(engine::SystemLanguage::Japanese);
    EXPECT_EQ(engine::systemLanguage(), engine::SystemLanguage::Japanese);
    engine::setSystemLanguageOverride(std::nullopt);
    ::setenv("LANGUAGE", "", 1);
    ::setenv("LC_ALL", "ko_KR.UTF-8", 1);
    // The environment is read again at each call, as each change below shows in the next result.
    EXPECT_EQ(engine::systemLanguage(), engine::SystemLanguage::Korean);
    ::setenv("LC_ALL", "C", 1);
    ::setenv("LC_MESSAGES", "", 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    // "C" names no language, so the lookup passes over LC_ALL and gets to LANG.
    EXPECT_EQ(engine::systemLanguage(), engine::SystemLanguage::English);
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(engine::systemLanguage(), engine::SystemLanguage::Other);
    // The code must match as a whole: "ko" is Korean, but "kor" is not accepted for starting the
    // same way.
    EXPECT_EQ(engine::languageFromCode("kor"), engine::SystemLanguage::Other);
}

} // namespace
