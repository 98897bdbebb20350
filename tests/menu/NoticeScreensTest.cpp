// Draws the notice a failing save shows, over the menu, in Korean, English and Japanese to
// build/<preset>/menu_screens/save_failed_<ko|en|ja>.png: the long data path must stay inside the notice.
#include "MenuFixture.h"
#include "core/sceneManager.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl_gfx.h"
#include "tests/support/ScreenShots.h"

namespace {

TEST_F(MenuTest, TheSaveFailedNoticeFitsInEveryLanguage) {
    ASSERT_EQ(engine::startPlatformServices(true), "");
    const auto full = engine::KeyValueStore::unavailable(
        "/home/player-with-a-long-name/.local/share/mana-volley/saves/prefs.sqlite",
        engine::StoreProblem::DiskFull, "test");
    engine::LogCapture quiet;
    for (const ScreenLanguage& lang : kScreenLanguages) {
        SCOPED_TRACE(lang.code);
        reset();
        openMenu(lang.type);
        engine::KeyValueStore* previous = engine::detail::setPrefsOverride(full.get());
        EXPECT_FALSE(DataManager::saveData(true));
        engine::detail::setPrefsOverride(previous);
        tick(30);
        sceneManager* mgr = sceneManager::instance();
        ASSERT_TRUE(mgr->popupNotice->activeSelf());
        EXPECT_NE(mgr->textNotice->text().find(full->file().string()), std::string::npos);
        shootScreen("menu_screens", "save_failed", lang.code);
    }
}

} // namespace
