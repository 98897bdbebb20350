// A saved record can be edited by hand and imported, so every number in it may hold any value. For a table
// of damaged records this runs every balance formula, every record accessor and the time catch-up; under
// the sanitizer build any undefined behaviour (signed overflow, bad conversions, out-of-bounds reads) stops
// the test. The results themselves may be any number.

#include "BalanceFixture.h"

#include "balance/MoneyManager.h"
#include "data/GameDataLayout.h"
#include "engine/core/KeyValueStore.h"
#include "i18n/I18NManager.h"

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Calls f(desc, address) for every numeric field of the record.
template <class F> void forEachNumber(GameData& r, F&& f) {
    // The position in the layout identifies both the description and the address of a field.
    // String fields are passed over, so a callback may treat the address as a number of the
    // described type.
    const auto layout = gameDataLayout();
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].type != FieldType::String) f(layout[i], fieldAddress(r, i));
}

// Stores v in the field at p, which must really have the type d describes. Values are clamped
// before the cast, because converting an out-of-range double to an integer is undefined and would
// stop the test in this helper instead of in the code under test. NaN is handled first, since it
// fails both range comparisons and would reach the cast. For example, 1e308 becomes INT_MAX in a
// 32-bit field and NaN becomes 0.
void setField(const FieldDesc& d, void* p, double v) {
    switch (d.type) {
    case FieldType::Int32:
        *static_cast<int32_t*>(p) = std::isnan(v)          ? 0
                                    : v >= double(INT_MAX) ? INT_MAX
                                    : v <= double(INT_MIN) ? INT_MIN
                                                           : static_cast<int32_t>(v);
        break;
    // The largest 64-bit integer has no exact double, so the limits sit slightly inside the range
    // at 9.2e18. Anything beyond them goes to the extreme value: -1e19 becomes the minimum.
    case FieldType::Int64:
        *static_cast<int64_t*>(p) = std::isnan(v)  ? 0
                                    : v >= 9.2e18  ? std::numeric_limits<int64_t>::max()
                                    : v <= -9.2e18 ? std::numeric_limits<int64_t>::min()
                                                   : static_cast<int64_t>(v);
        break;
    // NaN stays NaN here, and a magnitude above the largest float becomes an infinity of the same
    // sign, so 1e308 is stored as plus infinity.
    case FieldType::Single:
        *static_cast<float*>(p) = std::isnan(v) ? std::numeric_limits<float>::quiet_NaN()
                                  : std::fabs(v) > std::numeric_limits<float>::max()
                                      ? static_cast<float>(v > 0 ? kInf : -kInf)
                                      : static_cast<float>(v);
        break;
    case FieldType::Double: *static_cast<double*>(p) = v; break;
    case FieldType::String: break;
    }
}

// Separates the two groups that allInts and allFloats damage. A string type would count as not an
// integer, but forEachNumber does not pass any on.
bool isInteger(FieldType t) {
    return t == FieldType::Int32 || t == FieldType::Int64;
}

// Every integer field (32- and 64-bit) set to v, the floating fields left as a new player has them.
std::function<void(GameData&)> allInts(double v) {
    // The returned function runs later, in SetUp, so it keeps its own copy of v.
    return [v](GameData& r) {
        forEachNumber(r, [v](const FieldDesc& d, void* p) {
            if (isInteger(d.type)) setField(d, p, v);
        });
    };
}

// Every floating field set to v, the integers left as a new player has them.
std::function<void(GameData&)> allFloats(double v) {
    return [v](GameData& r) {
        forEachNumber(r, [v](const FieldDesc& d, void* p) {
            if (!isInteger(d.type)) setField(d, p, v);
        });
    };
}

// Fields whose name starts with one of the prefixes set to v, every other number zero.
std::function<void(GameData&)> onlyNamed(std::vector<std::string> prefixes, double v) {
    return [prefixes, v](GameData& r) {
        // Capturing by reference is fine for this inner function because it is used up before the
        // outer call returns.
        forEachNumber(r, [&](const FieldDesc& d, void* p) {
            bool hit = false;
            for (const std::string& prefix : prefixes) hit = hit || d.name.starts_with(prefix);
            // Fields without a matching prefix are overwritten with zero, so nothing of a new
            // player's numbers remains. This isolates the named group, unlike allInts and
            // allFloats.
            setField(d, p, hit ? v : 0);
        });
    };
}

