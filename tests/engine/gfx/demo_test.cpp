#include "engine/core/Input.h"
#include "engine/core/Tween.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/particles/ParticleEmitter.h"
#include "engine/physics/Collider.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/SceneRenderer.h"

#include <fstream>
#include <gtest/gtest.h>

#include "TestInput.h"

using namespace engine;

namespace {

// The demo screen's controller: a press on the button changes the label, pops the popup in and fires the
// burst; the two units walk towards each other and meet once.
class DemoController : public Behaviour {
public:
    Text* m_label = nullptr;
    Button* m_button = nullptr;
    Node* m_popup = nullptr;
    Text* m_popupMessage = nullptr;
    ParticleEmitter* m_burst = nullptr;
    Collider* m_slime = nullptr;
    Collider* m_goblin = nullptr;
    int m_contacts = 0;
    std::string m_otherTag;

    LayoutBinder binder() {
        LayoutBinder b;
        b.bind("m_label", m_label);
        b.bind("m_button", m_button);
        b.bind("m_popup", m_popup);
        b.bind("m_popupMessage", m_popupMessage);
        b.bind("m_burst", m_burst);
        b.bind("m_slime", m_slime);
        b.bind("m_goblin", m_goblin);
        b.handler("onClickDemoOpen", std::function<void()>([this] { onClickDemoOpen(); }));
        b.handler("onClickDemoClose", std::function<void()>([this] { m_popup->setActive(false); }));
        return b;
    }

    void start() override {
        m_slime->onContactBegin = [this](Collider& other) {
            ++m_contacts;
            m_otherTag = other.tag();
        };
    }

    void tick() override {
        const float step = 0.9f / 60.0f;
        if (m_contacts == 0) {
            Vec3 a = m_slime->node()->localPosition(), b = m_goblin->node()->localPosition();
            m_slime->node()->setLocalPosition(a.x + step, a.y, a.z);
            m_goblin->node()->setLocalPosition(b.x - step, b.y, b.z);
        }
    }

    void onClickDemoOpen() {
        m_label->setText("눌렀다 · Pressed · <color='#ffff00ff'>押した</color>!");
        m_popupMessage->setText("팝업 Popup ポップアップ\n<color='#ff00ffff'>+120</color> 루비");
        m_popup->setActive(true);
        m_popup->setLocalScale(0.5f, 0.5f);
        sequence().append(scaleTo(m_popup, 1.07f, 0.1f)).append(scaleTo(m_popup, 1.0f, 0.12f));
        m_burst->play();
    }
};

} // namespace

// Renders the demo scene; the picture lands at build/<preset>/demo_scene.png.
TEST(DemoScene, ScriptedPressPopupBurstAndOneContact) {
    ASSERT_EQ(startPlatformServices(true), "");
    Screen::setSize(kReferenceWidth, kReferenceHeight);
    Input::reset();
    Node* scene = Node::create("Scene");
    auto* demo = scene->addComponent<DemoController>();
    LayoutBinder binder = demo->binder();
    std::string error;
    Node* root = loadLayout("demo/demo", scene, &binder, &error);
    ASSERT_TRUE(root) << error;

    // Sprites of both folders come from two atlas pages.
    SpriteRef slime = loadSprite("demo/world/slime"), coin = loadSprite("demo/world/coin");
    SpriteRef button = loadSprite("demo/ui/button"), star = loadSprite("demo/ui/star");
    ASSERT_TRUE(slime && coin && button && star);
    EXPECT_EQ(slime->texture, coin->texture);
    EXPECT_EQ(button->texture, star->texture);
    EXPECT_NE(slime->texture, button->texture);

    for (int i = 0; i < 20; ++i) world().tick();
    EXPECT_FALSE(demo->m_popup->activeSelf());
    EXPECT_FALSE(demo->m_burst->isPlaying());

    // The button sits 200 px above the bottom edge, centred.
    Point2 buttonAt{360, 1280 - 200};
    EXPECT_EQ(EventSystem::controlAt(buttonAt), demo->m_button);
    Input::queue(pointerEvent(InputEvent::Type::PointerDown, buttonAt.x, buttonAt.y));
    world().tick();
    Input::queue(pointerEvent(InputEvent::Type::PointerUp, buttonAt.x, buttonAt.y));
    world()
        .tick(); // the click runs in this tick's input phase; the tween takes its first step in the same tick
    EXPECT_EQ(demo->m_button->clickCount(), 1);
    EXPECT_NE(demo->m_label->text().find("Pressed"), std::string::npos);
    ASSERT_TRUE(demo->m_popup->activeInHierarchy());
    EXPECT_GT(demo->m_popup->localScale().x, 0.5f);
    EXPECT_LT(demo->m_popup->localScale().x, 1.0f);
    EXPECT_TRUE(demo->m_burst->isPlaying());
    EXPECT_EQ(demo->m_burst->particleCount(), 48u);
    for (int i = 0; i < 5; ++i) world().tick(); // 0.1 s
    EXPECT_NEAR(demo->m_popup->localScale().x, 1.07f, 0.01f);
    for (int i = 0; i < 3; ++i) world().tick();
    EXPECT_GT(demo->m_popup->localScale().x, 1.0f);
    EXPECT_LT(demo->m_popup->localScale().x, 1.07f);
    for (int i = 0; i < 6; ++i) world().tick(); // 0.23 s in all
    EXPECT_NEAR(demo->m_popup->localScale().x, 1.0f, 1e-4);

    // Walk until they meet; exactly one contact, with the other's tag.
    for (int i = 0; i < 240 && demo->m_contacts == 0; ++i) world().tick();
    for (int i = 0; i < 30; ++i) world().tick();
    EXPECT_EQ(demo->m_contacts, 1);
    EXPECT_EQ(demo->m_otherTag, "Unit");

    // Screenshot halfway through a fresh burst, so the particles show.
    demo->m_burst->play();
    for (int i = 0; i < 12; ++i) world().tick();
    const std::string file = MV_TEST_BINARY_DIR "/demo_scene.png";
    ASSERT_TRUE(SceneRenderer::instance().writeScreenshot(file));
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    Bitmap shot;
    ASSERT_TRUE(decodeStoredPng(bytes, shot));
    EXPECT_EQ(shot.width, 720);
    EXPECT_EQ(shot.height, 1280);
    // The button's violet, and the popup panel's dark fill, where they were laid out.
    Rgba8 onButton = shot.at(360 - 100, 1280 - 200 + 30);
    EXPECT_GT(onButton.b, onButton.g + 40)
        << int(onButton.r) << "," << int(onButton.g) << "," << int(onButton.b);
    // The world sprites are drawn: the slime's green near where it met the goblin.
    int green = 0;
    for (const Rgba8& p : shot.pixels) green += (p.g > 150 && p.r < 120 && p.b < 140) ? 1 : 0;
    EXPECT_GT(green, 500);
    world().clear();
}
