/*
 * Fills the balance values of LevelManager from two sources: range tables and level caps written
 * out here, and a CSV text with one named constant per row. Both constructors set the built-in
 * values first and then load the text. Loading gathers the rows into m_data as raw text, builds a
 * list that ties each expected key to a member and a number type, and parses the entries in list
 * order straight into those members. The first fault stops the load and is kept in m_loadError as
 * well as returned. Members parsed before the fault keep their new values, so a failed load can
 * leave a mix of old and new constants.
 */
#include "balance/LevelManager.h"
#include "base/CSVReader.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Selects the parser for a value's text and also fixes the real type behind KeyEntry::target.
enum class Kind {
    F64,
    I32,
    F32,
    // Parsed at float precision but stored in a double. The text "0.1" ends up as about
    // 0.1000000015, not the nearest double to 0.1, so swapping this for F64 changes results
    // slightly.
    F32Widened
};

// One constant of the level table: its key, how its text is parsed and where the value goes.
struct KeyEntry {
    std::string key;
    Kind kind;
    // Not owned. It must point to a double for F64 and F32Widened, an int32_t for I32 and a float
    // for F32, because parseInto casts it back without a check.
    void* target;
};

// Builds the entries so that kind and pointer type can't disagree: each adder takes a typed
// reference and sets the matching Kind. Only addresses are stored, so the referenced variables
// must outlive the list.
class KeyList {
public:
    void f64(std::string key, double& v) { m_list.push_back({std::move(key), Kind::F64, &v}); }
    void i32(std::string key, int32_t& v) { m_list.push_back({std::move(key), Kind::I32, &v}); }
    void f32(std::string key, float& v) { m_list.push_back({std::move(key), Kind::F32, &v}); }
    void f32w(std::string key, double& v) { m_list.push_back({std::move(key), Kind::F32Widened, &v}); }
    const std::vector<KeyEntry>& list() const { return m_list; }

private:
    std::vector<KeyEntry> m_list;
};

// Line numbers come in as int and convert to size_t, so a negative one would print as a huge
// number.
std::string num(size_t n) {
    return std::to_string(n);
}

// Supplies the "needs ..." part of a parse error. Both float kinds share one wording because both
// go through the same 32-bit parser.
const char* kindName(Kind k) {
    switch (k) {
    case Kind::I32: return "a 32-bit integer";
    case Kind::F32:
    case Kind::F32Widened: return "a 32-bit float";
    case Kind::F64: break;
    }
    return "a number";
}

// Returns false when the text doesn't parse as the entry's kind, and leaves the error report to
// the caller, which knows the line number.
bool parseInto(const KeyEntry& e, std::string_view text) {
    switch (e.kind) {
    case Kind::F64: return CSVReader::parseFloat64(text, *static_cast<double*>(e.target));
    case Kind::I32: return CSVReader::parseInt32(text, *static_cast<int32_t*>(e.target));
    case Kind::F32: return CSVReader::parseFloat32(text, *static_cast<float*>(e.target));
    case Kind::F32Widened: {
        // Goes through a local float so that the double target stays untouched when parsing fails.
        float f = 0;
        if (!CSVReader::parseFloat32(text, f)) return false;
        *static_cast<double*>(e.target) = f;
        return true;
    }
    }
    // Reached only if kind holds a value outside the four enumerators.
    return false;
}

} // namespace

// Doesn't throw on a missing or faulty table: the object is still built, and the fault is left in
// m_loadError and logged.
LevelManager::LevelManager() {
    fillFixedTables();
    const std::optional<std::string> text = engine::loadTextAsset("Level/level");
    if (!text) {
        // No row is involved here, so the key is empty and the line is 0.
        m_loadError =
            LevelTableError{"", 0, "the level table \"Level/level\" was not found among the assets"};
    } else {
        // The returned error can be ignored because loadLevelTable stores the same one in
        // m_loadError.
        loadLevelTable(*text);
    }
    if (m_loadError) engine::logError("LevelManager: " + m_loadError->message);
}

// Loads from text supplied by the caller. Unlike the default constructor it logs nothing, so a
// fault shows only in m_loadError.
LevelManager::LevelManager(std::string_view tableText) {
    fillFixedTables();
    loadLevelTable(tableText);
}

