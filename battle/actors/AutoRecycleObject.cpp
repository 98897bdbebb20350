/*
 * Counts game time from each enabling until lifeTime, then recycles the node; m_isInit stops
 * further ticks until it is enabled again.
 */
#include "battle/actors/AutoRecycleObject.h"

#include "battle/actors/ObjectPool.h"
#include "core/GameManager.h"

void AutoRecycleObject::onEnable() {
    m_timer = 0;
    m_isInit = true;
}

void AutoRecycleObject::tick() {
    if (!m_isInit) return;
    m_timer += GameManager::deltaTime();
    if (m_timer >= lifeTime) recycle();
}

void AutoRecycleObject::recycle() {
    m_isInit = false;
    ObjectPool::Recycle(node());
}
