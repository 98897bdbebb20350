#include "core/sceneMenu.h"

// Filled by the menu work: every label and button of the menu panel.
void sceneMenu::refresh() {}
