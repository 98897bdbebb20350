#include <filesystem>
#include <string>

#include "FrameFixture.h"
#include "core/Layout.h"
#include "engine/ui/Widgets.h"

namespace {

// Every layout the game ships builds and binds.
TEST_F(FrameTest, EveryShippedLayoutLoads) {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(MV_TEST_SOURCE_DIR) + "/assets/layouts")) {
        if (entry.path().extension() != ".json") continue;
        SCOPED_TRACE(entry.path().string());
        reset();
        EXPECT_NE(scenes::loadScene(entry.path().stem().string()), nullptr)
            << (log.lines().empty() ? "" : log.lines().front());
        ++count;
    }
    EXPECT_GE(count, 2);
}

TEST_F(FrameTest, BadLayoutsAreRefusedWithFileAndNodePath) {
    struct Case {
        const char* what;
        const char* json;
        const char* error; // a part of the message
    };
    const Case cases[] = {
        {"syntax", R"({"name": "R", )", "bad.json: not valid JSON"},
        {"unknown component", R"({"name": "R", "children": [{"name": "A", "children": [{"name": "B",
            "components": [{"type": "Sparkle"}]}]}]})",
         "bad.json: A/B: unknown component \"Sparkle\""},
        {"unknown field",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Text", "txt": "x"}]}]})",
         "A: Text: unknown field \"txt\""},
        {"unknown handler", R"({"name": "R", "children": [{"name": "A", "components": [
            {"type": "Button", "onClick": "sceneManager.onClickNothing"}]}]})",
         "A: unknown handler \"sceneManager.onClickNothing\""},
        {"handler without its owner", R"({"name": "R", "children": [{"name": "A", "components": [
            {"type": "Button", "onClick": "sceneManager.onClickPopupMsgNo"}]}]})",
         "A: handler \"sceneManager.onClickPopupMsgNo\": no sceneManager in this layout"},
        {"unknown binding",
         R"({"name": "R", "components": [{"type": "FadeManager", "bind": {"panelDark": "A"}}],
            "children": [{"name": "A"}]})",
         "(root): FadeManager has no binding \"panelDark\""},
        {"binding to a missing node", R"({"name": "R", "components": [{"type": "FadeManager",
            "bind": {"panelDarkBack": "A/Nope"}}], "children": [{"name": "A"}]})",
         "binding \"panelDarkBack\": no node \"A/Nope\""},
        {"binding to a node without the widget", R"({"name": "R", "components": [{"type": "LoadingManager",
            "bind": {"text": "A"}}], "children": [{"name": "A"}]})",
         "binding \"text\" (A): the node has no text"},
        {"bad colour",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Image", "color": "red"}]}]})",
         "A: Image: bad colour \"red\""},
        {"wrong setting type",
         R"({"name": "R", "children": [{"name": "A", "components": [{"type": "Text", "size": "big"}]}]})",
         "A: Text: bad setting"},
        {"nameless node", R"({"name": "R", "children": [{"active": false}]})", "every node needs a name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto plan = layout::Plan::parse(c.json, "bad.json");
        bool ok = plan->ok() && plan->buildRoot();
        for (size_t i = 0; ok && i < plan->partCount(); ++i) ok = plan->buildPart(i);
        ok = ok && plan->bind();
        EXPECT_FALSE(ok);
        EXPECT_NE(plan->error().find(c.error), std::string::npos) << plan->error();
        if (plan->root()) engine::destroy(plan->root());
        engine::world().flushDestroys();
    }
}

TEST_F(FrameTest, ABadSceneLoadEndsWithItsErrorAndKeepsTheCurrentScene) {
    ASSERT_NE(scenes::loadScene("sceneLoading"), nullptr);
    auto load = scenes::loadSceneAsync("noSuchScene");
    load->allowSceneActivation = true;
    tick(3);
    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("layouts/noSuchScene"), std::string::npos);
    EXPECT_EQ(scenes::currentSceneName(), "sceneLoading");
    EXPECT_TRUE(log.contains("scene \"noSuchScene\" failed to load"));
}

TEST_F(FrameTest, ButtonsReachTheirHandlersThroughTheLayout) {
    ASSERT_NE(mainScene(), nullptr);
    sceneManager* mgr = sceneManager::instance();
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, "?", nullptr);
    auto* no = engine::findNode("sceneGame/Canvas/PopupMsg/Panel/ButtonNo")->getComponent<engine::Button>();
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->handlerName, "sceneManager.onClickPopupMsgNo");
    no->click();
    EXPECT_FALSE(mgr->popupMsg.get()->activeSelf());
}

} // namespace
