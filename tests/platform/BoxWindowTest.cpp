#include "platform/BoxWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten pixels a character (a UTF-8 sequence is one).
int TenPerCharacter(const std::string& text) {
    int count = 0;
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
    const Case kCases[] = {
            {"a line that fits stays whole", "short words", 110, {"short words"}},
            {"the text's own line ends stay, empty lines too", "a\n\nb", 10, {"a", "", "b"}},
            {"at the last space that fits", "one two three four", 90, {"one two", "three", "four"}},
            {"a space just where the line is full goes", "abcd efgh", 40, {"abcd", "efgh"}},
            {"a word longer than a line is cut at a character", "abcdefghij xy", 40, {"abcd", "efgh", "ij", "xy"}},
            {"never inside a character", "\xC3\xA9\xC3\xA9\xC3\xA9", 20, {"\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
            {"one character a line at least", "abc", 5, {"a", "b", "c"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(plat::WrapBoxText(c.text, c.maxWidth, TenPerCharacter), c.lines);
    }
}

}  // namespace
