/*
 * Checks how UI element sections and the shared style registry turn text keys into widget state:
 * check-box pictures and their rects, colours, fonts and link ids, plus how bad or out-of-range
 * values are handled and how sizes are clamped. Each test feeds INI-style text through the
 * fixture, either into the singleton UiStyleRegistry_t via LoadStyles or into a fresh
 * UiDescription_t via BuildOne, then inspects the single widget that results. An element finds its
 * style through its Description key, so styles must be loaded before the element that names them
 * is built. Where a test expects a report, it captures debug output and searches it for the file,
 * section and key.
 */
#include <gtest/gtest.h>

#include "game/shell/ResourceIds.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UiStyleApply.h"
#include "game/shell/ui/UiStyleRegistry.h"
#include "game/shell/ui/VornWidgets.h"
#include "platform/DebugOutput.h"
#include "tests/game/shell/ui/UiTestSupport.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/ListWidget.h"

namespace UiTest {
namespace {

using Velm::Color;
using Velm::Rect;

// Holds the environment whose host serves the fake pictures and fonts, the recording screen that
// receives built widgets, and the current description, which owns those widgets until the next
// BuildOne.
class UiStyleTest : public ::testing::Test {
protected:
    void LoadStyles(const std::string& text) {
        const std::string crlf = Crlf(text);
        // Parses under the name "ui/interf.txt", and every style report then carries that name,
        // which is what BadStylesAreReportedAndSkipped searches for.
        Velm::UiStyleRegistry_t::Instance().Parse(crlf.data(), crlf.size(), "ui/interf.txt");
    }
    // Builds one element section into the screen and returns its widget.
    Velm::Widget* BuildOne(const std::string& section) {
        const std::string text = Crlf(section);
        ui.reset();  // the old description takes every child of the screen with it
        // Element reports carry "ui/test.txt", so a report can be told apart from one raised while
        // loading styles.
        ui.reset(new Velm::UiDescription_t(text.data(), text.size(), "ui/test.txt", &screen));
        // Returns the widget under the first key of the description's widget map, or null when the
        // element was skipped; each section here defines a single element, so that widget is the
        // one built.
        return ui->GetWidgets().empty() ? nullptr : ui->GetWidgets().begin()->second;
    }

    UiEnvironment env;
    RecordingScreen screen;
    std::unique_ptr<Velm::UiDescription_t> ui;
};

TEST_F(UiStyleTest, CheckBoxPictureHalves) {
    // The fake host serves pictures by name as width, height and fill. 40x20 splits into two 20x20
    // halves, and the odd width 41 still gives 20-wide halves.
    env.host.mPictures["pic/box40"] = {40, 20, 0xFFFFFFFFu};
    env.host.mPictures["pic/box41"] = {41, 18, 0xFFFFFFFFu};
    const struct {
        const char* keys;
        Rect unchecked;
        Rect checked;
    } rows[] = {
            {"Image=pic/box40", {0, 0, 20, 20}, {20, 0, 20, 20}},
            {"Image=pic/box41", {0, 0, 20, 18}, {20, 0, 20, 18}},
            {"Image=pic/box40\nUncheckedRect=1,2,3,4\nCheckedRect=5,6,7,8", {1, 2, 3, 4}, {5, 6, 7, 8}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.keys);
        auto* box = dynamic_cast<Velm::VornCheckbox*>(BuildOne(std::string("[Box]\nType=CheckBox\n") + row.keys));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->mUncheckedRect, row.unchecked);
        EXPECT_EQ(box->mCheckedRect, row.checked);
        // Both states draw from the same picture; only the rects differ.
        EXPECT_EQ(box->mUncheckedImage, box->mCheckedImage);
        EXPECT_EQ(box->GetOwnedImageCount(), 1);  // loaded from a file: the box owns it
    }
    // Without "Image" the bound check-box picture is the fallback.
    std::unique_ptr<Velm::MemoryImage> bound = SolidImage(10, 4, 0xFF000000u);
    // The bound picture is 10x4, so each half is 5x4 and the checked half starts at x 5.
    Velm::IMAGE_CHECKBOX = bound.get();
    auto* box = dynamic_cast<Velm::VornCheckbox*>(BuildOne("[Box]\nType=CheckBox\n"));
    EXPECT_EQ(box->mUncheckedImage, bound.get());
    EXPECT_EQ(box->mCheckedRect, Rect(5, 0, 5, 4));
    // Count 0: the bound picture is borrowed, not owned by the box.
    EXPECT_EQ(box->GetOwnedImageCount(), 0);
}

// Colours are 32-bit numbers, hexadecimal or decimal: a decimal one above the int range is
// the same pattern as in hexadecimal.
TEST_F(UiStyleTest, LabelColoursWithAndWithoutAlpha) {
    // Red has no alpha byte yet reads as opaque 255. Black has no Color key and gets opaque black
    // for both colours. 16777215 is 0xFFFFFF and reads as opaque white. 2164195328 is 0x80FF0000,
    // red at alpha 128, the same as HalfRed's hexadecimal Color.
    LoadStyles(
            "[Red]\nType=Link\nColor=0xFF0000\n"
            "[Black]\nType=Link\n"
            "[HalfRed]\nType=Link\nColor=0x80FF0000\nOverColor=16777215\n"
            "[White]\nType=Link\nColor=4294967295\nOverColor=2164195328\n");
    const struct {
        const char* style;
        Color color;
        Color over;
    } rows[] = {
            {"Red", Color(255, 0, 0, 255), Color(0, 0, 0, 255)},
            {"Black", Color(0, 0, 0, 255), Color(0, 0, 0, 255)},
            {"HalfRed", Color(255, 0, 0, 128), Color(255, 255, 255, 255)},
            {"White", Color(255, 255, 255, 255), Color(255, 0, 0, 128)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.style);
        // The element reaches the loaded style through its Description key, so these colours come
        // from the registry, not from the element's own section.
        auto* link = dynamic_cast<Velm::HyperlinkWidget*>(
                BuildOne(std::string("[L]\nType=Link\nID=9\nDescription=") + row.style + "\n"));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->mColor, row.color);
        EXPECT_EQ(link->mOverColor, row.over);
    }
    // The colours of a list box element are read alike.
    auto* list = dynamic_cast<Velm::ListWidget*>(
            BuildOne("[List]\nType=ListBox\nID=1\nPosition=0,0,10,10\nCOLOR_TEXT=4294967295\n"));
    ASSERT_NE(list, nullptr);
    // Here the colour key sits in the element's own section, not in a style.
    EXPECT_EQ(list->GetColor(Velm::ListWidget::COLOR_TEXT), Color(255, 255, 255, 255));
}

