// The simulated player's skill choice: a skill raised for hours is not dropped for a newly opened one at
// level 1; the new one is raised while its levels are cheap and fired from the level its shot is better.
#include "MenuFixture.h"
#include "app/SimPolicy.h"
#include "balance/LevelManager.h"

namespace {

class SimSkillChoiceTest : public MenuShopTest {
protected:
    void SetUp() override {
        MenuShopTest::SetUp();
        if (HasFatalFailure()) return;
        // Skill 3 raised to level 60, skill 4 just opened, the others not learned (so they offer no cheaper
        // levels); the staff finished, so only the two skills compete.
        for (int s = 1; s < GameDef::DEF_SKILL_SIZE; ++s) data->setSkillLv(s, 0);
        data->setSkillLv(kOld, kOldLv);
        data->setSkillLv(kNew, 1);
        rec().lvWeapon = GameDef::DEF_WEAPON_SIZE - 1;
        rec().mpMax = 1e12;
        rec().coin = 0;
        rec().ruby = 0;
        menu()->refresh();
    }
    static constexpr int kOld = 3, kOldLv = 60, kNew = 4;
    static double worth(int skill, int lv) { return SimPolicy::fireWorth(skill, lv); }
};

TEST_F(SimSkillChoiceTest, OldSkillFiredNewOneRaisedWhileCheapThenTakenUpOnceBetter) {
    // Skill 4 at level 1 is worth a tenth of skill 3 at level 60.
    ASSERT_GT(worth(kOld, kOldLv), 10 * worth(kNew, 1));
    EXPECT_EQ(SimPolicy::chosenSkill(), kOld);
    std::optional<SimPolicy::Choice> best = SimPolicy::bestUpgrade();
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->kind, SimPolicy::Choice::Kind::SkillRaise);
    EXPECT_EQ(best->skill, kNew) << "the cheap levels of the new skill beat the old one's dear next level";
    EXPECT_EQ(best->coinPrice, levels->getSkillUpgradePrice(kNew, 1));

    // The policy buys it through the skill popup's taps, and still fires the old skill.
    rec().coin = best->coinPrice;
    SimPolicy player;
    for (int t = 0; t < 600 && data->getSkillLv(kNew) == 1; ++t) {
        player.act();
        tick();
    }
    EXPECT_EQ(data->getSkillLv(kNew), 2);
    EXPECT_EQ(data->getSkillLv(kOld), kOldLv);
    EXPECT_EQ(player.upgradesBought(), 1);
    EXPECT_EQ(SimPolicy::chosenSkill(), kOld);

    // Raised on, the new skill is bought level after level and fired from the first level whose shot is
    // worth more than the old skill's.
    int switchedAt = 0;
    for (int lv = 2; lv < 60 && !switchedAt; ++lv) {
        data->setSkillLv(kNew, lv);
        best = SimPolicy::bestUpgrade();
        const bool better = worth(kNew, lv) > worth(kOld, kOldLv);
        if (!better) {
            ASSERT_TRUE(best.has_value()) << lv;
            EXPECT_EQ(best->skill, kNew) << lv;
        }
        if (SimPolicy::chosenSkill() == kNew) switchedAt = lv;
        EXPECT_EQ(SimPolicy::chosenSkill() == kNew, better) << lv;
    }
    EXPECT_GT(switchedAt, 15);
    // From then on the fired skill is the new one, and its own next level is the buy.
    best = SimPolicy::bestUpgrade();
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->skill, kNew);
}

// A skill whose shot costs more mana than a full bar holds cannot be fired, however strong.
TEST_F(SimSkillChoiceTest, ShotABarCannotPayForIsNotChosen) {
    data->setSkillLv(kNew, 60);
    EXPECT_EQ(SimPolicy::chosenSkill(), kNew);
    rec().mpMax = levels->getMPBySkill(kNew, 60) * 0.99;
    ASSERT_GE(rec().mpMax, levels->getMPBySkill(kOld, kOldLv));
    EXPECT_EQ(SimPolicy::chosenSkill(), kOld);
}

// A skill opened late starts hundreds of levels behind the fired one; its cheap levels are still the buy
// when they lead past the fired skill.
TEST_F(SimSkillChoiceTest, SkillOpenedFarBehindIsStillRaised) {
    data->setSkillLv(kOld, 700);
    rec().mpMax = 1e300;
    ASSERT_EQ(SimPolicy::chosenSkill(), kOld);
    const std::optional<SimPolicy::Choice> best = SimPolicy::bestUpgrade();
    ASSERT_TRUE(best.has_value());
    EXPECT_EQ(best->kind, SimPolicy::Choice::Kind::SkillRaise);
    EXPECT_EQ(best->skill, kNew);
}

// The skill table: from the third skill on, each skill overtakes the one before it for fewer coins than
// the one before cost, at any budget, and a second of its fire then costs no more mana per damage.
TEST_F(SimSkillChoiceTest, EveryLaterSkillOvertakesTheOneBeforeForFewerCoins) {
    auto coinsTo = [&](int skill, int lv) {
        double coins = 0;
        for (int l = 1; l < lv; ++l) coins += levels->getSkillUpgradePrice(skill, l);
        return coins;
    };
    auto manaPerDamage = [&](int skill, int lv) {
        return levels->getMPBySkill(skill, lv) /
               (SimPolicy::shotHits(skill) * levels->getSkillPower(skill, lv));
    };
    for (int n = 3; n < GameDef::DEF_SKILL_SIZE; ++n) {
        for (const int oldLv : {100, 400, 1500}) {
            int lv = 1;
            while (lv < 4 * oldLv && worth(n, lv) <= worth(n - 1, oldLv)) ++lv;
            ASSERT_GT(worth(n, lv), worth(n - 1, oldLv)) << "skill " << n << " at " << oldLv;
            EXPECT_LT(coinsTo(n, lv), coinsTo(n - 1, oldLv)) << "skill " << n << " at " << oldLv;
            EXPECT_LE(manaPerDamage(n, lv), manaPerDamage(n - 1, oldLv)) << "skill " << n << " at " << oldLv;
        }
    }
}

} // namespace
