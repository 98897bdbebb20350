/*
 * Builds small canvases in the engine's world, feeds them pointer and text events, and checks the
 * layout, the state of the controls and the drawn result. Events are queued first and take effect
 * in world().tick(); drawing is checked by letting SceneRenderer collect the scene, then counting
 * the draw list's items or submitting it to a software renderer and reading pixels. The world, the
 * input queue and the event system are reached through shared access points, so the fixture clears
 * them around each test. Box positions count y upward from the bottom while pointer events count
 * it downward from the top, so a box at height y is tapped at 1280 - y.
 */
#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneRenderer.h"
#include "engine/ui/Widgets.h"

#include <cmath>
#include <gtest/gtest.h>

#include "TestInput.h"

using namespace engine;

namespace {

class Ui : public ::testing::Test {
protected:
    // The resets run before a test as well as after it, so a pointer still down or a selection
    // left by an earlier test cannot change how the first press is routed. The screen takes the
    // reference size, which lets the tests write positions as plain reference pixels.
    void SetUp() override {
        Screen::setSize(kReferenceWidth, kReferenceHeight);
        Input::reset();
        EventSystem::reset();
    }
    void TearDown() override {
        world().clear();
        EventSystem::reset();
        Input::reset();
    }
    // The two orders are independent: sortingOrder decides what is drawn over what, inputOrder
    // decides which canvas is offered a press first. Both default to 0 here, so a test sets them
    // when canvases overlap.
    Node* canvas(const char* name, int sorting = 0, int input = 0) {
        Node* n = Node::create(name);
        auto* c = n->addComponent<Canvas>();
        c->sortingOrder = sorting;
        c->inputOrder = input;
        return n;
    }
    // A rectangle centred at (x, y) from the lower-left of the screen, w x h, with an image.
    Node* box(Node* parent, const char* name, float x, float y, float w, float h) {
        Node* n = Node::create(name, parent);
        auto* r = n->addComponent<UiRect>();
        // Equal anchors pin the rectangle to one point of the parent, which makes sizeDelta its
        // full size rather than an addition to a stretched one. For a box inside another box the
        // position therefore counts from that parent's lower-left corner, not from the screen's.
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = {x, y};
        r->sizeDelta = {w, h};
        n->addComponent<Image>();
        return n;
    }
    // Press and release at a point given from the top-left of the screen, one tick each.
    void tap(float x, float y) {
        // Press and release need a tick each, because the tests rely on the control being held
        // between the two. The y given here is already in pointer direction, unlike the y passed
        // to box().
        Input::queue(pointerEvent(InputEvent::Type::PointerDown, x, y));
        world().tick();
        Input::queue(pointerEvent(InputEvent::Type::PointerUp, x, y));
        world().tick();
    }
};

} // namespace

TEST_F(Ui, AnchorsPivotsAndScaleGiveTheRectangle) {
    Node* root = canvas("Canvas");
    Node* corner = Node::create("corner", root);
    auto* r = corner->addComponent<UiRect>();
    r->anchorMin = r->anchorMax = {1, 1}; // top-right
    r->pivot = {1, 1};
    r->anchoredPosition = {-10, -20};
    r->sizeDelta = {100, 50};
    Node* inner = Node::create("inner", corner);
    // The inner rectangle fills its parent and has no offset of its own, so the corners checked
    // below are those of the parent, carried through the parent's scale.
    inner->addComponent<UiRect>()->stretch();
    corner->setLocalScale(0.5f, 0.5f);
    std::vector<UiElement> els;
    layoutCanvases(EventSystem::camera(), kReferenceWidth, kReferenceHeight, els);
    // The list holds the canvas node itself, then the corner, then the inner node: parents come
    // before their children, which is why index 2 is the inner one.
    ASSERT_EQ(els.size(), 3u);
    const UiElement& e = els[2];
    EXPECT_EQ(e.node, inner);
    Point2 topRight = e.toTarget.apply({e.rect.x + e.rect.w, e.rect.y + e.rect.h});
    Point2 bottomLeft = e.toTarget.apply({e.rect.x, e.rect.y});
    // On a 720 x 1280 screen the pivot lies 10 left of and 20 below the top-right corner, at (710,
    // 20) with y down. Half scale turns 100 x 50 into 50 x 25, so the opposite corner is at (660,
    // 45).
    EXPECT_NEAR(topRight.x, 710, 1e-3); // scaled about the pivot, which stays put
    EXPECT_NEAR(topRight.y, 20, 1e-3);  // target pixels are y down
    EXPECT_NEAR(bottomLeft.x, 660, 1e-3);
    EXPECT_NEAR(bottomLeft.y, 45, 1e-3);
}

