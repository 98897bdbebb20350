// Play-throughs driven by input scripts (the --input format) through the real screens.
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "MenuFixture.h"
#include "app/StartGame.h"
#include "balance/LevelManager.h"
#include "engine/core/App.h"
#include "engine/core/DataDir.h"
#include "engine/platform/Backend.h"
#include "menu/MenuText.h"

namespace {

// Runs a script from the current tick. Lines are "<tick> <event> [args]" as in --input files, ticks
// counted from the start of the script; "tap @PATH" taps the centre of the node at PATH (from the main
// scene's root) as it stands on screen when the tap is due, and "<tick> end" only marks how long to run.
class MenuScriptTest : public MenuTest {
protected:
    void runScript(std::string_view script) {
        std::multimap<int64_t, std::string> lines;
        std::istringstream in{std::string(script)};
        std::string line;
        int64_t last = 0;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            int64_t at = 0;
            if (!(words >> at)) continue;
            lines.emplace(at, line);
            last = std::max(last, at);
        }
        for (int64_t t = 0; t <= last; ++t) {
            for (const engine::InputEvent& e : m_next) engine::Input::queue(e);
            m_next.clear();
            auto [from, to] = lines.equal_range(t);
            for (auto it = from; it != to; ++it) queueLine(it->second);
            tick();
        }
    }

private:
    // Events due on the next tick (the release of a tap).
    std::vector<engine::InputEvent> m_next;

    void queueLine(const std::string& line) {
        std::istringstream words(line);
        int64_t at = 0;
        std::string verb, target;
        words >> at >> verb >> target;
        if (verb == "end") return;
        std::string events = "0" + line.substr(line.find(verb) - 1);
        if (verb == "tap" && !target.empty() && target[0] == '@') {
            engine::Node* n = engine::findNode("sceneGame/" + target.substr(1));
            ASSERT_NE(n, nullptr) << line;
            const std::optional<engine::Point2> p = centreOf(n);
            ASSERT_TRUE(p) << line << ": not on screen";
            std::ostringstream resolved;
            resolved << "0 tap " << p->x << " " << p->y;
            events = resolved.str();
        }
        std::string error;
        auto parsed = engine::parseInputScript(events, "script", error);
        ASSERT_TRUE(parsed) << line << ": " << error;
        for (const engine::ScriptedInput& e : *parsed) {
            if (e.tick == 0)
                engine::Input::queue(e.event);
            else
                m_next.push_back(e.event);
        }
    }
};

// Start, the dungeon popup, a battle, back on the menu, a staff grade bought: the next battle's missiles hit
// harder.
TEST_F(MenuScriptTest, DungeonBattleThenAStaffUpgradeMakesTheNextMissilesStronger) {
    openMenu();
    LevelManager* levels = LevelManager::instance();
    rec().coin = 100000;
    rec().ruby = 1000;
    const double damageBefore = levels->getMissileDamage(0);

    runScript(R"(
        0 tap @CanvasPanels/PanelMenu/MenuContent/Modes/ButtonDugeon
        30 tap @CanvasMenuDugeon/MenuDugeon/Panel/ButtonStart
        100 end
    )");
    EXPECT_TRUE(mgr()->panelGame->activeSelf());
    EXPECT_EQ(GameManager::gameType, GameDef::GameType_Normal);

    // Seam: the battle returns to the menu by itself once the stage flow is merged; until then it is sent.
    mgr()->gotoMenu();
    tick();
    ASSERT_TRUE(mgr()->panelMenu->activeSelf());

    const double coinBefore = rec().coin;
    runScript(R"(
        0 tap @CanvasPanels/PanelMenu/MenuContent/Tiles/ButtonWeapon
        30 tap @CanvasMenuWeapon/MenuWeapon/Panel/ButtonUpgrade
        40 tap @CanvasMenuWeapon/MenuWeapon/Panel/ButtonClose
        60 end
    )");
    EXPECT_EQ(rec().lvWeapon, 1);
    EXPECT_LT(rec().coin, coinBefore);
    EXPECT_FALSE(menu()->menuWeapon->activeSelf());
    EXPECT_GT(levels->getMissileDamage(0), damageBefore);

    runScript(R"(
        0 tap @CanvasPanels/PanelMenu/MenuContent/Modes/ButtonDugeon
        30 tap @CanvasMenuDugeon/MenuDugeon/Panel/ButtonStart
        100 end
    )");
    EXPECT_TRUE(mgr()->panelGame->activeSelf());
}

// A boss try is spent from the popup, and the popup shows the refill counting down afterwards.
TEST_F(MenuScriptTest, BossTrySpentAndItsCoolDownShown) {
    openMenu();
    rec().tryCntBoss = 2;
    rec().timeBoss = 0;
    runScript(R"(
        0 tap @CanvasPanels/PanelMenu/MenuContent/Modes/ButtonBoss
        30 tap @CanvasMenuBoss/MenuBoss/Panel/ButtonStart
        31 tap @CanvasMenuBoss/MenuBoss/Panel/ButtonStart
        100 end
    )");
    EXPECT_EQ(rec().tryCntBoss, 1);
    EXPECT_TRUE(mgr()->panelGame->activeSelf());
    mgr()->gotoMenu();
    runScript(R"(
        0 tap @CanvasPanels/PanelMenu/MenuContent/Modes/ButtonBoss
        30 end
    )");
    EXPECT_EQ(textOf(menu()->m_boss->textPopupBossTime), MenuText::bracketedMinutes(rec().timeBoss));
    EXPECT_NE(textOf(menu()->m_boss->textPopupBossTime), "");
}

// The program itself: Back on the bare menu asks to quit, Back again answers Yes and the game ends.
TEST(MenuProgramTest, BackTwiceOnTheBareMenuQuitsTheGame) {
    engine::TempDir data;
    const std::filesystem::path script = data.path() / "back.txt";
    {
        std::ofstream out(script);
        for (int t = 0; t < 1200; t += 10) out << t << " back\n";
    }
    engine::AppOptions options;
    options.headless = true;
    options.frames = 1200;
    options.dataDir = data.path().string();
    options.inputFile = script.string();
    auto backend = engine::createBackend(true);
    engine::App app(options, *backend);
    ASSERT_FALSE(app.init());
    ASSERT_EQ(startGame(app), 0);
    EXPECT_EQ(app.run(), 0);
    EXPECT_LT(app.ticksRun(), 1200) << "the game quit before its frame budget";
    EXPECT_GT(app.ticksRun(), 20) << "not before the menu was up";
}

} // namespace
