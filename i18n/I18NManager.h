#pragma once

#include "base/Singleton.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The game's texts in Korean, English and Japanese, looked up by key in the chosen language. The table
// "Level/Local" (columns KEY, KO, EN, JA) is read when the manager is created; the language is kept in
// the key-value entry "CurrentLanguage".
class I18NManager : public Singleton<I18NManager> {
public:
    enum LanguageType : int {
        None = 0,
        Korean = 1,
        English = 2,
        Japanese = 3,
        Length = 4,
    };

    // The language of every lookup, and whether the table has been read.
    static inline LanguageType currentLanguage = None;
    static inline bool isLoaded = false;

    // Creation work: picks the language, then reads the table.
    I18NManager();

    // The text of `title` in the current language with "^" turned into line breaks and double quotes
    // removed; empty for a key the table lacks.
    static std::string Get(std::string_view title);
    static std::string GetLocalI18N(std::string_view title);
    static bool ContainsKey(std::string_view title);
    static void ChangeLanguage(LanguageType targetLanguage);
    // 1 once the table is loaded, else 0.
    static float currentLoadingProgress() { return isLoaded ? 1.0f : 0.0f; }

    // Fills {0}, {1}, ... with the arguments in order; "{{" and "}}" give single braces. A placeholder
    // with no argument for it stays as written.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);

    std::string getLocalI18N(std::string_view title) const;
    bool containsKey(std::string_view title) const;
    // Switches to `targetLanguage` (a LanguageType value) and stores it; values that name no language
    // are refused with a log line.
    void changeLanguage(int targetLanguage);

    // Replaces the table with tab-separated text: a header line, then key, text of language 1, text of
    // language 2, ... per line. The first text met for a key and language wins.
    void addI18NData(std::string_view text);

    // The stored language, or on a first run Korean on a Korean system and English on any other.
    void setDefaultLanguage();
    // Reads "Level/Local" into the table and marks it loaded.
    void setLocalDefaultI18NData();
    // Adds one key with its three texts; a key already present keeps its first texts.
    void addLocalI18NData(const std::string& key, std::string ko, std::string en, std::string ja);

    // Number of keys in the table.
    size_t keyCount() const { return m_localLanguageData.size(); }

private:
    static bool isLanguage(int value) { return value >= Korean && value < Length; }

    std::map<std::string, std::map<int, std::string>, std::less<>> m_localLanguageData;
};
