#include "balance/LevelManager.h"
#include "base/CSVReader.h"

#include "core/GameManager.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace {

std::string shippedTable() {
    std::ifstream in(std::string(MV_TEST_SOURCE_DIR) + "/assets/Level/level.csv", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped table with the line of `key` replaced by `replacement` (empty: removed).
std::string withLine(const std::string& key, const std::string& replacement) {
    std::istringstream in(shippedTable());
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.rfind(key + ",", 0) == 0) {
            if (!replacement.empty()) out += replacement + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

int lineOf(const std::string& key) {
    std::istringstream in(shippedTable());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.rfind(key + ",", 0) == 0) return n;
    return -1;
}

TEST(LevelTable, ShippedTableLoadsEveryKeyWithItsType) {
    LevelManager m; // reads "Level/level" from the assets
    ASSERT_FALSE(m.loadError()) << m.loadError()->message;
    // Every row of the asset is a key the game reads, none twice.
    EXPECT_EQ(m.m_data.size(), CSVReader::ReadText(shippedTable()).size());
    EXPECT_GE(m.ENRMY_BOSS_SHOW_CNT, 2);
    EXPECT_GE(m.ARENA_TIME_LIMIT, 1.0f);
    EXPECT_GE(m.BOSS_TIME_LIMIT, 1.0f);
    // The two widened keys hold float precision; the other doubles hold the decimal as written.
    EXPECT_EQ(m.WEPON_UPGRADE_COIN_ADD,
              static_cast<double>(std::stof(m.m_data.at("WEPON_UPGRADE_COIN_ADD"))));
    EXPECT_EQ(m.POWER_ADD, std::stod(m.m_data.at("POWER_ADD")));
    for (double v : m.SKILL_POWER_START) EXPECT_GT(v, 0);
    for (double v : m.SKILL_WEIGHT) EXPECT_GT(v, 0);
}

TEST(LevelTable, ValuesKeepFloatPrecisionOfTheirCell) {
    // Up to 7 significant digits reach the double as written; longer ones are rounded to a float first.
    LevelManager m(withLine("POWER_ADD", "POWER_ADD,1.0123") + "\n");
    ASSERT_FALSE(m.loadError());
    EXPECT_EQ(m.POWER_ADD, 1.0123);
    LevelManager longer(withLine("POWER_ADD", "POWER_ADD,1.123456789"));
    ASSERT_FALSE(longer.loadError());
    EXPECT_EQ(longer.POWER_ADD, 1.1234568);
    LevelManager widened(withLine("WEPON_UPGRADE_COIN_ADD", "WEPON_UPGRADE_COIN_ADD,1.3"));
    ASSERT_FALSE(widened.loadError());
    EXPECT_EQ(widened.WEPON_UPGRADE_COIN_ADD, 1.2999999523162842);
    // Quotes and any line-break form are accepted.
    std::string crlf;
    for (char c : withLine("POWER_START", "\"POWER_START\",\"12\"")) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
    }
    LevelManager quoted(crlf);
    ASSERT_FALSE(quoted.loadError()) << quoted.loadError()->message;
    EXPECT_EQ(quoted.POWER_START, 12);
}

TEST(LevelTable, BrokenTablesStopWithTheKeyAndLine) {
    struct Case {
        const char* what;
        std::string text;
        std::string key;
        int line;
        std::string says;
    };
    const std::string table = shippedTable();
    const Case cases[] = {
        {"missing key", withLine("HERO_LEVEL_ADD", ""), "HERO_LEVEL_ADD", 0, "missing"},
        {"duplicate key", table + "ENRMY_BOSS_SHOW_CNT,12\n", "ENRMY_BOSS_SHOW_CNT",
         static_cast<int>(std::count(table.begin(), table.end(), '\n')) + 1,
         "already given on line " + std::to_string(lineOf("ENRMY_BOSS_SHOW_CNT"))},
        {"float for an integer", withLine("ENRMY_BOSS_SHOW_CNT", "ENRMY_BOSS_SHOW_CNT,10.5"),
         "ENRMY_BOSS_SHOW_CNT", lineOf("ENRMY_BOSS_SHOW_CNT"), "32-bit integer"},
        {"text for a double", withLine("POWER_ADD", "POWER_ADD,fast"), "POWER_ADD", lineOf("POWER_ADD"),
         "\"fast\""},
        {"no value", withLine("SKILL_3_WEIGHT", "SKILL_3_WEIGHT"), "SKILL_3_WEIGHT", lineOf("SKILL_3_WEIGHT"),
         "found \"\""},
        {"integer too big", withLine("RANDOM_RUBY_ADD", "RANDOM_RUBY_ADD,3000000000"), "RANDOM_RUBY_ADD",
         lineOf("RANDOM_RUBY_ADD"), "32-bit integer"},
        {"float overflow", withLine("BOSS_LEVEL_ADD", "BOSS_LEVEL_ADD,1e39"), "BOSS_LEVEL_ADD",
         lineOf("BOSS_LEVEL_ADD"), "32-bit float"},
        {"zero refill time", withLine("ARENA_TIME_LIMIT", "ARENA_TIME_LIMIT,0"), "ARENA_TIME_LIMIT",
         lineOf("ARENA_TIME_LIMIT"), "at least 1"},
        {"refill time below 1", withLine("BOSS_TIME_LIMIT", "BOSS_TIME_LIMIT,0.5"), "BOSS_TIME_LIMIT",
         lineOf("BOSS_TIME_LIMIT"), "at least 1"},
        {"no DATA column", "NAME,VALUE\nPOWER_START,1\n", "DATA", 1, "header"},
        {"empty table", "", "NAME", 1, "header"},
    };
    for (const Case& c : cases) {
        LevelManager m(c.text);
        ASSERT_TRUE(m.loadError()) << c.what;
        EXPECT_EQ(m.loadError()->key, c.key) << c.what;
        EXPECT_EQ(m.loadError()->line, c.line) << c.what;
        EXPECT_NE(m.loadError()->message.find(c.key), std::string::npos)
            << c.what << ": " << m.loadError()->message;
        EXPECT_NE(m.loadError()->message.find(c.says), std::string::npos)
            << c.what << ": " << m.loadError()->message;
        if (c.line > 0) {
            EXPECT_NE(m.loadError()->message.find("line " + std::to_string(c.line)), std::string::npos)
                << c.what;
        }
    }
}

TEST(LevelTable, MissingAssetIsAnError) {
    engine::setAssetRootsForTests({std::string(MV_TEST_BINARY_DIR) + "/no-such-assets"});
    LevelManager m;
    engine::setAssetRootsForTests({});
    ASSERT_TRUE(m.loadError());
    EXPECT_NE(m.loadError()->message.find("Level/level"), std::string::npos);
}

TEST(LevelTable, FixedTables) {
    LevelManager m(shippedTable());
    EXPECT_EQ(m.ITEM_LEVEL_MAX, (std::array<int32_t, 10>{0, 0, 0, 0, 10, 10, 0, 0, 10, 0}));
    EXPECT_EQ(m.DRAGON_ITEM_LEVEL_MAX, (std::array<int32_t, 5>{50, 50, 10, 70, 70}));
    // Stone tier 18 ends at 43 while tier 19 starts at 42; mana ranges beyond tier 10 stay empty.
    EXPECT_EQ(m.STONE_MAX[17], 43.0f);
    EXPECT_EQ(m.STONE_MIN[18], 42.0f);
    EXPECT_EQ(m.MANA_MAX[9], 31.0f);
    EXPECT_EQ(m.MANA_MIN[10], 0.0f);
    // Mana nick tiers are computed from the mana stone level constants.
    EXPECT_EQ(m.MANA_NICK_MIN[1], 300);
    EXPECT_EQ(m.MANA_NICK_MAX[9], 2100);
    EXPECT_EQ(m.SOUL_NICK_MAX[9], 10000);
}

// A steady player who plays every stage once, levels up from kills and spends every coin on the cheaper of
// the first skill's upgrade and the weapon. Rubies come from the boss treasures at their lowest roll; the
// first 40 open the second skill. A stone player then buys dragon stones: the dragon fights open at their
// recommended level, the first is won at once and one more every kStagesPerDragonWin stages (the simulated
// player's pace: a dragon win every fifty minutes at 900 stages an hour), and every 40 rubies fill an empty
// slot or reroll the weakest stone while a better grade is possible. The first stone is what makes every
// percent bonus count.
struct SteadyPlayer {
    static constexpr int kStagesPerDragonWin = 750;
    const LevelManager& m;
    GameData& d;
    bool buysStones = true;
    double expCur = 0, coins = 0, rubies = 0;
    int firstLevelUpStage = -1, firstStoneStage = -1, dragonOpenStage = -1;

    bool isBossStage(int s) const { return s >= 1 && (s + 1) % m.ENRMY_BOSS_SHOW_CNT == 0; }
    void play(int s) {
        const double kKillCap = 0.023f;
        const bool boss = isBossStage(s);
        d.expMax = m.getNextExp(d.lv);
        for (int u = 0; u < 10 + (boss ? 1 : 0); ++u) {
            expCur += std::min(m.getExpByStage(s), d.expMax * kKillCap);
            coins += m.getCoinByStage(s);
            if (expCur >= d.expMax) {
                ++d.lv;
                expCur = 0;
                d.expMax = m.getNextExp(d.lv);
                if (firstLevelUpStage < 0) firstLevelUpStage = s;
            }
        }
        if (boss) coins += m.getCoinByTreasure(s), rubies += LevelManager::RUBY_GET_MIN;
        for (;;) {
            const double skillPrice = m.getSkillUpgradePrice(0, d.lvSkill[0]);
            const double weaponPrice =
                d.lvWeapon < GameDef::DEF_WEAPON_SIZE ? m.getWeaponUpgradeNeedCoinByLv(d.lvWeapon) : HUGE_VAL;
            if (std::min(skillPrice, weaponPrice) > coins) break;
            if (skillPrice <= weaponPrice)
                coins -= skillPrice, ++d.lvSkill[0];
            else
                coins -= weaponPrice, ++d.lvWeapon;
        }
        if (d.lvSkill[1] == 0 && rubies >= m.getSkillOpenPrice(1))
            rubies -= m.getSkillOpenPrice(1), d.lvSkill[1] = 1;
        if (d.lvSkill[1] > 0 && buysStones) buyStones(s);
    }
    void buyStones(int s) {
        if (dragonOpenStage < 0 && d.lv >= m.BOSS_LEVEL_LIMIT) dragonOpenStage = s;
        if (dragonOpenStage < 0) return;
        d.bossMax = d.winCntBoss = 1 + (s - dragonOpenStage) / kStagesPerDragonWin;
        while (rubies >= LevelManager::STONE_GET_PRICE) {
            const int lo = std::max(1, m.getBossNickName());
            const int hi = std::min(std::max(d.bossMax, lo), GameDef::DEF_BOSS_SIZE);
            int slot = 0;
            for (int i = 1; i < 3; ++i)
                if (DataManager::getStonePower(i) < DataManager::getStonePower(slot)) slot = i;
            if (DataManager::getStoneType(slot) > 0 && DataManager::getStoneGrade(slot) >= hi) return;
            const int g = LevelManager::getStoneTypeByAddRate(lo, hi, 1.3f);
            auto roll = [&] {
                return float(GameManager::range(int(m.STONE_MIN[g - 1]), int(m.STONE_MAX[g - 1])));
            };
            DataManager::setStoneType(slot, 1);
            DataManager::setStoneGrade(slot, g);
            DataManager::setStonePower(slot, roll());
            DataManager::setStoneMana(slot, roll());
            DataManager::setStoneCritical(slot, roll());
            rubies -= LevelManager::STONE_GET_PRICE;
            if (firstStoneStage < 0) firstStoneStage = s;
        }
    }
};

// A new record with the shipped table, and the steady player on it.
struct SteadyRun {
    static bool newRecord() {
        if (!DataManager::setCur(GameData())) return false;
        DataManager::initGameData();
        engine::Random::seed(5);
        return true;
    }
    DataManager data;
    bool recordSet = newRecord(); // before the player, who keeps the current record
    LevelManager m{shippedTable()};
    SteadyPlayer player{m, DataManager::cur()};
};

// The steady stone player must stay challenged but never stuck, and the stones must not turn the game into a
// stroll: the staff's percent bonus (up to 3100 %) counts from the first stone on, and the hit points are
// matched to it.
TEST(LevelTable, PacingOfASteadyPlayerOverTwentyThousandStages) {
    SteadyRun run;
    ASSERT_TRUE(run.recordSet);
    ASSERT_FALSE(run.m.loadError());
    LevelManager& m = run.m;
    SteadyPlayer& player = run.player;

    double midSum = 0, lateSum = 0, worstRatio = 0, worstManaShortfall = 0, easiestRatio = HUGE_VAL;
    int midCount = 0, lateCount = 0, easiestStage = -1;
    for (int s = 0; s <= 20000; ++s) {
        const bool boss = player.isBossStage(s);
        const double hp = m.getEnermyNorHP(s);
        const double damage = m.getMissileDamage(GameDef::MissileType_01);
        const double mana = m.getManaTotal(), cost = m.getMPBySkill(0);
        ASSERT_TRUE(std::isfinite(hp) && hp > 0) << "stage " << s;
        ASSERT_TRUE(std::isfinite(damage) && damage > 0) << "stage " << s;
        ASSERT_TRUE(std::isfinite(mana) && std::isfinite(cost) && cost > 0) << "stage " << s;
        ASSERT_TRUE(std::isfinite(m.getCoinByTreasure(s))) << "stage " << s;

        const double ratio = hp / damage; // shots per unit
        if (s == 0) {
            EXPECT_LE(ratio, 2.0) << "stage 1 should fall to one or two shots per unit";
        }
        if (s >= 10000 && s < 11000) midSum += ratio, ++midCount;
        if (s >= 15000) lateSum += ratio, ++lateCount;
        worstRatio = std::max(worstRatio, ratio);
        if (s >= 100 && ratio < easiestRatio) easiestRatio = ratio, easiestStage = s;
        const double shotsNeeded =
            10 * std::ceil(ratio) + (boss ? LevelManager::ENRMY_BOSS_HP_RATE * ratio : 0);
        // A stage starts with full mana and may be refilled once.
        worstManaShortfall = std::max(worstManaShortfall, shotsNeeded / (2 * mana / cost));
        player.play(s);
    }
    EXPECT_GE(player.firstLevelUpStage, 0);
    EXPECT_LE(player.firstLevelUpStage, 5) << "the first level-up should come within the first stages";
    EXPECT_GE(player.firstStoneStage, 0);
    EXPECT_LE(player.firstStoneStage, 300)
        << "the first dragon stone should be within reach in the first hour";
    EXPECT_LE(worstRatio, 12.0) << "a stage in 0..20000 asks too many shots per unit: progress stalls";
    // A tenth of a unit per shot of the weakest skill is a field cleared by every area shot.
    EXPECT_GE(easiestRatio, 0.1) << "stage " << easiestStage << ": the stone bonuses outrun the hit points";
    EXPECT_GT(lateSum / lateCount, midSum / midCount) << "hit points should slowly outgrow the player";
    EXPECT_LE(worstManaShortfall, 1.0) << "a stage needs more mana than a full bar and one refill";
}

// A player who never buys a stone is not walled in the first thousand stages (about an hour): no unit needs
// more than three shots of the first skill. After that the hit points, matched to the staff's percent bonus
// that only a stone unlocks, leave him behind.
TEST(LevelTable, StonelessPlayerKeepsUpForTheFirstThousandStages) {
    SteadyRun run;
    ASSERT_TRUE(run.recordSet);
    ASSERT_FALSE(run.m.loadError());
    run.player.buysStones = false;
    double worstRatio = 0;
    for (int s = 0; s <= 1000; ++s) {
        worstRatio =
            std::max(worstRatio, run.m.getEnermyNorHP(s) / run.m.getMissileDamage(GameDef::MissileType_01));
        run.player.play(s);
    }
    EXPECT_LE(worstRatio, 3.0) << "a player without stones is walled within the first thousand stages";
    EXPECT_EQ(run.m.getTotalPower(), run.m.getPowerByLv(DataManager::cur().lv) +
                                         run.m.getWeaponPowerByLv(DataManager::cur().lvWeapon))
        << "no percent bonus should count without a stone";
}

// Every amount of the game stays an ordinary number far beyond what anyone plays: hit points (a boss has
// five times a unit's), coins (a treasure is thirty stages' worth, and gold bonuses add to it), experience,
// and the steady player's power, mana and next level there. Nothing may lean on the saturation at the top.
TEST(LevelTable, CurvesStayInsideTheNumberRangeFarBeyondPlay) {
    SteadyRun run;
    ASSERT_TRUE(run.recordSet);
    ASSERT_FALSE(run.m.loadError());
    LevelManager& m = run.m;
    SteadyPlayer& player = run.player;
    const int kFarStage = 150000;
    // Headroom for the gold, experience and power bonuses of a long-played record (a factor of 1000).
    const double kRoom = std::numeric_limits<double>::max() / 1000;
    for (int s = 0; s <= kFarStage; ++s) {
        ASSERT_LT(m.getEnermyNorHP(s) * LevelManager::ENRMY_BOSS_HP_RATE, kRoom) << "stage " << s;
        ASSERT_LT(m.getCoinByTreasure(s), kRoom) << "stage " << s;
        ASSERT_LT(m.getExpByStage(s), kRoom) << "stage " << s;
        player.play(s);
    }
    GameData& d = DataManager::cur();
    EXPECT_LT(m.getNextExp(d.lv), kRoom) << "level " << d.lv;
    EXPECT_LT(m.getTotalPower(), kRoom) << "level " << d.lv;
    EXPECT_LT(m.getManaTotal(), kRoom) << "level " << d.lv;
}

// The second skill is the first big choice of a new player: the treasures of the first sixty stages (a
// quarter hour of play) pay for it at their lowest roll, without counting random drops or achievements.
TEST(LevelTable, SecondSkillAffordableInTheFirstQuarterHour) {
    DataManager data;
    ASSERT_TRUE(DataManager::setCur(GameData()));
    LevelManager m(shippedTable());
    const int stages = 60;
    const double rubies = (stages / m.ENRMY_BOSS_SHOW_CNT) * LevelManager::RUBY_GET_MIN;
    EXPECT_GE(rubies, m.getSkillOpenPrice(1));
}

} // namespace

namespace {

// Damaged tables (bytes flipped, cut short) either load or stop with a message naming the key.
TEST(LevelTable, DamagedTablesNeverLoadHalfway) {
    const std::string table = shippedTable();
    std::mt19937 rng(21);
    const char noise[] = {',', '"', '\\', '\r', '\n', 'x', '.', '-', 'e', '9', '\0'};
    for (int n = 0; n < 400; ++n) {
        std::string text = table;
        for (int k = 0; k < 1 + static_cast<int>(rng() % 4); ++k)
            text[rng() % text.size()] = noise[rng() % sizeof noise];
        if (n % 5 == 0) text.resize(rng() % text.size());
        LevelManager m(text);
        if (m.loadError()) {
            EXPECT_NE(m.loadError()->message.find(m.loadError()->key), std::string::npos)
                << m.loadError()->message;
        }
    }
}

} // namespace