TEST_F(Ui, TopmostControlTakesThePressByInputOrder) {
    Node* menu = canvas("Menu", 0, 0);
    auto* under = box(menu, "under", 100, 100, 100, 100)->addComponent<Button>();
    auto* other = box(menu, "other", 400, 100, 100, 100)->addComponent<Button>();
    // The popup draws below the menu (sorting -1) yet takes input first.
    Node* popup = canvas("Popup", -1, 10);
    Node* backdrop = box(popup, "backdrop", 100, 100, 200, 200); // blocks, no control
    auto* ok = box(popup, "ok", 100, 100, 40, 40)->addComponent<Button>();
    int okClicks = 0;
    // The callback captures the local counter by reference, so it may run only while this test
    // body is active; the taps below all happen within it.
    ok->onClick = [&] { ++okClicks; };

    tap(100, 1280 - 100);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(under->clickCount(), 0);
    tap(100 + 70, 1280 - 100); // on the backdrop beside ok: blocked
    EXPECT_EQ(under->clickCount(), 0);
    EXPECT_EQ(okClicks, 1);
    // This box spans x 350 to 450, clear of the backdrop's 0 to 200, so the popup's higher input
    // order does not keep the press from the menu.
    tap(400, 1280 - 100);
    EXPECT_EQ(other->clickCount(), 1);

    // Hidden popup or a non-interactable group: the press goes through to what is below.
    backdrop->setActive(false);
    // The group is added to the control's own node, so its flag applies to a control beside it and
    // not just to children.
    ok->node()->addComponent<CanvasGroup>()->interactable = false;
    tap(100, 1280 - 100);
    EXPECT_EQ(okClicks, 1);
    popup->setActive(false);
    tap(100, 1280 - 100);
    // The count covers both taps made since the backdrop was hidden: under receives one click in
    // total, not two.
    EXPECT_EQ(under->clickCount(), 1);

    // A release off the control does not click; the control holds the pointer in between.
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, 400, 1280 - 100));
    world().tick();
    EXPECT_TRUE(EventSystem::hasSelection());
    EXPECT_TRUE(EventSystem::pressConsumedThisTick());
    EXPECT_TRUE(other->isHeld());
    Input::queue(pointerEvent(InputEvent::Type::PointerUp, 600, 600));
    world().tick();
    EXPECT_EQ(other->clickCount(), 1);
    EXPECT_FALSE(other->isHeld());
    // The selection is read one tick after the release, whereas isHeld() is already false in the
    // tick that handles the release.
    world().tick();
    EXPECT_FALSE(EventSystem::hasSelection());

    // A press on nothing is not consumed.
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, 600, 600));
    world().tick();
    EXPECT_FALSE(EventSystem::pressConsumedThisTick());
    EXPECT_FALSE(EventSystem::hasSelection());
}

TEST_F(Ui, MarkedForDestructionTakesNoPressAndDrawsNothing) {
    Node* menu = canvas("Menu");
    auto* button = box(menu, "button", 100, 100, 100, 100)->addComponent<Button>();
    Node* unit = Node::create("unit");
    unit->addComponent<SpriteRenderer>()->setSprite(makeSprite("dot", Bitmap(4, 4, {255, 255, 255, 255})));
    SceneRenderer& r = SceneRenderer::instance();
    r.collect();
    // The two items are the button's image and the unit's sprite. The canvas node adds none, and a
    // sprite outside any canvas goes into the same list.
    EXPECT_EQ(r.drawList().itemCount(), 2u);
    // Marked between ticks: still there until the end of the next tick, but out of play at once.
    destroy(button->node());
    destroy(unit);
    // No tick runs between destroy() and this collect, so the empty list shows that the mark alone
    // is enough to leave a node out.
    r.collect();
    EXPECT_EQ(r.drawList().itemCount(), 0u);
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, 100, 1280 - 100));
    world().tick();
    EXPECT_FALSE(EventSystem::pressConsumedThisTick());
    EXPECT_FALSE(EventSystem::hasSelection());
}

