// The power stones: who may roll which family, what a roll writes and charges, and that it is kept.
#include <algorithm>
#include <string>

#include "MenuFixture.h"
#include "app/SimPolicy.h"
#include "balance/LevelManager.h"
#include "core/Util.h"

namespace {

class StoneTest : public MenuShopTest {
protected:
    static std::string slotPath(std::string_view canvas, std::string_view popup, std::string_view section,
                                int i) {
        return menupath::popup(canvas, popup, std::string(section) + "/Slot" + std::to_string(i + 1));
    }
    static std::string withCoinColour(std::string_view key, int n) {
        return I18NManager::Format(tr(key), {Util::GetColorText(std::to_string(n), GameDef::DEF_COIN_COLOR)});
    }
};

struct DragonSlot {
    int type, grade;
    float power, mana, critical;
    bool operator==(const DragonSlot&) const = default;
};
DragonSlot dragonSlot(int i) {
    return {DataManager::getStoneType(i), DataManager::getStoneGrade(i), DataManager::getStonePower(i),
            DataManager::getStoneMana(i), DataManager::getStoneCritical(i)};
}

// Ruby is checked before the beaten dragon; exactly the price is enough and leaves nothing. A refusal or a
// No leaves the record as it was; a Yes rolls the pressed slot only, within the grade's ranges, and saves.
TEST_F(StoneTest, DragonSlotRefusalsThenARollOfThePressedSlot) {
    struct Case {
        const char* name;
        double ruby;
        int bossMax;
        const char* refusal;
    };
    const Case cases[] = {
        {"one ruby short", 39, 3, "NOT_ENOUGHT_RUBY"},
        {"no ruby, no dragon", 0, 0, "NOT_ENOUGHT_RUBY"},
        {"no dragon beaten", 40, 0, "DRAGON_KILL_NEED"},
    };
    rec().winCntBoss = 42;
    menu()->onClickMenuBoss();
    settle();
    const std::string slot2 = slotPath("CanvasMenuBoss", "MenuBoss", "DragonStone", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rec().ruby = c.ruby;
        rec().bossMax = c.bossMax;
        tapNode(slot2);
        EXPECT_EQ(takeMessage(), tr(c.refusal));
        EXPECT_EQ(rec().ruby, c.ruby);
        EXPECT_EQ(dragonSlot(1), (DragonSlot{0, 0, 0, 0, 0}));
    }

    rec().ruby = 40;
    rec().bossMax = 7;
    tapNode(slot2);
    EXPECT_EQ(takeMessage(), tr("DRAGON_STONE_GET")) << "answered No";
    EXPECT_EQ(rec().ruby, 40);
    EXPECT_EQ(dragonSlot(1).type, 0);

    tapNode(slot2);
    ASSERT_TRUE(messageShowing());
    mgr()->onClickPopupMsgYes();
    EXPECT_EQ(rec().ruby, 0);
    const DragonSlot s = dragonSlot(1);
    const int nick = levels->getBossNickName();
    EXPECT_GE(s.grade, nick);
    EXPECT_LE(s.grade, 7);
    for (float v : {s.power, s.mana, s.critical}) {
        EXPECT_GE(v, int(levels->STONE_MIN[s.grade - 1]));
        EXPECT_LE(v, int(levels->STONE_MAX[s.grade - 1]));
    }
    EXPECT_GT(s.type, 0);
    EXPECT_EQ(dragonSlot(0).type, 0);
    EXPECT_EQ(dragonSlot(2).type, 0);
    EXPECT_EQ(textOf(menu()->dragonSlots[1].grade), std::to_string(s.grade) + tr("GRADE"));
    EXPECT_EQ(textOf(menu()->dragonSlots[1].values),
              tr("MAGIC_POWER") + " : " + std::to_string(int(s.power)) + "%\n" + tr("MANA") + " : " +
                  std::to_string(int(s.mana)) + "%\n" + tr("CRITICAL") + " : " +
                  std::to_string(int(s.critical)) + "%");
    EXPECT_EQ(textOf(menu()->dragonSlots[0].values), "");
    EXPECT_EQ(textOf(menu()->textRuby), "0");

    // Rolling again replaces the stone; the last roll is what the save holds.
    rec().ruby = 80;
    menu()->setBuyStone(1);
    const DragonSlot again = dragonSlot(1);
    EXPECT_EQ(rec().ruby, 40);
    rec() = GameData{};
    data->loadData();
    EXPECT_EQ(dragonSlot(1), again);
    EXPECT_EQ(rec().ruby, 40);
}

// The dragon range label: one grade while the nick rank is 0 or meets the bosses beaten, else a span whose
// top is the bosses beaten, at most 20.
TEST_F(StoneTest, DragonRangeLabel) {
    const std::string g = tr("GRADE");
    rec().winCntBoss = 42;
    const int nick = levels->getBossNickName();
    ASSERT_GT(nick, 1);
    struct Row {
        int wins, bossMax;
        std::string shown;
    };
    const Row rows[] = {
        {0, 0, "1" + g},
        {0, 7, "7" + g},
        {42, 0, std::to_string(nick) + g},
        {42, 7, std::to_string(nick) + g + "~7" + g},
        {42, 25, std::to_string(nick) + g + "~20" + g},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.shown);
        rec().winCntBoss = r.wins;
        rec().bossMax = r.bossMax;
        menu()->refreshPopupWeaponStone();
        EXPECT_EQ(textOf(menu()->textPopupWeaponStoneMax), r.shown);
    }
}

