#include "battle/flow/menuBoss.h"

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/flow/ModeEntry.h"
#include "battle/flow/menuBossInfo.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "i18n/I18NManager.h"

// Handlers are bound to this object by layout name; a handler renamed on one side only would no
// longer be matched.
void BossPopup::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("menuBoss", menuBoss);
    binder.bind("textPopupBossStage", textPopupBossStage);
    binder.bind("textPopupBossLimit", textPopupBossLimit);
    binder.bind("textPopupBossWinScore", textPopupBossWinScore);
    binder.bind("textPopupBossTime", textPopupBossTime);
    binder.bind("textPopupBossNickName", textPopupBossNickName);
    bindClick(binder, "onClickPopupBossLeft", this, &BossPopup::onClickPopupBossLeft);
    bindClick(binder, "onClickPopupBossRight", this, &BossPopup::onClickPopupBossRight);
    bindClick(binder, "onClickPopupBossStart", this, &BossPopup::onClickPopupBossStart);
    bindClick(binder, "onClickPopupBossClose", this, &BossPopup::onClickPopupBossClose);
    bindClick(binder, "onClickPopupBossNickInfo", this, &BossPopup::onClickPopupBossNickInfo);
}

// A missing node reads as not showing, so this can be asked before the layout is bound.
bool BossPopup::isShowing() const {
    const engine::Node* n = menuBoss.get();
    return n && n->activeSelf();
}

// Ignored while the host blocks menu input. The refresh comes before the showing so that no labels
// from an earlier visit appear.
void BossPopup::onClickMenuBoss() {
    if (!host || host->isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    refreshPopupBoss();
    host->flagEnterGame = 0;
    host->showMenuPopup(menuBoss.get());
}

void BossPopup::refreshPopupBoss() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    const GameData& cur = DataManager::cur();
    setLabel(textPopupBossTime, "");
    setLabel(textPopupBossStage, ModeEntry::stageLine(cur.bossCur + 1));
    setLabel(textPopupBossLimit, ModeEntry::limitLine(cur.lv, levels->BOSS_LEVEL_LIMIT, cur.tryCntBoss,
                                                      ModeEntry::tryLimit(LevelManager::DEF_TRYCNT_BOSS)));
    setLabel(textPopupBossWinScore, ModeEntry::winLine(cur.winCntBoss));
    setLabel(textPopupBossNickName,
             "( " + I18NManager::Get("NICKNAME") + " : " +
                 I18NManager::Get("BOSS_NICK" + std::to_string(levels->getBossNickName())) + " )");
    if (host) host->refreshPopupWeaponStone();
}

void BossPopup::onClickPopupBossLeft() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // At 0 the index stays put, yet the save and refresh still run.
    if (cur.bossCur > 0) cur.bossCur -= 1;
    DataManager::saveData(true);
    refreshPopupBoss();
}

void BossPopup::onClickPopupBossRight() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // bossMax is the last index allowed in normal play; the test flag lifts that limit.
    if (cur.bossCur < cur.bossMax || GameDef::DEF_TEST_ARENA_BOSS) cur.bossCur += 1;
    DataManager::saveData(true);
    refreshPopupBoss();
}

// Checks come before any change: no host, a start already accepted or no tries leaves the record
// as it was.
void BossPopup::onClickPopupBossStart() {
    SoundManager::playSFX("click");
    if (!host || host->flagEnterGame == 1) return;
    GameData& cur = DataManager::cur();
    if (cur.tryCntBoss < 1 && !GameDef::DEF_TEST_ARENA_BOSS) return;
    host->flagEnterGame = 1;
    cur.tryCntBoss -= 1;
    // Saved before the fade, so closing the game during it does not give the try back.
    DataManager::saveData(true);
    // A handle, since the popup may be destroyed before the fade calls back. The battle setup and
    // the scene change do not depend on it.
    engine::Handle<BossPopup> self(this);
    ModeEntry::fadeIntoBattle(
        [self] {
            ModeEntry::beginBattle(GameDef::GameType_Boss, GameDef::GameMode_Normal);
            GameData& record = DataManager::cur();
            const LevelManager* levels = LevelManager::instance();
            // A positive remainder is carried into this battle; the full limit is granted only
            // once the time is used up.
            if (record.timeBoss <= 0 && levels) {
                // Stored at once: a refill that only lived in memory would be lost if the game closed
                // during the battle.
                record.timeBoss = levels->BOSS_TIME_LIMIT;
                DataManager::saveData(true);
            }
            if (BossPopup* p = self.get(); p && p->host) p->host->closeMenuPopup(p->menuBoss.get());
            // The scene changes only after the mode, the time and the popup are settled.
            if (sceneManager* mgr = sceneManager::instance()) mgr->gotoGame();
        },
        "bgmBoss");
}

void BossPopup::onClickPopupBossClose() {
    SoundManager::playSFX("click");
    if (host) host->closeMenuPopup(menuBoss.get());
}

// Writes the boss version of the shared list before showing it, because the arena menu may have
// filled it last.
void BossPopup::onClickPopupBossNickInfo() {
    SoundManager::playSFX("click");
    BossInfoPopup* list = info.get();
    if (!list) return;
    list->refreshPopupBossInfo();
    list->show();
}
