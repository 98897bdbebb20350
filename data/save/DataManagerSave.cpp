// DataManager's saving and loading: the record text in the store, the migrations of older saves, the
// version upgrade and the time passed since the last save, kept for the catch-up.

#include <string>

#include "data/DataManager.h"
#include "data/save/SaveStore.h"
#include "data/save/SaveText.h"
#include "engine/core/Clock.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"

namespace {

// Reads the eight values an earlier version kept per devil stone save slot into the record's slots.
void migrateDevilStones(const engine::KeyValueStore& store, GameData& record) {
    static constexpr const char* kEffectTypes[] = {"_Type1", "_Type2", "_Type3"};
    static constexpr const char* kEffectData[] = {"_Data1", "_Data2", "_Data3"};
    for (int i = 0; i < 75; ++i) {
        const std::string key = "devilStoneSave_" + std::to_string(i);
        record.devilSaveType[i] = store.getInt(key + "_Sprite", 0);
        record.devilSaveGrade[i] = store.getInt(key + "_Grade", 0);
        record.devilSaveEffectType1[i] = store.getInt(key + kEffectTypes[0], 0);
        record.devilSaveEffectType2[i] = store.getInt(key + kEffectTypes[1], 0);
        record.devilSaveEffectType3[i] = store.getInt(key + kEffectTypes[2], 0);
        record.devilSaveEffectData1[i] = store.getInt(key + kEffectData[0], 0);
        record.devilSaveEffectData2[i] = store.getInt(key + kEffectData[1], 0);
        record.devilSaveEffectData3[i] = store.getInt(key + kEffectData[2], 0);
    }
}

} // namespace

bool DataManager::saveData(bool forceSave) {
    (void)forceSave; // every call saves
    if (!hasCur()) {
        engine::logError("saveData: no current record, nothing saved");
        return false;
    }
    bool saved = false;
    if (saveProtected()) {
        engine::logError("saveData: the stored record could not be kept aside, so it is not overwritten");
    } else {
        GameData& record = cur();
        record.lastSaveTime = engine::utcNowTicks();
        thread_local std::string text;
        encodeSaveText(record, text);
        saved = engine::prefs().setString(kGameDataKey, text);
    }
    if (s_saveOutcome) s_saveOutcome(saved);
    return saved;
}

void DataManager::loadData() {
    engine::KeyValueStore& store = engine::prefs();
    std::string text = store.getString(kGameDataKey, "");
    if (store.hasKey(kGameDataKey) && !store.hasText(kGameDataKey)) {
        // Stored, but not as a text (an integer, a float, a number in place of the text): kept as it is
        // before the new player's record below is written over it.
        keepStoredRecordAside(store, "GameData.bad.", "the stored record is not a text");
    }
    if (text.empty()) {
        // First start: a new player's record, saved at once so the decode below reads it back.
        m_cur = std::make_unique<GameData>();
        initGameData(*m_cur);
        saveData(false);
        text = store.getString(kGameDataKey, "");
    }

    GameData decoded;
    std::string why;
    const bool fromText = decodeSaveText(text, decoded, &why);
    if (fromText) {
        m_cur = std::make_unique<GameData>(std::move(decoded));
        GameData& record = *m_cur;
        if (record.bossPointFlag != 1) {
            record.bossPoint = record.winCntBoss;
            record.bossPointFlag = 1;
        }
        if (record.devilStoneFlag != 1) {
            migrateDevilStones(store, record);
            record.devilStoneFlag = 1;
        }
    } else if (!text.empty()) {
        // The stored text is the player's only copy: keep it aside before anything can replace it.
        keepStoredRecordAside(store, "GameData.bad.", "the stored record cannot be decoded (" + why + ")");
    }
    if (!m_cur) {
        // Nothing decoded and nothing current: start a new player's record, timed from now.
        m_cur = std::make_unique<GameData>();
        initGameData(*m_cur);
        m_cur->lastSaveTime = engine::utcNowTicks();
    }

    if (m_cur->dataVersion < dataVersion) {
        const std::string reason = "the stored record has layout version " +
                                   std::to_string(m_cur->dataVersion) +
                                   " and is reset to a new player's record";
        if (fromText)
            keepStoredRecordAside(store, "GameData.old.", reason);
        else
            keepStoredTextAside("GameData.old.", encodeSaveText(*m_cur), reason);
        initGameData(*m_cur);
    }

    s_secondsSinceSave = secondsSince(m_cur->lastSaveTime, engine::utcNowTicks());
    isLoadedData = true;
}

double DataManager::takeSecondsSinceSave() {
    const double seconds = s_secondsSinceSave;
    s_secondsSinceSave = 0;
    return seconds;
}

bool DataManager::loadData(std::string_view dataString) {
    GameData decoded;
    if (!decodeSaveText(dataString, decoded)) return false;
    m_cur = std::make_unique<GameData>(std::move(decoded));
    return true;
}

void DataManager::awake() {
    loadData();
}
