/*
 * Runs one battle from stage build to stage end. makeUnit fills the unit list for the current game
 * type. tick then moves missiles, enemies, pickups and boss shots on and runs the timed shooters,
 * after which it tests for a cleared stage and for empty mana. These steps share the four object
 * lists, the current save record and the pause flags, so their order decides what wins when two
 * things happen in one frame. Screen output goes through view(), which falls back to a screenless
 * view, so the battle logic can run without a scene.
 */
#include "battle/flow/UnitManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/SoundManager.h"
#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/actors/staff.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/FlowHelpers.h"
#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "core/Util.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "i18n/I18NManager.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using GD = GameDef;
using flow::at;
using flow::positionOf;
using flow::record;

// Fallback that view() hands out when no scene is found, so callers can use the returned reference
// without a null check.
BattleView g_screenless;
BattleView* g_explicitView = nullptr;

} // namespace

// --- the scene the battle reports to ---

namespace {
// The handle and the pointer below describe the same object: the handle tells whether it is still
// alive, the pointer gives its BattleView side. Read the pointer only after the handle has proved
// live.
engine::Handle<engine::Behaviour> g_sceneView;
BattleView* g_sceneViewPtr = nullptr;

// Takes the first live object that is both a BattleView and a Behaviour. Both globals are cleared
// first, so a failed search leaves null rather than a stale pointer.
void lookUpSceneView() {
    g_sceneView.reset();
    g_sceneViewPtr = nullptr;
    for (engine::Object* o : engine::detail::liveObjects()) {
        if (!o || o->isPendingDestroy()) continue;
        auto* view = dynamic_cast<BattleView*>(o);
        auto* behaviour = dynamic_cast<engine::Behaviour*>(o);
        if (view && behaviour) {
            g_sceneView = behaviour;
            g_sceneViewPtr = view;
            return;
        }
    }
}
} // namespace

void UnitManager::setBattleView(BattleView* view) {
    g_explicitView = view;
}

BattleView& UnitManager::view() {
    // The explicit view wins and is used without a liveness test, so whoever sets it must call
    // setBattleView(nullptr) before it is destroyed.
    if (g_explicitView) return *g_explicitView;
    if (g_sceneViewPtr && g_sceneView.isLive()) return *g_sceneViewPtr;
    // A scene controller that went away is looked up once more; without one the battle has no screen.
    if (g_sceneViewPtr) lookUpSceneView();
    // After a failed lookup the pointer is null, so later calls return the screenless view without
    // scanning again until start() runs.
    return g_sceneViewPtr ? *g_sceneViewPtr : g_screenless;
}

// --- lifecycle and the battle tick ---

void UnitManager::start() {
    lookUpSceneView();
    auto find = [](engine::Handle<engine::Node>& h, const char* name) {
        if (!h.isLive()) h = engine::findNode(name);
    };
    find(m_coinPoint, "CoinPoint");
    find(m_rubyPoint, "RubyPoint");
    find(m_mpBarPoint, "MPBarPoint");
    find(m_firePoint, "FirePoint");
    find(m_fireTeacherPoint, "FireTeacherPoint");
    // Positions are copied once, so a HUD node that moves later is not followed. A missing node
    // leaves the default from the header in place.
    if (engine::Node* n = m_coinPoint.get()) m_posCoinPoint = n->position();
    if (engine::Node* n = m_rubyPoint.get()) m_posRubyPoint = n->position();
    if (engine::Node* n = m_mpBarPoint.get()) m_posMPBarPoint = n->position();
    if (staff* teacher = flow::staffAbove(m_fireTeacherPoint.get())) teacher->timeMax = 2.3f;
}

void UnitManager::onDestroy() {
    // The scene is going away with everything on it, the pools included: only the lists are dropped.
    m_arrMissileList.clear();
    m_arrUnitList.clear();
    m_arrBossMissile.clear();
    m_arrGetCoinList.clear();
}

