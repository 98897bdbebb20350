/*
 * Pins down how CSVReader turns text into rows: splitting into lines and fields, giving each cell
 * a type, and writing cells back as text. Most tests feed a small literal to ReadText and look
 * cells up by header name, while others call the splitting and parsing steps directly. The last
 * test compares the splitters with the reader's own regular expressions on random strings.
 */
#include "base/CSVReader.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

namespace {

// A missing column yields a marker text instead of an exception, so the comparison fails with a
// readable value. The marker is static because the function returns a reference that must outlive
// the call.
const CSVValue& cell(const CSVRow& row, const std::string& column) {
    static const CSVValue none = std::string("<absent>");
    const auto it = row.find(column);
    return it == row.end() ? none : it->second;
}

TEST(CSVReader, SplitsQuotedFieldsAndStripsQuotes) {
    const auto rows = CSVReader::ReadText("A,B,C\na,\"b,c\",d\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cell(rows[0], "A"), CSVValue(std::string("a")));
    EXPECT_EQ(cell(rows[0], "B"), CSVValue(std::string("b,c")));
    EXPECT_EQ(cell(rows[0], "C"), CSVValue(std::string("d")));
}

TEST(CSVReader, TypesFields) {
    struct Case {
        const char* raw;
        CSVValue expected;
    };
    // The expected values show the order in which types are tried: 32-bit integer, then float,
    // then text. Quotes and backslashes are dropped before that, so 1\2 becomes the integer 12.
    // Blanks around a number are ignored, but text keeps them.
    const Case cases[] = {
        {"\"12\"", int32_t(12)},
        {" -7 ", int32_t(-7)},
        {"+3", int32_t(3)},
        {"2147483647", int32_t(2147483647)},
        {"-2147483648", int32_t(-2147483648LL)},
        {"2147483648", 2147483648.0f}, // too big for an integer, still a float
        {"1.5", 1.5f},
        {" 2.5e3 ", 2500.0f},
        {".5", 0.5f},
        {"1.0000001", 1.0000001f},
        {"x\\y", std::string("xy")},
        {"\"\"\"q\"\"\"", std::string("q")},
        {"1\\2", int32_t(12)},
        {"1e", std::string("1e")},
        {"inf", std::string("inf")},
        {"nan", std::string("nan")},
        {"0x10", std::string("0x10")},
        {"1e60", std::string("1e60")}, // beyond a float: kept as text rather than infinity
        {"++1", std::string("++1")},
        {"+-5", std::string("+-5")}, // one sign at most
        {"-+5", std::string("-+5")},
        {"1e-50", 0.0f}, // below the smallest float: rounds to zero, still a number
        {"-0.1e-60", -0.0f},
        {"8e-46", 1.40129846e-45f}, // rounds up to the smallest float
        {"1e39", std::string("1e39")},
        {"", std::string("")},
        {" a b ", std::string(" a b ")},
    };
    for (const Case& c : cases) EXPECT_EQ(CSVReader::typeField(c.raw), c.expected) << c.raw;
}

TEST(CSVReader, NumberParsersAtTheEdgesOfTheirRange) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {{"1e-400", true, 0.0}, {"-1e-400", true, -0.0}, {"0.00e-999", true, 0.0},
                          {"1e400", false, 0},   {"1e308", true, 1e308},  {"+-1.5", false, 0}};
    for (const Case& c : cases) {
        // A start value that no row expects shows whether the parser wrote to its target.
        double v = 12345;
        EXPECT_EQ(CSVReader::parseFloat64(c.text, v), c.ok) << c.text;
        // Negative and positive zero compare equal, so the sign of an underflowed result is not
        // checked here.
        EXPECT_EQ(v, c.ok ? c.value : 12345) << c.text; // a refused text leaves the target alone
    }
    int32_t i = 7;
    EXPECT_FALSE(CSVReader::parseInt32("+-1", i));
    EXPECT_EQ(i, 7);
}

TEST(CSVReader, HeaderNamesStayAsWritten) {
    const auto rows = CSVReader::ReadText("\"K\", V\nx,1\n");
    ASSERT_EQ(rows.size(), 1u);
    // Quotes and blanks are part of a header name, unlike in data cells, so a lookup must use the
    // exact header text.
    EXPECT_EQ(cell(rows[0], "\"K\""), CSVValue(std::string("x")));
    EXPECT_EQ(cell(rows[0], " V"), CSVValue(int32_t(1)));
}

TEST(CSVReader, SkipsLinesWithEmptyFirstFieldAndKeepsLineNumbers) {
    std::vector<int> lines;
    const auto rows = CSVReader::ReadText("K,V\n,5\n\nb,2\r\n", &lines);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(cell(rows[0], "K"), CSVValue(std::string("b")));
    EXPECT_EQ(lines, std::vector<int>{4});
}

TEST(CSVReader, ShortAndLongRows) {
    const auto rows = CSVReader::ReadText("A,B,C\n1\n1,2,3,4\n");
    ASSERT_EQ(rows.size(), 2u);
    // Columns past the end of a short row are absent from the map, not stored as empty text.
    // Values past the last header are dropped.
    EXPECT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0].count("B"), 0u);
    EXPECT_EQ(rows[1].size(), 3u);
    EXPECT_EQ(cell(rows[1], "C"), CSVValue(int32_t(3)));
}

