/*
 * Lets the player choose an arena level and turns one try into a fight. The arrows change arenaCur
 * in the shared game record, and the labels are rebuilt from that record after each press.
 * Starting spends and saves the try first, then passes a callback to the fade that sets the battle
 * mode, refills the time if it has run out and switches scene. The host's flagEnterGame guards the
 * start: opening the popup clears it and an accepted start sets it.
 */
#include "battle/flow/menuArena.h"

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/flow/ModeEntry.h"
#include "battle/flow/menuBossInfo.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"

// The strings are the names looked up in the layout, so renaming a widget or handler there must be
// matched here.
void ArenaPopup::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("menuArena", menuArena);
    binder.bind("textPopupArenaStage", textPopupArenaStage);
    binder.bind("textPopupArenaLimit", textPopupArenaLimit);
    binder.bind("textPopupArenaWinScore", textPopupArenaWinScore);
    binder.bind("textPopupArenaTime", textPopupArenaTime);
    bindClick(binder, "onClickPopupArenaLeft", this, &ArenaPopup::onClickPopupArenaLeft);
    bindClick(binder, "onClickPopupArenaRight", this, &ArenaPopup::onClickPopupArenaRight);
    bindClick(binder, "onClickPopupArenaStart", this, &ArenaPopup::onClickPopupArenaStart);
    bindClick(binder, "onClickPopupArenaClose", this, &ArenaPopup::onClickPopupArenaClose);
    bindClick(binder, "onClickPopupArenaInfo", this, &ArenaPopup::onClickPopupArenaInfo);
}

// An unbound or destroyed node counts as hidden.
bool ArenaPopup::isShowing() const {
    const engine::Node* n = menuArena.get();
    return n && n->activeSelf();
}

// The labels are filled before the popup is shown, and clearing flagEnterGame arms the start
// button again.
void ArenaPopup::onClickMenuArena() {
    if (!host || host->isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    refreshPopupArena();
    host->refreshPopupSoulStone();
    host->flagEnterGame = 0;
    host->showMenuPopup(menuArena.get());
}

// arenaCur counts from 0 and is shown from 1, so a stored 0 reads as stage 1. Without a
// LevelManager the old labels stay.
void ArenaPopup::refreshPopupArena() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const GameData& cur = DataManager::cur();
    setLabel(textPopupArenaTime, "");
    setLabel(textPopupArenaStage, ModeEntry::stageLine(cur.arenaCur + 1));
    setLabel(textPopupArenaLimit, ModeEntry::limitLine(cur.lv, levels->ARENA_LEVEL_LIMIT, cur.tryCntArena,
                                                       ModeEntry::tryLimit(LevelManager::DEF_TRYCNT_ARENA)));
    setLabel(textPopupArenaWinScore, ModeEntry::winLine(cur.winCntArena));
}

void ArenaPopup::onClickPopupArenaLeft() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // Stops at the first level. The choice is not saved here; it reaches storage with the next
    // saveData, such as the one on start.
    if (cur.arenaCur > 0) cur.arenaCur -= 1;
    refreshPopupArena();
}

void ArenaPopup::onClickPopupArenaRight() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // arenaMax itself can be chosen, so with arenaMax 4 the last stage shown is 5.
    if (cur.arenaCur < cur.arenaMax) cur.arenaCur += 1;
    refreshPopupArena();
}

void ArenaPopup::onClickPopupArenaStart() {
    SoundManager::playSFX("click");
    if (!host || host->flagEnterGame == 1) return;
    GameData& cur = DataManager::cur();
    // The test flag lets a start through with no tries left, in which case the count below drops
    // under zero.
    if (cur.tryCntArena < 1 && !GameDef::DEF_TEST_ARENA_BOSS) return;
    // Set before the fade begins, so a second press during it cannot spend another try.
    host->flagEnterGame = 1;
    cur.tryCntArena -= 1;
    DataManager::saveData(true);
    // The callback runs later, when the popup may be gone. It holds a handle and not a bare this;
    // if the handle is empty, only the closing is skipped and the battle still starts.
    engine::Handle<ArenaPopup> self(this);
    ModeEntry::fadeIntoBattle(
        [self] {
            if (ArenaPopup* p = self.get(); p && p->host) p->host->closeMenuPopup(p->menuArena.get());
            ModeEntry::beginBattle(GameDef::GameType_Arena, GameDef::GameMode_Normal);
            GameData& record = DataManager::cur();
            const LevelManager* levels = LevelManager::instance();
            // Time left over from an earlier fight is kept; only a value of zero or less is
            // refilled.
            if (record.timeArena <= 0 && levels) {
                // Stored at once, like the boss refill.
                record.timeArena = levels->ARENA_TIME_LIMIT;
                DataManager::saveData(true);
            }
            // Comes last, once the battle mode and the time are in place for the game scene.
            if (sceneManager* mgr = sceneManager::instance()) mgr->gotoGame();
        },
        "bgmBoss");
}

void ArenaPopup::onClickPopupArenaClose() {
    SoundManager::playSFX("click");
    if (host) host->closeMenuPopup(menuArena.get());
}

void ArenaPopup::onClickPopupArenaInfo() {
    SoundManager::playSFX("click");
    // The info popup is shared with the boss menu, so its arena text must be written before each
    // showing.
    BossInfoPopup* list = info.get();
    if (!list) return;
    list->refreshPopupArenaInfo();
    list->show();
}
