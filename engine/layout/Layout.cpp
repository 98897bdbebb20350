#include "engine/layout/Layout.h"

#include "engine/core/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/SmallPool.h"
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

// Types by name for the loader, and names by C++ type for messages. A std::map keeps its elements
// in place as it grows, so the pointers compiled templates hold survive later registrations of
// other names.
struct Registry {
    std::map<std::string, LayoutComponentType, std::less<>> types;
    std::unordered_map<std::type_index, std::string> names;
};

// The bare tables, made on first use, so a registration that runs during static initialisation
// finds them ready.
Registry& rawRegistry() {
    static Registry r;
    return r;
}

// The registry with the engine's own component types in it.
Registry& registry() {
    static bool builtins = false;
    if (!builtins) {
        // Set before the call: a registerLayoutComponent() made while the built-ins register comes
        // back through registry(), and with the flag still false it would start the registration
        // again without end.
        builtins = true;
        registerBuiltinLayoutComponents();
    }
    return rawRegistry();
}

// Records the first syntax error of a failed parse.
struct ErrorSax : nlohmann::json_sax<json> {
    std::string message;
    // The value events return true so that parsing runs on up to the error; only parse_error()
    // returns false, which ends it.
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

// Used in messages before a node has been checked, so it accepts any JSON value; a missing or
// non-text name reads as "?".
std::string nodeLabel(const json& node) {
    if (node.is_object() && node.contains("name") && node["name"].is_string())
        return node["name"].get<std::string>();
    return "?";
}

// Both size limits are inclusive: with 2 and 3, [1, 2] and [1, 2, 3] pass, while [1] and [1, "2"]
// do not.
bool isNumberArray(const json& v, size_t minSize, size_t maxSize) {
    if (!v.is_array() || v.size() < minSize || v.size() > maxSize) return false;
    for (const json& x : v)
        if (!x.is_number()) return false;
    return true;
}

// The key alone decides, whatever its value, so a "template" that is not text still reaches
// placement(), which reports it.
bool isPlacement(const json& n) {
    return n.is_object() && n.contains("template");
}

// The files being loaded, outermost first: a template placing one of them closes a cycle.
std::vector<std::string>& loadingFiles() {
    static std::vector<std::string> files;
    return files;
}

// Keeps a file on the list for the length of a scope, so that each early return of parse() takes
// it off again. Copying is barred because a copy would pop a second entry.
struct LoadingFile {
    explicit LoadingFile(const std::string& f) { loadingFiles().push_back(f); }
    ~LoadingFile() { loadingFiles().pop_back(); }
    LoadingFile(const LoadingFile&) = delete;
    LoadingFile& operator=(const LoadingFile&) = delete;
};

// Every handler name used in the tree, with the kind it needs and where it is.
struct HandlerUse {
    std::string name;
    HandlerKind kind;
    std::string path;
};

// Completes the message "handler ... must take ..." in check().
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

// Compares the position of the handler's held alternative with the enum's number, so HandlerKind
// and the alternatives of LayoutHandler must be kept in the same order.
bool kindMatches(const LayoutHandler& h, HandlerKind k) {
    return h.index() == size_t(k);
}

// Keyed by the path as it was asked for, so two spellings of one file are two entries. Failed
// loads are not entered.
std::map<std::string, std::shared_ptr<const Layout>>& cache() {
    static std::map<std::string, std::shared_ptr<const Layout>> c;
    return c;
}

// Needs an array of two or three numbers, which transform() has checked by the time compile()
// calls this. defZ fills a missing z: a scale of [2, 2] with defZ 1 becomes (2, 2, 1).
Vec3 vec3Of(const json& v, float defZ) {
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : defZ};
}

} // namespace

// One node of a compiled template: what to set on the node, the components with their fields (and
// prepared values), the children; or, for a placed template, that template and the overrides.
struct Layout::NodeDesc {
    std::string name; // empty for a placement that keeps the placed root's name
    std::string tag;
    // These tell a value given in the file from a default. For a placement that decides whether it
    // overrides the placed root's value or leaves it alone.
    bool hasTag = false, hasPosition = false, hasScale = false, hasRotation = false, hasActive = false;
    Vec3 position{}, scale{1, 1, 1}, rotation{};
    bool active = true;
    // Points into the registry and into the layout's m_json, and owns only the prepared value,
    // which is null for a field type without a prepare function.
    struct Field {
        const LayoutField* field;
        const json* value;
        std::shared_ptr<const LayoutPrepared> prepared;
    };
    struct Component {
        const LayoutComponentType* type;
        std::vector<Field> fields;
    };
    std::vector<Component> components;
    std::vector<NodeDesc> children;
    // Set for a placement only; components and children are then empty, since placement() refuses
    // those keys. The shared pointer keeps the template alive after clearCache().
    std::shared_ptr<const Layout> placed;
};

