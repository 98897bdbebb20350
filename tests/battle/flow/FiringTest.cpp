/*
 * Tests how shots are launched, what they hit, what they cost, and which timers fire them. Each
 * test places units at known points, fires through UnitManager or lets a timer do so, and steps
 * the battle until the shot has ended or a time has passed. Hits show as lost HP, costs as lost
 * mana, and popups as counters in the fake scene. Timing is mostly checked from both sides:
 * nothing just before the moment, a shot just after it.
 */
#include <map>
#include <set>

#include "BattleFixture.h"

namespace {

using GD = GameDef;

class FiringTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        rec().lv = 5; // no teacher
        // So much mana that no ordinary test runs out; those about missing mana lower it
        // themselves.
        rec().mpMax = rec().mpCur = 1e12;
        learnSkills();
    }
    // Every skill learned, so every kind does damage.
    void learnSkills() {
        for (int s = 0; s < GD::DEF_SKILL_SIZE; ++s) m_data.setSkillLv(s, 1);
    }
    // Compares with the maximum, so the unit must have started at full HP, as placeUnit leaves it.
    static bool wasHit(const UnitObject* u) { return u->m_curHP < u->m_maxHP; }
    int countType(GD::MissileType type) const {
        int n = 0;
        for (const auto& h : units->m_arrMissileList)
            if (h.get() && h->m_type == type) ++n;
        return n;
    }
};

