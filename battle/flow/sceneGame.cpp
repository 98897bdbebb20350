/*
 * Runs the battle screen: its HUD, skill choice, pause, out-of-mana, game-over and reward popups,
 * and the mode icons. The HUD functions copy the current record into labels and sliders, while
 * tick handles the back key, the open-power timers and the few values it polls.
 * GameManager::isPause is the shared switch that the popup flows use to hold and release the
 * battle, and m_bShowPopup blocks input under an open popup. bindLayout has to run before awake,
 * which looks up the sliders on the bound nodes. Most ways out of the battle go through a fade and
 * end with the menu's after-battle hook.
 */
#include "battle/flow/sceneGame.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "balance/MoneyManager.h"
#include "battle/actors/ResourceManager.h"
#include "battle/flow/UnitManager.h"
#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "core/Util.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/layout/Layout.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

namespace {

constexpr float NOTICE_TIME = 0.7f;
constexpr std::string_view KEY_OPEN_POWER_NAME = "OpenPowerName";
// Turns per second of the auto-fire indicator ring (decoration, on unscaled time).
constexpr float AUTO_SPIN_DEGREES = 90.0f;

void show(const engine::Handle<engine::Node>& node, bool on) {
    // An empty handle is ignored here and in the helpers below, so a layout that lacks a node
    // loses that element instead of crashing.
    if (engine::Node* n = node.get()) n->setActive(on);
}
bool shown(const engine::Handle<engine::Node>& node) {
    engine::Node* n = node.get();
    return n && n->activeSelf();
}
void setText(const engine::Handle<engine::Text>& text, std::string_view s) {
    if (engine::Text* t = text.get()) t->setText(s);
}
void setSlider(const engine::Handle<engine::Node>& node, float value) {
    if (engine::Node* n = node.get())
        if (auto* s = n->getComponent<engine::Slider>()) s->setValue(value, false);
}

std::string money(double amount, int type) {
    MoneyManager* m = MoneyManager::instance();
    // Without a money manager the amount still prints through the static formatter, only without
    // the type's own style.
    return m ? m->getMoney(amount, type) : MoneyManager::formatNumber(amount, 0, 1);
}

bool isNormalMode() {
    return GameManager::gameType == GameDef::GameType_Normal;
}

LevelManager* levels() {
    return LevelManager::instance();
}

UnitManager* units() {
    return UnitManager::instance();
}
void removeAllUnits() {
    if (UnitManager* u = units()) u->removeAll();
}
// The menu's achievement check after a battle.
void afterBattle() {
    if (UnitManager::menuAfterBattle) UnitManager::menuAfterBattle();
}
// Fades to black, runs mid, fades back and runs end; at once without a fade manager.
void fadeThrough(std::function<void()> mid, std::function<void()> end) {
    if (FadeManager* fade = FadeManager::instance()) {
        // Both callbacks are moved away here, so the function returns at once; falling through
        // would run emptied functions.
        fade->setFadeIn(FadeManager::timeFade, std::move(mid), std::move(end));
        return;
    }
    if (mid) mid();
    if (end) end();
}

} // namespace

