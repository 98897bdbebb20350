/*
 * Lets the player choose a normal stage and fades into the battle. The choice has no copy in the
 * popup: the buttons edit stageCur in DataManager's current record, and the label is redrawn from
 * it after each change. Opening the popup first snaps stageCur to a multiple of 5, and the
 * right-hand buttons snap it again, so the offered stages stay on the five-step grid. Start leaves
 * the actual scene change to a callback that ModeEntry runs during the fade.
 */
#include "battle/flow/menuDugeon.h"

#include "audio/SoundManager.h"
#include "battle/flow/ModeEntry.h"
#include "battle/flow/TutorialManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "i18n/I18NManager.h"

void DugeonPopup::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("menuDugeon", menuDugeon);
    binder.bind("textPopupLevelStage", textPopupLevelStage);
    bindClick(binder, "onClickPopupDugeonLeft", this, &DugeonPopup::onClickPopupDugeonLeft);
    bindClick(binder, "onClickPopupDugeonLeft100", this, &DugeonPopup::onClickPopupDugeonLeft100);
    bindClick(binder, "onClickPopupDugeonLeftAll", this, &DugeonPopup::onClickPopupDugeonLeftAll);
    bindClick(binder, "onClickPopupDugeonRight", this, &DugeonPopup::onClickPopupDugeonRight);
    bindClick(binder, "onClickPopupDugeonRight100", this, &DugeonPopup::onClickPopupDugeonRight100);
    bindClick(binder, "onClickPopupDugeonRightAll", this, &DugeonPopup::onClickPopupDugeonRightAll);
    bindClick(binder, "onClickPopupDugeonStart", this, &DugeonPopup::onClickPopupDugeonStart);
    bindClick(binder, "onClickPopupDugeonClose", this, &DugeonPopup::onClickPopupDugeonClose);
}

bool DugeonPopup::isShowing() const {
    const engine::Node* n = menuDugeon.get();
    return n && n->activeSelf();
}

void DugeonPopup::onClickMenuDugeon() {
    if (!host || host->isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    popupDugeonCheck5num();
    refreshPopupLevelStage();
    host->showMenuPopup(menuDugeon.get());
}

void DugeonPopup::popupDugeonCheck5num() {
    GameData& cur = DataManager::cur();
    // With stageCur at 13 the remainder is 3, so it drops to 10; an exact multiple is left alone.
    if (cur.stageCur % 5 > 0) cur.stageCur -= cur.stageCur % 5;
}

void DugeonPopup::refreshPopupLevelStage() {
    // stageCur counts from 0 and the line shows it plus one, so the steps of five read as 1, 6,
    // 11.
    if (engine::Text* t = textPopupLevelStage.get())
        t->setText(ModeEntry::stageLine(DataManager::cur().stageCur + 1));
}

void DugeonPopup::onClickPopupDugeonLeft() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    if (cur.stageCur > 0) cur.stageCur -= 5;
    // A step from a value below 5 would go negative, for example 3 - 5 = -2, so it is clamped to
    // the first stage.
    if (cur.stageCur < 0) cur.stageCur = 0;
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonLeft100() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    cur.stageCur -= 100;
    if (cur.stageCur < 0) cur.stageCur = 0;
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonLeftAll() {
    SoundManager::playSFX("click");
    DataManager::cur().stageCur = 0;
    DataManager::saveData(true);
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonRight() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // The step is taken only if it lands below stageMax: with stageMax at 12, 5 moves to 10 and 10
    // stays put.
    if (cur.stageCur + 5 < cur.stageMax) cur.stageCur += 5;
    popupDugeonCheck5num();
    DataManager::saveData(true);
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonRight100() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    cur.stageCur += 100;
    // Clamp first, then snap: with stageMax at 237, 180 + 100 becomes 237 and then 235. Snapping
    // only lowers the value, so it cannot pass stageMax again.
    if (cur.stageCur > cur.stageMax) cur.stageCur = cur.stageMax;
    popupDugeonCheck5num();
    DataManager::saveData(true);
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonRightAll() {
    SoundManager::playSFX("click");
    DataManager::cur().stageCur = DataManager::cur().stageMax;
    popupDugeonCheck5num();
    DataManager::saveData(true);
    refreshPopupLevelStage();
}

void DugeonPopup::onClickPopupDugeonStart() {
    SoundManager::playSFX("click");
    // The callback runs later in the fade, so it holds a handle and checks it instead of trusting
    // this to be alive still.
    engine::Handle<DugeonPopup> self(this);
    ModeEntry::fadeIntoBattle(
        [self] {
            // The battle setup and the scene change do not depend on the popup; only closing it is
            // skipped when the handle is empty.
            ModeEntry::beginBattle(GameDef::GameType_Normal, GameDef::GameMode_Normal);
            if (DugeonPopup* p = self.get(); p && p->host) p->host->closeMenuPopup(p->menuDugeon.get());
            if (sceneManager* mgr = sceneManager::instance()) mgr->gotoGame();
        },
        "bgmGame",
        [] {
            if (DataManager::cur().lv < GameDef::DEF_TEACHER_HEP_LV)
                TutorialManager::showCharacterTipMsg(I18NManager::Get("TEACHER_HELP"));
        });
}

void DugeonPopup::onClickPopupDugeonClose() {
    SoundManager::playSFX("click");
    if (host) host->closeMenuPopup(menuDugeon.get());
}
