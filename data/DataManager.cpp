/*
 * Holds the player record and gives checked access to its fields by slot number. An accessor finds
 * the record, then passes it with an array member or a table of member pointers to a small
 * template that checks the index and reads or writes the field. Without a record, or with an index
 * out of range, a field read gives zero and a write is dropped. Some accessors use this object's
 * record, others that of the current manager. Resetting a record goes through the field list macro
 * instead.
 */
#include "data/DataManager.h"

#include <climits>
#include <cstddef>

#include "base/GameDef.h"
#include "engine/core/Log.h"

namespace {

constexpr const char* kNoRecord = "DataManager: no current player record";

// Accepts 0 to N - 1. T plays no part in the test.
template <class T, std::size_t N> bool inRange(int i) {
    return i >= 0 && static_cast<std::size_t>(i) < N;
}

// A run held as an array member.
template <class T, std::size_t N> T getRun(const GameData* r, T (GameData::*run)[N], int i) {
    // N is deduced from the member's own array type, so the bound follows the field's declaration.
    // A caller cannot tell a refused index from a stored zero.
    return r && inRange<T, N>(i) ? (r->*run)[i] : T{};
}
// T is deduced from both the array and the value, so the two must have exactly the same type: a
// float run takes a float, not a double. The value itself is stored unchecked.
template <class T, std::size_t N> void setRun(GameData* r, T (GameData::*run)[N], int i, T value) {
    if (r && inRange<T, N>(i)) (r->*run)[i] = value;
}

// A run held as one named field per slot.
template <class T, std::size_t N> T getSlot(const GameData* r, T GameData::*const (&slots)[N], int i) {
    // Here N is the length of the pointer table, so the table decides which slots exist.
    return r && inRange<T, N>(i) ? r->*slots[i] : T{};
}
template <class T, std::size_t N> void setSlot(GameData* r, T GameData::*const (&slots)[N], int i, T value) {
    if (r && inRange<T, N>(i)) r->*slots[i] = value;
}

// Slot i, effect num (0..2) of a run kept as one array per effect.
template <std::size_t N> using EffectRuns = std::int32_t (GameData::*const[3])[N];
// num is checked before it indexes runs, and getRun then checks i. With num 2 and i 10 this reads
// element 10 of the third array; num 3 gives 0.
template <std::size_t N> int getEffect(const GameData* r, const EffectRuns<N>& runs, int i, int num) {
    return inRange<int, 3>(num) ? getRun(r, runs[num], i) : 0;
}
template <std::size_t N> void setEffect(GameData* r, const EffectRuns<N>& runs, int i, int num, int value) {
    if (inRange<int, 3>(num)) setRun(r, runs[num], i, value);
}

using Int = std::int32_t GameData::*;
using Float = float GameData::*;

// The position in each table is the slot number callers pass: 0 reaches stone1Power, 2 reaches
// stone3Power. The tables of one family must keep the same order, or the type of one stone would
// be paired with the power of another.
constexpr Float kStonePower[] = {&GameData::stone1Power, &GameData::stone2Power, &GameData::stone3Power};
constexpr Float kStoneMana[] = {&GameData::stone1Mana, &GameData::stone2Mana, &GameData::stone3Mana};
constexpr Float kStoneCritical[] = {&GameData::stone1Critical, &GameData::stone2Critical,
                                    &GameData::stone3Critical};
constexpr Int kStoneType[] = {&GameData::stone1Type, &GameData::stone2Type, &GameData::stone3Type};
constexpr Int kStoneGrade[] = {&GameData::stone1Grade, &GameData::stone2Grade, &GameData::stone3Grade};

constexpr Float kSoulGold[] = {&GameData::soul1Gold, &GameData::soul2Gold, &GameData::soul3Gold};
constexpr Float kSoulRuby[] = {&GameData::soul1Ruby, &GameData::soul2Ruby, &GameData::soul3Ruby};
constexpr Float kSoulLvUp[] = {&GameData::soul1LvUp, &GameData::soul2LvUp, &GameData::soul3LvUp};
constexpr Int kSoulType[] = {&GameData::soul1Type, &GameData::soul2Type, &GameData::soul3Type};
constexpr Int kSoulGrade[] = {&GameData::soul1Grade, &GameData::soul2Grade, &GameData::soul3Grade};

// Two entries only, so index 2, valid for stones and souls, is refused for mana.
constexpr Float kManaMana[] = {&GameData::mana1Mana, &GameData::mana2Mana};
constexpr Int kManaType[] = {&GameData::mana1Type, &GameData::mana2Type};
constexpr Int kManaGrade[] = {&GameData::mana1Grade, &GameData::mana2Grade};

constexpr Int kDevilType[] = {&GameData::devil1Type, &GameData::devil2Type, &GameData::devil3Type};
constexpr Int kDevilGrade[] = {&GameData::devil1Grade, &GameData::devil2Grade, &GameData::devil3Grade};
// [stone][effect]
constexpr Int kDevilEffectType[3][3] = {
    {&GameData::devil1EffectType1, &GameData::devil1EffectType2, &GameData::devil1EffectType3},
    {&GameData::devil2EffectType1, &GameData::devil2EffectType2, &GameData::devil2EffectType3},
    {&GameData::devil3EffectType1, &GameData::devil3EffectType2, &GameData::devil3EffectType3},
};
// Same layout as kDevilEffectType, so one [stone][effect] pair finds both the type and the data of
// an effect.
constexpr Int kDevilEffectData[3][3] = {
    {&GameData::devil1EffectData1, &GameData::devil1EffectData2, &GameData::devil1EffectData3},
    {&GameData::devil2EffectData1, &GameData::devil2EffectData2, &GameData::devil2EffectData3},
    {&GameData::devil3EffectData1, &GameData::devil3EffectData2, &GameData::devil3EffectData3},
};

// The length is part of the member pointer's type: resizing these arrays in GameData without
// changing the 75 here stops the build rather than moving the bound unnoticed.
constexpr EffectRuns<75> kSaveEffectType = {&GameData::devilSaveEffectType1, &GameData::devilSaveEffectType2,
                                            &GameData::devilSaveEffectType3};
constexpr EffectRuns<75> kSaveEffectData = {&GameData::devilSaveEffectData1, &GameData::devilSaveEffectData2,
                                            &GameData::devilSaveEffectData3};
// Box runs hold 50 entries, not 75, so an index valid for a save slot may be refused here.
constexpr EffectRuns<50> kBoxEffectType = {&GameData::devilBoxEffectType1, &GameData::devilBoxEffectType2,
                                           &GameData::devilBoxEffectType3};
constexpr EffectRuns<50> kBoxEffectData = {&GameData::devilBoxEffectData1, &GameData::devilBoxEffectData2,
                                           &GameData::devilBoxEffectData3};

// i picks a row, which then serves as an ordinary slot table for num. With kDevilEffectType, i 1
// and num 2 reach devil2EffectType3.
int getDevilEquipped(const GameData* r, const Int (&table)[3][3], int i, int num) {
    return inRange<int, 3>(i) ? getSlot(r, table[i], num) : 0;
}
void setDevilEquipped(GameData* r, const Int (&table)[3][3], int i, int num, int value) {
    if (inRange<int, 3>(i)) setSlot(r, table[i], num, value);
}

} // namespace

