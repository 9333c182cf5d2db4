/*
 * Tests the string helpers of com_string and the line reader StrParser_t, mostly through tables of
 * cases where each row's reason or text goes to SCOPED_TRACE, so a failing row names itself.
 * Output targets are seeded with marker values ("stale", 99, -7, 7) before each call, so every row
 * checks both the returned result and that a refused read leaves its target untouched. The parsing
 * tests also check how far the caller's cursor moved.
 */
#include "engine/util/ComString.h"
#include "engine/util/StrParser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Split counts and fills pieces cut at the delimiter. Only spaces are trimmed from the ends of a
// piece, and pieces that end up empty are dropped, so the count can be smaller than the number of
// delimiters plus one.
TEST(ComStringTest, SplitRows) {
    struct Case {
        const char* why;
        const char* text;
        char delimiter;
        std::vector<std::string> expected;
    };
    // A comma is kept inside a piece when it is not the delimiter. For example, "1,2; 3,4" split
    // at ';' gives "1,2" and "3,4", and the space after ';' is trimmed away.
    const Case cases[] = {
            {"spaces around items", "10, 20 ,30", ',', {"10", "20", "30"}},
            {"single item", "a", ',', {"a"}},
            {"only blanks and delimiters", " , ,", ',', {}},
            {"empty text", "", ',', {}},
            {"empty pieces skipped", "a,,b", ',', {"a", "b"}},
            {"leading and trailing delimiter", ",a,b,", ',', {"a", "b"}},
            {"point list with semicolons", "1,2; 3,4", ';', {"1,2", "3,4"}},
            {"tab is not a blank", "\ta ,b", ',', {"\ta", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The "stale" seed proves Split replaces the vector. If it appended, the row would compare
        // one element too many.
        std::vector<std::string> out = {"stale"};
        EXPECT_EQ(com_string::Split(c.text, c.delimiter, out), static_cast<int>(c.expected.size()));
        EXPECT_EQ(out, c.expected);
    }
    // Null text counts as zero pieces and still clears the vector.
    std::vector<std::string> out = {"stale"};
    EXPECT_EQ(com_string::Split(nullptr, ',', out), 0);
    EXPECT_TRUE(out.empty());
}

// The data files' number reader at the edges of the int range: a number beyond it is
// refused as text that is no number is, never wrapped ("4294967196" is not -100).
TEST(ComStringTest, ScanIntHoldsTheEdgesOfTheIntRange) {
    struct Case {
        const char* text;
        bool ok;
        int value;     // when read
        size_t taken;  // characters read
    };
    // "taken" counts leading blanks too: "  \t 5" takes 5 because a tab is skipped here, unlike in
    // Split. "5 " takes 1, and "0x10" reads only the 0, so no hex prefix is accepted. "- 5" fails
    // because the sign must touch a digit. Leading zeros do not count toward the range, so the
    // 20-character "...42" still reads.
    const Case cases[] = {
            {"2147483647", true, INT_MAX, 10},
            {"-2147483648", true, INT_MIN, 11},
            {"2147483648", false, 0, 0},
            {"-2147483649", false, 0, 0},
            {"4294967196", false, 0, 0},
            {"4294967296", false, 0, 0},
            {"12345678901", false, 0, 0},
            {"99999999999999999999999999", false, 0, 0},
            {"-99999999999999999999999999", false, 0, 0},
            {"00000000000000000042", true, 42, 20},
            {"+17", true, 17, 3},
            {"-17", true, -17, 3},
            {"  \t 5", true, 5, 5},
            {"5 ", true, 5, 1},
            {"12junk", true, 12, 2},
            {"4294967196junk", false, 0, 0},
            {"junk", false, 0, 0},
            {"", false, 0, 0},
            {"-", false, 0, 0},
            {"+", false, 0, 0},
            {"- 5", false, 0, 0},
            {"0x10", true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* text = c.text;
        int value = 99;
        EXPECT_EQ(com_string::ScanInt(text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99);
        // ScanInt advances the caller's pointer. The distance from the start is the number of
        // characters consumed, and a refused read leaves the pointer at the start.
        EXPECT_EQ(static_cast<size_t>(text - c.text), c.taken);
        // atoi's form: 0 for what is refused.
        EXPECT_EQ(com_string::LeadingIntOrZero(c.text), c.ok ? c.value : 0);
    }
    // Another range: an unsigned 32-bit target takes 0 .. 4294967295 and nothing below.
    EXPECT_EQ(com_string::LeadingOrZero("4294967295", 0, UINT32_MAX), 4294967295LL);
    // 4294967296 is one above UINT32_MAX, and -1 is one below the minimum of 0, so both fall
    // outside the range and give 0.
    EXPECT_EQ(com_string::LeadingOrZero("4294967296", 0, UINT32_MAX), 0);
    EXPECT_EQ(com_string::LeadingOrZero("-1", 0, UINT32_MAX), 0);
}

// ScanInts fills up to the given count of slots and returns how many it read. It stops at the
// first number it refuses, or where the separator does not come right after a number. So "1
// ,2,3,4" yields only 1, because of the space before the comma, while junk after the last wanted
// number is ignored.
TEST(ComStringTest, ScanIntsReadsLikeScanfUpToTheFirstNumberItCannotTake) {
    struct Case {
        const char* text;
        char separator;
        int count;
        std::vector<int> values;  // four, unread ones still -7
    };
    const Case cases[] = {
            {"1,2,3,4", ',', 4, {1, 2, 3, 4}},
            {" 1, -2,+3,  4junk", ',', 4, {1, -2, 3, 4}},
            {"1;0;2147483647;1", ';', 4, {1, 0, INT_MAX, 1}},
            {"1;0;4294967196;1", ';', 2, {1, 0, -7, -7}},
            {"4294967296,0,10,10", ',', 0, {-7, -7, -7, -7}},
            {"1,2", ',', 2, {1, 2, -7, -7}},
            {"1 ,2,3,4", ',', 1, {1, -7, -7, -7}},
            {"1;2;3;4", ',', 1, {1, -7, -7, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // -7 marks slots that were never written.
        std::vector<int> values(4, -7);
        EXPECT_EQ(com_string::ScanInts(c.text, c.separator, values.data(), 4), c.count);
        EXPECT_EQ(values, c.values);
    }
}

// ScanHex accepts leading blanks, an optional 0x prefix and any number of leading zeros. It
// refuses more than 32 significant bits, and stops at the first non-hex character. A minus sign
// negates in 32 bits, so "-1" reads as 0xFFFFFFFF. "0x" alone counts as a read of 0, and only text
// with no digits and no prefix is refused.
TEST(ComStringTest, ScanHexHoldsThirtyTwoBits) {
    struct Case {
        const char* text;
        bool ok;
        unsigned value;
    };
    const Case cases[] = {
            {"FFFFFFFF", true, 0xFFFFFFFFu},
            {"0xff00ff00", true, 0xFF00FF00u},
            {" 1f", true, 0x1Fu},
            {"00000000000000000001", true, 1u},
            {"100000000", false, 0},
            {"1FFFFFFFF", false, 0},
            {"0xFFFFFFFFFF", false, 0},
            {"-1", true, 0xFFFFFFFFu},
            {"12zz", true, 0x12u},
            {"0x", true, 0u},
            {"zz", false, 0},
            {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        unsigned value = 7;
        EXPECT_EQ(com_string::ScanHex(c.text, &value), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 7u);
    }
}

// TrimBlanks works in place: it writes a terminator after the last non-space and returns a pointer
// past the leading spaces. Tabs stay. For all-space text the result is the empty string at the
// buffer's own terminator, three characters in.
TEST(ComStringTest, TrimBlanksOnlySpaces) {
    char text[] = "  \tword  ";
    char* start = com_string::TrimBlanks(text);
    EXPECT_STREQ(start, "\tword");
    char blanks[] = "   ";
    char* empty = com_string::TrimBlanks(blanks);
    EXPECT_STREQ(empty, "");
    EXPECT_EQ(empty, blanks + 3);
    EXPECT_EQ(com_string::TrimBlanks(nullptr), nullptr);
}

// CutAtDelimiter overwrites the delimiter with a terminator, points the token at the piece and
// returns the rest. On the last piece the rest is a non-null empty string, and only a call on that
// empty string returns null, so loops must test for null, not for empty.
TEST(ComStringTest, CutAtDelimiter) {
    char text[] = "ab,cd";
    char* token = nullptr;
    char* rest = com_string::CutAtDelimiter(text, &token, ',');
    EXPECT_STREQ(token, "ab");
    EXPECT_STREQ(rest, "cd");
    char* last = com_string::CutAtDelimiter(rest, &token, ',');
    EXPECT_STREQ(token, "cd");
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(*last, '\0');
    EXPECT_EQ(com_string::CutAtDelimiter(last, &token, ','), nullptr);
    EXPECT_EQ(com_string::CutAtDelimiter(nullptr, &token, ','), nullptr);
}

// The copy is released with std::free, so Duplicate's memory must come from the malloc family.
TEST(ComStringTest, DuplicateIsAFreeableCopy) {
    char* copy = com_string::Duplicate("text");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "text");
    std::free(copy);
    EXPECT_EQ(com_string::Duplicate(nullptr), nullptr);
}

// Collects every line until NextLine returns null, copying each into its own string.
std::vector<std::string> AllLines(const std::string& text) {
    com_string::StrParser_t parser(text.data(), static_cast<int>(text.size()));
    std::vector<std::string> lines;
    while (char* line = parser.NextLine()) lines.emplace_back(line);
    return lines;
}

// NextLine skips lines that start with ';' in the first column, as well as empty and all-blank
// lines, and turns tabs into spaces before judging a line blank. A NUL inside the text ends the
// current line, and what follows starts the next one.
TEST(StrParserTest, NextLineRows) {
    struct Case {
        const char* why;
        std::string text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
            {"comment, empty and blank lines skipped", "; note\r\n\r\n   \r\nKey = 1\r\n", {"Key = 1"}},
            {"bare line feeds", "a\nb\n", {"a", "b"}},
            {"tabs become spaces, tab-only line skipped", "\tx\t\n\t\t\n", {" x "}},
            {"indented ';' is not a comment", "  ; x\n", {"  ; x"}},
            {"no final line end", "last", {"last"}},
            {"empty text", "", {}},
            {"NUL inside a line ends it there", std::string("ab\0cd\nef", 8), {"ab", "cd", "ef"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AllLines(c.text), c.expected);
    }
}

TEST(StrParserTest, SetTextRewinds) {
    // Once the text is used up, NextLine keeps returning null. SetText then restarts reading on
    // the new text.
    com_string::StrParser_t parser("one\n", 4);
    EXPECT_STREQ(parser.NextLine(), "one");
    EXPECT_EQ(parser.NextLine(), nullptr);
    EXPECT_EQ(parser.NextLine(), nullptr);
    parser.SetText("two\r\nthree", 10);
    EXPECT_STREQ(parser.NextLine(), "two");
    EXPECT_STREQ(parser.NextLine(), "three");
    EXPECT_EQ(parser.NextLine(), nullptr);
}

}  // namespace
