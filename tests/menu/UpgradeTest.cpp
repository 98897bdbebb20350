#include <string>

#include "MenuFixture.h"
#include "balance/LevelManager.h"

namespace {

using UpgradeTest = MenuShopTest;

// The top grade is checked before money, coin before ruby, and the staff needs more than its price.
TEST_F(UpgradeTest, WeaponRefusalsInOrderAndStrictlyMoreThanThePrice) {
    struct Case {
        const char* name;
        int grade;
        // Zero means the balance is exactly the price, which the weapon popup still refuses.
        double coinOver, rubyOver; // balance minus price
        const char* refusal;       // nullptr: bought
    };
    // Each ruby case has enough coin to get past the coin check: "ruby equal to the price" holds
    // coin price + 1 and ruby price + 0, so only the ruby can be the reason.
    const Case cases[] = {
        {"top grade, rich", GameDef::DEF_WEAPON_SIZE - 1, 1e9, 1e9, "NOT_OPEN_YET"},
        {"coin equal to the price", 3, 0, 10, "NOT_ENOUGHT_COIN"},
        {"coin and ruby short", 3, -5, -5, "NOT_ENOUGHT_COIN"},
        {"ruby equal to the price", 3, 1, 0, "NOT_ENOUGHT_RUBY"},
        {"one more coin and ruby", 3, 1, 1, nullptr},
        {"from the first grade", 0, 100, 100, nullptr},
    };
    menu()->onClickMenuWeapon();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().lvWeapon = c.grade;
        // Both prices are taken before the click, because a purchase raises the grade that they
        // depend on.
        const double coinPrice = levels->getWeaponUpgradeNeedCoinByLv(c.grade);
        const double rubyPrice = levels->getWeaponUpgradeNeedRubyByLv(c.grade);
        rec().coin = coinPrice + c.coinOver;
        rec().ruby = rubyPrice + c.rubyOver;
        // A refusal must leave the balances untouched, so these snapshots are compared exactly.
        // After a purchase, adding and subtracting the price can leave a rounding error, hence
        // EXPECT_DOUBLE_EQ there.
        const double coin = rec().coin, ruby = rec().ruby;
        menu()->onClickPopupWeaponUpgrade();
        const std::string shown = takeMessage();
        if (c.refusal) {
            EXPECT_EQ(shown, tr(c.refusal));
            EXPECT_EQ(rec().lvWeapon, c.grade);
            EXPECT_EQ(rec().coin, coin);
            EXPECT_EQ(rec().ruby, ruby);
        } else {
            EXPECT_EQ(shown, "");
            EXPECT_EQ(rec().lvWeapon, c.grade + 1);
            EXPECT_DOUBLE_EQ(rec().coin, c.coinOver);
            EXPECT_DOUBLE_EQ(rec().ruby, c.rubyOver);
            EXPECT_EQ(textOf(menu()->textCoin),
                      MoneyManager::instance()->getMoney(rec().coin, MoneyManager::MoneyType_Three));
            // Grades are stored from 0 and shown from 1: buying at grade 3 stores 4, and the popup
            // then names grade 5 as the current one.
            EXPECT_EQ(textOf(menu()->textPopupWeaponName1), std::to_string(c.grade + 2) + tr("GRADE"));
            // Loading again puts the stored record in place of the one in memory, so the grade
            // below holds only if the purchase itself saved it.
            data->loadData();
            EXPECT_EQ(rec().lvWeapon, c.grade + 1) << "stored";
        }
    }
}

