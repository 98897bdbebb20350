#pragma once

#include <functional>
#include <vector>

#include "base/InstanceLookup.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Tween.h"

// What every controller's popups share: the count of open popups across controllers with the dark
// backdrop that shows while it is positive (GameManager::popupCnt and FadeManager::panelDarkBack), the
// pop-in, and the alpha of a popup's texts and images.
class PopupHelper {
public:
    static void opened();
    static void closed();
    // Scale 0.5, then 1.07 in 0.1 s, then 1.0 in 0.12 s.
    static void appendPopIn(engine::TweenHandle& seq, engine::Node* obj);
    // Every text and image under obj, inactive ones included.
    static void setGraphicsAlpha(engine::Node* obj, float alpha);
    // Joins a fade of every text and image under obj to `alpha` over `seconds` to the sequence.
    static void joinGraphicsFade(engine::TweenHandle& seq, engine::Node* obj, float alpha, float seconds);
};

// Base of the scene controllers (sceneManager, sceneMenu, sceneGame, the tutorial): the singleton lookup
// plus the popup mechanics. A controller shows one popup at a time; transient messages close themselves.
template <class T> class SceneSingleton : public engine::Behaviour {
public:
    enum ShowType {
        ShowType_normal = 0,
        ShowType_direct = 1,
    };

    static T* instance() { return lookupInstance<T>(s_instance); }
    // The same without the error line when there is none.
    static T* liveInstance() { return findInstance(s_instance); }

    // Opens obj unless this controller already shows a popup; counts it and shows the backdrop.
    void showPopup(engine::Node* obj, ShowType showType = ShowType_normal) {
        if (m_bShowPopup || !obj) return;
        PopupHelper::opened();
        m_bShowPopup = true;
        obj->setActive(true);
        if (showType != ShowType_direct) {
            engine::TweenHandle seq = engine::sequence();
            PopupHelper::appendPopIn(seq, obj);
        }
    }

    // Closes obj; the count never goes below zero, so an unmatched close is harmless.
    void closePopup(engine::Node* obj) {
        PopupHelper::closed();
        m_bShowPopup = false;
        if (obj) obj->setActive(false);
    }

    // A message that shows for timeWait seconds, fades out and closes itself, then runs pAction. It leaves
    // the popup count and the backdrop alone. A new one cuts the running one short, dropping its action.
    void showPopupMsg(engine::Node* obj, std::function<void()> pAction, float timeWait,
                      ShowType showType = ShowType_normal) {
        if (seqNotice.isActive()) seqNotice.kill();
        seqNotice = engine::sequence();
        if (!obj) return;
        obj->setActive(true);
        PopupHelper::setGraphicsAlpha(obj, 1.0f);
        if (showType == ShowType_normal) PopupHelper::appendPopIn(seqNotice, obj);
        seqNotice.appendInterval(timeWait);
        seqNotice.append(engine::scaleTo(obj, 1.0f, 0.3f));
        PopupHelper::joinGraphicsFade(seqNotice, obj, 0.0f, 0.3f);
        engine::Handle<engine::Node> target(obj);
        engine::Handle<engine::Behaviour> self(this);
        seqNotice.onComplete([this, self, target, action = std::move(pAction)] {
            if (self.get()) seqNotice = engine::TweenHandle();
            if (engine::Node* n = target.get()) n->setActive(false);
            if (action) action();
        });
    }

    engine::TweenHandle seqNotice;
    bool m_bShowPopup = false;

private:
    static inline engine::Handle<T> s_instance;
};
