// Firing and hit resolution: manual and automatic shots, the teacher, the magic book, every missile
// kind's tail and impact, area and line damage, and the bosses' and heroes' attacks.
#include <algorithm>
#include <array>
#include <cmath>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/actors/staff.h"
#include "battle/flow/BattleView.h"
#include "battle/flow/FlowHelpers.h"
#include "battle/flow/UnitManager.h"
#include "core/GameManager.h"
#include "core/Util.h"
#include "engine/core/Random.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using GD = GameDef;
using flow::at;
using flow::flat;
using flow::positionOf;
using flow::record;

const LevelManager* levels() {
    return LevelManager::instance();
}

// Without a level manager the range is 0, and setCircleDamage then hits nothing, because no
// distance is below zero.
float attackRange(GD::MissileType type) {
    const LevelManager* lm = levels();
    return lm ? lm->getMissileAttackRange(type) : 0.0f;
}

// A result of 0 makes a tail strike on every frame, since its countdown is refilled with this
// value.
float tailTime(GD::MissileType type) {
    const LevelManager* lm = levels();
    return lm ? lm->getMissileTailTime(type) : 0.0f;
}

double missileDamage(GD::MissileType type) {
    const LevelManager* lm = levels();
    return lm ? lm->getMissileDamage(type) : 0.0;
}

// Skills whose manual shots need the longer interval.
bool isSlowSkill(int skill) {
    return skill == 4 || skill == 6 || skill == 7 || skill == 9;
}

// The shake follows the line from the impact to the unit that was hit. setCircleDamage calls it
// for each unit it hits.
void shakeToward(Vec3 from, Vec3 to) {
    CarmeraShake::shake({to.x - from.x, to.y - from.y, 0}, 2, 0.037f);
}

} // namespace

// Tests the interval only, not the mana, and doesn't restart it; resetFireTerm does that.
// Automatic fire keeps a timer of its own and doesn't ask here.
bool UnitManager::getIsFire() const {
    const float limit =
        isSlowSkill(record().skillOpenCur) ? GD::DEF_FIRE_TERM_LIMIT_L : GD::DEF_FIRE_TERM_LIMIT;
    return m_timeFireTerm > limit;
}

void UnitManager::resetFireTerm() {
    m_timeFireTerm = 0;
}

// Makes the same comparison as makeMissileBySkill, without spending anything. A missing level
// manager counts as not enough mana.
bool UnitManager::getIsFireMissile() const {
    const LevelManager* lm = levels();
    return lm && record().mpCur >= lm->getMPBySkill(record().skillOpenCur);
}

// Pays for and fires the current skill. A refused shot costs nothing and leads to a notice or the
// retry popup, depending on whether automatic fire is on.
void UnitManager::makeMissileBySkill(Vec2 posTarget) {
    GameData& cur = record();
    const LevelManager* lm = levels();
    if (!lm) return;
    const int skill = cur.skillOpenCur;
    // A skill outside 1 to 9 fires MissileType_01, while the cost is still looked up by the raw
    // skill number.
    const auto type = skill >= 1 && skill <= 9 ? static_cast<GD::MissileType>(skill) : GD::MissileType_01;
    const double cost = lm->getMPBySkill(skill);
    if (!(cur.mpCur >= cost)) {
        if (cur.auto_ == 0) {
            // The first three refused shots show a notice and the fourth opens the retry. The
            // counter stays at 3 after that, so further refusals open it directly until a shot
            // succeeds or a new stage is built.
            if (m_retryFireCnt < 3) {
                m_retryFireCnt += 1;
                flow::notice("NOT_ENOUGHT_MANA", 0.7f);
                return;
            }
            view().onClickRetry();
            return;
        }
        // Auto fire waits for every shot and pickup in flight before offering the retry.
        if (anythingInFlight()) return;
        view().onClickRetry();
        return;
    }
    m_retryFireCnt = 0;
    if (skill == 3 || skill == 8) CarmeraShake::shake(GameManager::randVector(), 4, 0.08f);
    // The cost was checked above, so mana can't drop below zero here. It is taken before refreshMP
    // so that the bar shows the new value.
    cur.mpCur -= cost;
    setFireMotion();
    view().refreshMP();
    makeMissile(posTarget, type);
    cur.achievementFireCnt += 1;
}