// A held control's images draw darker only while it is held, also after another held control went away;
// every picture and text of a node draws, whatever other behaviours sit between them.
TEST_F(Ui, HeldControlsDrawDarkerAndEveryGraphicOfANodeDraws) {
    Node* menu = canvas("Menu");
    Node* held = box(menu, "held", 100, 100, 100, 100);
    held->addComponent<Button>();
    Node* gone = box(menu, "gone", 400, 100, 100, 100);
    gone->addComponent<Button>();
    // box() already gives this node a white image, so the blue one added below is its second and
    // the green one its third. The behaviours between them would expose a search that stops at the
    // first image or at the first component of another kind.
    Node* mixed = box(menu, "mixed", 100, 600, 100, 100);
    mixed->addComponent<Behaviour>();
    mixed->addComponent<Image>()->setColor({0, 0, 1, 1});
    mixed->addComponent<CanvasGroup>();
    mixed->addComponent<Text>()->setText("");
    mixed->addComponent<Image>()->setColor({0, 1, 0, 1});
    auto& sw = SceneRenderer::instance().software();
    // Takes y from the bottom, like box(), and flips it to a target row. It collects afresh on
    // each call so that state changed by the last tick shows up, and beginFrame() paints the
    // reused target black so that pixels of an earlier call do not remain. The cast is there
    // because drawList() hands out a const list.
    auto pixelAt = [&](int x, int y) {
        SceneRenderer::instance().collect();
        sw.beginFrame(kReferenceWidth, kReferenceHeight, Color::black());
        const_cast<DrawList&>(SceneRenderer::instance().drawList()).submit(sw);
        return sw.target().at(x, kReferenceHeight - y);
    };
    const Rgba8 white{255, 255, 255, 255};
    EXPECT_EQ(pixelAt(100, 100), white);
    // The second control is pressed and destroyed while held, then the first one is pressed.
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, 400, 1280 - 100));
    world().tick();
    EXPECT_NE(pixelAt(400, 100), white);
    // The node goes away with the pointer still down on it, and the release arrives a tick later
    // with no control left to receive it. The remaining button must neither inherit the held state
    // nor stay dark.
    destroy(gone);
    world().tick();
    Input::queue(pointerEvent(InputEvent::Type::PointerUp, 400, 1280 - 100));
    world().tick();
    EXPECT_EQ(pixelAt(100, 100), white);
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, 100, 1280 - 100));
    world().tick();
    // Held white is multiplied by 0.8: 255 x 0.8 = 204 in each colour channel, with alpha
    // unchanged.
    EXPECT_EQ(pixelAt(100, 100), (Rgba8{204, 204, 204, 255}));
    Input::queue(pointerEvent(InputEvent::Type::PointerUp, 100, 1280 - 100));
    world().tick();
    EXPECT_EQ(pixelAt(100, 100), white);
    // The mixed node: its three images in component order (the empty text draws nothing), the last on top.
    EXPECT_EQ(pixelAt(100, 600), (Rgba8{0, 255, 0, 255}));
    SceneRenderer::instance().collect();
    EXPECT_EQ(SceneRenderer::instance().drawList().itemCount(),
              4u); // the held one and the mixed node's three images
}

