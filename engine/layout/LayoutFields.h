/*
 * Builds the registry's description of component type T through chained calls: one entry per JSON
 * field, holding a check and a setter. A check returns an empty string for a good value, otherwise
 * the reason for refusing it. The typed methods all end in field(), which stores the entry in
 * m_type. Setters read the JSON without testing its type again, so a value must pass its check
 * before it is applied.
 */
#pragma once
#include "engine/layout/Layout.h"
#include "engine/render/Color.h"
#include "engine/render/Sprite.h"

#include <string>
#include <vector>

namespace engine {

// Helpers that describe component fields for the layout registry (used by the engine's own components
// and by game behaviours that appear in templates).
template <class T> class LayoutComponentBuilder {
public:
    explicit LayoutComponentBuilder(std::string name) {
        m_type.name = std::move(name);
        m_type.type = typeid(T);
        m_type.add = [](Node& n) -> Behaviour* { return n.addComponent<T>(); };
    }
    // Registration happens here, so a builder used as a temporary registers at the end of its full
    // expression, after the last chained call. m_type is moved from and holds nothing to rely on
    // afterwards.
    ~LayoutComponentBuilder() { registerLayoutComponent(std::move(m_type)); }

    // A base class that bindings may name instead of T itself.
    template <class Base> LayoutComponentBuilder& base() {
        m_type.bases.push_back(typeid(Base));
        return *this;
    }
    LayoutComponentBuilder& number(const char* name, std::function<void(T&, float)> set) {
        return field(
            name, [](const nlohmann::json& v) { return v.is_number() ? "" : "must be a number"; },
            [set](T& c, const nlohmann::json& v, LayoutApply&) { set(c, v.get<float>()); });
    }
    LayoutComponentBuilder& integer(const char* name, std::function<void(T&, int)> set) {
        // A number written as 2.0 is parsed as floating point and is refused here, even though its
        // value is whole.
        return field(
            name,
            [](const nlohmann::json& v) { return v.is_number_integer() ? "" : "must be a whole number"; },
            [set](T& c, const nlohmann::json& v, LayoutApply&) { set(c, v.get<int>()); });
    }
    LayoutComponentBuilder& boolean(const char* name, std::function<void(T&, bool)> set) {
        return field(
            name, [](const nlohmann::json& v) { return v.is_boolean() ? "" : "must be true or false"; },
            [set](T& c, const nlohmann::json& v, LayoutApply&) { set(c, v.get<bool>()); });
    }
    LayoutComponentBuilder& text(const char* name, std::function<void(T&, const std::string&)> set) {
        return field(
            name, [](const nlohmann::json& v) { return v.is_string() ? "" : "must be text"; },
            [set](T& c, const nlohmann::json& v, LayoutApply&) { set(c, v.get<std::string>()); });
    }
    LayoutComponentBuilder& vec2(const char* name, std::function<void(T&, Vec2)> set) {
        return field(
            name,
            [](const nlohmann::json& v) {
                // The order of the tests matters: type and size are settled before v[0] and v[1]
                // are read, so [1] or a plain number is refused without indexing past the end.
                return v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number()
                           ? ""
                           : "must be [x, y]";
            },
            [set](T& c, const nlohmann::json& v, LayoutApply&) {
                set(c, {v[0].get<float>(), v[1].get<float>()});
            });
    }
    LayoutComponentBuilder& color(const char* name, std::function<void(T&, Color)> set) {
        return field(
            name,
            [](const nlohmann::json& v) {
                // The type test comes first because get<std::string>() throws on other types. The
                // setter dereferences its own parse result directly, relying on this check having
                // parsed the same text.
                return v.is_string() && parseHexColor(v.get<std::string>())
                           ? ""
                           : "must be \"#rrggbb\" or \"#rrggbbaa\"";
            },
            [set](T& c, const nlohmann::json& v, LayoutApply&) {
                set(c, *parseHexColor(v.get<std::string>()));
            });
    }
    LayoutComponentBuilder& choice(const char* name, std::vector<std::string> options,
                                   std::function<void(T&, int)> set) {
        auto opts = std::make_shared<std::vector<std::string>>(std::move(options));
        return field(
            name,
            [opts](const nlohmann::json& v) -> std::string {
                if (v.is_string())
                    for (const std::string& o : *opts)
                        if (v == o) return "";
                std::string all;
                for (const std::string& o : *opts) all += (all.empty() ? "" : ", ") + o;
                return "must be one of " + all;
            },
            [opts, set](T& c, const nlohmann::json& v, LayoutApply&) {
                // The setter gets the position in the list: with the options left, center, right
                // the value "center" gives 1. Reordering the options changes the numbers the
                // setter receives.
                for (size_t i = 0; i < opts->size(); ++i)
                    if (v == (*opts)[i]) set(c, int(i));
            });
    }
    // A node path relative to the component's node, resolved once the whole tree exists.
    LayoutComponentBuilder& nodePath(const char* name, std::function<void(T&, Node*)> set) {
        field(
            name, [](const nlohmann::json& v) { return v.is_string() ? "" : "must be a node path"; },
            [set](T& c, const nlohmann::json& v, LayoutApply& ctx) {
                Node* from = ctx.node;
                std::string path = v.get<std::string>();
                // A handle rather than a raw pointer: the component may be gone by the time the
                // deferred work runs, and then the setter is skipped.
                Handle<T> self = &c;
                ctx.deferred->push_back([self, from, path, set] {
                    // An empty path means the component's own node. Otherwise the setter receives
                    // the result of find as it is.
                    if (T* s = self.get()) set(*s, path.empty() ? from : from->find(path));
                });
            });
        // Set after field(), which replaces the whole entry under this name and would wipe the
        // flag. The handler kind and prepare function below follow the same order.
        m_type.fields[name].nodePath = true;
        return *this;
    }
    // A handler name; `kind` says which signature the controller must offer.
    LayoutComponentBuilder& handler(const char* name, std::function<HandlerKind(const nlohmann::json&)> kind,
                                    std::function<void(T&, const std::string&, const LayoutHandler*)> set) {
        field(
            name, [](const nlohmann::json& v) { return v.is_string() ? "" : "must be a handler name"; },
            [set](T& c, const nlohmann::json& v, LayoutApply& ctx) {
                std::string h = v.get<std::string>();
                set(c, h, ctx.binder ? ctx.binder->findHandler(h) : nullptr);
            });
        m_type.fields[name].handlerKind = std::move(kind);
        return *this;
    }
    // A value worked out once per file by `prepare` (after `validate` accepted it) and shared by every
    // instance; `preload` (optional) loads what it names ahead of play.
    template <class P>
    LayoutComponentBuilder& prepared(const char* name,
                                     std::function<std::string(const nlohmann::json&)> validate,
                                     std::function<P(const nlohmann::json&)> prepare,
                                     std::function<void(T&, const std::shared_ptr<const P>&)> set,
                                     std::function<void(const P&)> preload = {}) {
        // Carries a P behind the LayoutPrepared interface. The setter casts back to Held
        // unchecked, so the context must hold a value made by this same field's prepare function.
        struct Held final : LayoutPrepared {
            P value;
            std::function<void(const P&)> preloadFn;
            void preload() const override {
                if (preloadFn) preloadFn(value);
            }
        };
        field(name, std::move(validate), [prepare, set](T& c, const nlohmann::json& v, LayoutApply& ctx) {
            if (ctx.prepared && *ctx.prepared) {
                // The pointer handed on aims at the value inside Held but shares ownership of the
                // whole Held, so the value lives as long as any component keeps it. Without a
                // prepared value, the other branch runs prepare for this instance alone.
                const auto& held = *ctx.prepared;
                set(c, std::shared_ptr<const P>(held, &static_cast<const Held&>(*held).value));
            } else {
                set(c, std::make_shared<const P>(prepare(v)));
            }
        });
        m_type.fields[name].prepare = [prepare, preload](const nlohmann::json& v) {
            auto held = std::make_shared<Held>();
            held->value = prepare(v);
            held->preloadFn = preload;
            return std::shared_ptr<const LayoutPrepared>(std::move(held));
        };
        return *this;
    }
    // A sprite by asset path, looked up once per file (not per spawn) and loaded by a preload.
    LayoutComponentBuilder& sprite(const char* name, std::function<void(T&, const SpriteRef&)> set) {
        // The check covers only that the value is text, not that a picture exists. get() runs at
        // each apply; the preload calls it just for its effect and drops the result.
        return prepared<SpriteSlot>(
            name, [](const nlohmann::json& v) { return v.is_string() ? "" : "must be text"; },
            [](const nlohmann::json& v) { return SpriteSlot(v.get<std::string>()); },
            [set](T& c, const std::shared_ptr<const SpriteSlot>& slot) { set(c, slot->get()); },
            [](const SpriteSlot& slot) { (void)slot.get(); });
    }
    LayoutComponentBuilder& custom(const char* name,
                                   std::function<std::string(const nlohmann::json&)> validate,
                                   std::function<void(T&, const nlohmann::json&, LayoutApply&)> apply) {
        return field(name, std::move(validate), std::move(apply));
    }

private:
    LayoutComponentBuilder& field(const char* name,
                                  std::function<std::string(const nlohmann::json&)> validate,
                                  std::function<void(T&, const nlohmann::json&, LayoutApply&)> apply) {
        LayoutField f;
        f.validate = std::move(validate);
        // Hides T behind the Behaviour signature. The static_cast is unchecked, so b must be a T,
        // which is what the type's add function creates.
        f.apply = [apply](Behaviour& b, const nlohmann::json& v, LayoutApply& ctx) {
            apply(static_cast<T&>(b), v, ctx);
        };
        m_type.fields[name] = std::move(f);
        return *this;
    }
    LayoutComponentType m_type;
};

} // namespace engine
