/*
 * Checks how a battle unit looks and behaves when it is hit, walks, attacks, dies or is paused.
 * The fixture builds a started unit with chosen HP; tests then call the unit's own methods or set
 * its timer fields, step the world frame by frame, and look at the state, animation and HP that
 * follow. Effects requested by the unit go to a hook that records them instead of showing them.
 * Random outcomes, such as trimmed numbers and critical hits, are checked as ranges over many
 * repetitions.
 */
#include <cmath>
#include <vector>

#include "ActorFixture.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/UnitObject.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Widgets.h"

using State = UnitObject::State;
using Dir = MovingObj2D::Direction;

class UnitTest : public ActorTest {
protected:
    // Filled by the hook in SetUp, in the order of the requests. The framework builds a new
    // fixture for each test, so it starts empty.
    std::vector<std::pair<GameDef::EffectType, engine::Vec2>> effects;

    void SetUp() override {
        ActorTest::SetUp();
        engine::Node::create("CanvasHPBar");
        engine::Node::create("CanvasDamage");
        // Null means that no effect object enters the scene, so a unit has to cope with a request
        // that yields nothing. The lambda writes through this and must not run after the fixture
        // is gone.
        actorHooks().makeEffect = [this](GameDef::EffectType t, engine::Vec2 p) -> EffectBase* {
            effects.push_back({t, p});
            return nullptr;
        };
    }
    // A started normal unit (or stage boss) at (x, 0) with the given HP.
    UnitObject* unit(bool boss = false, float x = 0, double hp = 1000) {
        UnitObject* u = boss ? ResourceManager::getNormalBoss(1) : ResourceManager::getUnitNormal(1);
        EXPECT_NE(u, nullptr);
        u->node()->setPosition({x, 0, 0});
        u->m_limitX = boss ? GameDef::DEF_LIMIT_BOSS_X : GameDef::DEF_LIMIT_UNIT_X;
        u->setHP(hp);
        tick(); // start() runs before the first tick
        return u;
    }
    static std::string anim(UnitObject* u) { return u->cachedAnimator()->currentState(); }
    static float x(UnitObject* u) { return u->node()->position().x; }
    // A wall collider with the given tag.
    static engine::Collider* wall(const char* tag) {
        engine::Node* n = engine::Node::create(tag);
        n->setTag(tag);
        return n->addComponent<engine::BoxCollider>();
    }
};

// The tier is the power of 1000, chosen before rounding: 999999 is 999.999 thousands, stays in
// tier 1 and rounds to "1000a". Tiers 1 to 26 use one letter, later ones two: tier 100 is 73 past
// "aa", and 73 = 2 x 26 + 21 gives "cv".
TEST(DamageNumber, TiersSuffixesAndRounding) {
    struct Case {
        double amount;
        const char* text;
        int tier;
    } cases[] = {
        {1, "1", 0},        {999, "999", 0},      {999.6, "1000", 0},  {1000, "1a", 1},
        {1234567, "1b", 2}, {999999, "1000a", 1}, {2.5e9, "3c", 3},    {1e78, "1z", 26},
        {3e81, "3aa", 27},  {4.2e84, "4ab", 28},  {5e300, "5cv", 100},
    };
    for (const Case& c : cases) {
        // Starts at an impossible tier, so a call that left it unwritten would fail even where
        // tier 0 is expected.
        int tier = -1;
        EXPECT_EQ(UnitObject::damageText(c.amount, &tier), c.text) << c.amount;
        EXPECT_EQ(tier, c.tier) << c.amount;
    }
    EXPECT_EQ(UnitObject::damageColor(3, true), (engine::Color{1, 0, 0, 1}));
    const engine::Color tier2 = UnitObject::damageColor(11, false);
    EXPECT_NEAR(tier2.r * 255, 55, 1e-3f);
    EXPECT_NEAR(tier2.g * 255, 155, 1e-3f);
}

