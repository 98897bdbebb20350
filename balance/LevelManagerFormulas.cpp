/*
 * Turns the player's saved record and the balance constants into the figures the game plays with:
 * power, mana, damage, enemy hit points, rewards, shop prices and missile settings. Formulas read
 * the record at call time through rec() and hold no results, so a changed level shows in the next
 * call. Growth goes through curve(), which multiplies a start value by one factor per level band
 * with saturating steps. Small getters turn one item, book, stone or title into a bonus, and
 * getTotalPower, getManaTotal and getSkillPower gather those bonuses, with getMissileDamage
 * building on top. Hell mode and collection bonuses depend on sources held in static pointers, and
 * a missing source counts as no bonus. A few getters draw random numbers, so two calls can differ.
 */
#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"

#include "data/DataManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

// The record's field table writes the try counts as numbers; they are the refill counts here.
static_assert(LevelManager::DEF_TRYCNT_ARENA == 3 && LevelManager::DEF_TRYCNT_BOSS == 2,
              "update tryCntArena and tryCntBoss in GameDataFields.h");

namespace {

// Player levels at which a growth factor changes. getMPBySkill uses the differences between
// neighbours as exponents, so the six values have to stay in ascending order.
constexpr int B1 = LevelManager::changeBalanceLv;
constexpr int B2 = LevelManager::changeBalanceLv2;
constexpr int B3 = LevelManager::changeBalanceLv3;
constexpr int B4 = LevelManager::changeBalanceLv4;
constexpr int B5 = LevelManager::changeBalanceLv5;
constexpr int B6 = LevelManager::changeBalanceLv6;
// The stage at which experience and normal enemy hit points change factor. The formulas use S -
// 2700 and 80000 - S as step counts, so it has to lie between 2700 and 80000.
constexpr int S = LevelManager::changeBalanceStage;
// These two limits cap the slot indexes that getDevilStoneTypeCnt reads, whatever counts the
// record claims.
constexpr int kDevilBoxSlots = 50;
constexpr int kDevilSaveSlots = 75;

// Asks the first live LevelManager, like every caller of the formulas does.
class LiveTotalPower : public TotalPowerSource {
public:
    double totalPower() const override {
        // The manager is looked up on each call and not stored, so this object stays usable when
        // managers come and go. With none alive the power is 0.
        const LevelManager* level = LevelManager::instance();
        return level ? level->getTotalPower() : 0;
    }
};

const GameData& rec() {
    return DataManager::cur();
}

// Bounds-checked table read: an index outside the table gives 0, negative ones included. The
// element type is kept, so the 32-bit price getters stay in integers.
template <class Array> auto at(const Array& a, int i) -> typename Array::value_type {
    return (i >= 0 && static_cast<size_t>(i) < a.size()) ? a[static_cast<size_t>(i)] : 0;
}

// The same guard for the plain arrays of the record. An index outside the array reads as level 0,
// which matters for getMissileDamage, where the missile type itself serves as the skill index.
template <class T, size_t N> int levelAt(const T (&arr)[N], int i) {
    return (i >= 0 && static_cast<size_t>(i) < N) ? arr[i] : 0;
}

// The stage whose hit points a side fight of this difficulty has. A difficulty past the largest stage
// number is the largest stage (its hit points sit at the top of the range), never the wrapped negative
// number a plain conversion gives, which would field units without hit points.
int32_t sideModeStage(double level) {
    if (!(level < 2147483647.0)) return std::numeric_limits<int32_t>::max(); // also NaN
    return toInt32(level);
}

// START + ADD * (lv - 1) for an opened level, else 0. The point-shop arrays hold 32-bit integers and wrap
// like them.
double linI(int32_t start, int32_t add, int lv) {
    if (lv <= 0) return 0;
    // Computed in unsigned arithmetic because overflow wraps there, while signed overflow is
    // undefined behaviour. With start 10, add 5 and level 3 the result is 10 + 5 * 2 = 20.
    const uint32_t v =
        static_cast<uint32_t>(start) + static_cast<uint32_t>(add) * static_cast<uint32_t>(lv - 1);
    return static_cast<int32_t>(v);
}
// Floating-point twin of linI. Level 1 gives exactly the start value and an unopened level gives
// 0: start 2, add 0.5, level 4 makes 3.5.
double linD(double start, double add, int lv) {
    return lv > 0 ? start + add * (lv - 1) : 0;
}
// Compound version of linD: start 100, add 1.1, level 3 makes 100 * 1.1 * 1.1 = 121. Without the
// level check an unopened item would yield start / add instead of 0.
double expD(double start, double add, int lv) {
    return lv > 0 ? mulSat(start, powSat(add, lv - 1)) : 0;
}

// start * a^n * b^m ..., every step kept finite.
double curve(double start, std::initializer_list<std::pair<double, int32_t>> steps) {
    // Each pair is a factor and the number of levels spent in its band, so bands join without a
    // jump. For example start 100 with {1.1, 2} and {1.2, 1} gives 100 * 1.21 * 1.2 = 145.2.
    double v = start;
    for (const auto& [factor, n] : steps) v = mulSat(v, powSat(factor, n));
    return v;
}

// The "uniform float times ten million, as an integer" draw the rolls share.
int32_t drawTenMillion() {
    // Callers reduce the draw with %, which keeps the sign in C++, so they count on a value that
    // is not negative. Each call uses up one random number.
    return toInt32(engine::Random::value() * 10000000.0f);
}

// Double read of a 32-bit float constant: 0.72f is 0.7200000286102295.
constexpr double f32(float v) {
    return v;
}

// One line of the stone collection: the effect family it feeds and the amount it adds to that
// family's sum.
struct CollectionLine {
    int type;
    double amount;
};
// The position in this table is the line number passed to isCollectionLineComplete, so reordering
// entries moves bonuses to other lines. A family may appear several times and its lines add up:
// the four MagicPower lines make 50 + 60 + 70 + 90 = 270.
constexpr CollectionLine kCollectionLines[] = {
    {GameDef::DevilStoneEffectType_MagicPower, 50},  {GameDef::DevilStoneEffectType_MagicPower, 60},
    {GameDef::DevilStoneEffectType_Exp, 30},         {GameDef::DevilStoneEffectType_Ruby, 60},
    {GameDef::DevilStoneEffectType_Gold, 35},        {GameDef::DevilStoneEffectType_RevengePower, 15},
    {GameDef::DevilStoneEffectType_MagicPower, 70},  {GameDef::DevilStoneEffectType_Skill, 3},
    {GameDef::DevilStoneEffectType_CriticalRate, 5}, {GameDef::DevilStoneEffectType_DragonPower, 15},
    {GameDef::DevilStoneEffectType_MagicPower, 90},  {GameDef::DevilStoneEffectType_Gold, 40},
};
constexpr int kCollectionLineCount = sizeof kCollectionLines / sizeof kCollectionLines[0];

} // namespace

