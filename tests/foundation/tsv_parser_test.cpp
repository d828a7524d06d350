/*
 * Checks how tab-separated text becomes rows of cells by comparing whole parsed tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/json_logger.h"

namespace {

using hearts::TSVParser;
using Table = std::vector<std::vector<std::string>>;

struct TsvCase {
    const char* label;
    std::string text;
    Table expected;
};

TEST(TSVParserTest, SplitsRowsAtCarriageReturnsAndCellsAtTabs) {
    // Text is split at carriage returns, each row is trimmed at its outer ends, then split at
    // tabs. In the first case the second row starts as "\nc\t\td"; trimming removes the line feed
    // and the double tab leaves an empty middle cell. Trimming works on rows, not cells, so " a \t
    // b " keeps the blanks beside its tab.
    const std::vector<TsvCase> cases = {
        {"CR LF rows, inner empty cell", "a\tb\r\nc\t\td", {{"a", "b"}, {"c", "", "d"}}},
        {"outer tabs are trimmed", "\tx\t", {{"x"}}},
        {"trailing CR gives an empty last row", "a\tb\r", {{"a", "b"}, {""}}},
        {"empty rows in between stay", "a\r\r b", {{"a"}, {""}, {"b"}}},
        {"a row without tabs is one cell", "solo", {{"solo"}}},
        {"empty text is one empty cell", "", {{""}}},
        {"line feeds alone do not end rows", "a\nb\tc", {{"a\nb", "c"}}},
        {"inner cells keep their blanks", " a \t b ", {{"a ", " b"}}},
        {"Unicode spaces are trimmed too", "\xC2\xA0 x\t\xE3\x80\x80\xE2\x80\x89", {{"x"}}},
        {"non-space UTF-8 at the ends stays",
         "\xC3\xA9\t\xE2\x82\xAC",
         {{"\xC3\xA9", "\xE2\x82\xAC"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(TSVParser::Parse(c.text), c.expected);
    }
    EXPECT_EQ(TSVParser::CarriageReturn, '\r');
    EXPECT_EQ(TSVParser::Tab, '\t');
}

}  // namespace
