/*
 * Spins the node with an endless linear tween; enabling kills an earlier one first, and disabling
 * also sets the rotation back to zero.
 */
#include "core/LoadingComponent.h"

#include "engine/core/Node.h"

void LoadingComponent::onEnable() {
    loadingSequence.kill();
    if (!node()) return;
    loadingSequence =
        engine::tween(engine::rotateLocalTo(node(), {0, 0, -359}, 1.0f).setEase(engine::Ease::Linear));
    loadingSequence.setLoops(-1, engine::LoopType::Restart);
}

void LoadingComponent::onDisable() {
    loadingSequence.kill();
    if (node()) node()->setLocalEulerAngles({0, 0, 0});
}