// --- Core progression
// ---------------------------------------------------------------------------------------

double LevelManager::getPowerByLv(int lv) const {
    // Level 0 gives POWER_START. Past B1 the value reached at B1 is kept and only the extra levels
    // use POWER_ADD_S, so the curve has no step at the break.
    if (lv <= B1) return curve(POWER_START, {{POWER_ADD, lv}});
    return curve(POWER_START, {{POWER_ADD, B1}, {POWER_ADD_S, lv - B1}});
}

// Same two-band shape as getPowerByLv, with the mana constants and the same break B1.
double LevelManager::getManaByLv(int lv) const {
    if (lv <= B1) return curve(MANA_LV_START, {{MANA_LV_ADD, lv}});
    return curve(MANA_LV_START, {{MANA_LV_ADD, B1}, {MANA_LV_ADD_S, lv - B1}});
}

double LevelManager::getNextExp(int lv) const {
    return curve(EXP_NEXT_LV_START, {{EXP_NEXT_LV_ADD, lv}});
}

double LevelManager::getWeaponPowerByLv(int lv) const {
    return curve(WEAPON_POWER_START, {{WEAPON_POWER_ADD, lv}});
}

double LevelManager::getWeaponManaByLv(int lv) const {
    return curve(WEAPON_MANA_START, {{WEAPON_MANA_ADD, lv}});
}

double LevelManager::getWeaponUpgradeNeedCoinByLv(int lv) const {
    return curve(WEPON_UPGRADE_COIN_START, {{WEPON_UPGRADE_COIN_ADD, lv}});
}

double LevelManager::getWeaponUpgradeNeedRubyByLv(int lv) const {
    return curve(WEPON_UPGRADE_RUBY_START, {{WEPON_UPGRADE_RUBY_ADD, lv}});
}

// A percentage that getTotalPower adds to its rate. The table covers weapon levels 7 to 26 (level
// 7 reads index 0 and gives 2, level 26 reads index 19 and gives 500), after which it grows by 100
// a level.
double LevelManager::getWeaponAddDamage(int lv) const {
    static constexpr double kFirst[] = {2,  5,  8,  12,  16,  20,  24,  30,  35,  42,
                                        50, 60, 75, 100, 130, 170, 220, 300, 400, 500};
    if (lv < 7 || lv > 52) return 0;
    const int i = lv - 7;
    if (i < 20) return kFirst[i];
    return 600 + 100.0 * (i - 20); // weapon level 27 gives 600, level 52 gives 3100
}

double LevelManager::getSkillStart(int type) const {
    return at(SKILL_POWER_START, type);
}

// Level 1 costs the start price, since the exponent is lv - 1. The wrapping subtraction keeps the
// smallest int from overflowing.
double LevelManager::getSkillUpgradePrice(int type, int lv) const {
    return curve(at(SKILL_UPGRADE_START, type), {{SKILL_ADD_UPGRADE, wrapSub32(lv, 1)}});
}

// Bonuses that raise the skill level are applied first, then the curve is evaluated once at the
// raised level, and the percentage bonuses come last. An added level therefore compounds with
// SKILL_ADD.
double LevelManager::getSkillPower(int type, int lvSkill) const {
    const GameData& d = rec();
    // An unopened skill counts as level 1 here, so the exponent below starts at 0.
    int L = lvSkill > 1 ? lvSkill : 1;
    const double h = getHeroItemAddSkillLevelUp();
    if (h > 0) L = wrapAdd32(L, toInt32(h));
    const double ds = getDevilStoneAddSkill();
    // The added levels above can wrap L to a negative number, and in that case the stone levels
    // are left out.
    if (ds > 0 && L > 0) L = wrapAdd32(L, toInt32(ds));
    // The state alone does not count: the extra levels need the timer to be above 0 as well.
    if (d.timeOpenPowerFire > 0) {
        if (d.heroState == GameDef::HeroStateType_PowerOpen1)
            L = wrapAdd32(L, DEF_OPEN_POWER_PLUS_SKILL1);
        else if (d.heroState == GameDef::HeroStateType_PowerOpen2)
            L = wrapAdd32(L, DEF_OPEN_POWER_PLUS_SKILL2);
    }
    double p = curve(getSkillStart(type), {{SKILL_ADD, wrapSub32(L, 1)}});
    // The two percentages are applied one after the other, not summed: a power of 100 with 20 and
    // then 10 percent becomes 120 and then 132.
    const double k = getHeroItemAddSkillDamage();
    if (k > 0) p = addSat(p, mulSat(p, k) / 100);
    const double m = getMagicBookAddSkillPower();
    if (m > 0) p = addSat(p, mulSat(m, p) / 100);
    return p;
}

// Takes the skill level from the record. The overload below accepts a level, so a cost can be
// asked for a level the record does not hold.
double LevelManager::getMPBySkill(int skill) const {
    return getMPBySkill(skill, levelAt(rec().lvSkill, skill));
}