// Defined here because NodeDesc is complete only from this point on, and deleting the tree behind
// m_tree needs the complete type.
Layout::Layout() = default;
Layout::~Layout() = default;

// Checks a parsed file, loads the templates it places and compiles the tree.
class LayoutCompiler {
public:
    LayoutCompiler(Layout& layout, std::string& error) : m_layout(layout), m_error(error) {}

    // Checks one node and everything below it, stopping at the first fault with m_error set.
    // Nothing is compiled until the whole tree has passed, which is why compile() can read values
    // without testing them.
    bool node(const json& n, const std::string& parentPath) {
        // The path serves messages: a node "Play" under "Menu" is reported as "Menu/Play", and the
        // root has no prefix.
        std::string path = parentPath.empty() ? nodeLabel(n) : parentPath + "/" + nodeLabel(n);
        if (!n.is_object()) return fail(path, "a node must be an object");
        if (isPlacement(n)) return placement(n, path);
        static const std::set<std::string, std::less<>> keys = {
            "name", "tag", "active", "position", "rotation", "scale", "components", "children"};
        // Unknown keys are refused rather than ignored, so a misspelt field is reported instead of
        // silently having no effect.
        for (auto it = n.begin(); it != n.end(); ++it)
            if (!keys.count(it.key())) return fail(path, "unknown node field \"" + it.key() + "\"");
        if (!n.contains("name") || !n["name"].is_string() || n["name"].get<std::string>().empty())
            return fail(path, "every node needs a non-empty \"name\"");
        if (!transform(n, path)) return false;
        if (n.contains("tag") && !n["tag"].is_string()) return fail(path, "\"tag\" must be text");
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

    // Always returns false, so a check can set the message and leave in one statement.
    bool fail(const std::string& path, const std::string& what) {
        m_error = m_layout.m_file + ": " + path + ": " + what;
        return false;
    }

    // A node by a '/'-path of child names from `from` (a node of `owner`), stepping into placed
    // templates; a placement found at the end reads as the placed root. Null when there is none.
    static const json* find(const Layout& owner, const json& from, std::string_view path,
                            const Layout** ownerOut = nullptr) {
        const Layout* at = &owner;
        const json* cur = &from;
        while (!path.empty()) {
            size_t slash = path.find('/');
            std::string_view part = path.substr(0, slash);
            path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
            // Empty parts are skipped: "a//b" reads as "a/b", and an empty path gives the starting
            // node itself.
            if (part.empty()) continue;
            // A placement has no children of its own, so step to the placed root before looking
            // for the next part. `at` moves along with it, because each layout's m_refs knows only
            // the placements in its own JSON.
            cur = resolve(at, cur);
            const json* next = nullptr;
            if (cur->contains("children"))
                for (const json& c : (*cur)["children"])
                    if (childName(*at, c) == part) {
                        next = &c;
                        break;
                    }
            if (!next) return nullptr;
            cur = next;
        }
        cur = resolve(at, cur);
        if (ownerOut) *ownerOut = at;
        return cur;
    }

    // Every handler used in the tree, placed templates included.
    static void collectHandlers(const Layout& owner, const json& n, const std::string& parentPath,
                                std::vector<HandlerUse>& out) {
        if (isPlacement(n)) {
            // From here on the owner is the layout that holds the placed root, as placements among
            // its children are found in that layout's m_refs. The path names the file too: a
            // placement "Row" of ui/row under "Menu" reads "Menu/Row (ui/row)".
            const Layout* at = &owner;
            const json* root = resolve(at, &n);
            const std::string path =
                (parentPath.empty() ? "" : parentPath + "/") + childName(owner, n) + " (" + at->file() + ")";
            if (root->contains("components")) collectComponentHandlers(*root, path, out);
            if (root->contains("children"))
                for (const json& c : (*root)["children"]) collectHandlers(*at, c, path, out);
            return;
        }
        std::string path = parentPath.empty() ? nodeLabel(n) : parentPath + "/" + nodeLabel(n);
        if (n.contains("components")) collectComponentHandlers(n, path, out);
        if (n.contains("children"))
            for (const json& c : n["children"]) collectHandlers(owner, c, path, out);
    }

    // The second pass, run once node() has accepted the whole tree. It reads without checks, and
    // get() or at() would throw on a tree that had not passed.
    void compile(const json& n, Layout::NodeDesc& d) {
        // Placements are looked up by the address of their JSON node, so m_json must stay as it
        // was when placement() stored them.
        if (isPlacement(n)) d.placed = m_layout.m_refs.at(&n);
        if (n.contains("name")) d.name = n["name"].get<std::string>();
        if (n.contains("tag")) {
            d.hasTag = true;
            d.tag = n["tag"].get<std::string>();
        }
        if (n.contains("position")) {
            d.hasPosition = true;
            d.position = vec3Of(n["position"], 0);
        }
        if (n.contains("scale")) {
            d.hasScale = true;
            d.scale = vec3Of(n["scale"], 1);
        }
        if (n.contains("rotation")) {
            const json& r = n["rotation"];
            d.hasRotation = true;
            // A single number is a turn about z: 90 becomes (0, 0, 90).
            d.rotation = r.is_number() ? Vec3{0, 0, r.get<float>()} : vec3Of(r, 0);
        }
        if (n.contains("active")) {
            d.hasActive = true;
            d.active = n["active"].get<bool>();
        }
        if (n.contains("components"))
            for (const json& c : n["components"]) {
                Layout::NodeDesc::Component comp{findLayoutComponent(c["type"].get<std::string>()), {}};
                // nlohmann::json keeps object keys sorted, so fields are stored here, and later
                // applied by build(), in order of name and not in the order of the file.
                for (auto it = c.begin(); it != c.end(); ++it) {
                    if (it.key() == "type") continue;
                    // Cannot miss, because component() has refused unknown fields; the pointer
                    // taken below is to the registry's own entry.
                    const LayoutField& f = comp.type->fields.find(it.key())->second;
                    // prepare runs once per compiled template, and every instance then shares the
                    // result.
                    comp.fields.push_back({&f, &it.value(), f.prepare ? f.prepare(it.value()) : nullptr});
                }
                d.components.push_back(std::move(comp));
            }
        // The new element is passed by reference into the recursion, which grows that child's own
        // vectors and not this one, so the reference stays valid during the call.
        if (n.contains("children"))
            for (const json& c : n["children"]) compile(c, d.children.emplace_back());
    }

private:
    // The name a child will have once built: its own, or for a placement without one, that of the
    // placed root. The empty result for anything else matches no path part, as find() skips empty
    // parts.
    static std::string childName(const Layout& owner, const json& c) {
        if (!c.is_object()) return {};
        if (c.contains("name") && c["name"].is_string()) return c["name"].get<std::string>();
        if (isPlacement(c)) {
            const Layout* at = &owner;
            return nodeLabel(*resolve(at, &c));
        }
        return {};
    }

    // A placement reads as the placed root (and its file becomes the owner).
    static const json* resolve(const Layout*& owner, const json* n) {
        // A loop, since a placed root may itself be a placement. It ends because placement()
        // refuses template cycles.
        while (isPlacement(*n)) {
            auto it = owner->m_refs.find(n);
            if (it == owner->m_refs.end()) return n;
            owner = it->second.get();
            n = &owner->m_json["root"];
        }
        return n;
    }

    // Needs a checked node, as it uses the type lookup without a null test. An empty string counts
    // as no handler, and handlerKind gets the whole component, so the kind may depend on its other
    // fields.
    static void collectComponentHandlers(const json& n, const std::string& path,
                                         std::vector<HandlerUse>& out) {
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
    }

    // Checks what plain nodes and placements share. A "name" must already be known to be text,
    // which both callers see to.
    bool transform(const json& n, const std::string& path) {
        // Paths are split at '/', so a node with one in its name could not be reached by a path.
        if (n.contains("name") && n["name"].get<std::string>().find('/') != std::string::npos)
            return fail(path, "a node name may not contain '/'");
        if (n.contains("active") && !n["active"].is_boolean())
            return fail(path, "\"active\" must be true or false");
        if (n.contains("position") && !isNumberArray(n["position"], 2, 3))
            return fail(path, "\"position\" must be [x, y] or [x, y, z]");
        if (n.contains("scale") && !isNumberArray(n["scale"], 2, 3))
            return fail(path, "\"scale\" must be [x, y] or [x, y, z]");
        if (n.contains("rotation") && !n["rotation"].is_number() && !isNumberArray(n["rotation"], 3, 3))
            return fail(path, "\"rotation\" must be an angle or [x, y, z]");
        return true;
    }

    // Checks a placement and loads its template at once, which runs a nested parse() when the
    // template is not cached.
    bool placement(const json& n, const std::string& path) {
        static const std::set<std::string, std::less<>> keys = {"template", "name",  "position",
                                                                "rotation", "scale", "active"};
        for (auto it = n.begin(); it != n.end(); ++it)
            if (!keys.count(it.key()))
                return fail(path, "a placed template takes only \"name\", \"position\", \"rotation\", "
                                  "\"scale\" and \"active\", not \"" +
                                      it.key() + "\"");
        if (!n["template"].is_string() || n["template"].get<std::string>().empty())
            return fail(path, "\"template\" must be a template path");
        if (n.contains("name") && (!n["name"].is_string() || n["name"].get<std::string>().empty()))
            return fail(path, "\"name\" must be non-empty text");
        if (!transform(n, path)) return false;
        const std::string placed = n["template"].get<std::string>();
        const auto& files = loadingFiles();
        // Must come before the load: a file still being parsed is not in the cache, so loading it
        // again would recurse without end. The chain starts at the repeated file: with main, a and
        // b being loaded, a placement of a in b reports "a -> b -> a".
        if (auto at = std::find(files.begin(), files.end(), placed); at != files.end()) {
            std::string chain;
            for (auto it = at; it != files.end(); ++it) chain += *it + " -> ";
            return fail(path, "template cycle: " + chain + placed);
        }
        std::string why;
        auto layout = Layout::load(placed, why);
        if (!layout) return fail(path, "template \"" + placed + "\": " + why);
        m_layout.m_refs[&n] = std::move(layout);
        return true;
    }

    // Checks one component against its registered type; `owner` is the node that carries it, from
    // which node path fields are followed.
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
                // An empty string from validate means the value is accepted; other text becomes
                // the end of the message.
                std::string why = f->second.validate(it.value());
                if (!why.empty()) return fail(path, type + "." + it.key() + ": " + why);
            }
            // Comes after validate because get() throws on a value that is not text, so a nodePath
            // field relies on its validate function to admit text only.
            if (f->second.nodePath && !find(m_layout, owner, it.value().get<std::string>()))
                return fail(path,
                            type + "." + it.key() + ": no node \"" + it.value().get<std::string>() + "\"");
        }
        return true;
    }

    Layout& m_layout;
    std::string& m_error;
};

