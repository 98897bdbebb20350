#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "app/InstallGame.h"
#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/platform/sdl_gfx.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every layout and template the game ships loads and builds with the game's own behaviours registered,
// and every localised label in them names a key of the text table. Under assets/layouts/ every file must
// be a layout (a file that does not parse is an error, not something else); the screens the game builds
// its scenes from must all be there.
TEST_F(FrameTest, EveryShippedLayoutLoadsAndItsLabelsHaveTexts) {
    installGame();
    engine::installSdlMedia(); // pictures decode, so a missing one is logged
    I18NManager texts;
    const std::filesystem::path assets = MV_TEST_SOURCE_DIR "/assets";
    std::set<std::string> layouts;
    int labels = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
        if (entry.path().extension() != ".json") continue;
        const std::string path = std::filesystem::relative(entry.path(), assets).replace_extension().string();
        SCOPED_TRACE(path);
        std::string text = readFile(entry.path());
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        const bool layoutFolder = path.starts_with("layouts/");
        if (!layoutFolder && (!j.is_object() || !j.contains("root"))) continue; // settings and other data
        ASSERT_TRUE(j.is_object() && j.contains("root")) << "not a layout";
        std::string error;
        auto layout = engine::Layout::parse(text, entry.path().string(), error);
        EXPECT_TRUE(layout) << error;
        if (layout) {
            EXPECT_TRUE(layout->instantiate(nullptr, nullptr, error)) << error;
            tick();
            engine::world().clear();
        }
        layouts.insert(path);
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.contains("components"))
                for (const auto& c : node["components"])
                    if (c.value("type", "") == "I18NText") {
                        ++labels;
                        std::string id = c.value("id", "");
                        EXPECT_TRUE(texts.ContainsKey(id)) << "no text for \"" << id << "\"";
                    }
            if (node.contains("children"))
                for (const auto& child : node["children"]) walk(child);
        };
        walk(j["root"]);
    }
    for (const char* screen :
         {"layouts/loading", "layouts/main/panels", "layouts/main/backdrop", "layouts/main/popups",
          "layouts/main/fade", "layouts/main/battle", "layouts/main/battlefield", "layouts/main/menuPanel",
          "layouts/main/menuDugeon", "layouts/main/menuBoss", "layouts/main/menuHero",
          "layouts/main/menuArena", "layouts/main/menuBossInfo", "layouts/main/menuWeapon",
          "layouts/main/menuSkill", "layouts/main/menuSetup"})
        EXPECT_TRUE(layouts.count(screen)) << screen << " was not checked";
    EXPECT_EQ(log.lines(), std::vector<std::string>{});
    EXPECT_GE(labels, 3);
}

TEST_F(FrameTest, MessageBoxButtonsSpeakThePlayersLanguage) {
    engine::setSystemLanguageOverride(engine::SystemLanguage::Korean);
    ASSERT_NE(mainScene(), nullptr) << ::testing::PrintToString(log.lines());
    sceneManager* mgr = sceneManager::instance();
    ASSERT_NE(mgr, nullptr);
    mgr->showPopupMsg(GameDef::PopupMsgType_YesNo, "?", nullptr);
    tick();
    engine::Node* yes = mgr->popupMsgButtonYes.get();
    ASSERT_NE(yes, nullptr);
    engine::Node* label = yes->find("Label");
    ASSERT_NE(label, nullptr);
    auto* t = label->getComponent<engine::Text>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->text(), "예");
}

} // namespace
