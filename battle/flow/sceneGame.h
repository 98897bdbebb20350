#pragma once

#include <array>
#include <functional>

#include "base/GameDef.h"
#include "battle/flow/BattleView.h"
#include "core/SceneSingleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

namespace engine {
class Slider;
class SpriteRenderer;
class Text;
class LayoutBinder;
} // namespace engine

// The battle panel's controller: the HUD (coins, rubies, mana and experience bars, level, stage, tries,
// skill buttons, auto fire, the open-power gauge, the devil character), the pause popup, the out-of-mana
// retry popup with its refill, the game-over path, and the treasure and reward popups that end a stage.
// The battle itself (units, missiles, rewards, stage flow) is UnitManager's.
class sceneGame : public SceneSingleton<sceneGame>, public BattleView {
public:
    // What the battle needs of the menu, which sits above it: its setup popup's close and the mode popups
    // the arena and boss hints open (the achievement check after a battle is UnitManager::menuAfterBattle).
    // The menu fills these when it is installed; unset ones do nothing.
    struct MenuHooks {
        std::function<void()> onClickPopupSetupClose;
        std::function<void(GameDef::GameType)> openModePopup;
    };
    static inline MenuHooks menuHooks;

    engine::Handle<engine::SpriteRenderer> objBackground;
    engine::Handle<engine::SpriteRenderer> objStaff;
    engine::Handle<engine::Node> objStaffTeacher;
    engine::Handle<engine::Node> objBtnAuto;
    engine::Handle<engine::Node> objIconArena, objIconBoss;
    engine::Handle<engine::Node> objOpenPowerEffect;
    std::array<engine::Handle<engine::Node>, GameDef::DEF_MAGIC_BOOK_SIZE> objIconMagicBookList;
    engine::Handle<engine::Node> objIconMagicBook;
    bool m_bCheckArena = false, m_bCheckBoss = false;
    int tryCntArena = -1, tryCntBoss = -1;
    engine::Handle<engine::Node> popupPause;
    engine::Handle<engine::Node> popupRetry;
    engine::Handle<engine::Node> popupMsgSelectSkill;
    engine::Handle<engine::Node> popupTreasure;
    engine::Handle<engine::Node> popupGameReward;
    // The menu's setup popup, shown over the pause popup (the menu hands it over when it is installed).
    engine::Handle<engine::Node> popupGameSetup;
    engine::Handle<engine::Node> objDevilCharacter;
    engine::Handle<engine::Node> objDevilEffect;
    engine::Handle<engine::Text> textCoin;
    engine::Handle<engine::Text> textGold;
    engine::Handle<engine::Text> textStage;
    engine::Handle<engine::Node> particleAuto;
    engine::Handle<engine::Text> textEXP;
    engine::Handle<engine::Node> imageEXP;
    engine::Handle<engine::Text> textMP;
    engine::Handle<engine::Text> textLv;
    engine::Handle<engine::Text> textTryCnt;
    engine::Handle<engine::Text> textPopupRetryGem;
    engine::Handle<engine::Node> imageMP;
    engine::Handle<engine::Node> imageOpenPower;
    std::array<engine::Handle<engine::Node>, GameDef::DEF_SKILL_SIZE> selectSkill;
    std::array<engine::Handle<engine::Node>, GameDef::DEF_SKILL_SIZE> darkImgSkill;
    engine::Handle<engine::Slider> sliderMp, sliderOpenPower;
    engine::Handle<engine::Text> textPopupMsgSelectSkill;
    engine::Handle<engine::Text> textPopupRewardMsg;
    engine::Handle<engine::Text> textPopupRewardCount;
    engine::Handle<engine::Node> popupRewardObjOk;
    engine::Handle<engine::Node> popupRewardObjOkCenter;
    engine::Handle<engine::Text> textPopupRestartTime;
    // The open-power gauge with its icon: shown only once a power is open (heroState > 0).
    engine::Handle<engine::Node> objOpenPowerGauge;

    // Binds the fields and handlers above to the battle panel layout.
    void bindLayout(engine::LayoutBinder& binder);

    void awake() override;
    void tick() override;

    // Button handlers.
    void onClickMenuPause();
    void onClickPopupPausResume();
    void onClickPopupPauseClose();
    void onClickPopupPauseSetup();
    void onClickPopupRetryAd() override;
    void onClickPopupRetryHome();
    void onClickPopupGameRewardAd();
    void onClickPopupGameRewardOk();
    void onClickGameSkillByIndex(int num);
    void onClickGameAuto();
    // The arena and boss hints: open the matching mode popup once the menu offers it.
    void onClickIconArena();
    void onClickIconBoss();

    // HUD refreshes.
    void refresh();
    void refreshCoin() override;
    void refreshMP() override;
    void refreshEXP() override;
    void refreshLv() override;
    void refreshStage() override;
    void refreshSkill();
    void refreshAuto();
    void refreshTryCnt();
    void refreshOpenPower();
    void refreshBackGround();
    // Before every stage: full mana and the experience needed for the next level.
    void setStageSetting();

    // Out of mana (from the battle tick, or a refused shot): the retry popup, or game over after a refill.
    void onClickRetry() override;
    void setGameOver();
    // The time left of the retry popup, which has been open for timeAutoRestart seconds.
    void refreshPopupRetryTime(float timeAutoRestart) override;
    // The refill bought for `rubies` (0 when free).
    void AfterRetryAd(double rubies);

    // Stage end: the amounts on the reward popup, the chest animation, the triple granted elsewhere.
    void refreshReward() override;
    void setShowTreasure() override;
    void AfterPopup();

    void showPopupMsgSkillInfo(int skill);

    // What the battle asks of the scene (see BattleView).
    void resetModeIcons() override;
    void hideTeacher() override;
    void showMagicBookIcon(int book) override;
    bool isMagicBookIconShown() const override;
    engine::Vec3 magicBookIconPosition() const override;
    bool isRetryPopupOpen() const override;
    void closeRetryPopup() override;
    bool isRewardPopupOpen() const override;
    void setRewardCountText(std::string_view text) override;
    void closeRewardPopup() override;
    void showDevilMode() override;
    void setSelectSkill(int skill);

private:
    void refill();
    void leaveBattle();
    float m_autoSpin = 0;
};