void UnitManager::makeMissile(Vec2 posTarget, GD::MissileType type) {
    SoundManager::playSFX(GD::missileTypeName(type));
    // These two types have no flight: they strike the target point at once and no missile enters
    // the list.
    if (type == GD::MissileType_09 || type == GD::MissileType_04) {
        makeDamagedEffect(type, at(posTarget), missileDamage(type), true);
        return;
    }
    Vec3 start = at(posTarget);
    // Types 07 and 10 start on the target point itself. The others leave from the staff's muzzle,
    // or from a fixed point when that node is gone.
    if (type != GD::MissileType_10 && type != GD::MissileType_07)
        start = m_firePoint.isLive() ? m_firePoint->position() : Vec3{0, -2.6f, 0};
    if (MissileObject* m = ResourceManager::getMissile(type, start, at(posTarget)))
        m_arrMissileList.emplace_back(m);
}

void UnitManager::setFireMotion() {
    if (staff* s = flow::staffAbove(m_firePoint.get())) s->SetFire();
}

void UnitManager::setFireTeacherMotion() {
    if (staff* s = flow::staffAbove(m_fireTeacherPoint.get())) s->SetFire();
}

// --- timed shooters ---

void UnitManager::runCheckAuto() {
    const GameData& cur = record();
    if (cur.auto_ <= 0 || GameManager::gameType != GD::GameType_Normal || !(cur.mpCur > 0)) return;
    m_timeAutoCur += GameManager::deltaTime();
    // With autoSpeed the period is 0.8 seconds whatever m_timeAutoMax holds.
    const float period = cur.autoSpeed > 0 ? 0.8f : m_timeAutoMax;
    // While no enemy is alive the timer keeps growing, so the first one to appear is shot at
    // without a wait.
    if (m_timeAutoCur >= period && getLiveEnermyCnt() > 0) {
        if (const UnitObject* target = endEnemy({}, 0)) makeMissileBySkill(flat(positionOf(target)));
        // The timer restarts even if the shot was refused for lack of mana, so the retry is asked
        // for at most once per period.
        m_timeAutoCur = 0;
    }
}

void UnitManager::runCheckTeacher() {
    // The teacher helps only below this level. Time doesn't count while the unit list is empty,
    // but it does while the listed units are dying.
    if (record().lv >= GD::DEF_TEACHER_HEP_LV || m_arrUnitList.empty()) return;
    m_timeTeacherCur += GameManager::deltaTime();
    if (m_timeTeacherCur >= m_timeTeacherMax && getLiveEnermyCnt() > 0) {
        setTeacherFire();
        m_timeTeacherCur = 0;
    }
}

void UnitManager::setTeacherFire() {
    setFireTeacherMotion();
    // With no live unit this would be the zero vector. runCheckTeacher makes sure that one exists
    // before calling.
    const Vec3 p = positionOf(randomEnemy({}, 0));
    makeEffect(GD::EffectType_DamageTeacher, flat(p));
    // The damage and radius are fixed and don't grow with the hero.
    setCircleDamage(p, 5000, 1.2f, false, false, false);
}

void UnitManager::runCheckMagicBook() {
    const GameData& cur = record();
    const DataManager* data = DataManager::instance();
    const LevelManager* lm = levels();
    const int book = cur.magicBookType;
    if (cur.lv <= 0 || !view().isMagicBookIconShown() || !data || !lm || data->getMagicBookLv(book) <= 0)
        return;
    // Keeps the cast below within the magic missile types.
    if (book < 0 || book >= GD::DEF_MAGIC_BOOK_SIZE) return;
    m_timeMagicBookCur += GameManager::deltaTime();
    if (m_timeMagicBookCur < lm->getMagicBookFrieTerm(book)) return;
    const Vec3 target = positionOf(randomEnemy({}, 0));
    // Relies on the magic missile types being consecutive: book 2 gives MagicMissile_01 + 2.
    const auto type = static_cast<GD::MissileType>(GD::MagicMissile_01 + book);
    SoundManager::playSFX(GD::missileTypeName(type));
    // Book 0 sends a missile from its icon. The other books strike the target at once, without a
    // list entry.
    if (book == 0) {
        if (MissileObject* m = ResourceManager::getMissile(type, view().magicBookIconPosition(), target))
            m_arrMissileList.emplace_back(m);
    } else {
        makeDamagedEffect(type, target, missileDamage(type), true);
    }
    m_timeMagicBookCur = 0;
}

// --- missiles in flight ---

