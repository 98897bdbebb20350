/*
 * Shows the table of grades and the win counts they need, for both the boss and the arena menu.
 * Both uses share the same widgets, so a caller runs the matching refresh first and then show;
 * calling show alone would display whatever was written last. The host does the actual opening and
 * closing.
 */
#include "battle/flow/menuBossInfo.h"

#include <string>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/flow/ModeEntry.h"
#include "data/DataManager.h"
#include "i18n/I18NManager.h"

// Row widgets are numbered from 0 in the layout, so the names must run up to ROWS - 1 without a
// gap.
void BossInfoPopup::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("menuBossInfo", menuBossInfo);
    binder.bind("textPopupBossInfoDesc", textPopupBossInfoDesc);
    binder.bind("textPopupBossInfoScore", textPopupBossInfoScore);
    for (int i = 0; i < ROWS; ++i) {
        binder.bind("textPopupBossInfoArange" + std::to_string(i), textPopupBossInfoArange[i]);
        binder.bind("textPopupBossInfoName" + std::to_string(i), textPopupBossInfoName[i]);
    }
    bindClick(binder, "onClickPopupBossNickClose", this, &BossInfoPopup::onClickPopupBossNickClose);
}

bool BossInfoPopup::isShowing() const {
    const engine::Node* n = menuBossInfo.get();
    return n && n->activeSelf();
}

// Fills the table for the boss grades, with the range in one column and the nickname in the other.
// Without a LevelManager the earlier text stays.
void BossInfoPopup::refreshPopupBossInfo() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const std::string wins = I18NManager::Get("WIN_SCORE");
    const std::string grade = I18NManager::Get("GRADE");
    setLabel(textPopupBossInfoDesc, I18NManager::Get("BOSS_NICK_HELP"));
    setLabel(textPopupBossInfoScore, ModeEntry::winLine(DataManager::cur().winCntBoss));
    for (int i = 0; i < ROWS; ++i) {
        // Grades and the balance tables count from 1 while the rows count from 0, so BOSS_NICK_MIN
        // must reach index ROWS. With bounds 0 and 9, row 0 reads as grade 1, wins 0 ~ wins 9.
        const int k = i + 1;
        std::string row =
            std::to_string(k) + grade + " (" + wins + " " + std::to_string(levels->BOSS_NICK_MIN[k]) + " ~ ";
        // The top grade has no upper bound.
        if (i < ROWS - 1) row += wins + " " + std::to_string(levels->BOSS_NICK_MAX[k]) + ")";
        setLabel(textPopupBossInfoArange[i], row);
        setLabel(textPopupBossInfoName[i], I18NManager::Get("BOSS_NICK" + std::to_string(k)));
    }
}

// The arena grades have no nicknames here: the first column holds only the grade, and the win
// range goes into the name column.
void BossInfoPopup::refreshPopupArenaInfo() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const std::string wins = I18NManager::Get("WIN_SCORE");
    const std::string grade = I18NManager::Get("GRADE");
    setLabel(textPopupBossInfoDesc, I18NManager::Get("ARENA_NICK_HELP"));
    setLabel(textPopupBossInfoScore, ModeEntry::winLine(DataManager::cur().winCntArena));
    for (int i = 0; i < ROWS; ++i) {
        setLabel(textPopupBossInfoArange[i], std::to_string(i + 1) + grade);
        std::string name = wins + " " + std::to_string(levels->SOUL_NICK_MIN[i + 1]) + " ~ ";
        // SOUL_NICK_MAX is read only up to index ROWS - 1; the last row ends in an open range.
        if (i < ROWS - 1) name += wins + " " + std::to_string(levels->SOUL_NICK_MAX[i + 1]);
        setLabel(textPopupBossInfoName[i], name);
    }
}

// allowPopupOver is called ahead of showMenuPopup because this list opens while the boss or arena
// popup is still up.
void BossInfoPopup::show() {
    if (!host) return;
    host->allowPopupOver();
    host->showMenuPopup(menuBossInfo.get());
}

void BossInfoPopup::onClickPopupBossNickClose() {
    SoundManager::playSFX("click");
    // Closes only this list's own node; the menu beneath is not touched here.
    if (host) host->closeMenuPopup(menuBossInfo.get());
}
