/*
 * Builds the complete main scene for a test, with small battle templates placed in front of the
 * shipped assets, and offers helpers to start a battle, press the back key and read what the
 * screen shows. SetUp has to succeed before the three pointers can be used, and they are not to be
 * used after TearDown has reset the scene.
 */
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

#include "battle/flow/UnitManager.h"
#include "battle/flow/sceneGame.h"
#include "data/DataManager.h"
#include "engine/core/Assets.h"
#include "engine/core/Input.h"
#include "engine/layout/Layout.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Widgets.h"
#include "tests/battle/flow/BattleFixture.h"
#include "tests/core/FrameFixture.h"

// The whole main scene with small battle templates beside the shipped assets; enter() starts a battle the
// way the menu's start buttons do (game type, gameStart, the battle panel).
class BattleSceneTest : public FrameTest {
protected:
    sceneGame* game = nullptr;
    sceneManager* mgr = nullptr;
    UnitManager* units = nullptr;

    static const std::filesystem::path& templates() {
        // One folder per test process (ctest runs the cases of one program as parallel processes), removed
        // when the process ends.
        struct Folder {
            std::filesystem::path path;
            ~Folder() {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        };
        // Built on the first call and shared by later tests in the process. Leftovers under the
        // same process id are removed before the templates are written.
        static const Folder root{[] {
            std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                        ("mv_battle_scene_templates." + std::to_string(::getpid()));
            std::filesystem::remove_all(dir);
            writeBattleTemplates(dir);
            return dir;
        }()};
        return root.path;
    }

    void SetUp() override {
        engine::setSystemLanguageOverride(engine::SystemLanguage::English);
        engine::setAssetRootsForTests({templates(), std::filesystem::path(MV_TEST_SOURCE_DIR) / "assets"});
        // Layouts and sprites cached from other asset roots would hide the small templates, so
        // both caches are emptied before the scene is built. TearDown does the same for whatever
        // runs next.
        engine::Layout::clearCache();
        engine::clearSpriteCache();
        engine::Input::reset();
        ASSERT_NE(mainScene(), nullptr) << ::testing::PrintToString(log.lines());
        game = sceneGame::instance();
        mgr = sceneManager::instance();
        units = UnitManager::instance();
        ASSERT_TRUE(game && mgr && units);
    }
    void TearDown() override {
        reset();
        engine::Input::reset();
        engine::setAssetRootsForTests({});
        engine::Layout::clearCache();
        engine::clearSpriteCache();
    }

    // The type must be set before gameStart, and the final tick gives the panel one frame before
    // the test looks at it.
    void enter(GameDef::GameType type = GameDef::GameType_Normal) {
        GameManager::gameType = type;
        GameManager::instance()->gameStart();
        mgr->gotoGame();
        tick();
    }
    static void back() {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Back;
        engine::Input::queue(e);
        tick();
    }
    static std::string text(const engine::Handle<engine::Text>& t) {
        return t.get() ? t.get()->text() : "<none>";
    }
    static bool shown(const engine::Handle<engine::Node>& n) { return n.get() && n.get()->activeSelf(); }
    // Gives an empty string while the notice is hidden, so a text left from earlier is not
    // mistaken for a new one.
    std::string notice() const { return shown(mgr->popupNotice) ? text(mgr->textNotice) : ""; }
};
