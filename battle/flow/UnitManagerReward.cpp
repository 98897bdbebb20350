// Kill rewards, pickups and the treasure payout: what a death pays, pickups credited only when they
// land, the in-battle level-up, the treasure, and the soul-stone big hits.
#include <algorithm>
#include <cmath>

#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/FlowHelpers.h"
#include "battle/flow/UnitManager.h"
#include "core/GameManager.h"
#include "engine/core/Random.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using GD = GameDef;
using flow::flat;
using flow::positionOf;
using flow::record;

// The single-precision experience caps of one kill, as fractions of the level's experience.
constexpr double kExpCapBase = static_cast<double>(0.023f);
// The base cap holds a stage's raw experience before bonuses, this one the sum after them. With
// expMax 1000 a kill brings at most about 23 before bonuses and 32 after, so filling an empty bar
// from kills alone takes at least 32 of them.
constexpr double kExpCapTotal = static_cast<double>(0.032f);

} // namespace

// Pays for one death and then removes the unit. Everything read from the unit, its position and
// m_skill, is read before removeUnit; the experience at the end needs only the stage number taken
// at the top.
void UnitManager::removeUnitOnStage(UnitObject* unit) {
    GameData& cur = record();
    const LevelManager* lm = LevelManager::instance();
    const GameManager* game = GameManager::instance();
    const Vec3 p = positionOf(unit);
    makeEffect(GD::EffectType_EnermyDie, {p.x, p.y + 0.3f});
    const int stage = game ? game->getStageByGameType() : 0;
    if (GameManager::gameType == GD::GameType_Normal) {
        launchPickup(flat(p), flat(m_posCoinPoint), GD::EffectType_CoinBallMove, CoinObject::CoinType_coin,
                     getCoinByNorStageUnit());
        checkGetRandomRuby(unit);
    }
    // A share of the full mana bar, so the refill grows with mpMax. Without a LevelManager it is 0
    // and the pickup still flies.
    const double bossMana = cur.mpMax * (lm ? lm->ENRMY_BOSS_KILL_MANA_RATE : 0.0);
    if (unit->m_skill != UnitObject::SkillType_none) {
        cur.achievementKillBossCnt += 1;
        launchPickup(flat(p), flat(m_posMPBarPoint), GD::EffectType_ManaBallMove, CoinObject::CoinType_mana,
                     bossMana);
    } else {
        cur.achievementKillEnermyCnt += 1;
        // The units a dragon summons refill mana too.
        if (GameManager::gameType == GD::GameType_Boss)
            launchPickup(flat(p), flat(m_posMPBarPoint), GD::EffectType_ManaBallMove,
                         CoinObject::CoinType_mana, bossMana);
    }
    // The list entry goes first, matched by pointer while the caller's unit is still there. Past
    // removeUnit the pointer must not be used again.
    std::erase_if(m_arrUnitList, [unit](const engine::Handle<UnitObject>& h) { return h.get() == unit; });
    removeUnit(unit);

    if (!lm) return;
    double e = lm->getExpByStage(stage);
    // Worked through with expMax 1000 and a stage value of 50: the base cap cuts it to 23. An item
    // bonus of 0.1 is a fraction and gives 25.3, then the three others are percentages that
    // compound, so 10 each gives about 33.7, and the total cap brings that down to 32.
    if (e > cur.expMax * kExpCapBase) e = cur.expMax * kExpCapBase;
    e = e + e * lm->getItemAddExp();
    for (double bonus : {lm->getMagicBookAddExp(), lm->getTitleAddExp(), lm->getDevilStoneAddExp()})
        e = e + e * bonus / 100;
    if (e > cur.expMax * kExpCapTotal) e = cur.expMax * kExpCapTotal;
    // Only adds; reaching expMax is acted on in setCheckLvUp.
    cur.expCur += e;
    view().refreshEXP();
}

// Prices a normal-mode kill by stageCur with the gold bonuses already applied, so the amount must
// not be boosted again on landing. Gives 0 without a LevelManager.
double UnitManager::getCoinByNorStageUnit() const {
    const LevelManager* lm = LevelManager::instance();
    return lm ? flow::withGoldBonuses(lm->getCoinByStage(record().stageCur), *lm) : 0.0;
}

// One roll per normal-mode kill. A roll equal to the rate still pays, and a hit is worth a single
// ruby with no bonus added.
void UnitManager::checkGetRandomRuby(UnitObject* unit) {
    if (GameManager::range(0, 1000) > LevelManager::RUBY_GET_RATE) return;
    launchPickup(flat(positionOf(unit)), flat(m_posRubyPoint), GD::EffectType_RubyBallMove,
                 CoinObject::CoinType_ruby, 1);
}

