/*
 * Checks how the box lays out its text, with a measuring function passed in so every case can use
 * ten pixels a character. WrapBoxText splits a text into lines no wider than a width. It breaks at
 * spaces where it can and between whole UTF-8 characters where it must. Given a limit, it keeps
 * that many lines and reports whether any text was left out. CutBoxLine then shortens a last line
 * so that the line and a mark fit together. Another test bounds how often CutBoxLine measures, so
 * that a long line is cut in time proportional to its length.
 */
#include "platform/BoxWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten pixels a character (a UTF-8 sequence is one).
int TenPerCharacter(const std::string& text) {
    int count = 0;
    // A byte of the form 10xxxxxx continues a UTF-8 sequence and adds nothing; every other byte
    // starts a character and adds 10, so "\xC3\xA9" measures 10.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 10 : 0;
    return count;
}

TEST(BoxWindowTest, TextLinesWrapToTheWidthAtSpacesElseAtCharacters) {
    struct Case {
        const char* why;
        std::string text;
        int maxWidth;
        std::vector<std::string> lines;
    };
    // Traced at width 90: "one two" is 70 and fits, but "one two three" is 130, so the break comes
    // at the space after "two"; "three four" is 100, so "three" and "four" each get a line. At
    // width 40 "abcdefghij" has no space to break at, so it splits after each four characters, and
    // "ij xy" (50) splits again at its space.
    const Case kCases[] = {
            {"a line that fits stays whole", "short words", 110, {"short words"}},
            {"the text's own line ends stay, empty lines too", "a\n\nb", 10, {"a", "", "b"}},
            {"at the last space that fits", "one two three four", 90, {"one two", "three", "four"}},
            {"a space just where the line is full goes", "abcd efgh", 40, {"abcd", "efgh"}},
            {"a word longer than a line is cut at a character", "abcdefghij xy", 40, {"abcd", "efgh", "ij", "xy"}},
            {"never inside a character", "\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
            {"one character a line at least", "abc", 5, {"a", "b", "c"}},
            {"spaces at a cut belong to neither line", "abcd  efgh", 40, {"abcd", "efgh"}},
            {"nor do those before the last space that fits", "ab  cdefgh", 50, {"ab", "cdefg", "h"}},
            {"a space at the end of a full line leaves no empty line", "abcd \nef", 40, {"abcd", "ef"}},
            {"two spaces after a full stop", "One.  Two.  Three", 70, {"One.", "Two.", "Three"}},
            {"spaces that open a line of the text stay", "  ab", 40, {"  ab"}},
            {"unless they do not fit: then they belong to no line either", "      ab", 40, {"ab"}},
            {"nor when a word follows them on the line", "     abc de", 40, {"abc", "de"}},
            {"a line of spaces only", "      ", 40, {""}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // The default limit on lines is used here, so no case is cut short.
        EXPECT_EQ(plat::WrapBoxText(c.text, c.maxWidth, TenPerCharacter), c.lines);
    }
}

// At width 20 each two-letter word takes a line of its own. more reports whether text remains
// after the last line kept; spaces and line ends alone do not count. A limit of 0 still yields one
// line.
TEST(BoxWindowTest, AtMostTheLinesAskedForAndWhetherTextWasLeftOut) {
    struct Case {
        const char* why;
        std::string text;
        size_t maxLines;
        std::vector<std::string> lines;
        bool more;
    };
    const Case kCases[] = {
            {"the whole text in fewer lines", "ab cd", 3, {"ab", "cd"}, false},
            {"just as many lines", "ab cd ef", 3, {"ab", "cd", "ef"}, false},
            {"cut after a wrapped line", "ab cd ef gh", 3, {"ab", "cd", "ef"}, true},
            {"cut after a line end of the text", "a\nb\nc\nd", 2, {"a", "b"}, true},
            {"only spaces and line ends left", "ab cd  \n \n", 2, {"ab", "cd"}, false},
            {"one line at least", "ab cd", 0, {"ab"}, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        // more starts as the opposite of the expected value, so the check proves that WrapBoxText
        // writes it in every case.
        bool more = !c.more;
        EXPECT_EQ(plat::WrapBoxText(c.text, 20, TenPerCharacter, c.maxLines, &more), c.lines);
        EXPECT_EQ(more, c.more);
    }
}

// A text cut to the lines that fit: its last line shown ends with the mark and fits.
TEST(BoxWindowTest, TheLastLineOfACutTextEndsWithTheMarkAndFits) {
    struct Case {
        const char* why;
        std::string text;
        int maxWidth;
        size_t maxLines;
        std::vector<std::string> lines;
    };
    // Traced: "abcdefgh" fills width 80 and the mark " ..." measures 40, so characters are dropped
    // down to "abcd" (40 + 40 = 80). In "abcd ef" at width 40 the mark alone takes the whole
    // width, so no character stays.
    const Case kCases[] = {
            {"the mark after the last line where it fits", "one two three four five", 90, 2, {"one two", "three ..."}},
            {"characters make room for it", "abcdefgh ijk", 80, 1, {"abcd ..."}},
            {"the spaces before it go with them", "abcd efgh ijk", 90, 1, {"abcd ..."}},
            {"never inside a character",
             "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 ab",
             60,
             1,
             {"\xC3\xA9\xC3\xA9 ..."}},
            {"the mark alone when no character fits beside it", "abcd ef", 40, 1, {" ..."}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        bool more = false;
        std::vector<std::string> lines = plat::WrapBoxText(c.text, c.maxWidth, TenPerCharacter, c.maxLines, &more);
        ASSERT_TRUE(more);
        // Only the last line kept takes the mark; the lines above it are already within the width.
        lines.back() = plat::CutBoxLine(lines.back(), " ...", c.maxWidth, TenPerCharacter);
        EXPECT_EQ(lines, c.lines);
        EXPECT_LE(TenPerCharacter(lines.back()), c.maxWidth);
    }
}

// Each character of a long line is measured once, and the mark once: the cut takes a time in
// proportion to the line (the helper takes texts of megabytes), also where the characters
// measure nothing.
TEST(BoxWindowTest, CuttingALineMeasuresEachCharacterOnce) {
    // At 0 every piece measures nothing, so the whole line and the mark fit: 64000 + 4 bytes. At 1
    // the mark's 4 leaves room for 49996 characters, 50000 bytes in all.
    for (const int perCharacter : {0, 1}) {
        SCOPED_TRACE(perCharacter);
        const std::string line(64000, 'x');
        size_t measured = 0;
        // measured adds up the bytes handed to the measure; the bound of the line plus the mark's
        // 4 bytes rules out measuring growing prefixes again and again.
        const std::string cut = plat::CutBoxLine(line, " ...", 50000, [&](const std::string& piece) {
            measured += piece.size();
            return perCharacter * static_cast<int>(piece.size());
        });
        EXPECT_LE(measured, line.size() + 4);
        EXPECT_EQ(cut.size(), perCharacter == 0 ? line.size() + 4 : size_t{50000});
    }
}

}  // namespace