// Soul stones open after more than 200 arena wins and cost 10 points; the refusals carry the numbers in the
// coin colour.
TEST_F(StoneTest, SoulSlotNeedsMoreThan200WinsAndTenPoints) {
    struct Case {
        int wins, points;
        std::string refusal; // empty: offered
    };
    const Case cases[] = {
        {200, 10, withCoinColour("SOUL_STONE_START_MIN", 200)},
        {201, 9, withCoinColour("SOUL_STONE_NEED", 10)},
        {201, 10, ""},
    };
    menu()->onClickMenuArena();
    settle();
    const std::string slot3 = slotPath("CanvasMenuArena", "MenuArena", "SoulStone", 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wins * 100 + c.points);
        rec().winCntArena = c.wins;
        rec().arenaPoint = c.points;
        tapNode(slot3);
        ASSERT_TRUE(messageShowing());
        if (!c.refusal.empty()) {
            EXPECT_EQ(takeMessage(), c.refusal);
            EXPECT_EQ(rec().arenaPoint, c.points);
            EXPECT_EQ(DataManager::getSoulType(2), 0);
            continue;
        }
        EXPECT_EQ(messageText(), tr("SOUL_STONE_GET"));
        mgr()->onClickPopupMsgYes();
        EXPECT_EQ(rec().arenaPoint, 0);
        const int grade = DataManager::getSoulGrade(2);
        EXPECT_GE(grade, std::max(1, levels->getSoulNickName()));
        EXPECT_LE(grade, GameDef::DEF_ARENA_SOUL_MAX);
        for (float v :
             {DataManager::getSoulCoin(2), DataManager::getSoulRuby(2), DataManager::getSoulLv(2)}) {
            EXPECT_GE(v, int(levels->SOUL_MIN[grade - 1]));
            EXPECT_LE(v, int(levels->SOUL_MAX[grade - 1]));
        }
        EXPECT_EQ(textOf(menu()->textPopupArenaSoulStonePoint), "(" + tr("SOUL_POINT") + ":0)");
        EXPECT_EQ(textOf(menu()->soulSlots[2].grade), std::to_string(grade) + tr("GRADE"));
        rec() = GameData{};
        data->loadData();
        EXPECT_EQ(DataManager::getSoulGrade(2), grade) << "stored";
    }
}

// Mana stones are free from displayed level 300 and then wait out their cooldown; both refusals are short
// notices, not message boxes.
TEST_F(StoneTest, ManaSlotFromLevel300AndOncePer20Minutes) {
    menu()->onClickMenuWeapon();
    settle();
    const std::string slot1 = slotPath("CanvasMenuWeapon", "MenuWeapon", "ManaStone", 0);
    rec().ruby = 5;
    rec().lv = 298;
    tapNode(slot1);
    EXPECT_FALSE(messageShowing());
    EXPECT_EQ(noticeText(), I18NManager::Format(tr("MANA_STONE_START_MIN"), {"300"}));
    EXPECT_EQ(DataManager::getManaType(0), 0);
    settle();

    rec().lv = 299;
    tapNode(slot1);
    ASSERT_TRUE(messageShowing());
    EXPECT_EQ(messageText(), tr("MANA_STONE_GET"));
    mgr()->onClickPopupMsgYes();
    const int grade = DataManager::getManaGrade(0);
    EXPECT_GE(grade, 1);
    EXPECT_LE(grade, std::max(1, levels->getManaNickName()));
    EXPECT_GE(DataManager::getManaMana(0), int(levels->MANA_MIN[grade - 1]));
    EXPECT_LE(DataManager::getManaMana(0), int(levels->MANA_MAX[grade - 1]));
    EXPECT_FLOAT_EQ(rec().timeManaStone, LevelManager::MANA_STONE_LIMIT_TIME);
    EXPECT_EQ(rec().ruby, 5) << "no charge";
    EXPECT_EQ(textOf(menu()->manaSlots[0].grade), std::to_string(grade) + tr("GRADE"));
    settle();

    const int type = DataManager::getManaType(0);
    tapNode(slotPath("CanvasMenuWeapon", "MenuWeapon", "ManaStone", 1));
    EXPECT_FALSE(messageShowing());
    EXPECT_EQ(noticeText(), tr("TIME_LIMIT"));
    EXPECT_EQ(DataManager::getManaType(1), 0);
    // A Yes left over from before the cooldown started cannot roll past it.
    menu()->setBuyMana(1);
    EXPECT_EQ(DataManager::getManaType(1), 0);
    EXPECT_EQ(DataManager::getManaType(0), type);
    rec() = GameData{};
    data->loadData();
    EXPECT_EQ(DataManager::getManaGrade(0), grade) << "stored";
    EXPECT_GT(rec().timeManaStone, 0) << "the cooldown is stored too";
}

