/*
 * Follows the game from the loading scene into the main scene and on through its menu, review
 * prompt and fades. The loading tests tick frame by frame and sample the bar and percent text, or
 * call the loading manager directly on a hand-built node. The menu tests start from a loaded main
 * scene, set the stored review counters, call the scene manager and then read panels, store values
 * and the recorded addresses. Settings lookup and the spinner are tested on their own.
 */
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "base/Settings.h"
#include "core/LoadingComponent.h"
#include "core/LoadingManager.h"
#include "engine/core/Assets.h"
#include "engine/core/OpenUrl.h"
#include "engine/ui/Widgets.h"

namespace {

TEST_F(FrameTest, LoadingSceneFillsTheBarAndOpensTheMainSceneOnTheMenu) {
    engine::setSystemLanguageOverride(engine::SystemLanguage::English);
    ASSERT_NE(Scenes::loadScene("sceneLoading"), nullptr) << (log.lines().empty() ? "" : log.lines().front());
    LoadingManager* loading = LoadingManager::instance();
    ASSERT_NE(loading, nullptr);
    engine::Image* bar = loading->progressBar.get();
    engine::Text* percent = loading->text.get();
    ASSERT_TRUE(bar && percent);
    engine::Node* spinner = engine::findNode("sceneLoading/Canvas/Spinner");
    ASSERT_NE(spinner, nullptr);
    auto* spin = spinner->getComponent<LoadingComponent>();
    ASSERT_NE(spin, nullptr);
    EXPECT_TRUE(spin->loadingSequence.isActive());

    std::vector<float> fills;
    std::vector<std::string> texts;
    // The cap of 60 frames keeps a stuck load from looping forever; the assertion after the loop
    // then reports the progress reached.
    for (int i = 0; i < 60 && Scenes::currentSceneName() == "sceneLoading"; ++i) {
        tick();
        // The scene can change inside tick(), and bar and percent belong to the loading scene, so
        // they must not be read once it has gone.
        if (Scenes::currentSceneName() != "sceneLoading") break;
        fills.push_back(bar->fillAmount());
        texts.push_back(percent->text());
    }
    ASSERT_EQ(Scenes::currentSceneName(), "sceneGame")
        << ::testing::PrintToString(log.lines()) << " "
        << (loading->sceneLoad() ? loading->sceneLoad()->progress() : -1.0f);
    ASSERT_FALSE(fills.empty());
    for (size_t i = 1; i < fills.size(); ++i) EXPECT_GE(fills[i], fills[i - 1]) << "the bar never shrinks";
    bool partWay = false;
    for (float f : fills) partWay = partWay || (f > 0 && f < 1);
    EXPECT_TRUE(partWay) << "the bar fills over several frames";
    // The bar is already full while the text still says 90%, because showProgress() fills it
    // completely from 0.9 on.
    EXPECT_EQ(fills.back(), 1.0f);
    EXPECT_EQ(texts.back(), "90%") << "the load reports at most 0.9 before activation";

    tick();
    engine::Node* menu = engine::findNode("sceneGame/CanvasPanels/PanelMenu");
    engine::Node* game = engine::findNode("sceneGame/CanvasBattle/PanelGame");
    ASSERT_TRUE(menu && game);
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(game->activeSelf());
    EXPECT_EQ(LoadingManager::instance(), nullptr) << "the loading scene is gone";
    // One root is left, so the main scene has replaced the loading scene instead of being added
    // beside it.
    EXPECT_EQ(engine::world().roots().size(), 1u);
}

// Korean has its own column; Japanese and Other fall back to the English text.
TEST_F(FrameTest, WarningLinesFollowTheSystemLanguage) {
    struct Case {
        engine::SystemLanguage language;
        std::string start; // how WARN1 begins in that language's column
    };
    const Case cases[] = {
        {engine::SystemLanguage::Korean, "장시간"},
        {engine::SystemLanguage::English, "Playing for a long time"},
        {engine::SystemLanguage::Japanese, "Playing for a long time"},
        {engine::SystemLanguage::Other, "Playing for a long time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.language));
        // Each case needs a fresh world, and the language has to be set before the scene loads and
        // fills in its lines.
        reset();
        engine::setSystemLanguageOverride(c.language);
        ASSERT_NE(Scenes::loadScene("sceneLoading"), nullptr);
        tick();
        LoadingManager* loading = LoadingManager::instance();
        ASSERT_NE(loading, nullptr);
        // rfind() with position 0 can match only at the very start, so a result of 0 means "starts
        // with".
        EXPECT_EQ(loading->textWarn1.get()->text().rfind(c.start, 0), 0u) << loading->textWarn1.get()->text();
        EXPECT_FALSE(loading->textWarn2.get()->text().empty());
    }
}

TEST_F(FrameTest, MissingWarningRowsLeaveTheLinesAlone) {
    engine::Node* root = engine::Node::create("Loading");
    root->setActive(false);
    auto* loading = root->addComponent<LoadingManager>();
    auto* warn = engine::Node::create("Warn", root)->addComponent<engine::Text>();
    warn->setText("as before");
    loading->textWarn1 = warn;
    // The folder does not exist, so no text row can be found and setWarnings() has nothing to
    // write. The override is lifted again before the check.
    engine::setAssetRootsForTests({std::string(MV_TEST_BINARY_DIR) + "/no-such-assets"});
    loading->setWarnings();
    engine::setAssetRootsForTests({});
    EXPECT_EQ(warn->text(), "as before");
}

// The text is the progress in whole percent, rounded: 0.456 gives 46%. The fill is the progress
// itself, not scaled up, until 0.9, where it jumps to full; 0.456 therefore stays 0.456.
TEST_F(FrameTest, ProgressTextAndBar) {
    engine::Node* root = engine::Node::create("Loading");
    root->setActive(false);
    auto* loading = root->addComponent<LoadingManager>();
    auto* bar = engine::Node::create("Bar", root)->addComponent<engine::Image>();
    auto* text = engine::Node::create("Text", root)->addComponent<engine::Text>();
    loading->progressBar = bar;
    loading->text = text;
    struct Case {
        float p;
        std::string text;
        float fill;
    };
    for (const Case& c :
         {Case{0, "0%", 0}, Case{0.456f, "46%", 0.456f}, Case{0.9f, "90%", 1}, Case{1, "100%", 1}}) {
        loading->showProgress(c.p);
        EXPECT_EQ(text->text(), c.text);
        EXPECT_FLOAT_EQ(bar->fillAmount(), c.fill);
    }
}

class MenuFlowTest : public FrameTest {
protected:
    void SetUp() override {
        ASSERT_NE(mainScene(), nullptr);
        mgr = sceneManager::instance();
        ASSERT_NE(mgr, nullptr);
        // The recorded addresses outlive a single test, so leftovers would upset the size checks
        // on opened().
        engine::clearRecordedUrls();
    }
    // The same box serves all message kinds, so being active is not enough; the review prompt is
    // the YesNo kind.
    bool reviewShown() const {
        return mgr->popupMsg.get()->activeSelf() && mgr->m_type == GameDef::PopupMsgType_YesNo;
    }
    sceneManager* mgr = nullptr;
    // Headless, the engine records the addresses it was asked to open.
    const std::vector<std::string>& opened() const { return engine::recordedUrls(); }
};

TEST_F(MenuFlowTest, PanelsSwitchBetweenMenuAndBattle) {
    engine::Node* menu = mgr->panelMenu.get();
    engine::Node* game = mgr->panelGame.get();
    mgr->gotoGame();
    EXPECT_FALSE(menu->activeSelf());
    EXPECT_TRUE(game->activeSelf());
    mgr->gotoMenu();
    EXPECT_TRUE(menu->activeSelf());
    EXPECT_FALSE(game->activeSelf());
}

// gotoMenu() decides on the count as it was before the call and then adds one. A stored 100 means
// a hundred returns are behind, so this is the 101st: the prompt shows and 101 is stored.
TEST_F(MenuFlowTest, ReviewPromptOnThe101stAnd201stReturn) {
    engine::KeyValueStore& store = prefs.store();
    struct Case {
        int countBefore;
        bool shown;
    };
    for (const Case c : {Case{0, false}, Case{99, false}, Case{100, true}, Case{101, false}, Case{200, true},
                         Case{201, false}}) {
        SCOPED_TRACE(c.countBefore);
        store.setInt(sceneManager::KEY_REVIEW_CNT, c.countBefore);
        mgr->gotoMenu();
        EXPECT_EQ(reviewShown(), c.shown);
        EXPECT_EQ(store.getInt(sceneManager::KEY_REVIEW_CNT), c.countBefore + 1);
        // Closes the prompt, so that the next case does not find it still open.
        if (reviewShown()) mgr->onClickPopupMsgNo();
    }
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(store.getInt(sceneManager::KEY_REVIEW_FLAG), 0) << "No does not count as accepted";
}

TEST_F(MenuFlowTest, AcceptedReviewOpensTheStorePageAndStopsCounting) {
    engine::KeyValueStore& store = prefs.store();
    store.setInt(sceneManager::KEY_REVIEW_CNT, 100);
    mgr->gotoMenu();
    ASSERT_TRUE(reviewShown());
    mgr->popupMsgButtonYes.get()->getComponent<engine::Button>()->click();
    EXPECT_EQ(store.getInt(sceneManager::KEY_REVIEW_FLAG), 1);
    ASSERT_EQ(opened().size(), 1u);
    // If the setting were missing, "?" would stand in and fail the comparison with the opened
    // address.
    EXPECT_EQ(opened()[0], Settings::getText(Settings::KEY_STORE_URL).value_or("?"));
    EXPECT_FALSE(mgr->popupMsg.get()->activeSelf());

    // 200 would bring the prompt up again, but the accepted flag now blocks both the prompt and
    // the counting.
    store.setInt(sceneManager::KEY_REVIEW_CNT, 200);
    mgr->gotoMenu();
    EXPECT_FALSE(reviewShown());
    EXPECT_EQ(store.getInt(sceneManager::KEY_REVIEW_CNT), 200) << "no longer advanced once accepted";
}

// The panel switch is hidden behind the dark picture: setFadeIn() runs the callback once the
// screen is dark. That point falls between frame 20 (0.33 s) and frame 35 (0.58 s).
TEST_F(MenuFlowTest, BattleSwitchRidesOnTheFadesDarkPoint) {
    FadeManager* fade = FadeManager::instance();
    ASSERT_NE(fade, nullptr);
    engine::Node* game = mgr->panelGame.get();
    bool darkAtSwitch = false;
    fade->setFadeIn(
        FadeManager::timeFade,
        [&] {
            // The alpha is read inside the callback, because by the time the test looks again the
            // picture may have changed.
            darkAtSwitch = fade->img.get()->alpha() > 0.9f;
            mgr->gotoGame();
        },
        nullptr);
    tick(20);
    EXPECT_FALSE(game->activeSelf()) << "still darkening";
    tick(15);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_TRUE(darkAtSwitch);
    EXPECT_FALSE(mgr->panelMenu.get()->activeSelf());
}

// An unknown key gives an empty optional and a log line naming the key, so callers must handle the
// missing value.
TEST_F(FrameTest, SettingsGiveTheStorePageAndReportMissingKeys) {
    const auto url = Settings::getText(Settings::KEY_STORE_URL);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->rfind("https://", 0), 0u);
    EXPECT_FALSE(Settings::getText("noSuchSetting").has_value());
    EXPECT_TRUE(log.contains("noSuchSetting"));
}

TEST_F(FrameTest, SpinnerTurnsWhileEnabledAndResetsWhenDisabled) {
    engine::Node* n = engine::Node::create("Spinner");
    auto* spinner = n->addComponent<LoadingComponent>();
    tick(30); // half a turn
    // One sweep covers 359 degrees clockwise in a second, so 0.5 s gives -179.5. After 75 frames,
    // 1.25 s, the second sweep is a quarter done: -89.75. The tolerance of 4 degrees is less than
    // the 6 or so turned per frame.
    EXPECT_NEAR(n->localEulerAngles().z, -179.5f, 4.0f);
    EXPECT_TRUE(spinner->loadingSequence.isActive());
    tick(45); // it starts over after each full second
    EXPECT_NEAR(n->localEulerAngles().z, -89.75f, 4.0f);
    // Disabling stops the sequence and puts the angle back to zero at once; no tick is needed in
    // between.
    n->setActive(false);
    EXPECT_FALSE(spinner->loadingSequence.isActive());
    EXPECT_EQ(n->localEulerAngles().z, 0.0f);
}

} // namespace
