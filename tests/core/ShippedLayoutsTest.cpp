#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "FrameFixture.h"
#include "app/InstallGame.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

namespace {

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every layout and template the game ships loads with the game's own behaviours registered, and every
// localised label in them names a key of the text table.
TEST_F(FrameTest, EveryShippedLayoutLoadsAndItsLabelsHaveTexts) {
    installGame();
    I18NManager texts;
    int layouts = 0, labels = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MV_TEST_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".json") continue;
        std::string text = readFile(entry.path());
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        if (!j.is_object() || !j.contains("root")) continue; // settings and other data, not a layout
        std::string error;
        EXPECT_TRUE(engine::Layout::parse(text, entry.path().string(), error)) << error;
        ++layouts;
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& node) {
            if (node.contains("components"))
                for (const auto& c : node["components"])
                    if (c.value("type", "") == "I18NText") {
                        ++labels;
                        std::string id = c.value("id", "");
                        EXPECT_TRUE(texts.ContainsKey(id))
                            << entry.path() << ": no text for \"" << id << "\"";
                    }
            if (node.contains("children"))
                for (const auto& child : node["children"]) walk(child);
        };
        walk(j["root"]);
    }
    EXPECT_GE(layouts, 6);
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