TEST_F(FiringTest, EveryMissileKindHitsWhatItsImpactAndTailsReach) {
    // A at the tapped point, B 1.2 to its right, C 2.5 to its left. -1: not asserted.
    struct Case {
        GD::MissileType type;
        bool object;   // a missile object flies (or stands) on the field
        int a, b, c;   // hit or not after the shot has ended
        float seconds; // the shot has ended by then
    };
    // Kinds 04 and 09 do their damage within the call and leave no object, so 0.1 s is enough for
    // them. Kind 02 must reach B at 1.2 but not C at 2.5, which brackets its blast.
    const Case cases[] = {
        {GD::MissileType_01, true, 1, 0, 0, 3},     {GD::MissileType_02, true, 1, 1, 0, 3},
        {GD::MissileType_03, true, 1, -1, -1, 14},  {GD::MissileType_04, false, 1, 1, 0, 0.1f},
        {GD::MissileType_05, true, -1, -1, -1, 25}, {GD::MissileType_06, true, 1, -1, -1, 8},
        {GD::MissileType_07, true, 1, -1, -1, 6},   {GD::MissileType_08, true, 1, -1, 0, 15},
        {GD::MissileType_09, false, 1, 0, 0, 0.1f}, {GD::MissileType_10, true, 1, 1, 1, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(GD::missileTypeName(c.type));
        // Each kind gets a fresh battle, so damage or leftover shots cannot carry over. The record
        // is new as well, which is why level and skills are set again.
        build({});
        rec().lv = 5;
        learnSkills();
        UnitObject* a = placeUnit(0, 1.0f);
        UnitObject* b = placeUnit(1.2f, 1.0f);
        UnitObject* far = placeUnit(-2.5f, 1.0f);
        units->makeMissile({0, 1.0f}, c.type);
        EXPECT_EQ(!units->m_arrMissileList.empty(), c.object);
        std::set<GD::MissileType> seen;
        int maxMissiles = 0;
        // The predicate also notes each missile kind it sees, because basic missiles launched by a
        // tail may be gone by the time the main shot ends. A limit of 3 s becomes 181 frames.
        const bool ended = tickUntil(
            [&] {
                for (const auto& h : units->m_arrMissileList)
                    if (h.get()) seen.insert(h->m_type);
                maxMissiles = std::max<int>(maxMissiles, units->m_arrMissileList.size());
                return units->m_arrMissileList.empty();
            },
            static_cast<int>(c.seconds * 60) + 1);
        EXPECT_TRUE(ended) << "the shot ends";
        auto expectHit = [](const UnitObject* u, int want, const char* who) {
            if (want >= 0) {
                EXPECT_EQ(wasHit(u), want == 1) << who;
            }
        };
        expectHit(a, c.a, "A");
        expectHit(b, c.b, "B");
        expectHit(far, c.c, "C");
        if (c.type == GD::MissileType_05 || c.type == GD::MissileType_07) {
            EXPECT_TRUE(seen.count(GD::MissileType_01)) << "its tail launches basic missiles";
        }
        if (c.type == GD::MissileType_06) {
            EXPECT_TRUE(a->m_bHaveDamage) << "lightning lingers on the unit";
        }
    }
}

TEST_F(FiringTest, ABouncingShotUsesItsSevenBouncesAndItsTailHitsAlongTheWay) {
    UnitObject* a = placeUnit(0, 1.0f);
    units->makeMissile({0, 1.0f}, GD::MissileType_03);
    ASSERT_EQ(units->m_arrMissileList.size(), 1u);
    MissileObject* m = units->m_arrMissileList[0].get();
    int lowest = m->m_bounceCnt;
    int hits = 0;
    double hp = a->m_curHP;
    ASSERT_TRUE(tickUntil([&] {
        // The handle is read again every frame, as the list may have emptied or the missile may be
        // gone since the last one.
        if (MissileObject* live =
                units->m_arrMissileList.empty() ? nullptr : units->m_arrMissileList[0].get())
            lowest = std::min(lowest, live->m_bounceCnt);
        // Counts frames in which HP fell, so two hits within one frame count once. That is why the
        // test asks for a minimum and not an exact number.
        if (a->m_curHP < hp) ++hits;
        hp = a->m_curHP;
        return units->m_arrMissileList.empty();
    }));
    EXPECT_LE(lowest, 0) << "every bounce is used before the shot leaves through the top";
    // Each pass through the unit (there and back for every bounce) lands a few tail hits.
    EXPECT_GE(hits, 10);
}

TEST_F(FiringTest, AWaitingShotWithNobodyInRangeExplodesWhenItsLifeEnds) {
    placeUnit(0, 55); // on the field (the stage goes on) but out of every range
    units->makeMissile({0, 0}, GD::MissileType_10);
    ASSERT_EQ(units->m_arrMissileList.size(), 1u);
    // Still waiting at 4.2 s and gone within 20 more frames puts the life of this shot between 4.2
    // and about 4.53 s.
    seconds(4.2f);
    EXPECT_EQ(units->m_arrMissileList.size(), 1u) << "nothing to hit: it waits";
    ASSERT_TRUE(tickUntil([&] { return units->m_arrMissileList.empty(); }, 20));
    // Its explosion has the area of the exploding skill shot.
    UnitObject* in = placeUnit(1.7f, 0);
    UnitObject* out = placeUnit(-1.9f, 0);
    units->makeDamagedEffect(GD::MissileType_10, {0, 0, 0}, 100, true);
    EXPECT_TRUE(wasHit(in));
    EXPECT_FALSE(wasHit(out));
}

TEST_F(FiringTest, ASecondTapWithinTheIntervalDoesNotFire) {
    struct Case {
        int skill;
        float interval;
    };
    for (const Case& c :
         {Case{0, 0.2f}, Case{1, 0.2f}, Case{4, 0.38f}, Case{6, 0.38f}, Case{7, 0.38f}, Case{9, 0.38f}}) {
        SCOPED_TRACE(c.skill);
        rec().skillOpenCur = c.skill;
        // Restarts the interval, otherwise time passed in the previous round would count towards
        // this one.
        units->resetFireTerm();
        placeUnit(0, 0);
        // For 0.2 s this is 9 frames, or 0.15 s; the 4 frames after it make 13, or 0.217 s. For
        // 0.38 s the two checks fall at 20 and 24 frames, 0.333 and 0.4 s.
        seconds(c.interval - 0.05f);
        EXPECT_FALSE(units->getIsFire());
        seconds(0.07f);
        EXPECT_TRUE(units->getIsFire());
    }
}

TEST_F(FiringTest, SkillZeroOrOutOfRangeFiresTheBasicMissileAndPaysItsPrice) {
    for (int skill : {0, 10, -3, 1000}) {
        SCOPED_TRACE(skill);
        build({});
        rec().lv = 5;
        rec().mpMax = rec().mpCur = 1e12;
        rec().skillOpenCur = skill;
        // The price is asked for with the same raw number, so the level table has to accept
        // out-of-range skills just as the launch does.
        const double cost = m_level->getMPBySkill(skill);
        units->makeMissileBySkill({0, 2});
        ASSERT_EQ(units->m_arrMissileList.size(), 1u);
        EXPECT_EQ(units->m_arrMissileList[0]->m_type, GD::MissileType_01);
        EXPECT_DOUBLE_EQ(rec().mpCur, 1e12 - cost);
        EXPECT_EQ(rec().achievementFireCnt, 1);
    }
}

TEST_F(FiringTest, ThreeRefusedTapsShowTheNoticeTheFourthOpensTheRetry) {
    placeUnit(0, 0);
    rec().mpCur = 0;
    // Each refused tap adds one to the count without opening anything; the next tap after three is
    // the one that calls the view.
    for (int i = 1; i <= 3; ++i) {
        units->makeMissileBySkill({0, 1});
        EXPECT_EQ(units->m_retryFireCnt, i);
        EXPECT_EQ(view.retryClicks, 0);
    }
    units->makeMissileBySkill({0, 1});
    EXPECT_EQ(view.retryClicks, 1);
    EXPECT_TRUE(units->m_arrMissileList.empty());
    // A shot that goes off starts the count again.
    rec().mpCur = 1e12;
    units->makeMissileBySkill({0, 1});
    EXPECT_EQ(units->m_retryFireCnt, 0);
}

TEST_F(FiringTest, AutoFireWaitsForEveryShotInFlightBeforeOfferingTheRetry) {
    rec().auto_ = 1;
    placeUnit(0, 3.5f);
    units->makeMissileBySkill({0, 3.5f});
    ASSERT_EQ(units->m_arrMissileList.size(), 1u);
    rec().mpCur = m_level->getMPBySkill(0) / 2; // some mana, not enough for a shot
    int framesWithShot = 0;
    ASSERT_TRUE(tickUntil([&] {
        // Coins still being collected count as pending too, since they may yet change what the
        // player can afford. The popup must not appear while either list has entries.
        if (!units->m_arrMissileList.empty() || !units->m_arrGetCoinList.empty()) {
            ++framesWithShot;
            EXPECT_EQ(view.retryClicks, 0);
        }
        return view.retryClicks > 0;
    }));
    // Proves that the check in the loop really ran with something in flight, and did not pass for
    // lack of frames.
    EXPECT_GT(framesWithShot, 0);
    EXPECT_TRUE(units->m_arrMissileList.empty());
}

TEST_F(FiringTest, AutoFireShootsTheNewestUnitOnItsPeriod) {
    rec().auto_ = 1;
    placeUnit(-1, 1);
    placeUnit(1, 3.5f);
    // No shot after 75 frames and one after 81 puts the first period between 1.25 and 1.35 s. The
    // wait of 0.85 s further down then has room for just one shot at the faster 0.8 s.
    seconds(1.25f);
    EXPECT_EQ(rec().achievementFireCnt, 0);
    seconds(0.1f);
    EXPECT_EQ(rec().achievementFireCnt, 1);
    rec().autoSpeed = 1;
    seconds(0.85f);
    EXPECT_EQ(rec().achievementFireCnt, 2) << "the bought speed fires every 0.8 s";
}

TEST_F(FiringTest, ABossVolleyLandsLeftMiddleRightAndDrainsManaOncePerShot) {
    rec().mpMax = 5; // 5 x 0.1 is below 1: each shot still drains 1
    // Three drains of 1 take this to 1.5, 0.5 and then 0, so the last one also tests the lower
    // limit.
    rec().mpCur = 2.5;
    placeUnit(0, 55); // the stage goes on
    units->makeBossMissileWait({0, 2}, CoinObject::CoinType_coin);
    ASSERT_EQ(units->m_arrBossMissile.size(), 3u);
    std::vector<float> xs;
    std::vector<int> landedFrame;
    std::map<const CoinObject*, float> lastX;
    double mp = rec().mpCur;
    for (int f = 1; f < 4 * 60 && xs.size() < 3; ++f) {
        // Positions are noted before the tick, because a shot that lands during it has already
        // left the list afterwards.
        for (const auto& h : units->m_arrBossMissile)
            if (h.get()) lastX[h.get()] = h->node()->position().x;
        std::set<const CoinObject*> before;
        for (const auto& h : units->m_arrBossMissile) before.insert(h.get());
        tick();
        // A shot listed before the tick and missing after it has landed. Its old pointer serves
        // only as a key here and is not followed, since the object may be gone or back in use.
        for (const CoinObject* c : before) {
            bool still = false;
            for (const auto& h : units->m_arrBossMissile) still = still || h.get() == c;
            if (still) continue;
            xs.push_back(lastX[c]);
            landedFrame.push_back(f);
            EXPECT_DOUBLE_EQ(rec().mpCur, std::max(0.0, mp - 1));
            mp = rec().mpCur;
        }
    }
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], -1.7f, 0.05f);
    EXPECT_NEAR(xs[1], 0.0f, 0.05f);
    EXPECT_NEAR(xs[2], 1.7f, 0.05f);
    // The landings must come after 66, 84 and 102 frames, in the order left, middle, right. The
    // gap between the first two is 18 frames, with 2 to spare for rounding.
    EXPECT_GT(landedFrame[0], static_cast<int>(1.1f * 60));
    EXPECT_GT(landedFrame[1], static_cast<int>(1.4f * 60));
    EXPECT_GT(landedFrame[2], static_cast<int>(1.7f * 60));
    EXPECT_NEAR(landedFrame[1] - landedFrame[0], 18, 2) << "0.3 s apart";
    EXPECT_EQ(rec().mpCur, 0) << "never below 0";
}

