/*
 * Lets the player page through the hero opponents and start a fight against the chosen one.
 * heroCur in the current record is the choice and heroMax the newest hero reached; comparing the
 * two decides which label, name and cool-down timer apply. Opening the popup clears the host's
 * flagEnterGame, and an accepted start sets it, so one opening leads to one fight. The mode, the
 * new cool-down and the scene change are then settled in the fade callback.
 */
#include "battle/flow/menuHero.h"

#include <algorithm>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "battle/flow/ModeEntry.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "i18n/I18NManager.h"

void HeroPopup::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("menuHero", menuHero);
    binder.bind("textPopupHeroStage", textPopupHeroStage);
    binder.bind("textPopupHeroLimit", textPopupHeroLimit);
    binder.bind("textPopupHeroName", textPopupHeroName);
    binder.bind("objPopupHeroHellMode", objPopupHeroHellMode);
    bindClick(binder, "onClickPopupHeroLeft", this, &HeroPopup::onClickPopupHeroLeft);
    bindClick(binder, "onClickPopupHeroRight", this, &HeroPopup::onClickPopupHeroRight);
    bindClick(binder, "onClickPopupHeroStart", this, &HeroPopup::onClickPopupHeroStart);
    bindClick(binder, "onClickPopupHeroClose", this, &HeroPopup::onClickPopupHeroClose);
}

bool HeroPopup::isShowing() const {
    const engine::Node* n = menuHero.get();
    return n && n->activeSelf();
}

void HeroPopup::onClickMenuHero() {
    if (!host || host->isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    // Must be cleared on opening: a start leaves the flag at 1, and while it is 1 further starts
    // are refused.
    host->flagEnterGame = 0;
    refreshPopupHero();
    host->refreshPopupDevilStone();
    host->showMenuPopup(menuHero.get());
}

void HeroPopup::refreshPopupHero() {
    const LevelManager* levels = LevelManager::instance();
    if (!levels) return;
    DataManager* data = DataManager::instance();
    const GameData& cur = DataManager::cur();
    // The index is capped at the last hero before 1 is added for display, so with eight heroes
    // both 7 and 8 show as 8.
    const int n = std::min(cur.heroCur, GameDef::DEF_HERO_SIZE - 1) + 1;
    setLabel(textPopupHeroStage,
             "(" + std::to_string(n) + "/" + std::to_string(GameDef::DEF_HERO_SIZE) + ")");
    const bool beaten = cur.heroCur < cur.heroMax;
    const std::string level = std::to_string(levels->HERO_LEVEL_LIMIT);
    if (beaten)
        setLabel(textPopupHeroLimit, "(" + I18NManager::Format(I18NManager::Get("HERO_END"), {level}) + ")");
    else
        setLabel(textPopupHeroLimit, I18NManager::Format(I18NManager::Get("LEVEL_LIMIT"), {level}));
    if (engine::Node* hell = objPopupHeroHellMode.get())
        hell->setActive(cur.heroMax >= GameDef::DEF_HERO_SIZE - 1);
    std::string name = I18NManager::Get("HERO_NAME_" + std::to_string(n));
    // The suffix marks a beaten hero whose own retry timer has run out, which is one that can be
    // fought again now.
    if (beaten && data && data->getHeroLimitTime(cur.heroCur) <= 0)
        name += "-" + I18NManager::Get("SOUL_SUMMON");
    setLabel(textPopupHeroName, name);
}

void HeroPopup::onClickPopupHeroLeft() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    if (cur.heroCur > 0) cur.heroCur -= 1;
    DataManager::saveData(true);
    refreshPopupHero();
}

void HeroPopup::onClickPopupHeroRight() {
    SoundManager::playSFX("click");
    GameData& cur = DataManager::cur();
    // Paging normally stops at heroMax, the newest hero. The test switch lifts that limit, but the
    // cap below still keeps the index inside the hero list.
    if (cur.heroCur < cur.heroMax || GameDef::DEF_TEST_ARENA_BOSS) {
        cur.heroCur += 1;
        cur.heroCur = std::min(cur.heroCur, GameDef::DEF_HERO_SIZE - 1);
    }
    DataManager::saveData(true);
    refreshPopupHero();
}

float HeroPopup::heroCoolDown() {
    // Zero or less means ready, so the test switch makes all heroes startable at once.
    if (GameDef::DEF_TEST_ARENA_BOSS) return 0;
    const GameData& cur = DataManager::cur();
    if (cur.heroCur == cur.heroMax) return cur.timeHero;
    DataManager* data = DataManager::instance();
    return data ? data->getHeroLimitTime(cur.heroCur) : 0;
}

bool HeroPopup::isHellModeChosen() const {
    const engine::Node* hell = objPopupHeroHellMode.get();
    // A hidden switch counts as off whatever its toggle holds, so hell mode cannot be picked
    // before it is offered.
    if (!hell || !hell->activeSelf()) return false;
    const engine::Toggle* toggle = hell->getComponent<engine::Toggle>();
    return toggle && toggle->isOn();
}

void HeroPopup::onClickPopupHeroStart() {
    SoundManager::playSFX("click");
    if (!host || host->flagEnterGame == 1) return;
    // Checked before the flag is set, so a click refused by the cool-down does not block a later
    // one.
    if (heroCoolDown() > 0) return;
    host->flagEnterGame = 1;
    engine::Handle<HeroPopup> self(this);
    ModeEntry::fadeIntoBattle(
        [self] {
            HeroPopup* p = self.get();
            // The toggle is read when the callback runs, not at the click. If the popup is gone by
            // then, the fight falls back to normal mode.
            const bool hell = p && p->isHellModeChosen();
            ModeEntry::beginBattle(GameDef::GameType_Hero,
                                   hell ? GameDef::GameMode_Hell : GameDef::GameMode_Normal);
            // The cool-down starts with the fight, win or lose.
            GameData& cur = DataManager::cur();
            // The same split as in heroCoolDown: the newest hero uses timeHero, a beaten one its
            // own timer. The two must agree, or the start check would read a timer that was not
            // set here.
            if (cur.heroCur == cur.heroMax) {
                if (const LevelManager* levels = LevelManager::instance())
                    cur.timeHero = levels->HERO_TIME_LIMIT;
            } else if (DataManager* data = DataManager::instance()) {
                data->setHeroLimitTime(cur.heroCur, LevelManager::HERO_RETRY_TIME_LIMIT);
            }
            // Saved after the timer is written and before the scene changes, so the stored record
            // already holds the cool-down.
            DataManager::saveData(true);
            if (p && p->host) p->host->closeMenuPopup(p->menuHero.get());
            if (sceneManager* mgr = sceneManager::instance()) mgr->gotoGame();
        },
        "bgmBoss");
}

void HeroPopup::onClickPopupHeroClose() {
    SoundManager::playSFX("click");
    if (host) host->closeMenuPopup(menuHero.get());
}
