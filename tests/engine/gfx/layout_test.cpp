#include "engine/core/World.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Widgets.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace engine;

namespace {

const char* kGood = R"({
  "bindings": { "m_title": "Panel/Title", "m_buy": "Panel/Buy", "m_panel": "Panel" },
  "root": { "name": "Shop", "children": [
    { "name": "Panel", "components": [ { "type": "Rect", "size": [400, 300] } ], "children": [
      { "name": "Title", "components": [ { "type": "Text", "text": "상점", "size": 30 } ] },
      { "name": "Buy", "active": false, "components": [ { "type": "Image" },
          { "type": "Button", "onClick": "onClickPopupShopBuy", "arg": 7 } ] },
      { "name": "Volume", "components": [ { "type": "Slider", "max": 100, "value": 40, "fill": "Fill",
          "onValueChanged": "onClickPopupSetupChangeMusic" } ],
        "children": [ { "name": "Fill", "components": [ { "type": "Image", "fillMethod": "Horizontal" } ] } ] }
    ] } ] } })";

struct Controller {
    Text* m_title = nullptr;
    Button* m_buy = nullptr;
    Handle<Node> m_panel;
    std::vector<int> bought;
    std::vector<float> volumes;
    LayoutBinder binder() {
        LayoutBinder b;
        b.bind("m_title", m_title);
        b.bind("m_buy", m_buy);
        b.bind("m_panel", m_panel);
        b.handler("onClickPopupShopBuy", std::function<void(int)>([this](int i) { bought.push_back(i); }));
        b.handler("onClickPopupSetupChangeMusic",
                  std::function<void(float)>([this](float v) { volumes.push_back(v); }));
        return b;
    }
};

class LayoutFiles : public ::testing::Test {
protected:
    void TearDown() override { world().clear(); }
};

} // namespace

TEST_F(LayoutFiles, BuildsTheTreeBindsAndConnectsHandlers) {
    std::string error;
    auto layout = Layout::parse(kGood, "Popups/shop", error);
    ASSERT_TRUE(layout) << error;
    Controller c;
    LayoutBinder b = c.binder();
    Node* shop = layout->instantiate(nullptr, &b, error);
    ASSERT_TRUE(shop) << error;
    EXPECT_EQ(shop->name(), "Shop");
    ASSERT_TRUE(c.m_title && c.m_buy && c.m_panel.get());
    EXPECT_EQ(c.m_title->text(), "상점");
    EXPECT_EQ(c.m_title->style.size, 30);
    EXPECT_FALSE(c.m_buy->node()->activeSelf());
    c.m_buy->click();
    EXPECT_EQ(c.bought, (std::vector<int>{7}));
    auto* slider = shop->find("Panel/Volume")->getComponent<Slider>();
    EXPECT_EQ(slider->value(), 40); // set quietly, after max and the fill
    EXPECT_FLOAT_EQ(slider->fill->fillAmount(), 0.4f);
    slider->setValue(55);
    EXPECT_EQ(c.volumes, (std::vector<float>{55}));
}

TEST_F(LayoutFiles, BadFilesNameTheFileAndTheNode) {
    auto replace = [](std::string s, const std::string& from, const std::string& to) {
        size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return s.replace(at, from.size(), to);
    };
    const std::string good = kGood;
    struct Case {
        std::string text;
        std::string expect; // part of the message
    } cases[] = {
        {replace(good, "\"size\": 30 }", "\"size\": 30 "), "Popups/shop: syntax error"},
        {replace(good, "\"type\": \"Image\" }", "\"type\": \"Imag\" }"),
         "Popups/shop: Shop/Panel/Buy: unknown component type \"Imag\""},
        {replace(good, "\"size\": 30", "\"sise\": 30"), "Shop/Panel/Title: Text: unknown field \"sise\""},
        {replace(good, "\"size\": 30", "\"size\": \"big\""),
         "Shop/Panel/Title: Text.size: must be a whole number"},
        {replace(good, "\"fill\": \"Fill\"", "\"fill\": \"Fil\""),
         "Shop/Panel/Volume: Slider.fill: no node \"Fil\""},
        {replace(good, "\"m_title\": \"Panel/Title\"", "\"m_title\": \"Panel/Tilte\""),
         "bindings.m_title: no node"},
        {replace(good, "\"name\": \"Title\",", "\"nmae\": \"Title\","), "unknown node field \"nmae\""},
        {replace(good, "\"fillMethod\": \"Horizontal\"", "\"fillMethod\": \"Sideways\""),
         "Image.fillMethod: must be one of None, Horizontal, Vertical, Radial"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Layout::parse(c.text, "Popups/shop", error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
    }
}

TEST_F(LayoutFiles, ControllerNeedsAreCheckedAtLoad) {
    std::string error;
    auto layout = Layout::parse(kGood, "Popups/shop", error);
    ASSERT_TRUE(layout);
    struct Case {
        std::function<void(LayoutBinder&)> change;
        std::string expect;
    } cases[] = {
        {[](LayoutBinder& b) {
             static Text* t;
             b.bind("m_missing", t);
         },
         "Popups/shop: Shop: missing binding \"m_missing\""},
        {[](LayoutBinder& b) {
             static Button* wrong;
             b.bind("m_title", wrong);
         },
         "Shop/Panel/Title: binding \"m_title\" needs a Button there"},
        {[](LayoutBinder& b) { b.handler("onClickPopupShopBuy", std::function<void()>([] {})); },
         "Shop/Panel/Buy (Button.onClick): handler \"onClickPopupShopBuy\" must take an integer argument"},
    };
    for (const Case& c : cases) {
        Controller ctrl;
        LayoutBinder b = ctrl.binder();
        c.change(b);
        EXPECT_FALSE(layout->check(b, error));
        EXPECT_NE(error.find(c.expect), std::string::npos) << "got: " << error;
        EXPECT_EQ(layout->instantiate(nullptr, &b, error), nullptr); // nothing half-built
    }
    EXPECT_TRUE(world().roots().empty());
    LayoutBinder noHandlers;
    EXPECT_FALSE(layout->check(noHandlers, error));
    EXPECT_NE(error.find("unknown handler \"onClickPopupShopBuy\""), std::string::npos) << error;
}

// Every layout and template shipped under assets/ must load cleanly.
TEST(ShippedLayouts, EveryLayoutUnderAssetsLoads) {
    int count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MV_TEST_SOURCE_DIR "/assets")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        std::stringstream ss;
        ss << in.rdbuf();
        auto j = nlohmann::json::parse(ss.str(), nullptr, false);
        if (!j.is_object() || !j.contains("root")) continue; // not a layout
        std::string error;
        EXPECT_TRUE(Layout::parse(ss.str(), entry.path().string(), error)) << error;
        ++count;
    }
    EXPECT_GE(count, 1);
}
