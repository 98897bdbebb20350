/*
 * Looks up game texts by key and language in one nested map, filled from the table asset or from
 * tab-separated text. The constructor settles the language, then reads the table; the static
 * lookups reach that data through instance() and give an empty text or false without a manager.
 * The current language is static and shared with the labels, which compare it with the one they
 * last showed.
 */
#include "i18n/I18NManager.h"

#include "base/CSVReader.h"
#include "engine/core/KeyValueStore.h"
#include "engine/core/Log.h"
#include "engine/core/SystemLanguage.h"

namespace {

constexpr std::string_view kLanguageKey = "CurrentLanguage";
constexpr std::string_view kTableAsset = "Level/Local";

// The split pieces of `text` at every `sep` (an empty text gives one empty piece).
std::vector<std::string_view> splitAt(std::string_view text, char sep) {
    // The pieces are views into `text`, so they stay valid only while its characters do. A
    // separator at the end adds an empty last piece.
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace

I18NManager::I18NManager() {
    setDefaultLanguage();
    setLocalDefaultI18NData();
}

std::string I18NManager::Get(std::string_view title) {
    I18NManager* manager = instance();
    return manager != nullptr ? manager->getLocalI18N(title) : std::string();
}

std::string I18NManager::GetLocalI18N(std::string_view title) {
    return Get(title);
}

bool I18NManager::ContainsKey(std::string_view title) {
    I18NManager* manager = instance();
    return manager != nullptr && manager->containsKey(title);
}

void I18NManager::ChangeLanguage(LanguageType targetLanguage) {
    if (targetLanguage == currentLanguage) return;
    // None (0) and Length (4) fail here too, and a refused value leaves both the stored entry and
    // the current language untouched.
    if (!isLanguage(targetLanguage)) {
        engine::logError("I18NManager: no language " + std::to_string(static_cast<int>(targetLanguage)));
        return;
    }
    engine::prefs().setInt(kLanguageKey, targetLanguage);
    currentLanguage = targetLanguage;
}

void I18NManager::changeLanguage(int targetLanguage) {
    ChangeLanguage(static_cast<LanguageType>(targetLanguage));
}

std::string I18NManager::getLocalI18N(std::string_view title) const {
    auto entry = m_localLanguageData.find(title);
    if (entry == m_localLanguageData.end()) return {};
    auto text = entry->second.find(currentLanguage);
    if (text == entry->second.end()) return {};
    std::string shown;
    // The result is never longer than the stored text: each ^ is swapped one for one and quotes
    // are dropped.
    shown.reserve(text->second.size());
    for (char c : text->second) {
        if (c == '^')
            shown += '\n';
        else if (c != '"')
            shown += c;
    }
    return shown;
}

bool I18NManager::containsKey(std::string_view title) const {
    return m_localLanguageData.find(title) != m_localLanguageData.end();
}

std::string I18NManager::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        // Doubled braces are tested before placeholders, so {{0}} comes out as {0} and is not
        // filled.
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c == '{') {
            size_t close = format.find('}', i + 1);
            std::string_view inside =
                close == std::string_view::npos ? std::string_view() : format.substr(i + 1, close - i - 1);
            // At most four digits keep std::stoul within range. With one argument {0} is filled
            // and {1} is copied whole, while {x}, {} or an unclosed brace fail this test and are
            // copied character by character.
            bool digits = !inside.empty() && inside.size() <= 4 &&
                          inside.find_first_not_of("0123456789") == std::string_view::npos;
            if (digits) {
                size_t index = std::stoul(std::string(inside));
                if (index < args.size()) {
                    out += args[index];
                } else {
                    out.append(format.substr(i, close - i + 1));
                }
                i = close + 1;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

void I18NManager::addI18NData(std::string_view text) {
    m_localLanguageData.clear();
    std::vector<std::string_view> lines = splitAt(text, '\n');
    for (size_t l = 1; l < lines.size(); ++l) {
        std::string_view line = lines[l];
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::vector<std::string_view> fields = splitAt(line, '\t');
        // splitAt gives at least one piece, so fields[0] exists even for the empty line after a
        // final line break, which is dropped here.
        if (fields[0].empty()) continue;
        auto& texts = m_localLanguageData[std::string(fields[0])];
        // The column number serves as the language number: field 1 is Korean, 2 English, 3
        // Japanese.
        for (size_t f = 1; f < fields.size(); ++f) texts.try_emplace(static_cast<int>(f), fields[f]);
    }
}

void I18NManager::setDefaultLanguage() {
    // A missing entry reads as 0, which is None, so it takes the same path as an unknown number: a
    // language is chosen below and stored, and later runs keep it even if the system language
    // changes.
    int stored = engine::prefs().getInt(kLanguageKey, 0);
    if (stored != None && !isLanguage(stored)) {
        engine::logError("I18NManager: stored language " + std::to_string(stored) +
                         " is unknown, choosing again");
        stored = None;
    }
    currentLanguage = static_cast<LanguageType>(stored);
    if (currentLanguage != None) return;
    currentLanguage = engine::systemLanguage() == engine::SystemLanguage::Korean ? Korean : English;
    engine::prefs().setInt(kLanguageKey, currentLanguage);
}

void I18NManager::setLocalDefaultI18NData() {
    std::vector<int> lines;
    std::vector<CSVRow> rows = CSVReader::Read(kTableAsset, &lines);
    for (size_t r = 0; r < rows.size(); ++r) {
        std::string key = CSVReader::cellText(rows[r], "KEY");
        // addLocalI18NData refuses repeats as well, but silently; the line number for the log is
        // known only here, from `lines`, which is indexed like `rows`.
        if (containsKey(key)) {
            engine::logError("I18NManager: key " + key + " occurs again on line " + std::to_string(lines[r]) +
                             " of " + std::string(kTableAsset) + "; the first row is kept");
            continue;
        }
        addLocalI18NData(key, CSVReader::cellText(rows[r], "KO"), CSVReader::cellText(rows[r], "EN"),
                         CSVReader::cellText(rows[r], "JA"));
    }
    // Set even when the read gave no rows.
    isLoaded = true;
}

void I18NManager::addLocalI18NData(const std::string& key, std::string ko, std::string en, std::string ja) {
    if (containsKey(key)) return;
    auto& texts = m_localLanguageData[key];
    texts[Korean] = std::move(ko);
    texts[English] = std::move(en);
    texts[Japanese] = std::move(ja);
}
