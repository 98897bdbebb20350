#include <string>

#include "audio/SoundManager.h"
#include "balance/LevelManager.h"
#include "balance/MoneyManager.h"
#include "core/BasicScene.h"
#include "core/FadeManager.h"
#include "core/GameHooks.h"
#include "core/GameManager.h"
#include "core/LoadingComponent.h"
#include "core/LoadingManager.h"
#include "core/Scenes.h"
#include "core/sceneManager.h"
#include "data/DataManager.h"
#include "engine/layout/Layout.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

// What the two scenes are made of. Managers and controllers are created in code; screens come from the
// layouts under assets/layouts/, bound to the controllers' fields by name.
namespace {

std::string loadPart(std::string_view path, engine::Node* parent, const engine::LayoutBinder& binder) {
    installCore();
    std::string error;
    return engine::loadLayout(path, parent, &binder, &error) ? std::string() : error;
}

template <class T> T* controller(engine::Node* root) {
    engine::Node* holder = root->find("Controllers");
    return holder ? holder->getComponent<T>() : nullptr;
}

std::vector<SceneBuildStep> loadingSteps() {
    return {[](engine::Node* root) {
        auto* loading = root->addComponent<LoadingManager>();
        engine::LayoutBinder binder;
        binder.bind("progressBar", loading->progressBar);
        binder.bind("text", loading->text);
        binder.bind("textWarn1", loading->textWarn1);
        binder.bind("textWarn2", loading->textWarn2);
        engine::Handle<engine::Node> spinner;
        binder.bind("spinner", spinner);
        std::string error = loadPart("layouts/loading", root, binder);
        // The spinner starts turning when the scene is switched on.
        if (error.empty()) spinner->addComponent<LoadingComponent>();
        return error;
    }};
}

std::vector<SceneBuildStep> mainSteps() {
    std::vector<SceneBuildStep> steps{
        // The process-wide managers first (each does its own creation work when the scene is switched on),
        // then the scene controllers.
        [](engine::Node* root) {
            const GameHooks& hooks = gameHooks();
            if (!hooks.battleInstalled || !hooks.menuInstalled)
                return std::string("the battle and the menu are not installed (installGame)");
            installCore();
            engine::Node* managers = engine::Node::create("Managers", root);
            // The level table before the record, and the catch-up right after the record: it credits the
            // try refills, which divide by the table's time limits.
            managers->addComponent<GameManager>();
            managers->addComponent<LevelManager>();
            managers->addComponent<DataManager>();
            managers->addComponent<RecordCatchUp>();
            managers->addComponent<I18NManager>();
            managers->addComponent<MoneyManager>();
            managers->addComponent<SoundManager>();
            for (const auto& add : hooks.addManagers) add(managers);
            managers->addComponent<BasicScene>();
            managers->addComponent<FadeManager>();
            engine::Node* controllers = engine::Node::create("Controllers", root);
            for (const auto& add : hooks.addControllers) add(controllers);
            controllers->addComponent<sceneManager>();
            return std::string();
        },
        [](engine::Node* root) {
            auto* mgr = controller<sceneManager>(root);
            engine::LayoutBinder binder;
            binder.bind("panelMenu", mgr->panelMenu);
            for (const auto& bind : gameHooks().bindPanels) bind(root, binder);
            return loadPart("layouts/main/panels", root, binder);
        },
    };
    for (const auto& load : gameHooks().loadLayouts) steps.push_back(load);
    std::vector<SceneBuildStep> rest{
        [](engine::Node* root) {
            // The backdrop dims everything below it; the menu's and the battle's popups go on canvases
            // between it (sorting order 10) and the shared message box (20).
            auto* fade = root->find("Managers")->getComponent<FadeManager>();
            engine::LayoutBinder binder;
            binder.bind("panelDarkBack", fade->panelDarkBack);
            return loadPart("layouts/main/backdrop", root, binder);
        },
        [](engine::Node* root) {
            auto* mgr = controller<sceneManager>(root);
            engine::LayoutBinder binder;
            binder.bind("popupMsg", mgr->popupMsg);
            binder.bind("popupMsgButtonOk", mgr->popupMsgButtonOk);
            binder.bind("popupMsgButtonYes", mgr->popupMsgButtonYes);
            binder.bind("popupMsgButtonNo", mgr->popupMsgButtonNo);
            binder.bind("textMsg", mgr->textMsg);
            binder.bind("popupNotice", mgr->popupNotice);
            binder.bind("textNotice", mgr->textNotice);
            engine::Handle<sceneManager> h(mgr);
            binder.handler("onClickPopupMsgYes", std::function<void()>([h] {
                               if (sceneManager* m = h.get()) m->onClickPopupMsgYes();
                           }));
            binder.handler("onClickPopupMsgNo", std::function<void()>([h] {
                               if (sceneManager* m = h.get()) m->onClickPopupMsgNo();
                           }));
            return loadPart("layouts/main/popups", root, binder);
        },
        [](engine::Node* root) {
            auto* fade = root->find("Managers")->getComponent<FadeManager>();
            engine::LayoutBinder binder;
            binder.bind("imgObj", fade->imgObj);
            return loadPart("layouts/main/fade", root, binder);
        },
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    return steps;
}

} // namespace

std::vector<SceneBuildStep> Scenes::sceneSteps(std::string_view name) {
    if (name == "sceneLoading") return loadingSteps();
    if (name == LoadingManager::MAIN_SCENE) return mainSteps();
    return {};
}