// An index out of range is dropped silently, and min and max are stored as given, with no check of
// their order. The other range setters work the same way, each with its own bound.
void LevelManager::setStoneData(int i, float min, float max) {
    if (i < 0 || i >= GameDef::DEF_BOSS_SIZE) return;
    STONE_MIN[i] = min;
    STONE_MAX[i] = max;
}

// Bounded by DEF_ARENA_SOUL_MAX, not by the DEF_BOSS_SIZE used for stone and mana.
void LevelManager::setSoulData(int i, float min, float max) {
    if (i < 0 || i >= GameDef::DEF_ARENA_SOUL_MAX) return;
    SOUL_MIN[i] = min;
    SOUL_MAX[i] = max;
}

void LevelManager::setManaData(int i, float min, float max) {
    if (i < 0 || i >= GameDef::DEF_BOSS_SIZE) return;
    MANA_MIN[i] = min;
    MANA_MAX[i] = max;
}

void LevelManager::setBossNickData(int i, int32_t min, int32_t max) {
    if (i < 0 || i >= GameDef::DEF_BOSS_NICK_SIZE) return;
    BOSS_NICK_MIN[i] = min;
    BOSS_NICK_MAX[i] = max;
}

void LevelManager::setSoulNickData(int i, int32_t min, int32_t max) {
    if (i < 0 || i >= GameDef::DEF_BOSS_NICK_SIZE) return;
    SOUL_NICK_MIN[i] = min;
    SOUL_NICK_MAX[i] = max;
}

void LevelManager::setManaNickData(int i, int32_t min, int32_t max) {
    if (i < 0 || i >= GameDef::DEF_BOSS_NICK_SIZE) return;
    MANA_NICK_MIN[i] = min;
    MANA_NICK_MAX[i] = max;
}

// Sets values that the level table has no keys for, so changing them means changing this code. It
// reads nothing from the table and runs even when the load fails later.
void LevelManager::fillFixedTables() {
    // Each row is {min, max} for the index equal to its position. The loops below repeat the row
    // counts as literals, so adding a row also means raising its loop limit, and the setter's
    // bound must admit the new index.
    static constexpr float stone[20][2] = {
        {1, 2},   {2, 4},   {4, 6},   {6, 8},   {8, 10},  {10, 12}, {12, 13}, {13, 15}, {15, 17}, {17, 19},
        {19, 21}, {21, 23}, {23, 25}, {25, 27}, {27, 30}, {30, 34}, {34, 38}, {38, 43}, {42, 46}, {46, 50}};
    static constexpr float soul[20][2] = {
        {1, 2},   {2, 4},   {4, 5},   {5, 6},   {6, 7},   {7, 8},   {8, 10},  {10, 11}, {11, 12}, {12, 14},
        {14, 15}, {15, 16}, {16, 18}, {18, 20}, {20, 22}, {22, 24}, {24, 26}, {26, 28}, {28, 30}, {30, 32}};
    static constexpr float mana[10][2] = {{1, 5},   {5, 9},   {9, 12},  {12, 14}, {14, 16},
                                          {16, 19}, {19, 22}, {22, 25}, {25, 28}, {28, 31}};
    for (int i = 0; i < 20; ++i) setStoneData(i, stone[i][0], stone[i][1]);
    for (int i = 0; i < 20; ++i) setSoulData(i, soul[i][0], soul[i][1]);
    for (int i = 0; i < 10; ++i) setManaData(i, mana[i][0], mana[i][1]);

    static constexpr int32_t bossNick[10][2] = {{0, 0},      {0, 30},     {30, 100},  {100, 150},
                                                {150, 300},  {300, 500},  {500, 700}, {700, 900},
                                                {900, 1100}, {1100, 1100}};
    static constexpr int32_t soulNick[10][2] = {{0, 0},       {0, 150},     {150, 400},   {400, 800},
                                                {800, 1200},  {1200, 1800}, {1800, 2200}, {2200, 3000},
                                                {3000, 5000}, {5000, 10000}};
    for (int i = 0; i < 10; ++i) setBossNickData(i, bossNick[i][0], bossNick[i][1]);
    for (int i = 0; i < 10; ++i) setSoulNickData(i, soulNick[i][0], soulNick[i][1]);
    setManaNickData(0, 0, 0);
    // Gives touching ranges of equal width above the {0, 0} entry: index 1 runs from LIMIT to
    // LIMIT + ADD, index 2 from LIMIT + ADD to LIMIT + 2 * ADD, and so on.
    for (int i = 1; i < GameDef::DEF_BOSS_NICK_SIZE; ++i)
        setManaNickData(i, MANA_STONE_LIMIT_LEVEL + (i - 1) * MANA_STONE_ADD_LEVEL,
                        MANA_STONE_LIMIT_LEVEL + i * MANA_STONE_ADD_LEVEL);

    ITEM_LEVEL_MAX = {0, 0, 0, 0, 10, 10, 0, 0, 10, 0};
    MAGIC_BOOK_LEVEL_MAX = {10, 10, 10, 10, 10};
    DRAGON_ITEM_LEVEL_MAX = {50, 50, 10, 70, 70};
    HERO_ITEM_LEVEL_MAX = {15, 15, 15, 15, 15, 15};
    DEVIL_ITEM_LEVEL_MAX = {10, 10, 10, 10, 10};
}

