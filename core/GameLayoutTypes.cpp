/*
 * Teaches the layout engine to build I18NText from layout fields, once per process.
 */
#include "core/GameLayoutTypes.h"

#include "engine/layout/LayoutFields.h"
#include "i18n/I18NText.h"

void registerGameLayoutComponents() {
    static bool registered = false;
    if (registered) return;
    registered = true;

    // A localised label: "id" is the text table key, "stringFormat" the values put into its {0}, {1}, ...
    engine::LayoutComponentBuilder<I18NText>("I18NText")
        .text("id", [](I18NText& t, const std::string& id) { t.id = id; })
        .custom(
            "stringFormat",
            [](const nlohmann::json& v) {
                // An empty text means the value is accepted. The apply step relies on this check,
                // because get<std::string>() throws on anything but a string.
                if (!v.is_array()) return std::string("must be a list of texts");
                for (const auto& e : v)
                    if (!e.is_string()) return std::string("must be a list of texts");
                return std::string();
            },
            [](I18NText& t, const nlohmann::json& v, engine::LayoutApply&) {
                // Clears first, so applying the field again replaces the old values.
                t.stringFormat.clear();
                for (const auto& e : v) t.stringFormat.push_back(e.get<std::string>());
            });
}
