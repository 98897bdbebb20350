#include "engine/layout/Layout.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_map>

namespace engine {

using nlohmann::json;

void registerBuiltinLayoutComponents(); // LayoutComponents.cpp

namespace {

struct Registry {
    std::map<std::string, LayoutComponentType, std::less<>> types;
    std::unordered_map<std::type_index, std::string> names;
};

Registry& rawRegistry() {
    static Registry r;
    return r;
}

// The registry with the engine's own component types in it.
Registry& registry() {
    static bool builtins = false;
    if (!builtins) {
        builtins = true;
        registerBuiltinLayoutComponents();
    }
    return rawRegistry();
}

// Records the first syntax error of a failed parse.
struct ErrorSax : nlohmann::json_sax<json> {
    std::string message;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
        message = ex.what();
        return false;
    }
};

std::string nodeLabel(const json& node) {
    if (node.is_object() && node.contains("name") && node["name"].is_string())
        return node["name"].get<std::string>();
    return "?";
}

// Finds a node in the parsed tree by a '/'-path relative to `from` (children by name).
const json* findJsonNode(const json& from, std::string_view path) {
    const json* cur = &from;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty()) continue;
        const json* next = nullptr;
        if (cur->contains("children"))
            for (const json& c : (*cur)["children"])
                if (c.is_object() && c.contains("name") && c["name"] == part) {
                    next = &c;
                    break;
                }
        if (!next) return nullptr;
        cur = next;
    }
    return cur;
}

bool isNumberArray(const json& v, size_t minSize, size_t maxSize) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (const json& x : v)
        if (!x.is_number()) return false;
    return true;
}

class Validator {
public:
    Validator(const std::string& file, std::string& error) : m_file(file), m_error(error) {}

    bool node(const json& n, const std::string& parentPath) {
        std::string path = parentPath.empty() ? nodeLabel(n) : parentPath + "/" + nodeLabel(n);
        if (!n.is_object()) return fail(path, "a node must be an object");
        static const std::set<std::string, std::less<>> keys = {
            "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
        for (auto it = n.begin(); it != n.end(); ++it)
            if (!keys.count(it.key())) return fail(path, "unknown node field \"" + it.key() + "\"");
        if (!n.contains("name") || !n["name"].is_string() || n["name"].get<std::string>().empty())
            return fail(path, "every node needs a non-empty \"name\"");
        if (n["name"].get<std::string>().find('/') != std::string::npos)
            return fail(path, "a node name may not contain '/'");
        if (n.contains("tag") && !n["tag"].is_string()) return fail(path, "\"tag\" must be text");
        if (n.contains("active") && !n["active"].is_boolean())
            return fail(path, "\"active\" must be true or false");
        if (n.contains("position") && !isNumberArray(n["position"], 2, 3))
            return fail(path, "\"position\" must be [x, y] or [x, y, z]");
        if (n.contains("scale") && !isNumberArray(n["scale"], 2, 3))
            return fail(path, "\"scale\" must be [x, y] or [x, y, z]");
        if (n.contains("rotation") && !n["rotation"].is_number() && !isNumberArray(n["rotation"], 3, 3))
            return fail(path, "\"rotation\" must be an angle or [x, y, z]");
        if (n.contains("components")) {
            if (!n["components"].is_array()) return fail(path, "\"components\" must be a list");
            for (const json& c : n["components"])
                if (!component(c, n, path)) return false;
        }
        if (n.contains("children")) {
            if (!n["children"].is_array()) return fail(path, "\"children\" must be a list");
            for (const json& c : n["children"])
                if (!node(c, path)) return false;
        }
        return true;
    }

    bool fail(const std::string& path, const std::string& what) {
        m_error = m_file + ": " + path + ": " + what;
        return false;
    }

private:
    bool component(const json& c, const json& owner, const std::string& path) {
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
            return fail(path, "a component needs a \"type\"");
        const std::string type = c["type"];
        const LayoutComponentType* t = findLayoutComponent(type);
        if (!t) return fail(path, "unknown component type \"" + type + "\"");
        for (auto it = c.begin(); it != c.end(); ++it) {
            if (it.key() == "type") continue;
            auto f = t->fields.find(it.key());
            if (f == t->fields.end()) return fail(path, type + ": unknown field \"" + it.key() + "\"");
            if (f->second.validate) {
                std::string why = f->second.validate(it.value());
                if (!why.empty()) return fail(path, type + "." + it.key() + ": " + why);
            }
            if (f->second.nodePath && !findJsonNode(owner, it.value().get<std::string>()))
                return fail(path,
                            type + "." + it.key() + ": no node \"" + it.value().get<std::string>() + "\"");
        }
        return true;
    }

    const std::string& m_file;
    std::string& m_error;
};

// Every handler name used in the tree, with the kind it needs and where it is.
struct HandlerUse {
    std::string name;
    HandlerKind kind;
    std::string path;
};

void collectHandlers(const json& n, const std::string& parentPath, std::vector<HandlerUse>& out) {
    std::string path = parentPath.empty() ? nodeLabel(n) : parentPath + "/" + nodeLabel(n);
    if (n.contains("components"))
        for (const json& c : n["components"]) {
            const LayoutComponentType* t = findLayoutComponent(c["type"].get<std::string>());
            for (auto it = c.begin(); it != c.end(); ++it) {
                auto f = t->fields.find(it.key());
                if (f != t->fields.end() && f->second.handlerKind && it.value().is_string() &&
                    !it.value().get<std::string>().empty())
                    out.push_back(
                        {it.value(), f->second.handlerKind(c), path + " (" + t->name + "." + it.key() + ")"});
            }
        }
    if (n.contains("children"))
        for (const json& c : n["children"]) collectHandlers(c, path, out);
}

bool kindMatches(const LayoutHandler& h, HandlerKind k) {
    return h.index() == size_t(k);
}

const char* kindName(HandlerKind k) {
    switch (k) {
    case HandlerKind::Void: return "no argument";
    case HandlerKind::Int: return "an integer argument";
    case HandlerKind::Float: return "a number argument";
    case HandlerKind::Bool: return "an on/off argument";
    case HandlerKind::Text: return "a text argument";
    }
    return "?";
}

std::map<std::string, std::shared_ptr<const Layout>>& cache() {
    static std::map<std::string, std::shared_ptr<const Layout>> c;
    return c;
}

Vec3 vec3Of(const json& v, float defZ) {
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : defZ};
}