double LevelManager::getMPBySkill(int skill, int lvSkill) const {
    // The base cost follows the player's level, not the skill's. It then takes the skill's weight
    // and level, and the stone and hero item reductions come last.
    const GameData& d = rec();
    const int L = d.lv;
    const double A0 = NEED_MANA_FOR_POWER_ADD, A1 = NEED_MANA_FOR_POWER_ADD_S,
                 A2 = NEED_MANA_FOR_POWER_ADD_SS, A3 = NEED_MANA_FOR_POWER_ADD_SSS,
                 A4 = NEED_MANA_FOR_POWER_ADD_SSSS, A5 = NEED_MANA_FOR_POWER_ADD_SSSSS;
    double c = MANA_NEED_FOR_FIRE * getSkillStart(skill);
    // Each band already passed contributes its factor to the power of its full width, and the
    // current band only the levels reached in it. For L between B2 and B3 that is A0^B1 * A1^(B2 -
    // B1) * A2^(L - B2).
    if (L <= B1) {
        c = mulSat(c, powSat(A0, L));
    } else {
        c = mulSat(c, powSat(A0, B1));
        if (L <= B2) {
            c = mulSat(c, powSat(A1, L - B1));
        } else {
            c = mulSat(c, powSat(A1, B2 - B1));
            if (L <= B3) {
                c = mulSat(c, powSat(A2, L - B2));
            } else {
                c = mulSat(c, powSat(A2, B3 - B2));
                if (L <= B4) {
                    c = mulSat(c, powSat(A3, L - B3));
                } else {
                    c = mulSat(c, powSat(A3, B4 - B3));
                    if (L <= B5) {
                        c = mulSat(c, powSat(A4, L - B4));
                    } else {
                        c = mulSat(c, powSat(A4, B5 - B4));
                        // Past the last break the cost grows with A3 again.
                        c = L <= B6 ? mulSat(c, powSat(A5, L - B5))
                                    : mulSat(mulSat(c, powSat(A5, B6 - B5)), powSat(A3, L - B6));
                    }
                }
            }
        }
    }
    // The player-level part is scaled by the skill's weight, then grows by SKILL_ADD_NEED_MANA for
    // each skill level above 1.
    double b = curve(mulSat(c, at(SKILL_WEIGHT, skill)), {{SKILL_ADD_NEED_MANA, wrapSub32(lvSkill, 1)}});
    const float s = d.mana1Mana + d.mana2Mana;
    // The percentage is turned negative so that the addition lowers the cost: 20 leaves 0.8 of it.
    // The hero item percentage then works on what is left, so a further 10 gives 0.72 and not 0.7.
    if (s > 0) b = addSat(b, mulSat(b, s / -100.0f));
    const double r = getHeroItemAddSkillNeedMana();
    if (r > 0) b = addSat(b, mulSat(r / -100, b));
    return b;
}

double LevelManager::getTotalPower() const {
    const GameData& d = rec();
    // Flat power from level, weapon and items is summed before any percentage, so each percentage
    // raises all three.
    const double base = addSat(addSat(getPowerByLv(d.lv), getWeaponPowerByLv(d.lvWeapon)), getItemAddPower());
    const float stones = d.stone1Power + d.stone2Power + d.stone3Power;
    const double dragon = getTitleAddDragonStone() + stones + getDevilStoneAddDragonStone();
    // Written as a negated comparison so that a NaN figure also ends here with the plain base.
    if (!(dragon > 0)) return base; // every percent bonus needs a positive dragon stone figure
    const double revenge =
        REVENGE_POWER_ADD * d.heroMax + getTitleAddRevengePower() + getDevilStoneAddRevengePower();
    // All percentages are summed and applied once, so they do not compound with each other: a base
    // of 1000 with a rate of 50 gives 1500. The dragon figure that opened the gate is itself part
    // of the rate.
    const double rate = revenge + dragon + getDragonItemAddPower() + getHeroItemAddPower() +
                        getWeaponAddDamage(d.lvWeapon) + getItemAddPowerRate() + getMagicBookAddPower() +
                        getDevilStoneAddPower();
    return addSat(base, mulSat(base, rate) / 100);
}

// Follows getTotalPower: flat sum, the same dragon gate, then one combined percentage. The dragon
// and revenge parts are shared by both, so a change to either has to be weighed for power and
// mana.
double LevelManager::getManaTotal() const {
    const GameData& d = rec();
    const double base = addSat(getWeaponManaByLv(d.lvWeapon), addSat(getItemAddMana(), getManaByLv(d.lv)));
    const float stones = d.stone1Mana + d.stone2Mana + d.stone3Mana;
    const double dragon = getTitleAddDragonStone() + stones + getDevilStoneAddDragonStone();
    if (!(dragon > 0)) return base;
    const double revenge =
        REVENGE_POWER_ADD * d.heroMax + getTitleAddRevengePower() + getDevilStoneAddRevengePower();
    const double rate = getMagicBookAddMana() + getItemAddManaRate() + getHeroItemAddMana() +
                        getDragonItemAddMana() + dragon + revenge;
    return addSat(base, mulSat(base, rate) / 100);
}

double LevelManager::getMissileDamage(int type) const {
    const GameData& d = rec();
    const double t = getTotalPower();
    // For ordinary missiles the type doubles as the skill index, and the damage is total power
    // times that skill's power at its recorded level.
    if (type < GameDef::MagicMissile_01 || type > GameDef::MagicMissile_05)
        return mulSat(t, getSkillPower(type, levelAt(d.lvSkill, type)));
    // Book missiles map to books 0 to 4 by subtraction, which needs the five MagicMissile values
    // to be consecutive. Their damage starts from the currently opened skill, not from the missile
    // type.
    const int b = type - GameDef::MagicMissile_01;
    const int k = d.skillOpenCur;
    // The book's power is a percentage of the skill hit, hence the division by 100: a value of 150
    // gives one and a half times the hit.
    double c = mulSat(mulSat(t, getSkillPower(k, levelAt(d.lvSkill, k))),
                      getMagicBookPower(b, levelAt(d.lvMagicBook, b))) /
               100;
    if (k == 8)
        c = c / 6;
    else if (k == 3)
        c = c * 0.25;
    // The type is tested first, so other missiles use up no random number. The remainder runs from
    // 0 to 1000 and equality counts as a hit, so a rate of 99 would triple the damage in 100 of
    // 1001 cases.
    if (type == GameDef::MagicMissile_01 && GameDef::DEF_MAGICBOOK_RATE >= drawTenMillion() % 1001)
        c = mulSat(c, 3);
    // Applied last, so the shop percentage also raises a tripled hit.
    const double ds = getDevilShopAddMagicBookPower();
    return ds > 0 ? addSat(c, mulSat(c, ds) / 100) : c;
}

double LevelManager::getExpByStage(int stage) const {
    const double E0 = EXP_GET_STAGE, E1 = EXP_GET_STAGE_S, E2 = EXP_GET_STAGE_SS, E3 = EXP_GET_STAGE_SSS;
    // Stage 1 gives 2. Each later band starts from the value at the end of the band before it, so
    // experience stays continuous across the breaks.
    if (stage <= S) return curve(2, {{E0, wrapSub32(stage, 1)}});
    const double base = curve(2, {{E0, S - 1}});
    if (stage <= 80000) return curve(base, {{E1, stage - S}});
    const double at80k = curve(base, {{E1, 80000 - S}});
    if (stage <= 120000) return curve(at80k, {{E2, stage - 80000}});
    const double at120k = curve(at80k, {{E2, 40000}});
    if (stage <= 150000) return curve(at120k, {{E3, stage - 120000}});
    const double at150k = curve(at120k, {{E3, 30000}});
    // The factor goes back from E3 to E2 for stages 150001 to 220000, and E3 returns after that.
    // The bands are deliberately not in order of the constants' names, so they cannot be folded
    // into a simple ladder.
    if (stage <= 220000) return curve(at150k, {{E2, stage - 150000}});
    return curve(at150k, {{E2, 70000}, {E3, stage - 220000}});
}