TEST_F(FiringTest, TheTeacherHelpsOnlyALevelZeroPlayer) {
    rec().lv = 0;
    UnitObject* u = placeUnit(0, 1);
    // 1.9 s without a hit and 2.1 s with one bracket a first wait of about 2 s. The 4 s at level 1
    // are twice that wait, long enough for a helper still at work to show itself.
    seconds(1.9f);
    EXPECT_FALSE(wasHit(u));
    seconds(0.2f);
    EXPECT_GE(u->m_maxHP - u->m_curHP, 5000) << "5000 a blast (more on a critical hit)";
    EXPECT_DOUBLE_EQ(rec().mpCur, 1e12) << "the teacher costs no mana";
    rec().lv = 1;
    const double hp = u->m_curHP;
    seconds(4);
    EXPECT_DOUBLE_EQ(u->m_curHP, hp);
}

TEST_F(FiringTest, TheMagicBookFiresOnItsTermOnlyWhenOpenAndShown) {
    rec().magicBookType = 0;
    m_data.setMagicBookLv(0, 1);
    // Passes the chosen book on to the view, whose icon must be shown for the book to fire. After
    // the level changes below, it has to be called again for the icon to go.
    units->refreshMagicBook();
    ASSERT_TRUE(view.magicBookShown);
    placeUnit(0, 2);
    seconds(0.65f);
    EXPECT_EQ(countType(GD::MagicMissile_01), 0);
    seconds(0.1f);
    EXPECT_EQ(countType(GD::MagicMissile_01), 1);
    rec().lv = 0;
    units->refreshMagicBook();
    EXPECT_FALSE(view.magicBookShown) << "a level-0 player has no book";
}

} // namespace

