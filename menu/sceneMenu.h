#pragma once

#include <array>
#include <span>
#include <string>

#include "base/GameDef.h"
#include "battle/flow/MenuPopupHost.h"
#include "core/SceneSingleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"

namespace engine {
class Text;
class Image;
class Slider;
} // namespace engine

class DugeonPopup;
class BossPopup;
class BossInfoPopup;
class HeroPopup;
class ArenaPopup;
struct GameData;

// The menu controller: the screen between battles. It keeps the header (level, coin, ruby, dragons
// beaten), runs the real-time timers and their countdown labels every frame, answers the Back key, and
// opens every progression popup. Its own popups are the weapon, the skills and the setup; the four mode
// entry popups are battle-flow components it hosts.
class sceneMenu : public SceneSingleton<sceneMenu>, public MenuPopupHost {
public:
    // Key-value entry: 1 once the hell-mode notice has been shown on this installation.
    static constexpr std::string_view KEY_OPEN_HELL_MSG = "openHellMsg";
    // Settings ("config/settings") with the support mail address and the community page.
    static constexpr std::string_view KEY_SUPPORT_MAIL = "supportMail";
    static constexpr std::string_view KEY_COMMUNITY_URL = "communityUrl";
    // Seconds of the short notices.
    static constexpr float NOTICE_SECONDS = 0.7f;

    // --- mode entry popups (components on the same node, handed in at install) ---
    engine::Handle<DugeonPopup> m_dugeon;
    engine::Handle<BossPopup> m_boss;
    engine::Handle<BossInfoPopup> m_bossInfo;
    engine::Handle<HeroPopup> m_hero;
    engine::Handle<ArenaPopup> m_arena;

    // --- header ---
    engine::Handle<engine::Text> textLv;
    engine::Handle<engine::Text> textCoin;
    engine::Handle<engine::Text> textRuby;
    engine::Handle<engine::Text> textDragon;
    engine::Handle<engine::Text> textAd;
    engine::Handle<engine::Node> imgReward;
    engine::Handle<engine::Node> effectHeroHellOpen;

    // --- popups of later screens, bound when those screens are built (none shows until then) ---
    engine::Handle<engine::Node> menuInfo;
    engine::Handle<engine::Node> menuItem;
    engine::Handle<engine::Node> menuMagicBook;
    engine::Handle<engine::Node> menuShop;
    engine::Handle<engine::Node> menuAchievement;
    engine::Handle<engine::Node> menuCoupon;
    engine::Handle<engine::Node> menuRankType;
    engine::Handle<engine::Node> menuRanking;
    engine::Handle<engine::Text> textPopupMagicBookPointGet;

    // --- weapon popup ---
    engine::Handle<engine::Node> menuWeapon;
    engine::Handle<engine::Text> textPopupWeaponPrice;
    engine::Handle<engine::Text> textPopupWeaponPower1;
    engine::Handle<engine::Text> textPopupWeaponPower2;
    engine::Handle<engine::Image> imgPopupWeapon1;
    engine::Handle<engine::Image> imgPopupWeapon2;
    engine::Handle<engine::Text> textPopupWeaponName1;
    engine::Handle<engine::Text> textPopupWeaponName2;
    engine::Handle<engine::Text> textPopupWeaponTimeLimit;

    // --- power stones: dragon stones in the boss popup, mana stones in the weapon popup, soul stones in
    // the arena popup. Each slot is its own button and shows its picture, its value lines and its grade.
    static constexpr int DRAGON_SLOTS = 3;
    static constexpr int MANA_SLOTS = 2;
    static constexpr int SOUL_SLOTS = 3;
    struct StoneSlot {
        engine::Handle<engine::Text> values;
        engine::Handle<engine::Text> grade;
        engine::Handle<engine::Image> picture;
    };
    std::array<StoneSlot, DRAGON_SLOTS> dragonSlots;
    std::array<StoneSlot, MANA_SLOTS> manaSlots;
    std::array<StoneSlot, SOUL_SLOTS> soulSlots;
    engine::Handle<engine::Text> textPopupWeaponStonePrice;
    engine::Handle<engine::Text> textPopupWeaponStoneMax;
    engine::Handle<engine::Text> textPopupWeaponManaStoneMax;
    engine::Handle<engine::Text> textPopupArenaSoulStonePrice;
    engine::Handle<engine::Text> textPopupArenaSoulStonePoint;
    engine::Handle<engine::Text> textPopupArenaSoulStoneMax;

    // --- skill popup ---
    engine::Handle<engine::Node> menuSkill;
    std::array<engine::Handle<engine::Node>, GameDef::DEF_SKILL_SIZE> selectSkill;
    std::array<engine::Handle<engine::Node>, GameDef::DEF_SKILL_SIZE> darkSkill;
    engine::Handle<engine::Text> textPopupSkillName;
    engine::Handle<engine::Text> textPopupSkillDesc;
    engine::Handle<engine::Text> textPopupSkillNextLv;
    engine::Handle<engine::Text> textPopupSkillNextDamage;
    engine::Handle<engine::Text> textPopupSkillNextNeedMana;
    engine::Handle<engine::Text> textPopupSkillNextPrice;
    engine::Handle<engine::Text> textPopupSkillOPenPrice;
    engine::Handle<engine::Node> popupSkillGroupBuy;
    engine::Handle<engine::Node> popupSkillGroupUpgrade;
    engine::Handle<engine::Node> popupSkillButtonInit;

    // --- setup popup ---
    engine::Handle<engine::Node> menuSetup;
    engine::Handle<engine::Slider> sliderMusic;
    engine::Handle<engine::Slider> sliderSound;
    engine::Handle<engine::Text> popupSetupTextCloudLoad;