void sceneGame::bindLayout(engine::LayoutBinder& binder) {
    binder.bind("objBackground", objBackground);
    binder.bind("objStaff", objStaff);
    binder.bind("objStaffTeacher", objStaffTeacher);
    binder.bind("objBtnAuto", objBtnAuto);
    binder.bind("objIconArena", objIconArena);
    binder.bind("objIconBoss", objIconBoss);
    binder.bind("objOpenPowerEffect", objOpenPowerEffect);
    for (size_t i = 0; i < objIconMagicBookList.size(); ++i)
        binder.bind("objIconMagicBook" + std::to_string(i), objIconMagicBookList[i]);
    binder.bind("popupPause", popupPause);
    binder.bind("popupRetry", popupRetry);
    binder.bind("popupMsgSelectSkill", popupMsgSelectSkill);
    binder.bind("popupTreasure", popupTreasure);
    binder.bind("popupGameReward", popupGameReward);
    binder.bind("objDevilCharacter", objDevilCharacter);
    binder.bind("objDevilEffect", objDevilEffect);
    binder.bind("textCoin", textCoin);
    binder.bind("textGold", textGold);
    binder.bind("textStage", textStage);
    binder.bind("particleAuto", particleAuto);
    binder.bind("textEXP", textEXP);
    binder.bind("imageEXP", imageEXP);
    binder.bind("textMP", textMP);
    binder.bind("textLv", textLv);
    binder.bind("textTryCnt", textTryCnt);
    binder.bind("textPopupRetryGem", textPopupRetryGem);
    binder.bind("imageMP", imageMP);
    binder.bind("imageOpenPower", imageOpenPower);
    for (size_t i = 0; i < selectSkill.size(); ++i) {
        binder.bind("selectSkill" + std::to_string(i), selectSkill[i]);
        binder.bind("darkImgSkill" + std::to_string(i), darkImgSkill[i]);
    }
    binder.bind("textPopupMsgSelectSkill", textPopupMsgSelectSkill);
    binder.bind("textPopupRewardMsg", textPopupRewardMsg);
    binder.bind("textPopupRewardCount", textPopupRewardCount);
    binder.bind("popupRewardObjOk", popupRewardObjOk);
    binder.bind("popupRewardObjOkCenter", popupRewardObjOkCenter);
    binder.bind("textPopupRestartTime", textPopupRestartTime);
    binder.bind("objOpenPowerGauge", objOpenPowerGauge);

    // The handlers keep a handle rather than this, so a button pressed after the controller is
    // gone does nothing.
    engine::Handle<sceneGame> self(this);
    auto on = [self](void (sceneGame::*fn)()) {
        return std::function<void()>([self, fn] {
            if (sceneGame* g = self.get()) (g->*fn)();
        });
    };
    binder.handler("onClickMenuPause", on(&sceneGame::onClickMenuPause));
    binder.handler("onClickPopupPausResume", on(&sceneGame::onClickPopupPausResume));
    binder.handler("onClickPopupPauseClose", on(&sceneGame::onClickPopupPauseClose));
    binder.handler("onClickPopupPauseSetup", on(&sceneGame::onClickPopupPauseSetup));
    binder.handler("onClickPopupRetryAd", on(&sceneGame::onClickPopupRetryAd));
    binder.handler("onClickPopupRetryHome", on(&sceneGame::onClickPopupRetryHome));
    binder.handler("onClickPopupGameRewardAd", on(&sceneGame::onClickPopupGameRewardAd));
    binder.handler("onClickPopupGameRewardOk", on(&sceneGame::onClickPopupGameRewardOk));
    binder.handler("onClickGameAuto", on(&sceneGame::onClickGameAuto));
    binder.handler("onClickIconArena", on(&sceneGame::onClickIconArena));
    binder.handler("onClickIconBoss", on(&sceneGame::onClickIconBoss));
    // Registered apart from the others because the layout passes the skill index, which the
    // no-argument wrapper cannot carry.
    binder.handler("onClickGameSkillByIndex", std::function<void(int)>([self](int num) {
                       if (sceneGame* g = self.get()) g->onClickGameSkillByIndex(num);
                   }));
}

void sceneGame::awake() {
    // Both icon checks stay off until resetModeIcons arms them for a battle.
    m_bCheckArena = m_bCheckBoss = false;
    // -1 differs from a real count of 0 or more, so the first unpaused tick sees a change and
    // draws the label.
    tryCntArena = tryCntBoss = -1;
    show(objDevilCharacter, false);
    show(objDevilEffect, false);
    // The slider components are looked up once and kept, since the mana and open-power gauges are
    // redrawn often.
    if (engine::Node* n = imageMP.get()) sliderMp = n->getComponent<engine::Slider>();
    if (engine::Node* n = imageOpenPower.get()) sliderOpenPower = n->getComponent<engine::Slider>();
}

