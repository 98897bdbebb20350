// Calls from the menu frame into screens that are built later. Each is the place that screen fills; until
// then it does nothing, and the popups it would refresh are not on the panel (their buttons are shown
// disabled).
#include "menu/sceneMenu.h"

// Backend login and the leaderboards come with the online work.
void sceneMenu::setLogin() {}
void sceneMenu::onClickPopupRankingClose() {}
void sceneMenu::onClickPopupRankingTypeClose() {}
// The title-data version check comes with the online work.
void sceneMenu::setVersionCheck() {}
// The "new" mark of the achievement button comes with the achievements.
void sceneMenu::refreshAchivementNewIcon() {}
// The cloud-load countdown line of the setup popup comes with the cloud save.
void sceneMenu::refreshCloudLoad() {}
// The magic book popup comes with the items and magic books.
void sceneMenu::refreshPopupMagicBook() {}
