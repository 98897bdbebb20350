#pragma once

#include <functional>
#include <vector>

#include "base/GameDef.h"
#include "base/Singleton.h"
#include "battle/actors/CoinObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"

namespace engine {
class Node;
}
class BattleView;
class EffectBase;
class MissileObject;
class UnitObject;

// The referee of a battle. It builds each stage's units, owns the four lists of live battle objects
// (units, the hero's missiles, pickups flying to the HUD, boss shots) and destroys or recycles whatever
// leaves them, runs the battle tick in a fixed order, answers the targeting queries, pays kills and
// treasures, and decides when a stage is over. Actors never remove themselves: they raise flags that the
// tick reads once per frame.
class UnitManager : public Singleton<UnitManager> {
public:
    bool m_bPushingScreen = false;
    // Shots refused for lack of mana since the last shot that went off.
    int m_retryFireCnt = 0;
    // Mana refills the retry popup granted in this stage.
    int m_mpRefillCnt = 0;
    // This stage's treasure has not been paid yet.
    bool m_bCheckGetTreasure = false;
    bool m_bGet3xTreasure = false;
    bool m_bGetSpecialCoin = false;
    bool m_bGetSpecialRuby = false;
    double m_rewardCoin = 0;
    double m_rewardRuby = 0;
    float m_timeTeacherCur = 0;
    float m_timeTeacherMax = GameDef::DEF_TEACHER_TIME_MAX;
    // Seconds the retry popup has been open.
    float m_timeAutoRestart = 0;
    float m_timeAutoCur = 0;
    float m_timeAutoMax = GameDef::DEF_AUTO_TIME_MAX;
    // Seconds since the last manual shot; large at creation so the first tap fires.
    float m_timeFireTerm = 999;
    // Seconds left before the reward popup pays by itself.
    float m_timeRewardWait = GameDef::DEF_REWARD_WAIT_TIME;
    // Big-hit sparkles still to show, and the seconds since the last one.
    int m_bigHitEffectCnt = 0;
    float m_timeBigHitEffect = 0;
    float m_timeMagicBookCur = 0;
    // HUD counters the pickups fly to, the hero's and the teacher's staff muzzles, the mana bar. Unset
    // ones are looked up by name when the manager starts ("CoinPoint", "RubyPoint", "FirePoint",
    // "FireTeacherPoint", "MPBarPoint").
    engine::Handle<engine::Node> m_coinPoint;
    engine::Handle<engine::Node> m_rubyPoint;
    engine::Handle<engine::Node> m_firePoint;
    engine::Handle<engine::Node> m_fireTeacherPoint;
    engine::Handle<engine::Node> m_mpBarPoint;
    // World positions of the three HUD targets, taken when the manager starts.
    engine::Vec3 m_posCoinPoint{-2.6f, 5.8f, 0};
    engine::Vec3 m_posRubyPoint{-0.4f, 5.8f, 0};
    engine::Vec3 m_posMPBarPoint{0, -5.3f, 0};
    std::vector<engine::Handle<UnitObject>> m_arrUnitList;
    std::vector<engine::Handle<MissileObject>> m_arrMissileList;
    std::vector<engine::Handle<CoinObject>> m_arrGetCoinList;
    std::vector<engine::Handle<CoinObject>> m_arrBossMissile;

    void start() override;
    void tick() override;
    void onDestroy() override;

    // The scene the battle reports to: the one set here, else the live battle scene controller, else a
    // screenless view. Tests set their own; nullptr goes back to the lookup.
    static void setBattleView(BattleView* view);
    static BattleView& view();
    // Runs at the end of the fade back to the menu after a side-mode battle: the menu's achievement
    // check (sceneMenu.checkAchievementReceive), installed by the menu.
    static inline std::function<void()> menuAfterBattle;

    // --- stage building and progress ---
    void initUnitManager();
    void makeUnit();
    void makeUnitNormal();
    void makeUnitArena();
    void makeUnitBoss();
    void makeUnitHero();
    // A normal stage with a stage boss (never stage 0).
    static bool isBossStage(int stage);
    void setCheckStageClear();
    void setNextStage();
    void removeAll();
    void removeUnit(UnitObject* unit);
    void removeMissile(MissileObject* missile);
    void removeCoinObj(CoinObject* coin);
    void removeUnitEffect(UnitObject* unit);
    void removeMissileEffect(MissileObject* missile);

