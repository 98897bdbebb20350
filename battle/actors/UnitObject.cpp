/*
 * Runs one battle unit as a state machine that waits, walks, attacks, is hurt and dies. tick()
 * advances the timers and picks the next motion, while animation events and wall contacts arrive
 * separately and change the same m_unitState. Direct hits and the lasting damage from updateEffect
 * both go through setDamage, which may lead to the hurt state or to setDie. awake() has to connect
 * the animation events first, since the hurt, attack and death phases rely on them to finish. A
 * hero plays named clips and does not walk, and a finished unit only raises m_bRemove instead of
 * deleting itself.
 */
#include "battle/actors/UnitObject.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "balance/LevelManager.h"
#include "battle/actors/ActorHooks.h"
#include "battle/actors/ContactGroups.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/UiPlacement.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/ui/Widgets.h"

namespace {

// A uniform whole number from 0 to the whole part of `upper` (which may be far beyond int).
double uniformWhole(double upper) {
    // Written as a negated test so that NaN also gives 0.
    if (!(upper >= 1)) return 0;
    // Casting a larger value to int would be undefined, so amounts beyond int are scaled from a
    // random fraction instead.
    if (upper < double(std::numeric_limits<int>::max())) return GameManager::range(0, int(upper));
    return std::floor(double(engine::Random::value()) * std::floor(upper));
}

} // namespace

void UnitObject::setHP(double hp) {
    m_maxHP = m_curHP = hp;
}

// Call this before start(), which plays the hero's idle clip only when the flag is already set.
void UnitObject::setHeroName(std::string_view name) {
    m_strHeroName = std::string(name);
    m_bHero = true;
}

void UnitObject::awake() {
    m_timeShowHP = 0;
    // A walker only turns at the walls; the shots passing through it hear of it, it need not hear of them.
    ContactGroups::join(node(), ContactGroups::Units, ContactGroups::Walls);
    // The callbacks hold a handle, not a bare pointer, so an event that fires after the unit is
    // gone finds nothing to call.
    engine::Handle<UnitObject> self = this;
    auto forward = [self](std::string_view name) {
        if (UnitObject* u = self.get()) u->onAnimationEvent(name);
    };
    if (engine::Animator* a = cachedAnimator()) {
        a->onEvent = forward;
        // Keeps the authored speed before syncAnimationClock starts overwriting it; reading it
        // later could pick up a paused speed of 0.
        m_baseAnimSpeed = a->speed;
    }
    if (engine::ClipPlayer* c = cachedAnimation()) c->onEvent = forward;
}

// Clears the flags and timers of an earlier life, but leaves HP alone, so setHP has to supply it
// separately.
void UnitObject::start() {
    m_objEffect.reset();
    m_damageTimeCur = 0;
    m_timeActionCur = 0;
    m_bRemove = m_bHaveDamage = m_bHaveLightingAlien = m_bHaveBossMissile = false;
    m_timeActionMax = engine::Random::range(1.5f, 2.2f);
    m_unitState = State::Wait;
    if (HPBar* bar = m_pObjHpBar.get()) bar->setOpacity(0);
    updateHPBar();
    if (m_bHero) play("Idle_" + m_strHeroName);
}

// The animator is paused through speed 0 and otherwise follows the game's time scale, while the
// clip player is simply switched off and on. Both are written only when the value differs.
void UnitObject::syncAnimationClock() {
    const float speed = GameManager::isPause ? 0.0f : m_baseAnimSpeed * GameManager::timeScale;
    if (engine::Animator* a = cachedAnimator(); a && a->speed != speed) a->speed = speed;
    if (engine::ClipPlayer* c = cachedAnimation(); c && c->enabled() == GameManager::isPause)
        c->setEnabled(!GameManager::isPause);
}