// Const, yet the record it returns can be changed, which is why the const getters and the setters
// can share it. It logs on each call made without a record. The manager keeps ownership; callers
// must not delete the pointer.
GameData* DataManager::record() const {
    if (!m_cur) engine::logError(kNoRecord);
    return m_cur.get();
}

// Null either when there is no manager or when the manager has no record; only the second case is
// logged here.
GameData* DataManager::current() {
    DataManager* manager = instance();
    return manager ? manager->record() : nullptr;
}

GameData& DataManager::cur() {
    if (GameData* r = current()) return *r;
    // The fallback is one shared object, reset on every call that needs it. Values written to it
    // are lost at the next such call, and a reference kept from an earlier one sees the reset too.
    static GameData scratch;
    scratch = GameData();
    return scratch;
}

bool DataManager::setCur(const GameData& record) {
    DataManager* manager = instance();
    if (!manager) return false;
    // An existing record is overwritten in place, so pointers from current() and references from
    // cur() stay valid and see the new values. Only the first call allocates.
    if (manager->m_cur)
        *manager->m_cur = record;
    else
        manager->m_cur = std::make_unique<GameData>(record);
    return true;
}

bool DataManager::hasCur() {
    const DataManager* manager = liveInstance();
    // Does not go through record(), so asking whether a record exists logs nothing.
    return manager && manager->m_cur;
}

