/*
 * Tests of the help pages: an INI text is read into pages of texts and pictures, each moved by its
 * page's offsets, and the reader can turn those pages. Each text's key is looked up in the shared
 * text table, and that text must pass the safety check. A bad line, an unsafe text or a number
 * that is too big goes to the debug output, which the tests capture and search. The fixture fills
 * the text table before each test and destroys it after. The helper below builds the INI input
 * that the reading methods take.
 */
#include "game/shell/screens/HelpPages.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/util/IniFile.h"
#include "game/shell/DataNumbers.h"
#include "game/shell/TextTable.h"
#include "platform/DebugOutput.h"

namespace {

// The test text is written with LF line ends and turned into CRLF before parsing. The name given
// here is the file name that the log messages quote, "in File 'data/help.txt'".
IniFile_t Ini(const std::string& lfText) {
    std::string text;
    for (char c : lfText) {
        if (c == '\n') {
            text += "\r\n";
        } else {
            text += c;
        }
    }
    IniFile_t file;
    file.Parse(text.data(), text.size(), true, "data/help.txt");
    return file;
}

class HelpPagesTest : public ::testing::Test {
protected:
    // Destroying the table first means each test starts with exactly three keys. Hello has one %s
    // and is safe, Bad has %d and is unsafe, and Plain has only %%.
    void SetUp() override {
        TextTable_t::Destroy();
        TextTable_t::Instance()->Load(Ini("[Help]\nHello=Hello %s\nBad=100%d done\nPlain=50%% off\n"));
    }
    void TearDown() override { TextTable_t::Destroy(); }
};

// The page offsets are added to every item. Text0 lands at 10+100=110 and 20-5=15, and Image0 at
// 5+100=105 and 6-5=1. The six-digit colour FF0000 comes out opaque red, while 0x80112233 carries
// its own alpha of 0x80.
TEST_F(HelpPagesTest, ReadsPagesShiftedByTheirOffsets) {
    HelpPages_t pages;
    pages.Load(
            Ini("[Main]\nPagesCount=2\n"
                "[Page0]\nDX=100\nDY=-5\n"
                "Text0=10,20,300,40,Hello,FF0000,0\n"
                "Text1=1,2,3,4,Plain,0x80112233,1,NO_SUCH_FONT\n"
                "Image0=5,6,pictures/none,1;2;3;4\n"
                "[Page1]\nText0=0,0,10,10,Hello,0,-1\n"));
    ASSERT_EQ(pages.GetPageCount(), 2);
    const HelpPage_t& first = *pages.pages[0];
    ASSERT_EQ(first.texts.size(), 2u);
    EXPECT_EQ(first.texts[0].x, 110);
    EXPECT_EQ(first.texts[0].y, 15);
    EXPECT_EQ(first.texts[0].w, 300);
    EXPECT_EQ(first.texts[0].key, "Hello");
    EXPECT_EQ(first.texts[0].justification, 0);
    EXPECT_EQ(first.texts[0].colour, Velm::Color(255, 0, 0, 255));
    EXPECT_EQ(first.texts[1].colour, Velm::Color(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(first.texts[1].font, nullptr);  // not a font: the default font
    ASSERT_EQ(first.pictures.size(), 1u);
    EXPECT_FLOAT_EQ(first.pictures[0]->x, 105.0f);
    EXPECT_FLOAT_EQ(first.pictures[0]->y, 1.0f);
    EXPECT_EQ(first.pictures[0]->srcRect, Velm::Rect(1, 2, 3, 4));
    EXPECT_EQ(first.pictures[0]->image, nullptr);  // missing file: drawn as nothing
    EXPECT_EQ(pages.pages[1]->texts.size(), 1u);
}

// PagesCount alone makes three empty pages, even with no page sections. NextPage on the last page
// still returns true and stays on page 2.
TEST_F(HelpPagesTest, TurningPages) {
    HelpPages_t pages;
    pages.Load(Ini("[Main]\nPagesCount=3\n"));
    EXPECT_EQ(pages.page, 0);
    EXPECT_FALSE(pages.HasPrevious());
    EXPECT_TRUE(pages.NextPage());
    EXPECT_TRUE(pages.NextPage());
    EXPECT_EQ(pages.page, 2);
    EXPECT_TRUE(pages.NextPage());  // stays on the last page
    EXPECT_EQ(pages.page, 2);
    EXPECT_TRUE(pages.HasPrevious());
    EXPECT_TRUE(pages.PrevPage());
    EXPECT_EQ(pages.page, 1);
}

// Without a file there are no pages, NextPage is false, and Draw does nothing even with a null
// target. The log names the path that was missing.
TEST_F(HelpPagesTest, MissingFileGivesNoPages) {
    plat::CapturedDebugOutput log;
    HelpPages_t pages;
    pages.Load("no/such/help.txt");
    EXPECT_EQ(pages.GetPageCount(), 0);
    EXPECT_FALSE(pages.NextPage());
    pages.Draw(nullptr);  // nothing to draw
    EXPECT_NE(log.Text().find("no/such/help.txt"), std::string::npos);
}

// Text0 has only four fields and is skipped. Text1 is kept, but the log reports that its key Bad
// maps to an unsafe text. Image0 has just two fields, so it makes no picture.
TEST_F(HelpPagesTest, BadLinesAndUnsafeTextsAreReported) {
    plat::CapturedDebugOutput log;
    HelpPages_t pages;
    pages.Load(
            Ini("[Main]\nPagesCount=1\n[Page0]\n"
                "Text0=1,2,3,Hello\n"
                "Text1=1,2,3,4,Bad,0,0\n"
                "Image0=1,2\n"));
    ASSERT_EQ(pages.GetPageCount(), 1);
    EXPECT_EQ(pages.pages[0]->texts.size(), 1u);  // the short line is skipped
    EXPECT_TRUE(pages.pages[0]->pictures.empty());
    const std::string text = log.Text();
    EXPECT_NE(text.find("too few fields in Page0 Text0"), std::string::npos) << text;
    EXPECT_NE(text.find("text 'Bad'"), std::string::npos) << text;
    EXPECT_NE(text.find("in File 'data/help.txt'"), std::string::npos) << text;
}

// DX and the text's x are each held to kMaxCoordinate before they are added, giving 2*most. The
// same happens with DY and y on the negative side, giving -2*most. A width of 99999999999 is held
// to most.
TEST_F(HelpPagesTest, HugeNumbersAreHeldWithinBounds) {
    plat::CapturedDebugOutput log;
    HelpPages_t pages;
    pages.Load(
            Ini("[Main]\nPagesCount=2000000000\n"
                "[Page0]\nDX=2147483647\nDY=-99999999999\n"
                "Text0=2147483647,-2147483648,99999999999,4,Hello,0,0\n"
                "Image0=2147483647,5,pictures/none,1;0;2147483647;1\n"
                "Image1=0,0,pictures/none,1;0;4294967196;1\n"
                "Text1=0,0,10,10,Hello,1FFFFFFFF,0\n"));
    // The page count is bounded before anything is allocated.
    EXPECT_EQ(pages.GetPageCount(), DataNumbers::kMaxPages);
    EXPECT_NE(log.Text().find("PagesCount"), std::string::npos) << log.Text();
    const HelpPage_t& first = *pages.pages[0];
    const int most = DataNumbers::kMaxCoordinate;
    ASSERT_EQ(first.texts.size(), 2u);
    EXPECT_EQ(first.texts[0].x, 2 * most);  // the text's x plus the page's DX, both held
    EXPECT_EQ(first.texts[0].y, -2 * most);
    EXPECT_EQ(first.texts[0].w, most);
    ASSERT_EQ(first.pictures.size(), 2u);
    EXPECT_FLOAT_EQ(first.pictures[0]->x, static_cast<float>(2 * most));
    // The picture's source rectangle is kept: the drawing layer leaves out what lies beyond the picture.
    EXPECT_EQ(first.pictures[0]->srcRect, Velm::Rect(1, 0, 2147483647, 1));
    // A source rectangle with a number beyond the int range is refused, with file, page and
    // key, and the whole picture is drawn; a colour beyond 32 bits is no colour (0).
    EXPECT_EQ(first.pictures[1]->srcRect, Velm::Rect());
    EXPECT_NE(log.Text().find("source rect '1;0;4294967196;1' is not four numbers x;y;w;h within the int range in "
                              "Page0 Image1 in File 'data/help.txt'"),
              std::string::npos)
            << log.Text();
    EXPECT_EQ(first.texts[1].colour, Velm::Color(0));
}

// A safe text holds at most one plain %s, plus any number of %%. Any other conversion, a width or
// flag, a second %s, or a lone trailing % makes the text unsafe.
TEST(HelpTextTest, WhatAHelpTextMayHold) {
    struct Case {
        const char* text;
        bool safe;
    };
    const Case cases[] = {
            {"plain", true}, {"Hi %s!", true}, {"100%% sure, %s", true}, {"%s and %s", false},
            {"%d", false},   {"%n", false},    {"ends with %", false},   {"%-20s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HelpPages_t::IsSafeHelpText(c.text), c.safe);
    }
}

}  // namespace

namespace {

// The name goes in as it is, so the %s inside "a%sb" is not expanded, and %% becomes %. An unsafe
// text, or one ending in a lone %, is returned unchanged.
TEST(HelpTextTest, TheNameIsPutInWithoutAFormatCall) {
    struct Case {
        const char* text;
        const char* name;
        const char* shown;
    };
    const Case cases[] = {
            {"Hi %s!", "Ann", "Hi Ann!"},
            {"Hi %s!", "", "Hi !"},  // no current player
            {"100%% for %s", "a%sb", "100% for a%sb"},
            {"%s%n%s", "Ann", "%s%n%s"},  // not safe: as written
            {"trailing %", "Ann", "trailing %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HelpPages_t::FormatHelpText(c.text, c.name), c.shown);
    }
}

}  // namespace
