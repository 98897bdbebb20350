#include "battle/flow/TutorialManager.h"

#include "core/sceneManager.h"

void TutorialManager::showCharacterTipMsg(std::string_view msg) {
    if (sceneManager* mgr = sceneManager::instance()) mgr->showPopupNotice(msg, nullptr, TIP_SECONDS);
}

void TutorialManager::init() {
    isTutorial = false;
}

// The tutorial steps fill this: the step stored under KEY_TUTORIAL_STEP is shown unless KEY_TUTORIAL_CLEAR
// is set.
void TutorialManager::setCheck() {}