// The clock is synced before the early return, so a pause really freezes the animation and a dying
// unit's clip keeps following the time scale until its end event.
void UnitObject::tick() {
    syncAnimationClock();
    if (GameManager::isPause || m_unitState == State::Die) return;
    updateDepth();
    if (!m_bHero) runCheckMove();
    if (m_curHP <= 0) {
        m_bRemove = true;
        return;
    }
    // While hurt, the action timer, the HP bar's countdown and the lasting damage all stand still.
    if (m_unitState == State::Damaged) return;
    const float dt = GameManager::deltaTime();
    if (m_timeShowHP > 0) {
        m_timeShowHP -= dt;
        if (m_timeShowHP <= 0)
            if (HPBar* bar = m_pObjHpBar.get()) bar->setOpacity(0);
    }
    m_timeActionCur += dt;
    if (m_timeActionCur > m_timeActionMax) {
        setNextMotion();
        m_timeActionCur = 0;
        setNextActionTime();
    }
    updateHPBar();
    updateEffect();
}

void UnitObject::setNextActionTime() {
    m_timeActionMax = engine::Random::range(1.5f, 2.2f);
}

// Clamps the unit to the walking range even if it misses a wall contact or is pushed out. Only a
// walking unit turns round; one in another state is just put back on the edge.
void UnitObject::runCheckMove() {
    engine::Node* n = cachedTransform();
    if (!n) return;
    engine::Vec3 p = n->position();
    if (p.x < -m_limitX) {
        n->setPosition({-m_limitX, p.y, p.z});
        if (m_unitState == State::Walk) setMove(Direction::Right);
    } else if (p.x > m_limitX) {
        n->setPosition({m_limitX, p.y, p.z});
        if (m_unitState == State::Walk) setMove(Direction::Left);
    }
}

// A unit with a skill cycles from waiting to walking to attacking, and callBackAttackEnd returns
// it to waiting. Without a skill it alternates between walking and waiting.
void UnitObject::setNextMotion() {
    if (m_unitState == State::Wait)
        setMove();
    else if (m_skill != SkillType_none)
        setAttack();
    else
        setWait();
}

// Beyond 3.5 on either side the unit heads back towards the middle; in between, the direction is a
// coin toss.
void UnitObject::setMove() {
    if (m_unitState == State::Die || isDead()) return;
    engine::Node* n = cachedTransform();
    const float x = n ? n->position().x : 0.0f;
    Direction d;
    if (x < -3.5f)
        d = Direction::Right;
    else if (x > 3.5f)
        d = Direction::Left;
    else
        d = GameManager::range(0, 1) == 0 ? Direction::Left : Direction::Right;
    setMove(d);
}

// The goal lies 10 units ahead of the present position, so from x = 2 a left walk aims at -8;
// runCheckMove or a wall contact turns it round at the edge. A hero only records direction and
// state.
void UnitObject::setMove(Direction direction) {
    if (m_unitState == State::Die || isDead()) return;
    m_direction = direction;
    if (!m_bHero) {
        engine::Node* n = cachedTransform();
        const engine::Vec3 p = n ? n->position() : engine::Vec3{};
        moveTo({p.x + (direction == Direction::Left ? -10.0f : 10.0f), p.y}, 0.5f, false, 0);
        play("run");
    }
    m_unitState = State::Walk;
}

void UnitObject::setWait() {
    stopMove();
    m_unitState = State::Wait;
    if (!m_bHero) play("idle");
}

void UnitObject::setAttack() {
    stopMove();
    play(m_bHero ? "Atk_" + m_strHeroName : std::string("attack1"));
    m_unitState = State::Attack;
}

void UnitObject::play(std::string_view state) {
    if (m_bHero) {
        if (engine::ClipPlayer* c = cachedAnimation()) c->play(state);
    } else if (engine::Animator* a = cachedAnimator()) {
        a->play(state);
    }
}

float UnitObject::padY() const {
    return m_skill == SkillType_none ? GameDef::DEF_ENERMY_DAMAGE_PAD_Y_NOR
                                     : GameDef::DEF_ENERMY_DAMAGE_PAD_Y_BOSS;
}

