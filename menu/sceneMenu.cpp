#include "menu/sceneMenu.h"

#include "audio/SoundManager.h"

void sceneMenu::start() {
    SoundManager::playBgm("bgmMain");
}

// Filled by the menu work: every label and button of the menu panel.
void sceneMenu::refresh() {}