// Every number set to v (integers clamped to their range).
std::function<void(GameData&)> everything(double v) {
    return [v](GameData& r) { forEachNumber(r, [v](const FieldDesc& d, void* p) { setField(d, p, v); }); };
}

// Skill levels at the top of the range while a power-open state adds its skill levels.
std::function<void(GameData&)> powerOpenAtTopLevels(int32_t state) {
    return [state](GameData& r) {
        // This must run first, because it writes to every numeric field and would wipe out the
        // state, time and hero item levels set below.
        onlyNamed({"lv"}, INT_MAX)(r);
        for (int32_t& lv : r.lvHeroItem) lv = 0; // no hero item levels, so the sum stays near the top
        r.heroState = state;
        r.timeOpenPowerFire = 10;
    };
}

// One way of damaging a record. The name also becomes part of the test name, so it must be unique
// and consist of letters, digits or underscores.
struct Damage {
    const char* name;
    std::function<void(GameData&)> apply;
};

// Found by googletest when it prints a parameter, so a failure shows the name instead of the raw
// bytes of the struct.
void PrintTo(const Damage& damage, std::ostream* os) {
    *os << damage.name;
}

const std::vector<Damage>& damages() {
    // Built once and then shared. The integer cases aim at arithmetic that overflows near the
    // limits, such as negating INT_MIN or adding to INT_MAX. IntsMax puts only the 32-bit limit
    // into 64-bit fields; Int64Extremes and the two Everything cases drive those to their own
    // limits. The prefix cases keep other numbers at zero, so that one group's extremes are not
    // masked by another's.
    static const std::vector<Damage> kDamages = {
        {"IntsMax", allInts(INT_MAX)},
        {"IntsMin", allInts(INT_MIN)},
        {"IntsMinusOne", allInts(-1)},
        {"IntsMinPlusOne", allInts(INT_MIN + 1.0)},
        {"Int64Extremes", allInts(-1e19)},
        {"FloatsNaN", allFloats(kNaN)},
        {"FloatsPlusInf", allFloats(kInf)},
        {"FloatsMinusInf", allFloats(-kInf)},
        {"FloatsHuge", allFloats(1e308)},
        {"FloatsHugeNegative", allFloats(-1e308)},
        {"EverythingMax", everything(1e308)},
        {"EverythingMin", everything(-1e308)},
        {"LevelsMaxRestZero", onlyNamed({"lv"}, INT_MAX)},
        {"LevelsMinRestZero", onlyNamed({"lv"}, INT_MIN)},
        {"StagesMin", onlyNamed({"stage", "arena", "boss", "hero"}, INT_MIN)},
        {"StagesMax", onlyNamed({"stage", "arena", "boss", "hero"}, INT_MAX)},
        {"CountsMax", onlyNamed({"devilStone", "winCnt", "tryCnt", "heroMax", "skillOpen"}, INT_MAX)},
        {"DevilEffectsMax", onlyNamed({"devil", "heroState", "timeOpenPower"}, INT_MAX)},
        {"DevilEffectsMin", onlyNamed({"devil", "heroState", "timeOpenPower"}, INT_MIN)},
        {"PowerOpen1AtTopLevels", powerOpenAtTopLevels(GameDef::HeroStateType_PowerOpen1)},
        {"PowerOpen2AtTopLevels", powerOpenAtTopLevels(GameDef::HeroStateType_PowerOpen2)},
        {"TimersNegative", onlyNamed({"time", "magicBookTime", "tryCnt"}, -1e9)},
    };
    return kDamages;
}

// Values the level and stage arguments take in the game: any stored int, so both ends, the break levels
// and stages and their neighbours.
constexpr int kLevels[] = {INT_MIN, INT_MIN + 1, -10,    -1,           0,           1,      2,    7,
                           26,      27,          52,     53,           3850,        3851,   9000, 9001,
                           25200,   25201,       220001, INT_MAX - 10, INT_MAX - 1, INT_MAX};

// Indices over the valid range of a run of `size` and a few outside it.
std::vector<int> indices(int size) {
    // For a size of 3 this gives INT_MIN, -1, 3, 4 and INT_MAX, followed by 0, 1 and 2.
    std::vector<int> out = {INT_MIN, -1, size, size + 1, INT_MAX};
    for (int i = 0; i < size; ++i) out.push_back(i);
    return out;
}