// Rolls for a critical hit, shows the number, takes the HP and then picks the reaction. A unit
// that is already dying ignores further hits, so death is handled once. Only the x of posMissile
// matters, to choose the push direction.
void UnitObject::setDamage(double damage, engine::Vec3 posMissile, bool bLightEffect) {
    if (m_unitState == State::Die || isDead()) return;
    const LevelManager* lm = LevelManager::instance();
    double r = LevelManager::CRITICAL_BASIC_RATE + (lm ? lm->getItemAddCriticalRate() : 0);
    // Each percentage acts on the rate raised by the one before: 100 with bonuses of 20 and 10
    // becomes 120, then 132, not 130.
    if (lm) {
        if (double v = lm->getDragonItemAddCriticalRate(); v > 0) r += r * v / 100;
        if (double v = lm->getHeroItemAddCriticalRate(); v > 0) r += r * v / 100;
        if (double v = lm->getDevilStoneAddCriticalRate(); v > 0) r += r * v / 100;
    }
    // The rate is measured against 1000, so 132 is a chance of about 13.2 percent.
    const bool critical = engine::Random::range(0, 1000) <= r;
    if (critical) {
        GameData& cur = DataManager::cur();
        cur.achievementCriticalCnt += 1;
        // c is the extra share of damage, not the full factor: 0.5 turns 100 into 150. Without a
        // LevelManager the hit still counts and shows as critical but adds nothing.
        double c = lm ? lm->CRITICAL_START + lm->getItemAddCriticalDamage() : 0;
        if (lm) {
            const double s = lm->getTitleAddDragonStone() + DataManager::getStoneCritical(0) +
                             DataManager::getStoneCritical(1) + DataManager::getStoneCritical(2) +
                             lm->getDevilStoneAddDragonStone();
            // The stone total s is both part of the bonus and the condition for it. With
            // percentages adding up to 50, c grows from 0.5 to 0.75 and a hit of 100 does 175.
            if (s > 0)
                c += c *
                     (lm->getDevilStoneAddCriticalDamage() + lm->getHeroItemAddCriticalDamage() +
                      lm->getDragonItemAddCriticalDamage() + s +
                      LevelManager::REVENGE_POWER_ADD * cur.heroMax + lm->getTitleAddRevengePower() +
                      lm->getDevilStoneAddRevengePower()) /
                     100;
        }
        damage += damage * c;
    }
    setDamageEffect(damage, critical);
    m_timeShowHP = 2;
    m_curHP -= damage;
    if (HPBar* bar = m_pObjHpBar.get()) bar->setOpacity(1);
    engine::Node* n = cachedTransform();
    const engine::Vec3 p = n ? n->position() : engine::Vec3{};
    // Pushes away from the side the hit came from; units with a skill hold their ground. This
    // comes before setDie, whose stopMove then ends the movement.
    if (m_skill == SkillType_none) pushTo({p.x < posMissile.x ? -1.0f : 1.0f, 0}, 1, 4.2f);
    if (bLightEffect) actorMakeEffect(GameDef::EffectType_Damage_Common, {p.x, p.y + padY()});
    if (m_curHP <= 0) {
        m_curHP = 0;
        setDie();
        return;
    }
    // Units with a skill are not interrupted, so hits cannot break off their attack.
    if (m_skill == SkillType_none) {
        m_unitState = State::Damaged;
        play("hurt2");
    }
    updateHPBar();
}

// Writes the amount as a rounded whole number with a letter for each power of 1000: 12345 gives
// "12a" with tier 1, and 1234567 gives "1b" with tier 2. tierOut may be null.
std::string UnitObject::damageText(double amount, int* tierOut) {
    // Powers of 1000 computed directly, so an amount such as 1e78 lands in its own tier instead of one
    // below it through the rounding of repeated division.
    int t = 0;
    while (t < 104 && amount >= std::pow(10.0, 3.0 * (t + 1))) ++t;
    const double shown = t == 0 ? amount : amount / std::pow(10.0, 3.0 * t);
    if (tierOut) *tierOut = t;
    char number[400];
    std::snprintf(number, sizeof number, "%.0f", std::round(shown));
    std::string text = number;
    if (t >= 1 && t <= 26) {
        text += char('a' + t - 1);
    } else if (t >= 27) {
        // Two-letter suffixes follow z: tier 27 is "aa", tier 52 is "az" and tier 53 is "ba".
        const int i = t - 27;
        text += char('a' + i / 26);
        text += char('a' + i % 26);
    }
    return text;
}

