#include "core/sceneManager.h"

#include "audio/SoundManager.h"
#include "base/Settings.h"
#include "core/GameHooks.h"
#include "core/StoreCheck.h"
#include "engine/core/App.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/OpenUrl.h"
#include "engine/ui/Widgets.h"
#include "i18n/I18NManager.h"

#include <algorithm>
#include <cstdio>

namespace {
void setActive(const engine::Handle<engine::Node>& node, bool active) {
    if (engine::Node* n = node.get()) n->setActive(active);
}
} // namespace

void sceneManager::start() {
    initMenu();
    // Cleared before the store check, because showStoreProblem sets this action; clearing it
    // afterwards would leave that box's OK with nothing to run.
    pActionMsg = nullptr;
    if (auto message = storeProblemMessage(engine::prefs())) showStoreProblem(*message);
}

void sceneManager::showStoreProblem(const std::string& message) {
    engine::App* app = engine::App::current();
    if (app && (app->options().headless || app->backend().isHeadless())) {
        // Nobody can press OK in a headless run: the message goes to stderr and the run stops.
        std::fprintf(stderr, "%s\n", message.c_str());
        engine::quitApplication(kExitStoreUnusable);
        return;
    }
    // The box stays until the game closes: nothing played from here on could be saved. Closing the
    // window instead of pressing OK ends the run the same way.
    if (app) app->setCloseExitCode(kExitStoreUnusable);
    if (engine::Text* t = textMsg.get()) t->style.size = std::min(t->style.size, kStoreProblemTextSize);
    showPopupMsg(GameDef::PopupMsgType_Ver, message, [] { engine::quitApplication(kExitStoreUnusable); });
}

void sceneManager::onSaveOutcome(bool saved) {
    if (saved || s_saveFailing) {
        s_saveFailing = !saved;
        return;
    }
    s_saveFailing = true;
    const std::string message =
        I18NManager::Format(I18NManager::Get("SAVE_FAILED"), {engine::prefs().file().string()});
    engine::logError("saving failed: the player is told (" + message + ")");
    if (sceneManager* scene = liveInstance())
        scene->showPopupNotice(message, nullptr, kSaveFailedNoticeSeconds);
}

void sceneManager::showPopupMsg(GameDef::PopupMsgType type, std::string_view str,
                                std::function<void()> actionOK) {
    m_type = type;
    const bool yesNo = type == GameDef::PopupMsgType_YesNo;
    setActive(popupMsgButtonOk, !yesNo);
    setActive(popupMsgButtonYes, yesNo);
    setActive(popupMsgButtonNo, yesNo);
    pActionMsg = std::move(actionOK);
    if (engine::Text* t = textMsg.get()) t->setText(str);
    showPopup(popupMsg.get(), ShowType_normal);
}

void sceneManager::onClickPopupMsgYes() {
    SoundManager::playSFX("click");
    // Closed before the action runs: showPopup ignores requests while a popup is open, so an
    // action that opens the next box needs this one gone first.
    if (m_type != GameDef::PopupMsgType_Ver) closePopup(popupMsg.get());
    // A copy: the action may open the next message box and replace pActionMsg.
    if (auto action = pActionMsg) action();
}

void sceneManager::onClickPopupMsgNo() {
    SoundManager::playSFX("click");
    // The stored action is not run; it stays in place until the next message box replaces it.
    closePopup(popupMsg.get());
}

void sceneManager::showPopupNotice(std::string_view str, std::function<void()> pAction, float waitTime) {
    if (engine::Text* t = textNotice.get()) t->setText(str);
    showPopupMsg(popupNotice.get(), std::move(pAction), waitTime, ShowType_normal);
}

void sceneManager::initMenu() {
    setActive(panelMenu, true);
    setActive(panelGame, false);
    callHook(gameHooks().refreshMenu);
}

void sceneManager::gotoGame() {
    // The stage setting is made before the panels switch, and the battle is refreshed only once
    // its panel is active.
    callHook(gameHooks().setStageSetting);
    setActive(panelMenu, false);
    setActive(panelGame, true);
    callHook(gameHooks().refreshGame);
}

void sceneManager::gotoMenu() {
    initMenu();
    callHook(gameHooks().removeAllUnits);
    SoundManager::playBgm("bgmMain");

    engine::KeyValueStore& store = engine::prefs();
    if (store.getInt(KEY_REVIEW_FLAG, 0) != 0) return;
    const int count = store.getInt(KEY_REVIEW_CNT, 0);
    // Compares the count from before this return is added, so the prompt comes on the 101st and
    // 201st return to the menu. Once the flag is set, the early return above stops both the prompt
    // and the counting.
    if (count == 100 || count == 200) showReviewPopup();
    store.setInt(KEY_REVIEW_CNT, count + 1);
}

void sceneManager::showReviewPopup() {
    showPopupMsg(GameDef::PopupMsgType_YesNo, I18NManager::Get("REVIEW"), [] {
        engine::prefs().setInt(KEY_REVIEW_FLAG, 1);
        if (auto url = Settings::getText(Settings::KEY_STORE_URL)) engine::openUrl(*url);
    });
}
