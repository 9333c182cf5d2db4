#include "game/shell/DataNumbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// The whole-number reader of the UI descriptions at the edges of its ranges: a number of the
// right form beyond them is refused and told apart from text that is no number.
TEST(DataNumbersTest, ParseWholeHoldsTheEdges) {
    struct Case {
        const char* text;
        bool ok;
        int value;  // when read
        bool beyondRange;
    };
    const Case cases[] = {
            {"2147483647", true, INT_MAX, false},
            {"-2147483648", true, INT_MIN, false},
            {"2147483648", false, 0, true},
            {"-2147483649", false, 0, true},
            {"4294967196", false, 0, true},
            {"4294967296", false, 0, true},
            {"12345678901", false, 0, true},
            {"99999999999999999999999999999", false, 0, true},
            {"00000000000000000042", true, 42, false},
            {"0xFFFFFFFF", true, -1, false},
            {"0x100000000", false, 0, true},
            {"-0x80000000", true, INT_MIN, false},
            {"-0x80000001", false, 0, true},
            {"+5", false, 0, false},
            {" 5", false, 0, false},
            {"5 ", false, 0, false},
            {"4294967196junk", false, 0, false},
            {"junk", false, 0, false},
            {"", false, 0, false},
            {"-", false, 0, false},
            {"0x", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 99;
        bool beyondRange = !c.beyondRange;
        EXPECT_EQ(DataNumbers::ParseWhole(c.text, &value, &beyondRange), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 99);
        EXPECT_EQ(beyondRange, c.beyondRange);
        // The same answer without asking why.
        value = 99;
        EXPECT_EQ(DataNumbers::ParseWhole(c.text, &value), c.ok);
    }
}

// The lenient reader of help and story files holds a number beyond the int range at its
// edge instead of wrapping it.
TEST(DataNumbersTest, LeadingIntHoldsTheEdges) {
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
            {"2147483647", INT_MAX},
            {"-2147483648", INT_MIN},
            {"2147483648", INT_MAX},
            {"4294967196", INT_MAX},
            {"-4294967196", INT_MIN},
            {"99999999999999999999999", INT_MAX},
            {" +12px", 12},
            {"junk", 0},
            {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DataNumbers::LeadingInt(c.text), c.value);
    }
}

}  // namespace