void UnitManager::runCheckMissile() {
    const float dt = GameManager::deltaTime();
    // New shots made by tails are appended and wait for the next frame.
    sweepList(m_arrMissileList, [&](MissileObject* m, auto drop) {
        if (m->m_bHaveTailDamage) {
            m->m_timeTailDamage -= dt;
            if (m->m_timeTailDamage <= 0) {
                // The countdown starts over from the full tail time, so an overshoot isn't carried
                // into the next interval.
                m->m_timeTailDamage = tailTime(m->m_type);
                runCheckMissileSub(m);
            }
        }
        if (m->m_bHaveTailDamage2) {
            m->m_timeTailDamage2 -= dt;
            if (m->m_timeTailDamage2 <= 0) {
                // The second tail runs 3.5 times slower than the first: with a tail time of 0.2
                // seconds it strikes about every 0.7.
                m->m_timeTailDamage2 = 3.5f * tailTime(m->m_type);
                runCheckMissileSub2(m);
            }
        }
        if (m->m_bHaveLifeTime) {
            m->m_timeLife -= dt;
            // Only marks the missile, so an expired one ends through the same impact and removal
            // as one that hit, in this same frame.
            if (m->m_timeLife <= 0) m->m_isDead = true;
        }
        if (m->m_isDead) {
            if (!m->m_bNoDamageEffet) makeDamagedEffect(m->m_type, positionOf(m), m->m_damage, true);
            // Dropping the entry must not be left to the handle: a recycled missile isn't
            // destroyed, so its handle could still look live.
            drop();
            removeMissile(m);
        }
    });
}

void UnitManager::runCheckMissileSub(MissileObject* missile) {
    const Vec3 pos = positionOf(missile);
    switch (missile->m_type) {
    case GD::MissileType_03: makeDamagedEffect(GD::MissileType_03, pos, missile->m_damage, true); break;
    case GD::MissileType_05: {
        // This shot is not aimed at a unit: its target comes from rangeVector around the parent.
        // It inherits the parent's damage and flies a little smaller.
        const Vec3 target = GameManager::rangeVector(pos, 10);
        if (MissileObject* shot = ResourceManager::getMissile(GD::MissileType_01, pos, target)) {
            shot->m_damage = missile->m_damage;
            shot->node()->setLocalScale(0.82f, 0.82f);
            m_arrMissileList.emplace_back(shot);
        }
        break;
    }
    case GD::MissileType_07: {
        if (m_arrUnitList.empty()) break;
        const UnitObject* nearest = nearestEnemy(pos, 0);
        if (!nearest) break;
        const Vec3 target = positionOf(nearest);
        if (MissileObject* shot = ResourceManager::getMissile(GD::MissileType_01, pos, target)) {
            shot->m_damage = missile->m_damage;
            // Suppresses the impact effect when this small shot ends. The area damage of type 07
            // comes from its second tail instead.
            shot->m_bNoDamageEffet = true;
            shot->node()->setLocalScale(0.72f, 0.72f);
            m_arrMissileList.emplace_back(shot);
        }
        break;
    }
    case GD::MissileType_08: {
        // One random unit within range is struck. With none in range this strike is lost, and the
        // tail waits for its next turn.
        if (const UnitObject* target = randomEnemy(pos, attackRange(GD::MissileType_08)))
            makeDamagedEffect(GD::MissileType_08, positionOf(target), missile->m_damage, true);
        break;
    }
    case GD::MissileType_10: {
        const float range = attackRange(GD::MissileType_10);
        const int n = GameManager::range(1, 2);
        for (int k = 0; k < n; ++k) {
            // Counted again before each strike, because the first may have killed the last unit in
            // range; randomEnemy would then give no target.
            if (getLiveEnermyCnt(pos, range) <= 0) continue;
            makeDamagedEffect(GD::MissileType_10, positionOf(randomEnemy(pos, range)), missile->m_damage,
                              true);
        }
        break;
    }
    default: break;
    }
}

// Deals the damage around a type 07 missile itself, on the slower second countdown. Kills made
// this way drop no extra pickups.
void UnitManager::runCheckMissileSub2(MissileObject* missile) {
    if (missile->m_type == GD::MissileType_07)
        setCircleDamage(positionOf(missile), missile->m_damage, attackRange(GD::MissileType_07), false, false,
                        false);
}