double LevelManager::getCoinByStage(int stage) const {
    // Coins follow the experience curve through a fixed rate and are cut to a whole number.
    // Changing getExpByStage therefore changes coin and treasure income too.
    return std::trunc(mulSat(getExpByStage(stage), EXP_GET_COIN_FROM_EXP_RATE));
}

double LevelManager::getCoinByTreasure(int stage) const {
    return mulSat(COIN_GET_RATE_FROM_TREASURE, getCoinByStage(stage));
}

double LevelManager::getRubyByTreasure(int gameType, int /*stage*/) const {
    const GameData& d = rec();
    double rubies = 0;
    switch (gameType) {
    case GameDef::GameType_Normal:
        // Both ends can be drawn: with a minimum of 3 and a maximum of 7 the remainder is 0 to 4
        // and the result 3 to 7.
        rubies = RUBY_GET_MIN + drawTenMillion() % (RUBY_GET_MAX + 1 - RUBY_GET_MIN);
        break;
    case GameDef::GameType_Arena:
        // Arena and boss rewards compound with the current fight number, while the hero reward
        // below grows by a fixed amount.
        rubies = curve(ARENA_REWARD_RUBY_START, {{ARENA_REWARD_RUBY_ADD, d.arenaCur}});
        break;
    case GameDef::GameType_Boss:
        rubies = curve(BOSS_REWARD_RUBY_START, {{BOSS_REWARD_RUBY_ADD, d.bossCur}});
        break;
    case GameDef::GameType_Hero: rubies = HERO_REWARD_RUBY_START + HERO_REWARD_RUBY_ADD * d.heroCur; break;
    default: rubies = 0; break;
    }
    // Applied after the switch, so the hell rate scales the reward of each game type.
    if (isHellMode()) rubies = mulSat(rubies, HELLMODE_REWARD_RATE);
    return rubies;
}

double LevelManager::getRubySpentByRetry(int gameType) const {
    const GameData& d = rec();
    switch (gameType) {
    // The division is in floating point, so prices can be fractional: stage 100 costs 5.5 and
    // stage 400 costs 7.
    case GameDef::GameType_Normal: return static_cast<float>(d.stageCur) / 200.0f + 5.0f;
    case GameDef::GameType_Arena: return d.arenaCur + 10.0;
    case GameDef::GameType_Boss: return d.bossCur * 5.0 + 15;
    case GameDef::GameType_Hero: return d.heroCur * 15.0 + 25;
    case GameDef::GameType_Max: return 500;
    default: break;
    }
    engine::logError("getRubySpentByRetry: unknown game type " + std::to_string(gameType));
    // Ordered comparisons with NaN are false, so a test such as rubies >= price does not pass for
    // an unknown game type.
    return std::numeric_limits<double>::quiet_NaN();
}

double LevelManager::getRandomCoinByLv() const {
    // No random number is drawn here: the result depends only on the player's level. The chain
    // tests the highest level first, because a lower threshold placed earlier would catch the
    // higher levels too.
    const int L = rec().lv;
    int x = 1;
    if (L >= 5001)
        x = 21;
    else if (L >= 4001)
        x = 18;
    else if (L >= 3001)
        x = 14;
    else if (L >= 2001)
        x = 10;
    else if (L >= 1201)
        x = 7;
    else if (L >= 901)
        x = 5;
    else if (L >= 501)
        x = 3;
    // Calculated in float and widened on return. At level 1000 the multiplier is 5, so the result
    // is 1000 / 5 * 5 = 1000 times RANDOM_RUBY_ADD, plus RANDOM_RUBY_START.
    const float v =
        static_cast<float>(L) / 5.0f * static_cast<float>(RANDOM_RUBY_ADD) * static_cast<float>(x) +
        static_cast<float>(RANDOM_RUBY_START);
    return v;
}

double LevelManager::getAchievemnetMax(int i, int lv) const {
    if (GameDef::DEF_TEST_ACHIEVEMNET) return 1;
    // An unknown achievement has a goal nobody reaches rather than one everybody has reached.
    if (i < 0 || i >= GameDef::DEF_ACHIEVEMNET_MAX) return std::numeric_limits<double>::infinity();
    // Level 0 gives the goal from the table, and each completed level multiplies it by
    // ACHIEVEMENT_NEXT_ADD.
    return ACHIEVEMENT_DATA[static_cast<size_t>(i)] * powi(ACHIEVEMENT_NEXT_ADD, lv);
}

double LevelManager::getItemAddDamage(int i, int lv) const {
    // Item 2 counts twice per level, the same weight it has in getItemAddPowerRate.
    return i == 2 ? 2.0 * lv : lv;
}

// Three bands with breaks at 2000 and 2700. The arena, dragon and hero fights also take their hit
// points from here, so a change to this curve reaches all of them.
double LevelManager::getEnermyHP(int stage) const {
    if (GameDef::DEF_TEST_BOSS_WEAK) return 1;
    const double H0 = ENERMY_HP_START, H1 = ENERMY_HP_ADD, H2 = ENERMY_HP_ADD_S, H3 = ENERMY_HP_ADD_SS;
    if (stage <= 2000) return curve(H0, {{H1, stage}});
    if (stage <= 2700) return curve(H0, {{H1, 2000}, {H2, stage - 2000}});
    return curve(H0, {{H1, 2000}, {H2, 700}, {H3, stage - 2700}});
}

double LevelManager::getEnermyNorHPFactor(int stage) {
    // A band covers the stages after the previous entry's last stage up to and including its own.
    struct Band {
        int last;
        double factor;
    };
    // The f32 entries have no exact float form and keep the rounded float value, while 2, 1.5,
    // 0.75 and 0.5 are exact and need no conversion.
    static constexpr Band kBands[] = {
        {49, f32(2.7f)},    {149, f32(2.4f)},    {299, 2},
        {499, 1.5},         {799, f32(1.2f)},    {899, f32(1.1f)},
        {999, f32(0.9f)},   {1399, 0.75},        {1800, f32(0.72f)},
        {2100, f32(0.69f)}, {2500, f32(0.66f)},  {2800, f32(0.63f)},
        {3400, f32(0.6f)},  {4500, f32(0.57f)},  {5500, f32(0.54f)},
        {6500, f32(0.51f)}, {7500, f32(0.48f)},  {8000, f32(0.45f)},
        {8500, f32(0.42f)}, {9000, f32(0.39f)},  {15000, f32(0.37f)},
        {20000, 0.5},       {25000, f32(0.55f)}, {30000, f32(0.65f)},
        {40000, f32(0.7f)}, {45000, f32(0.8f)},  {50000, f32(0.9f)},
    };
    // The first match wins, so the table has to stay sorted by last stage. Stage 1000 passes the
    // 999 entry and takes 0.75 from the 1399 one, and stages beyond 50000 fall through to 1.
    for (const Band& b : kBands)
        if (stage <= b.last) return b.factor;
    return 1;
}