    // --- selection state of the popups, 0 when the controller is created ---
    int popoupSkillIndex = 0;
    int popoupItemIndex = 0;
    int popoupMagicBookIndex = 0;
    int popupDevilStoneSaveTabType = 0;
    int popupDevilStoneSaveSelectIndex = 0;
    int popupDevilStoneSaveCollectionIndex = 0;
    int popupDevilStoneBoxSelectIndex = 0;
    bool m_bPopupNickNameReg = false;
    bool m_bShowBuyResultPopup = false;

    // The spin of the reward icon (one clockwise turn per second, for ever).
    engine::TweenHandle m_rewardSpin;

    // Binds the menu panel and the controller's popups (layouts under layouts/main/) to these fields and
    // handlers.
    void bindPanel(engine::LayoutBinder& binder);
    void bindWeapon(engine::LayoutBinder& binder);
    void bindSkill(engine::LayoutBinder& binder);
    void bindSetup(engine::LayoutBinder& binder);
    // The stone sections inside the boss, arena and weapon layouts.
    void bindDragonStone(engine::LayoutBinder& binder);
    void bindSoulStone(engine::LayoutBinder& binder);
    void bindManaStone(engine::LayoutBinder& binder);

    void awake() override;
    // The menu music, the reward spin, the backend login and the one-time hero shop refund.
    void start() override;
    // The Back key, then every timer and its label.
    void tick() override;

    // Header and hell-mode state; runs whenever the menu panel shows and after the record was replaced.
    void refresh();
    // Coin, ruby and dragon labels; every change of coin or ruby calls it.
    void refreshCoin();
    // The one-time refund after the hero shop prices above level 10 were lowered.
    void checkHeroPointReturn();
    // The hell-mode notice.
    void setGameEnding();
    // Grants 20 ruby and 1,000 coin (no button calls it).
    void AfterFreeRuby();

    // --- menu buttons ---
    void onClickMenuDugeon();
    void onClickMenuBoss();
    void onClickMenuHero();
    void onClickMenuArena();
    void onClickMenuWeapon();
    void onClickMenuSkill();
    void onClickMenuSetup();
    void onClickMenuTips();

    // --- weapon popup ---
    void refreshPopupWeapon();
    // Buys the next staff grade: refused at the top grade, then without more coin than the price, then
    // without more ruby than the price.
    void onClickPopupWeaponUpgrade();
    void onClickPopupWeaponClose();

    // --- skill popup ---
    void refreshPopupSkill();
    void onClickMenuPopupSkillByNum(int num);
    // Opens a locked skill for ruby or raises an open one a level for coin (a balance equal to the
    // price is enough).
    void onClickMenuPopupSkillUpgrade();
    // Asks, then puts the selected skill back to level 1 and refunds the coin of its upgrades.
    void onClickMenuPopupSkillInit();
    void onClickPopupSkillClose();

    // --- power stones ---
    // The picture index of a stone of a grade, the same for all three families.
    static int rollStonePicture(int grade);
    // Why a roll of each family is refused for this record: the text key of the refusal, in the order the
    // slot buttons check them; empty when a roll may go ahead.
    static std::string_view dragonStoneRefusal(const GameData& cur);
    static std::string_view manaStoneRefusal(const GameData& cur);
    static std::string_view soulStoneRefusal(const GameData& cur);
    // Dragon stones: 40 ruby a roll, once a dragon is beaten; the grade grows with the boss wins.
    void refreshPopupWeaponStone() override;
    void onClickPopupWeaponDragonStone(int i);
    void setBuyStone(int i);
    // Mana stones: free from player level 300, one roll every 20 minutes.
    void refreshPopupWeaponManaStone();
    void onClickPopupWeaponManaStone(int i);
    void setBuyMana(int i);
    void onClickPopupWeaponManaStoneInfo();
    void refreshPopupManaStoneInfo();
    // Soul stones: 10 arena points a roll, after more than 200 arena wins.
    void refreshPopupSoulStone() override;
    void onClickPopupArenaSoulStone(int i);
    void setBuySoul(int i);

    // --- setup popup ---
    void refreshPopupSetup();
    void onClickPopupSetupChangeMusic(float value);
    // Applies both volumes, saves and closes.
    void onClickPopupSetupClose();
    // Starts the tutorial again from its first step.
    void onClickMenuTutorial();
    void onClickMenuContactUs();
    void onClickPopupSetupLinkCafe();

    // --- MenuPopupHost ---
    bool isMenuInputBlocked() const override;
    void showMenuPopup(engine::Node* popup) override;
    void closeMenuPopup(engine::Node* popup) override;
    void allowPopupOver() override;

    // --- calls into later screens; each does nothing until its screen is built ---
    // Backend login (online work).
    void setLogin();
    // The "new" mark of the achievement button (achievements).
    void refreshAchivementNewIcon();
    // The version check against the title data (online work).
    void setVersionCheck();
    // The cloud-load countdown of the setup popup (cloud save work).
    void refreshCloudLoad();
    // The magic book popup (items and magic books).
    void refreshPopupMagicBook();
    // The ranking popups (online work).
    void onClickPopupRankingClose();
    void onClickPopupRankingTypeClose();

    // True while the popup node exists and is switched on.
    static bool isShowing(const engine::Handle<engine::Node>& popup);

private:
    // Handles the Back key; true when it was pressed (the frame's timers then wait).
    bool handleBackKey();
    void advanceTimers(bool& arenaOut, bool& bossOut, bool& heroFlag, bool& cloudOut, bool& bookOut);
    void bindStoneSlots(engine::LayoutBinder& binder, std::string_view family, std::span<StoneSlot> slots,
                        engine::Handle<engine::Text>& range);
    void refreshCountdownLabels(bool arenaOut, bool bossOut, bool heroFlag, bool cloudOut, bool bookOut);
};