TEST_F(StoneTest, PictureRangeByGrade) {
    struct Case {
        int grade, lo, hi;
    };
    const Case cases[] = {{1, 1, 6},    {2, 1, 6},    {3, 7, 12},   {9, 7, 12},   {10, 13, 30}, {12, 13, 30},
                          {14, 13, 30}, {15, 31, 36}, {17, 31, 36}, {18, 37, 38}, {20, 37, 38}, {0, 37, 38}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grade);
        int seenLo = 99, seenHi = 0;
        for (int k = 0; k < 400; ++k) {
            const int p = sceneMenu::rollStonePicture(c.grade);
            seenLo = std::min(seenLo, p);
            seenHi = std::max(seenHi, p);
        }
        EXPECT_EQ(seenLo, c.lo);
        EXPECT_EQ(seenHi, c.hi);
    }
}

// A dragon stone's power is a percent on the whole magic power: with no other percent bonus, the total
// grows by exactly that share.
TEST_F(StoneTest, DragonStonePowerRaisesTotalPower) {
    rec().lv = 50;
    const double before = levels->getTotalPower();
    rec().ruby = 40;
    rec().bossMax = 1;
    menu()->setBuyStone(0);
    const float p = DataManager::getStonePower(0);
    ASSERT_GT(p, 0);
    EXPECT_DOUBLE_EQ(levels->getTotalPower(), before + before * p / 100);
}

// The simulated player rolls stones by tapping their slots: with a boss beaten, level 300 and more than
// 200 arena wins it fills the three dragon slots while keeping a reserve, rolls one mana stone (then waits
// for the cooldown) and spends its arena points on soul stones; without stones it rolls none.
TEST_F(StoneTest, SimulatedPlayerRollsStonesThroughTaps) {
    auto setUpRecord = [] {
        rec().lv = 299;
        rec().bossMax = 2;
        rec().ruby = 150;
        rec().winCntArena = 250;
        rec().arenaPoint = 25;
        rec().timeManaStone = 0;
        for (int i = 0; i < 3; ++i) {
            DataManager::setStoneType(i, 0);
            DataManager::setSoulType(i, 0);
            if (i < 2) DataManager::setManaType(i, 0);
        }
        for (int s = 1; s < GameDef::DEF_SKILL_SIZE; ++s) DataManager::instance()->setSkillLv(s, 1);
        menu()->refresh();
    };
    setUpRecord();
    SimPolicy player;
    // Until nothing more is wanted, then long enough for the last answer to be seen.
    for (int t = 0, after = 0; t < 3000 && after < 200; ++t) {
        player.act();
        tick();
        if (!SimPolicy::nextStone()) ++after;
    }
    EXPECT_FALSE(SimPolicy::nextStone().has_value());
    for (int i = 0; i < sceneMenu::DRAGON_SLOTS; ++i) EXPECT_GT(DataManager::getStoneType(i), 0) << i;
    EXPECT_GE(rec().ruby, levels->getRubySpentByRetry(GameDef::GameType_Normal)) << "the reserve is kept";
    EXPECT_LT(rec().ruby, 150 - 3 * 40 + 40) << "no more than the three fills";
    EXPECT_EQ((DataManager::getManaType(0) > 0) + (DataManager::getManaType(1) > 0), 1);
    EXPECT_GT(rec().timeManaStone, 0);
    EXPECT_EQ(rec().arenaPoint, 5);
    EXPECT_EQ(player.stonesRolled(), 3 + 1 + 2);
    EXPECT_EQ(player.upgradesBought(), 0);

    reset();
    openMenu();
    setUpRecord();
    SimPolicy without(false);
    for (int t = 0; t < 1500; ++t) {
        without.act();
        tick();
    }
    EXPECT_EQ(without.stonesRolled(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(DataManager::getStoneType(i), 0) << i;
        EXPECT_EQ(DataManager::getSoulType(i), 0) << i;
    }
    EXPECT_EQ(DataManager::getManaType(0) + DataManager::getManaType(1), 0);
}

} // namespace
