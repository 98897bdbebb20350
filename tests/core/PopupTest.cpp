/*
 * Drives popups, transient messages, notices and message boxes through a loaded main scene, then
 * checks what is visible, which callbacks ran and what the shared popup count says. The fixture
 * supplies two controllers, the dark backdrop and two spare nodes that serve as popups. Tests open
 * and close through the controllers or click the box's buttons, and time passes in frames of 1/60
 * s. The last test builds no main scene and exercises the singleton lookup itself.
 */
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "engine/ui/Widgets.h"
#include "menu/sceneMenu.h"

namespace {

class PopupTest : public FrameTest {
protected:
    // The scene has to be loaded before the singletons and node paths are looked up. Both popups
    // start inactive, so a later activeSelf() of true comes from the call under test.
    void SetUp() override {
        ASSERT_NE(mainScene(), nullptr) << (log.lines().empty() ? "" : log.lines().front());
        mgr = sceneManager::instance();
        menu = sceneMenu::instance();
        back = node("sceneGame/CanvasBackdrop/DarkBack");
        ASSERT_TRUE(mgr && menu && back);
        a = engine::Node::create("PopupA", node("sceneGame/CanvasPopups"));
        b = engine::Node::create("PopupB", node("sceneGame/CanvasPopups"));
        a->setActive(false);
        b->setActive(false);
    }
    sceneManager* mgr = nullptr;
    sceneMenu* menu = nullptr;
    engine::Node* back = nullptr;
    engine::Node* a = nullptr;
    engine::Node* b = nullptr;
};

// Each controller holds one popup, but they share popupCnt, and the backdrop stays on while it is
// above zero. The count runs 1 after a opens, 1 after b is refused, 2 when the menu opens b, 1
// after a closes and 0 after b closes.
TEST_F(PopupTest, OnePopupPerControllerAndTheBackdropCountsAcrossControllers) {
    mgr->showPopup(a, sceneManager::ShowType_direct);
    mgr->showPopup(b, sceneManager::ShowType_direct);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf()) << "a second popup on the same controller is refused";
    EXPECT_EQ(GameManager::popupCnt, 1);
    EXPECT_TRUE(back->activeSelf());

