/*
 * Turns JSON text into a node tree in stages that share one Plan. The text is parsed and checked
 * first; buildRoot and buildPart then create nodes and components, queueing bindings and button
 * handlers as they go; bind resolves those queues last, because a path may lead to a node in
 * another part. A table of component types supplies the create function, field setters and
 * handlers used on the way. Error texts from these helpers end in m_error, and once it is set
 * buildPart and bind do no more work.
 */
#include "core/Layout.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widgets.h"

using nlohmann::json;

namespace layout {

namespace {

// The table is built on the first call, so types can be registered during static initialisation in
// whatever order the files start. std::less<> lets findType search with a string_view without
// making a string.
std::map<std::string, ComponentType, std::less<>>& types() {
    static std::map<std::string, ComponentType, std::less<>> t;
    return t;
}

// A missing key counts as success and leaves out untouched, so the caller's default stands. Only a
// wrong shape fails: [0.5, 1] gives x 0.5 and y 1, while [1] or ["a", 1] sets err.
bool readVec2(const json& j, const char* key, engine::Vec2& out, std::string& err) {
    if (!j.contains(key)) return true;
    const json& v = j[key];
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
        err = std::string("\"") + key + "\" must be [x, y]";
        return false;
    }
    out = {v[0].get<float>(), v[1].get<float>()};
    return true;
}

// Returns an empty text on success, which includes a missing "color"; the graphic then keeps the
// colour it was created with.
std::string readColor(const json& j, engine::Graphic* g) {
    if (!j.contains("color")) return {};
    if (!j["color"].is_string()) return "\"color\" must be a text";
    auto c = engine::parseHexColor(j["color"].get<std::string>());
    if (!c) return "bad colour \"" + j["color"].get<std::string>() + "\"";
    g->setColor(*c);
    return {};
}

// Only the listed keys may appear in a component's settings.
std::string onlyKeys(const json& j, std::initializer_list<std::string_view> allowed) {
    // "type" is accepted because Plan::apply leaves it in the settings it passes on. Without this
    // check a misspelt key would go unnoticed, as the value() calls would just use their defaults.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = it.key() == "type";
        for (auto a : allowed) known = known || it.key() == a;
        if (!known) return "unknown field \"" + it.key() + "\"";
    }
    return {};
}

template <class T> T* add(engine::Node* node, engine::Behaviour*& out) {
    T* t = node->addComponent<T>();
    out = t;
    return t;
}

void registerEngineTypes() {
    ComponentType canvas;
    canvas.create = [](engine::Node* n, const json& j, engine::Behaviour*& out) -> std::string {
        if (auto e = onlyKeys(j, {"sortingOrder", "inputOrder"}); !e.empty()) return e;
        auto* c = add<engine::Canvas>(n, out);
        c->sortingOrder = j.value("sortingOrder", 0);
        // Input order follows drawing order unless given: {"sortingOrder": 5} sets both to 5.
        c->inputOrder = j.value("inputOrder", c->sortingOrder);
        return {};
    };
    registerType("Canvas", canvas);

    ComponentType image;
    image.create = [](engine::Node* n, const json& j, engine::Behaviour*& out) -> std::string {
        if (auto e = onlyKeys(j, {"color", "sprite", "fill", "fillOrigin", "fillAmount", "raycast"});
            !e.empty())
            return e;
        auto* img = add<engine::Image>(n, out);
        if (auto e = readColor(j, img); !e.empty()) return e;
        if (j.contains("sprite")) img->setSpritePath(j.value("sprite", std::string()));
        // A missing "fill" reads as "None", which leaves fillMethod as the Image was constructed;
        // a name outside these four is an error.
        const std::string fill = j.value("fill", std::string("None"));
        if (fill == "Horizontal")
            img->fillMethod = engine::Image::FillMethod::Horizontal;
        else if (fill == "Vertical")
            img->fillMethod = engine::Image::FillMethod::Vertical;
        else if (fill == "Radial")
            img->fillMethod = engine::Image::FillMethod::Radial;
        else if (fill != "None")
            return "unknown fill \"" + fill + "\"";
        img->fillOrigin = j.value("fillOrigin", 0);
        img->setFillAmount(j.value("fillAmount", 1.0f));
        img->raycastTarget = j.value("raycast", true);
        return {};
    };
    registerType("Image", image);

    ComponentType text;
    text.create = [](engine::Node* n, const json& j, engine::Behaviour*& out) -> std::string {
        if (auto e = onlyKeys(j, {"text", "size", "bold", "align", "valign", "color", "wrap"}); !e.empty())
            return e;
        auto* t = add<engine::Text>(n, out);
        if (auto e = readColor(j, t); !e.empty()) return e;
        t->setText(j.value("text", std::string()));
        t->style.size = j.value("size", 24);
        t->style.bold = j.value("bold", false);
        t->style.wrap = j.value("wrap", true);
        const std::string align = j.value("align", std::string("left"));
        if (align == "left")
            t->style.horizontal = engine::HorizontalAlign::Left;
        else if (align == "center")
            t->style.horizontal = engine::HorizontalAlign::Center;
        else if (align == "right")
            t->style.horizontal = engine::HorizontalAlign::Right;
        else
            return "unknown align \"" + align + "\"";
        const std::string valign = j.value("valign", std::string("top"));
        if (valign == "top")
            t->style.vertical = engine::VerticalAlign::Top;
        else if (valign == "middle")
            t->style.vertical = engine::VerticalAlign::Middle;
        else if (valign == "bottom")
            t->style.vertical = engine::VerticalAlign::Bottom;
        else
            return "unknown valign \"" + valign + "\"";
        return {};
    };
    registerType("Text", text);

    ComponentType button;
    button.create = [](engine::Node* n, const json& j, engine::Behaviour*& out) -> std::string {
        if (auto e = onlyKeys(j, {"onClick", "argument"}); !e.empty()) return e;
        auto* b = add<engine::Button>(n, out);
        // Only the name is stored here. The click callback is set in Plan::bind, when the
        // component that owns the handler exists.
        b->handlerName = j.value("onClick", std::string());
        if (j.contains("argument")) b->argument = j.value("argument", 0);
        return {};
    };
    registerType("Button", button);

    ComponentType group;
    group.create = [](engine::Node* n, const json& j, engine::Behaviour*& out) -> std::string {
        if (auto e = onlyKeys(j, {"alpha", "interactable", "blocksRaycasts"}); !e.empty()) return e;
        auto* g = add<engine::CanvasGroup>(n, out);
        g->alpha = j.value("alpha", 1.0f);
        g->interactable = j.value("interactable", true);
        g->blocksRaycasts = j.value("blocksRaycasts", true);
        return {};
    };
    registerType("CanvasGroup", group);
}