TEST_F(UnitTest, ShownDamageIsTrimmedByUpToATenthAndNeverBelowOne) {
    UnitObject* u = unit(false, 0, 1e300);
    auto shown = [&](double damage) {
        u->setDamageEffect(damage, false);
        return u->m_pObjDamageText->text();
    };
    EXPECT_EQ(shown(0.5), "1");
    // The trim is random, hence the repetition. A tenth off 1234567 leaves at least 1.11 million,
    // which still rounds to "1b", while 999 visibly varies. Numbers below 1000 have no suffix, so
    // stoi reads the whole text.
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(shown(1234567), "1b");
        const int n = std::stoi(shown(999));
        EXPECT_GE(n, 900);
        EXPECT_LE(n, 999);
    }
    EXPECT_EQ(u->m_pObjDamageText->alpha(), 1);
    // The number pops, waits and fades out on its own.
    u->setDamageEffect(10, true);
    EXPECT_EQ(u->m_pObjDamageText->color().r, 1);
    EXPECT_EQ(u->m_pObjDamageText->color().g, 0);
    // Half a second in, the number stands at its enlarged scale; 60 frames later it must be
    // invisible and its sequence finished.
    tick(30);
    EXPECT_NEAR(u->m_pObjDamageText->node()->localScale().x, 1.24f, 1e-3f);
    tick(60);
    EXPECT_EQ(u->m_pObjDamageText->alpha(), 0);
    EXPECT_FALSE(u->seqDamage.isActive());
}

TEST_F(UnitTest, AHitUnitIsKnockedBackAndWaitsInDamagedUntilItsHurtAnimationEnds) {
    UnitObject* u = unit(false, 0);
    u->m_bHaveDamage = true; // a lightning over time that would tick at once
    u->m_effectDamage = 1;
    u->m_damageTimeTerm = 0;
    u->m_damageTimeMax = 10;
    u->setDamage(100, {-1, 0, 0}, true);
    EXPECT_EQ(u->m_unitState, State::Damaged);
    EXPECT_EQ(anim(u), "hurt2");
    EXPECT_EQ(u->m_curHP, 900);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].first, GameDef::EffectType_Damage_Common);
    EXPECT_NEAR(effects[0].second.y, GameDef::DEF_ENERMY_DAMAGE_PAD_Y_NOR, 1e-6f);
    // The behaviour timer must stand still while the unit is Damaged, or a new step could cut the
    // hurt animation short.
    const float timer = u->m_timeActionCur;
    tick(10);
    EXPECT_GT(x(u), 0);         // pushed away from the missile on its left
    EXPECT_EQ(u->m_curHP, 900); // no damage-over-time ticks while Damaged
    EXPECT_EQ(u->m_timeActionCur, timer);
    EXPECT_EQ(u->m_timeShowHP, 2);
    EXPECT_EQ(u->m_pObjHpBar->getComponent<engine::Image>()->alpha(), 1);
    // Ten frames have already run. The cap of 40 ends the loop if the animation's end event never
    // arrives; 0.3 s at 60 frames a second gives the expected 18.
    int frames = 10;
    while (u->m_unitState == State::Damaged && frames < 40) {
        tick();
        ++frames;
    }
    EXPECT_EQ(frames, 18); // "hurt2" lasts 0.3 s and ends with its event
    EXPECT_EQ(u->m_unitState, State::Walk);
    EXPECT_EQ(anim(u), "run");
    // The lightning set up at the start was only held back: the first frame outside Damaged
    // applies it.
    tick();
    EXPECT_LT(u->m_curHP, 900);
}

TEST_F(UnitTest, BossesAreNeverKnockedBackNorDamaged) {
    UnitObject* boss = unit(true, 0);
    boss->setDamage(10, {-1, 0, 0}, false);
    EXPECT_EQ(boss->m_unitState, State::Wait);
    tick(20);
    EXPECT_EQ(x(boss), 0);
    EXPECT_TRUE(effects.empty());
    EXPECT_EQ(boss->m_curHP, 990);
}

TEST_F(UnitTest, DamageNumberOptionOffStillHitsAndPushes) {
    rec().damageEffect = 0;
    UnitObject* u = unit(false, 0);
    // Emptied first, so that any text found after the hit must have come from that hit.
    u->m_pObjDamageText->setText("");
    u->setDamage(5, {1, 0, 0}, false);
    EXPECT_EQ(u->m_pObjDamageText->text(), "");
    EXPECT_EQ(u->m_curHP, 995);
    tick(5);
    // The hit came from the right, at x = 1, so the push goes left.
    EXPECT_LT(x(u), 0);
}

