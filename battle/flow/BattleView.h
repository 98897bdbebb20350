#pragma once

#include <string_view>

#include "engine/core/Math.h"

// What UnitManager needs of the battle scene's controller: HUD refreshes, the mode icons, the teacher and
// magic-book icons, and the retry and reward popups. The battle scene implements it (sceneGame derives
// from it); while no implementation is live the battle runs without a screen: the refreshes do nothing
// and no popup is ever open.
class BattleView {
public:
    virtual ~BattleView() = default;

    // --- HUD ---
    virtual void refreshMP() {}
    virtual void refreshCoin() {}
    virtual void refreshEXP() {}
    virtual void refreshLv() {}
    virtual void refreshStage() {}

    // --- stage build ---
    // Hides the arena and boss icons and lets them show again (m_bCheckArena, m_bCheckBoss).
    virtual void resetModeIcons() {}
    // Hides the teacher and its staff (the teacher helps only a level-0 player).
    virtual void hideTeacher() {}
    // Hides every magic-book icon, then shows the one of `book` unless it is negative.
    virtual void showMagicBookIcon(int /*book*/) {}
    // Whether the magic-book icon (objIconMagicBook) is shown, and where it is in the world.
    virtual bool isMagicBookIconShown() const { return false; }
    virtual engine::Vec3 magicBookIconPosition() const { return {}; }

    // --- the retry popup (out of mana) ---
    virtual bool isRetryPopupOpen() const { return false; }
    // Opens the retry flow (onClickRetry).
    virtual void onClickRetry() {}
    // The free refill (onClickPopupRetryAd).
    virtual void onClickPopupRetryAd() {}
    virtual void closeRetryPopup() {}
    // Shows the seconds the popup has been open as its countdown.
    virtual void refreshPopupRetryTime(float /*timeAutoRestart*/) {}

    // --- the treasure and its reward popup ---
    virtual void refreshReward() {}
    // Shows the treasure chest and opens the reward popup.
    virtual void setShowTreasure() {}
    virtual bool isRewardPopupOpen() const { return false; }
    // The countdown text of the reward popup (textPopupRewardCount).
    virtual void setRewardCountText(std::string_view /*text*/) {}
    // Closes the reward popup through the scene manager's closePopup.
    virtual void closeRewardPopup() {}

    // --- devil mode ---
    // Shows the devil-mode character (popping from half size) and its effect.
    virtual void showDevilMode() {}
};