TEST_F(UpgradeTest, WeaponPopupShowsBothGradesAndThePrice) {
    // Stored grade 4 is shown as 5, with 6 as the next grade.
    rec().lvWeapon = 4;
    menu()->onClickMenuWeapon();
    const std::string price = textOf(menu()->textPopupWeaponPrice);
    EXPECT_NE(price.find(MoneyManager::instance()->getMoney(levels->getWeaponUpgradeNeedCoinByLv(4),
                                                            MoneyManager::MoneyType_Three) +
                         " " + tr("GOLD")),
              std::string::npos)
        << price;
    // Only the ruby colour is looked for, so the ruby amount is not checked here.
    EXPECT_NE(price.find(std::string(GameDef::DEF_RUBY_COLOR)), std::string::npos) << price;
    EXPECT_EQ(textOf(menu()->textPopupWeaponName1), "5" + tr("GRADE"));
    EXPECT_EQ(textOf(menu()->textPopupWeaponName2), "6" + tr("GRADE"));
    const std::string now = textOf(menu()->textPopupWeaponPower1);
    // rfind with position 0 can match only at the very start, so this is a prefix test; whatever
    // follows the power on the line is left open.
    EXPECT_EQ(now.rfind(tr("MAGIC_POWER") + " : " +
                            MoneyManager::instance()->getMoney(levels->getWeaponPowerByLv(4),
                                                               MoneyManager::MoneyType_One),
                        0),
              0u)
        << now;
    EXPECT_NE(textOf(menu()->textPopupWeaponPower2), now);
}

TEST_F(UpgradeTest, SkillOpensForRubyAndUpgradesForCoinWithAnEqualBalanceEnough) {
    // 5 lies between the two skills opened below: max(5, 3) stays 5, while max(5, 7) becomes 7.
    rec().skillOpenMax = 5;
    menu()->onClickMenuSkill();
    tick(20); // the pop-in

    // Opening index 3 keeps the highest opened index; opening 7 raises it.
    for (int s : {3, 7}) {
        SCOPED_TRACE(s);
        // This goes through a tap on the node itself, unlike the direct handler calls elsewhere,
        // so the popup has to have finished appearing first.
        tapNode(menupath::popup("CanvasMenuSkill", "MenuSkill", "Skills/Skill" + std::to_string(s)));
        EXPECT_EQ(menu()->popoupSkillIndex, s);
        EXPECT_TRUE(menu()->popupSkillGroupBuy->activeSelf());
        // Exactly the price is enough here, and the balance ends at 0.
        rec().ruby = levels->getSkillOpenPrice(s);
        // One handler serves both purchases: at level 0 it opens the skill for ruby, and from
        // level 1 on it upgrades for coin.
        menu()->onClickMenuPopupSkillUpgrade();
        EXPECT_EQ(takeMessage(), "");
        EXPECT_EQ(data->getSkillLv(s), 1);
        EXPECT_EQ(rec().ruby, 0);
        EXPECT_EQ(rec().skillOpenMax, std::max(5, s));
        EXPECT_TRUE(menu()->popupSkillGroupUpgrade->activeSelf());
        EXPECT_FALSE(menu()->darkSkill[s]->activeSelf());
    }

    // Upgrading with exactly the price leaves 0 coin; short by a coin is refused.
    const int s = 7;
    // Skill 7 is still selected from the loop's last pass. The second argument is the current
    // level, so this is the price of going from 1 to 2.
    rec().coin = levels->getSkillUpgradePrice(s, 1);
    menu()->onClickMenuPopupSkillUpgrade();
    EXPECT_EQ(takeMessage(), "");
    EXPECT_EQ(data->getSkillLv(s), 2);
    EXPECT_EQ(rec().coin, 0);
    rec().coin = levels->getSkillUpgradePrice(s, 2) - 1;
    menu()->onClickMenuPopupSkillUpgrade();
    EXPECT_EQ(takeMessage(), tr("NOT_ENOUGHT_COIN"));
    EXPECT_EQ(data->getSkillLv(s), 2);

    // A locked skill without the ruby is refused.
    menu()->onClickMenuPopupSkillByNum(9);
    rec().ruby = levels->getSkillOpenPrice(9) - 1;
    menu()->onClickMenuPopupSkillUpgrade();
    EXPECT_EQ(takeMessage(), tr("NOT_ENOUGHT_RUBY"));
    EXPECT_EQ(data->getSkillLv(9), 0);

    // The selection survives closing and reopening.
    menu()->onClickPopupSkillClose();
    menu()->onClickMenuSkill();
    // Nothing was selected after reopening, so index 9 can only come from before the close.
    EXPECT_EQ(menu()->popoupSkillIndex, 9);
    EXPECT_TRUE(menu()->selectSkill[9]->activeSelf());
    EXPECT_FALSE(menu()->selectSkill[7]->activeSelf());
}

