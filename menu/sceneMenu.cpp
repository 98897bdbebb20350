/*
 * Runs the main menu: its header, its buttons, the setup popup, the back key and the countdowns.
 * The bind methods connect fields and handlers to a layout by name and have to run before that
 * layout is loaded. Each tick first offers a back press to the open popups, then advances the
 * timers in GameManager, then rewrites the labels that are on screen from the current GameData.
 * The dungeon, boss, hero and arena popups have controllers of their own, reached through handles
 * that may be empty. Popups opened here are refreshed before they are shown.
 */
#include "menu/sceneMenu.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "audio/SoundManager.h"
#include "balance/BalanceMath.h"
#include "balance/LevelManager.h"
#include "balance/MoneyManager.h"
#include "base/Settings.h"
#include "battle/flow/TutorialManager.h"
#include "battle/flow/menuArena.h"
#include "battle/flow/menuBoss.h"
#include "battle/flow/menuBossInfo.h"
#include "battle/flow/menuDugeon.h"
#include "battle/flow/menuHero.h"
#include "core/GameManager.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/App.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/OpenUrl.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "menu/MenuText.h"

namespace {

// A mail address fit to follow "mailto:": letters, digits and . _ % + - around one @, nothing that could
// add headers or a body to the message.
using PopupList = std::initializer_list<const engine::Handle<engine::Node>*>;

// The position tests require text before the @, text after it and no second @. The character test
// leaves out ? and &, which begin and separate the extra fields of a mailto link.
bool isPlainMailAddress(const std::string& address) {
    const size_t at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= address.size() ||
        address.find('@', at + 1) != std::string::npos)
        return false;
    // The parameter is unsigned char because std::isalnum is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    return std::all_of(address.begin(), address.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '%' || c == '+' || c == '-' || c == '@';
    });
}

} // namespace

// An empty handle counts as not showing, so callers may pass popups that were never bound, and a
// true result means get() gives a node.
bool sceneMenu::isShowing(const engine::Handle<engine::Node>& popup) {
    const engine::Node* n = popup.get();
    return n && n->activeSelf();
}

// The strings are the names used in the menu panel's layout; renaming one on either side alone
// breaks the connection.
void sceneMenu::bindPanel(engine::LayoutBinder& binder) {
    binder.bind("textLv", textLv);
    binder.bind("textCoin", textCoin);
    binder.bind("textRuby", textRuby);
    binder.bind("textDragon", textDragon);
    binder.bind("textAd", textAd);
    binder.bind("imgReward", imgReward);
    binder.bind("effectHeroHellOpen", effectHeroHellOpen);
    bindClick(binder, "onClickMenuDugeon", this, &sceneMenu::onClickMenuDugeon);
    bindClick(binder, "onClickMenuBoss", this, &sceneMenu::onClickMenuBoss);
    bindClick(binder, "onClickMenuHero", this, &sceneMenu::onClickMenuHero);
    bindClick(binder, "onClickMenuArena", this, &sceneMenu::onClickMenuArena);
    bindClick(binder, "onClickMenuWeapon", this, &sceneMenu::onClickMenuWeapon);
    bindClick(binder, "onClickMenuSkill", this, &sceneMenu::onClickMenuSkill);
    bindClick(binder, "onClickMenuSetup", this, &sceneMenu::onClickMenuSetup);
    bindClick(binder, "onClickMenuTips", this, &sceneMenu::onClickMenuTips);
}

void sceneMenu::bindSetup(engine::LayoutBinder& binder) {
    binder.bind("menuSetup", menuSetup);
    binder.bind("sliderMusic", sliderMusic);
    binder.bind("sliderSound", sliderSound);
    binder.bind("popupSetupTextCloudLoad", popupSetupTextCloudLoad);
    // The handler keeps a handle instead of `this` and resolves it on each call, so a slider event
    // that arrives after the menu is gone does nothing. Only the music slider gets a handler here;
    // the sound slider is read when the popup closes.
    engine::Handle<sceneMenu> self(this);
    binder.handler("onClickPopupSetupChangeMusic", std::function<void(float)>([self](float v) {
                       if (sceneMenu* m = self.get()) m->onClickPopupSetupChangeMusic(v);
                   }));
    bindClick(binder, "onClickPopupSetupClose", this, &sceneMenu::onClickPopupSetupClose);
    bindClick(binder, "onClickMenuTutorial", this, &sceneMenu::onClickMenuTutorial);
    bindClick(binder, "onClickMenuContactUs", this, &sceneMenu::onClickMenuContactUs);
    bindClick(binder, "onClickPopupSetupLinkCafe", this, &sceneMenu::onClickPopupSetupLinkCafe);
}