void UnitManager::tick() {
    const float dt = GameManager::deltaTime();
    // Sparkles run ahead of the hold and pause tests, so they still play while the reward popup
    // has the battle paused. At most one is shown per frame, more than 0.1 seconds after the last.
    if (m_bigHitEffectCnt > 0) {
        m_timeBigHitEffect += dt;
        if (m_timeBigHitEffect > 0.1f) {
            setBigHitEffect();
            m_bigHitEffectCnt -= 1;
            m_timeBigHitEffect = 0;
        }
    }
    // Hold stops the popups' timers too, while isPause is tested further down. The reward popup
    // opens with the battle paused, so its countdown would freeze if both tests stood here.
    if (GameManager::isHold || !DataManager::hasCur()) return;
    GameData& cur = record();
    BattleView& screen = view();

    if (screen.isRetryPopupOpen()) {
        m_timeAutoRestart += dt;
        if (m_timeAutoRestart >= GD::DEF_RESTART_TIME_MAX) {
            // When the time is up, an ad pass with restart at zero or below takes the ad retry;
            // otherwise the battle goes back to the restart point.
            if (cur.passAd > 0 && cur.restart <= 0)
                screen.onClickPopupRetryAd();
            else
                restartAtRestartPoint();
            m_timeAutoRestart = 0;
        }
        // Asked again because the branch above may just have closed the popup.
        if (screen.isRetryPopupOpen()) screen.refreshPopupRetryTime(m_timeAutoRestart);
    }

    if (screen.isRewardPopupOpen()) {
        m_timeRewardWait -= dt;
        // Rounded to the nearest second and held at zero: 2.6 shows 3, 1.4 shows 1, and a slightly
        // negative rest shows 0.
        const long shown = std::lround(std::max(0.0f, m_timeRewardWait));
        screen.setRewardCountText(
            I18NManager::Format(I18NManager::Get("TRASURE_AUTO_GET"), {std::to_string(shown)}));
        if (m_timeRewardWait <= 0) {
            screen.closeRewardPopup();
            setMakeRewardGold();
        }
    }

    // Everything below is the battle proper. Hits come before the enemy pass and pickups move
    // before the stage-clear test, so a stage can end in the same tick in which its last pickup
    // lands.
    if (GameManager::isPause) return;
    m_timeFireTerm += dt;
    runCheckMissile();
    runCheckEnermy();
    runCheckCoinObject();
    runCheckBossMissile();
    runCheckAuto();
    runCheckTeacher();
    // The live enemy test guarantees runCheckMagicBook a target. The book also waits while the
    // mana doesn't cover the current skill's cost, although its own strike takes no mana.
    if (cur.mpCur > 0 && getLiveEnermyCnt() > 0 && getIsFireMissile()) runCheckMagicBook();
    setCheckStageClear();
    setCheckLvUp();
    // isPause is read again because the stage-clear test may just have set it: a treasure opened
    // in this tick goes ahead of the retry for an empty mana bar.
    if (cur.mpCur <= 0 && !GameManager::isPause) screen.onClickRetry();
}

void UnitManager::restartAtRestartPoint() {
    GameData& cur = record();
    view().closeRetryPopup();
    cur.mpCur = cur.mpMax;
    // The stage is derived from the restart counter, not from where the hero fell, and must be set
    // before setMakeNextStage is called.
    cur.stageCur = wrapMul32(LevelManager::RESTART_COUNT, cur.restartNum);
    if (GameManager* game = GameManager::instance()) game->setMakeNextStage();
}

// --- building a stage ---

void UnitManager::initUnitManager() {
    makeUnit();
}

void UnitManager::setTreasureReward() {
    const LevelManager* lm = LevelManager::instance();
    const GameManager* game = GameManager::instance();
    if (!lm || !game) {
        m_rewardCoin = m_rewardRuby = 0;
        return;
    }
    m_rewardCoin = flow::withGoldBonuses(lm->getCoinByTreasure(game->getStageByGameType()), *lm);
    m_rewardRuby = lm->getRubyByTreasure(GameManager::gameType, record().stageCur);
}

// Resets the per-stage counters, then builds the units of the current mode. It only appends to the
// unit list, so units of an earlier stage stay in it unless removeAll ran first. The auto-fire and
// magic book timers are not reset here.
void UnitManager::makeUnit() {
    view().resetModeIcons();
    setTreasureReward();
    m_retryFireCnt = 0;
    m_mpRefillCnt = 0;
    m_timeTeacherCur = 0;
    m_timeAutoRestart = 0;
    m_bPushingScreen = false;
    m_bCheckGetTreasure = true;
    switch (GameManager::gameType) {
    case GD::GameType_Normal: makeUnitNormal(); break;
    case GD::GameType_Arena: makeUnitArena(); break;
    case GD::GameType_Boss: makeUnitBoss(); break;
    case GD::GameType_Hero: makeUnitHero(); break;
    default: break;
    }
    if (record().lv >= GD::DEF_TEACHER_HEP_LV) view().hideTeacher();
    refreshMagicBook();
}

