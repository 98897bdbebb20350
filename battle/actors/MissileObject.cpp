/*
 * Sets up a shot by its kind and turns contacts into damage, bounces or its end. configure fills
 * the flags that the contact code reads, and init follows it because the collider's hearing is
 * worked out from those flags. Contacts tagged "Unit" go to hitUnit and other tags to hitWall.
 * Once m_isDead is up, further contacts are ignored until init lowers it; the movement itself
 * comes from the base class.
 */
#include "battle/actors/MissileObject.h"

#include "balance/LevelManager.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/ContactGroups.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/UnitObject.h"
#include "engine/core/Node.h"

void MissileObject::awake() {
    MovingObj2D::awake();
    ContactGroups::join(node(), ContactGroups::Missiles);
}

void MissileObject::init() {
    m_isDead = false;
    setColliderOn(true);
    refreshHearing();
}

// Resets what an earlier use may have left, then switches on what the kind needs. A kind without a
// case keeps all flags off, so it ends at the first unit it damages. m_type is not set here,
// though tick and hitUnit read it, so it has to be set separately.
void MissileObject::configure(GameDef::MissileType type, engine::Vec3 posStart) {
    const LevelManager* levels = LevelManager::instance();
    // Without a LevelManager, damage and times fall back to 0.
    auto tail = [&] { return levels ? levels->getMissileTailTime(type) : 0.0f; };
    m_damage = levels ? levels->getMissileDamage(type) : 0.0;
    m_bNoDamageEffet = false;
    m_bPass = m_bHaveTailDamage = m_bHaveTailDamage2 = m_bHaveLightingDamage = m_bTurnWall = false;
    m_bHaveLifeTime = false;
    m_bRotation = false;
    m_timeTailDamage = m_timeTailDamage2 = m_timeLife = 0;
    m_bounceCnt = GameDef::DEF_MISSILE_BOUNCE_CNT_MAX;
    m_objEffect.reset();
    switch (type) {
    case GameDef::MissileType_03:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_bounceCnt = GameDef::DEF_MISSILE_BOUNCE_CNT_L_MAX;
        m_timeTailDamage = tail();
        break;
    case GameDef::MissileType_05:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_bRotation = true;
        m_timeTailDamage = tail();
        break;
    case GameDef::MissileType_06:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_bHaveLightingDamage = true;
        m_timeTailDamage = tail();
        break;
    case GameDef::MissileType_07:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_bHaveTailDamage2 = m_bHaveLifeTime = true;
        m_timeTailDamage = tail();
        // The second tail timer is twice the first: a tail time of 0.5 gives 0.5 and 1.0.
        m_timeTailDamage2 = 2 * tail();
        m_timeLife = levels ? levels->getMissileLifeTime(type) : 0.0f;
        m_objEffect = ResourceManager::getEffect(GameDef::EffectType_Damage_06_01, posStart);
        break;
    case GameDef::MissileType_08:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_timeTailDamage = tail();
        break;
    case GameDef::MissileType_10:
        m_bPass = m_bHaveTailDamage = m_bTurnWall = true;
        m_bHaveLifeTime = true;
        m_timeTailDamage = tail();
        m_timeLife = levels ? levels->getMissileLifeTime(type) : 0.0f;
        break;
    default: break;
    }
}

void MissileObject::tick() {
    updateDepth();
    refreshHearing();
    engine::Node* n = cachedTransform();
    if (!n) return;
    const engine::Vec3 p = n->position();
    // A last limit for shots that got past the walls: more than 6 world units from the origin on
    // either axis ends them.
    if (p.y > 6 || p.x < -6 || p.x > 6 || p.y < -6) m_isDead = true;
    // With no direction this kind would hang in place for good, so it is ended. Its direction must
    // therefore be set before its first tick.
    if (m_dir.x == 0 && m_dir.y == 0 && m_type == GameDef::MissileType_01) m_isDead = true;
}

void MissileObject::setColliderOn(bool on) {
    if (engine::Node* n = node())
        if (engine::Collider* c = n->getComponent<engine::Collider>()) c->setEnabled(on);
}