Node* build(const json& n, Node* parent, const LayoutBinder* binder,
            std::vector<std::function<void()>>& deferred, bool isRoot) {
    Node* node = Node::create(n["name"].get<std::string>(), parent);
    // The root stays off until every field is set, so awake() sees finished objects.
    if (isRoot) node->setActive(false);
    if (n.contains("tag")) node->setTag(n["tag"].get<std::string>());
    if (n.contains("position")) node->setLocalPosition(vec3Of(n["position"], 0));
    if (n.contains("scale")) node->setLocalScale(vec3Of(n["scale"], 1));
    if (n.contains("rotation")) {
        const json& r = n["rotation"];
        node->setLocalEulerAngles(r.is_number() ? Vec3{0, 0, r.get<float>()} : vec3Of(r, 0));
    }
    if (!isRoot && n.contains("active") && !n["active"].get<bool>()) node->setActive(false);
    if (n.contains("components"))
        for (const json& c : n["components"]) {
            const LayoutComponentType* t = findLayoutComponent(c["type"].get<std::string>());
            Behaviour* b = t->add(*node);
            LayoutApply ctx{node, binder, &deferred};
            for (auto it = c.begin(); it != c.end(); ++it) {
                if (it.key() == "type") continue;
                const LayoutField& f = t->fields.find(it.key())->second;
                if (f.apply) f.apply(*b, it.value(), ctx);
            }
        }
    if (n.contains("children"))
        for (const json& c : n["children"]) build(c, node, binder, deferred, false);
    return node;
}

} // namespace

void registerLayoutComponent(LayoutComponentType type) {
    registry();
    Registry& r = rawRegistry();
    r.names[type.type] = type.name;
    std::string name = type.name;
    r.types[name] = std::move(type);
}

const LayoutComponentType* findLayoutComponent(std::string_view name) {
    Registry& r = registry();
    auto it = r.types.find(name);
    return it == r.types.end() ? nullptr : &it->second;
}

std::string layoutComponentName(std::type_index type) {
    Registry& r = registry();
    auto it = r.names.find(type);
    return it == r.names.end() ? std::string() : it->second;
}

std::shared_ptr<const Layout> Layout::parse(std::string_view text, std::string file, std::string& error) {
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        ErrorSax sax;
        (void)json::sax_parse(text, &sax);
        error = file + ": syntax error: " + (sax.message.empty() ? std::string("not JSON") : sax.message);
        return nullptr;
    }
    if (!j.is_object() || !j.contains("root")) {
        error = file + ": a layout is an object with a \"root\" node";
        return nullptr;
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "root" && it.key() != "bindings") {
            error = file + ": unknown top-level field \"" + it.key() + "\"";
            return nullptr;
        }
    Validator v(file, error);
    if (!v.node(j["root"], "")) return nullptr;
    if (j.contains("bindings")) {
        if (!j["bindings"].is_object()) {
            error = file + ": \"bindings\" must map names to node paths";
            return nullptr;
        }
        for (auto it = j["bindings"].begin(); it != j["bindings"].end(); ++it) {
            if (!it.value().is_string() || !findJsonNode(j["root"], it.value().get<std::string>())) {
                error = file + ": bindings." + it.key() + ": no node \"" +
                        (it.value().is_string() ? it.value().get<std::string>() : it.value().dump()) +
                        "\" under " + nodeLabel(j["root"]);
                return nullptr;
            }
        }
    }
    auto layout = std::make_shared<Layout>();
    layout->m_file = std::move(file);
    layout->m_json = std::move(j);
    return layout;
}