double LevelManager::getEnermyNorHP(int stage) const {
    if (GameDef::DEF_TEST_BOSS_WEAK) return 1;
    double hp;
    // Up to S this follows the same three factors as getEnermyHP. Past S the growth switches to
    // ENERMY_HP_ADD_SSS, a break that getEnermyHP does not have.
    if (stage <= 2700) {
        hp = getEnermyHP(stage);
    } else {
        const double at2700 = curve(ENERMY_HP_START, {{ENERMY_HP_ADD, 2000}, {ENERMY_HP_ADD_S, 700}});
        hp = stage <= S ? curve(at2700, {{ENERMY_HP_ADD_SS, stage - 2700}})
                        : curve(at2700, {{ENERMY_HP_ADD_SS, S - 2700}, {ENERMY_HP_ADD_SSS, stage - S}});
    }
    // The factor is applied to the finished curve, so hit points can jump where a band ends even
    // though the curve itself is continuous.
    return mulSat(hp, getEnermyNorHPFactor(stage));
}

double LevelManager::getArenaHP(int /*stage*/) const {
    if (GameDef::DEF_TEST_BOSS_WEAK) return 1;
    // The fight number is translated into an equivalent stage and the normal curve does the rest.
    // A start of 100 and a factor of 1.5 would put fight 2 at stage 225.
    return getEnermyHP(sideModeStage(powi(f32(ARENA_LEVEL_ADD), rec().arenaCur) * ARENA_LEVEL_START));
}

double LevelManager::getDragonHP(int /*stage*/) const {
    if (GameDef::DEF_TEST_BOSS_WEAK) return 1;
    return getEnermyHP(sideModeStage(powi(f32(BOSS_LEVEL_ADD), rec().bossCur) * BOSS_LEVEL_START));
}

double LevelManager::getHeroHP(int /*stage*/) const {
    if (GameDef::DEF_TEST_BOSS_WEAK) return 1;
    int a = rec().heroCur;
    // Hell mode continues the numbering after the regular heroes: hero 0 is treated as number
    // DEF_HERO_SIZE and so lands further up the curve.
    if (isHellMode()) a = wrapAdd32(a, GameDef::DEF_HERO_SIZE);
    return getEnermyHP(sideModeStage(powi(f32(HERO_LEVEL_ADD), a) * HERO_LEVEL_START));
}

// --- Equipment and bonus aggregation
// ------------------------------------------------------------------------

double LevelManager::getItemAddPower() const {
    // Items 0 and 2 add flat power, and getItemAddMana uses the same two plus item 1. An item at
    // level 0 adds nothing.
    const GameData& d = rec();
    return expD(ITEM_EFFECT_START[0], ITEM_EFFECT_ADD[0], d.lvItem[0]) +
           expD(ITEM_EFFECT_START[2], ITEM_EFFECT_ADD[2], d.lvItem[2]);
}

double LevelManager::getItemAddMana() const {
    const GameData& d = rec();
    return expD(ITEM_EFFECT_START[0], ITEM_EFFECT_ADD[0], d.lvItem[0]) +
           expD(ITEM_EFFECT_START[1], ITEM_EFFECT_ADD[1], d.lvItem[1]) +
           expD(ITEM_EFFECT_START[2], ITEM_EFFECT_ADD[2], d.lvItem[2]);
}

double LevelManager::getItemAddPowerRate() const {
    const GameData& d = rec();
    // Percentage part of the same items: levels 5 and 3 of items 0 and 2 give 5 + 2 * 3 = 11.
    return d.lvItem[0] + 2.0 * d.lvItem[2];
}

double LevelManager::getItemAddManaRate() const {
    return rec().lvItem[1];
}

double LevelManager::getItemAddCriticalDamage() const {
    // Items 3 to 8 each feed one bonus, growing linearly from their entry in the shared
    // ITEM_EFFECT tables.
    return linD(ITEM_EFFECT_START[3], ITEM_EFFECT_ADD[3], rec().lvItem[3]);
}
double LevelManager::getItemAddCriticalRate() const {
    return linD(ITEM_EFFECT_START[4], ITEM_EFFECT_ADD[4], rec().lvItem[4]);
}
double LevelManager::getItemAddMagicDefense() const {
    return linD(ITEM_EFFECT_START[5], ITEM_EFFECT_ADD[5], rec().lvItem[5]);
}
double LevelManager::getItemAddGetGold() const {
    return linD(ITEM_EFFECT_START[6], ITEM_EFFECT_ADD[6], rec().lvItem[6]);
}
double LevelManager::getItemAddGetRuby() const {
    return linD(ITEM_EFFECT_START[7], ITEM_EFFECT_ADD[7], rec().lvItem[7]);
}
double LevelManager::getItemAddExp() const {
    return linD(ITEM_EFFECT_START[8], ITEM_EFFECT_ADD[8], rec().lvItem[8]);
}

// Level 1 gives the START entry and each further level adds ADD. Level 0 is not filtered out here.
double LevelManager::getMagicBookPower(int i, int lv) const {
    return at(MAGIC_BOOK_POWER_ADD, i) * wrapSub32(lv, 1) + at(MAGIC_BOOK_POWER_START, i);
}

double LevelManager::getMagicBookEffect(int i, int lv) const {
    return at(MAGIC_BOOK_EFFECT_ADD, i) * wrapSub32(lv, 1) + at(MAGIC_BOOK_EFFECT_START, i);
}

namespace {
// An unopened book has to be stopped here, since the formula would give START - ADD for level 0
// and not 0. The index is used unchecked, and the callers pass constants from 0 to 4.
double bookBonus(const LevelManager& m, int i) {
    const int lv = rec().lvMagicBook[i];
    return lv > 0 ? m.getMagicBookEffect(i, lv) : 0;
}
} // namespace