void sceneGame::tick() {
    sceneManager* mgr = sceneManager::instance();
    const bool panelShown = mgr && shown(mgr->panelGame);
    // While the game panel is hidden nothing here runs: no back key, no timers, no ring.
    if (!panelShown) return;

    if (engine::Input::backPressedThisTick()) {
        // The order matters: setup is opened from the pause popup, so it is tested first and the
        // back key closes the inner popup. With another popup open the key does nothing, and with
        // none open it pauses.
        if (shown(popupGameSetup)) {
            if (menuHooks.onClickPopupSetupClose) menuHooks.onClickPopupSetupClose();
        } else if (shown(popupPause)) {
            onClickPopupPausResume();
        } else if (!m_bShowPopup) {
            onClickMenuPause();
        }
    }

    GameData& cur = DataManager::cur();
    if (isNormalMode() && !GameManager::isPause) {
        if (LevelManager* lv = levels()) {
            // Compares the counts last drawn, not the record's, so no icon appears before
            // refreshTryCnt has run once. Clearing the flag makes each icon appear at most once
            // for each resetModeIcons, even if it is hidden later.
            if (tryCntArena > 0 && m_bCheckArena && cur.lv >= lv->ARENA_LEVEL_LIMIT) {
                show(objIconArena, true);
                m_bCheckArena = false;
            }
            if (tryCntBoss > 0 && m_bCheckBoss && cur.lv >= lv->BOSS_LEVEL_LIMIT) {
                show(objIconBoss, true);
                m_bCheckBoss = false;
            }
        }
        // Open power alternates between two timers: timeOpenPowerFire counts down while the effect
        // is on, and only when it is spent does timeOpenPowerCur count up towards the next one.
        // Both use the game clock, so they follow the game and not real time.
        if (cur.heroState > 0) {
            const float dt = GameManager::deltaTime();
            if (cur.timeOpenPowerFire > 0) {
                cur.timeOpenPowerFire -= dt;
                if (cur.timeOpenPowerFire <= 0) show(objOpenPowerEffect, false);
            } else {
                cur.timeOpenPowerCur += dt;
                if (cur.timeOpenPowerCur >= LevelManager::DEF_OPEN_POWER_TIME_WAIT_MAX) {
                    cur.timeOpenPowerFire = LevelManager::DEF_OPEN_POWER_TIME_CONTINUE_MAX;
                    show(objOpenPowerEffect, true);
                    // Restarting the charge from 0 here leaves the gauge empty for the whole
                    // effect, because the branch above does not touch this timer.
                    cur.timeOpenPowerCur = 0;
                    const std::string name = engine::prefs().getString(KEY_OPEN_POWER_NAME, "");
                    if (!name.empty() && mgr) mgr->showPopupNotice(name, nullptr, NOTICE_TIME);
                }
                // Redrawn only while charging; during the effect the value does not change.
                refreshOpenPower();
            }
        }
    }
    // The counts can change outside this class, so they are polled; comparing with the drawn
    // copies avoids rebuilding the text on each tick.
    if (!GameManager::isPause && (cur.tryCntArena != tryCntArena || cur.tryCntBoss != tryCntBoss))
        refreshTryCnt();

    // The auto-fire ring turns while it shows (decoration: real time, not the game clock).
    if (engine::Node* ring = particleAuto.get(); ring && ring->activeInHierarchy()) {
        // The angle falls by 90 degrees a second, one turn in four seconds. The remainder keeps it
        // between -360 and 0, so a long battle does not erode its float precision.
        m_autoSpin = std::fmod(m_autoSpin - AUTO_SPIN_DEGREES * engine::Time::unscaledDeltaTime(), 360.0f);
        ring->setLocalEulerAngles({0, 0, m_autoSpin});
    }
}

// ---------------------------------------------------------------- HUD

void sceneGame::refresh() {
    refreshCoin();
    refreshEXP();
    refreshMP();
    refreshStage();
    refreshSkill();
    refreshAuto();
    refreshLv();
    refreshTryCnt();
    // Auto fire belongs to normal mode alone, so its button is hidden in arena, boss and hero
    // fights.
    show(objBtnAuto, isNormalMode());
    show(objOpenPowerGauge, DataManager::cur().heroState > 0);
    refreshOpenPower();
}

void sceneGame::refreshCoin() {
    const GameData& cur = DataManager::cur();
    setText(textCoin, money(cur.coin, MoneyManager::MoneyType_Three));
    setText(textGold, money(cur.ruby, MoneyManager::MoneyType_One));
}

void sceneGame::refreshMP() {
    const GameData& cur = DataManager::cur();
    setText(textMP, money(cur.mpCur, MoneyManager::MoneyType_One) + "/" +
                        money(cur.mpMax, MoneyManager::MoneyType_One));
    // The slider works in percent: 30 of 60 mana gives 50.
    const float value = float(cur.mpCur / cur.mpMax) * 100.0f;
    if (engine::Slider* s = sliderMp.get()) s->setValue(value, false);
}

void sceneGame::refreshEXP() {
    const GameData& cur = DataManager::cur();
    // The fraction is cut off below, not rounded: 45 of 60 shows 75%, and 99.9 shows 99%, so the
    // bar does not claim to be full too early.
    const float ratio = float(cur.expCur / cur.expMax) * 100.0f;
    // A damaged record can hold an experience maximum of 0: show an empty bar rather than garbage.
    const int p = std::isfinite(ratio) ? int(ratio) : 0;
    setText(textEXP, std::to_string(p) + "%");
    setSlider(imageEXP, float(p));
}