// Creates a flying pickup and lists it in m_arrGetCoinList, where runCheckCoinObject watches for
// its landing. The amount is not set here: a caller must fill m_data before the next sweep, as
// launchPickup does. Under the simulator flag the coin starts on its target, which cuts out the
// flight.
CoinObject* UnitManager::makeCoin(Vec2 posStart, Vec2 posTarget, GD::EffectType coinType,
                                  CoinObject::CoinType type) {
    CoinObject* coin =
        ResourceManager::getCoinEffect(coinType, flow::at(GD::DEF_TEST_SIMULATOR ? posTarget : posStart));
    if (!coin) return nullptr;
    coin->m_type = type;
    coin->moveTo(posTarget, GD::DEF_COIN_SPEED_START, false, GD::DEF_COIN_SPEED_ADD);
    m_arrGetCoinList.emplace_back(coin);
    return coin;
}

// The reward is paid exactly once on either path: carried by the coin until it lands, or credited
// at once when no coin could be made. A null result therefore means the amount is already in the
// record, and the caller must not credit it again.
CoinObject* UnitManager::launchPickup(Vec2 posStart, Vec2 posTarget, GD::EffectType effect,
                                      CoinObject::CoinType type, double amount) {
    CoinObject* coin = makeCoin(posStart, posTarget, effect, type);
    if (coin)
        coin->m_data = amount;
    else
        credit(type, amount);
    return coin;
}

// The single place where pickups change the record, each change followed by its counter's refresh.
// Coin and ruby go through addSat and share refreshCoin; mana is a plain addition with no clamp to
// mpMax here.
void UnitManager::credit(CoinObject::CoinType type, double amount) {
    GameData& cur = record();
    switch (type) {
    case CoinObject::CoinType_mana:
        cur.mpCur += amount;
        view().refreshMP();
        break;
    case CoinObject::CoinType_ruby:
        cur.ruby = addSat(cur.ruby, amount);
        view().refreshCoin();
        break;
    case CoinObject::CoinType_coin:
        cur.coin = addSat(cur.coin, amount);
        view().refreshCoin();
        break;
    }
}

// Finds the landed pickups, plays the burst at the target and pays them out. A coin lands when its
// life ends or when it has flown past its target, whichever is seen first.
void UnitManager::runCheckCoinObject() {
    sweepList(m_arrGetCoinList, [this](CoinObject* c, auto drop) {
        const Vec3 p = positionOf(c);
        const Vec2 target = c->m_posTarget;
        // The counters sit at the top of the screen, the mana bar at the bottom.
        const bool passed = c->m_type == CoinObject::CoinType_mana ? p.y < target.y : p.y > target.y;
        // For a target at y 4 a coin counts as passed at 4.1, for a mana bar at y -4 at -4.1.
        // Exactly on the target the comparison is false, and only m_bEndLife ends the flight.
        if (!c->m_bEndLife && !passed) return;
        makeEffect(GD::EffectType_CoinBallExplosion, target);
        drop();
        // Copied out before removeCoinObj, since the coin must not be read once it has been handed
        // back.
        const CoinObject::CoinType type = c->m_type;
        const double amount = c->m_data;
        removeCoinObj(c);
        credit(type, amount);
    });
}

// Raises at most one level per call, however far expCur is past expMax. The negated comparison
// also returns early if either value is NaN.
void UnitManager::setCheckLvUp() {
    GameData& cur = record();
    if (!(cur.expCur >= cur.expMax)) return;
    const LevelManager* lm = LevelManager::instance();
    flow::notice("LEVEL_UP", 0.7f);
    cur.lv = wrapAdd32(cur.lv, 1);
    // The experience past the level's need is dropped.
    cur.expCur = 0;
    // The level is raised before this so that getNextExp sees the new one, and mpMax is set before
    // the refill below so that the bar fills to the new maximum. Without a LevelManager both
    // limits stay as they were.
    if (lm) {
        cur.expMax = lm->getNextExp(cur.lv);
        cur.mpMax = lm->getManaTotal();
    }
    cur.mpCur = cur.mpMax;
    view().refreshEXP();
    view().refreshMP();
    view().refreshLv();
    GameManager::updateScore("NewMaxLevel", cur.lv);
}

// Pays the treasure as one coin pickup and one ruby pickup. The ruby bonuses are added before the
// multipliers and so are multiplied too: 10 rubies plus 2 from bonuses become 36 with the triple
// treasure, and the soul-stone rate then applies to those 36.
void UnitManager::setMakeRewardGold() {
    GameManager::isPause = false;
    double coin = m_rewardCoin;
    double ruby = m_rewardRuby;
    if (const LevelManager* lm = LevelManager::instance())
        ruby += lm->getItemAddGetRuby() + lm->getDragonItemAddGetRuby() + lm->getDevilShopAddRuby() +
                lm->getDevilStoneAddRuby();
    if (m_bGet3xTreasure) {
        coin *= 3;
        ruby *= 3;
    }
    // These flags are set by checksoulStoneCoin and checksoulStoneRuby, so those big hits show in
    // the treasure and not in single kills.
    if (m_bGetSpecialCoin) coin *= LevelManager::SOUL_STONE_EFFECT_COIN_RATE;
    if (m_bGetSpecialRuby) ruby *= LevelManager::SOUL_STONE_EFFECT_RUBY_RATE;
    launchPickup({0, 0}, flat(m_posCoinPoint), GD::EffectType_CoinBallMove, CoinObject::CoinType_coin, coin);
    launchPickup({0, 0}, flat(m_posRubyPoint), GD::EffectType_RubyBallMove, CoinObject::CoinType_ruby, ruby);
}