TEST_F(UpgradeTest, ResetRefundsTheUpgradeCoinAfterYes) {
    data->setSkillLv(4, 5);
    rec().coin = 10;
    menu()->onClickMenuSkill();
    menu()->onClickMenuPopupSkillByNum(4);
    EXPECT_TRUE(menu()->popupSkillButtonInit->activeSelf());
    menu()->onClickMenuPopupSkillInit();
    ASSERT_TRUE(messageShowing());
    EXPECT_EQ(messageText(), tr("INIT_DESC"));
    mgr()->onClickPopupMsgNo();
    EXPECT_EQ(data->getSkillLv(4), 5) << "No keeps the skill";

    double refund = 0;
    // Level 5 was reached by four upgrades, 1 to 2 up to 4 to 5, each priced by the level it
    // starts from; hence the sum over levels 1 to 4.
    for (int l = 1; l <= 4; ++l) refund += levels->getSkillUpgradePrice(4, l);
    menu()->onClickMenuPopupSkillInit();
    mgr()->onClickPopupMsgYes();
    // A reset goes back to level 1, not 0, so the skill stays open.
    EXPECT_EQ(data->getSkillLv(4), 1);
    // The starting 10 coin shows that the refund is added to the balance rather than replacing it.
    EXPECT_DOUBLE_EQ(rec().coin, 10 + refund);
    EXPECT_FALSE(menu()->popupSkillButtonInit->activeSelf()) << "hidden at level 1";
}

TEST_F(UpgradeTest, SkillLinesShowTheBonusesWhereTheyApply) {
    data->setSkillLv(0, 3);
    menu()->onClickMenuSkill();
    // No skill was clicked, so the popup shows index 0. The text keys count from 1: index 0 uses
    // SKILL_NAME_1 and index 6 below uses SKILL_NAME_7.
    EXPECT_EQ(textOf(menu()->textPopupSkillName), " Lv.3 " + tr("SKILL_NAME_1"));
    EXPECT_EQ(textOf(menu()->textPopupSkillNextLv), "Lv.4");
    const std::string desc = textOf(menu()->textPopupSkillDesc);
    EXPECT_EQ(desc.rfind(tr("SKILL_DESC_1") + "\n", 0), 0u) << desc;
    EXPECT_NE(desc.find(std::string(GameDef::DEF_MANA_COLOR)), std::string::npos);
    EXPECT_NE(desc.find(std::string(GameDef::DEF_DAMAGE_COLOR)), std::string::npos);
    EXPECT_NE(textOf(menu()->textPopupSkillNextPrice).find(tr("UPGRADE_PRICE") + "\n"), std::string::npos);

    // A devil stone's skill levels show on the name line only.
    rec().devil1Type = GameDef::DevilStoneType_Low;
    rec().devil1EffectType1 = GameDef::DevilStoneEffectType_Skill;
    rec().devil1EffectData1 = 2;
    // With no levels from hero items, the (+2) below can come from the stone alone.
    ASSERT_EQ(levels->getHeroItemAddSkillLevelUp(), 0);
    // The record was changed behind the popup's back, so its lines have to be rebuilt by hand.
    menu()->refreshPopupSkill();
    EXPECT_EQ(textOf(menu()->textPopupSkillName), " Lv.3 " + tr("SKILL_NAME_1") + " (+2)");
    // The next level is counted from the stored 3, giving 4; counting the stone's 2 would give 6.
    EXPECT_EQ(textOf(menu()->textPopupSkillNextLv), "Lv.4");

    // A locked skill shows its ruby price and no reset.
    menu()->onClickMenuPopupSkillByNum(6);
    EXPECT_EQ(textOf(menu()->textPopupSkillName), " Lv.0 " + tr("SKILL_NAME_7"));
    EXPECT_NE(textOf(menu()->textPopupSkillOPenPrice).find(tr("PRICE")), std::string::npos);
    EXPECT_FALSE(menu()->popupSkillButtonInit->activeSelf());
    EXPECT_TRUE(menu()->darkSkill[6]->activeSelf());
}

} // namespace