void ensureEngineTypes() {
    static bool done = false;
    if (done) return;
    // Set before registering, because registerType calls back into this function; the other order
    // would recurse without end.
    done = true;
    registerEngineTypes();
}

// The root's path is empty, so its child is plain "Canvas" and the next level "Canvas/PopupMsg",
// the same form that binding paths use.
std::string childPath(const std::string& parent, const std::string& name) {
    return parent.empty() ? name : parent + "/" + name;
}

} // namespace

// The engine types go in first, so a caller that replaces "Image", for example, is not overwritten
// by the built-in one later.
void registerType(std::string name, ComponentType type) {
    ensureEngineTypes();
    types()[std::move(name)] = std::move(type);
}

// Returns null for an unknown name. A returned pointer stays valid while more types are added,
// since std::map does not move its entries; a Plan relies on this from apply to bind.
const ComponentType* findType(std::string_view name) {
    ensureEngineTypes();
    auto it = types().find(name);
    return it == types().end() ? nullptr : &it->second;
}

// The result is a plan even on failure, so callers test ok() rather than the pointer.
std::unique_ptr<Plan> Plan::parse(std::string_view text, std::string file) {
    auto plan = std::make_unique<Plan>();
    plan->m_file = std::move(file);
    // The last argument turns parse exceptions off; bad text gives a discarded value instead,
    // tested next.
    plan->m_json = json::parse(text, nullptr, false);
    if (plan->m_json.is_discarded()) {
        plan->m_error = plan->m_file + ": not valid JSON";
        return plan;
    }
    if (!plan->m_json.is_object()) {
        plan->m_error = plan->m_file + ": the top level must be a node object";
        return plan;
    }
    // The returned bool can be dropped because fail has already stored the message.
    plan->check(plan->m_json, "");
    return plan;
}

std::unique_ptr<Plan> Plan::loadAsset(std::string_view path) {
    auto text = engine::loadTextAsset(path);
    if (!text) {
        auto plan = std::make_unique<Plan>();
        plan->m_file = std::string(path);
        plan->m_error = std::string(path) + ": no such layout";
        return plan;
    }
    return parse(*text, std::string(path));
}

// Keeps only the first message, as later ones may just follow from it. It returns false so that a
// caller can report and leave in one statement.
bool Plan::fail(const std::string& path, const std::string& what) {
    if (m_error.empty()) m_error = m_file + ": " + (path.empty() ? "(root)" : path) + ": " + what;
    return false;
}