// A null unit is ignored, so a template that can't be made leaves the stage with fewer units
// instead of an empty entry.
void UnitManager::addUnit(UnitObject* unit, float limitX) {
    if (!unit) return;
    unit->m_limitX = limitX;
    m_arrUnitList.emplace_back(unit);
}

// With a period of 10, stages 9, 19 and 29 qualify, since stage + 1 is what must divide evenly.
// The test switch on the first line overrides this, even for stage 0.
bool UnitManager::isBossStage(int stage) {
    if (GD::DEF_TEST_NORMAL_BOSS) return true;
    const LevelManager* lm = LevelManager::instance();
    const std::int64_t every = lm ? lm->ENRMY_BOSS_SHOW_CNT : 0;
    // A table without a positive boss period brings no stage boss.
    return stage >= 1 && every > 0 && (std::int64_t{stage} + 1) % every == 0;
}

void UnitManager::makeUnitNormal() {
    const int stage = record().stageCur;
    for (int i = 0; i < LevelManager::UNIT_CNT; ++i)
        addUnit(ResourceManager::getUnitNormal(stage), GD::DEF_LIMIT_UNIT_X);
    if (!isBossStage(stage)) return;
    // The boss is added after the regular units. endEnemy scans from the back of the list, so
    // automatic fire aims at the boss first.
    if (UnitObject* boss = ResourceManager::getNormalBoss(stage)) {
        boss->setHP(mulSat(boss->m_maxHP, LevelManager::ENRMY_BOSS_HP_RATE));
        addUnit(boss, GD::DEF_LIMIT_BOSS_X);
    }
}

void UnitManager::makeUnitArena() {
    for (int i = 0; i < LevelManager::UNIT_CNT; ++i)
        addUnit(ResourceManager::getUnitArea(record().arenaCur), GD::DEF_LIMIT_UNIT_X);
}

void UnitManager::makeUnitBoss() {
    addUnit(ResourceManager::getUnitBoss(record().bossCur), GD::DEF_LIMIT_BOSS_X);
}

void UnitManager::makeUnitHero() {
    addUnit(ResourceManager::getUnitHero(record().heroCur), GD::DEF_LIMIT_BOSS_X);
}

// The value -1 hides the icon. This also decides whether the book fires at all, because
// runCheckMagicBook returns early when the icon isn't shown.
void UnitManager::refreshMagicBook() {
    const GameData& cur = record();
    const DataManager* data = DataManager::instance();
    const bool open = cur.lv > 0 && data && data->getMagicBookLv(cur.magicBookType) > 0;
    view().showMagicBookIcon(open ? cur.magicBookType : -1);
}

// --- the end of a stage ---

