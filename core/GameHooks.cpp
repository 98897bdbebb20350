#include "core/GameHooks.h"

#include "balance/LevelManager.h"
#include "core/GameLayoutTypes.h"
#include "core/GameManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"

GameHooks& gameHooks() {
    static GameHooks hooks;
    return hooks;
}

void callHook(const std::function<void()>& hook) {
    if (hook) hook();
}

void installCore() {
    registerGameLayoutComponents();
    LevelManager::setGameModeSource(&GameManager::gameModeSource());
    DataManager::setTotalPowerSource(&LevelManager::liveTotalPower());
    DataManager::setSaveOutcomeListener(sceneManager::onSaveOutcome);
}