TEST(CSVReader, AllFourLineBreaksMixed) {
    std::vector<int> lines;
    const auto rows = CSVReader::ReadText("K\r\na\n\rb\nc\rd", &lines);
    ASSERT_EQ(rows.size(), 4u);
    const char* expected[] = {"a", "b", "c", "d"};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(cell(rows[i], "K"), CSVValue(std::string(expected[i])));
    EXPECT_EQ(lines, (std::vector<int>{2, 3, 4, 5}));
    // LF CR LF is one LF CR break and then a LF: an empty line between.
    EXPECT_EQ(CSVReader::splitLines("a\n\r\nb").size(), 3u);
    // The first CR stands alone and the following CR LF is one break, which again leaves an empty
    // line between.
    EXPECT_EQ(CSVReader::splitLines("a\r\r\nb").size(), 3u);
}

TEST(CSVReader, AtMostOneLineGivesNoRows) {
    EXPECT_TRUE(CSVReader::ReadText("").empty());
    EXPECT_TRUE(CSVReader::ReadText("A,B").empty());
    EXPECT_TRUE(CSVReader::ReadText("A,B\n").empty());
}

TEST(CSVReader, TextFormOfCells) {
    EXPECT_EQ(CSVReader::toText(int32_t(-42)), "-42");
    EXPECT_EQ(CSVReader::toText(1.15f), "1.15");
    EXPECT_EQ(CSVReader::toText(std::string("abc")), "abc");
    // A long decimal keeps only float precision.
    EXPECT_EQ(CSVReader::toText(CSVReader::typeField("1.123456789")), "1.1234568");
}

// The hand-written splitters must agree with the regular expressions they stand for.
TEST(CSVReader, SplittersMatchTheRegularExpressions) {
    const std::regex lineRe{std::string(CSVReader::LINE_SPLIT_RE)};
    const std::regex fieldRe{std::string(CSVReader::SPLIT_RE)};
    // Collects the text between matches and then the remainder after the last one, so n matches
    // give n + 1 pieces and an empty string gives one empty piece.
    auto split = [](const std::string& s, const std::regex& re) {
        std::vector<std::string> out;
        size_t start = 0;
        for (auto it = std::sregex_iterator(s.begin(), s.end(), re); it != std::sregex_iterator(); ++it) {
            out.push_back(s.substr(start, it->position() - start));
            start = it->position() + it->length();
        }
        out.push_back(s.substr(start));
        return out;
    };
    // The fixed seed makes a failing string come up again on the next run.
    std::mt19937 rng(7);
    // Mostly separators and quotes, so that strings of at most 11 characters often hit adjacent
    // breaks and unbalanced quotes.
    const char alphabet[] = {'a', ',', '"', '\r', '\n', 'b'};
    for (int n = 0; n < 3000; ++n) {
        std::string s;
        const int len = static_cast<int>(rng() % 12);
        for (int i = 0; i < len; ++i) s.push_back(alphabet[rng() % sizeof alphabet]);
        std::vector<std::string> lines;
        for (auto v : CSVReader::splitLines(s)) lines.emplace_back(v);
        ASSERT_EQ(lines, split(s, lineRe)) << testing::PrintToString(s);
        // Fields are split from the lines just produced, the same order in which a text is broken
        // down.
        for (const std::string& line : lines) {
            std::vector<std::string> fields;
            for (auto v : CSVReader::splitFields(line)) fields.emplace_back(v);
            ASSERT_EQ(fields, split(line, fieldRe)) << testing::PrintToString(line);
        }
    }
}

} // namespace