TEST_F(UiStyleTest, LinkWithoutFingerReportsIdMinusOne) {
    const struct {
        const char* finger;
        int id;
        bool hand;
    } rows[] = {{"DoFinger=0", -1, false}, {"", -1, false}, {"DoFinger=1", 9, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.finger);
        auto* link = dynamic_cast<Velm::HyperlinkWidget*>(
                BuildOne(std::string("[L]\nType=Link\nID=9\n") + row.finger + "\n"));
        EXPECT_EQ(link->mId, row.id);
        EXPECT_EQ(link->mDoFinger, row.hand);
    }
}

TEST_F(UiStyleTest, FontResolutionFallsBack) {
    env.host.mFonts.push_back("fonts/Custom");
    PathFont boundBold("bound/bold");
    const struct {
        const char* section;
        bool bindBold;
        const char* font;
    } rows[] = {
            // A style without "Font", or one naming a font that is not a resource.
            {"[B]\nType=Button\n", false, "fonts/Tahoma14"},
            {"[B]\nType=Button\nFont=fonts/Custom\n", false, "fonts/Tahoma14"},
            // A bound font resource is duplicated into the control.
            {"[B]\nType=Button\nFont=FONT_DEFAULTBOLD\n", true, "bound/bold"},
            // Named before its group is bound: the fallback, not a null font.
            {"[B]\nType=Button\nFont=FONT_DEFAULTBOLD\n", false, "fonts/Tahoma14"},
            {"[L]\nType=Link\nFont=FONT_DEFAULTBOLD\n", false, "fonts/Tahoma14"},
            // A resource name that is not a font.
            {"[L]\nType=Link\nFont=IMAGE_OVER\n", false, "fonts/Tahoma14"},
            // List boxes also take a font file, falling back when it does not load.
            {"[Lb]\nType=ListBox\nFont=fonts/Custom\n", false, "fonts/Custom"},
            {"[Lb]\nType=ListBox\nFont=fonts/Nope\n", false, "fonts/Tahoma14"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.section);
        // Binds or clears the FONT_DEFAULTBOLD resource per row, so the same section is checked
        // both with its group bound and without it.
        Velm::FONT_DEFAULTBOLD = row.bindBold ? &boundBold : nullptr;
        Velm::Widget* w = BuildOne(row.section);
        ASSERT_NE(w, nullptr);
        Velm::Font* font = nullptr;
        // Takes the font from whichever of the two widget kinds the section built.
        if (auto* button = dynamic_cast<Velm::ButtonWidget*>(w)) font = button->mFont;
        if (auto* list = dynamic_cast<Velm::ListWidget*>(w)) font = list->mFont;
        EXPECT_EQ(FontPath(font), row.font);
        EXPECT_NE(font, &boundBold);  // the control never holds the resource itself
    }
    // Clears the global so no later test sees a pointer to the local boundBold.
    Velm::FONT_DEFAULTBOLD = nullptr;
}