void DataManager::initGameData() {
    if (GameData* r = current()) initGameData(*r);
}

void DataManager::initGameData(GameData& record) {
// The field list calls one of the passed macros for each field, by kind. This one handles single
// members and takes the list's initValue, leaving newValue unused.
#define MV_DM_INIT_F(type, member, newValue, initValue) record.member = initValue;
// Sets count elements beginning at first: first 1 and count 3 set elements 1, 2 and 3, and leave
// element 0 alone.
#define MV_DM_INIT_S(member, first, count, prefix, suffix, newValue, initValue)                              \
    for (int i = first; i < (first) + (count); ++i) record.member[i] = initValue;
// Expands to nothing, so fields of the kinds it is passed for keep their present values. That
// makes this a partial reset, unlike assigning a fresh GameData.
#define MV_DM_KEEP(...)
    // The order of arguments matters: it decides which kinds of field are reset and which are
    // kept.
    MV_GAMEDATA_FIELDS(MV_DM_INIT_F, MV_DM_KEEP, MV_DM_KEEP, MV_DM_INIT_S, MV_DM_KEEP)
#undef MV_DM_INIT_F
#undef MV_DM_INIT_S
#undef MV_DM_KEEP
}

// The level, hero time and achievement level accessors work on this object's own record, with the
// bound taken from the array they name.
int DataManager::getSkillLv(int skill) const {
    return getRun(record(), &GameData::lvSkill, skill);
}
void DataManager::setSkillLv(int skill, int lv) {
    setRun(record(), &GameData::lvSkill, skill, lv);
}
int DataManager::getItemLv(int item) const {
    return getRun(record(), &GameData::lvItem, item);
}
void DataManager::setItemLv(int item, int lv) {
    setRun(record(), &GameData::lvItem, item, lv);
}
int DataManager::getMagicBookLv(int item) const {
    return getRun(record(), &GameData::lvMagicBook, item);
}
void DataManager::setMagicBookLv(int item, int lv) {
    setRun(record(), &GameData::lvMagicBook, item, lv);
}
int DataManager::getDragonItemLv(int item) const {
    return getRun(record(), &GameData::lvDragonItem, item);
}
void DataManager::setDragonItemLv(int item, int lv) {
    setRun(record(), &GameData::lvDragonItem, item, lv);
}
int DataManager::getHeroItemLv(int item) const {
    return getRun(record(), &GameData::lvHeroItem, item);
}
void DataManager::setHeroItemLv(int item, int lv) {
    setRun(record(), &GameData::lvHeroItem, item, lv);
}
int DataManager::getDevilItemLv(int item) const {
    return getRun(record(), &GameData::lvDevilItem, item);
}
void DataManager::setDevilItemLv(int item, int lv) {
    setRun(record(), &GameData::lvDevilItem, item, lv);
}
float DataManager::getHeroLimitTime(int i) const {
    return getRun(record(), &GameData::timeHeroStage, i);
}
void DataManager::setHeroLimitTime(int i, float time) {
    setRun(record(), &GameData::timeHeroStage, i, time);
}
int DataManager::getAchievemnetLv(int i) const {
    return getRun(record(), &GameData::achievementLv, i);
}
void DataManager::setAchievemnetLv(int i, int data) {
    setRun(record(), &GameData::achievementLv, i, data);
}