// A collection screen reporting more sets than exist, all complete.
struct AllComplete : DevilStoneCollectionSource {
    // Far more lines than the 12 used in the bonus tests, so line indices beyond the known sets
    // reach the bonus code too.
    int collectionLineCount() const override { return 40; }
    bool isCollectionLineComplete(int) const override { return true; }
};

// Runs each test once per entry of damages(). The three run functions hold the actual calls, and
// the tests below combine them with game modes, collection sources and time spans.
class DamagedRecordTest : public BalanceTest, public ::testing::WithParamInterface<Damage> {
protected:
    // The base fixture is set up first, and then its record is replaced by a new player's record
    // with the damage applied.
    void SetUp() override {
        BalanceTest::SetUp();
        GameData damaged;
        GetParam().apply(damaged);
        // A refused record is a fatal failure, and googletest then skips the test body, so no test
        // runs on an undamaged record by mistake.
        ASSERT_TRUE(DataManager::setCur(damaged));
    }

    void runLevelManager();
    void runMoneyManager();
    void runDataManager();

    // Keeps the results alive so nothing is optimised away.
    double m_sink = 0;
    std::size_t m_textSink = 0;
};

// Calls the formulas with extreme arguments and then those that read the record, adding the
// results into one double. The sum may well end up infinite or NaN, which is harmless because only
// the act of computing matters here. The exception is the tier draw at the end, whose range is
// checked.
void DamagedRecordTest::runLevelManager() {
    const LevelManager& m = lm();
    double s = 0;
    // Levels are combined with the indices of each table, because a price or power may go wrong
    // only for a certain pair, such as a valid item at INT_MAX.
    for (int lv : kLevels) {
        s += m.getPowerByLv(lv) + m.getManaByLv(lv) + m.getNextExp(lv) + m.getWeaponPowerByLv(lv) +
             m.getWeaponManaByLv(lv) + m.getWeaponUpgradeNeedCoinByLv(lv) +
             m.getWeaponUpgradeNeedRubyByLv(lv) + m.getWeaponAddDamage(lv) + m.getExpByStage(lv) +
             m.getCoinByStage(lv) + m.getCoinByTreasure(lv) + m.getEnermyHP(lv) + m.getEnermyNorHP(lv) +
             m.getArenaHP(lv) + m.getDragonHP(lv) + m.getHeroHP(lv) + LevelManager::getEnermyNorHPFactor(lv) +
             m.getItemUpgradePrice(lv) + m.getMagicBookUpgradePrice(lv) + m.getDragonItemUpgradePrice(lv);
        // Each run of indices matches the size of the table behind the getters, so both ends and
        // the first positions outside are covered.
        for (int t : indices(GameDef::DEF_SKILL_SIZE))
            s += m.getSkillUpgradePrice(t, lv) + m.getSkillPower(t, lv) + m.getMPBySkill(t, lv);
        for (int i : indices(GameDef::DEF_ACHIEVEMNET_MAX)) s += m.getAchievemnetMax(i, lv);
        for (int i : indices(GameDef::DEF_ITEM_SIZE)) s += m.getItemAddDamage(i, lv);
        for (int i : indices(GameDef::DEF_MAGIC_BOOK_SIZE))
            s += m.getMagicBookPower(i, lv) + m.getMagicBookEffect(i, lv);
        for (int i : indices(GameDef::DEF_ARENA_SHOP_MAX))
            s += m.getHeroItemUpgradePrice(i, lv) + m.getHeroItemUpgradePriceNew(i, lv);
        for (int i : indices(GameDef::DEF_DEVIL_SHOP_MAX)) s += m.getDevilItemUpgradePrice(i, lv);
    }
    for (int t : indices(GameDef::DEF_SKILL_SIZE))
        s += m.getSkillStart(t) + m.getMPBySkill(t) + m.getSkillOpenPrice(t);
    for (int t : indices(GameDef::MissileType_Max)) {
        s += m.getMissileDamage(t) + m.getMissileSpeed(t) + m.getMissileAttackRange(t) +
             m.getMissileTailMin(t) + m.getMissileTailMax(t) + m.getMissileTailTime(t) +
             m.getMissileDamageTimeMax(t) + m.getMissileDamageTimeTerm(t) + m.getMissileLifeTime(t);
    }
    // The extra one puts GameType_Max itself among the regular indices.
    for (int g : indices(GameDef::GameType_Max + 1))
        s += m.getRubyByTreasure(g, 0) + m.getRubySpentByRetry(g);
    for (int i : indices(GameDef::DEF_ITEM_SIZE)) s += m.getItemOpenPrice(i);
    for (int i : indices(GameDef::DEF_MAGIC_BOOK_SIZE))
        s += m.getMagicBookOpenPrice(i) + m.getMagicBookFrieTerm(i);
    for (int i : indices(GameDef::DEF_DRAGON_STONE_MAX)) s += m.getDragonItemOpenPrice(i);
    for (int i : indices(GameDef::DEF_ARENA_SHOP_MAX)) s += m.getHeroItemOpenPrice(i);
    for (int i : indices(GameDef::DEF_DEVIL_SHOP_MAX)) s += m.getDevilItemOpenPrice(i);
    // One common run of 0 to 15 serves these five lookups, with the usual outside values added.
    for (int i : indices(16)) {
        s += m.getDevilStoneDataByType(i) + LevelManager::getDevilStoneSetEffectType(i) +
             LevelManager::getDevilStoneSetEffectData(i) + LevelManager::getOpenPowerSkill1Data(i) +
             LevelManager::getOpenPowerSkill2Data(i) + LevelManager::getDevilStoneTypeCnt(i);
    }
    // From here on the getters take no arguments and work purely from the damaged record, the
    // tables and the collection source.
    s += m.getTotalPower() + m.getManaTotal() + m.getRandomCoinByLv();
    s += m.getItemAddPower() + m.getItemAddMana() + m.getItemAddPowerRate() + m.getItemAddManaRate() +
         m.getItemAddCriticalDamage() + m.getItemAddCriticalRate() + m.getItemAddMagicDefense() +
         m.getItemAddGetGold() + m.getItemAddGetRuby() + m.getItemAddExp();
    s += m.getMagicBookAddPower() + m.getMagicBookAddSkillPower() + m.getMagicBookAddMana() +
         m.getMagicBookAddExp() + m.getMagicBookAddGold();
    s += m.getDragonItemAddPower() + m.getDragonItemAddMana() + m.getDragonItemAddCriticalDamage() +
         m.getDragonItemAddCriticalRate() + m.getDragonItemAddGetGold() + m.getDragonItemAddGetRuby();
    s += m.getHeroItemAddPower() + m.getHeroItemAddMana() + m.getHeroItemAddSkillDamage() +
         m.getHeroItemAddCriticalDamage() + m.getHeroItemAddSkillNeedMana() + m.getHeroItemAddCriticalRate() +
         m.getHeroItemAddSkillLevelUp();
    s += m.getDevilShopAddDevilModeTime() + m.getDevilShopAddDevilModeRate() + m.getDevilShopAddCoinRate() +
         m.getDevilShopAddRuby() + m.getDevilShopAddMagicBookPower();
    s += m.getDevilStoneAddPower() + m.getDevilStoneAddCriticalDamage() + m.getDevilStoneAddGold() +
         m.getDevilStoneAddExp() + m.getDevilStoneAddRuby() + m.getDevilStoneAddRevengePower() +
         m.getDevilStoneAddDragonStone() + m.getDevilStoneAddSkill() + m.getDevilStoneAddDevilPowerTime() +
         m.getDevilStoneAddDevilPowerRate() + m.getDevilStoneAddCriticalRate();
    s += m.getTitleAddDragonStone() + m.getTitleAddGetGold() + m.getTitleAddExp() +
         m.getTitleAddRevengePower();
    s += m.getBossNickName() + m.getSoulNickName() + m.getManaNickName();
    // Tier draws with the bounds a record can feed them (stage and boss counts) and any rate.
    const int32_t bounds[] = {INT_MIN, -1, 0, 1, 2, 20, 21, INT_MAX};
    // Zero, negative, NaN and infinite rates give no sensible weights, yet the drawn tier must
    // still respect its bounds.
    const float rates[] = {0.0f,
                           0.5f,
                           1.0f,
                           2.0f,
                           -1.0f,
                           std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    // Eight lower bounds, eight upper bounds and seven rates make 448 draws, reversed pairs
    // included.
    for (int32_t lo : bounds)
        for (int32_t hi : bounds)
            for (float rate : rates) {
                const int32_t tier = LevelManager::getStoneTypeByAddRate(lo, hi, rate);
                // A lower bound below 1 counts as tier 1; a non-empty range keeps the tier inside it.
                const int32_t low = lo < 1 ? 1 : lo;
                // For -1 and 20 the tier must lie between 1 and 20. A pair such as 21 and 2 is an
                // empty range, so it is only called and not checked.
                if (low <= hi) {
                    EXPECT_GE(tier, low) << lo << ".." << hi << " rate " << rate;
                    EXPECT_LE(tier, hi) << lo << ".." << hi << " rate " << rate;
                }
                s += tier;
            }
    m_sink += s;
}

// Formats extreme amounts with valid and invalid type numbers in two languages. Only the text
// lengths are added up, as the wording is not tested here.
void DamagedRecordTest::runMoneyManager() {
    MoneyManager money;
    // The last value is the smallest positive double, and 999.95 sits just below a thousand, where
    // rounding can carry into another digit.
    const double amounts[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0, -0.0, 0.5, 999.95, 1e15, 4.9e-324};
    for (I18NManager::LanguageType lang : {I18NManager::Korean, I18NManager::English}) {
        // The language is a shared static setting, so it must be chosen before formatting and is
        // put back to None at the end, otherwise it would carry over into later tests.
        I18NManager::currentLanguage = lang;
        for (double a : amounts)
            for (int type : {INT_MIN, -1, 0, 1, 2, 3, 4, INT_MAX})
                m_textSink += money.getMoney(a, type).size();
    }
    // Amounts the game computes from the record.
    const LevelManager& m = lm();
    m_textSink += money.getMoney(m.getTotalPower(), MoneyManager::MoneyType_One).size();
    m_textSink += money.getMoney(m.getCoinByStage(rec().stageCur), MoneyManager::MoneyType_Two).size();
    I18NManager::currentLanguage = I18NManager::None;
}

// Drives the indexed getters and setters of the record over valid and invalid positions. The three
// helpers below differ only in the value type and in whether a second index is needed.
void DamagedRecordTest::runDataManager() {
    DataManager& d = m_data;
    // INT_MAX comes last on purpose: it is the value that stays in valid slots, and the accessor
    // test reads it back afterwards.
    const std::vector<int> values = {INT_MIN, -1, 0, 1, INT_MAX};
    const float floats[] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                            -1.0f, 0.0f, std::numeric_limits<float>::max()};
    double s = 0;
    // Reads first, so that the damaged value itself passes through the getter, then writes each
    // test value and reads again. Invalid indices take the same path and must be harmless in both
    // directions.
    auto intPair = [&](auto get, auto set, int size) {
        for (int i : indices(size)) {
            s += get(i);
            for (int v : values) set(i, v);
            s += get(i);
        }
    };
    auto floatPair = [&](auto get, auto set, int size) {
        for (int i : indices(size)) {
            s += get(i);
            for (float v : floats) set(i, v);
            s += get(i);
        }
    };
    // The second index picks one of three effects of a stone and gets outside values as well, so
    // valid and invalid positions meet in all combinations.
    auto effectPair = [&](auto get, auto set, int size) {
        for (int i : indices(size))
            for (int num : indices(3)) {
                s += get(i, num);
                for (int v : values) set(i, num, v);
                s += get(i, num);
            }
    };
// A member function name cannot be passed as a plain argument, so these wrap each one in a generic
// lambda. The first form captures the manager object by reference, the second needs no object.
// Both are undefined again after their last use.
#define MV_MEMBER(name) [&](auto... a) { return d.name(a...); }
#define MV_STATIC(name) [](auto... a) { return DataManager::name(a...); }
    intPair(MV_MEMBER(getSkillLv), MV_MEMBER(setSkillLv), GameDef::DEF_SKILL_SIZE);
    intPair(MV_MEMBER(getItemLv), MV_MEMBER(setItemLv), GameDef::DEF_ITEM_SIZE);
    intPair(MV_MEMBER(getMagicBookLv), MV_MEMBER(setMagicBookLv), GameDef::DEF_MAGIC_BOOK_SIZE);
    intPair(MV_MEMBER(getDragonItemLv), MV_MEMBER(setDragonItemLv), GameDef::DEF_DRAGON_STONE_MAX);
    intPair(MV_MEMBER(getHeroItemLv), MV_MEMBER(setHeroItemLv), GameDef::DEF_ARENA_SHOP_MAX);
    intPair(MV_MEMBER(getDevilItemLv), MV_MEMBER(setDevilItemLv), GameDef::DEF_DEVIL_SHOP_MAX);
    floatPair(MV_MEMBER(getHeroLimitTime), MV_MEMBER(setHeroLimitTime), GameDef::DEF_HERO_SIZE);
    intPair(MV_MEMBER(getAchievemnetLv), MV_MEMBER(setAchievemnetLv), GameDef::DEF_ACHIEVEMNET_MAX);
    for (int i : indices(GameDef::DEF_ACHIEVEMNET_MAX)) {
        s += d.getAchievemnetData(i);
        // Achievement data is a double, so it gets its own list with NaN, infinities and values
        // far beyond the float range.
        for (double v : {kNaN, -kInf, kInf, -1e308, 1e308}) d.setAchievemnetData(i, v);
        s += d.getAchievemnetData(i);
    }
    intPair(MV_STATIC(getStoneType), MV_STATIC(setStoneType), 3);
    intPair(MV_STATIC(getStoneGrade), MV_STATIC(setStoneGrade), 3);
    floatPair(MV_STATIC(getStonePower), MV_STATIC(setStonePower), 3);
    floatPair(MV_STATIC(getStoneMana), MV_STATIC(setStoneMana), 3);
    floatPair(MV_STATIC(getStoneCritical), MV_STATIC(setStoneCritical), 3);
    intPair(MV_STATIC(getSoulType), MV_STATIC(setSoulType), 3);
    intPair(MV_STATIC(getSoulGrade), MV_STATIC(setSoulGrade), 3);
    floatPair(MV_STATIC(getSoulCoin), MV_STATIC(setSoulCoin), 3);
    floatPair(MV_STATIC(getSoulRuby), MV_STATIC(setSoulRuby), 3);
    floatPair(MV_STATIC(getSoulLv), MV_STATIC(setSoulLv), 3);
    intPair(MV_STATIC(getManaType), MV_STATIC(setManaType), 2);
    intPair(MV_STATIC(getManaGrade), MV_STATIC(setManaGrade), 2);
    floatPair(MV_STATIC(getManaMana), MV_STATIC(setManaMana), 2);
    intPair(MV_STATIC(getDevilType), MV_STATIC(setDevilType), 3);
    intPair(MV_STATIC(getDevilGrade), MV_STATIC(setDevilGrade), 3);
    effectPair(MV_STATIC(getDevilEffectType), MV_STATIC(setDevilEffectType), 3);
    effectPair(MV_STATIC(getDevilEffectData), MV_STATIC(setDevilEffectData), 3);
    // Saved stones have 75 slots and boxed stones 50. A change of either size must be repeated
    // here, or the end of the array is no longer tested.
    intPair(MV_STATIC(getDevilSaveType), MV_STATIC(setDevilSaveType), 75);
    intPair(MV_STATIC(getDevilSaveGrade), MV_STATIC(setDevilSaveGrade), 75);
    effectPair(MV_STATIC(getDevilSaveEffectType), MV_STATIC(setDevilSaveEffectType), 75);
    effectPair(MV_STATIC(getDevilSaveEffectData), MV_STATIC(setDevilSaveEffectData), 75);
    intPair(MV_STATIC(getDevilBoxType), MV_STATIC(setDevilBoxType), 50);
    intPair(MV_STATIC(getDevilBoxGrade), MV_STATIC(setDevilBoxGrade), 50);
    effectPair(MV_STATIC(getDevilBoxEffectType), MV_STATIC(setDevilBoxEffectType), 50);
    effectPair(MV_STATIC(getDevilBoxEffectData), MV_STATIC(setDevilBoxEffectData), 50);
#undef MV_MEMBER
#undef MV_STATIC
    m_sink += s;
}