// Returns nullopt on success, otherwise the first fault found. It can be called again, since it
// drops the rows and error of the previous load, but it doesn't reset the constants themselves.
std::optional<LevelTableError> LevelManager::loadLevelTable(std::string_view tableText) {
    m_data.clear();
    m_loadError.reset();
    // Records the error in the member and returns a copy of it, so a caller can write "return
    // fail(...)" and both places agree.
    auto fail = [this](std::string key, int line, std::string message) {
        m_loadError = LevelTableError{std::move(key), line, std::move(message)};
        return m_loadError;
    };

    // Runs parallel to rows: lines[r] is the source line of rows[r], which error messages need.
    std::vector<int> lines;
    const std::vector<CSVRow> rows = CSVReader::ReadText(tableText, &lines);
    const std::vector<std::string_view> textLines = CSVReader::splitLines(tableText);
    // The header is split separately because the rows alone don't show a missing column clearly.
    // An empty text is treated as an empty header, so it is reported as lacking NAME.
    const std::vector<std::string_view> header =
        CSVReader::splitFields(textLines.empty() ? "" : textLines[0]);
    for (const char* column : {"NAME", "DATA"})
        if (std::find(header.begin(), header.end(), column) == header.end())
            return fail(column, 1,
                        std::string("Level/level line 1: the header has no column \"") + column + "\"");

    // Remembers where each key was first given, for the duplicate message and for the later parse
    // errors.
    std::unordered_map<std::string, int> lineOf;
    for (size_t r = 0; r < rows.size(); ++r) {
        const auto name = rows[r].find("NAME");
        // A row with no NAME cell is skipped without an error.
        if (name == rows[r].end()) continue;
        const std::string key = CSVReader::toText(name->second);
        const auto [it, fresh] = lineOf.emplace(key, lines[r]);
        // A repeated key is a fault, not an override. On failure the iterator points to the
        // earlier entry, so the message can give both lines.
        if (!fresh)
            return fail(key, lines[r],
                        "Level/level line " + num(lines[r]) + ": key \"" + key + "\" already given on line " +
                            num(it->second));
        // Stores the text unparsed. Keys that the list below doesn't ask for stay in m_data and
        // cause no error.
        m_data.emplace(key, CSVReader::cellText(rows[r], "DATA"));
    }

    // Every key added here is required. The order decides which fault is reported first when there
    // are several.
    KeyList k;
    k.f64("POWER_START", POWER_START);
    k.f64("POWER_ADD", POWER_ADD);
    k.f64("POWER_ADD_S", POWER_ADD_S);
    k.f64("NEED_MANA_FOR_POWER_ADD", NEED_MANA_FOR_POWER_ADD);
    k.f64("NEED_MANA_FOR_POWER_ADD_S", NEED_MANA_FOR_POWER_ADD_S);
    k.f64("NEED_MANA_FOR_POWER_ADD_SS", NEED_MANA_FOR_POWER_ADD_SS);
    k.f64("NEED_MANA_FOR_POWER_ADD_SSS", NEED_MANA_FOR_POWER_ADD_SSS);
    k.f64("NEED_MANA_FOR_POWER_ADD_SSSS", NEED_MANA_FOR_POWER_ADD_SSSS);
    k.f64("NEED_MANA_FOR_POWER_ADD_SSSSS", NEED_MANA_FOR_POWER_ADD_SSSSS);
    k.f64("WEAPON_POWER_START", WEAPON_POWER_START);
    k.f64("WEAPON_POWER_ADD", WEAPON_POWER_ADD);
    k.f64("WEAPON_MANA_START", WEAPON_MANA_START);
    k.f64("WEAPON_MANA_ADD", WEAPON_MANA_ADD);
    // Key strings must match the table letter for letter, including spellings such as WEPON,
    // ENERMY and ENRMY. Changing one here alone makes the load fail with a missing key.
    k.f64("WEPON_UPGRADE_COIN_START", WEPON_UPGRADE_COIN_START);
    k.f64("WEPON_UPGRADE_RUBY_START", WEPON_UPGRADE_RUBY_START);
    // These two are doubles read at float precision, unlike the neighbouring values.
    k.f32w("WEPON_UPGRADE_COIN_ADD", WEPON_UPGRADE_COIN_ADD);
    k.f32w("WEPON_UPGRADE_RUBY_ADD", WEPON_UPGRADE_RUBY_ADD);
    k.f64("MANA_LV_START", MANA_LV_START);
    k.f64("MANA_LV_ADD", MANA_LV_ADD);
    k.f64("MANA_LV_ADD_S", MANA_LV_ADD_S);
    k.f64("MANA_NEED_FOR_FIRE", MANA_NEED_FOR_FIRE);
    k.f64("EXP_NEXT_LV_START", EXP_NEXT_LV_START);
    k.f64("EXP_NEXT_LV_ADD", EXP_NEXT_LV_ADD);
    k.f64("EXP_GET_STAGE", EXP_GET_STAGE);
    k.f64("EXP_GET_STAGE_S", EXP_GET_STAGE_S);
    k.f64("EXP_GET_STAGE_SS", EXP_GET_STAGE_SS);
    k.f64("EXP_GET_STAGE_SSS", EXP_GET_STAGE_SSS);
    k.f64("EXP_GET_COIN_FROM_EXP_RATE", EXP_GET_COIN_FROM_EXP_RATE);
    k.f64("ENERMY_HP_START", ENERMY_HP_START);
    k.f64("ENERMY_HP_ADD", ENERMY_HP_ADD);
    k.f64("ENERMY_HP_ADD_S", ENERMY_HP_ADD_S);
    k.f64("ENERMY_HP_ADD_SS", ENERMY_HP_ADD_SS);
    k.f64("ENERMY_HP_ADD_SSS", ENERMY_HP_ADD_SSS);
    k.i32("ENRMY_BOSS_SHOW_CNT", ENRMY_BOSS_SHOW_CNT);
    k.f64("ENRMY_BOSS_GET_MANA_RATE", ENRMY_BOSS_GET_MANA_RATE);
    k.f64("ENRMY_BOSS_KILL_MANA_RATE", ENRMY_BOSS_KILL_MANA_RATE);
    k.f64("HELLMODE_REWARD_RATE", HELLMODE_REWARD_RATE);
    k.i32("BOSS_LEVEL_START", BOSS_LEVEL_START);
    k.i32("BOSS_LEVEL_LIMIT", BOSS_LEVEL_LIMIT);
    k.f32("BOSS_LEVEL_ADD", BOSS_LEVEL_ADD);
    k.i32("HERO_LEVEL_START", HERO_LEVEL_START);
    k.i32("HERO_LEVEL_LIMIT", HERO_LEVEL_LIMIT);
    k.f32("HERO_LEVEL_ADD", HERO_LEVEL_ADD);
    k.f32("HERO_TIME_LIMIT", HERO_TIME_LIMIT);
    k.f64("HERO_REWARD_RUBY_START", HERO_REWARD_RUBY_START);
    k.f64("HERO_REWARD_RUBY_ADD", HERO_REWARD_RUBY_ADD);
    k.f64("CRITICAL_ADD", CRITICAL_ADD);
    k.f64("CRITICAL_START", CRITICAL_START);
    k.f64("SKILL_ADD", SKILL_ADD);
    k.f64("SKILL_ADD_NEED_MANA", SKILL_ADD_NEED_MANA);
    k.f64("SKILL_ADD_UPGRADE", SKILL_ADD_UPGRADE);
    // Keys count from 1 while the containers count from 0: index 0 is read from
    // SKILL_1_UPGRADE_START. The container's size sets how many keys the table must provide, so
    // enlarging it requires new rows too.
    for (size_t n = 0; n < SKILL_UPGRADE_START.size(); ++n)
        k.f64("SKILL_" + num(n + 1) + "_UPGRADE_START", SKILL_UPGRADE_START[n]);
    for (size_t n = 0; n < SKILL_POWER_START.size(); ++n)
        k.f64("SKILL_" + num(n + 1) + "_POWER_START", SKILL_POWER_START[n]);
    for (size_t n = 0; n < SKILL_OPEN_PRICE.size(); ++n)
        k.f64("SKILL_" + num(n + 1) + "_OPEN_PRICE", SKILL_OPEN_PRICE[n]);
    for (size_t n = 0; n < SKILL_WEIGHT.size(); ++n)
        k.f64("SKILL_" + num(n + 1) + "_WEIGHT", SKILL_WEIGHT[n]);
    for (size_t n = 0; n < ITEM_OPEN_PRICE.size(); ++n)
        k.f64("ITEM_" + num(n + 1) + "_OPEN_PRICE", ITEM_OPEN_PRICE[n]);
    for (size_t n = 0; n < MAGIC_BOOK_OPEN_PRICE.size(); ++n)
        k.f64("MAGIC_BOOK_" + num(n + 1) + "_OPEN_PRICE", MAGIC_BOOK_OPEN_PRICE[n]);
    // The START container's size also drives the ADD container, so the two must have the same
    // length. The paired and tripled loops below rely on this as well.
    for (size_t n = 0; n < ITEM_EFFECT_START.size(); ++n) {
        k.f64("ITEM_" + num(n + 1) + "_EFFECT_START", ITEM_EFFECT_START[n]);
        k.f64("ITEM_" + num(n + 1) + "_EFFECT_ADD", ITEM_EFFECT_ADD[n]);
    }
    for (size_t n = 0; n < MAGIC_BOOK_EFFECT_START.size(); ++n) {
        k.f64("MAGIC_BOOK_" + num(n + 1) + "_EFFECT_START", MAGIC_BOOK_EFFECT_START[n]);
        k.f64("MAGIC_BOOK_" + num(n + 1) + "_EFFECT_ADD", MAGIC_BOOK_EFFECT_ADD[n]);
    }
    for (size_t n = 0; n < MAGIC_BOOK_POWER_START.size(); ++n) {
        k.f64("MAGIC_BOOK_" + num(n + 1) + "_POWER_START", MAGIC_BOOK_POWER_START[n]);
        k.f64("MAGIC_BOOK_" + num(n + 1) + "_POWER_ADD", MAGIC_BOOK_POWER_ADD[n]);
    }
    k.f64("ITEM_UPGRADE_PRICE", ITEM_UPGRADE_PRICE);
    k.f64("ITEM_UPGRADE_ADD", ITEM_UPGRADE_ADD);
    k.f64("MAGIC_BOOK_UPGRADE_PRICE", MAGIC_BOOK_UPGRADE_PRICE);
    k.f64("MAGIC_BOOK_UPGRADE_ADD", MAGIC_BOOK_UPGRADE_ADD);
    for (size_t n = 0; n < DRAGON_ITEM_OPEN_PRICE.size(); ++n) {
        k.i32("DRAGON_ITEM_" + num(n + 1) + "_OPEN_PRICE", DRAGON_ITEM_OPEN_PRICE[n]);
        k.i32("DRAGON_ITEM_" + num(n + 1) + "_EFFECT_START", DRAGON_ITEM_EFFECT_START[n]);
        k.i32("DRAGON_ITEM_" + num(n + 1) + "_EFFECT_ADD", DRAGON_ITEM_EFFECT_ADD[n]);
    }
    k.i32("DRAGON_ITEM_UPGRADE_PRICE", DRAGON_ITEM_UPGRADE_PRICE);
    k.i32("DRAGON_ITEM_UPGRADE_ADD", DRAGON_ITEM_UPGRADE_ADD);
    for (size_t n = 0; n < HERO_ITEM_OPEN_PRICE.size(); ++n) {
        k.i32("HERO_ITEM_" + num(n + 1) + "_OPEN_PRICE", HERO_ITEM_OPEN_PRICE[n]);
        k.i32("HERO_ITEM_" + num(n + 1) + "_EFFECT_START", HERO_ITEM_EFFECT_START[n]);
        k.i32("HERO_ITEM_" + num(n + 1) + "_EFFECT_ADD", HERO_ITEM_EFFECT_ADD[n]);
    }
    for (size_t n = 0; n < DEVIL_ITEM_OPEN_PRICE.size(); ++n) {
        k.i32("DEVIL_ITEM_" + num(n + 1) + "_OPEN_PRICE", DEVIL_ITEM_OPEN_PRICE[n]);
        k.i32("DEVIL_ITEM_" + num(n + 1) + "_EFFECT_START", DEVIL_ITEM_EFFECT_START[n]);
        k.i32("DEVIL_ITEM_" + num(n + 1) + "_EFFECT_ADD", DEVIL_ITEM_EFFECT_ADD[n]);
    }
    k.f64("HERO_ITEM_UPGRADE_ADD", HERO_ITEM_UPGRADE_ADD);
    k.f64("HERO_ITEM_UPGRADE_ADD_NEW", HERO_ITEM_UPGRADE_ADD_NEW);
    k.f64("DEVIL_ITEM_UPGRADE_ADD", DEVIL_ITEM_UPGRADE_ADD);
    k.f64("COIN_GET_RATE_FROM_TREASURE", COIN_GET_RATE_FROM_TREASURE);
    k.i32("ARENA_LEVEL_START", ARENA_LEVEL_START);
    k.i32("ARENA_LEVEL_LIMIT", ARENA_LEVEL_LIMIT);
    k.f32("ARENA_LEVEL_ADD", ARENA_LEVEL_ADD);
    k.f32("ARENA_TIME_LIMIT", ARENA_TIME_LIMIT);
    k.f64("ARENA_REWARD_RUBY_START", ARENA_REWARD_RUBY_START);
    k.f64("ARENA_REWARD_RUBY_ADD", ARENA_REWARD_RUBY_ADD);
    k.f64("BOSS_REWARD_RUBY_START", BOSS_REWARD_RUBY_START);
    k.f64("BOSS_REWARD_RUBY_ADD", BOSS_REWARD_RUBY_ADD);
    k.f32("BOSS_TIME_LIMIT", BOSS_TIME_LIMIT);
    k.f64("INFO_LV_UP_RUBY_START", INFO_LV_UP_RUBY_START);
    k.f64("INFO_LV_UP_RUBY_ADD", INFO_LV_UP_RUBY_ADD);
    for (size_t n = 0; n < ACHIEVEMENT_DATA.size(); ++n)
        k.f64("ACHIEVEMENT_DATA_" + num(n + 1), ACHIEVEMENT_DATA[n]);
    k.f64("ACHIEVEMENT_REWARD_RUBY", ACHIEVEMENT_REWARD_RUBY);
    k.f64("ACHIEVEMENT_NEXT_ADD", ACHIEVEMENT_NEXT_ADD);
    k.f32("AD_LIMIT_TIME", AD_LIMIT_TIME);
    k.i32("RANDOM_RUBY_START", RANDOM_RUBY_START);
    k.i32("RANDOM_RUBY_ADD", RANDOM_RUBY_ADD);

    // Parses in list order and writes directly into the members, with no rollback if a later entry
    // fails.
    for (const KeyEntry& e : k.list()) {
        const auto it = m_data.find(e.key);
        if (it == m_data.end()) return fail(e.key, 0, "Level/level: key \"" + e.key + "\" is missing");
        const int line = lineOf[e.key];
        if (!parseInto(e, it->second))
            return fail(e.key, line,
                        "Level/level line " + num(line) + ": key \"" + e.key + "\" needs " +
                            kindName(e.kind) + ", found \"" + it->second + "\"");
    }

    // The side modes' try refill divides by these whole seconds.
    for (auto [key, value] : {std::pair<const char*, float>{"ARENA_TIME_LIMIT", ARENA_TIME_LIMIT},
                              std::pair<const char*, float>{"BOSS_TIME_LIMIT", BOSS_TIME_LIMIT}}) {
        // A value such as 0.5 would be cut to 0 whole seconds and become a zero divisor. The
        // negated test also rejects NaN, which "value < 1.0f" would let through.
        if (!(value >= 1.0f)) {
            const int line = lineOf[key];
            return fail(key, line,
                        "Level/level line " + num(line) + ": key \"" + key +
                            "\" must be at least 1 second, found \"" +
                            m_data.find(std::string_view(key))->second + "\"");
        }
    }

    // Runs after parsing and the range check, so the table's own limits must still be valid even
    // when 15 replaces them.
    if (DEF_TEST_AD_SHORT) {
        ARENA_TIME_LIMIT = 15;
        BOSS_TIME_LIMIT = 15;
    }
    return std::nullopt;
}