void UnitManager::setCheckStageClear() {
    // Pickups in flight hold the stage open so that their reward lands first. Hero missiles and
    // boss shots still in the air do not.
    if (GameManager::isPause || !m_arrUnitList.empty() || !m_arrGetCoinList.empty()) return;
    GameData& cur = record();
    const GD::GameType type = GameManager::gameType;
    int level = cur.stageCur;
    if (type == GD::GameType_Arena) level = cur.arenaCur;
    if (type == GD::GameType_Boss) level = cur.bossCur;
    if (type == GD::GameType_Hero) level = cur.heroCur;

    // A stage with a treasure passes here twice. The first pass opens the reward popup and clears
    // m_bCheckGetTreasure; once the popup has paid and the pickups have landed, the second pass
    // skips this block and moves on. A normal stage without a boss goes straight on.
    if (m_bCheckGetTreasure && (isBossStage(level) || GD::DEF_TEST_TREASURE || type != GD::GameType_Normal)) {
        GameManager::isPause = true;
        m_bGetSpecialCoin = m_bGetSpecialRuby = false;
        setCheckSoulStone();
        m_bCheckGetTreasure = false;
        m_bGet3xTreasure = cur.treasure3X >= 1;
        if (m_bGet3xTreasure) cur.achievementAdCnt += 1;
        m_timeRewardWait = cur.passAd > 0 ? GD::DEF_REWARD_WAIT_SHORT_TIME : GD::DEF_REWARD_WAIT_TIME;
        view().refreshReward();
        view().setShowTreasure();
        makeEffect(GD::EffectType_TresureGet, {0, 0});
        return;
    }

    // The lists are still empty at this point, so without the pause the next tick would clear the
    // same stage again.
    GameManager::isPause = true;
    if (type == GD::GameType_Normal) {
        setNextStage();
        return;
    }
    // Arena and boss mode share the arenaAutoRestart switch but spend their own tries, one for
    // each repeat. Hero mode has no such branch and leads back to the menu.
    if (type == GD::GameType_Arena && cur.arenaAutoRestart == 1 && cur.tryCntArena >= 1) {
        cur.tryCntArena -= 1;
        setNextStage();
        return;
    }
    if (type == GD::GameType_Boss && cur.arenaAutoRestart == 1 && cur.tryCntBoss >= 1) {
        cur.tryCntBoss -= 1;
        setNextStage();
        return;
    }
    // The clear is booked before the save so that the save contains it, and the scene changes
    // last.
    auto leave = [] {
        if (GameManager* game = GameManager::instance()) game->setStageClear();
        DataManager::saveData(true);
        if (sceneManager* mgr = flow::liveInstance<sceneManager>()) mgr->gotoMenu();
    };
    auto back = [] {
        if (menuAfterBattle) menuAfterBattle();
    };
    if (FadeManager* fade = flow::liveInstance<FadeManager>()) {
        fade->setFadeIn(FadeManager::timeFade, leave, back);
    } else {
        // Without a fade manager both steps run at once, in the same order as during a fade.
        leave();
        back();
    }
}

void UnitManager::setNextStage() {
    if (GameManager* game = GameManager::instance()) game->setNextStage();
}

// --- removal ---

void UnitManager::removeUnitEffect(UnitObject* unit) {
    if (!unit) return;
    if (EffectBase* e = unit->m_objEffect.get()) engine::destroy(e->node());
    unit->m_objEffect.reset();
}

void UnitManager::removeMissileEffect(MissileObject* missile) {
    if (!missile) return;
    if (EffectBase* e = missile->m_objEffect.get()) engine::destroy(e->node());
    missile->m_objEffect.reset();
}

// The HP bar and damage text sit on nodes of their own, so they are destroyed through the unit's
// handles while the unit is still at hand. The list entry is not touched: the caller has to drop
// it.
void UnitManager::removeUnit(UnitObject* unit) {
    if (!unit) return;
    removeUnitEffect(unit);
    if (auto* bar = unit->m_pObjHpBar.get()) engine::destroy(bar->node());
    if (auto* text = unit->m_pObjDamageEffect.get()) engine::destroy(text->node());
    engine::destroy(unit->node());
}

// MissileType_01 goes back to the pool instead of being destroyed. Other types lose their attached
// effect first, then their node.
void UnitManager::removeMissile(MissileObject* missile) {
    if (!missile) return;
    if (missile->m_type == GD::MissileType_01) {
        ObjectPool::Recycle(missile);
        return;
    }
    removeMissileEffect(missile);
    engine::destroy(missile->node());
}

void UnitManager::removeCoinObj(CoinObject* coin) {
    if (coin) engine::destroy(coin->node());
}

void UnitManager::removeAll() {
    // The remove functions leave the lists alone and accept null, so stale handles are harmless
    // here and the lists can be cleared afterwards.
    for (size_t i = m_arrMissileList.size(); i-- > 0;) removeMissile(m_arrMissileList[i].get());
    for (size_t i = m_arrUnitList.size(); i-- > 0;) removeUnit(m_arrUnitList[i].get());
    for (size_t i = m_arrBossMissile.size(); i-- > 0;) removeCoinObj(m_arrBossMissile[i].get());
    // Pickups still flying are lost: nothing is credited before it lands.
    for (size_t i = m_arrGetCoinList.size(); i-- > 0;) removeCoinObj(m_arrGetCoinList[i].get());
    m_arrMissileList.clear();
    m_arrUnitList.clear();
    m_arrBossMissile.clear();
    m_arrGetCoinList.clear();
}

