/*
 * Keeps the dark backdrop in step with the number of open popups, and builds the scale and fade
 * tweens popups run. The count lives in GameManager, so popups of different controllers share one
 * backdrop. The tween helpers only add to a sequence the caller owns.
 */
#include "core/FadeManager.h"
#include "core/GameManager.h"
#include "core/SceneSingleton.h"
#include "engine/ui/Widgets.h"

namespace {
void showBackdrop(bool show) {
    FadeManager* fade = FadeManager::instance();
    if (!fade) return;
    if (engine::Node* back = fade->panelDarkBack.get()) back->setActive(show);
}

std::vector<engine::Graphic*> graphicsUnder(engine::Node* obj) {
    return obj->getComponentsInChildren<engine::Graphic>(true);
}
} // namespace

void PopupHelper::opened() {
    GameManager::popupCnt += 1;
    showBackdrop(true);
}

void PopupHelper::closed() {
    GameManager::popupCnt -= 1;
    // Clamped so that an unmatched close cannot push the count below zero: -1 would make the next
    // open give 0 instead of 1.
    if (GameManager::popupCnt <= 0) {
        GameManager::popupCnt = 0;
        showBackdrop(false);
    }
}

void PopupHelper::appendPopIn(engine::TweenHandle& seq, engine::Node* obj) {
    obj->setLocalScale(0.5f, 0.5f, obj->localScale().z);
    seq.append(engine::scaleTo(obj, 1.07f, 0.1f));
    seq.append(engine::scaleTo(obj, 1.0f, 0.12f));
}

void PopupHelper::setGraphicsAlpha(engine::Node* obj, float alpha) {
    for (engine::Graphic* g : graphicsUnder(obj)) g->setAlpha(alpha);
}

void PopupHelper::joinGraphicsFade(engine::TweenHandle& seq, engine::Node* obj, float alpha, float seconds) {
    for (engine::Graphic* g : graphicsUnder(obj)) {
        // The tween can outlive the graphic, so both callbacks look it up through a handle and
        // skip a destroyed one.
        engine::Handle<engine::Graphic> h(g);
        seq.join(engine::floatTo(
            g, [h] { return h.get() ? h->alpha() : 0.0f; },
            [h](float a) {
                if (engine::Graphic* gg = h.get()) gg->setAlpha(a);
            },
            alpha, seconds));
    }
}
