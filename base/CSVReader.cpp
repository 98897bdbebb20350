/*
 * Turns CSV text into rows of typed cells keyed by column name. ReadText cuts the text into lines
 * first and the lines into fields after that, so a quoted field can hold commas but no line break.
 * typeField then tries the integer parser, the float parser and plain text in that order. The
 * split functions return views into the caller's text, which must outlive them; the rows own
 * copies.
 */
#include "base/CSVReader.h"

#include "engine/core/Assets.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

namespace {

bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimSpaces(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// True when `s` is [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool isDecimalNumber(std::string_view s) {
    // Screens text before std::from_chars, which would also take words such as inf and nan. "5."
    // and ".5" pass; "." and "1e" do not.
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        size_t expDigits = 0;
        while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return false;
    }
    return i == s.size();
}

// For a text isDecimalNumber accepts: true when its magnitude is below 1 (the first significant digit
// sits after the decimal point once the exponent is applied). A number out of the float range with this
// property is an underflow, not an overflow.
bool isBelowOne(std::string_view s) {
    // Indexes without checks because the text has passed isDecimalNumber. "0.002e1" has order -3
    // and exponent 1, so -2 means below one; "12e-1" has order 1 and exponent -1, so 0 means not.
    size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    int64_t order = 0; // decimal place of the first significant digit, 0 for the ones
    bool seen = false;
    int64_t intDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) {
        if (seen || s[i] != '0') {
            seen = true;
            ++intDigits;
        }
    }
    if (seen) order = intDigits - 1;
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (int64_t place = -1; i < s.size() && isDigit(s[i]); ++i, --place) {
            if (!seen && s[i] != '0') {
                seen = true;
                order = place;
            }
        }
    }
    if (!seen) return true; // zero
    int64_t exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        const bool negative = s[i] == '-';
        if (s[i] == '+' || s[i] == '-') ++i;
        // The cap keeps a very long exponent from overflowing the 64-bit value.
        for (; i < s.size(); ++i) exponent = std::min<int64_t>(exponent * 10 + (s[i] - '0'), 1000000000);
        if (negative) exponent = -exponent;
    }
    return order + exponent < 0;
}

} // namespace

std::vector<std::string_view> CSVReader::splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            // The other break character right behind belongs to the same break, while the same one
            // again ends an empty line of its own.
            const char pair = c == '\r' ? '\n' : '\r';
            i += (i + 1 < text.size() && text[i + 1] == pair) ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

std::vector<std::string_view> CSVReader::splitFields(std::string_view line) {
    // A comma splits when the quotes after it are even in number, i.e. it sits outside any quoted stretch.
    size_t quotesAfter = 0;
    for (char c : line)
        if (c == '"') ++quotesAfter;
    std::vector<std::string_view> fields;
    size_t start = 0;
    // quotesAfter falls as quotes are passed, so it counts those still to come. In a,"b,c",d the
    // commas meet 2, 1 and 0, and the middle one stays in its field.
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') {
            --quotesAfter;
        } else if (line[i] == ',' && quotesAfter % 2 == 0) {
            fields.push_back(line.substr(start, i - start));
            start = i + 1;
        }
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool CSVReader::parseInt32(std::string_view text, int32_t& out) {
    std::string_view s = trimSpaces(text);
    // One sign at most: "+-5" is no number.
    if (!s.empty() && s.front() == '+') {
        // std::from_chars reads a minus but no plus.
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return false;
    }
    if (s.empty() || s.front() == '+') return false;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Refuses leftovers such as the ".0" of 1.0 and values outside 32 bits; typeField then tries
    // them as floats. On failure out keeps its old value.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}

namespace {

template <class T> bool parseDecimal(std::string_view text, T& out) {
    std::string_view s = trimSpaces(text);
    if (!isDecimalNumber(s)) return false;
    if (s.front() == '+') s.remove_prefix(1);
    T v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (end != s.data() + s.size()) return false;
    // The error code is the same for too large and too small, so the text decides: as a float,
    // 1e-60 reads as 0, while 1e60 fails and stays text in typeField.
    if (ec == std::errc::result_out_of_range && isBelowOne(s)) {
        // Too small for the type: it rounds to zero, as any floating-point reading does.
        out = s.front() == '-' ? -T(0) : T(0);
        return true;
    }
    if (ec != std::errc()) return false;
    out = v;
    return true;
}

} // namespace

bool CSVReader::parseFloat32(std::string_view text, float& out) {
    return parseDecimal(text, out);
}

bool CSVReader::parseFloat64(std::string_view text, double& out) {
    return parseDecimal(text, out);
}

// Typing goes by look alone: "007" becomes the integer 7, and toText gives back "7". Outer quotes
// go before backslashes, so a quote behind a leading backslash stays.
CSVValue CSVReader::typeField(std::string_view raw) {
    while (!raw.empty() && raw.front() == TRIM_CHARS) raw.remove_prefix(1);
    while (!raw.empty() && raw.back() == TRIM_CHARS) raw.remove_suffix(1);
    std::string text;
    text.reserve(raw.size());
    for (char c : raw)
        if (c != '\\') text.push_back(c);
    int32_t i = 0;
    if (parseInt32(text, i)) return i;
    float f = 0;
    if (parseFloat32(text, f)) return f;
    return text;
}

std::string CSVReader::toText(const CSVValue& value) {
    if (const auto* i = std::get_if<int32_t>(&value)) return std::to_string(*i);
    if (const auto* f = std::get_if<float>(&value)) {
        char buf[32];
        const auto res = std::to_chars(buf, buf + sizeof buf, *f);
        return std::string(buf, res.ptr);
    }
    return std::get<std::string>(value);
}

// A missing column and an empty cell give the same empty text, so callers cannot tell them apart.
std::string CSVReader::cellText(const CSVRow& row, const std::string& column) {
    const auto it = row.find(column);
    return it == row.end() ? std::string() : toText(it->second);
}

std::vector<CSVRow> CSVReader::ReadText(std::string_view text, std::vector<int>* rowLines) {
    std::vector<CSVRow> rows;
    if (rowLines) rowLines->clear();
    const std::vector<std::string_view> lines = splitLines(text);
    if (lines.size() <= 1) return rows;
    std::vector<std::string> header;
    for (std::string_view name : splitFields(lines[0])) header.emplace_back(name);
    for (size_t n = 1; n < lines.size(); ++n) {
        const std::vector<std::string_view> fields = splitFields(lines[n]);
        // Tests the raw field, so a first field of just two quotes is not empty and its row is
        // kept.
        if (fields.empty() || fields[0].empty()) continue;
        CSVRow row;
        // Surplus fields are dropped, and of two columns with the same name the later one wins.
        for (size_t j = 0; j < header.size() && j < fields.size(); ++j) row[header[j]] = typeField(fields[j]);
        rows.push_back(std::move(row));
        // Added together with the row so that both lists share the same index.
        if (rowLines) rowLines->push_back(static_cast<int>(n + 1));
    }
    return rows;
}

std::vector<CSVRow> CSVReader::Read(std::string_view file, std::vector<int>* rowLines) {
    const std::optional<std::string> text = engine::loadTextAsset(file);
    if (!text) {
        // Clears old numbers so that the list matches the empty result.
        if (rowLines) rowLines->clear();
        return {};
    }
    return ReadText(*text, rowLines);
}
