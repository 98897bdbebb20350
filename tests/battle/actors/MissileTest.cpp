/*
 * Drives missiles by two routes and checks the state they leave in public fields. Some tests call
 * hitWall and hitUnit directly, so the result of one contact can be read without flight time;
 * others place colliders and tick the world until the engine's contacts bring the same events.
 * SetUp builds the pool service and both canvases before a test asks ResourceManager for a missile
 * or a unit. Flags set per missile type decide whether a hit ends the flight, turns it or leaves
 * lasting damage. The last test covers the sway of the staff and the book instead.
 */
#include "ActorFixture.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/UnitObject.h"
#include "battle/actors/objMagicBook.h"
#include "battle/actors/staff.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"

using GD = GameDef;

class MissileTest : public ActorTest {
protected:
    void SetUp() override {
        ActorTest::SetUp();
        poolService();
        // Units built later hang their HP bar under the first of these nodes and their damage
        // effect under the second.
        engine::Node::create("CanvasHPBar");
        engine::Node::create("CanvasDamage");
    }
    // EXPECT_NE does not stop the test, so a null missile is still returned; a caller that wants
    // to stop there needs its own ASSERT, as the table test has.
    static MissileObject* fire(GD::MissileType type, engine::Vec3 from = {0, -3, 0},
                               engine::Vec3 to = {1, 3, 0}) {
        MissileObject* m = ResourceManager::getMissile(type, from, to);
        EXPECT_NE(m, nullptr) << type;
        return m;
    }
    // The default of 1e9 hit points outlasts the hits in these tests, and a double holds it
    // exactly, so an untouched unit can be compared with EXPECT_EQ.
    UnitObject* unitAt(float x, float y, double hp = 1e9) {
        UnitObject* u = ResourceManager::getUnitNormal(1);
        u->node()->setPosition({x, y, 0});
        u->setHP(hp);
        tick();
        return u;
    }
};

TEST_F(MissileTest, KindsAreConfiguredByType) {
    struct Case {
        GD::MissileType type;
        // The flags stand in the order the checks below read them: MissileType_07, for example,
        // passes, has tail damage, turns at walls, has no lightning, has the second tail damage
        // and a life time, and does not spin.
        bool pass, tail, bounce, lightning, tail2, life, spin;
        int bounces;
    } cases[] = {
        {GD::MissileType_01, false, false, false, false, false, false, false, 4},
        {GD::MissileType_03, true, true, true, false, false, false, false, 7},
        {GD::MissileType_05, true, true, true, false, false, false, true, 4},
        {GD::MissileType_06, true, true, true, true, false, false, false, 4},
        {GD::MissileType_07, true, true, true, false, true, true, false, 4},
        {GD::MissileType_08, true, true, true, false, false, false, false, 4},
        {GD::MissileType_10, true, true, true, false, false, true, false, 4},
        {GD::MagicMissile_01, false, false, false, false, false, false, false, 4},
    };
    for (const Case& c : cases) {
        MissileObject* m = fire(c.type);
        ASSERT_NE(m, nullptr);
        SCOPED_TRACE(GD::missileTypeName(c.type));
        EXPECT_EQ(m->m_type, c.type);
        EXPECT_EQ(m->m_damage, m_level->getMissileDamage(c.type));
        EXPECT_EQ(m->m_bPass, c.pass);
        EXPECT_EQ(m->m_bHaveTailDamage, c.tail);
        EXPECT_EQ(m->m_bTurnWall, c.bounce);
        EXPECT_EQ(m->m_bHaveLightingDamage, c.lightning);
        EXPECT_EQ(m->m_bHaveTailDamage2, c.tail2);
        EXPECT_EQ(m->m_bHaveLifeTime, c.life);
        EXPECT_EQ(m->m_bRotation, c.spin);
        EXPECT_EQ(m->m_bounceCnt, c.bounces);
        if (c.tail) { // a roll between the kind's bounds (in either order)
            const float lo = m_level->getMissileTailMin(c.type), hi = m_level->getMissileTailMax(c.type);
            EXPECT_GE(m->m_timeTailDamage, std::min(lo, hi));
            EXPECT_LE(m->m_timeTailDamage, std::max(lo, hi));
        } else {
            EXPECT_EQ(m->m_timeTailDamage, 0);
        }
        EXPECT_EQ(m->m_timeLife, c.life ? m_level->getMissileLifeTime(c.type) : 0.0f);
        EXPECT_FALSE(m->m_isDead);
        EXPECT_TRUE(m->getComponent<engine::Collider>()->enabled());
        EXPECT_TRUE(m->m_isMoving && m->m_bEndlessMove);
        EXPECT_EQ(m->m_speedMove, m_level->getMissileSpeed(c.type));
        // Of the kinds in the table, only MissileType_07 carries an attached effect.
        EXPECT_EQ(bool(m->m_objEffect), c.type == GD::MissileType_07);
    }
    // The second tail time is rolled between twice the two bounds. Here the minimum is taken as
    // the lower bound without sorting, so these checks also need it to be no larger than the
    // maximum for this type.
    MissileObject* m7 = fire(GD::MissileType_07);
    EXPECT_GE(m7->m_timeTailDamage2, 2 * m_level->getMissileTailMin(GD::MissileType_07));
    EXPECT_LE(m7->m_timeTailDamage2, 2 * m_level->getMissileTailMax(GD::MissileType_07));
    EXPECT_EQ(m7->m_objEffect->m_type, GD::EffectType_Damage_06_01);
}

