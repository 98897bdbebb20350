// Fuzz target of the CSV reader and the level table built on it. The tables ship as text and are edited
// by hand, so any byte string must parse without a fault, and what it parses to must hold together:
// the splitters agree with the separators they stand for, every cell's text form reads back as the same
// cell, and a level table either loads or names the key it stops at.

#include "balance/LevelManager.h"
#include "base/CSVReader.h"
#include "tests/balance/csv_fuzz_oracle.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

bool isBreak(char c) {
    return c == '\r' || c == '\n';
}

std::vector<std::string> toStrings(const std::vector<std::string_view>& views) {
    return {views.begin(), views.end()};
}

// A typed cell's text form must read back as the same cell: integers as integers, floats bit for bit.
void checkCell(const CSVValue& cell) {
    const std::string text = CSVReader::toText(cell);
    if (const auto* i = std::get_if<int32_t>(&cell)) {
        int32_t back = 0;
        require(CSVReader::parseInt32(text, back) && back == *i);
    } else if (const auto* f = std::get_if<float>(&cell)) {
        float back = 0;
        require(CSVReader::parseFloat32(text, back));
        require(std::memcmp(&back, f, sizeof back) == 0 || (back == 0 && *f == 0));
        require(CSVReader::typeField(text).index() != 2); // still a number when read as a field
    } else {
        // Quotes are stripped before backslashes go, so a text may still start with an escaped quote.
        require(std::get<std::string>(cell).find('\\') == std::string::npos);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Lines: no break inside a piece, and the pieces with their breaks cover the whole text.
    const std::vector<std::string_view> lines = CSVReader::splitLines(text);
    require(!lines.empty());
    size_t covered = 0;
    for (std::string_view line : lines) {
        for (char c : line) require(!isBreak(c));
        covered += line.size();
    }
    size_t breakChars = 0;
    for (char c : text) breakChars += isBreak(c) ? 1 : 0;
    require(covered + breakChars == size);

    // Fields: slices of their line, separated by single commas.
    for (std::string_view line : lines) {
        const std::vector<std::string_view> fields = CSVReader::splitFields(line);
        require(!fields.empty());
        std::string joined;
        for (size_t i = 0; i < fields.size(); ++i) joined += (i ? "," : "") + std::string(fields[i]);
        require(joined == line);
        for (std::string_view field : fields) checkCell(CSVReader::typeField(field));
    }

    // Short inputs: the hand-written splitters against the regular expressions they stand for.
    if (size <= 120) {
        require(toStrings(lines) == regexSplit(std::string(text), CSVReader::LINE_SPLIT_RE));
        for (std::string_view line : lines)
            require(toStrings(CSVReader::splitFields(line)) ==
                    regexSplit(std::string(line), CSVReader::SPLIT_RE));
    }

    // Rows: one per kept line, in line order, never more cells than the header has names.
    std::vector<int> rowLines;
    const std::vector<CSVRow> rows = CSVReader::ReadText(text, &rowLines);
    require(rows.size() == rowLines.size());
    const size_t columns = CSVReader::splitFields(lines[0]).size();
    for (size_t r = 0; r < rows.size(); ++r) {
        require(rowLines[r] >= 2 && static_cast<size_t>(rowLines[r]) <= lines.size());
        require(r == 0 || rowLines[r] > rowLines[r - 1]);
        require(!rows[r].empty() && rows[r].size() <= columns);
        require(!lines[static_cast<size_t>(rowLines[r] - 1)].empty());
    }

    // The level table: loads, or stops with a message naming what is wrong.
    const LevelManager level(text);
    if (const auto& error = level.loadError()) {
        require(!error->message.empty());
        require(error->line >= 0 && static_cast<size_t>(error->line) <= lines.size());
    } else {
        require(level.ARENA_TIME_LIMIT >= 1.0f && level.BOSS_TIME_LIMIT >= 1.0f);
    }
    return 0;
}
