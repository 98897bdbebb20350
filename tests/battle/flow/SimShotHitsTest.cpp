// The hits the simulated player counts for one shot of each skill are the hits the battle lands: a shot
// fired at a lone unit that outlives it, wherever on the field the unit stands.
#include <cstdio>

#include "BattleFixture.h"
#include "app/SimPolicy.h"

namespace {

class SimShotHitsTest : public BattleTest {};

TEST_F(SimShotHitsTest, PolicyCountsTheHitsAShotLandsOnALoneUnit) {
    // Eight places a unit stands on the field (the staff is at the bottom, x from -2.5 to 2.5).
    const engine::Vec3 places[] = {{0, 1, 0},  {-2, -1, 0},  {2, 2.5f, 0},     {1, -1.5f, 0},
                                   {-1, 3, 0}, {2.3f, 0, 0}, {-2.3f, 1.5f, 0}, {0.5f, 0.2f, 0}};
    for (int s = 0; s < GameDef::DEF_SKILL_SIZE; ++s) {
        double hits = 0;
        for (const engine::Vec3& at : places) {
            build({});
            rec().lv = 5; // no teacher
            rec().mpMax = rec().mpCur = 1e12;
            for (int k = 0; k < GameDef::DEF_SKILL_SIZE; ++k) m_data.setSkillLv(k, 1);
            const double damage = m_level->getMissileDamage(s);
            UnitObject* u = placeUnit(at.x, at.y, 1e15 * damage);
            ASSERT_NE(u, nullptr);
            units->makeMissile({at.x, at.y}, GameDef::MissileType(s));
            tickUntil([&] { return units->m_arrMissileList.empty(); }, 60 * 30);
            seconds(5); // lingering damage runs out
            hits += (u->m_maxHP - u->m_curHP) / damage;
        }
        hits /= std::size(places);
        EXPECT_NEAR(SimPolicy::shotHits(s), hits, 0.2 * hits + 0.1) << "skill " << s;
    }
}

} // namespace