TEST_F(MissileTest, ABouncingMissileReflectsSevenTimesAndEndsAtTheEighthSideWall) {
    MissileObject* m = fire(GD::MissileType_03, {0, 0, 0}, {-1, 1, 0});
    // The walls alternate, left on even i, so each hit meets the missile on its way to that wall.
    // After the left wall m_dir.x must be positive, after the right wall it must not be, and seven
    // hits take the count from 7 to 0.
    for (int i = 0; i < 7; ++i) {
        const bool left = i % 2 == 0;
        m->hitWall(left ? "WallLeft" : "WallRight");
        ASSERT_FALSE(m->m_isDead) << i;
        EXPECT_EQ(m->m_dir.x > 0, left);
    }
    EXPECT_EQ(m->m_bounceCnt, 0);
    // Used up: the top wall lets it through, the bottom still bounces it, a side wall ends it.
    m->hitWall("WallTop");
    EXPECT_FALSE(m->m_isDead);
    EXPECT_GT(m->m_dir.y, 0);
    // The top wall left the missile flying up, so it is turned down by hand to give the bottom
    // wall something to reflect.
    m->m_dir.y = -m->m_dir.y;
    m->hitWall("WallBottom");
    EXPECT_FALSE(m->m_isDead);
    EXPECT_GT(m->m_dir.y, 0);
    // The top and bottom hits together cost one bounce, which takes the count below zero; code
    // reading it must not expect 0 as the floor.
    EXPECT_EQ(m->m_bounceCnt, -1);
    // The missile is heading right here, because its last side hit was the left wall. The wall's
    // tag and the spent count end it, whatever its heading.
    m->hitWall("WallLeft");
    EXPECT_TRUE(m->m_isDead);
}

TEST_F(MissileTest, ANonBouncingMissileEndsAtTheFirstWallExceptTheTopWithNoBouncesLeft) {
    for (const char* tag : {"WallLeft", "WallRight", "WallTop", "WallBottom"}) {
        MissileObject* m = fire(GD::MissileType_01);
        m->hitWall(tag);
        EXPECT_TRUE(m->m_isDead) << tag;
        ObjectPool::Recycle(m);
    }
    MissileObject* m = fire(GD::MissileType_01);
    // A fresh MissileType_01 has 4 bounces and ended at the top wall in the loop above. With the
    // count at 0 the same wall lets it through, so the count matters even to a kind that never
    // turns.
    m->m_bounceCnt = 0;
    m->hitWall("WallTop");
    EXPECT_FALSE(m->m_isDead);
    // A tag that is none of the four walls is ignored.
    m->hitWall("Untagged");
    EXPECT_FALSE(m->m_isDead);
}

