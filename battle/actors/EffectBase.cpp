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
    engine::Node* n = node();
    if (!n) return;
    // A pooled kind made outside its pool has no pool to go back to: it goes like any other effect.
    if (isPooledType(m_type) && getComponent<ObjectPool::PoolObject>())
        ObjectPool::Recycle(n);
    else
        engine::destroy(n);
}
