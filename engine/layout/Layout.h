#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Node.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

namespace engine {

// Layout and template files: JSON under assets/ describing a node tree
//
//   { "bindings": { "m_txtTitle": "Panel/Title" },
//     "root": { "name": "Popup", "active": true, "tag": "Untagged",
//               "position": [x, y, z], "rotation": z, "scale": [x, y],
//               "components": [ { "type": "Image", "sprite": "UI/panel", "color": "#ffffffcc" },
//                               { "type": "Button", "onClick": "onClickPopupShopBuy", "arg": 3 } ],
//               "children": [ ... ] } }
//
// A node may instead place another template (a shared part: a unit's HP bar, a button with its label):
//
//     { "template": "Prefabs/UI/@hpBar", "name": "HpBar", "position": [0, 0.6] }
//
// builds that template's tree there; "name", "position", "rotation", "scale" and "active" override its
// root's, nothing else may be given. Paths (bindings, node-path fields) reach into placed parts by their
// names, and the parts' handlers connect to the same controller. A template that places itself, directly
// or through others, is an error naming the files in the cycle.
//
// Component types and their fields come from a registry (the engine's own are built in; game behaviours
// register theirs). Every type, field, node path, binding and handler name is checked when the file
// loads; errors name the file and the node path. A loaded file is compiled once into a tree of nodes and
// prepared field values (clip lists, sprite slots) that every instance shares, so spawning reads no JSON.

// Handlers a controller offers to a layout, by name.
using LayoutHandler =
    std::variant<std::function<void()>, std::function<void(int)>, std::function<void(float)>,
                 std::function<void(bool)>, std::function<void(const std::string&)>>;

// What a controller needs of a layout: named bindings to nodes or components, and handler names.
class LayoutBinder {
public:
    template <class T> void bind(std::string name, Handle<T>& target) {
        m_bindings.push_back({std::move(name), typeid(T), [&target](Node* n) {
                                  if constexpr (std::is_same_v<T, Node>) {
                                      target = n;
                                      return true;
                                  } else {
                                      target = n->getComponent<T>();
                                      return bool(target);
                                  }
                              }});
    }
    template <class T> void bind(std::string name, T*& target) {
        m_bindings.push_back({std::move(name), typeid(T), [&target](Node* n) {
                                  if constexpr (std::is_same_v<T, Node>) {
                                      target = n;
                                  } else {
                                      target = n->getComponent<T>();
                                  }
                                  return target != nullptr;
                              }});
    }
    void handler(std::string name, LayoutHandler fn) { m_handlers[std::move(name)] = std::move(fn); }

    struct Binding {
        std::string name;
        std::type_index type;
        std::function<bool(Node*)> assign;
    };
    const std::vector<Binding>& bindings() const { return m_bindings; }
    const LayoutHandler* findHandler(std::string_view name) const {
        auto it = m_handlers.find(std::string(name));
        return it == m_handlers.end() ? nullptr : &it->second;
    }

private:
    std::vector<Binding> m_bindings;
    std::map<std::string, LayoutHandler> m_handlers;
};

// Which signature a handler field needs.
enum class HandlerKind {
    Void,
    Int,
    Float,
    Bool,
    Text
};

// A field value worked out once when a file loads and shared by every instance (see LayoutField::prepare).
class LayoutPrepared {
public:
    virtual ~LayoutPrepared() = default;
    // Loads what the value names (sprites), so instances built later load nothing.
    virtual void preload() const {}
};

// Context while applying fields to new components.
struct LayoutApply {
    Node* node = nullptr; // the component's node
    const LayoutBinder* binder = nullptr;
    // Work that needs the whole tree (node-path fields) runs after every node exists.
    std::vector<std::function<void()>>* deferred = nullptr;
    // The field's prepared value, when it has a prepare step (null otherwise).
    const std::shared_ptr<const LayoutPrepared>* prepared = nullptr;
};

// One field of a component type.
struct LayoutField {
    // Empty when the value is acceptable, else what is wrong with it.
    std::function<std::string(const nlohmann::json& value)> validate;
    std::function<void(Behaviour& component, const nlohmann::json& value, LayoutApply& ctx)> apply;
    // For handler fields: the kind the handler must have (given the component's other fields).
    std::function<HandlerKind(const nlohmann::json& component)> handlerKind;
    bool nodePath = false; // the value is a node path relative to the component's node
    // Optional: turns the (valid) value into what apply needs, once per file; apply finds it in ctx.prepared.
    std::function<std::shared_ptr<const LayoutPrepared>(const nlohmann::json& value)> prepare;
};

struct LayoutComponentType {
    std::string name;
    std::type_index type = typeid(void);
    std::vector<std::type_index> bases; // base classes a binding may ask for instead
    std::function<Behaviour*(Node&)> add;
    std::map<std::string, LayoutField, std::less<>> fields;
};

// The registry of component types layouts may use.
void registerLayoutComponent(LayoutComponentType type);
const LayoutComponentType* findLayoutComponent(std::string_view name);
// The registered name of a C++ component type (empty when not registered).
std::string layoutComponentName(std::type_index type);

// A parsed, validated layout file.
class Layout {
public:
    Layout();
    ~Layout();

    // Loads by asset path without extension (a .json file), cached. nullptr and `error` on any problem.
    static std::shared_ptr<const Layout> load(std::string_view path, std::string& error);
    // Parses text (file names the source in messages).
    static std::shared_ptr<const Layout> parse(std::string_view text, std::string file, std::string& error);
    static void clearCache();
    // Files parsed since the start (cache misses of load and direct parses): tells a test that a stretch
    // of play read no layout or template.
    static uint64_t parseCount();

    // Checks that every binding and handler the binder needs is there and fits.
    bool check(const LayoutBinder& binder, std::string& error) const;
    // Builds the tree under parent (a root when null). Fields are set before any awake() runs. With a binder,
    // bindings are assigned and handlers connected; call check first (instantiate checks again).
    Node* instantiate(Node* parent, const LayoutBinder* binder, std::string& error) const;

    const std::string& file() const { return m_file; }
    const nlohmann::json& root() const { return m_json["root"]; }
    // Loads every sprite the tree names (its placed parts' too), so instances load nothing.
    void preload() const;
    // The templates this one places, directly.
    std::vector<std::shared_ptr<const Layout>> placedTemplates() const;

    struct NodeDesc;

private:
    friend class LayoutCompiler;
    Node* build(const NodeDesc& d, Node* parent, const LayoutBinder* binder,
                std::vector<std::function<void()>>& deferred, bool isRoot, const NodeDesc* over) const;
    bool rootActive() const;

    std::string m_file;
    nlohmann::json m_json;
    // Placed templates by the JSON node that places them.
    std::map<const nlohmann::json*, std::shared_ptr<const Layout>> m_refs;
    std::unique_ptr<NodeDesc> m_tree;
    // The pool memory the last instances took (their nodes and components), so the next one is built in
    // one run of that size (see smallpool::Run).
    mutable std::atomic<std::size_t> m_runBytes{0};
};

// Loads, checks and instantiates in one go; nullptr and a log line (and `error`) on failure.
Node* loadLayout(std::string_view path, Node* parent, const LayoutBinder* binder,
                 std::string* error = nullptr);
// Instantiates a template (no bindings); missing or bad: nullptr and one log line per path.
Node* instantiateTemplate(std::string_view path, Node* parent = nullptr);

} // namespace engine