// --- targeting ---

int UnitManager::getLiveEnermyCnt() const {
    int n = 0;
    for (const auto& h : m_arrUnitList)
        if (const UnitObject* u = h.get(); u && !u->isDead()) ++n;
    return n;
}

// A unit exactly at the distance doesn't count. For a non-zero distance randomEnemy uses the same
// test, so a positive count means it will find a target.
int UnitManager::getLiveEnermyCnt(Vec3 pos, float dis) const {
    int n = 0;
    for (const auto& h : m_arrUnitList)
        if (const UnitObject* u = h.get(); u && !u->isDead() && Util::get2dDistance(pos, positionOf(u)) < dis)
            ++n;
    return n;
}

UnitObject* UnitManager::randomEnemy(Vec3 pos, float distance) {
    // Every qualifying unit is a candidate, however many there are.
    m_randomCandidates.clear();
    for (size_t i = 0; i < m_arrUnitList.size(); ++i) {
        const UnitObject* u = m_arrUnitList[i].get();
        if (!u || u->isDead()) continue;
        // A distance of zero means no limit, here and in the nearest and end searches.
        if (distance == 0 || Util::get2dDistance(pos, positionOf(u)) < distance)
            m_randomCandidates.push_back(static_cast<int>(i));
    }
    const size_t n = m_randomCandidates.size();
    if (n == 0) return nullptr;
    // The upper bound is the last index: three candidates ask for 0 to 2. A single candidate is
    // taken without a draw.
    const int pick = n == 1 ? 0 : GameManager::range(0, static_cast<int>(n) - 1);
    return m_arrUnitList[m_randomCandidates[pick]].get();
}

UnitObject* UnitManager::nearestEnemy(Vec3 pos, float distance) const {
    UnitObject* best = nullptr;
    float bestDistance = 0;
    for (size_t i = m_arrUnitList.size(); i-- > 0;) {
        UnitObject* u = m_arrUnitList[i].get();
        if (!u || u->isDead()) continue;
        const float d = Util::get2dDistance(pos, positionOf(u));
        if (distance != 0 && !(d < distance)) continue;
        // Scanning from the last unit, a later unit wins a tie.
        if (!best || d < bestDistance) {
            best = u;
            bestDistance = d;
        }
    }
    return best;
}

// Picks by list order, not by distance: the unit added last that is alive and in range.
UnitObject* UnitManager::endEnemy(Vec3 pos, float distance) const {
    for (size_t i = m_arrUnitList.size(); i-- > 0;) {
        UnitObject* u = m_arrUnitList[i].get();
        if (!u || u->isDead()) continue;
        if (distance == 0 || Util::get2dDistance(pos, positionOf(u)) < distance) return u;
    }
    return nullptr;
}

Vec3 UnitManager::getRandomEnemryPos(Vec3 pos, float distance) {
    return positionOf(randomEnemy(pos, distance));
}

Vec3 UnitManager::getNearestEnemryPos(Vec3 pos, float distance) const {
    return positionOf(nearestEnemy(pos, distance));
}

Vec3 UnitManager::getEndEnemryPos(Vec3 pos, float distance) const {
    return positionOf(endEnemy(pos, distance));
}

// --- effects ---

EffectBase* UnitManager::makeEffect(GD::EffectType type, Vec2 pos) {
    // Callers must cope with null, which is the normal result when effects are reduced.
    if (record().reduceEffect == 1 && type != GD::EffectType_Damage_02) return nullptr;
    return ResourceManager::getEffect(type, at(pos));
}

void UnitManager::setStartEffect() {
    // Goes to ResourceManager directly, so the reduced-effects option doesn't hide the start
    // effect.
    ResourceManager::getEffect(GD::EffectType_GameStart, {0, -2.5f, 0});
}

// Lets makeMissileBySkill hold back the retry while a hit or a mana pickup may still change the
// outcome. Boss shots don't count.
bool UnitManager::anythingInFlight() const {
    auto live = [](const auto& list) {
        return std::any_of(list.begin(), list.end(), [](const auto& h) { return h.isLive(); });
    };
    return live(m_arrMissileList) || live(m_arrGetCoinList);
}
