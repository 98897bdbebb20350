#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"

// Screens as data: a layout is a JSON node tree under assets/layouts/ (names, activation, anchored
// rectangles, components with their settings, node bindings of the controllers and button handler
// names). Every component type, binding and handler name is checked when the file loads; an error names
// the file and the node path, and nothing of a bad layout is kept.
//
//   {"name": "Root", "active": true,
//    "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "pos": [0, 0], "size": [0, 0]},
//    "scale": [1, 1], "rotation": 0,
//    "components": [{"type": "Image", "color": "#ffffffff", "sprite": "art/loading/title"},
//                   {"type": "Button", "onClick": "sceneManager.onClickPopupMsgYes"},
//                   {"type": "sceneManager", "bind": {"popupMsg": "Canvas/PopupMsg"}}],
//    "children": [...]}
//
// Binding paths are '/'-separated from the layout's root node (its own name not included).
namespace layout {

// What the loader knows about one component type.
struct ComponentType {
    // Adds the component to the node and applies the component's JSON settings; an empty string on
    // success, else what is wrong.
    std::function<std::string(engine::Node*, const nlohmann::json&, engine::Behaviour*&)> create;
    // Node bindings: field name -> setter (an empty string on success, else what is wrong).
    std::map<std::string, std::function<std::string(engine::Behaviour*, engine::Node*)>, std::less<>> fields;
    // Button handlers: name -> call on the component.
    std::map<std::string, std::function<void(engine::Behaviour*)>, std::less<>> handlers;
};

// Registers (or replaces) a type under its layout name.
void registerType(std::string name, ComponentType type);
const ComponentType* findType(std::string_view name);

// A layout parsed and checked, ready to build in parts.
class Plan {
public:
    // Parses and checks the JSON text; on failure error() says what and where.
    static std::unique_ptr<Plan> parse(std::string_view text, std::string file);
    static std::unique_ptr<Plan> loadAsset(std::string_view path);

    const std::string& error() const { return m_error; }
    bool ok() const { return m_error.empty(); }
    // Top-level children of the root, the units the background load builds one per frame.
    size_t partCount() const;

    // Creates the root node (inactive until activation), then part i, then the bindings. Each returns
    // false and sets error() on failure.
    engine::Node* buildRoot();
    bool buildPart(size_t i);
    bool bind();
    engine::Node* root() const { return m_root; }

private:
    std::string m_file;
    nlohmann::json m_json;
    std::string m_error;
    engine::Node* m_root = nullptr;
    struct PendingBinding {
        engine::Behaviour* component;
        const ComponentType* type;
        std::string nodePath;
        const nlohmann::json* binds;
    };
    struct PendingHandler {
        engine::Node* node;
        std::string nodePath;
        std::string handler;
    };
    std::vector<PendingBinding> m_bindings;
    std::vector<PendingHandler> m_handlers;
    std::vector<std::pair<const ComponentType*, engine::Behaviour*>> m_created;

    bool check(const nlohmann::json& node, const std::string& path);
    bool build(const nlohmann::json& node, engine::Node* parent, const std::string& path);
    bool apply(const nlohmann::json& node, engine::Node* n, const std::string& path);
    bool fail(const std::string& path, const std::string& what);
};

// Builds a whole layout at once under `parent` (a root when null) and activates it. nullptr (and one
// error log line) on failure.
engine::Node* instantiate(std::string_view path, engine::Node* parent = nullptr);

} // namespace layout
