#include "battle/flow/BattleInput.h"

#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"

namespace {
// Seam: the held-finger flag, the fire interval and the shot are UnitManager's (m_bPushingScreen,
// getIsFire, resetFireTerm, makeMissileBySkill) and the steps are the tutorial's; both arrive with the
// battle flow and tutorial work. Until then the finger is held here and nothing is fired.
bool g_pushing = false;
} // namespace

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
    return g_pushing;
}

void BattleInput::setPushingScreen(bool pushing) {
    g_pushing = pushing;
}

bool BattleInput::battlePopupOpen() const {
    const sceneGame* game = sceneGame::instance();
    return game && game->m_bShowPopup;
}

bool BattleInput::getIsFire() const {
    return false;
}

void BattleInput::resetFireTerm() {}

void BattleInput::makeMissileBySkill(float, float) {}