TEST_F(UnitTest, DeathSwitchesOffTheColliderPlaysDeadAndAsksForRemovalAtItsEnd) {
    UnitObject* u = unit(false, 0, 50);
    // Dying with lightning still on the unit is what this case is about: it expects the
    // Damage_06_02 effect and the m_bHaveLightingAlien mark. The 80 damage exceeds the 50 HP, and
    // HP stops at 0 rather than -30.
    u->m_bHaveDamage = true;
    u->setDamage(80, {0, 0, 0}, false);
    EXPECT_EQ(u->m_curHP, 0);
    EXPECT_TRUE(u->isDead());
    EXPECT_EQ(u->m_unitState, State::Die);
    EXPECT_FALSE(u->getComponent<engine::Collider>()->enabled());
    EXPECT_EQ(anim(u), "dead");
    EXPECT_FALSE(u->m_pObjHpBar->node()->activeSelf());
    EXPECT_TRUE(u->m_bHaveLightingAlien);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].first, GameDef::EffectType_Damage_06_02);
    // Further hits change nothing.
    u->setDamage(80, {0, 0, 0}, true);
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(u->m_curHP, 0);
    // Removal is only requested once the dead animation has played, so the flag is still clear
    // right after the fatal hit.
    EXPECT_FALSE(u->m_bRemove);
    tick(31);
    EXPECT_TRUE(u->m_bRemove);
}

TEST_F(UnitTest, AHeroOpponentAsksForRemovalAtOnce) {
    UnitObject* hero = ResourceManager::getUnitHero(7);
    ASSERT_NE(hero, nullptr);
    tick();
    EXPECT_TRUE(hero->cachedAnimation()->isPlaying("Idle_0197"));
    // Ten times the maximum HP kills in one hit. No tick follows, because removal must be
    // requested inside the call itself.
    hero->setDamage(hero->m_maxHP * 10, {0, 0, 0}, false);
    EXPECT_TRUE(hero->m_bRemove);
}

TEST_F(UnitTest, AHeroStrikesOncePerAttackAndIdlesAfterIt) {
    UnitObject* hero = ResourceManager::getUnitHero(7);
    tick();
    hero->setAttack();
    EXPECT_TRUE(hero->cachedAnimation()->isPlaying("Atk_0197"));
    int strikes = 0;
    for (int i = 0; i < 120; ++i) {
        tick();
        // The test plays the part of the flag's consumer: clearing it after each sighting lets the
        // next animation event be counted separately.
        if (hero->m_bHaveBossMissile) {
            ++strikes;
            hero->m_bHaveBossMissile = false;
        }
        hero->m_timeActionCur = 0; // no new behaviour step in this window
    }
    EXPECT_EQ(strikes, 2); // the strike and the end of the one attack
    EXPECT_EQ(hero->m_unitState, State::Wait);
    EXPECT_TRUE(hero->cachedAnimation()->isPlaying("Idle_0197"));
}

TEST_F(UnitTest, BossStandsWalksAttacksAndStandsAgainAfterTheAttackEvent) {
    UnitObject* boss = unit(true, 0);
    // Filling the timer forces one behaviour step without waiting out its random length. A boss
    // goes from Wait to Walk to Attack.
    boss->m_timeActionCur = boss->m_timeActionMax; // next tick: behaviour step
    tick();
    EXPECT_EQ(boss->m_unitState, State::Walk);
    EXPECT_EQ(anim(boss), "run");
    boss->m_timeActionCur = boss->m_timeActionMax;
    tick();
    EXPECT_EQ(boss->m_unitState, State::Attack);
    EXPECT_EQ(anim(boss), "attack1");
    EXPECT_FALSE(boss->m_isMoving);
    // 25 frames are about 0.417 s, just past the strike; another 25 reach 0.833 s, just past the
    // end event, which raises the missile flag a second time.
    tick(25); // the strike at 0.4 s
    EXPECT_TRUE(boss->m_bHaveBossMissile);
    boss->m_bHaveBossMissile = false; // UnitManager acts on it
    tick(25);                         // the end at 0.8 s
    EXPECT_EQ(boss->m_unitState, State::Wait);
    EXPECT_EQ(anim(boss), "idle");
    EXPECT_TRUE(boss->m_bHaveBossMissile);
}