// A shot that passes through units without a lightning strike has nothing to do with them: it hears the
// walls only, and as the units do not listen to shots either, the contact pass does not even look for
// those pairs (a swarm of tails over a crowd was tens of thousands of them).
void MissileObject::refreshHearing() {
    // The configured kinds 03, 05, 07, 08 and 10 hear walls only, while 06 passes through but
    // strikes with lightning and hears everything. Working it out again each tick picks up flags
    // changed after init.
    const uint32_t hears = m_bPass && !m_bHaveLightingDamage ? ContactGroups::Walls : ~0u;
    if (engine::Node* n = node())
        if (engine::Collider* c = n->getComponent<engine::Collider>()) c->listenGroups = hears;
}

void MissileObject::shake() {
    CarmeraShake::shake({m_dir.x, m_dir.y, 0}, 2, 0.037f);
}

void MissileObject::onContactBegin(engine::Collider&, engine::Collider& other) {
    if (m_isDead) return;
    const std::string& tag = other.tag();
    if (tag == "Unit") {
        engine::Node* owner = other.owner();
        if (UnitObject* unit = owner ? owner->getComponent<UnitObject>() : nullptr) hitUnit(*unit);
        return;
    }
    hitWall(tag);
}

void MissileObject::hitUnit(UnitObject& unit) {
    if (m_isDead || unit.isDead()) return;
    // A shot that passes through without a lightning strike changes nothing here: its place is not needed.
    if (m_bPass && !m_bHaveLightingDamage) return;
    engine::Node* n = cachedTransform();
    const engine::Vec3 pos = n ? n->position() : engine::Vec3{};
    if (!m_bPass) {
        // Switched off along with raising m_isDead, so a spent shot can't go on touching other
        // units before it is removed.
        setColliderOn(false);
        unit.setDamage(m_damage, pos, m_type != GameDef::MagicMissile_01);
        m_isDead = true;
        shake();
    }
    if (!m_bHaveLightingDamage) return;
    // Repeated strikes add up: two of 10 leave m_effectDamage at 20. The effect and the shake come
    // only with the strike that starts the state.
    if (unit.m_bHaveDamage) {
        unit.m_effectDamage += m_damage;
    } else {
        unit.m_bHaveDamage = true;
        unit.m_effectDamage = m_damage;
        engine::Node* un = unit.cachedTransform();
        unit.m_objEffect = ResourceManager::getEffect(GameDef::EffectType_Damage_06_01,
                                                      un ? un->position() : engine::Vec3{});
        shake();
    }
    if (const LevelManager* levels = LevelManager::instance()) {
        // Taken again at each strike, so the latest shot decides the unit's damage timing.
        unit.m_damageTimeMax = levels->getMissileDamageTimeMax(m_type);
        unit.m_damageTimeTerm = levels->getMissileDamageTimeTerm(m_type);
    }
    // The strike also hurts at once, on top of the damage stored on the unit.
    unit.setDamage(m_damage, pos, true);
}

void MissileObject::hitWall(std::string_view tag) {
    if (m_isDead) return;
    if (tag == "WallLeft" || tag == "WallRight") {
        // Side walls need a bounce in hand. With a count of 1 the shot turns and drops to 0, and
        // the next side wall ends it.
        if (m_bTurnWall && m_bounceCnt >= 1) {
            m_bounceCnt -= 1;
            // Turns only when heading into this wall, so a second contact while already leaving
            // can't send it back, though it still costs a bounce.
            if (tag == "WallLeft" ? m_dir.x < 0 : m_dir.x > 0) m_dir.x = -m_dir.x;
        } else {
            m_isDead = true;
        }
        shake();
    } else if (tag == "WallTop") {
        // With no bounces left the shot carries on through the top, without a shake, until the
        // height limit in tick ends it.
        if (m_bounceCnt <= 0) return;
        if (m_bTurnWall) {
            m_bounceCnt -= 1;
            if (m_dir.y > 0) m_dir.y = -m_dir.y;
        } else {
            m_isDead = true;
        }
        shake();
    } else if (tag == "WallBottom") {
        // The floor turns the shot whatever the count, which may go below 0; the next side wall
        // then ends it.
        if (m_bTurnWall) {
            if (m_dir.y < 0) m_dir.y = -m_dir.y;
            m_bounceCnt -= 1;
        } else {
            m_isDead = true;
        }
        shake();
    }
}
