/*
 * Drives the real InputManager with queued pointer events and checks when a touch becomes a shot,
 * a tutorial step or nothing at all. The manager talks to a fake battle that keeps its own fire
 * interval and records the calls it gets. An event takes effect only when the world ticks, so a
 * test queues, ticks and then looks at the record. The last test uses the real DataManager instead
 * of shots, to see how time away from the game reaches the timers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/GameManager.h"
#include "core/InputManager.h"
#include "data/DataManager.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Widgets.h"

namespace {

// The battle side as the input sees it: a fire interval counted in ticks and a record of the shots.
class FakeBattle : public InputTarget {
public:
    bool tutorialDone = true;
    int tutorialSteps = 0, tipCloses = 0;
    bool pushing = false;
    bool popupOpen = false;
    int ticksPerShot = 12; // 0.2 s at 60 ticks a second
    // Far above the interval, so the first press of a test can fire at once.
    int sinceShot = 999;
    std::vector<engine::Vec2> shots;

    bool tutorialEnded() const override { return tutorialDone; }
    void tutorialSetNext() override { ++tutorialSteps; }
    void tutorialCheckTipMsgClose() override { ++tipCloses; }
    bool pushingScreen() const override { return pushing; }
    void setPushingScreen(bool p) override { pushing = p; }
    bool battlePopupOpen() const override { return popupOpen; }
    // The comparison is strict, so shots come 13 ticks apart, not 12: a shot sets the count to 0,
    // and only the 13th tick after it makes the count larger than 12.
    bool getIsFire() const override { return sinceShot > ticksPerShot; }
    void resetFireTerm() override { sinceShot = 0; }
    void makeMissileBySkill(float x, float y) override { shots.push_back({x, y}); }
};

// Counts the battle's fire interval once per tick, before the input, as the battle tick does.
class IntervalClock : public engine::Behaviour {
public:
    FakeBattle* battle = nullptr;
    void tick() override { ++battle->sinceShot; }
};

// World, input, event system, time and the pause flag are global, so they are reset before a test
// and, apart from time, again after it.
class InputTest : public ::testing::Test {
protected:
    engine::LogCapture log;
    engine::ScopedTestPrefs prefs;
    FakeBattle battle;
    InputManager* input = nullptr;

    InputTest() {
        engine::world().clear();
        engine::Input::reset();
        engine::EventSystem::reset();
        engine::Time::reset();
        GameManager::isPause = false;
        engine::Node* root = engine::Node::create("Input");
        // The clock goes on the node before the InputManager, so that the interval is counted
        // before the input asks for it in the same tick.
        root->addComponent<IntervalClock>()->battle = &battle;
        input = root->addComponent<InputManager>();
        InputManager::setTarget(&battle);
    }
    // The target is cleared and the world emptied while the fake battle still exists: members are
    // destroyed after this body, and both the manager and the clock hold pointers to it.
    ~InputTest() override {
        InputManager::setTarget(nullptr);
        engine::world().clear();
        engine::Input::reset();
        engine::EventSystem::reset();
        GameManager::isPause = true;
    }

    static void tick(int n = 1) {
        for (int i = 0; i < n; ++i) engine::world().tick(1.0f / 60.0f);
    }
    // Only queues the event; the next tick handles it. Positions are in screen pixels with y
    // growing downwards.
    static void pointer(engine::InputEvent::Type type, float x, float y) {
        engine::InputEvent e;
        e.type = type;
        e.position = {x, y};
        engine::Input::queue(e);
    }
};

TEST_F(InputTest, HoldingFiresOncePerIntervalAtTheTouchedWorldPoint) {
    // The screen centre (360, 640) is the world origin and 100 pixels make one unit, with y turned
    // upwards: (640 - 340) / 100 = 3. The later move to (460, 640) therefore aims at (1, 0).
    pointer(engine::InputEvent::Type::PointerDown, 360, 340); // 3 units above the centre
    tick();
    ASSERT_EQ(battle.shots.size(), 1u) << "a press fires at once, and only once in its tick";
    EXPECT_NEAR(battle.shots[0].x, 0.0f, 1e-4);
    EXPECT_NEAR(battle.shots[0].y, 3.0f, 1e-4);

    pointer(engine::InputEvent::Type::PointerMove, 460, 640);
    tick(60); // one second held
    // The press at tick 0 and then every 13 ticks: 1 + 60 / 13.
    EXPECT_EQ(battle.shots.size(), 5u);
    EXPECT_NEAR(battle.shots.back().x, 1.0f, 1e-4) << "held shots follow the finger";
    EXPECT_NEAR(battle.shots.back().y, 0.0f, 1e-4);

    pointer(engine::InputEvent::Type::PointerUp, 460, 640);
    tick(60);
    EXPECT_EQ(battle.shots.size(), 5u) << "releasing stops the fire";
    EXPECT_FALSE(battle.pushing);
}

// When the second press is handled, the interval count has only reached 4, well short of the 13 it
// needs.
TEST_F(InputTest, ASecondTapInsideTheIntervalDoesNotFire) {
    pointer(engine::InputEvent::Type::PointerDown, 300, 300);
    tick();
    pointer(engine::InputEvent::Type::PointerUp, 300, 300);
    tick(3);
    pointer(engine::InputEvent::Type::PointerDown, 300, 300);
    tick();
    EXPECT_EQ(battle.shots.size(), 1u);
}

TEST_F(InputTest, RefusedWhilePausedUnderAPopupOrOnAControl) {
    struct Case {
        const char* name;
        bool pause, popup, onButton;
    };
    for (const Case& c : {Case{"paused", true, false, false}, Case{"battle popup", false, true, false},
                          Case{"press on a HUD button", false, false, true}}) {
        SCOPED_TRACE(c.name);
        battle.shots.clear();
        // The interval is made to look long over, so that a missing shot can only come from the
        // case being tested. The 30 ticks below would also catch a held shot that came late.
        battle.sinceShot = 999;
        GameManager::isPause = c.pause;
        battle.popupOpen = c.popup;
        engine::Node* canvas = nullptr;
        if (c.onButton) {
            canvas = engine::Node::create("Canvas");
            canvas->addComponent<engine::Canvas>();
            engine::Node* b = engine::Node::create("Button", canvas);
            b->addComponent<engine::UiRect>()->sizeDelta = {200, 200};
            b->addComponent<engine::Image>();
            b->addComponent<engine::Button>();
        }
        pointer(engine::InputEvent::Type::PointerDown, 360, 640);
        tick(30);
        EXPECT_TRUE(battle.shots.empty());
        EXPECT_EQ(GameManager::isPause, c.pause) << "a tap neither fires nor unpauses";
        pointer(engine::InputEvent::Type::PointerUp, 360, 640);
        tick();
        if (canvas) engine::destroy(canvas);
        tick();
    }
    // The same point is pressed with all obstacles gone, which shows that the refusals did not
    // come from the position.
    GameManager::isPause = false;
    battle.popupOpen = false;
    pointer(engine::InputEvent::Type::PointerDown, 360, 640);
    tick();
    EXPECT_EQ(battle.shots.size(), 1u) << "and fires again once nothing is in the way";
}

// The first press, with the tutorial unfinished, both steps it and closes the tip. The second,
// with the tutorial ended, only closes the tip, hence one step but two closes.
TEST_F(InputTest, APressAdvancesAnUnfinishedTutorialAndClosesItsTip) {
    battle.tutorialDone = false;
    pointer(engine::InputEvent::Type::PointerDown, 300, 300);
    tick();
    pointer(engine::InputEvent::Type::PointerUp, 300, 300);
    tick();
    battle.tutorialDone = true;
    pointer(engine::InputEvent::Type::PointerDown, 300, 300);
    tick();
    EXPECT_EQ(battle.tutorialSteps, 1);
    EXPECT_EQ(battle.tipCloses, 2);
}

TEST_F(InputTest, TimeInTheBackgroundAdvancesTheFourBattleTimersOnly) {
    engine::Node::create("Managers")->addComponent<DataManager>();
    DataManager::setCur(GameData());
    DataManager::initGameData();
    GameData& d = DataManager::cur();
    tick(); // start: remembers the real time
    d.timeArena = d.timeBoss = d.timeHero = d.magicBookTime = 900;
    d.timeAdLimit = d.timeManaStone = 900;
    d.tryCntArena = d.tryCntBoss = 0;

    engine::Time::setRealtimeForTests(100);
    input->onApplicationFocus(false);
    // The absence lasts 700 - 100 = 600 seconds, so a timer at 900 should read 300 after the next
    // tick. The tolerance of half a second covers what the ordinary ticks take off.
    engine::Time::setRealtimeForTests(700); // ten minutes away
    input->onApplicationFocus(true);
    tick();
    EXPECT_NEAR(d.timeHero, 300, 0.5);
    EXPECT_NEAR(d.magicBookTime, 300, 0.5);
    EXPECT_NEAR(d.timeArena, 300, 0.5);
    EXPECT_NEAR(d.timeBoss, 300, 0.5);
    EXPECT_EQ(d.timeAdLimit, 900) << "left to the menu's tick";
    EXPECT_EQ(d.timeManaStone, 900);
    EXPECT_EQ(input->pausedTime, 0);
    EXPECT_EQ(input->resumedTime, 0);
    // If the absence were applied again here, the timers would drop by another 600 seconds.
    tick();
    EXPECT_NEAR(d.timeHero, 300, 0.5) << "the catch-up is used once";
}

} // namespace