double LevelManager::getMagicBookAddPower() const {
    return bookBonus(*this, 0);
}
double LevelManager::getMagicBookAddSkillPower() const {
    return bookBonus(*this, 1);
}
double LevelManager::getMagicBookAddMana() const {
    return bookBonus(*this, 2);
}
double LevelManager::getMagicBookAddExp() const {
    return bookBonus(*this, 3);
}
double LevelManager::getMagicBookAddGold() const {
    return bookBonus(*this, 4);
}

double LevelManager::getDragonItemAddPower() const {
    return linI(DRAGON_ITEM_EFFECT_START[0], DRAGON_ITEM_EFFECT_ADD[0], rec().lvDragonItem[0]);
}
// One dragon item raises power and mana alike. The first hero item is shared in the same way.
double LevelManager::getDragonItemAddMana() const {
    return getDragonItemAddPower();
}
double LevelManager::getDragonItemAddCriticalDamage() const {
    return linI(DRAGON_ITEM_EFFECT_START[1], DRAGON_ITEM_EFFECT_ADD[1], rec().lvDragonItem[1]);
}
double LevelManager::getDragonItemAddCriticalRate() const {
    return linI(DRAGON_ITEM_EFFECT_START[2], DRAGON_ITEM_EFFECT_ADD[2], rec().lvDragonItem[2]);
}
double LevelManager::getDragonItemAddGetGold() const {
    return linI(DRAGON_ITEM_EFFECT_START[3], DRAGON_ITEM_EFFECT_ADD[3], rec().lvDragonItem[3]);
}
double LevelManager::getDragonItemAddGetRuby() const {
    return linI(DRAGON_ITEM_EFFECT_START[4], DRAGON_ITEM_EFFECT_ADD[4], rec().lvDragonItem[4]);
}

double LevelManager::getHeroItemAddPower() const {
    return linI(HERO_ITEM_EFFECT_START[0], HERO_ITEM_EFFECT_ADD[0], rec().lvHeroItem[0]);
}
double LevelManager::getHeroItemAddMana() const {
    return getHeroItemAddPower();
}
double LevelManager::getHeroItemAddSkillDamage() const {
    return linI(HERO_ITEM_EFFECT_START[1], HERO_ITEM_EFFECT_ADD[1], rec().lvHeroItem[1]);
}
double LevelManager::getHeroItemAddCriticalDamage() const {
    return linI(HERO_ITEM_EFFECT_START[2], HERO_ITEM_EFFECT_ADD[2], rec().lvHeroItem[2]);
}
double LevelManager::getHeroItemAddSkillNeedMana() const {
    return linI(HERO_ITEM_EFFECT_START[3], HERO_ITEM_EFFECT_ADD[3], rec().lvHeroItem[3]);
}
double LevelManager::getHeroItemAddCriticalRate() const {
    // This item has no separate ADD step: the bonus is level times START, so level 0 gives 0
    // without a check. The unsigned product wraps like linI.
    const uint32_t v =
        static_cast<uint32_t>(rec().lvHeroItem[4]) * static_cast<uint32_t>(HERO_ITEM_EFFECT_START[4]);
    return static_cast<int32_t>(v);
}
double LevelManager::getHeroItemAddSkillLevelUp() const {
    return linI(HERO_ITEM_EFFECT_START[5], HERO_ITEM_EFFECT_ADD[5], rec().lvHeroItem[5]);
}

float LevelManager::getDevilShopAddDevilModeTime() const {
    return static_cast<float>(
        linI(DEVIL_ITEM_EFFECT_START[0], DEVIL_ITEM_EFFECT_ADD[0], rec().lvDevilItem[0]));
}
float LevelManager::getDevilShopAddDevilModeRate() const {
    return static_cast<float>(
        linI(DEVIL_ITEM_EFFECT_START[1], DEVIL_ITEM_EFFECT_ADD[1], rec().lvDevilItem[1]));
}
double LevelManager::getDevilShopAddCoinRate() const {
    return linI(DEVIL_ITEM_EFFECT_START[2], DEVIL_ITEM_EFFECT_ADD[2], rec().lvDevilItem[2]);
}
double LevelManager::getDevilShopAddRuby() const {
    return linI(DEVIL_ITEM_EFFECT_START[3], DEVIL_ITEM_EFFECT_ADD[3], rec().lvDevilItem[3]);
}
double LevelManager::getDevilShopAddMagicBookPower() const {
    return linI(DEVIL_ITEM_EFFECT_START[4], DEVIL_ITEM_EFFECT_ADD[4], rec().lvDevilItem[4]);
}

// Sums the nine effect slots of the record's three stones by type, regardless of which stone holds
// them. Two Gold effects of 10 and 15 give 25.
double LevelManager::getDevilStoneDataByType(int type) const {
    const GameData& d = rec();
    const int32_t effects[9][2] = {
        {d.devil1EffectType1, d.devil1EffectData1}, {d.devil1EffectType2, d.devil1EffectData2},
        {d.devil1EffectType3, d.devil1EffectData3}, {d.devil2EffectType1, d.devil2EffectData1},
        {d.devil2EffectType2, d.devil2EffectData2}, {d.devil2EffectType3, d.devil2EffectData3},
        {d.devil3EffectType1, d.devil3EffectData1}, {d.devil3EffectType2, d.devil3EffectData2},
        {d.devil3EffectType3, d.devil3EffectData3},
    };
    double sum = 0;
    for (const auto& e : effects)
        if (e[0] == type) sum += e[1];
    return sum;
}

int LevelManager::getDevilStoneSetEffectType(int line) {
    // Lines outside the table read as MagicPower with an amount of 30. This takes effect when a
    // collection source reports more than the 12 lines listed, as getDevilStoneSetBonus loops over
    // the source's count.
    if (line < 0 || line >= kCollectionLineCount) return GameDef::DevilStoneEffectType_MagicPower;
    return kCollectionLines[line].type;
}

double LevelManager::getDevilStoneSetEffectData(int line) {
    if (line < 0 || line >= kCollectionLineCount) return 30;
    return kCollectionLines[line].amount;
}

double LevelManager::getDevilStoneSetBonus(int type) const {
    const DevilStoneCollectionSource* source = s_collectionSource;
    // Without a source no line can be known as complete, so the bonus is 0, unless the test switch
    // counts all lines.
    if (!source && !GameDef::DEF_TEST_DEVILSTONE_TEST) return 0;
    const int lines = source ? source->collectionLineCount() : kCollectionLineCount;
    double sum = 0;
    for (int line = 0; line < lines; ++line) {
        if (getDevilStoneSetEffectType(line) != type) continue;
        // The test switch has to come first: with it on, the source may be null and must not be
        // reached.
        if (GameDef::DEF_TEST_DEVILSTONE_TEST || source->isCollectionLineComplete(line))
            sum += getDevilStoneSetEffectData(line);
    }
    return sum;
}

