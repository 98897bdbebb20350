/*
 * Registers the battle actors with the layout loader, each under a name with its base types and
 * the fields a template may set. Simple fields have only a setter. The effect type and the skin
 * slots add a checker that returns error text, or an empty string when the value is fine; their
 * setters convert without checking again and so rely on that check. Skin slots are resolved later,
 * through the deferred list.
 */
#include "battle/actors/ActorLayoutTypes.h"

#include <string>
#include <vector>

#include "battle/actors/AutoRecycleObject.h"
#include "battle/actors/CarmeraShake.h"
#include "battle/actors/CoinObject.h"
#include "battle/actors/DamageEffect.h"
#include "battle/actors/EffectBase.h"
#include "battle/actors/HPBar.h"
#include "battle/actors/MissileObject.h"
#include "battle/actors/ObjectPool.h"
#include "battle/actors/ResourceManager.h"
#include "battle/actors/Skin.h"
#include "battle/actors/UnitObject.h"
#include "battle/actors/objMagicBook.h"
#include "battle/actors/staff.h"
#include "engine/core/Log.h"
#include "engine/layout/LayoutFields.h"

namespace {

// "EffectType_EnermyDie" (or "Damage_04_01") -> its value; -1 when it names no effect.
int effectTypeByName(const std::string& name) {
    // Counts up from 0 until effectTypeName returns an empty name, so the named values must run
    // without a gap: an unnamed value would hide all those after it. An empty name gives -1,
    // because the end test comes first.
    for (int t = 0;; ++t) {
        std::string_view n = GameDef::effectTypeName(t);
        if (n.empty()) return -1;
        if (n == name) return t;
    }
}

} // namespace

void registerActorLayoutComponents() {
    // A second call returns here, so each name is registered once.
    static bool registered = false;
    if (registered) return;
    registered = true;

    using engine::LayoutComponentBuilder;
    LayoutComponentBuilder<UnitObject>("UnitObject")
        .base<MovingObj2D>()
        .base<LayeredObject>()
        .base<ObjectBase>();
    LayoutComponentBuilder<HPBar>("HPBar").base<ObjectBase>();
    LayoutComponentBuilder<DamageEffect>("DamageEffect").base<ObjectBase>();
    LayoutComponentBuilder<EffectBase>("EffectBase")
        .base<ObjectBase>()
        .custom(
            "m_type",
            [](const nlohmann::json& v) {
                // The test is >= 0 because 0 is itself a valid effect value; only -1 means
                // unknown.
                if (v.is_string() && effectTypeByName(v.get<std::string>()) >= 0) return std::string();
                return std::string("must be an effect type name such as \"EffectType_EnermyDie\"");
            },
            [](EffectBase& e, const nlohmann::json& v, engine::LayoutApply&) {
                e.m_type = GameDef::EffectType(effectTypeByName(v.get<std::string>()));
            });
    LayoutComponentBuilder<AutoRecycleObject>("AutoRecycleObject")
        .base<ObjectBase>()
        .number("lifeTime", [](AutoRecycleObject& a, float s) { a.lifeTime = s; });
    LayoutComponentBuilder<CoinObject>("CoinObject")
        .base<MovingObj2D>()
        .base<LayeredObject>()
        .base<ObjectBase>();
    LayoutComponentBuilder<MissileObject>("MissileObject")
        .base<MovingObj2D>()
        .base<LayeredObject>()
        .base<ObjectBase>();
    LayoutComponentBuilder<Skin>("Skin").base<ObjectBase>().custom(
        "skinTs",
        [](const nlohmann::json& v) {
            if (!v.is_array()) return std::string("must be a list of node paths");
            for (const auto& e : v)
                if (!e.is_string()) return std::string("must be a list of node paths");
            return std::string();
        },
        [](Skin& s, const nlohmann::json& v, engine::LayoutApply& ctx) {
            // The paths are copied out so that the deferred step does not depend on the JSON value
            // still being there.
            std::vector<std::string> paths;
            for (const auto& e : v) paths.push_back(e.get<std::string>());
            engine::Node* from = ctx.node;
            // A handle rather than a pointer, since the Skin may be destroyed before the deferred
            // step runs; the step then does nothing.
            engine::Handle<Skin> self = &s;
            // Waiting for the deferred list means the slot nodes need not exist yet while this
            // field is being read.
            ctx.deferred->push_back([self, from, paths] {
                Skin* skin = self.get();
                if (!skin) return;
                skin->skinTs.clear();
                for (const std::string& p : paths) {
                    // An empty path means the starting node itself. A path that finds nothing is
                    // logged and skipped without leaving a hole, so later slots move down: with
                    // paths A, missing, C, slot C lands at index 1 and not 2.
                    if (engine::Node* slot = p.empty() ? from : from->find(p))
                        skin->skinTs.push_back(slot);
                    else
                        engine::logError("Skin on \"" + from->name() + "\": no slot node at \"" + p + "\"");
                }
            });
        });
    LayoutComponentBuilder<staff>("staff").base<ObjectBase>();
    LayoutComponentBuilder<objMagicBook>("objMagicBook").base<ObjectBase>();
    LayoutComponentBuilder<CarmeraShake>("CarmeraShake")
        .nodePath("camTransform", [](CarmeraShake& c, engine::Node* n) { c.camTransform = n; });
    LayoutComponentBuilder<SkinManager>("SkinManager").base<ObjectBase>();
    LayoutComponentBuilder<ObjectPool>("ObjectPool");
    LayoutComponentBuilder<ResourceManager>("ResourceManager");
}