void registerLayoutComponent(LayoutComponentType type) {
    // Brings the built-ins in first, so a later registration under the same name replaces the
    // built-in one and not the other way round. While the built-ins themselves register, the flag
    // is already set and this call does nothing more.
    registry();
    Registry& r = rawRegistry();
    r.names[type.type] = type.name;
    std::string name = type.name;
    r.types[name] = std::move(type);
}

// Returns null for an unknown name. std::less<> lets the map be searched with a string_view
// without making a string.
const LayoutComponentType* findLayoutComponent(std::string_view name) {
    Registry& r = registry();
    auto it = r.types.find(name);
    return it == r.types.end() ? nullptr : &it->second;
}

// Returns an empty string for a type that was never registered; check() has its own wording for
// that case.
std::string layoutComponentName(std::type_index type) {
    Registry& r = registry();
    auto it = r.names.find(type);
    return it == r.names.end() ? std::string() : it->second;
}

namespace {
// Counts every call of parse(), failed ones included; a load answered from the cache adds nothing.
uint64_t g_parseCount = 0;
}

uint64_t Layout::parseCount() {
    return g_parseCount;
}

// Returns null with `error` set on the first fault. A layout is returned only when its tree, its
// placed templates and its bindings have all passed.
std::shared_ptr<const Layout> Layout::parse(std::string_view text, std::string file, std::string& error) {
    ++g_parseCount;
    json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        // The parse without exceptions says only that it failed, so the text is read a second
        // time, on failure alone, to get the reason.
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
    auto layout = std::make_shared<Layout>();
    layout->m_file = std::move(file);
    // The JSON moves to its final place before any checking, because m_refs and the compiled
    // fields keep addresses inside it.
    layout->m_json = std::move(j);
    const json& root = layout->m_json["root"];
    // Has to be in place before the compiler runs, so that a template which places this file,
    // directly or through others, is caught as a cycle.
    LoadingFile loading(layout->m_file);
    LayoutCompiler compiler(*layout, error);
    if (!compiler.node(root, "")) return nullptr;
    // Checked after the tree, since a binding's path may lead into a placed template and those are
    // in m_refs only once node() has run.
    if (layout->m_json.contains("bindings")) {
        const json& bindings = layout->m_json["bindings"];
        if (!bindings.is_object()) {
            error = layout->m_file + ": \"bindings\" must map names to node paths";
            return nullptr;
        }
        for (auto it = bindings.begin(); it != bindings.end(); ++it) {
            if (!it.value().is_string() ||
                !LayoutCompiler::find(*layout, root, it.value().get<std::string>())) {
                error = layout->m_file + ": bindings." + it.key() + ": no node \"" +
                        (it.value().is_string() ? it.value().get<std::string>() : it.value().dump()) +
                        "\" under " + nodeLabel(root);
                return nullptr;
            }
        }
    }
    layout->m_tree = std::make_unique<NodeDesc>();
    compiler.compile(root, *layout->m_tree);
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
    // A file that could not be opened has its fail bit set without the end-of-file bit.
    if (!in && !in.eof()) {
        error = file->string() + ": cannot be read";
        return nullptr;
    }
    // The path as asked for, not the file found on disk, becomes the layout's file name, because
    // placement() compares "template" values with it.
    auto layout = parse(ss.str(), key, error);
    // Only a success is kept, so a failed path is looked up and read again on the next call.
    if (layout) cache()[key] = layout;
    return layout;
}

