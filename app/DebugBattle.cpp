/*
 * Turns the debug flag into a single battle start. The flag's value becomes a DebugBattle, which
 * is handed to a behaviour on a node of its own. That behaviour polls every tick, and once the
 * menu is up with no fade running it starts a fade whose first callback writes the level, type and
 * mode into the game's shared state and starts the battle.
 */
#include "app/DebugBattle.h"

#include <charconv>

#include "core/FadeManager.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

namespace {

// Waits on its own root node until the menu panel shows, enters the battle, and goes.
class DebugBattleEntry : public engine::Behaviour {
public:
    DebugBattle battle;

    void tick() override {
        if (Scenes::currentSceneName() != "sceneGame") return;
        sceneManager* mgr = sceneManager::instance();
        FadeManager* fade = FadeManager::instance();
        engine::Node* menu = mgr ? mgr->panelMenu.get() : nullptr;
        if (!menu || !menu->activeSelf() || !fade || fade->isFading()) return;
        // The fade's callback can run after the node is destroyed below, so it captures a copy of
        // the battle and not this component.
        const DebugBattle b = battle;
        fade->setFadeIn(
            FadeManager::timeFade,
            [b] {
                GameData& cur = DataManager::cur();
                if (b.level >= 0) {
                    if (b.type == GameDef::GameType_Arena) cur.arenaCur = b.level;
                    if (b.type == GameDef::GameType_Boss) cur.bossCur = b.level;
                    if (b.type == GameDef::GameType_Hero) cur.heroCur = b.level;
                    if (b.type == GameDef::GameType_Normal) cur.stageCur = b.level;
                }
                // Type and mode are set before gameStart() and gotoGame(), so both run with the
                // chosen battle in place.
                GameManager::gameType = b.type;
                GameManager::gameMode = GameDef::GameMode_Normal;
                if (GameManager* gm = GameManager::instance()) gm->gameStart();
                if (sceneManager* m = sceneManager::instance()) m->gotoGame();
            },
            [] { callHook(gameHooks().startEffect); });
        engine::destroy(node());
    }
};

std::optional<GameDef::GameType> parseType(std::string_view s) {
    if (s == "normal") return GameDef::GameType_Normal;
    if (s == "arena") return GameDef::GameType_Arena;
    if (s == "boss") return GameDef::GameType_Boss;
    if (s == "hero") return GameDef::GameType_Hero;
    return std::nullopt;
}

} // namespace

// Takes the first occurrence only. An absent flag and a bad value both give nullopt, and error is
// not cleared here, so the caller must pass it in empty to tell them apart.
std::optional<DebugBattle> takeDebugBattleFlag(std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--debug-battle") continue;
        if (i + 1 >= args.size()) {
            error = "--debug-battle needs a mode: normal, arena, boss or hero, optionally :LEVEL";
            return std::nullopt;
        }
        // Copied because the erase below moves or destroys this element.
        const std::string value = args[i + 1];
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i) + 2);
        const size_t colon = value.find(':');
        DebugBattle b;
        // "boss:12" splits at 4 into "boss" and "12"; without a colon, npos makes substr keep the
        // whole value.
        auto type = parseType(std::string_view(value).substr(0, colon));
        if (!type) {
            error = "--debug-battle: unknown mode \"" + value + "\" (normal, arena, boss or hero)";
            return std::nullopt;
        }
        b.type = *type;
        if (colon != std::string::npos) {
            const std::string_view n = std::string_view(value).substr(colon + 1);
            int level = -1;
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), level);
            // An empty level or an overflow fails in from_chars, and "3x" stops before the end.
            if (ec != std::errc() || end != n.data() + n.size() || level < 0 || level > 100000) {
                error = "--debug-battle: the level after ':' must be a whole number from 0 to 100000";
                return std::nullopt;
            }
            b.level = level;
        }
        return b;
    }
    return std::nullopt;
}

void scheduleDebugBattle(const DebugBattle& battle) {
    engine::Node* n = engine::Node::create("DebugBattleEntry");
    n->addComponent<DebugBattleEntry>()->battle = battle;
}
