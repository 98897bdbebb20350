/*
 * Expands a compact text table into the flat, ordered list of names and types that the tests hold
 * against the real field table. A row is parsed as a brace group or a run, its '#' becomes a
 * number and its type letter a FieldType. Row order matters, because the list is matched with the
 * layout by index. The value maps are keyed by the same expanded names, and two helpers move
 * numbers between typed storage and double.
 */
#include "tests/data/GameDataExpected.h"

#include <sstream>

namespace {

// One line per row of the record table. "name type" is one field; "name# type count [first]" is a run
// whose '#' stands for first..first+count-1 (first defaults to 1); "{a# t, b# t, ...} count" repeats a
// group of fields for numbers 1..count. Types: i int, l long, f float, d double, s string.
constexpr const char* kRows = R"(
lvWeapon i
dataVersion i
lastSaveTime l
coin d
ruby d
tryCntArena i
tryCntBoss i
tryDouble i
lv i
lvSkill# i 10
lvItem# i 10
lvMagicBook# i 5
lvDragonItem# i 10
lvHeroItem# i 10
lvDevilItem# i 5
timeOpenPowerCur f
timeOpenPowerFire f
achievementPlayTime d
achievementKillEnermyCnt d
achievementFireCnt d
achievementCriticalCnt d
achievementKillBossCnt d
achievementAdCnt d
{stone#Power f, stone#Mana f, stone#Critical f, stone#Type i, stone#Grade i} 3
{soul#Gold f, soul#Ruby f, soul#LvUp f, soul#Type i, soul#Grade i} 3
{devil#Type i, devil#Grade i, devil#EffectType1 i, devil#EffectData1 i, devil#EffectType2 i, devil#EffectData2 i, devil#EffectType3 i, devil#EffectData3 i} 3
devilStoneSaveCnt i
devilStoneBoxCnt i
devilSave#Type i 75
devilSave#Grade i 75
devilSave#EffectType1 i 75
devilSave#EffectData1 i 75
devilSave#EffectType2 i 75
devilSave#EffectData2 i 75
devilSave#EffectType3 i 75
devilSave#EffectData3 i 75
devilBox#Type i 30
devilBox#Grade i 30
devilBox#EffectType1 i 30
devilBox#EffectData1 i 30
devilBox#EffectType2 i 30
devilBox#EffectData2 i 30
devilBox#EffectType3 i 30
devilBox#EffectData3 i 30
devilBox#Type i 20 31
devilBox#Grade i 20 31
devilBox#EffectType1 i 20 31
devilBox#EffectData1 i 20 31
devilBox#EffectType2 i 20 31
devilBox#EffectData2 i 20 31
devilBox#EffectType3 i 20 31
devilBox#EffectData3 i 20 31
achievementLv# i 9
expCur d
expMax d
mpMax d
mpCur d
stageCur i
stageMax i
arenaCur i
arenaMax i
bossCur i
bossMax i
heroCur i
heroMax i
skillOpenCur i
skillOpenMax i
winCntArena i
winCntBoss i
bossPointFlag i
devilStoneFlag i
bossPoint i
arenaPoint i
autoSpeed i
passAd i
treasure3X i
bigHitCur i
auto i
shakeScreen i
damageEffect i
restart i
arenaAutoRestart i
reduceEffect i
restartNum i
timeArena f
timeBoss f
timeHero f
timeAdLimit f
timeManaStone f
timeHero# f 8
{mana#Mana f, mana#Type i, mana#Grade i} 2
arenaHellCur i
arenaHellMax i
bossHellCur i
bossHellMax i
nickName s
id s
timeLoadLimit f
soulHitType i
nickFlag i
magicBookType i
magicBookPoint d
magicBookTime f
flagHeroPointReturn i
timeDevilMode f
heroState i
devilPowerOpenCnt i
)";

// Anything but the four numeric letters becomes String, so a mistyped letter on a numeric row
// appears as a type mismatch in the layout test, not as a parse error.
FieldType typeOf(const std::string& t) {
    if (t == "i") return FieldType::Int32;
    if (t == "l") return FieldType::Int64;
    if (t == "f") return FieldType::Single;
    if (t == "d") return FieldType::Double;
    return FieldType::String;
}

// Replaces the first '#', wherever it stands: "devilSave#Type" with 75 gives "devilSave75Type". A
// name without '#' comes back unchanged, which lets single fields share the path used for runs.
std::string numbered(const std::string& pattern, int n) {
    std::string out = pattern;
    const auto hash = out.find('#');
    if (hash != std::string::npos) out.replace(hash, 1, std::to_string(n));
    return out;
}

} // namespace

std::vector<ExpectedField> expectedGameDataFields() {
    std::vector<ExpectedField> fields;
    std::istringstream rows(kRows);
    std::string line;
    while (std::getline(rows, line)) {
        // The raw string opens with a line break, so the first line read is empty.
        if (line.empty()) continue;
        if (line.front() == '{') {
            const auto close = line.find('}');
            std::vector<std::pair<std::string, std::string>> group;
            std::istringstream members(line.substr(1, close - 1));
            std::string member;
            while (std::getline(members, member, ',')) {
                std::istringstream parts(member);
                std::string name, type;
                parts >> name >> type;
                group.emplace_back(name, type);
            }
            const int count = std::stoi(line.substr(close + 1));
            // The number is the outer loop, so group 1 is complete before group 2 starts:
            // stone1Power to stone1Grade, then stone2Power. Separate run rows give the other
            // order, with devilSave1Type to devilSave75Type before devilSave1Grade.
            for (int n = 1; n <= count; ++n)
                for (const auto& [name, type] : group) fields.push_back({numbered(name, n), typeOf(type)});
            continue;
        }
        std::istringstream parts(line);
        std::string name, type;
        parts >> name >> type;
        int count = 1, first = 1;
        // Reading into a local n keeps the default of 1 when a number is absent. "lv i" yields one
        // field, and "devilBox#Type i 20 31" yields 31 to 50, as the loop ends before 31 + 20 =
        // 51.
        if (int n; parts >> n) count = n;
        if (int n; parts >> n) first = n;
        for (int n = first; n < first + count; ++n) fields.push_back({numbered(name, n), typeOf(type)});
    }
    return fields;
}

// Numeric fields missing from the map are expected to be 0. The dataVersion entry is INT_MIN,
// which a double holds exactly.
std::map<std::string, double> expectedNewValues() {
    return {{"dataVersion", -2147483648.0},
            {"tryCntArena", 3},
            {"tryCntBoss", 2},
            {"mpMax", 100},
            {"mpCur", 100},
            {"shakeScreen", 1},
            {"damageEffect", 1}};
}

std::map<std::string, double> expectedInitValues() {
    // coin and ruby start at 0 because the VIP build switch is off.
    return {{"dataVersion", 1},    {"tryCntArena", 3}, {"tryCntBoss", 2},   {"lvSkill1", 1},
            {"expMax", 1.0},       {"mpMax", 100},     {"mpCur", 100},      {"bossPointFlag", 1},
            {"devilStoneFlag", 1}, {"shakeScreen", 1}, {"damageEffect", 1}, {"nickFlag", 1}};
}

// The prefixes cover the numbered runs but not the counters devilStoneSaveCnt and
// devilStoneBoxCnt, which start with devilStone.
bool keptByInit(const std::string& name) {
    return name == "lastSaveTime" || name.starts_with("devilSave") || name.starts_with("devilBox");
}

// The type must be that of the object at the address, as the cast is unchecked. A 64-bit value
// beyond 2^53 in magnitude may be rounded, and a String field gives 0 without being read.
double readNumber(FieldType type, const void* address) {
    switch (type) {
    case FieldType::Int32: return *static_cast<const std::int32_t*>(address);
    case FieldType::Int64: return static_cast<double>(*static_cast<const std::int64_t*>(address));
    case FieldType::Single: return *static_cast<const float*>(address);
    case FieldType::Double: return *static_cast<const double*>(address);
    case FieldType::String: break;
    }
    return 0;
}

// Integer fields drop the fraction, so 2.9 stores 2. The result must fit the target type, because
// an out-of-range conversion from double to an integer is undefined. A String field is left as it
// is.
void writeNumber(FieldType type, void* address, double value) {
    switch (type) {
    case FieldType::Int32: *static_cast<std::int32_t*>(address) = static_cast<std::int32_t>(value); break;
    case FieldType::Int64: *static_cast<std::int64_t*>(address) = static_cast<std::int64_t>(value); break;
    case FieldType::Single: *static_cast<float*>(address) = static_cast<float>(value); break;
    case FieldType::Double: *static_cast<double*>(address) = value; break;
    case FieldType::String: break;
    }
}