// Everything that can be checked before building: structure, component types and their field names,
// binding names and handler names.
bool Plan::check(const json& node, const std::string& path) {
    // Later stages lean on what passes here: build and apply read names, component types and
    // children without testing them again. The contents of "rect", "scale", "rotation" and
    // component settings are tested only in apply, when the node already exists.
    if (!node.is_object()) return fail(path, "a node must be an object");
    for (auto it = node.begin(); it != node.end(); ++it) {
        static const char* known[] = {"name",     "active",     "rect",    "scale",
                                      "rotation", "components", "children"};
        bool ok = false;
        for (const char* k : known) ok = ok || it.key() == k;
        if (!ok) return fail(path, "unknown node field \"" + it.key() + "\"");
    }
    if (!node.contains("name") || !node["name"].is_string() || node["name"].get<std::string>().empty())
        return fail(path, "every node needs a name");
    if (node.contains("components")) {
        if (!node["components"].is_array()) return fail(path, "\"components\" must be a list");
        for (const json& c : node["components"]) {
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                return fail(path, "every component needs a \"type\"");
            const std::string typeName = c["type"].get<std::string>();
            // A component type must therefore be registered before a layout that uses it is
            // parsed, not merely before it is built.
            const ComponentType* type = findType(typeName);
            if (!type) return fail(path, "unknown component \"" + typeName + "\"");
            if (c.contains("bind")) {
                if (!c["bind"].is_object()) return fail(path, "\"bind\" must be an object");
                for (auto b = c["bind"].begin(); b != c["bind"].end(); ++b) {
                    // Only the field name and the value's type can be judged now; whether the
                    // target node exists shows in bind.
                    if (!type->fields.count(b.key()))
                        return fail(path, typeName + " has no binding \"" + b.key() + "\"");
                    if (!b.value().is_string())
                        return fail(path, "binding \"" + b.key() + "\" must be a node path");
                }
            }
            if (typeName == "Button" && c.contains("onClick")) {
                if (!c["onClick"].is_string()) return fail(path, "\"onClick\" must be a text");
                const std::string h = c["onClick"].get<std::string>();
                // "sceneManager.onClickPopupMsgYes" splits at the first dot into the type and its
                // handler. A text with no dot, the empty one included, has no owner and is
                // refused.
                const size_t dot = h.find('.');
                const ComponentType* owner = dot == std::string::npos ? nullptr : findType(h.substr(0, dot));
                if (!owner || !owner->handlers.count(h.substr(dot + 1)))
                    return fail(path, "unknown handler \"" + h + "\"");
            }
        }
    }
    if (node.contains("children")) {
        if (!node["children"].is_array()) return fail(path, "\"children\" must be a list");
        for (const json& ch : node["children"]) {
            const std::string name = ch.is_object() ? ch.value("name", std::string("?")) : "?";
            if (!check(ch, childPath(path, name))) return false;
        }
    }
    return true;
}

// A failed plan counts as having no parts.
size_t Plan::partCount() const {
    if (!ok() || !m_json.contains("children")) return 0;
    return m_json["children"].size();
}

engine::Node* Plan::buildRoot() {
    // A repeated call gives back the root already made instead of building a second one.
    if (!ok() || m_root) return m_root;
    m_root = engine::Node::create(m_json["name"].get<std::string>());
    // Switched off before components are added, so the tree stays inactive until the caller has
    // bound it and turns the root on.
    m_root->setActive(false);
    // On failure m_root stays set, so the caller can still reach the partial tree through root()
    // and destroy it.
    if (!apply(m_json, m_root, "")) return nullptr;
    return m_root;
}

// Needs buildRoot first, and one call per index: a second call with the same i would add another
// copy. An index past the end is recorded as an error and so fails the whole plan.
bool Plan::buildPart(size_t i) {
    if (!ok() || !m_root) return false;
    if (i >= partCount()) return fail("", "no part " + std::to_string(i));
    const json& ch = m_json["children"][i];
    return build(ch, m_root, ch["name"].get<std::string>());
}

// Builds a node before its children, depth first. A failure leaves the nodes made so far under the
// root; removing them is up to the caller.
bool Plan::build(const json& j, engine::Node* parent, const std::string& path) {
    engine::Node* n = engine::Node::create(j["name"].get<std::string>(), parent);
    n->setActive(j.value("active", true));
    if (!apply(j, n, path)) return false;
    if (j.contains("children"))
        for (const json& ch : j["children"])
            if (!build(ch, n, childPath(path, ch["name"].get<std::string>()))) return false;
    return true;
}

