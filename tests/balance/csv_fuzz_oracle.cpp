#include "tests/balance/csv_fuzz_oracle.h"

#include "balance/CSVReader.h"

#include <regex>

namespace {

std::vector<std::string> regexSplit(const std::string& s, const std::regex& re) {
    std::vector<std::string> out;
    size_t start = 0;
    for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
        out.push_back(s.substr(start, static_cast<size_t>(it->position()) - start));
        start = static_cast<size_t>(it->position() + it->length());
    }
    out.push_back(s.substr(start));
    return out;
}

} // namespace

std::vector<std::string> regexSplitLines(const std::string& s) {
    static const std::regex re{std::string(CSVReader::LINE_SPLIT_RE)};
    return regexSplit(s, re);
}

std::vector<std::string> regexSplitFields(const std::string& s) {
    static const std::regex re{std::string(CSVReader::SPLIT_RE)};
    return regexSplit(s, re);
}