void sceneMenu::awake() {
    popoupSkillIndex = 0;
    popoupItemIndex = 0;
    popoupMagicBookIndex = 0;
    popupDevilStoneSaveTabType = 0;
    popupDevilStoneSaveSelectIndex = 0;
    popupDevilStoneSaveCollectionIndex = 0;
    popupDevilStoneBoxSelectIndex = 0;
    flagEnterGame = 0;
    m_bPopupNickNameReg = false;
    m_bShowBuyResultPopup = false;
}

void sceneMenu::start() {
    SoundManager::playBgm("bgmMain");
    if (engine::Node* reward = imgReward.get()) {
        // Two linear half turns of 0.5 s make one full turn per second. The pass ends at -360
        // degrees, the same orientation as 0, so a repeat starts without a jump.
        m_rewardSpin = engine::sequence();
        m_rewardSpin.append(engine::rotateLocalTo(reward, {0, 0, -180}, 0.5f).setEase(engine::Ease::Linear));
        m_rewardSpin.append(engine::rotateLocalTo(reward, {0, 0, -360}, 0.5f).setEase(engine::Ease::Linear));
        m_rewardSpin.setLoops(-1);
    }
    if (GameDef::DEF_BACKEND_LOGIN_YN) setLogin();
    checkHeroPointReturn();
}

// ---------------------------------------------------------------------------------------------------------
// Per-frame tick

void sceneMenu::tick() {
    // A handled back press ends the tick, so the timers do not advance and no label is rewritten
    // in it.
    if (handleBackKey()) return;
    // These flags carry the results of the timer calls to the label step, so advanceTimers has to
    // run first.
    bool arenaOut = false, bossOut = false, heroFlag = false, cloudOut = false, bookOut = false;
    advanceTimers(arenaOut, bossOut, heroFlag, cloudOut, bookOut);
    refreshCountdownLabels(arenaOut, bossOut, heroFlag, cloudOut, bookOut);
}

// Handles at most one popup per press, and the order of the tests decides which. False means that
// there was no press, no scene manager or no visible menu panel, and the tick goes on as usual.
bool sceneMenu::handleBackKey() {
    if (!engine::Input::backPressedThisTick()) return false;
    sceneManager* mgr = sceneManager::instance();
    if (!mgr || !isShowing(mgr->panelMenu)) return false;

    // An open message comes before all other popups, and back takes its Yes path.
    if (isShowing(mgr->popupMsg)) {
        mgr->onClickPopupMsgYes();
        return true;
    }
    if (isShowing(menuRanking)) {
        onClickPopupRankingClose();
        return true;
    }
    if (isShowing(menuRankType)) {
        onClickPopupRankingTypeClose();
        return true;
    }
    // Used where a controller is missing: isShowing gives false for it, so the loops pass over it.
    // It is a named local because the references and the pointer lists below refer to it until the
    // function ends.
    const engine::Handle<engine::Node> none;
    const engine::Handle<engine::Node>& bossInfo = m_bossInfo ? m_bossInfo->menuBossInfo : none;
    const engine::Handle<engine::Node>& boss = m_boss ? m_boss->menuBoss : none;
    // Boss info is tested before the boss popup here and the arena popup further down, since both
    // of those controllers link to it; back then closes the info and leaves the popup it belongs
    // to.
    for (const engine::Handle<engine::Node>* p :
         PopupList{&bossInfo, &boss, &menuItem, &menuShop, &menuAchievement}) {
        if (isShowing(*p)) {
            closePopup(p->get());
            return true;
        }
    }
    // Kept out of the lists because closing setup also applies the volumes and saves, which a bare
    // closePopup would miss.
    if (isShowing(menuSetup)) {
        onClickPopupSetupClose();
        return true;
    }
    const engine::Handle<engine::Node>& dugeon = m_dugeon ? m_dugeon->menuDugeon : none;
    const engine::Handle<engine::Node>& hero = m_hero ? m_hero->menuHero : none;
    const engine::Handle<engine::Node>& arena = m_arena ? m_arena->menuArena : none;
    for (const engine::Handle<engine::Node>* p :
         PopupList{&dugeon, &hero, &arena, &menuWeapon, &menuSkill, &menuCoupon}) {
        if (isShowing(*p)) {
            closePopup(p->get());
            return true;
        }
    }
    // Nothing was open, so back asks whether to leave; quitting happens only in the message's
    // callback.
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, I18NManager::Get("EXIT_GAME"),
                      [] { engine::quitApplication(0); });
    return true;
}

