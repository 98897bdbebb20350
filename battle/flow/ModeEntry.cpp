/*
 * Builds the popups' text lines and runs the switch into a battle. fadeIntoBattle hands its two
 * callbacks to the fade, or runs them at once in the same order when there is none.
 */
#include "battle/flow/ModeEntry.h"

#include "audio/SoundManager.h"
#include "battle/flow/UnitManager.h"
#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "data/DataManager.h"
#include "i18n/I18NManager.h"

namespace ModeEntry {

std::string stageLine(int shown) {
    return "Stage : " + std::to_string(shown);
}

int tryLimit(int base) {
    return DataManager::cur().tryDouble > 0 ? base * 2 : base;
}

std::string limitLine(int lv, int levelLimit, int tries, int limit) {
    // The level is checked first: at level 9 with a limit of 10 the tries are not shown, at level
    // 10 they are.
    if (lv < levelLimit)
        return I18NManager::Format(I18NManager::Get("LEVEL_LIMIT"), {std::to_string(levelLimit)});
    const std::string count = "(" + std::to_string(tries) + "/" + std::to_string(limit) + ")";
    return I18NManager::Format(I18NManager::Get("TRY_CNT"), {count});
}

std::string winLine(int wins) {
    return I18NManager::Get("WIN_SCORE") + " : " + std::to_string(wins);
}

void fadeIntoBattle(std::function<void()> mid, std::string_view music, std::function<void()> end) {
    // The name is copied because the end callback may run after the caller's string_view has
    // expired.
    std::string track(music);
    auto onEnd = [track, end = std::move(end)] {
        SoundManager::playBgm(track);
        if (UnitManager* units = UnitManager::instance()) units->setStartEffect();
        if (end) end();
    };
    if (FadeManager* fade = FadeManager::instance()) {
        fade->setFadeIn(FadeManager::timeFade, std::move(mid), std::move(onEnd));
        return;
    }
    // Without the fade (a scene built without its layouts) the switch happens at once.
    if (mid) mid();
    onEnd();
}

void beginBattle(GameDef::GameType gameType, GameDef::GameMode gameMode) {
    // Both modes are set before gameStart, and stay set even without a GameManager instance.
    GameManager::gameType = gameType;
    GameManager::gameMode = gameMode;
    if (GameManager* game = GameManager::instance()) game->gameStart();
}

} // namespace ModeEntry
