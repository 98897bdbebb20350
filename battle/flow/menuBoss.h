#pragma once

#include "battle/flow/MenuPopupHost.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Widgets.h"

class BossInfoPopup;

// The dragon boss popup: picks a beaten (or the next) dragon, shows the tries, the win score and the
// nickname grade, and starts the boss battle for one try.
class BossPopup : public engine::Behaviour {
public:
    MenuPopupHost* host = nullptr;
    engine::Handle<BossInfoPopup> info;
    engine::Handle<engine::Node> menuBoss;
    engine::Handle<engine::Text> textPopupBossStage;
    engine::Handle<engine::Text> textPopupBossLimit;
    engine::Handle<engine::Text> textPopupBossWinScore;
    engine::Handle<engine::Text> textPopupBossTime;
    engine::Handle<engine::Text> textPopupBossNickName;

    void bindLayout(engine::LayoutBinder& binder);
    bool isShowing() const;

    void onClickMenuBoss();
    void refreshPopupBoss();
    void onClickPopupBossLeft();
    void onClickPopupBossRight();
    // Spends a try and starts the battle; nothing happens without a try or after a start was accepted.
    void onClickPopupBossStart();
    void onClickPopupBossClose();
    void onClickPopupBossNickInfo();
};