    // --- targeting; the zero vector means no target ---
    int getLiveEnermyCnt() const;
    int getLiveEnermyCnt(engine::Vec3 pos, float dis) const;
    engine::Vec3 getRandomEnemryPos(engine::Vec3 pos, float distance);
    engine::Vec3 getNearestEnemryPos(engine::Vec3 pos, float distance) const;
    engine::Vec3 getEndEnemryPos(engine::Vec3 pos, float distance) const;
    // The same three as units (none when nothing qualifies): the battle's own shots use these, so a unit
    // standing at the origin (a hero opponent) is still a target.
    UnitObject* randomEnemy(engine::Vec3 pos, float distance);
    UnitObject* nearestEnemy(engine::Vec3 pos, float distance) const;
    UnitObject* endEnemy(engine::Vec3 pos, float distance) const;

    // None when the reduced-effects option hides it (the Damage_02 effect always shows).
    EffectBase* makeEffect(GameDef::EffectType type, engine::Vec2 pos);
    void setStartEffect();
    void refreshMagicBook();

    // --- firing and hits ---
    bool getIsFire() const;
    void resetFireTerm();
    bool getIsFireMissile() const;
    void makeMissileBySkill(engine::Vec2 posTarget);
    void makeMissile(engine::Vec2 posTarget, GameDef::MissileType type);
    void setFireMotion();
    void setFireTeacherMotion();
    void runCheckAuto();
    void runCheckTeacher();
    void runCheckMagicBook();
    void runCheckMissile();
    void runCheckMissileSub(MissileObject* missile);
    void runCheckMissileSub2(MissileObject* missile);
    void runCheckEnermy();
    void runCheckBossMissile();
    void makeDamagedEffect(GameDef::MissileType type, engine::Vec3 pos, double damage, bool bWithDamage);
    void setCircleDamage(engine::Vec3 pos, double damage, float DamageDistance, bool bGetMana, bool bGetRuby,
                         bool bGetGold);
    void setLineDamage(engine::Vec3 pos, float rot, double damage, float DamageDistance);
    void setTeacherFire();
    void setBossFire(UnitObject* unit);
    void setHeroFire(UnitObject* unit);
    void makeBossMissileWait(engine::Vec2 posStart, CoinObject::CoinType type);
    void setBossDamage();

    // --- kill rewards, pickups and the treasure ---
    void removeUnitOnStage(UnitObject* unit);
    double getCoinByNorStageUnit() const;
    void checkGetRandomRuby(UnitObject* unit);
    CoinObject* makeCoin(engine::Vec2 posStart, engine::Vec2 posTarget, GameDef::EffectType coinType,
                         CoinObject::CoinType type);
    void runCheckCoinObject();
    void setMakeRewardGold();
    void setCheckLvUp();
    void setCheckSoulStone();
    void checksoulStone();
    bool getIsOpenSoulStone() const;
    void checksoulStoneCoin();
    void checksoulStoneRuby();
    void checksoulStoneLvUp();
    void mixNextBigHit();
    void setBigHitEffect();
    // Treasures needed for a big hit when the soul stones' values of its kind sum to `sum`.
    static int soulStoneThreshold(float sum);

private:
    // The treasure's coins and rubies before the triple and big-hit factors.
    void setTreasureReward();
    void restartAtRestartPoint();
    void addUnit(UnitObject* unit, float limitX);
    void summonUnit(UnitObject* unit, double hp);
    // A pickup worth `amount` flying from start to target; credited at once when no pickup can be made,
    // so a missing template never loses a reward.
    CoinObject* launchPickup(engine::Vec2 posStart, engine::Vec2 posTarget, GameDef::EffectType effect,
                             CoinObject::CoinType type, double amount);
    // Adds a landed pickup's amount to the record and refreshes its counter.
    void credit(CoinObject::CoinType type, double amount);
    // The shared end of the three big-hit kinds: sparkles, the counter restarts, the next kind, a save.
    void fireBigHit();
    template <class T> static void compactList(std::vector<engine::Handle<T>>& list) {
        std::erase_if(list, [](const engine::Handle<T>& h) { return !h.isLive(); });
    }
    // One frame's pass over a list, last entry first: entries gone (or going) are dropped, and step(entry,
    // drop) runs for each live one; drop() takes the entry out. Entries appended meanwhile wait for the
    // next pass; the list closes up once the pass is done.
    template <class T, class Step> static void sweepList(std::vector<engine::Handle<T>>& list, Step step) {
        bool removed = false;
        for (size_t i = list.size(); i-- > 0;) {
            T* entry = list[i].get();
            auto drop = [&list, &removed, i] {
                list[i].reset();
                removed = true;
            };
            if (!entry || entry->isPendingDestroy())
                drop();
            else
                step(entry, drop);
        }
        if (removed) compactList(list);
    }
    // Any missile or pickup still in flight.
    bool anythingInFlight() const;
    // Candidate list of getRandomEnemryPos, kept to avoid allocating every call.
    std::vector<int> m_randomCandidates;
};
