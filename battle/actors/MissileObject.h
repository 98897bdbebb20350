#pragma once

#include "base/GameDef.h"
#include "battle/actors/MovingObj2D.h"
#include "engine/core/Handle.h"
#include "engine/physics/Collider.h"

class EffectBase;
class UnitObject;

// A shot of the hero's (or teacher's, or magic book's) skills: flies straight, bounces off the walls by
// its kind, damages the units it touches, and raises m_isDead when finished; UnitManager removes it.
class MissileObject : public MovingObj2D, public engine::ContactListener {
public:
    GameDef::MissileType m_type = GameDef::MissileType_01;
    bool m_isDead = false;
    bool m_bPass = false;
    bool m_bHaveTailDamage = false;
    bool m_bHaveTailDamage2 = false;
    bool m_bHaveLightingDamage = false;
    bool m_bTurnWall = false;
    bool m_bHaveLifeTime = false;
    bool m_bNoDamageEffet = false;
    float m_timeTailDamage = 0;
    float m_timeTailDamage2 = 0;
    float m_timeLife = 0;
    engine::Handle<EffectBase> m_objEffect;
    double m_damage = 0;
    int m_bounceCnt = 0;

    // Its colliders join the shots' contact group.
    void awake() override;
    // Alive again with its collider on (called last when it is built).
    void init();
    // Sets damage, flags, bounce count, timers, spin and launch effect for its kind.
    void configure(GameDef::MissileType type, engine::Vec3 posStart);

    void tick() override;
    void onContactBegin(engine::Collider& mine, engine::Collider& other) override;
    // Contact with a unit (also for tests without a collider on the unit).
    void hitUnit(UnitObject& unit);
    // Contact with a wall by its tag.
    void hitWall(std::string_view tag);

private:
    void shake();
    void setColliderOn(bool on);
    // Listens to the units only while a contact with one can do something (see hitUnit).
    void refreshHearing();
};