TEST_F(Ui, SliderToggleAndTextInput) {
    Node* root = canvas("Canvas");
    Node* sliderNode = box(root, "slider", 360, 640, 200, 40);
    auto* slider = sliderNode->addComponent<Slider>();
    slider->minValue = 0;
    slider->maxValue = 100;
    slider->wholeNumbers = true;
    Node* fill = box(sliderNode, "fill", 0, 0, 10, 10);
    fill->getComponent<Image>()->fillMethod = Image::FillMethod::Horizontal;
    slider->fill = fill->getComponent<Image>();
    std::vector<float> changes;
    slider->onValueChanged = [&](float v) { changes.push_back(v); };
    // The slider is 200 wide around x = 360, so it starts at 260. The tap lands at 410, which is
    // 150 / 200 = 0.75 of the way and gives 75 in the range 0 to 100.
    tap(360 - 100 + 150, 640); // three quarters along
    EXPECT_EQ(slider->value(), 75);
    EXPECT_FLOAT_EQ(slider->fill->fillAmount(), 0.75f);
    slider->setValue(250);
    EXPECT_EQ(slider->value(), 100);
    // NaN ends up as the minimum instead of spreading into the fill. The false argument suppresses
    // the callback, which is why changes holds 75 and the clamped 100 but no 0.
    slider->setValue(std::nanf(""), false);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_EQ(changes, (std::vector<float>{75, 100}));

    auto* toggle = box(root, "toggle", 100, 1000, 60, 60)->addComponent<Toggle>();
    Node* check = Node::create("check", toggle->node());
    toggle->checkmark = check;
    // Puts the toggle into a known off state without notifying, so the single tap below has to
    // turn it on and show the checkmark node.
    toggle->setIsOn(false, false);
    tap(100, 280);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->activeSelf());

    Node* fieldNode = box(root, "field", 360, 300, 400, 60);
    Node* label = Node::create("Text", fieldNode);
    label->addComponent<UiRect>()->stretch();
    auto* text = label->addComponent<Text>();
    // The label and its Text exist before the field is added, and textComponent refers to that
    // child's Text although the test never assigns it.
    auto* field = fieldNode->addComponent<InputField>();
    field->characterLimit = 4;
    EXPECT_EQ(field->textComponent.get(), text);
    tap(360, 1280 - 300);
    ASSERT_TRUE(field->isFocused());
    EXPECT_TRUE(EventSystem::hasSelection()); // the keyboard is held
    InputEvent typed;
    typed.type = InputEvent::Type::Text;
    typed.text = "마나";
    Input::queue(typed); // from the platform, through Input
    world().tick();
    // Typing reaches the field in queue order within one tick. Two characters are already there,
    // "ab" fills the limit of 4, "c" is refused and the backspace removes "b", leaving one letter
    // after the Hangul. The limit counts characters, not bytes: the two Hangul syllables alone
    // take 6 bytes in UTF-8.
    EventSystem::queueText("ab");
    EventSystem::queueText("c");
    EventSystem::queueBackspace();
    world().tick();
    EXPECT_EQ(field->text(), "마나a");
    // The caret bar belongs to the displayed text while the field is focused; field->text() does
    // not contain it, so code that reads the value must not take it from the widget.
    EXPECT_EQ(text->text(), "마나a|");
    tap(600, 100); // elsewhere: focus goes
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(text->text(), "마나a");
    field->clear();
    EXPECT_EQ(field->text(), "");
}