namespace {
double devilFamily(const LevelManager& m, int type) {
    return m.getDevilStoneDataByType(type);
}
} // namespace

// Each generated getter adds the effects on the record's stones to the completed collection lines
// of the same family. A new family needs one more line below, with the type given without its
// GameDef prefix.
#define MV_DEVIL_STONE_FAMILY(name, type)                                                                    \
    double LevelManager::name() const {                                                                      \
        return devilFamily(*this, GameDef::type) + getDevilStoneSetBonus(GameDef::type);                     \
    }
MV_DEVIL_STONE_FAMILY(getDevilStoneAddPower, DevilStoneEffectType_MagicPower)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddCriticalDamage, DevilStoneEffectType_CriticalDamage)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddGold, DevilStoneEffectType_Gold)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddExp, DevilStoneEffectType_Exp)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddRuby, DevilStoneEffectType_Ruby)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddRevengePower, DevilStoneEffectType_RevengePower)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddDragonStone, DevilStoneEffectType_DragonPower)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddSkill, DevilStoneEffectType_Skill)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddDevilPowerTime, DevilStoneEffectType_DevilPowerTime)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddDevilPowerRate, DevilStoneEffectType_DevilPowerRate)
MV_DEVIL_STONE_FAMILY(getDevilStoneAddCriticalRate, DevilStoneEffectType_CriticalRate)
#undef MV_DEVIL_STONE_FAMILY

double LevelManager::getTitleAddDragonStone() const {
    return rec().winCntBoss / BOSS_SCORE_LV_MAX;
}
double LevelManager::getTitleAddGetGold() const {
    return rec().winCntArena / ARENA_SCORE_LV_MAX;
}
double LevelManager::getTitleAddExp() const {
    // Widened to 64 bits before adding 1, so the largest level cannot overflow.
    return static_cast<double>((static_cast<int64_t>(rec().lv) + 1) / LV_TITLE_MAX * 3);
}
double LevelManager::getTitleAddRevengePower() const {
    // One point per full day when the play time is in seconds: 172800 / 60 / 60 / 24 gives 2.
    return toInt32(rec().achievementPlayTime / 60 / 60 / 24);
}

double LevelManager::getOpenPowerSkill1Data(int i) {
    static constexpr double kData[] = {3, 3000, 50000, 20};
    return (i >= 0 && i < 4) ? kData[i] : 5000;
}

double LevelManager::getOpenPowerSkill2Data(int i) {
    // Each entry, like the fallback, is three times its counterpart in getOpenPowerSkill1Data, so
    // the two tables should be tuned together.
    static constexpr double kData[] = {9, 9000, 150000, 60};
    return (i >= 0 && i < 4) ? kData[i] : 15000;
}

double LevelManager::getSkillOpenPrice(int type) const {
    // As with the other open prices, a type outside the table reads as 0.
    return at(SKILL_OPEN_PRICE, type);
}
double LevelManager::getItemOpenPrice(int type) const {
    return at(ITEM_OPEN_PRICE, type);
}
double LevelManager::getMagicBookOpenPrice(int type) const {
    return at(MAGIC_BOOK_OPEN_PRICE, type);
}
int32_t LevelManager::getDragonItemOpenPrice(int type) const {
    return at(DRAGON_ITEM_OPEN_PRICE, type);
}
int32_t LevelManager::getHeroItemOpenPrice(int type) const {
    return at(HERO_ITEM_OPEN_PRICE, type);
}
int32_t LevelManager::getDevilItemOpenPrice(int type) const {
    return at(DEVIL_ITEM_OPEN_PRICE, type);
}

double LevelManager::getItemUpgradePrice(int lv) const {
    return curve(ITEM_UPGRADE_PRICE, {{ITEM_UPGRADE_ADD, wrapSub32(lv, 1)}});
}

double LevelManager::getMagicBookUpgradePrice(int lv) const {
    return curve(MAGIC_BOOK_UPGRADE_PRICE, {{MAGIC_BOOK_UPGRADE_ADD, wrapSub32(lv, 1)}});
}

int32_t LevelManager::getDragonItemUpgradePrice(int lv) const {
    // Linear, unlike the compounding prices around it: level 3 costs the base price plus twice the
    // step.
    return wrapAdd32(DRAGON_ITEM_UPGRADE_PRICE, wrapMul32(DRAGON_ITEM_UPGRADE_ADD, wrapSub32(lv, 1)));
}

double LevelManager::getHeroItemUpgradePrice(int i, int lv) const {
    // The exponent is lv and not lv - 1, so level 0 costs exactly the open price. The result is
    // cut to a whole number.
    return std::trunc(curve(at(HERO_ITEM_OPEN_PRICE, i), {{HERO_ITEM_UPGRADE_ADD, lv}}));
}

double LevelManager::getHeroItemUpgradePriceNew(int i, int lv) const {
    // The first ten levels keep the old price. Later ones continue from it with the new factor, so
    // level 12 is ten old steps and two new ones.
    if (lv <= 10) return getHeroItemUpgradePrice(i, lv);
    return std::trunc(curve(at(HERO_ITEM_OPEN_PRICE, i),
                            {{HERO_ITEM_UPGRADE_ADD, 10}, {HERO_ITEM_UPGRADE_ADD_NEW, lv - 10}}));
}

double LevelManager::getDevilItemUpgradePrice(int i, int lv) const {
    return std::trunc(curve(at(DEVIL_ITEM_OPEN_PRICE, i), {{DEVIL_ITEM_UPGRADE_ADD, lv}}));
}

// --- Missile parameters and random rolls
// ----------------------------------------------------------------------

float LevelManager::getMissileSpeed(int type) const {
    switch (type) {
    case GameDef::MissileType_02: return 10.5f;
    case GameDef::MissileType_03: return 7.5f;
    case GameDef::MissileType_05: return 2.2f;
    case GameDef::MissileType_06: return 10.0f;
    case GameDef::MissileType_08: return 3.6f;
    default: return 5.5f;
    }
}

