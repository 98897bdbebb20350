#pragma once

#include "base/GameDef.h"
#include "core/ObjectBase.h"
#include "engine/core/Handle.h"

namespace engine {
class ParticleEmitter;
}

// A particle effect that removes itself once its emitter has stopped: the four pooled kinds go back to
// their pool, every other kind destroys its node. An effect without an emitter counts as finished.
class EffectBase : public ObjectBase {
public:
    GameDef::EffectType m_type = GameDef::EffectType_Damage_01;
    engine::Handle<engine::ParticleEmitter> m_paticle;

    void awake() override;
    void tick() override;

    // The kinds kept in pools (EnermyDie, CoinBallExplosion, Damage_Common, Hero08Damage).
    static bool isPooledType(GameDef::EffectType type);
};