namespace {

TEST_F(FiringTest, DragonsAndHeroesEitherStrikeOrSummonAWeakerUnit) {
    struct Case {
        GD::GameType type;
    };
    for (const Case& c : {Case{GD::GameType_Boss}, Case{GD::GameType_Hero}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        build({});
        rec().lv = 5;
        rec().mpMax = 100;
        // Far above the maximum on purpose: mana cannot reach 0 during the forty rounds, so every
        // hero strike shows as a drop.
        rec().mpCur = 1e6;
        rec().bossCur = 3;
        rec().heroCur = 2;
        GameManager::gameType = c.type;
        units->makeUnit();
        ASSERT_EQ(liveUnits().size(), 1u);
        UnitObject* boss = liveUnits().front();
        // The boss must survive the whole loop, whatever HP its level gave it.
        boss->setHP(1e300);
        const double hp =
            c.type == GD::GameType_Boss ? m_level->getDragonHP(3) * 0.1 : m_level->getHeroHP(2) * 0.1;
        int strikes = 0, summons = 0;
        for (int i = 0; i < 40; ++i) {
            const size_t shotsBefore = units->m_arrBossMissile.size();
            const double mp = rec().mpCur;
            const size_t unitsBefore = units->m_arrUnitList.size();
            // Raised by hand, as an attack animation event would do. No tick runs in this loop, so
            // volleys stay in the list and each strike adds exactly three.
            boss->m_bHaveBossMissile = true;
            units->runCheckEnermy();
            EXPECT_FALSE(boss->m_bHaveBossMissile);
            // The choice between strike and summon is random, and one more unit in the list tells
            // which it was. Forty rounds make more than five of each very likely.
            if (units->m_arrUnitList.size() == unitsBefore + 1) {
                ++summons;
                UnitObject* baby = units->m_arrUnitList.back().get();
                EXPECT_DOUBLE_EQ(baby->m_maxHP, hp);
                EXPECT_FLOAT_EQ(baby->m_limitX, GD::DEF_LIMIT_UNIT_X);
                if (c.type == GD::GameType_Hero) {
                    const float x = baby->node()->position().x;
                    // Babies of a hero appear at whole-number places: -2, -1, 0 or 1.
                    EXPECT_EQ(x, std::round(x));
                    EXPECT_GE(x, -2);
                    EXPECT_LE(x, 1);
                }
            } else if (c.type == GD::GameType_Boss) {
                EXPECT_EQ(units->m_arrBossMissile.size(), shotsBefore + 3) << "a volley of three";
                ++strikes;
            } else {
                EXPECT_LT(rec().mpCur, mp) << "a hero's strike drains mana at once";
                ++strikes;
            }
        }
        EXPECT_GT(strikes, 5);
        EXPECT_GT(summons, 5);
    }
}

} // namespace

namespace {

TEST_F(FiringTest, AHomingTailHitsOnItsIntervalWhileTheUnitIsInReach) {
    // At the origin, where a hero opponent stands: still a target for the battle's own shots.
    UnitObject* u = placeUnit(0, 0);
    units->makeMissile({0, 0}, GD::MissileType_08);
    int hits = 0;
    double hp = u->m_curHP;
    // In reach (1.7) from about 0.2 s to 1.2 s after the launch; a tail every 0.12 to 0.2 s.
    for (int f = 0; f < 78; ++f) {
        tick();
        if (u->m_curHP < hp) ++hits;
        hp = u->m_curHP;
    }
    EXPECT_GE(hits, 4);
    EXPECT_LE(hits, 9);
}

} // namespace

namespace {

TEST_F(FiringTest, BattleTimersRunOnTheGameClockAndStopWhilePaused) {
    rec().auto_ = 1;
    placeUnit(-1, 1);
    GameManager::timeScale = 2; // devil mode
    // At double speed 0.6 s is 1.2 s of game time, short of the 1.3 s period; a further 0.1 s
    // brings it to 1.4 s.
    seconds(0.6f);
    EXPECT_EQ(rec().achievementFireCnt, 0);
    seconds(0.1f);
    EXPECT_EQ(rec().achievementFireCnt, 1) << "1.3 s of game time in 0.65 s";
    GameManager::timeScale = 1;
    GameManager::isPause = true;
    // Enough real time for three more shots at normal speed, so an unchanged count shows that the
    // timer stood still.
    seconds(5);
    EXPECT_EQ(rec().achievementFireCnt, 1);
    EXPECT_TRUE(units->getIsFire()) << "the fire interval had passed before the pause";
}

} // namespace