TEST_F(MissileTest, ItEndsOutsideTheSquareOrWithNoDirection) {
    // It starts at height 5.9 flying up and this test sets up no wall, so its position alone has
    // to end it within five ticks.
    MissileObject* m = fire(GD::MissileType_01, {0, 5.9f, 0}, {0, 9, 0});
    tick(5);
    EXPECT_TRUE(m->m_isDead);
    // Start and target are equal, which leaves no direction to fly in.
    MissileObject* still = fire(GD::MissileType_01, {0, 0, 0}, {0, 0, 0});
    tick();
    EXPECT_TRUE(still->m_isDead);
}

TEST_F(MissileTest, AStoppingMissileHitsTheFirstUnitOnceThroughTheEnginesContacts) {
    UnitObject* u = unitAt(0, 0);
    MissileObject* m = fire(GD::MissileType_01, {0, -1, 0}, {0, 3, 0});
    // The missile starts one unit below the target and flies up; the cap of 30 ticks makes a
    // missed contact fail the assertion below instead of looping forever.
    for (int i = 0; i < 30 && !m->m_isDead; ++i) tick();
    ASSERT_TRUE(m->m_isDead);
    EXPECT_LT(u->m_curHP, 1e9);
    // With the collider off, the overlap that remains cannot report another hit, which is why the
    // health stays the same over the next five ticks.
    EXPECT_FALSE(m->getComponent<engine::Collider>()->enabled());
    const double after = u->m_curHP;
    tick(5);
    EXPECT_EQ(u->m_curHP, after);
}

TEST_F(MissileTest, PassingMissilesDoNothingAtContactAndDeadUnitsAreIgnored) {
    UnitObject* u = unitAt(0, 0);
    MissileObject* pass = fire(GD::MissileType_08);
    pass->hitUnit(*u);
    EXPECT_EQ(u->m_curHP, 1e9);
    EXPECT_FALSE(pass->m_isDead);
    // A unit at 0 hit points counts as dead. MissileType_01 ends on a living unit, so its survival
    // here shows that the hit was dropped before it could use up the missile.
    u->setHP(0);
    MissileObject* m = fire(GD::MissileType_01);
    m->hitUnit(*u);
    EXPECT_FALSE(m->m_isDead);
}

// Through the engine's contacts: a shot passing through units without a lightning strike is not paired
// with the unit it crosses, yet still turns at a wall; a lightning shot strikes the unit it crosses.
TEST_F(MissileTest, OnlyShotsThatCanStrikeAUnitAreTestedAgainstIt) {
    UnitObject* u = unitAt(0, 0);
    engine::Node* wall = engine::Node::create("WallLeft");
    wall->setTag("WallLeft");
    wall->setPosition({-1.5f, 0, 0});
    wall->addComponent<engine::BoxCollider>()->size = {0.4f, 14};
    engine::Collider* unitCollider = u->getComponent<engine::Collider>();

    // It starts on top of the unit and flies left towards the wall at x -1.5, so a shot that was
    // paired with units would already be in contact after the first tick.
    MissileObject* pass = fire(GD::MissileType_08, {0, 0, 0}, {-3, 0, 0});
    engine::Collider* passCollider = pass->getComponent<engine::Collider>();
    tick();
    EXPECT_FALSE(engine::ContactWorld::instance().inContact(*passCollider, *unitCollider));
    // The loop ends as soon as the wall turns the missile, or after 240 ticks if it never does.
    for (int i = 0; i < 240 && pass->m_dir.x < 0; ++i) tick();
    EXPECT_GT(pass->m_dir.x, 0) << "turned at the wall";
    EXPECT_EQ(u->m_curHP, 1e9);

    MissileObject* lightning = fire(GD::MissileType_06, {0, -1, 0}, {0, 3, 0});
    for (int i = 0; i < 60 && !u->m_bHaveDamage; ++i) tick();
    EXPECT_TRUE(u->m_bHaveDamage);
    EXPECT_LT(u->m_curHP, 1e9);
    EXPECT_FALSE(lightning->m_isDead);
}