// Runs the formulas four times for each damaged record: in both game modes, each time without a
// collection source and with one where all lines are finished. A null source is therefore a
// supported state.
TEST_P(DamagedRecordTest, FormulasRunInBothModesAndWithEveryCollectionSet) {
    const AllComplete sets;
    for (GameDef::GameMode mode : {GameDef::GameMode_Normal, GameDef::GameMode_Hell}) {
        m_mode.mode = mode;
        LevelManager::setCollectionSource(nullptr);
        runLevelManager();
        LevelManager::setCollectionSource(&sets);
        runLevelManager();
    }
    ::testing::Test::RecordProperty("sink", std::to_string(m_sink)); // the values themselves may be anything
}

TEST_P(DamagedRecordTest, AmountsFormat) {
    runMoneyManager();
    // Only shows that some text was produced. The real check is that formatting came through
    // without undefined behaviour.
    EXPECT_GT(m_textSink, 0u);
}

TEST_P(DamagedRecordTest, AccessorsReadAndWriteEveryIndex) {
    runDataManager();
    // The writes land in the current record: the last value written to a valid slot reads back.
    EXPECT_EQ(m_data.getSkillLv(0), INT_MAX);
    // The last box slot and its last effect, to show that the writes reach the very end of the
    // array.
    EXPECT_EQ(DataManager::getDevilBoxEffectData(49, 2), INT_MAX);
    // This index is one past the end and was written to as well, but it still reads as zero.
    EXPECT_EQ(m_data.getSkillLv(GameDef::DEF_SKILL_SIZE), 0);
}

