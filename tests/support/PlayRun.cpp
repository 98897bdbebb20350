/*
 * Runs one scripted play-through from a reset process and boils its end state down to lines of
 * text that two runs can compare. play() stores the starting record, opens the first scene and
 * then drives a Player tick by tick, firing the reload and the scripted actions before the tick
 * they name. The summary reads live nodes and the game's statics, so it has to be taken before the
 * closing reset. A setup error skips the ticks, yet the log is still handed back and the process
 * still reset.
 */
#include "tests/support/PlayRun.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "core/GameStart.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "data/save/SaveText.h"
#include "engine/core/Clock.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "tests/support/GameReset.h"
#include "tests/support/Player.h"

namespace {

// Whole numbers without a fraction, others with as many digits as the value needs.
std::string number(double v) {
    std::ostringstream out;
    // Below 1e15 a whole double converts to long long exactly, so 2500000 prints in full and not
    // as the stream's default 2.5e+06. Infinity and NaN fail the first test and never reach the
    // cast. The 17 digits of the other branch are enough to tell two different doubles apart.
    if (std::isfinite(v) && std::floor(v) == v && std::fabs(v) < 1e15)
        out << static_cast<long long>(v);
    else
        out.precision(17), out << v;
    return out.str();
}

bool shown(const engine::Handle<engine::Node>& node) {
    const engine::Node* n = node.get();
    return n && n->activeInHierarchy();
}

// Popups live on the screen canvases between the backdrop (10) and the shared message box (20): every
// child shown there, except the backdrop itself.
std::vector<std::string> openPopups(const engine::Node* backdrop) {
    std::vector<std::string> names;
    for (const engine::Canvas* canvas : engine::Canvas::all()) {
        const engine::Node* node = canvas->node();
        if (!node || !node->activeInHierarchy() || canvas->mode != engine::Canvas::Mode::Screen) continue;
        if (canvas->sortingOrder < 10 || canvas->sortingOrder > 20) continue;
        for (std::size_t i = 0; i < node->childCount(); ++i) {
            const engine::Node* child = node->child(i);
            if (child != backdrop && child->activeInHierarchy()) names.push_back(child->name());
        }
    }
    // Sorted so that the summary does not depend on the order in which canvases and children are
    // listed.
    std::sort(names.begin(), names.end());
    return names;
}

// Before the record is loaded there is nothing to save, and the start's own load is still to come.
void saveAndReload(engine::ScopedTestPrefs& prefs) {
    if (!DataManager::hasCur()) return;
    // The save has to be in the store before it is reopened, and the catch-up follows the load it
    // completes, so these steps cannot trade places.
    DataManager::saveData(true);
    prefs.reopen();
    if (DataManager* data = DataManager::instance()) data->loadData();
    GameManager::catchUpAfterLoad();
}

} // namespace

std::string summarizeGame() {
    std::ostringstream out;
    out << "scene " << (Scenes::currentScene() ? Scenes::currentSceneName() : std::string("none")) << "\n";

    sceneManager* scenes = engine::findFirstLive<sceneManager>();
    const char* panel = "none";
    if (scenes && shown(scenes->panelGame))
        panel = "battle";
    else if (scenes && shown(scenes->panelMenu))
        panel = "menu";
    out << "panel " << panel << "\n";

    FadeManager* fade = engine::findFirstLive<FadeManager>();
    const engine::Node* backdrop = fade ? fade->panelDarkBack.get() : nullptr;
    const std::vector<std::string> popups = openPopups(backdrop);
    out << "popups";
    if (popups.empty()) out << " none";
    for (const std::string& name : popups) out << " " << name;
    out << "\n";
    out << "backdrop " << (backdrop && backdrop->activeInHierarchy() ? "on" : "off") << " (count "
        << GameManager::popupCnt << ")\n";

    if (DataManager::hasCur()) {
        const GameData& r = DataManager::cur();
        out << "stage " << r.stageCur << " (best " << r.stageMax << ")\n";
        out << "coins " << number(r.coin) << "\n";
        out << "rubies " << number(r.ruby) << "\n";
        out << "level " << r.lv << "\n";
        out << "kills " << number(r.achievementKillEnermyCnt) << " (bosses "
            << number(r.achievementKillBossCnt) << ")\n";
    } else {
        out << "record none\n";
    }

    // The battle: its state and mode today; the battle's own figures (wave, units alive, boss HP) join
    // here as the battle is built.
    const bool playing = GameManager::currentGameState == GameManager::GameState::Playing;
    out << "battle " << (playing ? "playing" : "off") << " (type " << int(GameManager::gameType) << ", mode "
        << int(GameManager::gameMode) << ")\n";
    return out.str();
}

PlayOutcome play(const PlayScript& script) {
    PlayOutcome outcome;
    resetGameProcess(script.seed);
    {
        // Both guards live in this inner block so that they are gone before the final reset runs.
        engine::LogCapture log;
        engine::ScopedTestPrefs prefs;
        // Worked out afresh on each call, so the date moves with the run: 2 seconds of game time
        // add 20,000,000 ticks of 100 ns.
        engine::setUtcClockForTests([] {
            return kPlayStartTicks +
                   static_cast<std::int64_t>(engine::Time::realtimeSinceStartup() * engine::kTicksPerSecond);
        });

        std::string error;
        auto input = engine::parseInputScript(script.input, "input", error);
        if (!input) outcome.error = error;
        // The record must be stored before the first scene starts. Each setup step runs only while
        // no error is set, so the first failure is the one reported.
        if (script.record && outcome.error.empty() &&
            !prefs.store().setString("GameData", encodeSaveText(*script.record)))
            outcome.error = "the starting record could not be stored";
        if (outcome.error.empty() && !startFirstScene()) outcome.error = "the game did not start";

        if (outcome.error.empty()) {
            Player player;
            player.setScript(std::move(*input));
            // With 300 ticks this runs ticks 0 to 299, so an action or a reload set for tick 300
            // never happens.
            while (player.ticks() < script.ticks) {
                const std::int64_t now = player.ticks();
                if (script.saveAndReloadAt == now) saveAndReload(prefs);
                // The whole list is scanned on each tick, so it needs no sorting; actions that
                // share a tick run in list order, after a reload due then.
                for (const auto& [at, action] : script.actions)
                    if (at == now && action) action();
                player.tick();
            }
            // Taken before atEnd, so nothing that callback does can change it.
            outcome.summary = summarizeGame();
            if (script.atEnd) script.atEnd();
        }
        outcome.log = log.lines();
    }
    resetGameProcess();
    return outcome;
}