TEST_F(UiStyleTest, SameNameInAnyCaseIsOneStyle) {
    // "Big" and "big" differ only in case. The second section replaces the first one's values but
    // keeps the first one's name.
    LoadStyles("[Big]\nType=Link\nColor=0x010203\n[big]\nType=Link\nColor=0x040506\n");
    Velm::UiStyleRegistry_t& registry = Velm::UiStyleRegistry_t::Instance();
    EXPECT_EQ(registry.GetCount(), 1);
    ASSERT_NE(registry.FindStyle("Big"), nullptr);
    EXPECT_EQ(registry.FindStyle("big"), nullptr);  // the registry itself is case-sensitive
    // The surviving style carries the later section's colour.
    EXPECT_EQ(registry.FindStyle("Big")->color, 0x040506);
}

TEST_F(UiStyleTest, DialogButtonPictures) {
    std::unique_ptr<Velm::MemoryImage> over = SolidImage(2, 2, 0xFFFFFFFFu);
    // Binds the IMAGE_OVER resource so the style's OverImage key can resolve it.
    Velm::IMAGE_OVER = over.get();
    // An empty Image value leaves no button picture rather than failing the style.
    LoadStyles("[Plain]\nType=DialogButton\nImage=\nOverImage=IMAGE_OVER\nNormalRect=0,0,10,5\n");
    // The element has no picture keys of its own; everything comes from the style Plain.
    auto* button = dynamic_cast<Velm::VornDialogButton*>(BuildOne("[B]\nType=DialogButton\nDescription=Plain\n"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->mButtonImage, nullptr);
    EXPECT_EQ(button->mOverImage, over.get());
    EXPECT_EQ(button->mNormalRect, Rect(0, 0, 10, 5));
}

TEST_F(UiStyleTest, BadStylesAreReportedAndSkipped) {
    std::string log;
    {
        // Captures debug output only within this block; the text is copied out before the capture
        // ends.
        plat::CapturedDebugOutput captured;
        // Spinner is not a known Type and "red" is not a number, so those two styles are dropped.
        // NoPicture still registers, because its resource is only resolved when an element uses
        // it.
        LoadStyles(
                "[Odd]\nType=Spinner\n"
                "[BadColour]\nType=Link\nColor=red\n"
                "[NoPicture]\nType=Button\nImage=IMAGE_DIALOG_BUTTON\n"
                "[Good]\nType=Slider\n");
        // A picture resource whose group is not bound yet: no picture, a message.
        Velm::Widget* w = BuildOne("[B]\nType=Button\nDescription=NoPicture\n");
        EXPECT_EQ(dynamic_cast<Velm::ButtonWidget*>(w)->mButtonImage, nullptr);
        // A style the registry lacks leaves the framework's look.
        w = BuildOne("[B]\nType=Button\nID=3\nDescription=Missing\n");
        ASSERT_NE(w, nullptr);
        // With no style found, nothing sets a font, so it stays null.
        EXPECT_EQ(dynamic_cast<Velm::ButtonWidget*>(w)->mFont, nullptr);
        log = captured.Text();
    }
    Velm::UiStyleRegistry_t& registry = Velm::UiStyleRegistry_t::Instance();
    EXPECT_EQ(registry.FindStyle("Odd"), nullptr);
    EXPECT_EQ(registry.FindStyle("BadColour"), nullptr);
    EXPECT_NE(registry.FindStyle("NoPicture"), nullptr);
    EXPECT_NE(registry.FindStyle("Good"), nullptr);
    // Style reports name interf.txt and the section; element reports name test.txt.
    EXPECT_NE(log.find("ui/interf.txt [Odd] key \"Type\" = \"Spinner\""), std::string::npos) << log;
    EXPECT_NE(log.find("ui/interf.txt [BadColour] key \"Color\" = \"red\": not a number"), std::string::npos) << log;
    EXPECT_NE(log.find("ui/test.txt [B]: resource \"IMAGE_DIALOG_BUTTON\" is not a loaded picture"), std::string::npos)
            << log;
    EXPECT_NE(log.find("ui/test.txt [B] key \"Description\" = \"Missing\""), std::string::npos) << log;
}

TEST_F(UiStyleTest, NumbersOutOfRangeOrMalformedSkipTheElement) {
    struct Case {
        const char* keys;
        const char* reported;  // the key and value named in the report
    };
    // 4294967196 is 2^32 - 100, which would read as -100 if wrapped to 32 bits; it is reported,
    // not wrapped. Values that fit an int can still be out of range for a key, such as ID
    // 2147483647 on a list box, or Position values of 2000000000 and -70000.
    const Case kCases[] = {
            {"Type=ListBox\nID=2147483647\nPosition=0,0,10,10\n", "key \"ID\" = \"2147483647\": out of range"},
            {"Type=Button\nID=-2\n", "key \"ID\" = \"-2\": out of range"},
            {"Type=Button\nID=99999999999\n", "key \"ID\" = \"99999999999\": out of range"},
            {"Type=Button\nID=4294967196\n", "key \"ID\" = \"4294967196\": out of range"},
            {"Type=Button\nPosition=0,0,4294967196,10\n",
             "key \"Position\" = \"0,0,4294967196,10\": a number out of range"},
            {"Type=Button\nID=0x\n", "key \"ID\" = \"0x\": not a number"},
            {"Type=Button\nID=-\n", "key \"ID\" = \"-\": not a number"},
            {"Type=Button\nID=12junk\n", "key \"ID\" = \"12junk\": not a number"},
            {"Type=Button\nPosition=99999999999,0,10,10\n", "key \"Position\" = \"99999999999,0,10,10\""},
            {"Type=Button\nPosition=1,2,3,4junk\n", "key \"Position\" = \"1,2,3,4junk\""},
            {"Type=Button\nPosition=1,2,3,4,5\n", "key \"Position\" = \"1,2,3,4,5\""},
            {"Type=ListBox\nID=1\nPosition=2000000000,0,10,10\n", "key \"Position\" = \"2000000000,0,10,10\""},
            {"Type=Button\nPosition=0,-70000,10,10\n", "key \"Position\" = \"0,-70000,10,10\""},
            {"Type=Link\nUnderLine=0x\n", "key \"UnderLine\" = \"0x\": not a number"},
            {"Type=Link\nShadowX=5000\n", "key \"ShadowX\" = \"5000\": out of range"},
            {"Type=Point\nX=-\n", "key \"X\" = \"-\": not a number"},
            {"Type=Point\nY=100000\n", "key \"Y\" = \"100000\": out of range"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.keys);
        std::string log;
        {
            plat::CapturedDebugOutput captured;
            // A bad number must stop the element from producing any widget.
            EXPECT_EQ(BuildOne(std::string("[E]\n") + c.keys), nullptr);
            log = captured.Text();
        }
        // The skipped element must not be registered as a point either.
        EXPECT_EQ(ui->FindPoint("E"), nullptr);
        EXPECT_NE(log.find(std::string("ui/test.txt [E] ") + c.reported), std::string::npos) << log;
        // Besides the report naming the key, each case must log that the element was skipped.
        EXPECT_NE(log.find("ui/test.txt [E]: element skipped"), std::string::npos) << log;
    }
}

TEST_F(UiStyleTest, SizesAreClampedToTheScreen) {
    // Width 5000 and height 900000 clamp to 1024 and 768, and the negative x is kept. Underline
    // size 20000000 clamps to 768, and the negative shadow offset -3 stays as it is.
    auto* label = dynamic_cast<Velm::HyperlinkWidget*>(
            BuildOne("[L]\nType=Link\nPosition=-10,20,5000,900000\nUnderLine=20000000\nShadowY=-3\n"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetRect(), Rect(-10, 20, 1024, 768));
    EXPECT_EQ(label->mUnderlineSize, 768);
    EXPECT_EQ(label->mShadowOffsetY, -3);
    // A hexadecimal ID of 0x7FFFF is accepted, and the negative width -5 clamps to 0.
    Velm::Widget* button = BuildOne("[B]\nType=Button\nID=0x7FFFF\nPosition=0,0,-5,7\n");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRect(), Rect(0, 0, 0, 7));
    // Colours take all 32 bits in hex.
    auto* coloured = dynamic_cast<Velm::HyperlinkWidget*>(BuildOne("[C]\nType=Link\nColor=0xFFFFFFFF\n"));
    // Getting a widget shows 0xFFFFFFFF was not reported out of range, as the too-large ID values
    // were.
    ASSERT_NE(coloured, nullptr);
}

TEST_F(UiStyleTest, MissingStyleFileRegistersNothing) {
    // Load reports false for an absent file, and the registry stays empty.
    EXPECT_FALSE(Velm::UiStyleRegistry_t::Instance().Load("ui/no-such-interf.txt"));
    EXPECT_EQ(Velm::UiStyleRegistry_t::Instance().GetCount(), 0);
}

}  // namespace
}  // namespace UiTest
