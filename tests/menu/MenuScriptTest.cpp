// Play-throughs driven by input scripts (the --input format) through the real screens.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "MenuFixture.h"
#include "app/StartGame.h"
#include "balance/LevelManager.h"
#include "battle/actors/UnitObject.h"
#include "battle/flow/UnitManager.h"
#include "engine/core/App.h"
#include "engine/core/DataDir.h"
#include "engine/platform/Backend.h"
#include "engine/ui/EventSystem.h"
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

    // Back to the menu through the battle's pause.
    void leaveBattle() {
        tapNode("CanvasBattle/PanelGame/ButtonPause");
        tick(20);
        tapNode("CanvasBattle/PanelGame/CanvasBattlePopups/PopupPause/Panel/ButtonLeave");
        settle();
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

// Fires at the field's units by tapping where they stand until `done`, for at most `ticks`. The first
// unit is made too tough to fall for its first three hits, which measure the plain damage of a shot (the
// smallest, so a critical hit does not count); then it falls to the next one. Returns that damage, 0 when
// it was never hit three times.
double shootUnitsUntil(Player& player, const std::function<bool()>& done, int ticks) {
    constexpr double kTough = 1e12;
    engine::Handle<UnitObject> probe;
    double lastHp = 0, smallest = 0;
    int hits = 0;
    bool probed = false;
    for (int i = 0; i < ticks && !done(); i += 2) {
        UnitManager* units = UnitManager::instance();
        UnitObject* target = nullptr;
        if (units)
            for (const auto& h : units->m_arrUnitList)
                if (UnitObject* u = h.get(); u && !u->isDead()) {
                    target = u;
                    break;
                }
        if (!probed && target) {
            probed = true;
            probe = target;
            target->m_maxHP = target->m_curHP = lastHp = kTough;
        }
        if (target && i % 14 == 0) {
            const engine::Vec3 at = target->node()->position();
            const engine::Point2 screen = engine::EventSystem::camera().worldToScreen({at.x, at.y});
            player.tap(screen.x, screen.y);
        } else {
            player.tick(2);
        }
        if (UnitObject* p = probe.get(); p && hits < 3 && p->m_curHP < lastHp) {
            const double drop = lastHp - p->m_curHP;
            if (smallest == 0 || drop < smallest) smallest = drop;
            lastHp = p->m_curHP;
            if (++hits == 3) p->m_curHP = 1;
        }
    }
    return hits == 3 ? smallest : 0;
}

// The whole loop of the game through its screens: the dungeon popup, stage 1 fought to its end, back on
// the menu, a staff grade bought, and the next battle's missiles take more HP per hit.
TEST_F(MenuScriptTest, StageOnePlayedThenAStaffUpgradeMakesTheNextBattlesMissilesStronger) {
    openMenu();
    rec().lv = 1; // past the teacher, so every shot is the player's
    rec().coin = 100000;
    rec().ruby = 1000;
    DataManager::saveData(true);

    tapNode("CanvasPanels/PanelMenu/MenuContent/Modes/ButtonDugeon");
    tick(20);
    tapNode("CanvasMenuDugeon/MenuDugeon/Panel/ButtonStart");
    settle();
    ASSERT_TRUE(mgr()->panelGame->activeSelf());
    ASSERT_EQ(rec().stageCur, 0);
    const double firstHit = shootUnitsUntil(
        m_player, [] { return DataManager::cur().stageCur >= 1; }, 60 * 240);
    ASSERT_EQ(rec().stageCur, 1) << "stage 1 was cleared and the next one began";
    EXPECT_GT(rec().achievementKillEnermyCnt, 0);
    EXPECT_GT(firstHit, 0);
    settle();

    leaveBattle();
    ASSERT_TRUE(mgr()->panelMenu->activeSelf());

    const double coinBefore = rec().coin;
    tapNode("CanvasPanels/PanelMenu/MenuContent/Tiles/ButtonWeapon");
    tick(20);
    tapNode("CanvasMenuWeapon/MenuWeapon/Panel/ButtonUpgrade");
    tapNode("CanvasMenuWeapon/MenuWeapon/Panel/ButtonClose");
    EXPECT_EQ(rec().lvWeapon, 1);
    EXPECT_LT(rec().coin, coinBefore);

    tapNode("CanvasPanels/PanelMenu/MenuContent/Modes/ButtonDugeon");
    tick(20);
    tapNode("CanvasMenuDugeon/MenuDugeon/Panel/ButtonStart");
    settle();
    ASSERT_TRUE(mgr()->panelGame->activeSelf());
    const int kills = rec().achievementKillEnermyCnt;
    const double secondHit = shootUnitsUntil(
        m_player, [kills] { return DataManager::cur().achievementKillEnermyCnt >= kills + 3; }, 60 * 120);
    EXPECT_GT(secondHit, firstHit) << "the stronger staff's missiles take more per hit";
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
    leaveBattle();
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
