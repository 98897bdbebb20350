/*
 * Builds scenes from layout files and checks what happens when that succeeds, when a layout is
 * broken and when the scene name is unknown. Failures are tried through both the direct and the
 * asynchronous load, and the scene that was current must survive them. The last test follows a
 * button from the layout to its handler.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include "FrameFixture.h"
#include "engine/core/Assets.h"
#include "engine/core/DataDir.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Widgets.h"

namespace {

TEST_F(FrameTest, BothScenesBuildFromTheShippedLayouts) {
    for (const char* name : {"sceneLoading", "sceneGame"}) {
        SCOPED_TRACE(name);
        // Each scene starts from a clean process, so the second cannot lean on what the first left
        // behind.
        reset();
        EXPECT_NE(Scenes::loadScene(name), nullptr) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(Scenes::currentSceneName(), name);
    }
}

// A broken layout: the scene is refused with the file named, nothing of it stays, the current scene stays.
TEST_F(FrameTest, ABrokenLayoutFailsTheSceneAndKeepsTheCurrentOne) {
    ASSERT_NE(Scenes::loadScene("sceneLoading"), nullptr);
    engine::TempDir assets;
    std::filesystem::create_directories(assets.path() / "layouts");
    std::ofstream(assets.path() / "layouts" / "loading.json")
        << R"({"bindings": {"progressBar": "Bar"}, "root": {"name": "Canvas", "children": [{"name": "Bar"}]}})";
    engine::setAssetRootsForTests({assets.path()});
    // The first load may have cached this layout; without clearing it the broken file might never
    // be read. The second clearing below keeps the broken one from later loads.
    engine::Layout::clearCache();

    EXPECT_EQ(Scenes::loadScene("sceneLoading"), nullptr);
    auto load = Scenes::loadSceneAsync("sceneLoading");
    load->allowSceneActivation = true;
    tick(4);
    engine::setAssetRootsForTests({});
    engine::Layout::clearCache();

    EXPECT_TRUE(load->isDone());
    EXPECT_TRUE(load->failed());
    EXPECT_NE(load->error().find("layouts/loading"), std::string::npos) << load->error();
    EXPECT_TRUE(log.contains("scene \"sceneLoading\" failed to load"));
    // The loading scene that stays goes on loading the main scene in the background; of the broken
    // scene nothing is left.
    size_t loadingRoots = 0;
    // Counts by name because the main scene, loading in the background, may have roots of its own
    // here.
    for (const auto& root : engine::world().roots())
        if (root && root->name() == "sceneLoading") ++loadingRoots;
    EXPECT_EQ(loadingRoots, 1u) << "no half-built scene is left behind";
    EXPECT_EQ(Scenes::currentSceneName(), "sceneLoading");
}

TEST_F(FrameTest, AnUnknownSceneIsRefused) {
    EXPECT_EQ(Scenes::loadScene("sceneNowhere"), nullptr);
    // Even for an unknown name a load object comes back, and it reports the failure itself.
    auto load = Scenes::loadSceneAsync("sceneNowhere");
    tick(2);
    EXPECT_TRUE(load->failed());
    EXPECT_EQ(Scenes::currentScene(), nullptr);
}

TEST_F(FrameTest, ButtonsReachTheirHandlersThroughTheLayout) {
    ASSERT_NE(mainScene(), nullptr);
    sceneManager* mgr = sceneManager::instance();
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, "?", nullptr);
    auto* no =
        engine::findNode("sceneGame/CanvasPopups/PopupMsg/Panel/ButtonNo")->getComponent<engine::Button>();
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->handlerName, "onClickPopupMsgNo");
    // The layout holds the handler only as a name, so the popup closing proves that the name was
    // bound to working code.
    no->click();
    EXPECT_FALSE(mgr->popupMsg.get()->activeSelf());
}

} // namespace
