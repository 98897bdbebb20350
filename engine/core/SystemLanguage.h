#pragma once

#include <optional>
#include <string_view>

namespace engine {

enum class SystemLanguage {
    Korean,
    English,
    Japanese,
    Other,
};

// The player's language: the `--lang` choice if given, else LANGUAGE / LC_ALL / LC_MESSAGES / LANG.
SystemLanguage systemLanguage();
// Set by `--lang`; nullopt goes back to the environment.
void setSystemLanguageOverride(std::optional<SystemLanguage> language);
// "ko" / "en" / "ja" (also "ko_KR.UTF-8" and the like); anything else is Other.
SystemLanguage languageFromCode(std::string_view code);

} // namespace engine