void sceneGame::refreshLv() {
    // Levels are stored from 0 and shown from 1; the cast makes the text a whole number.
    setText(textLv, "Lv." + std::to_string(std::int64_t(DataManager::cur().lv) + 1));
}

void sceneGame::refreshStage() {
    const GameData& cur = DataManager::cur();
    // Each mode has its own counter in the record, stored from 0 and shown plus one. Any mode not
    // listed is shown as a normal stage.
    switch (GameManager::gameType) {
    case GameDef::GameType_Arena:
        setText(textStage,
                I18NManager::Get("ARENA") + " : " + std::to_string(std::int64_t(cur.arenaCur) + 1));
        break;
    case GameDef::GameType_Boss:
        setText(textStage, I18NManager::Get("BOSS") + " : " + std::to_string(std::int64_t(cur.bossCur) + 1));
        break;
    case GameDef::GameType_Hero:
        setText(textStage, I18NManager::Get("HERO") + " : " + std::to_string(std::int64_t(cur.heroCur) + 1));
        break;
    default: setText(textStage, "Stage : " + std::to_string(std::int64_t(cur.stageCur) + 1)); break;
    }
}

void sceneGame::refreshTryCnt() {
    const GameData& cur = DataManager::cur();
    // These copies are what tick compares and what its icon checks read. Without the update the
    // label would be rebuilt on every unpaused tick.
    tryCntArena = cur.tryCntArena;
    tryCntBoss = cur.tryCntBoss;
    setText(textTryCnt, I18NManager::Get("ARENA") + ":" + std::to_string(tryCntArena) + "\n" +
                            I18NManager::Get("BOSS") + ":" + std::to_string(tryCntBoss));
}

void sceneGame::refreshSkill() {
    const GameData& cur = DataManager::cur();
    DataManager* data = DataManager::instance();
    for (int i = 0; i < GameDef::DEF_SKILL_SIZE; ++i) {
        // The frame marks the one skill equal to skillOpenCur, and the dark cover lies on skills
        // below level 1. Without a data manager all of them are covered.
        show(selectSkill[size_t(i)], i == cur.skillOpenCur);
        show(darkImgSkill[size_t(i)], !data || data->getSkillLv(i) < 1);
    }
}

void sceneGame::refreshAuto() {
    // The auto_ setting survives in the record through other modes; the ring just stays hidden
    // there.
    show(particleAuto, isNormalMode() && DataManager::cur().auto_ != 0);
}

void sceneGame::refreshOpenPower() {
    // The charge as a percent of the full wait, so half the wait puts the gauge at 50.
    const float value =
        float(DataManager::cur().timeOpenPowerCur / LevelManager::DEF_OPEN_POWER_TIME_WAIT_MAX) * 100.0f;
    if (engine::Slider* s = sliderOpenPower.get()) s->setValue(value, false);
}

void sceneGame::refreshBackGround() {
    const GameData& cur = DataManager::cur();
    // The normal stage is the default and the other modes replace it with their own counter. Boss
    // and hero fights share one picture set but index it with different counters.
    int level = cur.stageCur;
    if (GameManager::gameType == GameDef::GameType_Arena) level = cur.arenaCur;
    if (GameManager::gameType == GameDef::GameType_Boss) level = cur.bossCur;
    if (GameManager::gameType == GameDef::GameType_Hero) level = cur.heroCur;
    // A missing picture keeps the one shown (the loader has logged it).
    engine::SpriteRef background;
    if (GameManager::gameType == GameDef::GameType_Arena)
        background = ResourceManager::getBackgroundArena(level);
    else if (GameManager::gameType == GameDef::GameType_Normal)
        background = ResourceManager::getBackgroundNormal(level);
    else
        background = ResourceManager::getBackgroundBoss(level);
    if (engine::SpriteRenderer* bg = objBackground.get(); bg && background) bg->setSprite(background);
    // The staff picture follows the weapon level rather than the stage, and a picture that fails
    // to load leaves the old one in place.
    if (engine::SpriteRenderer* st = objStaff.get())
        if (engine::SpriteRef s = ResourceManager::getStaff(cur.lvWeapon)) st->setSprite(s);
}

