#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/GameDef.h"

// What the four mode entry popups share: their text lines and the fade into a battle.
namespace ModeEntry {

// "Stage : " and the level as the player counts it (from 1).
std::string stageLine(int shown);
// The try limit of a mode: `base`, doubled once the doubled limit has been bought.
int tryLimit(int base);
// The limit line of the boss and arena popups: the recommended level while the player is below it,
// else the tries left out of the limit.
std::string limitLine(int lv, int levelLimit, int tries, int limit);
// "Wins : " and the count.
std::string winLine(int wins);

// Fades into a battle: `mid` makes the state changes at the dark point (mode, stage, closing the popup,
// switching panels); at the end the mode's music and the start effect play, then `end` if given.
void fadeIntoBattle(std::function<void()> mid, std::string_view music, std::function<void()> end = {});
// The mode's state at the dark point of the fade, then the first stage and the battle panel.
void beginBattle(GameDef::GameType gameType, GameDef::GameMode gameMode);

} // namespace ModeEntry