    menu->showPopup(b, sceneMenu::ShowType_direct);
    EXPECT_EQ(GameManager::popupCnt, 2);
    mgr->closePopup(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(back->activeSelf()) << "the other controller's popup is still open";
    menu->closePopup(b);
    EXPECT_FALSE(back->activeSelf());

    // Unmatched closes leave the count at zero.
    mgr->closePopup(a);
    menu->closePopup(b);
    EXPECT_EQ(GameManager::popupCnt, 0);
    EXPECT_FALSE(back->activeSelf());
    // Had the two extra closes driven the count to -2, this show would bring it to -1, not 1.
    mgr->showPopup(a, sceneManager::ShowType_direct);
    EXPECT_EQ(GameManager::popupCnt, 1);
    EXPECT_TRUE(back->activeSelf());
}

// The scale starts at 0.5, has overshot 1 by 0.1 s and is back at 1 after 26 frames, about 0.43 s.
TEST_F(PopupTest, NormalShowPopsInFromHalfScale) {
    mgr->showPopup(a, sceneManager::ShowType_normal);
    EXPECT_FLOAT_EQ(a->localScale().x, 0.5f);
    tick(6); // 0.1 s
    EXPECT_GT(a->localScale().x, 1.0f);
    tick(20);
    EXPECT_FLOAT_EQ(a->localScale().x, 1.0f);
}

TEST_F(PopupTest, SecondTransientMessageCutsTheFirstShort) {
    auto* textA = engine::Node::create("Text", a)->addComponent<engine::Text>();
    auto* textB = engine::Node::create("Text", b)->addComponent<engine::Text>();
    int firstRan = 0, secondRan = 0;
    mgr->showPopupMsg(
        a, [&] { ++firstRan; }, 0.2f, sceneManager::ShowType_direct);
    // 20 frames are about 0.33 s, so the 0.2 s display is over and some 0.13 s of the fade has
    // run.
    tick(20); // inside the 0.3 s fade-out
    const float alphaAtCut = textA->alpha();
    EXPECT_GT(alphaAtCut, 0.0f);
    EXPECT_LT(alphaAtCut, 1.0f);

    mgr->showPopupMsg(
        b, [&] { ++secondRan; }, 0.2f, sceneManager::ShowType_normal);
    EXPECT_FLOAT_EQ(textB->alpha(), 1.0f);
    EXPECT_EQ(GameManager::popupCnt, 0) << "messages leave the popup count alone";
    tick(120);
    EXPECT_EQ(firstRan, 0) << "the cut message's callback is lost";
    EXPECT_EQ(secondRan, 1);
    EXPECT_TRUE(a->activeSelf()) << "the cut message stays where it stood";
    EXPECT_FLOAT_EQ(textA->alpha(), alphaAtCut);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_FLOAT_EQ(textB->alpha(), 0.0f);
    EXPECT_FALSE(mgr->seqNotice.isActive());
}

TEST_F(PopupTest, NoticeOnTheSameNodeReplaysInFull) {
    auto* text = mgr->textNotice.get();
    ASSERT_NE(text, nullptr);
    std::vector<std::string> ran;
    mgr->showPopupNotice(
        "first", [&] { ran.push_back("first"); }, 0.7f);
    // Both notices share one node, so the second must restart the timing. It begins at frame 50;
    // 60 frames later the first would be 110 frames old, yet the node is still up, and it goes
    // down within the next 60.
    tick(50);
    mgr->showPopupNotice(
        "second", [&] { ran.push_back("second"); }, 0.7f);
    EXPECT_EQ(text->text(), "second");
    tick(60); // the first would have ended by now
    EXPECT_TRUE(mgr->popupNotice.get()->activeSelf());
    tick(60);
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
    EXPECT_FALSE(mgr->popupNotice.get()->activeSelf());
}

TEST_F(PopupTest, MessageBoxKinds) {
    engine::Node* box = mgr->popupMsg.get();
    struct Case {
        GameDef::PopupMsgType type;
        bool okShown, yesNoShown, closesOnYes;
    };
    const Case cases[] = {
        {GameDef::PopupMsgType_Ok, true, false, true},
        {GameDef::PopupMsgType_YesNo, false, true, true},
        {GameDef::PopupMsgType_Ver, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        int ran = 0;
        mgr->showPopupMsg(c.type, "text", [&] { ++ran; });
        EXPECT_TRUE(box->activeSelf());
        EXPECT_EQ(mgr->textMsg.get()->text(), "text");
        EXPECT_EQ(mgr->popupMsgButtonOk.get()->activeSelf(), c.okShown);
        EXPECT_EQ(mgr->popupMsgButtonYes.get()->activeSelf(), c.yesNoShown);
        EXPECT_EQ(mgr->popupMsgButtonNo.get()->activeSelf(), c.yesNoShown);
        engine::Node* confirm = c.okShown ? mgr->popupMsgButtonOk.get() : mgr->popupMsgButtonYes.get();
        confirm->getComponent<engine::Button>()->click();
        EXPECT_EQ(ran, 1);
        if (c.closesOnYes) {
            EXPECT_FALSE(box->activeSelf());
            EXPECT_EQ(GameManager::popupCnt, 0);
        } else {
            confirm->getComponent<engine::Button>()->click();
            EXPECT_EQ(ran, 2) << "each press runs the action";
            EXPECT_TRUE(box->activeSelf()) << "the version box never closes";
            EXPECT_EQ(GameManager::popupCnt, 1);
            // The version box is still open and counted, so the test closes it by hand.
            mgr->closePopup(box);
        }
    }
}

TEST_F(PopupTest, NoClosesWithoutTheAction) {
    int ran = 0;
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, "sure?", [&] { ++ran; });
    mgr->popupMsgButtonNo.get()->getComponent<engine::Button>()->click();
    EXPECT_EQ(ran, 0);
    EXPECT_FALSE(mgr->popupMsg.get()->activeSelf());
    EXPECT_FALSE(back->activeSelf());
}

// A failed lookup is not remembered: a manager added later is found. Once flushDestroys() has
// carried out the destroy, the lookup gives null again instead of the old pointer.
TEST_F(FrameTest, MissingSingletonLogsAndLooksAgain) {
    EXPECT_EQ(sceneManager::instance(), nullptr);
    EXPECT_EQ(log.count("Singleton null error"), 1);
    engine::Node* n = engine::Node::create("Later");
    auto* made = n->addComponent<sceneManager>();
    EXPECT_EQ(sceneManager::instance(), made);
    engine::destroy(n);
    engine::world().flushDestroys();
    EXPECT_EQ(sceneManager::instance(), nullptr);
}

} // namespace
