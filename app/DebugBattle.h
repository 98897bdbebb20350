#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/GameDef.h"

// A debug and test entry into a battle without the menu's mode popups: "--debug-battle MODE[:LEVEL]"
// (MODE normal, arena, boss or hero; LEVEL the 0-based stage, arena, boss or hero level to start at).
// Once the main scene shows the menu, it enters the battle through the same path as the menu's start
// buttons (game type and mode, then the fade whose dark point starts the game and shows the battle).
struct DebugBattle {
    GameDef::GameType type = GameDef::GameType_Normal;
    int level = -1; // -1 keeps the record's level
};

// Takes "--debug-battle X" out of args. Nullopt when absent; `error` is set when the value is bad.
std::optional<DebugBattle> takeDebugBattleFlag(std::vector<std::string>& args, std::string& error);
// Starts waiting for the menu, then enters the battle once.
void scheduleDebugBattle(const DebugBattle& battle);