void sceneGame::setStageSetting() {
    GameData& cur = DataManager::cur();
    // Changes the record only: the mana bar and the experience percent stay as drawn until the
    // next refresh.
    cur.mpCur = cur.mpMax;
    // The experience needed is derived again from the level, so a stored maximum does not outlast
    // a change in the level table.
    if (LevelManager* lv = levels()) cur.expMax = lv->getNextExp(cur.lv);
}

// ---------------------------------------------------------------- skills and auto fire

void sceneGame::onClickGameSkillByIndex(int num) {
    setSelectSkill(num);
}

void sceneGame::setSelectSkill(int skill) {
    // Skills cannot be switched while the battle is held or a popup covers it.
    if (GameManager::isPause || m_bShowPopup) return;
    DataManager* data = DataManager::instance();
    // A skill is open from level 1 up. The test switch lets locked ones be chosen too; otherwise a
    // locked skill brings a notice and the choice stays.
    if ((data && data->getSkillLv(skill) > 0) || GameDef::DEF_TEST_SKILL) {
        showPopupMsgSkillInfo(skill);
        DataManager::cur().skillOpenCur = skill;
        refreshSkill();
    } else if (sceneManager* mgr = sceneManager::instance()) {
        mgr->showPopupNotice(I18NManager::Get("NOT_OPEN_SKILL"), nullptr, NOTICE_TIME);
    }
}

void sceneGame::showPopupMsgSkillInfo(int skill) {
    DataManager* data = DataManager::instance();
    LevelManager* lv = levels();
    const int level = data ? data->getSkillLv(skill) : 0;
    const double mana = lv ? lv->getMPBySkill(skill) : 0;
    const double power = lv ? lv->getSkillPower(skill, level) : 0;
    // The name keys count from 1, so skill 0 reads SKILL_NAME_1. Power is a factor and is shown in
    // percent: 1.5 becomes 150%.
    const std::string text =
        " Lv." + std::to_string(level) + " " + I18NManager::Get("SKILL_NAME_" + std::to_string(skill + 1)) +
        "\n" + I18NManager::Get("NEED_MANA") + money(mana, MoneyManager::MoneyType_One) + "\n" +
        I18NManager::Get("DAMAGE") + money(power * 100, MoneyManager::MoneyType_One) + "%";
    setText(textPopupMsgSelectSkill, text);
    showPopupMsg(popupMsgSelectSkill.get(), nullptr, NOTICE_TIME);
}

void sceneGame::onClickGameAuto() {
    if (GameManager::isPause || GameManager::isHold || m_bShowPopup) return;
    GameData& cur = DataManager::cur();
    // Flips between 0 and 1, which holds only while auto_ has one of those two values.
    cur.auto_ = 1 - cur.auto_;
    refreshAuto();
}

void sceneGame::onClickIconArena() {
    // The menu supplies these hooks; until it has, a click on the icon does nothing.
    if (menuHooks.openModePopup) menuHooks.openModePopup(GameDef::GameType_Arena);
}

void sceneGame::onClickIconBoss() {
    if (menuHooks.openModePopup) menuHooks.openModePopup(GameDef::GameType_Boss);
}

// ---------------------------------------------------------------- pause

void sceneGame::onClickMenuPause() {
    // A battle already paused or held is left alone, so a second press cannot open the pause popup
    // over another flow that paused the game.
    if (GameManager::isHold || GameManager::isPause) return;
    SoundManager::playSFX("click");
    GameManager::isPause = true;
    showPopup(popupPause.get());
}

void sceneGame::onClickPopupPausResume() {
    SoundManager::playSFX("click");
    // Closing the pause popup is also what lets the battle run on; the back key takes this same
    // path.
    GameManager::isPause = false;
    closePopup(popupPause.get());
}

void sceneGame::onClickPopupPauseSetup() {
    SoundManager::playSFX("click");
    // The flag is cleared before the second popup is requested. isPause is not touched, so the
    // battle stays held behind the setup popup.
    m_bShowPopup = false;
    showPopup(popupGameSetup.get());
}

void sceneGame::onClickPopupPauseClose() {
    SoundManager::playSFX("click");
    // The pause is set again so that the battle does not move on during the fade.
    GameManager::isPause = true;
    // The unfinished stage does not count: the record keeps the stage as the battle started it.
    engine::Handle<sceneGame> self(this);
    fadeThrough(
        [self] {
            // Saving, closing the popup and going to the menu happen in the middle of the fade,
            // while the screen is black.
            DataManager::saveData(true);
            if (sceneGame* g = self.get()) g->closePopup(g->popupPause.get());
            if (sceneManager* mgr = sceneManager::instance()) mgr->gotoMenu();
        },
        afterBattle);
}