// Shows a type's impact effect and then, for area types, damages the units around the point.
// Passing false for bWithDamage leaves just the effect.
void UnitManager::makeDamagedEffect(GD::MissileType type, Vec3 pos, double damage, bool bWithDamage) {
    const Vec2 p = flat(pos);
    GD::MissileType areaOf = type;
    bool area = true;
    switch (type) {
    // These types show an effect and deal no area damage here.
    case GD::MissileType_01:
    case GD::MissileType_05:
    case GD::MissileType_06:
    case GD::MissileType_07:
        makeEffect(GD::EffectType_Damage_01, p);
        area = false;
        break;
    case GD::MissileType_02: {
        EffectBase* e = makeEffect(GD::EffectType_Damage_02, p);
        // The effect may be null, in which case the rotation falls back to 0.
        const float rot = e && e->node() ? e->node()->localEulerAngles().x : 0.0f;
        if (bWithDamage) setLineDamage(pos, rot, damage, attackRange(GD::MissileType_02));
        return;
    }
    case GD::MissileType_03: {
        const GD::EffectType kind =
            GameManager::range(0, 1) == 1 ? GD::EffectType_Damage_03_02 : GD::EffectType_Damage_03_01;
        // A small random offset keeps repeated tail strikes from drawing their effects exactly on
        // top of each other.
        const float dx = engine::Random::range(-0.05f, 0.05f);
        const float dy = engine::Random::range(-0.05f, 0.05f);
        makeEffect(kind, {p.x + dx, p.y + dy});
        break;
    }
    case GD::MissileType_04:
        makeEffect(GD::Damage_04_01, p);
        makeEffect(GD::EffectType_Damage_04_02, p);
        makeEffect(GD::EffectType_Damage_04_03, p);
        break;
    case GD::MissileType_08: makeEffect(GD::EffectType_Damage_08_01, p); break;
    case GD::MissileType_09:
        makeEffect(GD::EffectType_Damage_09_01, p);
        for (int k = 0; k < 3; ++k) makeEffect(GD::EffectType_Damage_09_02, p);
        makeEffect(GD::EffectType_Damage_04_03, p);
        break;
    case GD::MissileType_10:
        makeEffect(GD::Damage_04_01, p);
        // Type 10 borrows the damage radius of type 04; its own range is used for picking targets
        // in runCheckMissileSub.
        areaOf = GD::MissileType_04;
        break;
    case GD::MagicMissile_01:
        makeEffect(GD::EffectType_MagicBookDamage_01, p);
        area = false;
        break;
    case GD::MagicMissile_02:
    case GD::MagicMissile_03:
    case GD::MagicMissile_04:
    case GD::MagicMissile_05:
        // Maps by offset, so both enumerations must keep these entries consecutive and in the same
        // order: MagicMissile_04 is offset 2 and takes the third effect.
        makeEffect(
            static_cast<GD::EffectType>(GD::EffectType_MagicBookDamage_02 + (type - GD::MagicMissile_02)), p);
        break;
    default: return;
    }
    if (!area || !bWithDamage) return;
    bool mana = false, ruby = false, gold = false;
    if (type == GD::MagicMissile_03 || type == GD::MagicMissile_04 || type == GD::MagicMissile_05) {
        // One roll decides the whole strike, not each kill: if it succeeds, every unit killed by
        // this strike drops the pickup. The missile type picks which one, so at most one of the
        // three flags is set.
        const bool lucky = GameManager::range(0, 1000) <= GD::DEF_MAGICBOOK_RATE;
        mana = lucky && type == GD::MagicMissile_03;
        ruby = lucky && type == GD::MagicMissile_04;
        gold = lucky && type == GD::MagicMissile_05;
    }
    setCircleDamage(pos, damage, attackRange(areaOf), mana, ruby, gold);
}

// Shared by missiles, magic books and the teacher. Units strictly inside the radius take the full
// damage, with no falloff, and those killed by this very hit may launch one pickup.
void UnitManager::setCircleDamage(Vec3 pos, double damage, float DamageDistance, bool bGetMana, bool bGetRuby,
                                  bool bGetGold) {
    for (size_t i = m_arrUnitList.size(); i-- > 0;) {
        UnitObject* u = m_arrUnitList[i].get();
        // A unit already dying takes no more hits and drops nothing more.
        if (!u || u->isDead()) continue;
        const Vec3 up = positionOf(u);
        if (!(Util::get2dDistance(pos, up) < DamageDistance)) continue;
        u->setDamage(damage, pos, true);
        shakeToward(pos, up);
        // Units already dead were skipped above, so getting past this line means that this hit was
        // the kill.
        if (!u->isDead()) continue;
        if (bGetMana) {
            const LevelManager* lm = levels();
            // The amount is a share of the maximum mana, not of what is left: at a maximum of 200
            // and a rate of 0.05 it is 10.
            const double mana = record().mpMax * (lm ? lm->ENRMY_BOSS_KILL_MANA_RATE : 0.0);
            launchPickup(flat(up), flat(m_posMPBarPoint), GD::EffectType_ManaBallMove,
                         CoinObject::CoinType_mana, mana);
        } else if (bGetRuby) {
            launchPickup(flat(up), flat(m_posRubyPoint), GD::EffectType_ManaBallMove,
                         CoinObject::CoinType_ruby, 1);
        } else if (bGetGold) {
            launchPickup({up.x, up.y - 0.1f}, flat(m_posCoinPoint), GD::EffectType_ManaBallMove,
                         CoinObject::CoinType_coin, getCoinByNorStageUnit());
        }
    }
}

