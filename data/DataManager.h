#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/Singleton.h"
#include "data/GameData.h"

// Where the record asks for the player's total power (achievement counter 5); the balance code computes it.
class TotalPowerSource {
public:
    virtual ~TotalPowerSource() = default;
    virtual double totalPower() const = 0;
};

// Owns the current player record for the whole run and offers one get/set pair per numbered run of its
// fields, addressed by 0-based index. The pairs are plain field access: an index out of range reads 0 and
// writes nothing; values are neither checked nor saved (callers save with saveData). Loading and saving
// are built beside this class in data/save/.
class DataManager : public Singleton<DataManager> {
public:
    // Layout version of the record; a loaded record with a lower dataVersion is reset by initGameData.
    static constexpr std::int32_t dataVersion = 1;
    // True once the first load has finished.
    static inline bool isLoadedData = false;

    // The current record. With no DataManager or no record yet, the error is logged and a scratch record
    // is handed out so the caller cannot crash; what is written there belongs to no player and is dropped.
    static GameData& cur();
    // Replaces the current record wholesale; false (and logged) when there is no DataManager.
    static bool setCur(const GameData& record);
    static bool hasCur();

    // Makes the current record a new player's record: every field gets its Init value except the devil
    // stone save and box slots and lastSaveTime; dataVersion becomes DataManager::dataVersion.
    static void initGameData();
    static void initGameData(GameData& record);

    // Saving and loading, defined in data/save/. loadData() is the full load at start: creation,
    // migrations and version upgrade; the seconds since the record was last saved wait in
    // takeSecondsSinceSave() for the time catch-up, which the game runs right after (GameManager).
    // loadData(dataString) only replaces the current record
    // and returns false (record unchanged) when the text does not decode. saveData stamps lastSaveTime
    // and stores the record on every call; false when nothing could be written.
    void loadData();
    bool loadData(std::string_view dataString);
    // Creation of the manager on a node: the full load (loadData()).
    void awake() override;
    static bool saveData(bool forceSave);
    // The seconds between the loaded record's last save and the load (negative when the clock went
    // back), handed out once: the next call gives 0 until the next full load.
    static double takeSecondsSinceSave();

    // Where achievement counter 5 is asked; null (the start) reads 0.
    static void setTotalPowerSource(const TotalPowerSource* source) { s_totalPowerSource = source; }
    // Told the outcome of every save (true: the record is on disk), so the game can tell the player
    // when saving starts failing and when it works again; empty: nobody is told.
    static void setSaveOutcomeListener(std::function<void(bool saved)> listener) {
        s_saveOutcome = std::move(listener);
    }

    int getSkillLv(int skill) const;
    void setSkillLv(int skill, int lv);
    int getItemLv(int item) const;
    void setItemLv(int item, int lv);
    int getMagicBookLv(int item) const;
    void setMagicBookLv(int item, int lv);
    int getDragonItemLv(int item) const;
    void setDragonItemLv(int item, int lv);
    int getHeroItemLv(int item) const;
    void setHeroItemLv(int item, int lv);
    int getDevilItemLv(int item) const;
    void setDevilItemLv(int item, int lv);
    float getHeroLimitTime(int i) const;
    void setHeroLimitTime(int i, float time);
    int getAchievemnetLv(int i) const;
    void setAchievemnetLv(int i, int data);
    // Achievement counters 0..8: five stored counters, then total power (5), highest stage shown (6) and
    // arena wins (7), which are computed or owned elsewhere and read-only here, then ads watched (8).
    double getAchievemnetData(int i) const;
    void setAchievemnetData(int i, double data);

    static int getStoneType(int i);
    static void setStoneType(int i, int type);
    static int getStoneGrade(int i);
    static void setStoneGrade(int i, int type);
    static float getStonePower(int i);
    static void setStonePower(int i, float data);
    static float getStoneMana(int i);
    static void setStoneMana(int i, float data);
    static float getStoneCritical(int i);
    static void setStoneCritical(int i, float data);

    static int getSoulType(int i);
    static void setSoulType(int i, int type);
    static int getSoulGrade(int i);
    static void setSoulGrade(int i, int type);
    static float getSoulCoin(int i);
    static void setSoulCoin(int i, float data);
    static float getSoulRuby(int i);
    static void setSoulRuby(int i, float data);
    static float getSoulLv(int i);
    static void setSoulLv(int i, float data);

    static int getManaType(int i);
    static void setManaType(int i, int type);
    static int getManaGrade(int i);
    static void setManaGrade(int i, int type);
    static float getManaMana(int i);
    static void setManaMana(int i, float data);

    // Equipped devil stones 0..2; num 0..2 chooses effect 1..3.
    static int getDevilType(int i);
    static void setDevilType(int i, int type);
    static int getDevilGrade(int i);
    static void setDevilGrade(int i, int type);
    static int getDevilEffectType(int i, int num);
    static void setDevilEffectType(int i, int num, int type);
    static int getDevilEffectData(int i, int num);
    static void setDevilEffectData(int i, int num, int type);

    // Devil stone save slots 0..74.
    static int getDevilSaveType(int i);
    static void setDevilSaveType(int i, int type);
    static int getDevilSaveGrade(int i);
    static void setDevilSaveGrade(int i, int type);
    static int getDevilSaveEffectType(int i, int num);
    static void setDevilSaveEffectType(int i, int num, int type);
    static int getDevilSaveEffectData(int i, int num);
    static void setDevilSaveEffectData(int i, int num, int type);

    // Devil stone box slots 0..49 (saved in two blocks, one array here).
    static int getDevilBoxType(int i);
    static void setDevilBoxType(int i, int type);
    static int getDevilBoxGrade(int i);
    static void setDevilBoxGrade(int i, int type);
    static int getDevilBoxEffectType(int i, int num);
    static void setDevilBoxEffectType(int i, int num, int type);
    static int getDevilBoxEffectData(int i, int num);
    static void setDevilBoxEffectData(int i, int num, int type);

private:
    // This instance's record, or nullptr (logged) when none is current yet.
    GameData* record() const;
    // The singleton's record, or nullptr (logged).
    static GameData* current();

    std::unique_ptr<GameData> m_cur;

private:
    static inline const TotalPowerSource* s_totalPowerSource = nullptr;
    static inline std::function<void(bool)> s_saveOutcome;
    static inline double s_secondsSinceSave = 0;
};
