/*
 * Forwards input queries and commands to the battle. The calls that need UnitManager or sceneGame
 * look the instance up afresh instead of keeping a pointer, so a missing one is tolerated: queries
 * then answer false and commands do nothing.
 */
#include "battle/flow/BattleInput.h"

#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"

// Seam: the tutorial (TutorialManager.m_bEnd, setNext, checkTipMsgClose) arrives with the tutorial work;
// until then it counts as finished and has no tip to close.

BattleInput& BattleInput::instance() {
    static BattleInput input;
    return input;
}

bool BattleInput::tutorialEnded() const {
    return true;
}

void BattleInput::tutorialSetNext() {}

void BattleInput::tutorialCheckTipMsgClose() {}

bool BattleInput::pushingScreen() const {
    const UnitManager* units = UnitManager::instance();
    return units && units->m_bPushingScreen;
}

void BattleInput::setPushingScreen(bool pushing) {
    // The flag lives in UnitManager, so a value set while there is none is dropped and
    // pushingScreen still answers false.
    if (UnitManager* units = UnitManager::instance()) units->m_bPushingScreen = pushing;
}

bool BattleInput::battlePopupOpen() const {
    const sceneGame* game = sceneGame::instance();
    return game && game->m_bShowPopup;
}

bool BattleInput::getIsFire() const {
    const UnitManager* units = UnitManager::instance();
    return units && units->getIsFire();
}

void BattleInput::resetFireTerm() {
    if (UnitManager* units = UnitManager::instance()) units->resetFireTerm();
}

void BattleInput::makeMissileBySkill(float x, float y) {
    if (UnitManager* units = UnitManager::instance()) units->makeMissileBySkill({x, y});
}
