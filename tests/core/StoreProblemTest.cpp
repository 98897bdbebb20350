#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "FrameFixture.h"
#include "core/StoreCheck.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/core/App.h"
#include "engine/core/DataDir.h"
#include "engine/core/Input.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/ui/Widgets.h"

namespace {

// A window that is never drawn: the message box path of a windowed run.
class SilentWindow : public engine::Backend {
public:
    std::string init() override { return {}; }
    bool isHeadless() const override { return false; }
    // Each look at the clock is a frame later, so the loop ticks (and takes a close).
    double now() override { return m_now += 1.0 / 60.0; }

private:
    double m_now = 0;
};

TEST_F(FrameTest, AStoreThatCannotBeUsedStopsTheGameWithAMessageInThePlayersLanguage) {
    engine::TempDir dir;
    std::ofstream(dir.path() / "garbage.sqlite") << "not a store at all";
    engine::KeyValueStore holder(dir.path() / "held.sqlite"); // the other running copy
    ASSERT_TRUE(holder.isOpen());
    struct Case {
        const char* name;
        std::function<std::unique_ptr<engine::KeyValueStore>()> open;
        engine::SystemLanguage language;
        std::string names; // the file or folder the message must show
        const char* says;  // what to do, in that language
    };
    const Case cases[] = {
        {"a second copy", [&] { return std::make_unique<engine::KeyValueStore>(dir.path() / "held.sqlite"); },
         engine::SystemLanguage::English, (dir.path() / "held.sqlite").string(), "Close the other copy"},
        {"a damaged file",
         [&] { return std::make_unique<engine::KeyValueStore>(dir.path() / "garbage.sqlite"); },
         engine::SystemLanguage::Korean, (dir.path() / "garbage.sqlite").string(), "백업에서 파일을 복원"},
        {"a file where the data folder belongs",
         [&] {
             return engine::KeyValueStore::unavailable(dir.path() / "garbage.sqlite" / "prefs.sqlite",
                                                       engine::StoreProblem::NoFolder, "test");
         },
         engine::SystemLanguage::English, (dir.path() / "garbage.sqlite").string(),
         "Move that file elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        std::unique_ptr<engine::KeyValueStore> broken = c.open();
        ASSERT_FALSE(broken->isOpen());
        engine::KeyValueStore* previous = engine::detail::setPrefsOverride(broken.get());
        SilentWindow window;
        engine::AppOptions options;
        options.dataDir = dir.path().string();
        options.lang = c.language;
        engine::App app(options, window);
        ASSERT_EQ(app.init(), std::nullopt);

        ASSERT_NE(mainScene(), nullptr);
        sceneManager* mgr = sceneManager::instance();
        ASSERT_NE(mgr, nullptr);
        ASSERT_TRUE(mgr->popupMsg->activeSelf());
        EXPECT_EQ(mgr->m_type, GameDef::PopupMsgType_Ver);
        const std::string& text = mgr->textMsg->text();
        EXPECT_NE(text.find(c.names), std::string::npos) << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        if (&c == &cases[1]) {
            // Closing the window instead of pressing OK ends the same way.
            engine::InputEvent close;
            close.type = engine::InputEvent::Type::Quit;
            engine::Input::queue(close);
        } else {
            // OK closes the game (and the box stays until it does).
            mgr->onClickPopupMsgYes();
            EXPECT_TRUE(mgr->popupMsg->activeSelf());
        }
        EXPECT_EQ(app.run(), kExitStoreUnusable);
        engine::detail::setPrefsOverride(previous);
        engine::setLogFile({});
    }
}

TEST_F(FrameTest, AFailingSaveTellsThePlayerOnceUntilSavingWorksAgain) {
    ASSERT_NE(mainScene(), nullptr);
    sceneManager* mgr = sceneManager::instance();
    engine::TempDir dir;
    const auto full = engine::KeyValueStore::unavailable(dir.path() / "prefs.sqlite",
                                                         engine::StoreProblem::DiskFull, "test");
    engine::LogCapture quiet;
    const auto failingSave = [&] {
        engine::KeyValueStore* previous = engine::detail::setPrefsOverride(full.get());
        EXPECT_FALSE(DataManager::saveData(true));
        engine::detail::setPrefsOverride(previous);
    };
    failingSave();
    ASSERT_TRUE(mgr->popupNotice->activeSelf());
    const std::string& text = mgr->textNotice->text();
    EXPECT_NE(text.find("could not be saved"), std::string::npos) << text;
    EXPECT_NE(text.find((dir.path() / "prefs.sqlite").string()), std::string::npos) << text;
    tick(int(sceneManager::kSaveFailedNoticeSeconds * 60) + 60);
    EXPECT_FALSE(mgr->popupNotice->activeSelf());
    // Failing again in the same spell stays quiet; after a good save the next failure tells again.
    failingSave();
    EXPECT_FALSE(mgr->popupNotice->activeSelf());
    EXPECT_TRUE(DataManager::saveData(true));
    failingSave();
    EXPECT_TRUE(mgr->popupNotice->activeSelf());
}

TEST_F(FrameTest, AUsableStoreShowsNoMessage) {
    ASSERT_NE(mainScene(), nullptr);
    EXPECT_FALSE(sceneManager::instance()->popupMsg->activeSelf());
    EXPECT_EQ(storeProblemMessage(engine::prefs()), std::nullopt);
}

} // namespace
