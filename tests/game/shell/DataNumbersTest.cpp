#include "game/shell/DataNumbers.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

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