engine::Color UnitObject::damageColor(int tier, bool bCritical) {
    static constexpr unsigned char kTiers[9][3] = {{212, 0, 212},  {255, 255, 0},  {55, 155, 55},
                                                   {54, 125, 149}, {130, 94, 45},  {180, 51, 209},
                                                   {0, 162, 201},  {196, 183, 59}, {243, 97, 166}};
    if (bCritical) return {1, 0, 0, 1};
    // The colours repeat every nine tiers, so tier 10 looks like tier 1. The second modulo keeps a
    // negative tier inside the table.
    const unsigned char* c = kTiers[((tier % 9) + 9) % 9];
    return {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1};
}

void UnitObject::setDamageEffect(double damage, bool bCritical) {
    if (DataManager::cur().damageEffect <= 0) return;
    // Only the displayed number varies: a hit of 500 shows 450 to 500, while the HP lost is the
    // exact damage.
    double amount = damage - uniformWhole(damage * 0.1);
    if (!(amount >= 1)) amount = 1;
    int tier = 0;
    const std::string text = damageText(amount, &tier);
    engine::Text* label = m_pObjDamageText.get();
    if (!label) return;
    label->setRgb(damageColor(tier, bCritical));
    label->setAlpha(1);
    label->setText(text);
    // Stops the previous number's animation first, or two sequences would change the scale and
    // alpha of the same label.
    seqDamage.kill();
    engine::Node* n = label->node();
    const float g = bCritical ? 1.8f : 1.32f, h = bCritical ? 1.24f : 1.0f;
    engine::Handle<UnitObject> self = this;
    engine::Handle<engine::Text> text_ = label;
    seqDamage = engine::sequence();
    // The label pops up, settles, holds and fades, taking 0.85 seconds in total, or 1.15 for a
    // critical hit.
    seqDamage.append(engine::scaleTo(n, engine::Vec2{g, g}, 0.1f))
        .append(engine::scaleTo(n, engine::Vec2{h, h}, 0.15f))
        .appendInterval(bCritical ? 0.8f : 0.5f)
        .append(engine::floatTo(
            label, [text_] { return text_ ? text_->alpha() : 0.0f; },
            [text_](float a) {
                if (text_) text_->setAlpha(a);
            },
            0, 0.1f))
        .onComplete([self] {
            if (UnitObject* u = self.get()) {
                u->seqDamage = {};
                u->setDamageEffectAlpha(0);
            }
        });
}

void UnitObject::setDamageEffectAlpha(float a) {
    if (engine::Text* t = m_pObjDamageText.get()) t->setAlpha(a);
}

// The state changes before anything else is played or hidden, so later hits, turns and events see
// a dying unit and leave it alone.
void UnitObject::setDie() {
    if (m_unitState == State::Die) return;
    stopMove();
    m_unitState = State::Die;
    if (engine::Collider* c = getComponent<engine::Collider>()) c->setEnabled(false);
    if (GameDef::DEF_TEST_SIMULATOR) {
        m_bRemove = true;
        return;
    }
    // A hero can be removed at once; other units wait until the death animation reports
    // callBackDieEnd.
    if (m_bHero)
        m_bRemove = true;
    else
        play("dead");
    if (HPBar* bar = m_pObjHpBar.get())
        if (bar->node()) bar->node()->setActive(false);
    if (EffectBase* fx = m_objEffect.get())
        if (fx->node()) fx->node()->setActive(false);
    // A unit that dies while under lasting damage gets an extra burst and leaves
    // m_bHaveLightingAlien set until the next start().
    if (m_bHaveDamage) {
        engine::Node* n = cachedTransform();
        const engine::Vec3 p = n ? n->position() : engine::Vec3{};
        actorMakeEffect(GameDef::EffectType_Damage_06_02, {p.x, p.y});
        m_bHaveLightingAlien = true;
    }
}