void UnitManager::setLineDamage(Vec3 pos, float /*rot*/, double damage, float DamageDistance) {
    // The line hits like a circle of its reach, and kills drop nothing.
    setCircleDamage(pos, damage, DamageDistance, false, false, false);
}

// --- units, and the bosses' and heroes' attacks ---

void UnitManager::runCheckEnermy() {
    sweepList(m_arrUnitList, [this](UnitObject* u, auto) {
        // Once the damage time has run out, the attached effect goes and the flag is cleared, so
        // this runs once for each such spell.
        if (u->m_bHaveDamage && u->m_damageTimeMax <= 0) {
            removeUnitEffect(u);
            u->m_bHaveDamage = false;
        }
        // An attack may append a summoned unit to the list being swept. The sweep works by index
        // and this pointer refers to the unit, not to the list's storage, so both stay valid. The
        // flag is cleared afterwards so that one request gives one attack.
        if (u->m_bHaveBossMissile) {
            if (u->m_bHero)
                setHeroFire(u);
            else
                setBossFire(u);
            u->m_bHaveBossMissile = false;
        }
        if (u->m_bHaveLightingAlien) {
            u->m_bHaveLightingAlien = false;
            const Vec3 from = positionOf(u);
            // nearestEnemy skips dead units, so a unit that is already dead sends its missile at
            // the closest survivor. With nobody left, no missile is made.
            if (const UnitObject* nearest = nearestEnemy(from, 0)) {
                const Vec3 target = positionOf(nearest);
                SoundManager::playSFX(GD::missileTypeName(GD::MissileType_06));
                if (MissileObject* m = ResourceManager::getMissile(GD::MissileType_06, from, target))
                    m_arrMissileList.emplace_back(m);
            }
        }
        // Removal takes the unit out of the list at once; the scan goes on below it.
        if (u->m_bRemove) removeUnitOnStage(u);
    });
}

// Adds a unit in mid-battle. It keeps the stage from clearing until it is gone and, as the last
// entry, becomes the next target of automatic fire.
void UnitManager::summonUnit(UnitObject* unit, double hp) {
    if (!unit) return;
    unit->m_limitX = GD::DEF_LIMIT_UNIT_X;
    unit->setHP(hp);
    m_arrUnitList.emplace_back(unit);
    makeEffect(GD::EffectType_EnermyBossBabyShowEffect, flat(positionOf(unit)));
}

void UnitManager::setBossFire(UnitObject* unit) {
    const Vec3 p = positionOf(unit);
    // A boss that isn't a dragon always shoots. A dragon draws between shooting and summoning.
    if (!unit->m_bDragonBoss || GameManager::range(0, 1) == 1) {
        // The shots start 1.8 to the side the boss faces and 0.9 above it: at x = 1 facing left
        // they start at x = -0.8.
        makeBossMissileWait({unit->m_dir.x < 0 ? p.x - 1.8f : p.x + 1.8f, p.y + 0.9f},
                            CoinObject::CoinType_coin);
        return;
    }
    const LevelManager* lm = levels();
    UnitObject* baby = ResourceManager::getUnitNormal(GameManager::range(0, 199));
    // The summoned unit's own HP is replaced by a tenth of the dragon's: 50000 gives 5000.
    summonUnit(baby, lm ? lm->getDragonHP(record().bossCur) * 0.1 : 0.0);
}