double DataManager::getAchievemnetData(int i) const {
    // Checked before the record is fetched, so a bad index gives 0 without a log entry.
    if (i < 0 || i > 8) return 0;
    // Entry 5 is not read from the record: it is asked of the installed source, and works even
    // while no record is in place. Without a source it is 0.
    if (i == 5) {
        const TotalPowerSource* source = s_totalPowerSource;
        return source ? source->totalPower() : 0;
    }
    const GameData* r = record();
    if (!r) return 0;
    switch (i) {
    case 0: return r->achievementPlayTime;
    case 1: return r->achievementKillEnermyCnt;
    case 2: return r->achievementFireCnt;
    case 3: return r->achievementCriticalCnt;
    case 4: return r->achievementKillBossCnt;
    // A stageMax of 9 is reported as 10. The cast has to come before the addition for the sum to
    // be made in double.
    case 6: return static_cast<double>(r->stageMax) + 1; // shown stage number, without int overflow
    case 7: return r->winCntArena;
    // Only 8 can arrive here: the range check and the early return for 5 have removed the other
    // values.
    default: return r->achievementAdCnt;
    }
}

void DataManager::setAchievemnetData(int i, double data) {
    // Unlike in the getter, the record comes first, so a missing one is logged even when i is
    // read-only or out of range.
    GameData* r = record();
    if (!r) return;
    switch (i) {
    case 0: r->achievementPlayTime = data; break;
    case 1: r->achievementKillEnermyCnt = data; break;
    case 2: r->achievementFireCnt = data; break;
    case 3: r->achievementCriticalCnt = data; break;
    case 4: r->achievementKillBossCnt = data; break;
    case 8: r->achievementAdCnt = data; break;
    default: break; // 5..7 are read-only here, anything else is out of range
    }
}

// From here on the accessors use the record of the current manager, not this object's own. Stones
// have slots 0 to 2.
int DataManager::getStoneType(int i) {
    return getSlot(current(), kStoneType, i);
}
void DataManager::setStoneType(int i, int type) {
    setSlot(current(), kStoneType, i, type);
}
int DataManager::getStoneGrade(int i) {
    return getSlot(current(), kStoneGrade, i);
}
// The parameter called type is the grade to store; the other grade setters below name it the same
// way.
void DataManager::setStoneGrade(int i, int type) {
    setSlot(current(), kStoneGrade, i, type);
}
float DataManager::getStonePower(int i) {
    return getSlot(current(), kStonePower, i);
}
void DataManager::setStonePower(int i, float data) {
    setSlot(current(), kStonePower, i, data);
}
float DataManager::getStoneMana(int i) {
    return getSlot(current(), kStoneMana, i);
}
void DataManager::setStoneMana(int i, float data) {
    setSlot(current(), kStoneMana, i, data);
}
float DataManager::getStoneCritical(int i) {
    return getSlot(current(), kStoneCritical, i);
}
void DataManager::setStoneCritical(int i, float data) {
    setSlot(current(), kStoneCritical, i, data);
}

int DataManager::getSoulType(int i) {
    return getSlot(current(), kSoulType, i);
}
void DataManager::setSoulType(int i, int type) {
    setSlot(current(), kSoulType, i, type);
}
int DataManager::getSoulGrade(int i) {
    return getSlot(current(), kSoulGrade, i);
}
void DataManager::setSoulGrade(int i, int type) {
    setSlot(current(), kSoulGrade, i, type);
}
// The coin value is kept in the record's soul gold fields.
float DataManager::getSoulCoin(int i) {
    return getSlot(current(), kSoulGold, i);
}
void DataManager::setSoulCoin(int i, float data) {
    setSlot(current(), kSoulGold, i, data);
}
float DataManager::getSoulRuby(int i) {
    return getSlot(current(), kSoulRuby, i);
}
void DataManager::setSoulRuby(int i, float data) {
    setSlot(current(), kSoulRuby, i, data);
}
// Reads the soul LvUp fields, which are floats, unlike the integer levels of skills and items.
float DataManager::getSoulLv(int i) {
    return getSlot(current(), kSoulLvUp, i);
}
void DataManager::setSoulLv(int i, float data) {
    setSlot(current(), kSoulLvUp, i, data);
}