// Steps all the timers whether or not their popups are showing, so a countdown goes on behind a
// closed popup. The results go out through the references for refreshCountdownLabels.
void sceneMenu::advanceTimers(bool& arenaOut, bool& bossOut, bool& heroFlag, bool& cloudOut, bool& bookOut) {
    const double dt = GameManager::deltaTime();
    arenaOut = GameManager::setTimePassArena(dt);
    bossOut = GameManager::setTimePassBoss(dt);
    GameManager::setTimePassAdLimit(dt);
    const bool heroOut = GameManager::setTimePassHero(dt);
    GameManager::setTimePassManaStone(dt);
    cloudOut = GameManager::setTimePassCloudLoad(dt);
    bookOut = GameManager::setTimePassMagicBook(dt);
    const GameData& cur = DataManager::cur();
    bool currentHeroOut = false;
    // The loop does not stop at the current hero, because each index below heroMax has its own
    // timer to advance. With heroMax 3 and heroCur 1, three timers move and only the result for
    // index 1 is kept. When heroCur equals heroMax, currentHeroOut stays false.
    for (int i = 0; i < cur.heroMax; ++i) {
        const bool out = GameManager::setTimePassHeroCleared(i, dt);
        if (i == cur.heroCur) currentHeroOut = out;
    }
    heroFlag = heroOut || currentHeroOut;
}

// Reads the times after they were advanced. Apart from the ad timer, a label is written only while
// its popup shows. In each popup the countdown text is written before the full refresh for a
// finished timer, so the refresh has the last word.
void sceneMenu::refreshCountdownLabels(bool arenaOut, bool bossOut, bool heroFlag, bool cloudOut,
                                       bool bookOut) {
    const GameData& cur = DataManager::cur();
    const bool testModes = GameDef::DEF_TEST_ARENA_BOSS;
    const bool heroShowing = m_hero && m_hero->isShowing();
    const bool arenaShowing = m_arena && m_arena->isShowing();
    const bool bossShowing = m_boss && m_boss->isShowing();

    if (isShowing(menuSetup) && cur.timeLoadLimit > 0)
        setLabel(popupSetupTextCloudLoad, MenuText::bracketedMinutes(cur.timeLoadLimit));
    if (isShowing(menuMagicBook) && cur.magicBookTime > 0)
        setLabel(textPopupMagicBookPointGet, MenuText::hours(cur.magicBookTime));
    if (arenaShowing && cur.timeArena > 0 && !testModes)
        setLabel(m_arena->textPopupArenaTime, MenuText::bracketedMinutes(cur.timeArena));
    // No flag reports the end of this timer, so the label is emptied here as soon as the time is
    // no longer above 0.
    if (isShowing(menuWeapon))
        setLabel(textPopupWeaponTimeLimit,
                 cur.timeManaStone > 0 ? MenuText::bracketedMinutes(cur.timeManaStone) : "");
    // The hero name label doubles as a countdown in two cases that exclude each other. When
    // heroCur equals heroMax it shows timeHero as minutes and seconds, except from the last hero
    // index on; for any other hero it shows that hero's limit time with hours.
    if (heroShowing && cur.timeHero > 0 && cur.heroCur == cur.heroMax &&
        cur.heroMax < GameDef::DEF_HERO_SIZE - 1 && !testModes)
        setLabel(m_hero->textPopupHeroName, MenuText::minutes(cur.timeHero));
    if (heroShowing && cur.heroCur != cur.heroMax && !testModes) {
        const DataManager* data = DataManager::instance();
        const int left = data ? MenuText::wholeSeconds(data->getHeroLimitTime(cur.heroCur)) : 0;
        // Time is cut to whole seconds first, so 0.9 s left gives 0 and the label keeps its text.
        // A missing DataManager gives 0 as well.
        if (left > 0) setLabel(m_hero->textPopupHeroName, MenuText::hours(left));
    }
    if (arenaShowing && arenaOut) m_arena->refreshPopupArena();
    if (bossShowing && cur.timeBoss > 0 && !testModes)
        setLabel(m_boss->textPopupBossTime, MenuText::bracketedMinutes(cur.timeBoss));
    if (bossShowing && bossOut) m_boss->refreshPopupBoss();
    if (heroShowing && heroFlag) m_hero->refreshPopupHero();
    if (isShowing(menuSetup) && cloudOut) refreshCloudLoad();
    if (isShowing(menuMagicBook) && bookOut) refreshPopupMagicBook();
    if (cur.timeAdLimit > 0) setLabel(textAd, MenuText::minutes(cur.timeAdLimit));
}

