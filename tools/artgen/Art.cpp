/*
 * Reads the recipe files and builds the small JSON pieces that the layout templates are made of.
 * The field readers check presence and type before touching a value, and the text they throw
 * starts with the caller's `where`, so a bad recipe can be traced to its entry.
 */
#include "tools/artgen/Art.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace artgen {

json loadRecipe(const std::string& dir, const std::string& family) {
    const std::string file = dir + "/" + family + ".json";
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file + ": cannot open the recipe");
    std::stringstream text;
    text << in.rdbuf();
    // The last argument turns parse exceptions off; a failure comes back as a discarded value, so
    // the error can name the file.
    json j = json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) throw std::runtime_error(file + ": not valid JSON");
    if (!j.is_object() || !j.contains("members") || !j["members"].is_array())
        throw std::runtime_error(file + ": needs a \"members\" list");
    return j;
}

double numberField(const json& m, const char* key, const std::string& where) {
    if (!m.is_object() || !m.contains(key) || !m[key].is_number())
        throw std::runtime_error(where + ": \"" + key + "\" must be a number");
    return m[key].get<double>();
}

std::string textField(const json& m, const char* key, const std::string& where) {
    if (!m.is_object() || !m.contains(key) || !m[key].is_string())
        throw std::runtime_error(where + ": \"" + key + "\" must be text");
    return m[key].get<std::string>();
}

Rgb colorField(const json& m, const char* key, const std::string& where) {
    std::string s = textField(m, key, where);
    // The hex search starts after the '#'. "#1a2B3c" passes, while "#fff" fails on its length.
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        throw std::runtime_error(where + ": \"" + key + "\" must be a colour \"#rrggbb\"");
    return parseHex(s);
}

json node(const std::string& name, json components, json children) {
    json n = {{"name", name}};
    n["components"] = std::move(components);
    n["children"] = std::move(children);
    return n;
}

json spriteComp(const std::string& path, double depthOffset, bool additive) {
    json c = {{"type", "SpriteRenderer"}, {"sprite", path}};
    // Optional keys are written only when they differ from the defaults, which keeps the templates
    // short.
    if (depthOffset != 0) c["depthOffset"] = depthOffset;
    if (additive) c["additive"] = true;
    return c;
}

json vec(double x, double y) {
    return json::array({x, y});
}

} // namespace artgen