// Mana slots are 0 and 1.
int DataManager::getManaType(int i) {
    return getSlot(current(), kManaType, i);
}
void DataManager::setManaType(int i, int type) {
    setSlot(current(), kManaType, i, type);
}
int DataManager::getManaGrade(int i) {
    return getSlot(current(), kManaGrade, i);
}
void DataManager::setManaGrade(int i, int type) {
    setSlot(current(), kManaGrade, i, type);
}
float DataManager::getManaMana(int i) {
    return getSlot(current(), kManaMana, i);
}
void DataManager::setManaMana(int i, float data) {
    setSlot(current(), kManaMana, i, data);
}

int DataManager::getDevilType(int i) {
    return getSlot(current(), kDevilType, i);
}
void DataManager::setDevilType(int i, int type) {
    setSlot(current(), kDevilType, i, type);
}
int DataManager::getDevilGrade(int i) {
    return getSlot(current(), kDevilGrade, i);
}
void DataManager::setDevilGrade(int i, int type) {
    setSlot(current(), kDevilGrade, i, type);
}
// i is the equipped stone and num its effect, both 0 to 2. If either is out of range the result is
// 0.
int DataManager::getDevilEffectType(int i, int num) {
    return getDevilEquipped(current(), kDevilEffectType, i, num);
}
void DataManager::setDevilEffectType(int i, int num, int type) {
    setDevilEquipped(current(), kDevilEffectType, i, num, type);
}
int DataManager::getDevilEffectData(int i, int num) {
    return getDevilEquipped(current(), kDevilEffectData, i, num);
}
// The value called type is the effect's data; its type is set separately, so changing an effect
// takes both calls.
void DataManager::setDevilEffectData(int i, int num, int type) {
    setDevilEquipped(current(), kDevilEffectData, i, num, type);
}

// The bound for type and grade comes from these arrays themselves, while the effect accessors
// below get theirs from the effect tables.
int DataManager::getDevilSaveType(int i) {
    return getRun(current(), &GameData::devilSaveType, i);
}
void DataManager::setDevilSaveType(int i, int type) {
    setRun(current(), &GameData::devilSaveType, i, type);
}
int DataManager::getDevilSaveGrade(int i) {
    return getRun(current(), &GameData::devilSaveGrade, i);
}
void DataManager::setDevilSaveGrade(int i, int type) {
    setRun(current(), &GameData::devilSaveGrade, i, type);
}
// i is the saved entry, 0 to 74, and num the effect, 0 to 2. Each effect number has its own array,
// so i 74 with num 0 reads the last element of devilSaveEffectType1.
int DataManager::getDevilSaveEffectType(int i, int num) {
    return getEffect(current(), kSaveEffectType, i, num);
}
void DataManager::setDevilSaveEffectType(int i, int num, int type) {
    setEffect(current(), kSaveEffectType, i, num, type);
}
int DataManager::getDevilSaveEffectData(int i, int num) {
    return getEffect(current(), kSaveEffectData, i, num);
}
void DataManager::setDevilSaveEffectData(int i, int num, int type) {
    setEffect(current(), kSaveEffectData, i, num, type);
}

// The box accessors mirror the save ones on separate arrays; writing to one set leaves the other
// unchanged.
int DataManager::getDevilBoxType(int i) {
    return getRun(current(), &GameData::devilBoxType, i);
}
void DataManager::setDevilBoxType(int i, int type) {
    setRun(current(), &GameData::devilBoxType, i, type);
}
int DataManager::getDevilBoxGrade(int i) {
    return getRun(current(), &GameData::devilBoxGrade, i);
}
void DataManager::setDevilBoxGrade(int i, int type) {
    setRun(current(), &GameData::devilBoxGrade, i, type);
}
// The last valid i is 49; 50 reads as 0.
int DataManager::getDevilBoxEffectType(int i, int num) {
    return getEffect(current(), kBoxEffectType, i, num);
}
void DataManager::setDevilBoxEffectType(int i, int num, int type) {
    setEffect(current(), kBoxEffectType, i, num, type);
}
int DataManager::getDevilBoxEffectData(int i, int num) {
    return getEffect(current(), kBoxEffectData, i, num);
}
// As with saved entries, type and data are separate writes. An index out of range drops the write
// without telling the caller.
void DataManager::setDevilBoxEffectData(int i, int num, int type) {
    setEffect(current(), kBoxEffectData, i, num, type);
}