// Drops only the cache's references: layouts held elsewhere, or placed by such a layout, live on,
// and the next load of a path reads its file again.
void Layout::clearCache() {
    cache().clear();
}

// Compares the layout with the code that will use it, in both directions: each binding the binder
// wants must be in the file, and each handler the file names must be in the binder. Extra bindings
// in the file and extra handlers in the binder are not reported.
bool Layout::check(const LayoutBinder& binder, std::string& error) const {
    const json& root = m_json["root"];
    static const json empty = json::object();
    const json& bindings = m_json.contains("bindings") ? m_json["bindings"] : empty;
    for (const auto& b : binder.bindings()) {
        if (!bindings.contains(b.name)) {
            error = m_file + ": " + nodeLabel(root) + ": missing binding \"" + b.name + "\"";
            return false;
        }
        // A binding to a plain Node needs no component, and parse() has already shown that its
        // path leads to a node.
        if (b.type == std::type_index(typeid(Node))) continue;
        const std::string target = bindings[b.name].get<std::string>();
        const json* n = LayoutCompiler::find(*this, root, target);
        std::string want = layoutComponentName(b.type);
        bool found = false;
        if (n && n->contains("components"))
            for (const json& c : (*n)["components"]) {
                const LayoutComponentType* t = findLayoutComponent(c["type"].get<std::string>());
                // A component also satisfies a binding to a type that its registration lists among
                // its bases.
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
    LayoutCompiler::collectHandlers(*this, root, "", uses);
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

// Builds one node of the tree; `over` is the placement that put this template's root here, if any.
Node* Layout::build(const NodeDesc& d, Node* parent, const LayoutBinder* binder,
                    std::vector<std::function<void()>>& deferred, bool isRoot, const NodeDesc* over) const {
    // Overrides are not merged along the way. If A places B at (5, 0) and B's root places C at (9,
    // 0), C's root ends up at (5, 0); had A given no position, C's own would hold and not the (9,
    // 0).
    if (d.placed) // a placed root that is itself a placement keeps the outermost overrides
        return d.placed->build(*d.placed->m_tree, parent, binder, deferred, isRoot, over ? over : &d);
    Node* node = Node::create(over && !over->name.empty() ? over->name : d.name, parent);
    node->reserve(d.components.size(), d.children.size());
    // The root stays off until every field is set, so awake() sees finished objects.
    if (isRoot) node->setActive(false);
    // There is no override to consider, as placement() refuses "tag".
    if (d.hasTag) node->setTag(d.tag);
    if (over && over->hasPosition)
        node->setLocalPosition(over->position);
    else if (d.hasPosition)
        node->setLocalPosition(d.position);
    if (over && over->hasScale)
        node->setLocalScale(over->scale);
    else if (d.hasScale)
        node->setLocalScale(d.scale);
    if (over && over->hasRotation)
        node->setLocalEulerAngles(over->rotation);
    else if (d.hasRotation)
        node->setLocalEulerAngles(d.rotation);
    // Has no effect on the root of the whole instance, whose final state instantiate() takes from
    // rootActive().
    const bool active = over && over->hasActive ? over->active : d.active;
    if (!isRoot && !active) node->setActive(false);
    for (const NodeDesc::Component& c : d.components) {
        Behaviour* b = c.type->add(*node);
        // Work that a field adds to `deferred` waits until the whole tree exists; instantiate()
        // runs it after build() returns.
        LayoutApply ctx{node, binder, &deferred, nullptr};
        for (const NodeDesc::Field& f : c.fields) {
            if (!f.field->apply) continue;
            // Null tells apply that nothing was prepared for this field.
            ctx.prepared = f.prepared ? &f.prepared : nullptr;
            f.field->apply(*b, *f.value, ctx);
        }
    }
    // Children get no overrides: a placement changes only the placed root.
    for (const NodeDesc& c : d.children) build(c, node, binder, deferred, false, nullptr);
    return node;
}

// Follows the same precedence as build(): the outermost "active" wins, then that of the placed
// template, then true. If A places B without "active" and B's root says false, the answer is
// false.
bool Layout::rootActive() const {
    const NodeDesc& d = *m_tree;
    if (d.hasActive) return d.active;
    return d.placed ? d.placed->rootActive() : true;
}

Node* Layout::instantiate(Node* parent, const LayoutBinder* binder, std::string& error) const {
    if (binder && !check(*binder, error)) return nullptr;
    std::vector<std::function<void()>> deferred;
    Node* node = nullptr;
    {
        // The instance's nodes and components side by side, in build order (parents before their parts),
        // wherever earlier spawns and destroys left the pool's free blocks: drawing a crowd of rigs reads
        // them one after the other instead of all over memory.
        const smallpool::Run run(m_runBytes.load(std::memory_order_relaxed));
        node = build(*m_tree, parent, binder, deferred, true, nullptr);
        if (run.used() > m_runBytes.load(std::memory_order_relaxed))
            m_runBytes.store(run.used(), std::memory_order_relaxed);
    }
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
    if (rootActive()) node->setActive(true);
    return node;
}

namespace {
// Preloads the prepared values of this tree; each placed template walks its own tree through
// preload().
void preloadTree(const Layout::NodeDesc& d) {
    if (d.placed) d.placed->preload();
    for (const auto& c : d.components)
        for (const auto& f : c.fields)
            if (f.prepared) f.prepared->preload();
    for (const auto& c : d.children) preloadTree(c);
}
// Lists each template once, in order of first appearance. Templates placed inside the placed ones
// are not followed, so a caller who wants them all must ask each result in turn.
void collectPlaced(const Layout::NodeDesc& d, std::vector<std::shared_ptr<const Layout>>& out) {
    if (d.placed && std::find(out.begin(), out.end(), d.placed) == out.end()) out.push_back(d.placed);
    for (const auto& c : d.children) collectPlaced(c, out);
}
} // namespace

void Layout::preload() const {
    preloadTree(*m_tree);
}

std::vector<std::shared_ptr<const Layout>> Layout::placedTemplates() const {
    std::vector<std::shared_ptr<const Layout>> out;
    collectPlaced(*m_tree, out);
    return out;
}

// Logs every failure; errorOut may be null and is written only when the result is null.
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

// Builds without a binder and logs a failure only the first time for a given path, so repeated
// calls with a bad path do not fill the log. Later failures of that path stay silent even when the
// reason differs, and the caller sees just the null.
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