void UnitManager::setHeroFire(UnitObject* unit) {
    // Indexed by the current hero, counted from 0. Index 4 shows the same effect as index 0.
    static constexpr std::array<GD::EffectType, GD::DEF_HERO_SIZE> kHit = {
        GD::EffectType_Hero01Damage, GD::EffectType_Hero02Damage, GD::EffectType_Hero03Damage,
        GD::EffectType_Hero04Damage, GD::EffectType_Hero01Damage, GD::EffectType_Hero06Damage,
        GD::EffectType_Hero07Damage, GD::EffectType_Hero08Damage,
    };
    const int hero = record().heroCur;
    if (GameManager::range(0, 1) == 1) {
        const Vec3 p = positionOf(unit);
        const float dx = engine::Random::range(-1.5f, 1.5f);
        const float dy = engine::Random::range(-1.5f, 0.0f);
        if (hero >= 0 && hero < GD::DEF_HERO_SIZE) makeEffect(kHit[hero], {p.x + dx, p.y + dy});
        // This attack has no projectile, so the mana is lost at once, even when the hero index has
        // no effect in the table.
        setBossDamage();
        return;
    }
    const LevelManager* lm = levels();
    UnitObject* baby = ResourceManager::getUnitArea(GameManager::range(0, 199));
    if (baby && baby->node()) {
        // The column is a whole number from the draw while the height varies freely. The position
        // is set before summonUnit, which shows its effect at that place.
        const auto x = static_cast<float>(GameManager::range(-2, 1));
        const float y = engine::Random::range(-2.3f, 0.1f);
        baby->node()->setPosition({x, y, 0});
    }
    summonUnit(baby, lm ? lm->getHeroHP(hero) * 0.1 : 0.0);
}

void UnitManager::makeBossMissileWait(Vec2 posStart, CoinObject::CoinType type) {
    for (int i = 0; i < 3; ++i) {
        CoinObject* shot = ResourceManager::getCoinEffect(GD::EffectType_EnermyBossFire, at(posStart));
        if (!shot) continue;
        shot->m_type = type;
        shot->m_bWait = true;
        shot->m_timeWaitCur = 0;
        // The shots share a start point and leave one after another: the first after the base
        // wait, the second one step later and the third two steps later.
        shot->m_timeWaitMax =
            GD::DEF_BOSS_MISSILE_TIME_WAIT + GD::DEF_BOSS_MISSILE_TIME_WAIT_NEXT * static_cast<float>(i);
        // Spreads the targets along the mana bar at x = -1.7, 0 and 1.7 for i = 0, 1 and 2.
        shot->m_posTarget = {1.7f * static_cast<float>(i) - 1.7f, m_posMPBarPoint.y};
        m_arrBossMissile.emplace_back(shot);
    }
}

void UnitManager::runCheckBossMissile() {
    const float dt = GameManager::deltaTime();
    sweepList(m_arrBossMissile, [&](CoinObject* b, auto drop) {
        if (b->m_bWait) {
            b->m_timeWaitCur += dt;
            if (b->m_timeWaitCur > b->m_timeWaitMax) {
                b->m_bWait = false;
                b->moveTo(b->m_posTarget, GD::DEF_BOSS_MISSILE_SPEED_START, false,
                          GD::DEF_BOSS_MISSILE_SPEED_ADD);
            }
            // A shot released in this frame is tested for landing from the next one on.
            return;
        }
        const Vec3 p = positionOf(b);
        // A shot lands when its life has ended or when it has passed below the mana bar, whichever
        // comes first.
        if (!b->m_bEndLife && !(p.y < m_posMPBarPoint.y)) return;
        // Drawn at the bar's height, so a fast shot that went past it still explodes on the bar.
        makeEffect(GD::EffectType_EnermyBossFireExplosion, {p.x, m_posMPBarPoint.y});
        drop();
        removeCoinObj(b);
        setBossDamage();
    });
}

void UnitManager::setBossDamage() {
    GameData& cur = record();
    const LevelManager* lm = levels();
    // The loss is a share of maximum mana, cut by the defence bonus: 200 at a rate of 0.1 is 20,
    // and a defence of 0.25 leaves 15.
    double d = cur.mpMax * (lm ? lm->ENRMY_BOSS_GET_MANA_RATE : 0.0);
    if (lm) d = d - d * lm->getItemAddMagicDefense();
    // At least 1 mana is lost, whatever the defence, and also when the level manager is missing.
    cur.mpCur -= std::max(d, 1.0);
    // Held at zero. tick tests for empty mana after the enemy and boss shot passes, so a hit that
    // empties the bar can bring up the retry in the same frame.
    if (cur.mpCur < 0) cur.mpCur = 0;
    view().refreshMP();
}
