#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../core/FrameFixture.h"
#include "balance/LevelManager.h"
#include "balance/MoneyManager.h"
#include "battle/flow/menuArena.h"
#include "battle/flow/menuBoss.h"
#include "battle/flow/menuBossInfo.h"
#include "battle/flow/menuDugeon.h"
#include "battle/flow/menuHero.h"
#include "data/DataManager.h"
#include "engine/core/Input.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "menu/sceneMenu.h"
#include "tests/support/Player.h"

// The main scene on its menu panel, with taps that go through the event system at screen positions.
class MenuTest : public FrameTest {
protected:
    // The main scene, started, in the given language, with a new player's record.
    void openMenu(I18NManager::LanguageType language = I18NManager::English) {
        engine::prefs().setInt("CurrentLanguage", language);
        ASSERT_NE(mainScene(), nullptr) << ::testing::PrintToString(log.lines());
        ASSERT_NE(menu(), nullptr);
        tick(30); // any start-up notice and pop-in are over
    }

    static sceneMenu* menu() { return sceneMenu::instance(); }
    static GameData& rec() { return DataManager::cur(); }
    static sceneManager* mgr() { return sceneManager::instance(); }

    // Taps the centre of the control at `path` (from the main scene's root) through the event system, as a
    // player would; fails the test when it is missing, hidden or covered.
    void tapNode(std::string_view path) {
        const std::string error = m_player.tapNode("sceneGame/" + std::string(path));
        ASSERT_EQ(error, "") << path;
    }
    void pressBack() { m_player.pressBack(); }
    // The centre of a shown node on the reference screen; nullopt when it is not laid out.
    static std::optional<engine::Point2> centreOf(const engine::Node* n) { return Player::centreOf(n); }

    // Ticks until the fades and pop-ins have played out.
    static void settle() { tick(75); }

    static bool showing(const engine::Handle<engine::Node>& popup) { return sceneMenu::isShowing(popup); }
    static bool messageShowing() { return mgr() && showing(mgr()->popupMsg); }
    static std::string messageText() { return mgr() && mgr()->textMsg ? mgr()->textMsg->text() : ""; }
    static std::string noticeText() {
        return mgr() && mgr()->textNotice && showing(mgr()->popupNotice) ? mgr()->textNotice->text() : "";
    }
    static std::string textOf(const engine::Handle<engine::Text>& t) { return t ? t->text() : "<none>"; }
    static std::string tr(std::string_view key) { return I18NManager::Get(key); }

    Player m_player;
};

// The menu opened, with the balance tables and the record's accessors at hand, for tests that buy.
class MenuShopTest : public MenuTest {
protected:
    LevelManager* levels = nullptr;
    DataManager* data = nullptr;
    void SetUp() override {
        openMenu();
        levels = LevelManager::instance();
        data = DataManager::instance();
        ASSERT_TRUE(levels && data);
    }
    // The message shown (empty when there was none), answered No (which closes a refusal too).
    static std::string takeMessage() {
        if (!messageShowing()) return "";
        std::string text = messageText();
        mgr()->onClickPopupMsgNo();
        return text;
    }
};

// Paths of the menu's nodes as the layouts name them.
namespace menupath {
inline constexpr std::string_view kPanel = "CanvasPanels/PanelMenu/MenuContent/";
inline std::string panel(std::string_view rest) {
    return std::string(kPanel) + std::string(rest);
}
inline std::string popup(std::string_view canvas, std::string_view popup, std::string_view rest) {
    return std::string(canvas) + "/" + std::string(popup) + "/Panel/" + std::string(rest);
}
} // namespace menupath