TEST_F(MissileTest, TwoLightningMissilesDoubleTheTickDamageAndRestartTheDuration) {
    UnitObject* u = unitAt(0, 0);
    const double d = m_level->getMissileDamage(GD::MissileType_06);
    MissileObject* a = fire(GD::MissileType_06);
    a->hitUnit(*u);
    EXPECT_TRUE(u->m_bHaveDamage);
    EXPECT_EQ(u->m_effectDamage, d);
    ASSERT_TRUE(u->m_objEffect);
    EXPECT_EQ(u->m_objEffect->m_type, GD::EffectType_Damage_06_01);
    EXPECT_FALSE(a->m_isDead); // lightning passes through
    // Cut short by hand so that the second hit has something to restore; otherwise the duration
    // check below would pass even if the hit left it alone.
    u->m_damageTimeMax = 0.1;
    MissileObject* b = fire(GD::MissileType_06);
    b->hitUnit(*u);
    EXPECT_EQ(u->m_effectDamage, 2 * d);
    EXPECT_EQ(u->m_damageTimeMax, m_level->getMissileDamageTimeMax(GD::MissileType_06));
    EXPECT_EQ(u->m_damageTimeTerm, m_level->getMissileDamageTimeTerm(GD::MissileType_06));
}

TEST_F(MissileTest, ContactsShakeTheCameraAlongTheDirectionAfterTheBounce) {
    engine::Node* cam = engine::Node::create("cam");
    auto* shake = cam->addComponent<CarmeraShake>();
    MissileObject* m = fire(GD::MissileType_03, {0, 0, 0}, {-1, 0, 0});
    // Flying left into the left wall turns the direction from -1 to 1. The shake must show 1, so
    // it has to be started after the reflection.
    m->hitWall("WallLeft");
    EXPECT_TRUE(shake->m_bShake);
    EXPECT_EQ(shake->m_dir.x, 1);
    EXPECT_NEAR(shake->m_shakeSize, 0.037f, 1e-7f);
    EXPECT_EQ(shake->m_shakeCntMax, 2);
}

TEST_F(MissileTest, StaffSwaysAndItsFlashIsNotExtended) {
    engine::Node* n = engine::Node::create("staff");
    n->setLocalPosition(0.5f, -3, 0);
    engine::Node* fx = engine::Node::create("Effect", n);
    // Without automatic play, the emitter can only be running later because SetFire started it.
    fx->addComponent<engine::ParticleEmitter>()->playOnAwake = false;
    auto* s = n->addComponent<staff>();
    EXPECT_FALSE(fx->activeSelf());
    tick(54); // half a swing
    EXPECT_NEAR(n->position().y, (-2.9f + -3.2f) / 2, 0.01f);
    EXPECT_NEAR(n->position().x, 0.5f, 0.01f);
    EXPECT_NEAR(n->localEulerAngles().z, 254, 0.2f);
    s->SetFire();
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_TRUE(fx->getComponent<engine::ParticleEmitter>()->isPlaying());
    tick(30);
    s->SetFire(); // still flashing: ignored
    // 30 + 19 = 49 ticks, about 0.82 s at 60 Hz, have passed since the first SetFire but only
    // about 0.32 s since the second. The flash being over shows that the second call did not
    // restart the timer.
    tick(19);
    EXPECT_EQ(s->m_state, staff::StaffState_Wait); // 0.8 s after the first SetFire
    EXPECT_FALSE(fx->activeSelf());
    // 163 ticks have now run. With 54 to half a swing, a full one takes 108, so the staff is on
    // its second swing.
    tick(60);
    EXPECT_EQ(s->flag, 1);

    engine::Node* b = engine::Node::create("book");
    b->setLocalPosition(1, 0, 0);
    auto* book = b->addComponent<objMagicBook>();
    tick(54);
    // The book was placed at height 0 yet stands midway between its own two bounds, at -2.75: the
    // sway sets the height outright and leaves x alone.
    EXPECT_NEAR(b->position().y, (-2.6f + -2.9f) / 2, 0.01f);
    EXPECT_EQ(b->position().x, 1);
    EXPECT_EQ(book->m_state, objMagicBook::StaffState_Wait);
}
