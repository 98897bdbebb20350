#pragma once

#include <string>
#include <string_view>

#include "battle/actors/MovingObj2D.h"
#include "engine/anim/Animator.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/physics/Collider.h"
#include "engine/render/Color.h"

namespace engine {
class Text;
}
class DamageEffect;
class EffectBase;
class HPBar;

// One enemy on the battlefield (normal unit, stage boss, dragon boss, arena or hero opponent): it idles
// and wanders inside its band, turns at the side walls, takes hits (with critical hits and a floating
// damage number), is knocked back, carries a lightning damage-over-time, attacks on a timer when it has a
// skill, and dies. It never removes itself: UnitManager reads m_bRemove, m_bHaveBossMissile and
// m_bHaveLightingAlien every frame. Everything runs on the game clock and freezes while paused.
class UnitObject : public MovingObj2D, public engine::ContactListener {
public:
    enum class State : int {
        Wait = 0,
        Walk = 1,
        Damaged = 2,
        Die = 3,
        Attack = 4,
        Length = 5,
    };
    enum SkillType : int {
        SkillType_none = 0,
        SkillType_getMana = 1,
        SkillType_makeEnemry = 2,
    };

    double m_maxHP = 0;
    double m_curHP = 0;
    std::string m_strHeroName;
    float m_timeShowHP = 0;
    engine::TweenHandle seqDamage;
    State m_unitState = State::Wait;
    float m_timeActionCur = 0;
    float m_timeActionMax = 0;
    float m_limitX = 2.3f;
    engine::Handle<EffectBase> m_objEffect;
    double m_effectDamage = 0;
    double m_damageTimeMax = 0;
    double m_damageTimeCur = 0;
    double m_damageTimeTerm = 0;
    engine::Handle<HPBar> m_pObjHpBar;
    engine::Handle<engine::Text> m_pObjDamageText;
    engine::Handle<DamageEffect> m_pObjDamageEffect;
    SkillType m_skill = SkillType_none;
    bool m_bRemove = false;
    bool m_bHaveDamage = false;
    bool m_bHaveLightingAlien = false;
    bool m_bHaveBossMissile = false;
    bool m_bDragonBoss = false;
    bool m_bHero = false;

    double hpRate() const { return m_maxHP != 0 ? m_curHP / m_maxHP : 0.0; }

    void setHP(double hp);
    void setHeroName(std::string_view name);
    void setWait();
    void setMove();
    void setMove(Direction direction);
    void setAttack();
    // One hit: critical roll, damage number, HP, knock-back (units without skill), death.
    void setDamage(double damage, engine::Vec3 posMissile, bool bLightEffect);
    void setDamageEffect(double damage, bool bCritical);
    void setDie();
    bool isDead() const { return m_curHP <= 0; }
    void setDamageEffectAlpha(float a);
    void updateHPBar();
    void updateEffect();
    void runCheckMove();
    void setNextMotion();
    void setNextActionTime();

    // Animation events placed in the unit's animations.
    void callBackDamageEnd();
    void callBackDieEnd();
    void callBackIdleEnd();
    void callBackAttackHaveMissile();
    void callBackAttackEnd();

    // The damage number's text for an amount (tier suffix, no colour), and its colour (0..255 RGB).
    static std::string damageText(double amount, int* tierOut = nullptr);
    static engine::Color damageColor(int tier, bool bCritical);

    void awake() override;
    void start() override;
    void tick() override;
    // An event raised by the unit's animator or clip player, by name; names it has no handler for are
    // ignored.
    void onAnimationEvent(std::string_view name);
    // Whether an animation may raise the event: it names one of the handlers above.
    static bool handlesAnimationEvent(std::string_view name);
    void onContactBegin(engine::Collider& mine, engine::Collider& other) override;

private:
    void play(std::string_view state);
    // Animations stand still while the game is paused and follow the game clock's speed otherwise.
    void syncAnimationClock();
    float padY() const;
    // The animator's own speed as the template sets it.
    float m_baseAnimSpeed = 1.0f;
};