// --- soul-stone big hits ---

void UnitManager::setCheckSoulStone() {
    // Hero battles neither advance the big-hit counter nor fire a hit.
    if (GameManager::gameType == GD::GameType_Hero) return;
    checksoulStone();
}

// One level in any of the three soul stones is enough to open the feature.
bool UnitManager::getIsOpenSoulStone() const {
    return DataManager::getSoulLv(0) + DataManager::getSoulLv(1) + DataManager::getSoulLv(2) > 0;
}

// Each call counts one step once a stone is open, then tests only the hit type drawn beforehand by
// mixNextBigHit. The two other types wait until a later draw picks them.
void UnitManager::checksoulStone() {
    GameData& cur = record();
    if (getIsOpenSoulStone()) cur.bigHitCur = wrapAdd32(cur.bigHitCur, 1);
    switch (cur.soulHitType) {
    case 0: checksoulStoneCoin(); break;
    case 1: checksoulStoneRuby(); break;
    case 2: checksoulStoneLvUp(); break;
    default: break;
    }
}

// A larger stone sum lowers the count needed. If FIRE_MIN were 200 and FIRE_START 100, a sum of 25
// would leave 150 and give 250, against 300 with no bonus. The cast drops the fraction, and a sum
// above 100 makes the rest negative, taking the result below FIRE_START.
int UnitManager::soulStoneThreshold(float sum) {
    constexpr float kMin = LevelManager::SOUL_STONE_FIRE_MIN;
    const int rest = sum > 0 ? static_cast<int>(kMin - sum * kMin / 100) : LevelManager::SOUL_STONE_FIRE_MIN;
    return LevelManager::SOUL_STONE_FIRE_START + rest;
}

void UnitManager::checksoulStoneCoin() {
    GameData& cur = record();
    if (cur.bigHitCur < soulStoneThreshold(cur.soul1Gold + cur.soul2Gold + cur.soul3Gold)) return;
    // Held until setMakeRewardGold multiplies the treasure coins.
    m_bGetSpecialCoin = true;
    flow::notice("SOUL_STONE_EFFECT_COIN", 2.0f);
    fireBigHit();
}

void UnitManager::checksoulStoneRuby() {
    GameData& cur = record();
    if (cur.bigHitCur < soulStoneThreshold(cur.soul1Ruby + cur.soul2Ruby + cur.soul3Ruby)) return;
    m_bGetSpecialRuby = true;
    flow::notice("SOUL_STONE_EFFECT_RUBY", 2.0f);
    fireBigHit();
}

// Takes effect at once, unlike the coin and ruby hits, which wait for the treasure payout.
void UnitManager::checksoulStoneLvUp() {
    GameData& cur = record();
    if (cur.bigHitCur < soulStoneThreshold(cur.soul1LvUp + cur.soul2LvUp + cur.soul3LvUp)) return;
    const std::int32_t before = cur.lv;
    cur.lv = wrapAdd32(cur.lv, 1);
    GameManager::updateScore("NewMaxLevel", before);
    flow::notice("SOUL_STONE_EFFECT_LV", 2.0f);
    view().refreshLv();
    fireBigHit();
}

// Shared end of the three hits. The counter must restart, or the next check could fire again
// straight away, and the next type is drawn before the save so that both are stored together.
void UnitManager::fireBigHit() {
    m_bigHitEffectCnt = LevelManager::SOUL_STONE_FIRE_EFFECT_CNT;
    record().bigHitCur = 0;
    mixNextBigHit();
    DataManager::saveData(true);
}

void UnitManager::mixNextBigHit() {
    const int x = GameManager::range(0, 1000);
    // A roll of 600 gives coin, 601 to 900 ruby and 901 upward level-up, roughly 60, 30 and 10
    // percent.
    record().soulHitType = x <= 600 ? 0 : (x <= 900 ? 1 : 2);
}

// Spawns one burst at a random spot in a box 4 wide and 6 high around the origin.
void UnitManager::setBigHitEffect() {
    const float x = engine::Random::range(-2.0f, 2.0f);
    const float y = engine::Random::range(-3.0f, 3.0f);
    ResourceManager::getEffect(GD::EffectType_GetBigHit, {x, y, 0});
}
