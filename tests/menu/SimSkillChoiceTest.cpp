// The simulated player's skill choice: a skill raised for hours is not dropped for a newly opened one at
// level 1; the new one is raised while its levels are cheap and fired from the level its shot is better.
#include "MenuFixture.h"
#include "app/SimPolicy.h"
#include "balance/LevelManager.h"

namespace {

class SimSkillChoiceTest : public MenuTest {
protected:
    LevelManager* levels = nullptr;
    DataManager* data = nullptr;
    void SetUp() override {
        openMenu();
        levels = LevelManager::instance();
        data = DataManager::instance();
        ASSERT_TRUE(levels && data);
        // Skill 4 raised to level 40, skill 5 just opened; the staff finished, so only skills compete.
        for (int s = 1; s < GameDef::DEF_SKILL_SIZE; ++s) data->setSkillLv(s, s < 4 ? 1 : 0);
        data->setSkillLv(kOld, 40);
        data->setSkillLv(kNew, 1);
        rec().lvWeapon = GameDef::DEF_WEAPON_SIZE - 1;
        rec().mpMax = 1e12;
        rec().coin = 0;
        rec().ruby = 0;
        menu()->refresh();
    }
    static constexpr int kOld = 4, kNew = 5;
};

TEST_F(SimSkillChoiceTest, OldSkillFiredNewOneRaisedWhileCheapThenTakenUpOnceBetter) {
    // Skill 4 hits one unit a shot, skill 5's lightning three: level 1 of skill 5 is ten times weaker.
    ASSERT_GT(levels->getSkillPower(kOld, 40), 5 * 3 * levels->getSkillPower(kNew, 1));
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
    EXPECT_EQ(data->getSkillLv(kOld), 40);
    EXPECT_EQ(player.upgradesBought(), 1);
    EXPECT_EQ(SimPolicy::chosenSkill(), kOld);

    // Raised on, the new skill is bought level after level and fired from the first level whose shot is
    // worth more than the old skill's.
    int switchedAt = 0;
    for (int lv = 2; lv < 60 && !switchedAt; ++lv) {
        data->setSkillLv(kNew, lv);
        best = SimPolicy::bestUpgrade();
        const bool better = 3 * levels->getSkillPower(kNew, lv) > levels->getSkillPower(kOld, 40);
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
    ASSERT_GE(rec().mpMax, levels->getMPBySkill(kOld, 40));
    EXPECT_EQ(SimPolicy::chosenSkill(), kOld);
}

} // namespace
