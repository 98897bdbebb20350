#include "core/GameLayoutTypes.h"

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "core/BasicScene.h"
#include "core/FadeManager.h"
#include "core/FadeUI.h"
#include "core/GameManager.h"
#include "core/Layout.h"
#include "core/LoadingComponent.h"
#include "core/LoadingManager.h"
#include "core/UnitManager.h"
#include "core/sceneGame.h"
#include "core/sceneManager.h"
#include "core/sceneMenu.h"
#include "data/DataManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"
#include "i18n/I18NText.h"

namespace {

using Setter = std::function<std::string(engine::Behaviour*, engine::Node*)>;

// A binding to the node itself.
template <class C> Setter nodeField(engine::Handle<engine::Node> C::*field) {
    return [field](engine::Behaviour* b, engine::Node* n) -> std::string {
        static_cast<C*>(b)->*field = n;
        return {};
    };
}

// A binding to a component of the node, which must be there.
template <class C, class W> Setter componentField(engine::Handle<W> C::*field, const char* what) {
    return [field, what](engine::Behaviour* b, engine::Node* n) -> std::string {
        W* w = n->getComponent<W>();
        if (!w) return std::string("the node has no ") + what;
        static_cast<C*>(b)->*field = w;
        return {};
    };
}

// A component type with no settings of its own.
template <class C> layout::ComponentType plain() {
    layout::ComponentType t;
    t.create = [](engine::Node* n, const nlohmann::json& j, engine::Behaviour*& out) -> std::string {
        if (j.size() > 1) return "takes no settings";
        out = n->addComponent<C>();
        return {};
    };
    return t;
}

} // namespace

void registerGameLayoutTypes() {
    static bool done = false;
    if (done) return;
    done = true;

    layout::registerType("GameManager", plain<GameManager>());
    layout::registerType("DataManager", plain<DataManager>());
    layout::registerType("LevelManager", plain<LevelManager>());
    layout::registerType("I18NManager", plain<I18NManager>());
    layout::registerType("SoundManager", plain<SoundManager>());
    layout::registerType("UnitManager", plain<UnitManager>());
    layout::registerType("BasicScene", plain<BasicScene>());
    layout::registerType("sceneMenu", plain<sceneMenu>());
    layout::registerType("LoadingComponent", plain<LoadingComponent>());

    auto fade = plain<FadeManager>();
    fade.fields["panelDarkBack"] = nodeField(&FadeManager::panelDarkBack);
    fade.fields["imgObj"] = nodeField(&FadeManager::imgObj);
    layout::registerType("FadeManager", fade);

    auto fadeUi = plain<FadeUI>();
    fadeUi.fields["targetCanvasGroup"] = componentField(&FadeUI::targetCanvasGroup, "alpha group");
    layout::registerType("FadeUI", fadeUi);

    auto game = plain<sceneGame>();
    game.fields["objDevilCharacter"] = nodeField(&sceneGame::objDevilCharacter);
    game.fields["objDevilEffect"] = nodeField(&sceneGame::objDevilEffect);
    layout::registerType("sceneGame", game);

    auto manager = plain<sceneManager>();
    manager.fields["popupMsg"] = nodeField(&sceneManager::popupMsg);
    manager.fields["popupMsgButtonOk"] = nodeField(&sceneManager::popupMsgButtonOk);
    manager.fields["popupMsgButtonYes"] = nodeField(&sceneManager::popupMsgButtonYes);
    manager.fields["popupMsgButtonNo"] = nodeField(&sceneManager::popupMsgButtonNo);
    manager.fields["textMsg"] = componentField(&sceneManager::textMsg, "text");
    manager.fields["popupNotice"] = nodeField(&sceneManager::popupNotice);
    manager.fields["textNotice"] = componentField(&sceneManager::textNotice, "text");
    manager.fields["panelMenu"] = nodeField(&sceneManager::panelMenu);
    manager.fields["panelGame"] = nodeField(&sceneManager::panelGame);
    manager.handlers["onClickPopupMsgYes"] = [](engine::Behaviour* b) {
        static_cast<sceneManager*>(b)->onClickPopupMsgYes();
    };
    manager.handlers["onClickPopupMsgNo"] = [](engine::Behaviour* b) {
        static_cast<sceneManager*>(b)->onClickPopupMsgNo();
    };
    layout::registerType("sceneManager", manager);

    auto loading = plain<LoadingManager>();
    loading.fields["progressBar"] = componentField(&LoadingManager::progressBar, "image");
    loading.fields["text"] = componentField(&LoadingManager::text, "text");
    loading.fields["textWarn1"] = componentField(&LoadingManager::textWarn1, "text");
    loading.fields["textWarn2"] = componentField(&LoadingManager::textWarn2, "text");
    layout::registerType("LoadingManager", loading);

    layout::ComponentType label;
    label.create = [](engine::Node* n, const nlohmann::json& j, engine::Behaviour*& out) -> std::string {
        if (!j.contains("id") || !j["id"].is_string()) return "needs a text key \"id\"";
        auto* t = n->addComponent<I18NText>();
        t->id = j["id"].get<std::string>();
        out = t;
        return {};
    };
    layout::registerType("I18NText", label);
}
