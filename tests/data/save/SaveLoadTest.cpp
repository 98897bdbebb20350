/*
 * Tests how DataManager moves the current record to and from the key-value store: first start,
 * migrations, the reset of an older layout, entries that cannot be read, and writes that fail. A
 * typical test builds a record, writes it straight into the store, calls loadData and then checks
 * both the current record and the stored entries. The current record and the loaded flag are
 * static, so they belong to the process and not to one manager object. The clock stands still
 * unless a test moves it, which makes time stamps and the keys of backup entries predictable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/save/SaveText.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "tests/data/save/RecordTestUtil.h"
#include "tests/data/save/SaveWorld.h"
#include "tests/engine/core/RawStore.h"

namespace {

class SaveLoad : public ::testing::Test {
protected:
    // A decodable stored record, as a finished earlier run left it.
    GameData storedRecord() {
        // Starts from a new player's values, so a test has to change only the fields it is about.
        GameData r;
        DataManager::initGameData(r);
        r.lastSaveTime = world.now;
        return r;
    }
    // Bypasses saveData, so the record goes in exactly as given: no new time stamp, and the
    // current record is not touched.
    void store(const GameData& r) {
        ASSERT_TRUE(world.prefs.store().setString("GameData", encodeSaveText(r)));
    }
    GameData decodedStored() {
        GameData r;
        EXPECT_TRUE(decodeSaveText(world.stored(), r));
        return r;
    }
    // Returns one key or none, because it tries just the prefix followed by the present clock
    // value. A backup made before the clock was moved would not be found.
    std::vector<std::string> keysStartingWith(std::string_view prefix) {
        std::vector<std::string> keys;
        // The store has no listing; backups are named by the clock, which the tests hold still.
        const std::string key = std::string(prefix) + std::to_string(world.now);
        if (world.prefs.store().hasKey(key)) keys.push_back(key);
        return keys;
    }

    SaveWorld world;
};

TEST_F(SaveLoad, FirstStartSavesANewPlayerThenLoadsIt) {
    world.data.loadData();
    ASSERT_TRUE(DataManager::hasCur());
    const GameData& cur = DataManager::cur();
    EXPECT_EQ(cur.dataVersion, 1);
    EXPECT_EQ(cur.lvSkill[0], 1);
    EXPECT_EQ(cur.bossPointFlag, 1);
    EXPECT_EQ(cur.devilStoneFlag, 1);
    EXPECT_EQ(cur.lastSaveTime, world.now);
    EXPECT_TRUE(DataManager::isLoadedData);
    // The stored text and the record in memory must agree in every field, including the time
    // stamp.
    EXPECT_EQ(firstDifference(decodedStored(), cur), "");
}

TEST_F(SaveLoad, SaveStampsTheTimeAndAlwaysWrites) {
    ASSERT_TRUE(DataManager::setCur(storedRecord()));
    for (bool force : {false, true}) {
        // Moving the clock between the saves makes each stamp different, so a save that was
        // skipped would leave the older time and coin behind.
        world.advanceSeconds(5);
        DataManager::cur().coin = force ? 2 : 1;
        EXPECT_TRUE(DataManager::saveData(force));
        const GameData back = decodedStored();
        EXPECT_EQ(back.lastSaveTime, world.now);
        EXPECT_EQ(back.coin, force ? 2 : 1);
    }
}

TEST_F(SaveLoad, SaveLoadSaveGivesTheSameText) {
    GameData r = storedRecord();
    // Gives the fields distinct values first; the assignments below then set back the ones that
    // could make the load change the record. Version 1 avoids the reset, and flags of 1 avoid both
    // migrations.
    fillRecord(r, 99);
    r.dataVersion = 1;
    r.bossPointFlag = r.devilStoneFlag = 1;
    r.heroMax = 0;
    r.timeBoss = r.timeArena = r.timeHero = r.timeAdLimit = r.timeManaStone = r.timeLoadLimit =
        r.magicBookTime = 0;
    r.tryCntBoss = r.tryCntArena = 1;
    // A save stamps the present time. With the clock at rest that is this same value, and without
    // it the two texts could not be equal.
    r.lastSaveTime = world.now;
    store(r);
    const std::string first = world.stored();
    world.data.loadData();
    EXPECT_EQ(firstDifference(DataManager::cur(), r), "");
    ASSERT_TRUE(DataManager::saveData(true));
    EXPECT_EQ(world.stored(), first);
}

TEST_F(SaveLoad, MigratesBossPointsAndOldDevilStoneKeys) {
    GameData r = storedRecord();
    r.bossPointFlag = 0;
    r.winCntBoss = 37;
    // Differs from winCntBoss on purpose: the migration has to replace 5 with 37, not keep it or
    // add to it.
    r.bossPoint = 5;
    r.devilStoneFlag = 0;
    r.devilStoneSaveCnt = 9;
    for (int i = 0; i < 75; ++i) r.devilSaveGrade[i] = 4; // stale values the migration overwrites
    store(r);
    auto& kv = world.prefs.store();
    // The old keys hold one number each, named by slot and field, and Sprite ends up in
    // devilSaveType. The slots used here include the first and the last of the 75, 0 and 74.
    kv.setInt("devilStoneSave_0_Sprite", 11);
    kv.setInt("devilStoneSave_41_Grade", 3);
    kv.setInt("devilStoneSave_41_Type3", 7);
    kv.setInt("devilStoneSave_74_Data2", 250);
    const std::string before = world.stored();

    world.data.loadData();
    const GameData& cur = DataManager::cur();
    EXPECT_EQ(cur.bossPoint, 37);
    EXPECT_EQ(cur.bossPointFlag, 1);
    EXPECT_EQ(cur.devilStoneFlag, 1);
    EXPECT_EQ(cur.devilStoneSaveCnt, 9);
    EXPECT_EQ(cur.devilSaveType[0], 11);
    EXPECT_EQ(cur.devilSaveGrade[41], 3);
    EXPECT_EQ(cur.devilSaveEffectType3[41], 7);
    EXPECT_EQ(cur.devilSaveEffectData2[74], 250);
    // Slot 0 has a Sprite key but no Grade key, so its stale grade 4 becomes 0: a missing key
    // counts as zero.
    EXPECT_EQ(cur.devilSaveGrade[0], 0);
    EXPECT_EQ(cur.devilSaveEffectType3[40], 0);
    // The old keys are read but not removed.
    EXPECT_TRUE(kv.hasKey("devilStoneSave_41_Grade"));
    EXPECT_EQ(world.stored(), before); // the migrations reach the store with the next save only
}

TEST_F(SaveLoad, OlderLayoutBecomesANewPlayerKeepingStonesTimeAndACopy) {
    GameData r = storedRecord();
    r.dataVersion = 0;
    r.coin = 12345;
    r.devilStoneSaveCnt = 3;
    r.devilSaveType[2] = 8;
    r.devilBoxGrade[40] = 6;
    // Set apart from the present time, so that keeping the old stamp can be told from writing a
    // new one.
    r.lastSaveTime = world.now - 50;
    store(r);
    const std::string before = world.stored();

    world.data.loadData();
    const GameData& cur = DataManager::cur();
    EXPECT_EQ(cur.dataVersion, 1);
    // The player's progress is gone and the stone count is zero, but the contents of the stone
    // slots and the time of the last save carry over.
    EXPECT_EQ(cur.coin, 0);
    EXPECT_EQ(cur.devilStoneSaveCnt, 0);
    EXPECT_EQ(cur.devilSaveType[2], 8);
    EXPECT_EQ(cur.devilBoxGrade[40], 6);
    EXPECT_EQ(cur.lastSaveTime, world.now - 50);
    const auto copies = keysStartingWith("GameData.old.");
    ASSERT_EQ(copies.size(), 1u);
    // The copy is the stored text itself, character for character, not a new encoding of the
    // decoded record.
    EXPECT_EQ(world.prefs.store().getString(copies[0]), before);
}

// A record older than both the layout version and the devil stone keys: the migration runs before the
// reset, and the reset keeps the slots, so the stones from the old keys survive (hidden by the count).
TEST_F(SaveLoad, OldDevilStoneKeysSurviveTheVersionReset) {
    GameData r = storedRecord();
    r.dataVersion = 0;
    r.devilStoneFlag = 0;
    r.devilStoneSaveCnt = 2;
    r.devilSaveType[5] = 4;
    store(r);
    world.prefs.store().setInt("devilStoneSave_5_Sprite", 9);
    world.prefs.store().setInt("devilStoneSave_5_Data1", 120);

    world.data.loadData();
    const GameData& cur = DataManager::cur();
    EXPECT_EQ(cur.dataVersion, 1);
    EXPECT_EQ(cur.devilStoneFlag, 1);
    EXPECT_EQ(cur.devilStoneSaveCnt, 0);
    // The value 9 comes from the old key; the record's own 4 would still be here if the migration
    // had not run.
    EXPECT_EQ(cur.devilSaveType[5], 9);
    EXPECT_EQ(cur.devilSaveEffectData1[5], 120);
}

TEST_F(SaveLoad, HandsTheSecondsSinceTheLastSaveToTheCatchUp) {
    for (double away : {100.0, -100.0}) { // the second time the device clock went back
        GameData r = storedRecord();
        r.timeHero = 150;
        // lastSaveTime counts 10,000,000 units per second, so 100 seconds are 1e9 units. The timer
        // then goes from 150 to 50, and with the clock set back by 100 seconds it goes up to 250.
        r.lastSaveTime = world.now - static_cast<std::int64_t>(away * 1e7);
        store(r);
        world.data.loadData();
        EXPECT_FLOAT_EQ(DataManager::cur().timeHero, 150) << "the load itself moves no timer";
        GameManager::catchUpAfterLoad();
        EXPECT_FLOAT_EQ(DataManager::cur().timeHero, static_cast<float>(150 - away));
        // The second call must change nothing: the first one used up the seconds, and counting
        // them twice would move the timer by 200.
        GameManager::catchUpAfterLoad(); // handed out once per load
        EXPECT_FLOAT_EQ(DataManager::cur().timeHero, static_cast<float>(150 - away));
    }
    // A wild lastSaveTime cannot overflow the difference.
    GameData r = storedRecord();
    // Subtracting the smallest 64-bit value from a positive time does not fit in 64 bits. The
    // result must still count as a long absence, so the timer falls below zero instead of jumping
    // up.
    r.lastSaveTime = std::numeric_limits<std::int64_t>::min();
    r.timeHero = 150;
    store(r);
    world.data.loadData();
    GameManager::catchUpAfterLoad();
    EXPECT_LT(DataManager::cur().timeHero, 0);
}

TEST_F(SaveLoad, UndecodableSaveAtStartIsKeptAsideBeforeANewPlayerStarts) {
    const std::string bad = "VGhpcyBpcyBub3QgYSByZWNvcmQ=";
    ASSERT_TRUE(world.prefs.store().setString("GameData", bad));
    world.data.loadData();
    ASSERT_TRUE(DataManager::hasCur());
    EXPECT_EQ(DataManager::cur().dataVersion, 1);
    EXPECT_EQ(DataManager::cur().lastSaveTime, world.now);
    const auto copies = keysStartingWith("GameData.bad.");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(world.prefs.store().getString(copies[0]), bad);
    // The log must report the problem exactly once for this load.
    EXPECT_EQ(world.log.count("cannot be decoded"), 1);
    // The next save replaces the entry, the copy stays.
    ASSERT_TRUE(DataManager::saveData(true));
    EXPECT_NE(world.stored(), bad);
    EXPECT_EQ(world.prefs.store().getString(copies[0]), bad);
}

TEST_F(SaveLoad, StoredRecordThatIsNotATextIsKeptAsStoredBeforeANewPlayerStarts) {
    struct Case {
        const char* name;
        // The columns of kv are the key, a type tag and the value. Writing them by SQL allows
        // pairs of tag and value that do not match, such as tag 2 with an integer.
        const char* sql;   // how the entry was left
        const char* typed; // its type tag and SQLite's type of its value
    };
    const Case cases[] = {
        {"an integer", "INSERT OR REPLACE INTO kv VALUES ('GameData', 0, 42)", "0 integer 42"},
        {"a float", "INSERT OR REPLACE INTO kv VALUES ('GameData', 1, 2.5)", "1 real 2.5"},
        {"a number in place of the text", "INSERT OR REPLACE INTO kv VALUES ('GameData', 2, 12345)",
         "2 integer 12345"},
        {"a text under another type", "INSERT OR REPLACE INTO kv VALUES ('GameData', 7, 'AAEAAAD')",
         "7 text AAEAAAD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The entry is changed in the file by raw SQL while the store is being reopened. REPLACE
        // is needed because the case before left a new player's record under the same key.
        world.prefs.reopen([&](const std::filesystem::path& file) { runSql(file, c.sql); });
        world.log.clear();
        world.data.loadData();
        const auto copies = keysStartingWith("GameData.bad.");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_TRUE(world.log.contains("not a text")) << ::testing::PrintToString(world.log.lines());
        EXPECT_TRUE(world.log.contains(copies[0]));
        // A new player's record is stored, the original is kept with its own type.
        EXPECT_EQ(decodedStored().dataVersion, 1);
        world.prefs.reopen([&](const std::filesystem::path& file) {
            // Checks the raw row, so a copy that was converted to a text on the way would be
            // noticed.
            EXPECT_EQ(rawRow(file, copies[0].c_str()), c.typed);
            // The clock does not move, so the next case uses the same backup key. Without this
            // delete its check could be met by the copy from this case.
            runSql(file, ("DELETE FROM kv WHERE key = '" + copies[0] + "'").c_str());
        });
    }
    // An empty text is no record at all: a new player starts, with nothing to keep.
    ASSERT_TRUE(world.prefs.store().setString("GameData", ""));
    world.data.loadData();
    EXPECT_TRUE(keysStartingWith("GameData.bad.").empty());
    EXPECT_EQ(decodedStored().dataVersion, 1);
}

TEST_F(SaveLoad, UndecodableSaveLaterKeepsTheCurrentRecord) {
    GameData r = storedRecord();
    r.coin = 77;
    r.bossPointFlag = 0;
    // A current record already exists here, unlike at the first start, and that decides the
    // outcome: it stays and no new player replaces it.
    ASSERT_TRUE(DataManager::setCur(r));
    ASSERT_TRUE(world.prefs.store().setString("GameData", "@@@@"));
    world.data.loadData();
    EXPECT_EQ(DataManager::cur().coin, 77);
    EXPECT_EQ(DataManager::cur().bossPointFlag, 0); // migrations are skipped for that load
    EXPECT_TRUE(DataManager::isLoadedData);
}

TEST_F(SaveLoad, LoadFromTextReplacesOnlyWhenItDecodes) {
    GameData r = storedRecord();
    r.coin = 5;
    ASSERT_TRUE(DataManager::setCur(r));
    GameData other = storedRecord();
    other.coin = 6;
    // The flag and the version are both out of date, so a load that migrated or upgraded would
    // change the record and fail the comparison below.
    other.bossPointFlag = 0;
    other.dataVersion = 0;
    const std::string good = encodeSaveText(other);

    // The three cases fail at different points: text that is not Base64, a stream that ends too
    // early, and an empty text.
    for (const std::string& bad :
         {std::string("not a save"), good.substr(0, good.size() - 4), std::string()}) {
        EXPECT_FALSE(world.data.loadData(bad));
        EXPECT_EQ(firstDifference(DataManager::cur(), r), "");
    }
    EXPECT_TRUE(world.data.loadData(good));
    EXPECT_EQ(firstDifference(DataManager::cur(), other), ""); // no migration, no upgrade
    EXPECT_FALSE(world.prefs.store().hasKey("GameData"));      // and no save
}

TEST_F(SaveLoad, ABrokenStoreNeitherHangsNorLosesTheOnlyCopy) {
    engine::KeyValueStore broken; // every write fails
    // Redirects all preference access to the broken store. The previous override is remembered
    // because it has to be put back before the last checks.
    engine::KeyValueStore* previous = engine::detail::setPrefsOverride(&broken);
    world.data.loadData(); // the new-player save fails: no endless retry
    EXPECT_TRUE(DataManager::hasCur());
    EXPECT_EQ(DataManager::cur().dataVersion, 1);
    EXPECT_FALSE(DataManager::saveData(true));

    // When the copy of an unreadable save cannot be written, nothing may overwrite the save.
    EXPECT_EQ(keepStoredTextAside("GameData.bad.", "text", "test"), "");
    engine::detail::setPrefsOverride(previous);
    // The protection outlives the broken store: with the working one back, saveData still refuses
    // and writes no entry.
    EXPECT_TRUE(saveProtected());
    EXPECT_FALSE(DataManager::saveData(true));
    EXPECT_FALSE(world.prefs.store().hasKey("GameData"));
}

} // namespace

namespace {

TEST(SaveLoadOnNode, CreatingTheManagerLoadsTheRecord) {
    engine::LogCapture quiet;
    engine::ScopedTestPrefs prefs;
    LevelManager levels{std::string_view{}};
    // The flag is static and may still be true from an earlier test, which would make the check
    // below meaningless.
    DataManager::isLoadedData = false;
    engine::Node* node = engine::Node::create("DataManager");
    node->addComponent<DataManager>();
    // Nothing here calls loadData, so the record can only come from the component's own start-up,
    // which is complete after one tick.
    engine::world().tick();
    EXPECT_TRUE(DataManager::isLoadedData);
    EXPECT_TRUE(DataManager::hasCur());
    EXPECT_TRUE(prefs.store().hasKey("GameData"));
    // Removes the node while the test's preferences and level manager still exist; both are
    // destroyed at the end of this scope.
    engine::world().clear();
}

} // namespace
