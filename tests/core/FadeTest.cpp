/*
 * Steps the world by 1/60 s per tick and checks two kinds of fade. The FadeManager tests load the
 * main scene, start a fade with a mid and an end callback and append a name to a list on each
 * call, so both the order and the absence of a call show. The FadeUI tests need no scene and build
 * a small node tree instead. GameManager::timeScale drives the first kind and must leave the
 * second alone.
 */
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "core/FadeUI.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

namespace {

class FadeTest : public FrameTest {
protected:
    void SetUp() override {
        // Loading the main scene also ticks once, so its start hooks have run before the instance
        // is asked for. A failed ASSERT here makes GoogleTest skip the test body, which is why the
        // tests use fade without checking it.
        ASSERT_NE(mainScene(), nullptr);
        fade = FadeManager::instance();
        ASSERT_NE(fade, nullptr);
        ASSERT_NE(fade->img.get(), nullptr) << "the image is taken from imgObj";
    }
    float alpha() const { return fade->img.get()->alpha(); }
    // Ticks until `done` holds (at most `limit`); -1 when it never did.
    int ticksUntil(const std::function<bool()>& done, int limit = 600) {
        // Ticks before asking, so the result counts from 1 and a condition that already holds
        // still costs one tick.
        for (int i = 1; i <= limit; ++i) {
            tick();
            if (done()) return i;
        }
        return -1;
    }
    FadeManager* fade = nullptr;
};

TEST_F(FadeTest, MidRunsAtTheDarkPointAndEndAfterTheBrightening) {
    // Phases run on the game clock: devil mode's double speed halves them; only above 5 is it skipped.
    struct Case {
        float timeScale;
        int ticksPerPhase;
    };
    // A phase is half a second of game time: 30 ticks at scale 1, 15 at scale 2, 6 at scale 5.
    // Scale 5 itself must still run the fade.
    for (const Case c : {Case{1, 30}, Case{2, 15}, Case{5, 6}}) {
        SCOPED_TRACE(c.timeScale);
        GameManager::timeScale = c.timeScale;
        std::vector<std::string> calls;
        float alphaAtMid = -1;
        fade->setFadeIn(
            FadeManager::timeFade,
            [&] {
                calls.push_back("mid");
                alphaAtMid = alpha();
            },
            [&] { calls.push_back("end"); });
        const int mid = ticksUntil([&] { return !calls.empty(); });
        EXPECT_NEAR(mid, c.ticksPerPhase, 1);
        // Inside the callback alpha only has to be above 0.8; once that tick is over it must be
        // exactly 1.
        EXPECT_GT(alphaAtMid, 0.8f) << "the screen is dark when mid runs";
        EXPECT_FLOAT_EQ(alpha(), 1.0f);
        // Counts from the mid callback, so this measures the second phase alone.
        const int end = ticksUntil([&] { return calls.size() == 2; });
        EXPECT_NEAR(end, c.ticksPerPhase, 1);
        EXPECT_EQ(calls, (std::vector<std::string>{"mid", "end"}));
        EXPECT_FLOAT_EQ(alpha(), 0.0f);
        EXPECT_FALSE(fade->isFading());
        EXPECT_EQ(fade->m_flag, 2);
    }
}

TEST_F(FadeTest, AboveTimeScaleFiveTheFadeIsSkipped) {
    GameManager::timeScale = 10;
    std::vector<std::string> calls;
    fade->setFadeIn(
        FadeManager::timeFade, [&] { calls.push_back("mid"); }, [&] { calls.push_back("end"); });
    // No tick has passed since setFadeIn, so both callbacks must have run inside the call itself,
    // in order.
    EXPECT_EQ(calls, (std::vector<std::string>{"mid", "end"}));
    EXPECT_FALSE(fade->isFading());
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
}

TEST_F(FadeTest, SkippingWhileAFadeRunsCallsEachCallbackOnce) {
    std::vector<std::string> calls;
    fade->setFadeIn(
        FadeManager::timeFade, [&] { calls.push_back("mid1"); }, [&] { calls.push_back("end1"); });
    // Ten of the 30 ticks to the dark point: the first fade is still darkening and mid1 has not
    // run.
    tick(10);
    GameManager::timeScale = 10;
    fade->setFadeIn(
        FadeManager::timeFade, [&] { calls.push_back("mid2"); }, [&] { calls.push_back("end2"); });
    tick(120);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid2", "end2"}));
    EXPECT_FLOAT_EQ(alpha(), 0.0f);
}

TEST_F(FadeTest, ANewFadeReplacesTheRunningOne) {
    std::vector<std::string> calls;
    fade->setFadeIn(
        FadeManager::timeFade, [&] { calls.push_back("mid1"); }, [&] { calls.push_back("end1"); });
    tick(10);
    fade->setFadeIn(
        FadeManager::timeFade, [&] { calls.push_back("mid2"); }, [&] { calls.push_back("end2"); });
    // A whole fade takes about 60 ticks, so 120 would also bring out a late call from the replaced
    // fade.
    tick(120);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid2", "end2"}));
}

TEST_F(FadeTest, AFadeStartedInTheMidCallbackTakesOver) {
    // The stage flow rebuilds the next stage behind a second fade started at the dark point.
    std::vector<std::string> calls;
    fade->setFadeIn(
        FadeManager::timeFade,
        [&] {
            calls.push_back("mid1");
            fade->setFadeOut(
                FadeManager::timeFade, [&] { calls.push_back("mid2"); }, [&] { calls.push_back("end2"); });
        },
        [&] { calls.push_back("end1"); });
    // Time enough for both fades. The missing end1 shows that the outer fade is dropped, and the
    // missing mid2 that setFadeOut has no dark point to report.
    tick(200);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid1", "end2"}));
}

TEST_F(FadeTest, FadeOutOnlyBrightens) {
    std::vector<std::string> calls;
    fade->setFadeOut(
        FadeManager::timeFade, [&] { calls.push_back("mid"); }, [&] { calls.push_back("end"); });
    // Checked before any tick: setFadeOut darkens the screen at once, then needs one 30-tick
    // phase.
    EXPECT_GT(alpha(), 0.9f);
    const int end = ticksUntil([&] { return !calls.empty(); });
    EXPECT_NEAR(end, 30, 1);
    EXPECT_EQ(calls, std::vector<std::string>{"end"});
}

TEST_F(FrameTest, FadeUiFadesSpritesOnUnscaledTimeAndEndsExactly) {
    GameManager::timeScale = 2; // must not matter
    engine::Node* holder = engine::Node::create("Holder");
    auto* fadeUi = holder->addComponent<FadeUI>();
    auto* s1 = engine::Node::create("S1", holder)->addComponent<engine::SpriteRenderer>();
    auto* s2 = engine::Node::create("S2", holder)->addComponent<engine::SpriteRenderer>();
    s1->color = {1, 0, 0, 0};
    fadeUi->refreshSpriteRenderers();
    ASSERT_EQ(fadeUi->targetSpriteRenderer.size(), 2u);
    int ends = 0;
    fadeUi->fadeIn([&] { ++ends; }, 2.0f); // half a second
    tick(20);
    // At speed 2 alpha gains 2/60 per tick, about 0.67 after 20 ticks. Were the time scale of 2
    // applied, the fade would be over after 15.
    EXPECT_GT(s1->color.a, 0.5f);
    EXPECT_LT(s1->color.a, 1.0f);
    tick(20);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(s1->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s2->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s1->color.g, 0.0f) << "the colour is kept";

    // At speed 100 a single tick covers 100/60, more than the whole range, so alpha has to stop at
    // exactly 0. The null callback is accepted, and the one from fadeIn must not run again.
    fadeUi->fadeOut(nullptr, 100.0f);
    tick(2);
    EXPECT_FLOAT_EQ(s1->color.a, 0.0f);
    EXPECT_EQ(ends, 1);
}

TEST_F(FrameTest, FadeUiPrefersItsGroup) {
    engine::Node* holder = engine::Node::create("Holder");
    auto* fadeUi = holder->addComponent<FadeUI>();
    auto* group = holder->addComponent<engine::CanvasGroup>();
    auto* sprite = engine::Node::create("S", holder)->addComponent<engine::SpriteRenderer>();
    fadeUi->targetCanvasGroup = group;
    fadeUi->refreshSpriteRenderers();
    fadeUi->setAlpha(0.25f);
    EXPECT_FLOAT_EQ(group->alpha, 0.25f);
    // The sprite is in the refreshed list, yet with a group set only the group's alpha changes.
    EXPECT_FLOAT_EQ(sprite->color.a, 1.0f);
}

} // namespace