// ---------------------------------------------------------------- out of mana

void sceneGame::onClickRetry() {
    UnitManager* u = units();
    if (!u) return;
    // A battle allows one refill: refill raises this count, so running dry a second time ends in
    // game over.
    if (u->m_mpRefillCnt > 0) {
        setGameOver();
        return;
    }
    // Shots in flight may still win and coins may still be on their way, so the offer waits until
    // both lists are empty. With no enemy alive there is nothing left to continue for.
    if (!u->m_arrMissileList.empty() || !u->m_arrGetCoinList.empty() || u->getLiveEnermyCnt() <= 0)
        return; // asked again next frame
    GameManager::isPause = true;
    showPopup(popupRetry.get());
    // The price is charged exactly; the label rounds it to two decimals (a normal stage's price is
    // computed in single precision, which would print as 5.59500026702881).
    const double price = levels() ? levels()->getRubySpentByRetry(GameManager::gameType) : 0;
    setText(textPopupRetryGem, I18NManager::Format(I18NManager::Get("UI_RETRY_PRICE"),
                                                   {MoneyManager::formatNumber(price, 0, 2)}));
}

void sceneGame::onClickPopupRetryAd() {
    SoundManager::playSFX("click");
    if (GameManager::isHold) return;
    GameData& cur = DataManager::cur();
    // With passAd above 0 the refill is free: no rubies are taken and the price is not looked at.
    if (cur.passAd > 0) {
        refill();
        return;
    }
    // Worked out again from the game type, not read from the label, so the comparison and the
    // charge use the unrounded price.
    const double price = levels() ? levels()->getRubySpentByRetry(GameManager::gameType) : 0;
    if (cur.ruby >= price) {
        AfterRetryAd(price);
    } else {
        engine::logInfo("Not Enough Gems, TODO jump to shop");
        if (sceneManager* mgr = sceneManager::instance())
            mgr->showPopupNotice(I18NManager::Get("NOT_ENOUGHT_RUBY"), nullptr, NOTICE_TIME);
    }
}

void sceneGame::AfterRetryAd(double rubies) {
    GameData& cur = DataManager::cur();
    cur.ruby -= rubies;
    // The payment is saved before the mana is given.
    DataManager::saveData(true);
    refreshCoin();
    refill();
}

void sceneGame::refill() {
    // This is the count onClickRetry tests, so it has to rise for free and paid refills alike.
    if (UnitManager* u = units()) u->m_mpRefillCnt += 1;
    GameData& cur = DataManager::cur();
    cur.mpCur = cur.mpMax;
    refreshMP();
    closePopup(popupRetry.get());
    // Released last, when the mana is full and the popup is closed.
    GameManager::isPause = false;
}

void sceneGame::onClickPopupRetryHome() {
    SoundManager::playSFX("click");
    DataManager::saveData(true);
    // Giving up keeps the battle paused while its units are removed. Unlike the other ways out,
    // this one goes to the menu without a fade.
    GameManager::isPause = true;
    removeAllUnits();
    closePopup(popupRetry.get());
    if (sceneManager* mgr = sceneManager::instance()) mgr->gotoMenu();
    afterBattle();
}

void sceneGame::refreshPopupRetryTime(float timeAutoRestart) {
    const GameData& cur = DataManager::cur();
    // The countdown is shown only to players with passAd or restart above 0; for others the label
    // is blanked.
    if (cur.passAd <= 0 && cur.restart <= 0) {
        setText(textPopupRestartTime, "");
        return;
    }
    // Time left as minutes and seconds: 75 becomes (01:15). The lower bound holds it at (00:00)
    // once the timer has passed its maximum.
    const int secs = std::max(0, int(GameDef::DEF_RESTART_TIME_MAX - timeAutoRestart));
    char buf[32];
    std::snprintf(buf, sizeof buf, "(%02d:%02d)", secs / 60, secs % 60);
    setText(textPopupRestartTime, buf);
}

