/*
 * Copies the node's x and y into the event system's camera in lateTick, leaving its other fields
 * alone; registration lets layouts create the behaviour by name.
 */
#include "battle/flow/BattleCamera.h"

#include "engine/core/Node.h"
#include "engine/layout/LayoutFields.h"
#include "engine/ui/EventSystem.h"

void BattleCamera::lateTick() {
    if (!node()) return;
    const engine::Vec3 p = node()->position();
    engine::Camera& camera = engine::EventSystem::camera();
    camera.x = p.x;
    camera.y = p.y;
}

void registerBattleLayoutComponents() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    engine::LayoutComponentBuilder<BattleCamera>("BattleCamera");
}
