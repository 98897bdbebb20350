/*
 * Holds one shared set of hooks, built on first use, and routes effect creation through it when
 * one is set.
 */
#include "battle/actors/ActorHooks.h"

#include "battle/actors/ResourceManager.h"

ActorHooks& actorHooks() {
    static ActorHooks hooks;
    return hooks;
}

EffectBase* actorMakeEffect(GameDef::EffectType type, engine::Vec2 pos) {
    if (actorHooks().makeEffect) return actorHooks().makeEffect(type, pos);
    return ResourceManager::getEffect(type, {pos.x, pos.y, 0});
}