float LevelManager::getMissileAttackRange(int type) const {
    switch (type) {
    case GameDef::MissileType_02: return 1.6f;
    case GameDef::MissileType_03: return 1.0f;
    case GameDef::MissileType_04: return 1.8f;
    case GameDef::MissileType_07: return 1.0f;
    case GameDef::MissileType_08: return 1.7f;
    case GameDef::MissileType_09: return 1.1f;
    case GameDef::MissileType_10: return 50.0f;
    case GameDef::MagicMissile_02:
        // A lucky draw doubles the range from 1.4 to 2.8. The roll happens on each call, so code
        // that needs one consistent range for a missile has to keep the result.
        return drawTenMillion() % 1001 <= GameDef::DEF_MAGICBOOK_RATE ? 2.8f : 1.4f;
    case GameDef::MagicMissile_03: return 1.1f;
    case GameDef::MagicMissile_04: return 1.0f;
    case GameDef::MagicMissile_05: return 1.0f;
    default: return 0.5f;
    }
}

float LevelManager::getMissileTailMin(int type) const {
    if (type == GameDef::MissileType_08) return 0.2f;
    if (type == GameDef::MissileType_10) return 0.1f;
    return 0.07f;
}

float LevelManager::getMissileTailMax(int type) const {
    return type == GameDef::MissileType_10 ? 0.4f : 0.12f;
}

float LevelManager::getMissileTailTime(int type) const {
    return engine::Random::range(getMissileTailMin(type), getMissileTailMax(type));
}

float LevelManager::getMissileDamageTimeMax(int /*type*/) const {
    return 4.0f;
}
float LevelManager::getMissileDamageTimeTerm(int /*type*/) const {
    return 1.0f;
}
float LevelManager::getMissileLifeTime(int /*type*/) const {
    return 4.3f;
}

float LevelManager::getMagicBookFrieTerm(int i) const {
    // One interval for each of the five books; an index outside them gives 0.
    static constexpr float kTerm[] = {0.7f, 1.7f, 1.2f, 1.3f, 1.3f};
    return (i >= 0 && i < 5) ? kTerm[i] : 0.0f;
}

namespace {
// Finds the tier whose range holds w, with the lower bound excluded and the upper included. With
// minimums {0, 10} and maximums {10, 20}, 10 is tier 0 and 11 is tier 1. Both arrays need the same
// length and at least one entry.
template <class Array> int32_t nickTier(int64_t w, const Array& min, const Array& max) {
    if (w <= 0) return 0;
    const size_t last = min.size() - 1;
    // The top tier has no upper limit, so its maximum is not consulted. A value that falls in a
    // gap between tiers ends as tier 0.
    if (min[last] < w) return static_cast<int32_t>(last);
    for (size_t i = 0; i < min.size(); ++i)
        if (min[i] < w && w <= max[i]) return static_cast<int32_t>(i);
    return 0;
}
} // namespace

int32_t LevelManager::getBossNickName() const {
    return nickTier(rec().winCntBoss, BOSS_NICK_MIN, BOSS_NICK_MAX);
}
int32_t LevelManager::getSoulNickName() const {
    return nickTier(rec().winCntArena, SOUL_NICK_MIN, SOUL_NICK_MAX);
}
int32_t LevelManager::getManaNickName() const {
    // Uses level + 1, as getTitleAddExp does, widened first so the addition cannot overflow.
    return nickTier(static_cast<int64_t>(rec().lv) + 1, MANA_NICK_MIN, MANA_NICK_MAX);
}

int32_t LevelManager::getStoneTypeByAddRate(int32_t min, int32_t max, float addRate) {
    // A lower bound of 0 or less (a record with bosses beaten but no boss win score) counts as tier 1.
    if (min < 1) min = 1;
    // The shops roll tiers up to DEF_BOSS_SIZE and DEF_ARENA_SOUL_MAX (20); a wider range can only come from
    // damaged bounds and is cut to kMaxTierSpan tiers above min, so a roll never walks billions of weights.
    constexpr int64_t kMaxTierSpan = 64;
    if (static_cast<int64_t>(max) - min > kMaxTierSpan) max = static_cast<int32_t>(min + kMaxTierSpan);
    const int64_t n = static_cast<int64_t>(max) - min;
    auto weight = [&](int64_t k) -> int64_t {
        // Tier max has weight 10, and each tier below it multiplies by addRate once more. A rate
        // above 1 favours low tiers and a rate below 1 favours high ones.
        return toInt32(std::pow(f32(addRate), static_cast<double>(n - k)) * 10);
    };
    // Starting at 1 keeps the modulus from being 0 when all weights are 0 or max is below min.
    // With min 1, max 3 and rate 2 the weights are 40, 20 and 10, so the total is 71.
    int64_t total = 1;
    for (int64_t k = 0; k <= n; ++k) total += weight(k);
    if (total <= 0) return max;
    const int64_t r = drawTenMillion() % total;
    int64_t s = 0;
    // In that example draws 0 to 40 give tier 1, 41 to 60 tier 2 and 61 to 70 tier 3, so the extra
    // 1 goes to the lowest tier. The loop stops before the last tier because the final return
    // covers it.
    for (int64_t k = 0; k < n; ++k) {
        s += weight(k);
        if (s >= r) return static_cast<int32_t>(min + k);
    }
    return max;
}

int32_t LevelManager::getDevilStoneTypeCnt(int type) {
    const GameData& d = rec();
    int32_t count = 0;
    // The argument is compared with stone grades, not effect types. The three stones named in the
    // record count together with those in the box and save slots.
    for (int grade : {d.devil1Grade, d.devil2Grade, d.devil3Grade})
        if (grade == type) ++count;
    // Counts beyond the slots that exist (a damaged record) stop at the last slot.
    const int boxCnt = std::min(d.devilStoneBoxCnt, kDevilBoxSlots);
    const int saveCnt = std::min(d.devilStoneSaveCnt, kDevilSaveSlots);
    // A negative count makes the loop run zero times, so only the upper end needs a cap.
    for (int i = 0; i < boxCnt; ++i)
        if (DataManager::getDevilBoxGrade(i) == type) ++count;
    for (int i = 0; i < saveCnt; ++i)
        if (DataManager::getDevilSaveGrade(i) == type) ++count;
    return count;
}

const TotalPowerSource& LevelManager::liveTotalPower() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference. It stores no data and asks for the live manager each time.
    static const LiveTotalPower source;
    return source;
}

bool LevelManager::isHellMode() {
    // With no source set the game counts as not being in hell mode, which leaves rewards and hero
    // hit points at their normal values.
    const GameModeSource* source = s_gameModeSource;
    return source && source->gameMode() == GameDef::GameMode_Hell;
}