bool Plan::apply(const json& j, engine::Node* n, const std::string& path) {
    if (j.contains("rect")) {
        const json& r = j["rect"];
        if (!r.is_object()) return fail(path, "\"rect\" must be an object");
        auto* rect = n->addComponent<engine::UiRect>();
        std::string err;
        // Runs before the explicit fields, so an anchor or size given beside "stretch" overrides
        // what it set.
        if (r.value("stretch", false)) rect->stretch();
        if (!readVec2(r, "anchorMin", rect->anchorMin, err) ||
            !readVec2(r, "anchorMax", rect->anchorMax, err) || !readVec2(r, "pivot", rect->pivot, err) ||
            !readVec2(r, "pos", rect->anchoredPosition, err) || !readVec2(r, "size", rect->sizeDelta, err))
            return fail(path, err);
    }
    if (j.contains("scale")) {
        engine::Vec2 s{1, 1};
        std::string err;
        if (!readVec2(j, "scale", s, err)) return fail(path, err);
        n->setLocalScale(s.x, s.y);
    }
    if (j.contains("rotation")) {
        if (!j["rotation"].is_number()) return fail(path, "\"rotation\" must be a number");
        n->setLocalEulerAngles({0, 0, j["rotation"].get<float>()});
    }
    if (!j.contains("components")) return true;
    for (const json& c : j["components"]) {
        const ComponentType* type = findType(c["type"].get<std::string>());
        engine::Behaviour* made = nullptr;
        // A copy without "bind", since onlyKeys would reject that key. The original must keep it,
        // because m_bindings points into it.
        json settings = c;
        settings.erase("bind");
        std::string e;
        // value() throws when a key holds the wrong type, such as "size": "big"; the catch turns
        // that into an ordinary error with the node path.
        try {
            e = type->create(n, settings, made);
        } catch (const json::exception& ex) {
            e = std::string("bad setting: ") + ex.what();
        }
        if (!e.empty()) return fail(path, c["type"].get<std::string>() + ": " + e);
        m_created.push_back({type, made});
        // The stored address lies inside m_json, which must not be changed or replaced until bind
        // has run.
        if (c.contains("bind")) m_bindings.push_back({made, type, path, &c["bind"]});
        if (c["type"] == "Button" && c.contains("onClick"))
            m_handlers.push_back({n, path, c["onClick"].get<std::string>()});
    }
    return true;
}

// Call it once all parts are built, as targets are looked up from the root across the whole tree.
bool Plan::bind() {
    if (!ok() || !m_root) return false;
    for (const PendingBinding& b : m_bindings) {
        for (auto it = b.binds->begin(); it != b.binds->end(); ++it) {
            const std::string target = it.value().get<std::string>();
            engine::Node* node = m_root->find(target);
            if (!node) return fail(b.nodePath, "binding \"" + it.key() + "\": no node \"" + target + "\"");
            // at() finds the setter because check has matched the key against the same table.
            if (std::string e = b.type->fields.at(it.key())(b.component, node); !e.empty())
                return fail(b.nodePath, "binding \"" + it.key() + "\" (" + target + "): " + e);
        }
    }
    for (const PendingHandler& h : m_handlers) {
        const size_t dot = h.handler.find('.');
        const std::string typeName = h.handler.substr(0, dot);
        const ComponentType* type = findType(typeName);
        const auto& call = type->handlers.at(h.handler.substr(dot + 1));
        // The handler's owner is the first component of its type in this layout.
        engine::Behaviour* owner = nullptr;
        // m_created is in build order, parents before children. If the root and a child both carry
        // the type, the root's component serves all buttons naming it.
        for (const auto& [t, made] : m_created)
            if (t == type && !owner) owner = made;
        if (!owner)
            return fail(h.nodePath, "handler \"" + h.handler + "\": no " + typeName + " in this layout");
        engine::Handle<engine::Behaviour> ownerHandle(owner);
        auto* button = h.node->getComponent<engine::Button>();
        // The callback holds a handle, so a click after the owner is gone does nothing, and its
        // own copy of the call rather than a reference into the type table.
        button->onClick = [ownerHandle, call] {
            if (engine::Behaviour* o = ownerHandle.get()) call(o);
        };
    }
    return true;
}

engine::Node* instantiate(std::string_view path, engine::Node* parent) {
    auto plan = Plan::loadAsset(path);
    engine::Node* root = plan->buildRoot();
    bool ok = root != nullptr;
    // Stops at the first part that fails, and bind is then skipped as well.
    for (size_t i = 0; ok && i < plan->partCount(); ++i) ok = plan->buildPart(i);
    ok = ok && plan->bind();
    if (!ok) {
        engine::logError(plan->error());
        // The root is null when loading or checking failed; otherwise destroying it takes the
        // partly built tree along.
        if (plan->root()) engine::destroy(plan->root());
        return nullptr;
    }
    if (parent) root->setParent(parent, false);
    root->setActive(true);
    return root;
}

} // namespace layout
