/*
 * Serves text settings from one JSON asset that is read on the first lookup and kept until reload.
 */
#include "base/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Assets.h"
#include "engine/core/Log.h"

namespace {

struct Loaded {
    bool read = false;
    nlohmann::json values;
};

Loaded& loaded() {
    static Loaded l;
    return l;
}

const nlohmann::json& values() {
    Loaded& l = loaded();
    if (l.read) return l.values;
    // Set before loading, so a missing or broken asset is not read again until reload.
    l.read = true;
    auto text = engine::loadTextAsset("config/settings");
    if (!text) return l.values;
    l.values = nlohmann::json::parse(*text, nullptr, false);
    if (l.values.is_discarded() || !l.values.is_object()) {
        engine::logError("config/settings: not a JSON object of settings");
        l.values = nlohmann::json::object();
    }
    return l.values;
}

} // namespace

std::optional<std::string> Settings::getText(std::string_view key) {
    const nlohmann::json& v = values();
    // Without the asset the value is JSON null, not an object, so the lookup goes straight to not
    // found.
    auto it = v.is_object() ? v.find(std::string(key)) : v.end();
    if (it == v.end() || !it->is_string()) {
        engine::logError("config/settings: no text setting \"" + std::string(key) + "\"");
        return std::nullopt;
    }
    return it->get<std::string>();
}

void Settings::reload() {
    loaded() = Loaded{};
}