TEST_P(DamagedRecordTest, CatchUpWithAnySpan) {
    engine::ScopedTestPrefs prefs;
    // Kept as a copy because the catch-up changes the current record. Each span starts again from
    // the same damage instead of the result of the previous one.
    const GameData damaged = rec();
    for (double span : {0.0, 1.0, 1e9, -1e9, kNaN, kInf, -kInf, 1e308}) {
        ASSERT_TRUE(DataManager::setCur(damaged));
        GameManager::setTimePassAll(span);
        // The try counts never leave the range a refill can produce from where they started.
        if (damaged.tryCntBoss < LevelManager::DEF_TRYCNT_BOSS * 2) {
            // A starting count already at or above the limit, such as INT_MAX, is left out by the
            // condition, since the bound would not describe it.
            EXPECT_LE(rec().tryCntBoss, LevelManager::DEF_TRYCNT_BOSS * 2) << span;
        }
        // The catch-up leaves new numbers behind, so the formulas must also cope with the record
        // as it stands afterwards.
        runLevelManager();
    }
}

INSTANTIATE_TEST_SUITE_P(Damaged, DamagedRecordTest, ::testing::ValuesIn(damages()),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // Uses the damage name as the suffix instead of a number, giving
                             // names like Damaged/DamagedRecordTest.AmountsFormat/IntsMax.
                             return std::string(info.param.name);
                         });

} // namespace

