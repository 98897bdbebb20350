#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

// One cell of a CSV table: a 32-bit integer, a 32-bit float or a text, whichever the field parses as first.
using CSVValue = std::variant<int32_t, float, std::string>;

// One data line of a table: column name (from the header line) -> cell. Columns the line has no field for
// are absent.
using CSVRow = std::unordered_map<std::string, CSVValue>;

// Reads the game's CSV text assets (the level table and the localisation table).
//
// Lines end in CR LF, LF CR, LF or CR (mixed freely). A line splits at every comma followed by an even
// number of double quotes up to the end of the line, so commas inside a quoted field stay. Line 0 names the
// columns as they stand. Every later field loses all leading and trailing double quotes and every backslash,
// then becomes an integer, a float or a text. Lines that yield no field or whose first field is empty are
// skipped.
class CSVReader {
public:
    // The separators the splitter implements, written as regular expressions for reference.
    static constexpr std::string_view LINE_SPLIT_RE = "\\r\\n|\\n\\r|\\n|\\r";
    static constexpr std::string_view SPLIT_RE = ",(?=(?:[^\"]*\"[^\"]*\")*(?![^\"]*\"))";
    static constexpr char TRIM_CHARS = '"';

    // Parses the text asset at `file` (asset path without extension). A missing asset, or one of at most
    // one line, gives no rows.
    static std::vector<CSVRow> Read(std::string_view file, std::vector<int>* rowLines = nullptr);

    // Parses a table given as text. When `rowLines` is given it receives, per returned row, the 1-based line
    // number the row came from (the header is line 1).
    static std::vector<CSVRow> ReadText(std::string_view text, std::vector<int>* rowLines = nullptr);

    // The pieces of the text between line breaks (a final break leaves an empty last piece).
    static std::vector<std::string_view> splitLines(std::string_view text);

    // The fields of one line, untrimmed (an empty line gives one empty field).
    static std::vector<std::string_view> splitFields(std::string_view line);

    // Strips the quotes and backslashes of a raw field and gives it its type.
    static CSVValue typeField(std::string_view raw);

    // The text form of a cell: integers in decimal, floats as the shortest decimal that reads back as the
    // same 32-bit float, texts as they are.
    static std::string toText(const CSVValue& value);

    // Looks up a column of a row as text; empty when the row lacks the column.
    static std::string cellText(const CSVRow& row, const std::string& column);

    // The number parsers used for typing, also used to read typed constants from text.
    static bool parseInt32(std::string_view text, int32_t& out);
    static bool parseFloat32(std::string_view text, float& out);
    static bool parseFloat64(std::string_view text, double& out);
};