std::shared_ptr<const Layout> Layout::load(std::string_view path, std::string& error) {
    std::string key(path);
    if (auto it = cache().find(key); it != cache().end()) return it->second;
    auto file = findAssetFile(path, {".json"});
    if (!file) {
        error = key + ": no such layout";
        return nullptr;
    }
    std::ifstream in(*file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    if (!in && !in.eof()) {
        error = file->string() + ": cannot be read";
        return nullptr;
    }
    auto layout = parse(ss.str(), key, error);
    if (layout) cache()[key] = layout;
    return layout;
}

void Layout::clearCache() {
    cache().clear();
}

bool Layout::check(const LayoutBinder& binder, std::string& error) const {
    const json& root = m_json["root"];
    static const json empty = json::object();
    const json& bindings = m_json.contains("bindings") ? m_json["bindings"] : empty;
    for (const auto& b : binder.bindings()) {
        if (!bindings.contains(b.name)) {
            error = m_file + ": " + nodeLabel(root) + ": missing binding \"" + b.name + "\"";
            return false;
        }
        if (b.type == std::type_index(typeid(Node))) continue;
        const std::string target = bindings[b.name].get<std::string>();
        const json* n = findJsonNode(root, target);
        std::string want = layoutComponentName(b.type);
        bool found = false;
        if (n->contains("components"))
            for (const json& c : (*n)["components"]) {
                const LayoutComponentType* t = findLayoutComponent(c["type"].get<std::string>());
                if (t->type == b.type ||
                    std::find(t->bases.begin(), t->bases.end(), b.type) != t->bases.end())
                    found = true;
            }
        if (!found) {
            error = m_file + ": " + nodeLabel(root) + "/" + target + ": binding \"" + b.name + "\" needs a " +
                    (want.empty() ? std::string("registered component") : want) + " there";
            return false;
        }
    }
    std::vector<HandlerUse> uses;
    collectHandlers(root, "", uses);
    for (const HandlerUse& u : uses) {
        const LayoutHandler* h = binder.findHandler(u.name);
        if (!h) {
            error = m_file + ": " + u.path + ": unknown handler \"" + u.name + "\"";
            return false;
        }
        if (!kindMatches(*h, u.kind)) {
            error = m_file + ": " + u.path + ": handler \"" + u.name + "\" must take " + kindName(u.kind);
            return false;
        }
    }
    return true;
}

Node* Layout::instantiate(Node* parent, const LayoutBinder* binder, std::string& error) const {
    if (binder && !check(*binder, error)) return nullptr;
    std::vector<std::function<void()>> deferred;
    const json& root = m_json["root"];
    Node* node = build(root, parent, binder, deferred, true);
    for (auto& f : deferred) f();
    if (binder && m_json.contains("bindings")) {
        for (const auto& b : binder->bindings()) {
            Node* target = node->find(m_json["bindings"][b.name].get<std::string>());
            if (!target) target = node;
            if (!b.assign(target)) {
                error = m_file + ": binding \"" + b.name + "\" could not be made";
                world().destroy(node);
                return nullptr;
            }
        }
    }
    if (!root.contains("active") || root["active"].get<bool>()) node->setActive(true);
    return node;
}

Node* loadLayout(std::string_view path, Node* parent, const LayoutBinder* binder, std::string* errorOut) {
    std::string error;
    Node* n = nullptr;
    if (auto layout = Layout::load(path, error)) n = layout->instantiate(parent, binder, error);
    if (!n) {
        logError(error);
        if (errorOut) *errorOut = error;
    }
    return n;
}

Node* instantiateTemplate(std::string_view path, Node* parent) {
    static std::set<std::string, std::less<>> reported;
    std::string error;
    Node* n = nullptr;
    if (auto layout = Layout::load(path, error)) n = layout->instantiate(parent, nullptr, error);
    if (!n && !reported.count(path)) {
        reported.emplace(path);
        logError(error);
    }
    return n;
}

} // namespace engine
