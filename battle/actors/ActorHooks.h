#pragma once

#include <functional>

#include "base/GameDef.h"
#include "engine/core/Math.h"

class EffectBase;

// What the actors need from the battle controller above them, filled in by the battle flow when it
// installs itself. Unset entries fall back to the plain behaviour noted on each.
struct ActorHooks {
    // UnitManager's makeEffect (honours the reduced-effects option). Unset: ResourceManager::getEffect.
    std::function<EffectBase*(GameDef::EffectType type, engine::Vec2 pos)> makeEffect;
};

ActorHooks& actorHooks();

// makeEffect through the hook, or straight from ResourceManager when none is installed.
EffectBase* actorMakeEffect(GameDef::EffectType type, engine::Vec2 pos);
