/*
 * Checks the conversions between Windows-1252 and UTF-8 through tables of named cases. The cases
 * cover the exact round trip of every 1252 byte and the replacement of what 1252 cannot hold. They
 * also cover TextForDisplay, which keeps valid UTF-8 and reads other bytes as 1252; SystemText,
 * which turns any bytes into valid UTF-8; and Utf8CharAt, which decodes a single character. Each
 * case's why string goes into SCOPED_TRACE, so a failure names its case.
 */
#include "platform/TextEncoding.h"

#include <gtest/gtest.h>

// Each row is checked in both directions, so every mapping listed must also be the exact inverse
// of the other.
TEST(TextEncodingTest, Cp1252ToUtf8Rows) {
    struct Case {
        const char* why;
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
            {"ASCII unchanged", "Tile 42\r\n", "Tile 42\r\n"},
            {"euro sign", "\x80", "\xE2\x82\xAC"},
            {"curly quotes and trade mark", "\x93hi\x94\x99", "\xE2\x80\x9Chi\xE2\x80\x9D\xE2\x84\xA2"},
            {"Latin-1 half", "caf\xE9 \xFF", "caf\xC3\xA9 \xC3\xBF"},
            {"undefined byte keeps its control character", "\x81", "\xC2\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plat::Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

// Byte 0 is left out of the loop; the 255 other bytes, including those 1252 leaves undefined, must
// come back unchanged after going to UTF-8 and back.
TEST(TextEncodingTest, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // The string holds all 255 bytes in order, so a mapping that merged two bytes into one
    // character would show as a mismatch.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(plat::Utf8ToCp1252(plat::Cp1252ToUtf8(all)), all);
}

// As the rows show, each byte of a bad sequence becomes its own replacement: a three-byte sequence
// cut after two bytes gives two, an overlong two-byte form gives two, a surrogate gives three.
TEST(TextEncodingTest, UnmappableAndMalformedUtf8BecomeTheReplacement) {
    struct Case {
        const char* why;
        std::string utf8;
        std::string cp1252;
    };
    // clang-format off
    const Case cases[] = {
            {"character outside the code page", "a\xE4\xB8\xAD" "b", "a?b"},
            {"four-byte character", "\xF0\x9F\x98\x80", "?"},
            {"stray continuation byte", "\x80x", "?x"},
            {"truncated sequence at the end", "x\xE2\x82", "x??"},
            {"overlong form of '/'", "\xC0\xAF", "??"},
            {"surrogate", "\xED\xA0\x80", "???"},
            {"invalid lead byte", "\xFF", "?"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plat::Utf8ToCp1252(c.utf8), c.cp1252);
    }
    // The second argument chooses the replacement character; here an underscore instead of the
    // default question mark.
    EXPECT_EQ(plat::Utf8ToCp1252("\xE4\xB8\xAD", '_'), "_");
}

// Three bytes EF BF BD: U+FFFD, the replacement character.
#define REPLACEMENT "\xEF\xBF\xBD"

// Valid UTF-8 runs are kept as they are and every other byte is read as a 1252 character. Unlike
// Cp1252ToUtf8, the undefined 1252 bytes show as U+FFFD here. The last row is the cost: a 1252
// pair that happens to form valid UTF-8 shows as that one UTF-8 character.
TEST(TextEncodingTest, TextForDisplayShows1252AndKeepsUtf8) {
    struct Case {
        const char* why;
        std::string text;
        std::string shown;
    };
    // clang-format off
    const Case cases[] = {
            {"ASCII unchanged", "Tile 42\r\n", "Tile 42\r\n"},
            {"a 1252 text", "caf\xE9 \x93ok\x94 \x80 \xFF", "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D \xE2\x82\xAC \xC3\xBF"},
            {"a UTF-8 text stays as it is", "data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0 \xF0\x9F\x98\x80",
             "data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0 \xF0\x9F\x98\x80"},
            {"1252 text around a UTF-8 path", "Caf\xE9: /J\xC3\xB6rg/d\xC3\xA9mo-\xD0\xB6.dmo \xAB\xBB",
             "Caf\xC3\xA9: /J\xC3\xB6rg/d\xC3\xA9mo-\xD0\xB6.dmo \xC2\xAB\xC2\xBB"},
            {"the replacement character stays", "a" REPLACEMENT "b", "a" REPLACEMENT "b"},
            {"a lone lead byte is a 1252 letter", "x\xC3 y", "x\xC3\x83 y"},
            {"a stray continuation byte is a 1252 sign", "\xA9 2024", "\xC2\xA9 2024"},
            {"an overlong form is two 1252 bytes", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
            {"a surrogate is three 1252 bytes", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
            {"a value past U+10FFFF is four 1252 bytes", "\xF4\x90\x80\x80",
             "\xC3\xB4" REPLACEMENT "\xE2\x82\xAC\xE2\x82\xAC"},
            {"a sequence cut at the end is 1252", "x\xE2\x82", "x\xC3\xA2\xE2\x80\x9A"},
            {"the undefined 1252 bytes show as U+FFFD", "\x81\x8D\x8F\x90\x9D",
             REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT},
            {"the one trade-off: 1252 \"\xC3\" then \"\xA9\" reads as UTF-8", "\xC3\xA9", "\xC3\xA9"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plat::TextForDisplay(c.text), c.shown);
    }
}

// Only valid UTF-8 is kept; each byte outside a valid shortest-form sequence becomes one U+FFFD.
// The result must also pass through TextForDisplay unchanged, so a text from the system never gets
// read as 1252.
TEST(TextEncodingTest, SystemTextKeepsUtf8AndReplacesEveryOtherByte) {
    struct Case {
        const char* why;
        std::string bytes;
        std::string text;
    };
    // clang-format off
    const Case cases[] = {
            {"ASCII and controls unchanged", "a\tb\r\n", "a\tb\r\n"},
            {"UTF-8 unchanged", "/tmp/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/\xF0\x9F\x98\x80",
             "/tmp/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/\xF0\x9F\x98\x80"},
            {"a Latin-1 byte in a file name", "d\xE9mo.dmo", "d" REPLACEMENT "mo.dmo"},
            {"a lead byte before ASCII", "\xC3x", REPLACEMENT "x"},
            {"stray continuation bytes", "\x80\xBF", REPLACEMENT REPLACEMENT},
            {"overlong form of '/'", "\xC0\xAF", REPLACEMENT REPLACEMENT},
            {"surrogate", "\xED\xA0\x80", REPLACEMENT REPLACEMENT REPLACEMENT},
            {"past U+10FFFF", "\xF4\x90\x80\x80", REPLACEMENT REPLACEMENT REPLACEMENT REPLACEMENT},
            {"bytes that never occur in UTF-8", "\xF5\xFE\xFF", REPLACEMENT REPLACEMENT REPLACEMENT},
            {"a sequence cut at the end", "x\xE2\x82", "x" REPLACEMENT REPLACEMENT},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plat::SystemText(c.bytes), c.text);
        // TextForDisplay must treat the result of SystemText as UTF-8 and change nothing.
        EXPECT_EQ(plat::TextForDisplay(c.text), c.text) << "a system text shows as it is";
    }
}

// SystemText on the folder part alone replaces its trailing lead byte. Otherwise that byte would
// join the 1252 byte after it into a valid UTF-8 sequence, and the shown folder name would be
// wrong. The 1252 text after it is still read as 1252.
TEST(TextEncodingTest, SystemPieceInAProgramTextShowsAsWritten) {
    // A folder that ends in a lone lead byte, followed by 1252 text: the lead byte shows as
    // U+FFFD, and the 1252 text after it keeps its own letters.
    const std::string text = "Not found: " + plat::SystemText("/tmp/J\xC3\xB6rg\xC3") + "\xA9 caf\xE9";
    EXPECT_EQ(plat::TextForDisplay(text), "Not found: /tmp/J\xC3\xB6rg" REPLACEMENT "\xC2\xA9 caf\xC3\xA9");
}

// All 65536 two-byte inputs. SystemText must leave its own result unchanged, and TextForDisplay
// must leave it unchanged too. Both hold only when the result is already valid UTF-8.
TEST(TextEncodingTest, EveryPairOfBytesShowsAsValidUtf8) {
    // SystemText gives valid UTF-8 whatever the bytes: it is its own result, and shows unchanged.
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) {
            const std::string bytes{static_cast<char>(a), static_cast<char>(b)};
            const std::string text = plat::SystemText(bytes);
            // ASSERT stops at the first failing pair, so a broken rule reports one pair instead of
            // thousands.
            ASSERT_EQ(plat::SystemText(text), text) << a << " " << b;
            ASSERT_EQ(plat::TextForDisplay(text), text) << a << " " << b;
        }
    }
}

// Utf8CharAt returns the byte length of the character at the given offset and passes its code
// point out through the pointer. Any byte that does not start a complete, shortest-form,
// non-surrogate sequence up to U+10FFFF counts as one byte with code point -1.
TEST(TextEncodingTest, Utf8CharactersAndTheBytesThatAreNone) {
    struct Case {
        const char* why;
        std::string text;
        size_t length;
        long codePoint;
    };
    const Case kCases[] = {
            {"ASCII", "a\xC3\xA9", 1, 'a'},
            {"two bytes",
             "\xC3\xA9"
             "a",
             2, 0xE9},
            {"three bytes", "\xE2\x80\xBE", 3, 0x203E},
            {"four bytes, beyond 16 bits", "\xF0\x9F\x98\x80", 4, 0x1F600},
            {"a stray continuation byte", "\x80\x80", 1, -1},
            {"a lead byte at the end", "\xC3", 1, -1},
            {"a lead byte without its continuation", "\xE2\x80x", 1, -1},
            {"an overlong form", "\xC0\x80", 1, -1},
            {"an overlong form of three bytes", "\xE0\x80\x80", 1, -1},
            {"a surrogate", "\xED\xA0\x80", 1, -1},
            {"past U+10FFFF", "\xF4\x90\x80\x80", 1, -1},
            {"a byte that starts nothing", "\xFF", 1, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // The -2 preset shows that the call writes the code point on every row, the -1 rows
        // included.
        long codePoint = -2;
        EXPECT_EQ(plat::Utf8CharAt(c.text, 0, &codePoint), c.length);
        EXPECT_EQ(codePoint, c.codePoint);
    }
}
