#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "../core/FrameFixture.h"
#include "balance/MoneyManager.h"
#include "battle/flow/menuArena.h"
#include "battle/flow/menuBoss.h"
#include "battle/flow/menuBossInfo.h"
#include "battle/flow/menuDugeon.h"
#include "battle/flow/menuHero.h"
#include "data/DataManager.h"
#include "engine/core/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "menu/sceneMenu.h"

// The main scene on its menu panel, with taps that go through the event system at screen positions.
class MenuTest : public FrameTest {
protected:
    MenuTest() {
        engine::Screen::setSize(engine::kReferenceWidth, engine::kReferenceHeight);
        engine::Input::reset();
    }
    ~MenuTest() override { engine::Input::reset(); }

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

    // The screen centre of a visible UI node, in reference pixels (y down); (-1, -1) when it is not laid out.
    static engine::Point2 centreOf(engine::Node* n) {
        std::vector<engine::UiElement> elements;
        engine::layoutCanvases(engine::EventSystem::camera(), engine::kReferenceWidth,
                               engine::kReferenceHeight, elements);
        for (const engine::UiElement& e : elements)
            if (e.node == n) return e.toTarget.apply({e.rect.x + e.rect.w / 2, e.rect.y + e.rect.h / 2});
        return {-1, -1};
    }
    static void press(engine::InputEvent::Type type, engine::Point2 at) {
        engine::InputEvent e;
        e.type = type;
        e.position = {at.x, at.y};
        engine::Input::queue(e);
    }
    // Presses and releases at a screen position, one tick each.
    static void tap(engine::Point2 at) {
        press(engine::InputEvent::Type::PointerDown, at);
        tick();
        press(engine::InputEvent::Type::PointerUp, at);
        tick();
    }
    // Taps the centre of the node at `path` (from the scene root); fails the test when it is not on screen.
    static void tapNode(std::string_view path) {
        engine::Node* n = engine::findNode("sceneGame/" + std::string(path));
        ASSERT_NE(n, nullptr) << path;
        const engine::Point2 at = centreOf(n);
        ASSERT_GE(at.x, 0) << path << " is not on screen";
        tap(at);
    }
    static void pressBack() {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Back;
        engine::Input::queue(e);
        tick();
    }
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