void sceneGame::setGameOver() {
    GameManager::isPause = true;
    DataManager::saveData(true);
    std::string mode;
    switch (GameManager::gameType) {
    case GameDef::GameType_Arena: mode = I18NManager::Get("ARENA"); break;
    case GameDef::GameType_Boss: mode = I18NManager::Get("BOSS"); break;
    case GameDef::GameType_Hero: mode = I18NManager::Get("HERO"); break;
    default: mode = I18NManager::Get("DUNGEON"); break;
    }
    // Shared by both endings: normally it runs as the notice's callback, and without a scene
    // manager it runs directly, so the battle is cleared either way. The units go while the screen
    // is black.
    auto leave = [] {
        fadeThrough(
            [] {
                removeAllUnits();
                if (sceneManager* mgr = sceneManager::instance()) mgr->gotoMenu();
            },
            afterBattle);
    };
    if (sceneManager* mgr = sceneManager::instance())
        mgr->showPopupNotice(I18NManager::Format(I18NManager::Get("FAIL_TO_CLEAR"), {mode}), leave,
                             NOTICE_TIME);
    else
        leave();
}

// ---------------------------------------------------------------- treasure and reward

void sceneGame::refreshReward() {
    const GameData& cur = DataManager::cur();
    const UnitManager* units = UnitManager::instance();
    LevelManager* lv = levels();
    if (!units || !lv) return;
    // The stage adds its own share: stageCur 50 gives 10 more gold and 0.1 more rubies. Dividing
    // as float keeps fractions, so stage 3 adds 0.6 gold instead of 0.
    double c = units->m_rewardCoin + double(float(cur.stageCur) / 5.0f);
    double r = units->m_rewardRuby + double(float(cur.stageCur) / 500.0f);
    // The special multipliers cover the earned amount with its stage share. The ruby bonus d is
    // gathered afterwards and is not multiplied by them.
    if (units->m_bGetSpecialCoin) c *= LevelManager::SOUL_STONE_EFFECT_COIN_RATE;
    if (units->m_bGetSpecialRuby) r *= LevelManager::SOUL_STONE_EFFECT_RUBY_RATE;
    double d = lv->getItemAddGetRuby() + lv->getDragonItemAddGetRuby() + lv->getDevilShopAddRuby() +
               lv->getDevilStoneAddRuby();
    // Tripling comes last and covers the bonus as well. Once it is taken only the centre button
    // remains, so it is not offered twice.
    if (units->m_bGet3xTreasure) {
        engine::logInfo("treasure 3x");
        c *= 3;
        r *= 3;
        d *= 3;
        show(popupRewardObjOk, false);
        show(popupRewardObjOkCenter, true);
    } else {
        show(popupRewardObjOk, true);
        show(popupRewardObjOkCenter, false);
    }
    const std::string line1 = Util::GetColorText(
        money(c, MoneyManager::MoneyType_One) + " " + I18NManager::Get("GOLD"), GameDef::DEF_COIN_COLOR);
    std::string ruby;
    // The bonus is already inside the first number: with r = 2 and d = 1 the text gives 3 and then
    // (+1).
    if (d > 0)
        ruby = money(r + d, MoneyManager::MoneyType_Zero) + "(+" + MoneyManager::formatNumber(d, 0, 15) +
               ")" + " " + I18NManager::Get("RUBY");
    else
        ruby = money(r, MoneyManager::MoneyType_Zero) + " " + I18NManager::Get("RUBY");
    // Only the text and the buttons change here; setMakeRewardGold is called later, from the OK
    // button.
    setText(textPopupRewardMsg, line1 + "\n" + Util::GetColorText(ruby, GameDef::DEF_RUBY_COLOR));
}

void sceneGame::setShowTreasure() {
    // The side button layout appears only in normal mode for players without passAd; all others
    // get the single centre button.
    const bool centreOnly = !isNormalMode() || DataManager::cur().passAd > 0;
    show(popupRewardObjOk, !centreOnly);
    show(popupRewardObjOkCenter, centreOnly);
    engine::Node* treasure = popupTreasure.get();
    engine::Node* reward = popupGameReward.get();
    if (!treasure || !reward) return;
    // Both popups start at half size so the tweens below have something to grow from.
    treasure->setLocalScale({0.5f, 0.5f, 1});
    reward->setLocalScale({0.5f, 0.5f, 1});
    treasure->setActive(true);
    // Faster game speeds shorten the animation to match, while speeds of 1 or less leave it at its
    // normal length.
    const float k = GameManager::timeScale > 1 ? GameManager::timeScale : 1.0f;
    engine::TweenHandle seq = engine::sequence();
    seq.append(engine::scaleTo(treasure, 1.07f, 0.1f / k));
    seq.append(engine::scaleTo(treasure, 1.0f, 0.12f / k));
    seq.appendInterval(1.0f / k);
    seq.append(engine::scaleTo(reward, 1.07f, 0.1f / k));
    seq.append(engine::scaleTo(reward, 1.0f, 0.12f / k));
    engine::Handle<sceneGame> self(this);
    // The reward opens when the whole sequence is done: 0.1 + 0.12 + 1 + 0.1 + 0.12 = 1.44 seconds
    // at normal speed, or 0.72 at a time scale of 2. The handle covers the scene going away in
    // between.
    seq.onComplete([self] {
        sceneGame* g = self.get();
        if (!g) return;
        show(g->popupTreasure, false);
        g->showPopup(g->popupGameReward.get(), ShowType_direct);
    });
}