namespace {

// The fixed-table setters take any index: the ones outside a table change nothing.
TEST_F(BalanceTest, FixedTableSettersIgnoreIndicesOutsideTheirTable) {
    LevelManager& m = lm();
    // Taken before the setters run, for comparison at the end. Each table is represented by one of
    // its two bounds.
    const auto stoneMin = m.STONE_MIN;
    const auto manaMax = m.MANA_MAX;
    const auto soulMin = m.SOUL_MIN;
    const auto bossNickMax = m.BOSS_NICK_MAX;
    const auto soulNickMin = m.SOUL_NICK_MIN;
    const auto manaNickMax = m.MANA_NICK_MAX;
    for (int i : {INT_MIN, -1, GameDef::DEF_BOSS_NICK_SIZE, GameDef::DEF_BOSS_SIZE, INT_MAX}) {
        // The nickname tables end at this index, but it can still be a valid position in the
        // stone, mana and soul tables, where a write would be a legitimate change.
        if (i != GameDef::DEF_BOSS_NICK_SIZE) {
            m.setStoneData(i, 1, 2);
            m.setManaData(i, 1, 2);
            m.setSoulData(i, 1, 2);
        }
        m.setBossNickData(i, 1, 2);
        m.setSoulNickData(i, 1, 2);
        m.setManaNickData(i, 1, 2);
    }
    EXPECT_EQ(m.STONE_MIN, stoneMin);
    EXPECT_EQ(m.MANA_MAX, manaMax);
    EXPECT_EQ(m.SOUL_MIN, soulMin);
    EXPECT_EQ(m.BOSS_NICK_MAX, bossNickMax);
    EXPECT_EQ(m.SOUL_NICK_MIN, soulNickMin);
    EXPECT_EQ(m.MANA_NICK_MAX, manaNickMax);
}

} // namespace
