/*
 * Looks up the fill image once on waking, so the fill must already be the first child; with an
 * image missing, its setters skip that part.
 */
#include "battle/actors/HPBar.h"

#include "engine/core/Node.h"
#include "engine/ui/Widgets.h"

void HPBar::awake() {
    if (engine::Node* first = node() ? node()->firstChild() : nullptr)
        bar = first->getComponent<engine::Image>();
}

void HPBar::setOpacity(float alpha) {
    if (engine::Image* frame = getComponent<engine::Image>()) frame->setAlpha(alpha);
    if (engine::Image* fill = bar.get()) fill->setAlpha(alpha);
}

void HPBar::setFill(float amount) {
    if (engine::Image* fill = bar.get()) fill->setFillAmount(amount);
}
