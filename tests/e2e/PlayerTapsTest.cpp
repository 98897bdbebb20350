/*
 * Taps the menu the way a player does, through the Player helper, and counts the clicks that reach
 * one extra button. The fixture loads the main scene, runs a single tick and adds that button. The
 * tests then tap by node path or by point on the reference screen, with the message box open or
 * closed, on differently shaped screens and from a timed script. SetUp has already used tick 0, so
 * the script test counts its ticks from there.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "engine/core/Input.h"
#include "engine/core/Node.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "tests/support/GameReset.h"
#include "tests/support/Player.h"

namespace {

constexpr const char* kButtonNo = "sceneGame/CanvasPopups/PopupMsg/Panel/ButtonNo";

// The main scene on the menu, with one extra button on the menu panel at the reference point (180, 1000).
class PlayerTaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Scenes::loadScene("sceneGame"), nullptr);
        player.tick();
        mgr = sceneManager::instance();
        ASSERT_NE(mgr, nullptr);
        engine::Node* n = engine::Node::create("Extra", engine::findNode("sceneGame/CanvasPanels/PanelMenu"));
        auto* r = n->addComponent<engine::UiRect>();
        r->anchorMin = r->anchorMax = {0, 0};
        // The anchors sit in the bottom left corner, so y counts upwards here while taps count
        // downwards: 1280 - 1000 puts the centre 280 above the bottom edge.
        r->anchoredPosition = {180, 1280 - 1000};
        r->sizeDelta = {200, 100};
        n->addComponent<engine::Image>();
        button = n->addComponent<engine::Button>();
    }
    bool boxOpen() const { return mgr->popupMsg.get()->activeSelf(); }

    // Declared before the player, so the clean state is set up first and torn down last.
    CleanGame clean;
    Player player;
    sceneManager* mgr = nullptr;
    engine::Button* button = nullptr;
};

TEST_F(PlayerTaps, TapNodeReachesOnlyWhatIsShownOnTop) {
    EXPECT_EQ(player.tapNode("sceneGame/CanvasPanels/PanelMenu/Nothing"),
              "no node \"sceneGame/CanvasPanels/PanelMenu/Nothing\"");
    // The node exists, but the box is closed, so the refusal differs from the one for an unknown
    // path.
    EXPECT_EQ(player.tapNode(kButtonNo), std::string("\"") + kButtonNo + "\" is not shown");
    EXPECT_EQ(player.tapNode("sceneGame/CanvasPanels/PanelMenu/MenuContent/Header"),
              "\"sceneGame/CanvasPanels/PanelMenu/MenuContent/Header\" is not a control");
    EXPECT_EQ(player.tapNode("sceneGame/CanvasPanels/PanelMenu/Extra"), "");
    EXPECT_EQ(button->clickCount(), 1);

    mgr->showReviewPopup();
    player.tick(30); // the box has popped in
    ASSERT_TRUE(boxOpen());
    // tapNode answers with the reason it did not tap, or with an empty string after a tap, so a
    // covered button gets no click.
    const std::string covered = player.tapNode("sceneGame/CanvasPanels/PanelMenu/Extra");
    EXPECT_NE(covered.find("is covered at its centre"), std::string::npos) << covered;
    EXPECT_EQ(button->clickCount(), 1) << "nothing was tapped";
    // A plain tap where the button is lands on the backdrop.
    player.tap(180, 1000);
    EXPECT_EQ(button->clickCount(), 1);
    EXPECT_TRUE(boxOpen());

    EXPECT_EQ(player.tapNode(kButtonNo), "");
    EXPECT_FALSE(boxOpen());
    player.tap(180, 1000);
    EXPECT_EQ(button->clickCount(), 2);
}

// Taps are given on the reference screen; on screens of other shapes they land where the letterboxed
// picture shows the button.
TEST_F(PlayerTaps, TapsFollowTheLetterbox) {
    // The same shape at three sizes, one wider and one taller. At 1080x1280 the picture keeps
    // scale 1 with 180 pixels free on each side, so reference x 180 is screen x 360.
    const struct { int w, h; } screens[] = {{720, 1280}, {1440, 2560}, {1080, 1280}, {720, 1600}, {360, 640}};
    int clicks = 0;
    for (const auto& s : screens) {
        engine::Screen::setSize(s.w, s.h);
        player.tap(180, 1000);
        EXPECT_EQ(button->clickCount(), ++clicks) << s.w << "x" << s.h;
        // The button reaches 100 to either side of its centre, so 120 is 20 past its edge.
        player.tap(180 + 120, 1000); // just beside it
        EXPECT_EQ(button->clickCount(), clicks) << s.w << "x" << s.h;
    }
}

TEST_F(PlayerTaps, ScriptLinesArriveAtTheirTicks) {
    std::string error;
    // A tap is a press at its tick and a release one tick later, here ticks 3 and 4.
    auto script = engine::parseInputScript("3 tap 180 1000\n6 back\n", "script", error);
    ASSERT_TRUE(script) << error;
    player.setScript(*script); // one tick has run already
    bool backSeen = false;
    while (player.ticks() < 10) {
        player.tick();
        if (engine::Input::backPressedThisTick()) {
            backSeen = true;
            EXPECT_EQ(player.ticks(), 7) << "the line for tick 6 is in the seventh tick";
        }
        // Four ticks done means ticks 0 to 3 have run: the press is in, and the release that makes
        // the click comes with the next one.
        if (player.ticks() == 4) {
            EXPECT_EQ(button->clickCount(), 0) << "pressed, not yet released";
        }
    }
    EXPECT_EQ(button->clickCount(), 1);
    EXPECT_TRUE(backSeen);
    EXPECT_TRUE(player.scriptDone());
}

} // namespace