// ---------------------------------------------------------------------------------------------------------
// Header

void sceneMenu::refresh() {
    const GameData& cur = DataManager::cur();
    // The level is stored from 0, so a stored 0 is shown as Lv.1.
    setLabel(textLv, "Lv." + std::to_string(static_cast<long long>(cur.lv) + 1));
    refreshCoin();
    const bool allHeroes = cur.heroMax >= GameDef::DEF_HERO_SIZE;
    // The notice appears once: the entry is set to 1 right after it, and later refreshes skip it.
    // The effect below does not depend on the entry and shows whenever heroMax has reached
    // DEF_HERO_SIZE.
    if (allHeroes && engine::prefs().getInt(KEY_OPEN_HELL_MSG, 0) <= 0) {
        setGameEnding();
        engine::prefs().setInt(KEY_OPEN_HELL_MSG, 1);
    }
    setShown(effectHeroHellOpen, allHeroes);
    refreshAchivementNewIcon();
    setVersionCheck();
}

void sceneMenu::refreshCoin() {
    const GameData& cur = DataManager::cur();
    // Without a MoneyManager the coin and ruby labels keep their old texts, while the dragon count
    // is still written.
    if (const MoneyManager* money = MoneyManager::instance()) {
        setLabel(textCoin, money->getMoney(cur.coin, MoneyManager::MoneyType_Three));
        setLabel(textRuby, money->getMoney(cur.ruby, MoneyManager::MoneyType_One));
    }
    // Capped so that the first number never exceeds the total after the slash.
    const int dragons = std::min(cur.bossMax, GameDef::DEF_BOSS_SIZE);
    setLabel(textDragon, std::to_string(dragons) + "/" + std::to_string(GameDef::DEF_BOSS_SIZE));
}

// Ends nothing: it only shows the hell mode notice for NOTICE_SECONDS.
void sceneMenu::setGameEnding() {
    if (sceneManager* mgr = sceneManager::instance())
        mgr->showPopupNotice(I18NManager::Get("OPEN_HELL_MODE"), nullptr, NOTICE_SECONDS);
}

// Pays back, once per save, what the hero items above level 10 cost more under the old prices than
// under the new ones. If a manager is missing it returns with the flag still 0, so the next start
// tries again.
void sceneMenu::checkHeroPointReturn() {
    GameData& cur = DataManager::cur();
    if (cur.flagHeroPointReturn != 0) return;
    const LevelManager* levels = LevelManager::instance();
    const DataManager* data = DataManager::instance();
    if (!levels || !data) return;
    double oldTotal = 0, newTotal = 0;
    for (int i = 0; i < GameDef::DEF_ARENA_SHOP_MAX; ++i) {
        const int lv = data->getHeroItemLv(i);
        if (lv <= 10) continue;
        oldTotal += levels->getHeroItemUpgradePrice(i, lv);
        newTotal += levels->getHeroItemUpgradePriceNew(i, lv);
    }
    int refund = 0;
    // Old prices of 500 against new ones of 320 give back 180 points; if the new total is equal or
    // higher, the refund stays 0.
    if (oldTotal > 0 && newTotal < oldTotal) refund = toInt32(oldTotal - newTotal);
    cur.arenaPoint += refund;
    // Set even when nothing is refunded, so the sums are not worked out again. Points and flag
    // change before the one save, which keeps them together and prevents a second payment.
    cur.flagHeroPointReturn = 1;
    DataManager::saveData(true);
    if (refund > 0)
        if (sceneManager* mgr = sceneManager::instance())
            mgr->showPopupMsg(
                GameDef::PopupMsgType_Ok,
                I18NManager::Format(I18NManager::Get("REBALANCE_SOUL"), {std::to_string(refund)}), nullptr);
}

// Adds a fixed 20 ruby and 1000 coins and saves before the header is rewritten with the new
// totals.
void sceneMenu::AfterFreeRuby() {
    GameData& cur = DataManager::cur();
    cur.ruby += 20;
    cur.coin += 1000;
    DataManager::saveData(true);
    refreshCoin();
}

// ---------------------------------------------------------------------------------------------------------
// Menu buttons

bool sceneMenu::isMenuInputBlocked() const {
    // The weapon, skill, setup, tips and contact handlers ask this first and do nothing, not even
    // play the click, while it is true.
    return GameManager::isHold || TutorialManager::isTutorial;
}

void sceneMenu::showMenuPopup(engine::Node* popup) {
    showPopup(popup, ShowType_normal);
}

