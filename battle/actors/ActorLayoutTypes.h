#pragma once

// Makes the battle actors usable in templates: "UnitObject", "HPBar", "DamageEffect", "EffectBase"
// ("m_type"), "AutoRecycleObject" ("lifeTime"), "CoinObject", "MissileObject", "Skin" ("skinTs"), "staff",
// "objMagicBook", plus "CarmeraShake", "SkinManager", "ObjectPool" and "ResourceManager". Safe to call
// more than once.
void registerActorLayoutComponents();
