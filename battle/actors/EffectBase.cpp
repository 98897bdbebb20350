#include "battle/actors/EffectBase.h"

#include "battle/actors/ObjectPool.h"
#include "engine/core/Node.h"
#include "engine/particles/ParticleEmitter.h"

bool EffectBase::isPooledType(GameDef::EffectType type) {
    return type == GameDef::EffectType_EnermyDie || type == GameDef::EffectType_CoinBallExplosion ||
           type == GameDef::EffectType_Damage_Common || type == GameDef::EffectType_Hero08Damage;
}

void EffectBase::awake() {
    m_paticle = getComponent<engine::ParticleEmitter>();
}

void EffectBase::tick() {
    engine::ParticleEmitter* p = m_paticle.get();
    if (p && p->isAlive()) return;
    if (isPooledType(m_type))
        ObjectPool::Recycle(node());
    else if (node())
        engine::destroy(node());
}