void sceneMenu::closeMenuPopup(engine::Node* popup) {
    closePopup(popup);
}

void sceneMenu::allowPopupOver() {
    m_bShowPopup = false;
}

// The four mode buttons only pass the click on to their popup's controller; no input check or
// sound happens at this level, and a missing controller makes the click do nothing. The battle's
// hints for arena and boss come in through the same methods.
void sceneMenu::onClickMenuDugeon() {
    if (DugeonPopup* p = m_dugeon.get()) p->onClickMenuDugeon();
}

void sceneMenu::onClickMenuBoss() {
    if (BossPopup* p = m_boss.get()) p->onClickMenuBoss();
}

void sceneMenu::onClickMenuHero() {
    if (HeroPopup* p = m_hero.get()) p->onClickMenuHero();
}

void sceneMenu::onClickMenuArena() {
    if (ArenaPopup* p = m_arena.get()) p->onClickMenuArena();
}

void sceneMenu::onClickMenuWeapon() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    // Both refreshes run before the popup is shown, so it does not open with old values.
    refreshPopupWeapon();
    refreshPopupWeaponManaStone();
    showPopup(menuWeapon.get(), ShowType_normal);
}

void sceneMenu::onClickMenuSkill() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    refreshPopupSkill();
    showPopup(menuSkill.get(), ShowType_normal);
}

void sceneMenu::onClickMenuSetup() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    refreshPopupSetup();
    showPopup(menuSetup.get(), ShowType_normal);
}

void sceneMenu::onClickMenuTips() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    // The tip keys are numbered from 1: n = 3 shows the text of TIPS_3.
    const int n = GameManager::range(1, GameDef::DEF_TIP_SIZE);
    TutorialManager::showCharacterTipMsg(I18NManager::Get("TIPS_" + std::to_string(n)));
}

// ---------------------------------------------------------------------------------------------------------
// Setup popup

void sceneMenu::refreshPopupSetup() {
    // Volumes are fractions and the sliders work in percent, so 0.35 is set as 35. Passing false
    // for notify keeps setValue from running the change handler, which would write the volume
    // straight back.
    if (engine::Slider* s = sliderMusic.get()) s->setValue(SoundManager::bgmVolume() * 100.0f, false);
    if (engine::Slider* s = sliderSound.get()) s->setValue(SoundManager::sfxVolume() * 100.0f, false);
    refreshCloudLoad();
}

// Runs while the slider is dragged, so the change is heard at once; saving waits until the popup
// closes.
void sceneMenu::onClickPopupSetupChangeMusic(float value) {
    SoundManager::setBgmVoulme(value / 100.0f);
}

// Applies both sliders, saves and only then closes. The back key, the contact button and the
// battle's pause also close the popup this way. A slider that was not bound leaves its volume as
// it is.
void sceneMenu::onClickPopupSetupClose() {
    SoundManager::playSFX("click");
    if (const engine::Slider* s = sliderMusic.get()) SoundManager::setBgmVoulme(s->value() / 100.0f);
    if (const engine::Slider* s = sliderSound.get()) SoundManager::setSfxVoulme(s->value() / 100.0f);
    DataManager::saveData(true);
    closePopup(menuSetup.get());
}

void sceneMenu::onClickMenuTutorial() {
    closePopup(menuSetup.get());
    // Step and clear mark go back to 0 before TutorialManager is set up again, so anything it
    // reads from them is already reset.
    engine::prefs().setInt(TutorialManager::KEY_TUTORIAL_STEP, 0);
    engine::prefs().setInt(TutorialManager::KEY_TUTORIAL_CLEAR, 0);
    TutorialManager::init();
    TutorialManager::setCheck();
}

void sceneMenu::onClickMenuContactUs() {
    if (isMenuInputBlocked()) return;
    SoundManager::playSFX("click");
    // Setup closes first, so the volumes are saved before the mail program takes over, and it
    // stays closed even if no address is configured or the address is refused below.
    onClickPopupSetupClose();
    const auto address = Settings::getText(KEY_SUPPORT_MAIL);
    if (!address) return;
    if (!isPlainMailAddress(*address)) {
        engine::logError("settings: \"" + std::string(KEY_SUPPORT_MAIL) + "\" is not a plain mail address");
        return;
    }
    engine::openUrl("mailto:" + *address);
}

void sceneMenu::onClickPopupSetupLinkCafe() {
    SoundManager::playSFX("click");
    // Without this setting the button only plays its click.
    if (const auto url = Settings::getText(KEY_COMMUNITY_URL)) engine::openUrl(*url);
}