void sceneGame::onClickPopupGameRewardOk() {
    SoundManager::playSFX("click");
    closePopup(popupGameReward.get());
    // Called after the popup is closed, so the reward flow goes on in UnitManager with nothing of
    // this popup in front.
    if (UnitManager* u = units()) u->setMakeRewardGold();
}

void sceneGame::onClickPopupGameRewardAd() {
    SoundManager::playSFX("click");
    if (GameManager::isHold) return;
    GameData& cur = DataManager::cur();
    if (cur.passAd <= 0) {
        engine::logInfo("Pop Up Game Reward");
        return;
    }
    cur.achievementAdCnt += 1;
    // Set before refreshReward, which reads this flag to triple the amounts and swap the buttons.
    if (UnitManager* u = units()) u->m_bGet3xTreasure = true;
    refreshReward();
}

// Grants the same tripled reward as the button handler above but tests neither passAd nor isHold,
// so the caller has to decide that the reward is due.
void sceneGame::AfterPopup() {
    DataManager::cur().achievementAdCnt += 1;
    if (UnitManager* u = units()) u->m_bGet3xTreasure = true;
    refreshReward();
}

// ---------------------------------------------------------------- what the battle asks of the scene

void sceneGame::resetModeIcons() {
    show(objIconArena, false);
    show(objIconBoss, false);
    // Arms both checks again; tick then brings each icon back once its level and remaining tries
    // allow it.
    m_bCheckArena = m_bCheckBoss = true;
}

void sceneGame::hideTeacher() {
    show(objStaffTeacher, false);
}

void sceneGame::showMagicBookIcon(int book) {
    // All icons are hidden and the current one is forgotten first, so an index outside the list,
    // such as -1, leaves no icon showing.
    for (const auto& icon : objIconMagicBookList) show(icon, false);
    objIconMagicBook = engine::Handle<engine::Node>();
    if (book < 0 || book >= int(objIconMagicBookList.size())) return;
    objIconMagicBook = objIconMagicBookList[size_t(book)];
    show(objIconMagicBook, true);
}

bool sceneGame::isMagicBookIconShown() const {
    const engine::Node* n = objIconMagicBook.get();
    // Tests the whole hierarchy, so an icon under a hidden parent counts as not shown.
    return n && n->activeInHierarchy();
}

engine::Vec3 sceneGame::magicBookIconPosition() const {
    const engine::Node* n = objIconMagicBook.get();
    // Gives the zero vector when no icon is chosen, which looks like a real position; ask
    // isMagicBookIconShown first.
    return n ? n->position() : engine::Vec3{};
}

bool sceneGame::isRetryPopupOpen() const {
    return shown(popupRetry);
}

void sceneGame::closeRetryPopup() {
    closePopup(popupRetry.get());
}

bool sceneGame::isRewardPopupOpen() const {
    return shown(popupGameReward);
}

void sceneGame::setRewardCountText(std::string_view text) {
    setText(textPopupRewardCount, text);
}

void sceneGame::closeRewardPopup() {
    // Closed as this controller's own popup, so its open-popup flag does not outlive it.
    closePopup(popupGameReward.get());
}

void sceneGame::showDevilMode() {
    // The effect is switched on before the character is looked up, so it shows even when the
    // layout has no character node.
    show(objDevilEffect, true);
    engine::Node* devil = objDevilCharacter.get();
    if (!devil) return;
    devil->setActive(true);
    // The character pops in from half size, overshoots to 1.07 and settles at 1 in 0.22 seconds.
    // Unlike the treasure animation, these times are not shortened at higher game speeds.
    devil->setLocalScale({0.5f, 0.5f, 1});
    engine::TweenHandle seq = engine::sequence();
    seq.append(engine::scaleTo(devil, 1.07f, 0.1f));
    seq.append(engine::scaleTo(devil, 1.0f, 0.12f));
}