// Keeps the floating damage number above the unit, higher for those with a skill, and the HP bar
// below it. Both take twice the unit's z as their depth.
void UnitObject::updateHPBar() {
    engine::Node* n = cachedTransform();
    if (!n) return;
    const engine::Vec3 p = n->position();
    if (DamageEffect* d = m_pObjDamageEffect.get())
        placeUiAtWorld(d->node(), {p.x, p.y + (m_skill != SkillType_none ? 2.1f : 1.5f), p.z * 2});
    if (m_unitState == State::Die || isDead()) return;
    if (HPBar* bar = m_pObjHpBar.get()) {
        placeUiAtWorld(bar->node(), {p.x, p.y - 0.5f, p.z * 2});
        bar->setFill(float(hpRate()));
    }
}

// Moves the attached effect along with the unit, keeping the effect's own z, and then deals the
// lasting damage at intervals.
void UnitObject::updateEffect() {
    engine::Node* n = cachedTransform();
    if (!n) return;
    const engine::Vec3 p = n->position();
    if (EffectBase* fx = m_objEffect.get(); fx && fx->node())
        fx->node()->setPosition({p.x, p.y + padY(), fx->node()->position().z});
    if (m_unitState == State::Damaged || m_unitState == State::Die || isDead() || !m_bHaveDamage) return;
    const float dt = GameManager::deltaTime();
    m_damageTimeCur += dt;
    // The counter restarts at zero instead of carrying the rest over: with a term of 0.5 and
    // frames of 0.2, damage falls at 0.6. The hit position is one unit ahead, so the push goes
    // backwards.
    if (m_damageTimeCur >= m_damageTimeTerm) {
        setDamage(m_effectDamage, {p.x + (m_direction == Direction::Left ? -1.0f : 1.0f), p.y, p.z}, true);
        m_damageTimeCur = 0;
    }
    m_damageTimeMax -= dt;
}

namespace {

// The handlers an animation event may name.
struct AnimationHandler {
    std::string_view name;
    void (UnitObject::*handler)();
};
// Names must match the events in the animation clips exactly. A new callback needs an entry here,
// because both the dispatch and handlesAnimationEvent search this table.
constexpr AnimationHandler kAnimationHandlers[] = {
    {"callBackDamageEnd", &UnitObject::callBackDamageEnd},
    {"callBackDieEnd", &UnitObject::callBackDieEnd},
    {"callBackIdleEnd", &UnitObject::callBackIdleEnd},
    {"callBackAttackHaveMissile", &UnitObject::callBackAttackHaveMissile},
    {"callBackAttackEnd", &UnitObject::callBackAttackEnd},
};

const AnimationHandler* animationHandler(std::string_view name) {
    for (const AnimationHandler& h : kAnimationHandlers)
        if (h.name == name) return &h;
    return nullptr;
}

} // namespace

// Names that are not in the table are ignored, so clips may carry other events.
void UnitObject::onAnimationEvent(std::string_view name) {
    if (const AnimationHandler* h = animationHandler(name)) (this->*h->handler)();
}

bool UnitObject::handlesAnimationEvent(std::string_view name) {
    return animationHandler(name) != nullptr;
}

void UnitObject::callBackDamageEnd() {
    // The hurt animation has ended: back to walking (a dying unit stays down).
    if (m_unitState != State::Damaged) return;
    setMove();
}

void UnitObject::callBackDieEnd() {
    m_bRemove = true;
}

void UnitObject::callBackIdleEnd() {}

void UnitObject::callBackAttackHaveMissile() {
    m_bHaveBossMissile = true;
}

void UnitObject::callBackAttackEnd() {
    if (m_unitState != State::Attack) return;
    // Raised here as well, so an attack clip without its own missile event still sets the flag.
    m_bHaveBossMissile = true;
    setWait();
    // A hero's clips loop: back to its idle clip, or the attack would go on striking while it stands.
    if (m_bHero) play("Idle_" + m_strHeroName);
}

// Turns only when facing the wall that was touched, so a repeated contact after the turn does not
// send the unit back into it.
void UnitObject::onContactBegin(engine::Collider&, engine::Collider& other) {
    const std::string& tag = other.tag();
    if (tag == "WallLeft" && m_direction == Direction::Left)
        setMove(Direction::Right);
    else if (tag == "WallRight" && m_direction == Direction::Right)
        setMove(Direction::Left);
}
