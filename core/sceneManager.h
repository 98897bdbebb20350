#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/GameDef.h"
#include "core/SceneSingleton.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

namespace engine {
class Text;
}

// The main scene's controller: the shared message box and notice, the review prompt, and the switch
// between the menu panel and the battle panel (the menu controller stays alive during battles).
class sceneManager : public SceneSingleton<sceneManager> {
public:
    using SceneSingleton<sceneManager>::showPopupMsg;

    // Review prompt counters in the key-value store.
    static constexpr std::string_view KEY_REVIEW_CNT = "reviewCnt";
    static constexpr std::string_view KEY_REVIEW_FLAG = "reviewFlag";

    GameDef::PopupMsgType m_type = GameDef::PopupMsgType_Ok;
    engine::Handle<engine::Node> popupMsg;
    engine::Handle<engine::Node> popupMsgButtonOk;
    engine::Handle<engine::Node> popupMsgButtonYes;
    engine::Handle<engine::Node> popupMsgButtonNo;
    engine::Handle<engine::Text> textMsg;
    engine::Handle<engine::Node> popupNotice;
    engine::Handle<engine::Text> textNotice;
    engine::Handle<engine::Node> panelMenu;
    engine::Handle<engine::Node> panelGame;
    // Run when Yes or OK is pressed.
    std::function<void()> pActionMsg;

    void start() override;

    // The message box: OK only (Ok, Ver) or Yes and No (YesNo). A Ver box never closes; its OK runs the
    // action each time.
    void showPopupMsg(GameDef::PopupMsgType type, std::string_view str, std::function<void()> actionOK);
    void onClickPopupMsgYes();
    void onClickPopupMsgNo();
    // The transient notice (0.7 s for ordinary notices).
    void showPopupNotice(std::string_view str, std::function<void()> pAction, float waitTime);

    void initMenu();
    void gotoMenu();
    void gotoGame();
    // Asks the player to rate the game; Yes remembers it and opens the store page.
    void showReviewPopup();
    // Tells the player their store cannot be used (what, which file, what to do) in a box whose OK
    // closes the game; a headless run prints it and stops. Nothing is played without saving.
    void showStoreProblem(const std::string& message);
    // The message names a file path, so it is set smaller than ordinary messages.
    static constexpr int kStoreProblemTextSize = 22;
    // A save that fails (a full or failing disk) while the game runs: the first failure after a good
    // save shows a notice naming the file; the game plays on with the record in memory and every later
    // save tries again. A good save ends the failing spell (the next failure tells again).
    static void onSaveOutcome(bool saved);
    static constexpr float kSaveFailedNoticeSeconds = 5.0f;
    // Back to "the last save worked" (a new game process).
    static void forgetSaveFailures() { s_saveFailing = false; }

private:
    static inline bool s_saveFailing = false;
};
