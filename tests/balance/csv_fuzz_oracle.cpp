/*
 * Walks the matches from left to right and collects the text between them, keeping empty pieces.
 */
#include "tests/balance/csv_fuzz_oracle.h"

#include <map>
#include <regex>

std::vector<std::string> regexSplit(const std::string& s, std::string_view pattern) {
    // The reader has two separators; each expression is compiled once.
    static std::map<std::string, std::regex, std::less<>> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.emplace(std::string(pattern), std::regex(std::string(pattern))).first;
    std::vector<std::string> out;
    size_t start = 0;
    for (auto m = std::sregex_iterator(s.begin(), s.end(), it->second); m != std::sregex_iterator(); ++m) {
        out.push_back(s.substr(start, static_cast<size_t>(m->position()) - start));
        start = static_cast<size_t>(m->position() + m->length());
    }
    // The tail is added even when empty, so "a," split at commas gives "a" and "", and an empty
    // text gives one empty piece.
    out.push_back(s.substr(start));
    return out;
}