TEST_F(UnitTest, NormalUnitsAlternateStandingAndWalking) {
    UnitObject* u = unit(false, 0);
    // The unit starts in Wait, so the first step gives Walk. Each step also draws a new length,
    // which must stay between 1.5 and 2.2 s.
    for (State want : {State::Walk, State::Wait, State::Walk}) {
        u->m_timeActionCur = u->m_timeActionMax;
        tick();
        EXPECT_EQ(u->m_unitState, want);
        EXPECT_GE(u->m_timeActionMax, 1.5f);
        EXPECT_LE(u->m_timeActionMax, 2.2f);
    }
}

TEST_F(UnitTest, WalkingTurnsAtTheBandEdgeAndAtTheSideWalls) {
    UnitObject* u = unit(false, 0);
    u->setMove(Dir::Right);
    // Placed beyond the band on purpose: one tick must bring the unit back to the edge and turn it
    // round, with 0.01 of slack for that frame's movement.
    u->node()->setPosition({2.5f, 0, 0});
    tick();
    EXPECT_NEAR(x(u), GameDef::DEF_LIMIT_UNIT_X, 0.01f);
    EXPECT_EQ(u->m_direction, Dir::Left);
    EXPECT_LT(u->m_dir.x, 0);

    engine::Collider* left = wall("WallLeft");
    engine::Collider* right = wall("WallRight");
    engine::Collider* mine = u->getComponent<engine::Collider>();
    // Contacts are delivered by hand, without the physics step. A wall turns the unit only when it
    // is walking towards it.
    u->onContactBegin(*mine, *right); // facing left: a right wall does nothing
    EXPECT_EQ(u->m_direction, Dir::Left);
    u->onContactBegin(*mine, *left);
    EXPECT_EQ(u->m_direction, Dir::Right);
    EXPECT_GT(u->m_dir.x, 0);
}

TEST_F(UnitTest, APausedUnitNeitherMovesNorAnimates) {
    UnitObject* u = unit(false, 0);
    u->setMove(Dir::Right);
    tick();
    const float at = x(u);
    const float animTime = u->cachedAnimator()->stateTime();
    GameManager::isPause = true;
    tick(30);
    EXPECT_EQ(x(u), at);
    EXPECT_EQ(u->cachedAnimator()->stateTime(), animTime);
    GameManager::isPause = false;
    tick(2);
    EXPECT_GT(x(u), at);
    EXPECT_GT(u->cachedAnimator()->stateTime(), animTime);
}

// Every hit either lands plain or as a critical of (1 + CRITICAL_START) times; about 100 in 1001 are
// critical with no bonuses, and each one counts towards the achievement.
TEST_F(UnitTest, CriticalHitsMultiplyByTheCriticalStartAndAreCounted) {
    // With 1e12 HP the boss outlives all 3000 hits.
    UnitObject* boss = unit(true, 0, 1e12);
    const double c = m_level->CRITICAL_START;
    int criticals = 0;
    for (int i = 0; i < 3000; ++i) {
        const double before = boss->m_curHP;
        boss->setDamage(10, {0, 0, 0}, false);
        const double lost = before - boss->m_curHP;
        // Doubles near 1e12 lie about 0.0001 apart, so the HP difference is not exactly 10. The
        // 0.001 tolerance absorbs that and is still far smaller than a critical's extra damage.
        if (std::fabs(lost - 10) > 1e-3) {
            EXPECT_NEAR(lost, 10 * (1 + c), 1e-3);
            ++criticals;
        }
    }
    EXPECT_EQ(rec().achievementCriticalCnt, criticals);
    // About 3000 x 100 / 1001 = 300 criticals are expected, with a standard deviation near 16, so
    // these bounds leave some six deviations on either side.
    EXPECT_GT(criticals, 200);
    EXPECT_LT(criticals, 400);
}
