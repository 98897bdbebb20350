/*
 * Turns locale strings into one of the languages the game knows. An override held in a
 * function-local static wins; without one the environment variables are read anew on each call, so
 * clearing the override takes effect at once.
 */
#include "engine/core/SystemLanguage.h"

#include <cstdlib>
#include <string>

namespace engine {

namespace {
std::optional<SystemLanguage>& overrideLanguage() {
    static std::optional<SystemLanguage> l;
    return l;
}
} // namespace

SystemLanguage languageFromCode(std::string_view code) {
    std::string lower;
    for (char c : code.substr(0, 2)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The two letters must be the whole code or be followed by a separator: "ko_KR.UTF-8" is
    // Korean, while "kor" and "english" give Other.
    const bool whole =
        code.size() == 2 ||
        (code.size() > 2 && (code[2] == '_' || code[2] == '-' || code[2] == '.' || code[2] == '@'));
    if (!whole) return SystemLanguage::Other;
    if (lower == "ko") return SystemLanguage::Korean;
    if (lower == "en") return SystemLanguage::English;
    if (lower == "ja") return SystemLanguage::Japanese;
    return SystemLanguage::Other;
}

SystemLanguage systemLanguage() {
    if (overrideLanguage()) return *overrideLanguage();
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string_view value(v);
        // LANGUAGE may hold a list ("ko:en"); the first entry is the preferred one.
        value = value.substr(0, value.find(':'));
        // These two name no language, so the next variable is tried. Other values end the search,
        // even one that maps to Other.
        if (value == "C" || value == "POSIX") continue;
        return languageFromCode(value);
    }
    return SystemLanguage::Other;
}

void setSystemLanguageOverride(std::optional<SystemLanguage> language) {
    overrideLanguage() = language;
}

} // namespace engine