TEST_F(Ui, FillAmountsAndCachedLabels) {
    // An empty string means success. This comes first because the label part of the test lays out
    // real text.
    ASSERT_EQ(installSdlMedia(), "");
    Node* root = canvas("Canvas");
    Node* barNode = box(root, "bar", 360, 640, 200, 200);
    auto* bar = barNode->getComponent<Image>();
    bar->setColor({1, 0, 0, 1});
    // Out-of-range amounts are clamped to 0 and 1, and NaN becomes 0, so a ratio of 0 / 0 draws an
    // empty bar.
    for (auto [in, out] :
         std::vector<std::pair<float, float>>{{0.3f, 0.3f}, {-2, 0}, {7, 1}, {std::nanf(""), 0}}) {
        bar->setFillAmount(in);
        EXPECT_EQ(bar->fillAmount(), out);
    }
    auto redPixels = [&] {
        SceneRenderer::instance().collect();
        SoftwareRenderer sw;
        sw.beginFrame(kReferenceWidth, kReferenceHeight, Color::black());
        const_cast<DrawList&>(SceneRenderer::instance().drawList()).submit(sw);
        int n = 0;
        // The bar is pure red on black, so a threshold of 200 counts covered pixels and leaves out
        // faint edge pixels. That is why the checks below allow a tolerance.
        for (const Rgba8& p : sw.target().pixels) n += p.r > 200 ? 1 : 0;
        return n;
    };
    bar->fillMethod = Image::FillMethod::Radial;
    bar->setFillAmount(0.5f);
    // The bar covers 200 x 200 = 40000 pixels: half is 20000, an eighth 5000, and a vertical
    // quarter 200 x 50 = 10000.
    EXPECT_NEAR(redPixels(), 200 * 100, 400);
    bar->setFillAmount(0.125f);
    EXPECT_NEAR(redPixels(), 200 * 200 / 8, 300);
    bar->fillMethod = Image::FillMethod::Vertical;
    bar->setFillAmount(0.25f);
    EXPECT_NEAR(redPixels(), 200 * 50, 250);

    Node* labelNode = box(root, "label", 360, 200, 400, 80);
    labelNode->getComponent<Image>()->setEnabled(false);
    auto* label = labelNode->addComponent<Text>();
    label->setText("점수 <color='#ffff00ff'>1,000</color> スコア");
    // The first collect lays out the text and creates what it needs, so the two counters are read
    // after it. Setting an equal string and collecting three more times must then leave both
    // unchanged.
    SceneRenderer::instance().collect();
    const uint64_t textures = TextureStore::instance().createdCount();
    const int builds = label->layoutBuilds();
    label->setText("점수 <color='#ffff00ff'>1,000</color> スコア");
    for (int i = 0; i < 3; ++i) SceneRenderer::instance().collect();
    EXPECT_EQ(label->layoutBuilds(), builds);
    EXPECT_EQ(TextureStore::instance().createdCount(), textures);
    label->setText("점수 2,000");
    SceneRenderer::instance().collect();
    // Exactly one more build: a changed string is laid out once, not once in setText() and again
    // while collecting.
    EXPECT_EQ(label->layoutBuilds(), builds + 1);
}

TEST_F(Ui, WorldCanvasFollowsItsNodeAmongTheSprites) {
    Node* unit = Node::create("unit");
    unit->setLocalPosition(1, 2, 2);
    Node* hpCanvas = Node::create("CanvasHPBar", unit);
    auto* c = hpCanvas->addComponent<Canvas>();
    c->mode = Canvas::Mode::World;
    c->size = {100, 20}; // 1 x 0.2 world units
    Node* bar = Node::create("bar", hpCanvas);
    bar->addComponent<UiRect>()->stretch();
    auto* img = bar->addComponent<Image>();
    img->fillMethod = Image::FillMethod::Horizontal;
    img->setFillAmount(0.5f);
    std::vector<UiElement> els;
    Camera cam;
    layoutCanvases(cam, kReferenceWidth, kReferenceHeight, els);
    ASSERT_EQ(els.size(), 2u);
    EXPECT_TRUE(els[1].world);
    // The depth is the z of the unit's position, which places the bar among the sprites.
    EXPECT_FLOAT_EQ(els[1].depth, 2.0f);
    Point2 centre = els[1].toTarget.apply({0, 0});
    Point2 expect = cam.worldToScreen({1, 2});
    EXPECT_NEAR(centre.x, expect.x, 1e-3);
    EXPECT_NEAR(centre.y, expect.y, 1e-3);
    // Mirroring the unit mirrors the bar with it.
    unit->setLocalScale(-1, 1);
    // els is passed again without being cleared. Index 1 must now describe the mirrored bar, so
    // the layout has to replace the old entries rather than append to them.
    layoutCanvases(cam, kReferenceWidth, kReferenceHeight, els);
    Point2 left = els[1].toTarget.apply({els[1].rect.x, 0});
    // The rectangle's left edge is at -50 from its centre. Mirroring puts it at +50, to the right
    // of the centre, while the centre checked next stays at x = 1.
    EXPECT_NEAR(left.x, expect.x + 50, 1e-3);
    EXPECT_NEAR(uiWorldPosition(bar, cam).x, 1.0f, 1e-4);
}
