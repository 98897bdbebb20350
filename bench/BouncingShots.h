#pragma once

#include "battle/actors/MissileObject.h"
#include "battle/actors/ResourceManager.h"
#include "battle/flow/UnitManager.h"

// The stress load of the battle benchmarks: 3,000 basic shots spread over the field that pass through
// units and bounce off every wall, so all of them stay in flight.
inline void addBouncingShots(UnitManager& units) {
    for (int i = 0; i < 3000; ++i) {
        const float x = -3.0f + 6.0f * static_cast<float>(i % 100) / 100.0f;
        const float y = -3.0f + 7.0f * static_cast<float>(i / 100) / 30.0f;
        MissileObject* m = ResourceManager::getMissile(GameDef::MissileType_01, {x, y, 0},
                                                       {x + 3.0f * ((i % 7) - 3), y + 5.0f, 0});
        if (!m) continue;
        m->m_bPass = true;
        m->m_bTurnWall = true;
        m->m_bounceCnt = 1 << 30;
        units.m_arrMissileList.emplace_back(m);
    }
}
