/*
 * Gives a layout something to build where it names a battle component. registerAll binds the
 * structs to those names and, for the three fields it lists, hands the builder a function that
 * stores the value; two of them also have a check that returns an empty text to accept a value and
 * a message to refuse it. The components keep what they were given in public fields, so a test can
 * read them once the layout is built. Register before applying a template that uses these names.
 */
#pragma once
// Test-local stand-ins for the battle behaviours that templates name (the contract's type names and
// fields), so the art can be checked on its own. The unit stand-in records the animation events it hears
// and knows the handler names a unit offers.
#include "base/GameDef.h"
#include "engine/anim/Animator.h"
#include "engine/layout/LayoutFields.h"

#include <set>
#include <string>
#include <vector>

namespace standin {

inline const std::set<std::string>& unitHandlers() {
    static const std::set<std::string> h = {"callBackIdleEnd", "callBackDamageEnd",
                                            "callBackAttackHaveMissile", "callBackAttackEnd",
                                            "callBackDieEnd"};
    return h;
}

// Names are kept in order of arrival, repeats included. unitHandlers is not consulted here, so an
// event that no unit handles is recorded as well and a test can find it.
struct UnitObject : engine::Behaviour, engine::AnimationEventListener {
    std::vector<std::string> heard;
    void onAnimationEvent(std::string_view name) override { heard.emplace_back(name); }
};
struct HPBar : engine::Behaviour {};
struct DamageEffect : engine::Behaviour {};
struct EffectBase : engine::Behaviour {
    std::string m_type;
};
struct AutoRecycleObject : engine::Behaviour {
    float lifeTime = 0;
};
struct CoinObject : engine::Behaviour {};
struct MissileObject : engine::Behaviour {};
struct Skin : engine::Behaviour {
    std::vector<std::string> paths;
    std::vector<engine::Node*> skinTs; // null where a path names no node
};
struct staff : engine::Behaviour {};
struct objMagicBook : engine::Behaviour {};

inline void registerAll() {
    using engine::LayoutComponentBuilder;
    LayoutComponentBuilder<UnitObject>("UnitObject");
    LayoutComponentBuilder<HPBar>("HPBar");
    LayoutComponentBuilder<DamageEffect>("DamageEffect");
    LayoutComponentBuilder<EffectBase>("EffectBase")
        .custom(
            "m_type",
            [](const nlohmann::json& v) {
                // Type names are read from 0 up to the first empty one, so a new effect type is
                // accepted without a change here. A value that is not a string ends at the same
                // message.
                if (v.is_string())
                    for (int t = 0; !GameDef::effectTypeName(t).empty(); ++t)
                        if (GameDef::effectTypeName(t) == v.get<std::string>()) return std::string();
                return std::string("must be an effect type name");
            },
            [](EffectBase& e, const nlohmann::json& v, engine::LayoutApply&) {
                e.m_type = v.get<std::string>();
            });
    LayoutComponentBuilder<AutoRecycleObject>("AutoRecycleObject")
        .number("lifeTime", [](AutoRecycleObject& a, float v) { a.lifeTime = v; });
    LayoutComponentBuilder<CoinObject>("CoinObject");
    LayoutComponentBuilder<MissileObject>("MissileObject");
    LayoutComponentBuilder<Skin>("Skin").custom(
        "skinTs",
        [](const nlohmann::json& v) {
            if (!v.is_array()) return std::string("must be a list of node paths");
            for (const auto& e : v)
                if (!e.is_string()) return std::string("must be a list of node paths");
            return std::string();
        },
        [](Skin& s, const nlohmann::json& v, engine::LayoutApply& ctx) {
            for (const auto& e : v) s.paths.push_back(e.get<std::string>());
            engine::Node* from = ctx.node;
            // The lookup is put off, so the component is held by a handle and skipped if it is
            // gone by then. skinTs gets one entry per path in the same order, null included, so
            // index i means the same in both lists.
            engine::Handle<Skin> self = &s;
            ctx.deferred->push_back([self, from] {
                if (Skin* skin = self.get())
                    for (const std::string& p : skin->paths) skin->skinTs.push_back(from->find(p));
            });
        });
    LayoutComponentBuilder<staff>("staff");
    LayoutComponentBuilder<objMagicBook>("objMagicBook");
}

} // namespace standin
