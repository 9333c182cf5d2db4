/*
 * Tests sprite-sheet loading and the frame animations built on it. Sheet files are read into
 * rectangle lists, with grid expansion and range limits, and cached by path. Image-attribute words
 * are parsed from text. AnimObject2 is checked for frame timing, scale, angle, colour and position
 * interpolation and for drawing. The fixture writes each animation as an INI file in a temporary
 * directory, paired with a sheet section of 32 x 32 frames, and loads it. The hooks object hands
 * out images by name and records sheet registrations. Tests that lend an image to the hooks or to
 * a sheet take it back before the image is freed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>

#include "engine/anim/AnimObject2.h"
#include "engine/anim/SpriteSheet.h"
#include "engine/util/IniFile.h"
#include "graphics/Graphics.h"
#include "platform/CrtRand.h"
#include "tests/engine/anim/AnimTestSupport.h"
#include "tests/platform/TempDir.h"

using animtest::WriteIni;

namespace {

class SpriteTest : public ::testing::Test {
protected:
    // Sheets stay in a cache keyed by file path and may hold pointers to this test's images, so
    // each test starts with an empty cache.
    void TearDown() override { ClearSpriteSheetCache(); }

    // An animation read from "Main" keys plus a sheet section "Sheet" of 32 x 32 frames.
    std::unique_ptr<AnimObject2> Anim(const std::vector<std::string>& mainKeys) {
        // Sprite=Sheet names the sheet section, and the caller's keys are inserted next so they
        // fall inside Main.
        std::vector<std::string> lines = {"[Main]", "Sprite=Sheet"};
        lines.insert(lines.end(), mainKeys.begin(), mainKeys.end());
        // ColCount=8 with one row expands the first rectangle into eight frames at x = 0, 32, ...,
        // 224, so frame 2 is the rectangle at x = 64.
        lines.insert(lines.end(), {"[Sheet]", "ImageFile=images/sheet", "Rects=0,0,32,32", "ColCount=8", "RowCount=1"});
        // The counter gives each animation loaded by one test its own file name.
        const std::string path = dir / ("anim" + std::to_string(++files) + ".anim");
        WriteIni(path, lines);
        auto anim = std::make_unique<AnimObject2>();
        anim->LoadFile(path);
        return anim;
    }

    velmtest::TempDir dir;
    // resources maps image names to the images the loader looks up; registered lists the sheet
    // registrations in order.
    animtest::ScopedHooks hooks;
    int files = 0;
};

TEST_F(SpriteTest, GridExpandsTheFirstRectangleRowByRow) {
    const std::string spr = dir / "grid.spr";
    // The first rectangle is stepped by its own width across four columns, then by its height down
    // two rows. ActiveRect=5 picks the second row, second column: (32, 32).
    WriteIni(spr, {"[Main]", "ImageFile=images/grid", "Rects=0,0,32,32", "ColCount=4", "RowCount=2", "ActiveRect=5"});
    SpriteSheet_t sheet;
    ASSERT_TRUE(sheet.LoadFile(spr));
    const Velm::Rect expected[] = {{0, 0, 32, 32},  {32, 0, 32, 32},  {64, 0, 32, 32},  {96, 0, 32, 32},
                                   {0, 32, 32, 32}, {32, 32, 32, 32}, {64, 32, 32, 32}, {96, 32, 32, 32}};
    ASSERT_EQ(sheet.rects.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sheet.rects[i], expected[i]);
    }
    EXPECT_EQ(sheet.currentRect, expected[5]);
    EXPECT_EQ(sheet.imageFile, "images/grid");
}

TEST_F(SpriteTest, BrokenSheetKeysLeaveWhatCanBeRead) {
    IniFile_t ini;
    // Rects items are separated by semicolons. ColCount is given without RowCount and ActiveRect=9
    // exceeds the two rectangles kept.
    const std::string text = "[Main]\r\nRects=1,2,3,4;5,6;0,0,4294967196,10;7,8,9,10\r\nColCount=3\r\nActiveRect=9\r\n";
    ini.Parse(text.data(), text.size(), true);
    SpriteSheet_t sheet;
    // Loading still reports success when some items are dropped.
    EXPECT_TRUE(sheet.LoadFromSection(ini.GetSection("Main")));
    // The two-number item and the one with a number beyond the int range are left out; no
    // rows means no grid; the index is out of range.
    ASSERT_EQ(sheet.rects.size(), 2u);
    EXPECT_EQ(sheet.rects[1], Velm::Rect(7, 8, 9, 10));
    EXPECT_EQ(sheet.currentRect, Velm::Rect());
}

// An eight-line animation file whose sheet grid steps by numbers near the ends of the int
// range overflowed as the game laid the grid out (no defined result): the rectangle numbers
// are held within +-kMaxRectValue as they are read, where every cell of the largest grid still
// lies within the int range. Each animation is played and drawn both ways.
TEST_F(SpriteTest, GridsOfTheLargestRectanglesStayWithinTheIntRange) {
    constexpr int kMax = SpriteSheet_t::kMaxRectValue;
    struct Case {
        const char* why;
        const char* rects;
        const char* columns;
        const char* rows;
        Velm::Rect first, last;
    };
    // Limits are applied before the grid is laid out, and the grid then steps by the limited width
    // and height. In the square case the last cell is column 255, row 255: x = kMax + 255 * kMax =
    // 256 * kMax and y = -kMax + 255 * -kMax = -256 * kMax.
    const Case cases[] = {
            {"a row of the largest int", "Rects=0,0,2147483647,2147483647", "ColCount=65536", "RowCount=1",
             Velm::Rect(0, 0, kMax, kMax), Velm::Rect(65535 * kMax, 0, kMax, kMax)},
            {"a column of the smallest int", "Rects=-2147483648,-2147483648,-2147483648,-2147483648", "ColCount=1",
             "RowCount=65536", Velm::Rect(-kMax, -kMax, -kMax, -kMax), Velm::Rect(-kMax, -65536 * kMax, -kMax, -kMax)},
            {"a square of both", "Rects=2147483647,-2147483648,2147483647,-2147483648", "ColCount=256", "RowCount=256",
             Velm::Rect(kMax, -kMax, kMax, -kMax), Velm::Rect(256 * kMax, -256 * kMax, kMax, -kMax)},
    };
    std::unique_ptr<Velm::MemoryImage> image(animtest::MakeImage(64, 64));
    hooks.resources["images/huge"] = image.get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string path = dir / ("huge" + std::to_string(++files) + ".anim");
        // The frame list reaches both the first and the last of the 65536 cells.
        WriteIni(path, {"[Main]", "Sprite=Sheet", "Frames=0,65535,1", "[Sheet]", "ImageFile=images/huge", c.rects,
                        c.columns, c.rows});
        AnimObject2 anim;
        anim.LoadFile(path);
        ASSERT_NE(anim.sheet, nullptr);
        // Each case expands to 65536 cells: 65536 x 1, 1 x 65536 and 256 x 256.
        ASSERT_EQ(anim.sheet->rects.size(), 65536u);
        EXPECT_EQ(anim.sheet->rects.front(), c.first);
        EXPECT_EQ(anim.sheet->rects.back(), c.last);
        anim.Start();
        animtest::RecordingImage dest;
        Velm::Graphics g(&dest);
        // There is nothing to compare here. Drawing both ways and updating over three ticks runs
        // the placement arithmetic on the extreme cells.
        for (int tick = 0; tick < 3; ++tick) {
            anim.Draw(&g);
            anim.DrawTransformed(&g);
            anim.Update();
        }
    }
    // The image is freed when the loop's scope ends, so its name is removed first.
    hooks.resources.erase("images/huge");
}

TEST_F(SpriteTest, MissingSheetFileIsNullAndNotCached) {
    // A failed load leaves nothing in the cache. The second call, made once the file exists,
    // therefore reads it instead of returning a stored failure.
    EXPECT_EQ(GetSpriteSheet(dir / "missing.spr", true, true), nullptr);
    WriteIni(dir / "missing.spr", {"[Main]", "ImageFile=x", "Rects=0,0,1,1"});
    EXPECT_NE(GetSpriteSheet(dir / "missing.spr", true, true), nullptr);  // tried again
}

TEST(SpriteAttributesTest, WordsAnywhereInTheText) {
    struct Case {
        const char* text;
        bool is3D;
        bool palletize, a4, dd, discard, a8, minSub, noAlpha;
    };
    // Words are matched as substrings anywhere and may be separated by spaces or commas.
    // Palletizing is on unless "nopal" appears. "nobits" discards bits in 3D, while "nobits3d"
    // also works in 2D.
    const Case cases[] = {
            {"", false, true, false, false, false, false, false, false},
            {"nopal", false, false, false, false, false, false, false, false},
            {"a4r4g4b4 ddsurface", false, true, true, true, false, false, false, false},
            {"nobits", true, true, false, false, true, false, false, false},
            {"nobits2d", true, true, false, false, true, false, false, false},  // contains "nobits"
            {"nobits3d", false, true, false, false, true, false, false, false},
            {"a8r8g8b8,minsubdivide,noalpha", false, true, false, false, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.is3D ? " (3D)" : " (2D)"));
        const SpriteImageAttributes_t a = ParseSpriteImageAttributes(c.text, c.is3D);
        EXPECT_EQ(a.palletize, c.palletize);
        EXPECT_EQ(a.a4r4g4b4, c.a4);
        EXPECT_EQ(a.ddSurface, c.dd);
        EXPECT_EQ(a.discardBits, c.discard);
        EXPECT_EQ(a.a8r8g8b8, c.a8);
        EXPECT_EQ(a.minSubdivide, c.minSub);
        EXPECT_EQ(a.noAlpha, c.noAlpha);
    }
}

TEST_F(SpriteTest, AnimationsOfOneSheetFileShareOneCachedSheet) {
    const std::string spr = dir / "shared.spr";
    WriteIni(spr,
             {"[Main]", "ImageFile=images/shared", "AlphaFile=images/shared_", "Attributes=nopal", "Rects=0,0,16,16"});
    std::unique_ptr<Velm::MemoryImage> image(animtest::MakeImage(16, 16));
    // A null resource makes the image lookup fail, so the sheet is created without an image.
    hooks.resources["images/shared"] = nullptr;
    AnimObject2 a, b;
    a.SetSpriteByName(spr);
    b.SetSpriteByName(spr);
    ASSERT_NE(a.sheet, nullptr);
    // Both animations get the one cached sheet for the same path.
    EXPECT_EQ(a.sheet, b.sheet);
    EXPECT_EQ(a.sheet->name, spr);
    // Registered when created, and again while its image is still missing.
    ASSERT_EQ(hooks.registered.size(), 2u);
    EXPECT_EQ(hooks.registered[0], "images/shared|images/shared_|nopal");
    EXPECT_EQ(a.sheet->image, nullptr);
    hooks.resources["images/shared"] = image.get();
    // Once the image can be found, resolving fills it in on sheets that were registered without
    // one.
    ResolveSpriteSheetImages();
    EXPECT_EQ(a.sheet->image, image.get());
    hooks.resources.erase("images/shared");
}

TEST_F(SpriteTest, FrameTimingEndsOrHoldsOnTheLastEntry) {
    struct Case {
        const char* why;
        const char* endKey;
        bool done, holding;
    };
    const Case cases[] = {
            {"NeverEnding=0 finishes", "NeverEnding=0", true, false},
            {"StayOnLast=1 holds", "StayOnLast=1", false, true},
    };
    // Five ticks per entry: the index after each of the 15 updates.
    const int expected[15] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto anim = Anim({"Frames=0,1,2", "FrameDelay=5", c.endKey});
        anim->Start();
        for (int i = 0; i < 15; ++i) {
            SCOPED_TRACE(i + 1);
            const bool finished = anim->Update();
            EXPECT_EQ(anim->frameIndex, expected[i]);
            // Update reports completion only on the update that ends the animation: the fifth one
            // on the last entry. With StayOnLast the last entry is held and completion is never
            // reported.
            EXPECT_EQ(finished, i == 14 && c.done);
        }
        EXPECT_EQ(anim->done, c.done);
        EXPECT_EQ(anim->holding, c.holding);
        EXPECT_EQ(anim->IsPlaying(), !c.done);
    }
}

TEST_F(SpriteTest, LoopingAnimationWrapsAndNothingPlaysBeforeStart) {
    auto anim = Anim({"Frames=4,5", "FrameDelay=1"});
    // Until Start the animation counts as done, and Update does not move the frame.
    EXPECT_TRUE(anim->done);
    EXPECT_TRUE(anim->IsStopped());
    anim->Update();
    EXPECT_EQ(anim->frameIndex, 0);
    anim->Start();
    // With no ending key the animation loops, so a delay of 1 alternates between the two entries.
    const int expected[] = {1, 0, 1, 0};
    for (int e : expected) {
        anim->Update();
        EXPECT_EQ(anim->frameIndex, e);
    }
    EXPECT_FALSE(anim->done);
}

TEST_F(SpriteTest, ListTablesArePaddedToTheFrameCount) {
    // Per-frame lists shorter than Frames are padded: missing delays become 0 and absent scales
    // 1.0.
    auto anim = Anim({"Frames=3,4", "FrameDelays=2"});
    ASSERT_EQ(anim->delays.size(), 2u);
    EXPECT_EQ(anim->delays[0], 2);
    EXPECT_EQ(anim->delays[1], 0);
    EXPECT_EQ(anim->scales, (std::vector<float>{1.0f, 1.0f}));
}

TEST_F(SpriteTest, FramesAndDelaysBeyondTheIntRangeReadAsZero) {
    // 4294967297 does not fit an int and reads as 0, while -2147483648 is kept as INT_MIN. The
    // third delay comes from padding.
    auto anim = Anim({"Frames=3,4294967297,-2147483648", "FrameDelays=4294967196,2147483647"});
    EXPECT_EQ(anim->frames, (std::vector<int>{3, 0, INT_MIN}));
    EXPECT_EQ(anim->delays, (std::vector<int>{0, INT_MAX, 0}));
    // Colours take 32-bit patterns, in decimal too; beyond 32 bits an item counts as 0.
    auto coloured = Anim({"Frames=0,1", "Colors=4278255360,4294967297"});
    EXPECT_EQ(coloured->colourTable[0], Velm::Color(0, 255, 0, 255));
    EXPECT_EQ(coloured->colourTable[1], Velm::Color(0, 0, 0, 255));
}

TEST_F(SpriteTest, ScaleBetweenTwoEntries) {
    // With delay 10, five updates lie halfway between the entries, so the scale is 1 + (2 - 1) * 5
    // / 10 = 1.5.
    auto anim = Anim({"Frames=0,1", "FrameDelay=10", "Scales=1,2"});
    anim->Start();
    for (int i = 0; i < 5; ++i) anim->Update();
    EXPECT_FLOAT_EQ(anim->scale, 1.5f);
}

TEST_F(SpriteTest, DeltaAngleStepsTheAngleTable) {
    auto anim = Anim({"Frames=0,1,2,3", "UseDeltaAngle=-1", "Angle=90"});
    // With four frames each entry turns 360 / 4 = 90 degrees from the one before. A negative spin
    // turns backwards from the starting Angle of 90.
    const float degrees[] = {90, 0, -90, -180};
    ASSERT_EQ(anim->angles.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(anim->angles[i], degrees[i] * 0.017453292f);
    EXPECT_EQ(anim->spin, -1);
}

// A spin of the smallest int had no size (its negation is beyond the int range, no defined
// result): the spin is held within +-kMaxSpin as it is read.
TEST_F(SpriteTest, SpinOfAnySizeIsHeldWithinReach) {
    struct Case {
        const char* why;
        const char* key;
        int spin;
    };
    const Case cases[] = {
            {"the smallest int", "UseDeltaAngle=-2147483648", -AnimObject2::kMaxSpin},
            {"the largest int", "UseDeltaAngle=2147483647", AnimObject2::kMaxSpin},
            {"one back", "UseDeltaAngle=-1", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto anim = Anim({"Frames=0,1", "FrameDelay=1", c.key});
        EXPECT_EQ(anim->spin, c.spin);
        anim->Start();
        // Start performs one transform rebuild and each of the three updates one more. For spin -1
        // the expected angle is 4 * 180 / -1 = -720.
        for (int i = 0; i < 3; ++i) anim->Update();
        // Four transform rebuilds of 360 / 2 frames / delay 1 / |spin| each, the spin's way.
        EXPECT_FLOAT_EQ(anim->angle, 4 * 180.0f / static_cast<float>(c.spin));
    }
}

// A position far beyond the screen (or not a number) was converted to int as the animation was
// drawn at whole pixels (no defined result): X and Y are held within +-kMaxPosition as they are
// read, a value that is not a number as 0.
TEST_F(SpriteTest, PositionsOfAnySizeAreHeldWithinReach) {
    constexpr float kMax = AnimObject2::kMaxPosition;
    struct Case {
        const char* why;
        const char* x;
        const char* y;
        float heldX, heldY;
    };
    const Case cases[] = {
            {"beyond a float either way", "X=1e300", "Y=-1e300", kMax, -kMax},
            {"beyond the int range", "X=-3e9", "Y=2147483648", -kMax, kMax},
            {"not numbers", "X=nan", "Y=-nan", 0, 0},
            {"on the screen", "X=100.5", "Y=-20", 100.5f, -20},
    };
    std::unique_ptr<Velm::MemoryImage> image(animtest::MakeImage(256, 32));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto anim = Anim({"Frames=0", c.x, c.y});
        EXPECT_EQ(anim->x, c.heldX);
        EXPECT_EQ(anim->y, c.heldY);
        ASSERT_NE(anim->sheet, nullptr);
        anim->sheet->image = image.get();
        anim->Start();
        // A destination that reaches every position held, placed about the origin.
        constexpr int kMiddle = static_cast<int>(kMax) + 32;
        animtest::RecordingImage dest;
        dest.width = 2 * kMiddle;
        dest.height = 2 * kMiddle;
        Velm::Graphics g(&dest);
        g.Translate(kMiddle, kMiddle);
        anim->Draw(&g);
        ASSERT_EQ(dest.blits.size(), 1u);
        // Centred: half the 32-pixel frame to the left and up.
        EXPECT_EQ(dest.blits[0].x, std::floor(c.heldX) - 16 + kMiddle);
        EXPECT_EQ(dest.blits[0].y, std::floor(c.heldY) - 16 + kMiddle);
        // The sheet is released from the image before the image is freed at the end of the
        // iteration.
        anim->sheet->image = nullptr;
    }
}

// A frame delay of 0 (the default) must not divide by zero in the interpolations.
TEST_F(SpriteTest, ZeroDelayKeepsScaleAndAngleFinite) {
    struct Case {
        const char* why;
        const char* key;
    };
    const Case cases[] = {
            {"Scales list", "Scales=1,2,3"},
            {"Angles list", "Angles=0,90,180"},
            {"spin", "UseDeltaAngle=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto anim = Anim({"Frames=0,1,2", c.key});
        anim->Start();
        for (int i = 0; i < 10; ++i) {
            anim->Update();
            // ASSERT stops at the first infinite or undefined value, so a single division by a
            // zero delay fails the case.
            ASSERT_TRUE(std::isfinite(anim->scale));
            ASSERT_TRUE(std::isfinite(anim->angle));
        }
    }
    auto spinning = Anim({"Frames=0,1", "UseDeltaAngle=1"});
    spinning->Start();  // every transform rebuild turns by 360 / 2 frames / max(delay 0, 1) / |spin|
    // A zero delay counts as 1: 360 / 2 / 1 / 1 = 180 degrees for each rebuild.
    EXPECT_FLOAT_EQ(spinning->angle, 180.0f);
    spinning->Update();
    EXPECT_FLOAT_EQ(spinning->angle, 360.0f);
}

// Expected colours go through the same HSL conversion the animation uses, so the comparisons are
// exact to the byte.
Velm::Color FromHsl(int h, int s, int l) { return Velm::Color(static_cast<int>(HslToRgb(h, s, l))); }

TEST_F(SpriteTest, ColourCycleMovesThroughHueSaturationAndLightness) {
    // Colours are read as AARRGGBB. The cycle runs from opaque red to half-transparent blue in 50
    // ticks and back again in the next 50.
    auto anim = Anim({"Frames=0", "FrameDelay=1000", "StartColor=FFFF0000", "EndColor=800000FF", "ColorDelay=100"});
    ASSERT_EQ(anim->colourTable.size(), 3u);
    struct Row {
        int age;
        Velm::Color colour;
    };
    // Red is hue 0, blue hue 170 (saturation 255, lightness 127 both): halfway is hue 85.
    // clang-format off
    const Row rows[] = {
            {25, Velm::Color(FromHsl(85, 255, 127).red, FromHsl(85, 255, 127).green, FromHsl(85, 255, 127).blue, 192)},
            {50, Velm::Color(FromHsl(170, 255, 127).red, FromHsl(170, 255, 127).green, FromHsl(170, 255, 127).blue, 128)},
            {75, Velm::Color(FromHsl(85, 255, 127).red, FromHsl(85, 255, 127).green, FromHsl(85, 255, 127).blue, 191)},
            {100, FromHsl(0, 255, 127)},  // red again, through the HSL round trip
    };
    // clang-format on
    anim->Start();
    int age = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.age);
        while (age < row.age) {
            anim->Update();
            ++age;
        }
        EXPECT_EQ(anim->currentColour, row.colour);
    }
    const Velm::Color blue = FromHsl(170, 255, 127);
    // Checks that hue 170 really comes out blue, so the expected values above are the colours the
    // names say.
    EXPECT_LE(blue.red + blue.green, 4);
    EXPECT_GE(blue.blue, 250);
}

// A period below 2 divided by zero; an odd period read past the three-entry table.
TEST_F(SpriteTest, ShortAndOddColourPeriodsStayInsideTheTable) {
    struct Case {
        const char* why;
        const char* period;
        std::vector<Velm::Color> afterEachUpdate;
    };
    // Colours that differ from their partner go through the HSL round trip; equal ones do not.
    const Velm::Color red(255, 0, 0, 255), redHsl = FromHsl(0, 255, 127), blueHsl = FromHsl(170, 255, 127);
    // clang-format off
    const Case cases[] = {
            {"period 0: no cycle, the entry of the frame", "ColorDelay=0", {red, red, red}},
            {"period 1: no cycle", "ColorDelay=1", {red, red, red}},
            {"period 3: the odd last tick shows the start colour", "ColorDelay=3",
             {blueHsl, red, redHsl, blueHsl, red, redHsl}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both colours are opaque, so only the hue changes along the cycle.
        auto anim = Anim({"Frames=0", "FrameDelay=1000", "StartColor=FFFF0000", "EndColor=FF0000FF", c.period});
        anim->Start();
        for (size_t i = 0; i < c.afterEachUpdate.size(); ++i) {
            SCOPED_TRACE(i + 1);
            anim->Update();
            EXPECT_EQ(anim->currentColour, c.afterEachUpdate[i]);
        }
    }
}

TEST_F(SpriteTest, ColourListsAndSingleColour) {
    // "255" is the pattern 0x000000FF: blue 255 with a top byte of 0. The third frame gets no
    // listed colour.
    auto listed = Anim({"Frames=0,1,2", "Colors=0xFF00FF00,255"});
    ASSERT_EQ(listed->colourTable.size(), 3u);
    EXPECT_EQ(listed->colourTable[0], Velm::Color(0, 255, 0, 255));
    EXPECT_EQ(listed->colourTable[1], Velm::Color(0, 0, 255, 255));  // top byte 0 becomes opaque
    // A colour list shorter than the frame list is padded with opaque black.
    EXPECT_EQ(listed->colourTable[2], Velm::Color(0, 0, 0, 255));
    auto single = Anim({"Frames=0,1", "Color=80112233"});
    // 80112233 gives alpha 0x80 and red, green, blue 0x11, 0x22, 0x33. One Color key fills an
    // entry for every frame.
    EXPECT_EQ(single->colourTable, (std::vector<Velm::Color>(2, Velm::Color(0x11, 0x22, 0x33, 0x80))));
    auto none = Anim({"Frames=0,1"});
    EXPECT_TRUE(none->colourTable.empty());
}

TEST_F(SpriteTest, RandomAngleDrawsFromTheRuntimeGenerator) {
    // Reseeding with the same value before loading makes the loader's random draw equal the value
    // drawn here.
    plat::CrtSrand(77);
    const int first = plat::CrtRand();
    plat::CrtSrand(77);
    // RandomAngle works even when its value is empty.
    auto anim = Anim({"Frames=0", "RandomAngle="});
    EXPECT_FLOAT_EQ(anim->angle, static_cast<float>(first * 0.00019165624591230046));
}

TEST_F(SpriteTest, DrawSetsTheFrameRectangleAndTints) {
    std::unique_ptr<Velm::MemoryImage> image(animtest::MakeImage(256, 32));
    // On the eight-frame sheet, frames 2 and 3 are the rectangles at x = 64 and x = 96.
    auto anim = Anim({"Frames=2,3", "FrameDelay=1", "X=100", "Y=50", "Color=FF102030", "DrawAdditive=1"});
    ASSERT_NE(anim->sheet, nullptr);
    anim->sheet->image = image.get();
    animtest::RecordingImage dest;
    Velm::Graphics g(&dest);
    anim->Draw(&g);
    EXPECT_TRUE(dest.blits.empty());  // never started
    anim->Start();
    anim->Draw(&g);
    anim->Update();
    anim->Draw(&g);
    ASSERT_EQ(dest.blits.size(), 2u);
    // The first draw comes right after Start, the second after one update with delay 1, so they
    // show consecutive frames.
    EXPECT_EQ(dest.blits[0].src, Velm::Rect(64, 0, 32, 32));
    EXPECT_EQ(dest.blits[1].src, Velm::Rect(96, 0, 32, 32));
    EXPECT_EQ(dest.blits[0].x, 84);  // centred on (100, 50)
    EXPECT_EQ(dest.blits[0].y, 34);
    EXPECT_EQ(dest.blits[1].color, Velm::Color(0x10, 0x20, 0x30, 255));
    // DrawAdditive=1 reaches the blit as draw mode 1.
    EXPECT_EQ(dest.blits[1].drawMode, 1);
    // Draw switches image tinting off again after its tinted blit.
    EXPECT_FALSE(g.GetTintImages());
    anim->DrawTransformed(&g);
    // DrawTransformed adds exactly one blit of its own.
    EXPECT_EQ(dest.blits.size(), 3u);
    anim->sheet->image = nullptr;
}

TEST_F(SpriteTest, StartFrameOutsideTheListStartsAtTheFirstEntry) {
    // StartFrame=7 is beyond the two entries, so playing begins at entry 0.
    auto anim = Anim({"Frames=0,1", "FrameDelay=2", "StartFrame=7"});
    anim->Start();
    EXPECT_EQ(anim->frameIndex, 0);
    // Six updates with delay 2 run through both entries and back from the first one.
    for (int i = 0; i < 6; ++i) anim->Update();
    auto inRange = Anim({"Frames=0,1", "StartFrame=1"});
    inRange->Start();
    EXPECT_EQ(inRange->frameIndex, 1);
}

TEST_F(SpriteTest, CopiesShareTheSheetButNeverOwnIt) {
    auto anim = Anim({"Frames=0,1", "FrameDelay=3", "X=5", "Y=6"});
    // A sheet set through SetSpriteCopy is owned by the animation.
    anim->SetSpriteCopy(anim->sheet);
    ASSERT_TRUE(anim->sheetOwned);
    AnimObject2 copy(*anim);
    EXPECT_EQ(copy.sheet, anim->sheet);
    // Copies point at the same sheet but do not own it, so destroying a copy leaves the sheet to
    // the original.
    EXPECT_FALSE(copy.sheetOwned);
    AnimObject2 other;
    other.CopyFrom(*anim);
    EXPECT_EQ(other.sheet, anim->sheet);
    EXPECT_FALSE(other.sheetOwned);
    EXPECT_EQ(other.x, 5);
    EXPECT_EQ(other.delays, anim->delays);
}

TEST_F(SpriteTest, MissingAnimationFileChangesNothing) {
    AnimObject2 anim;
    anim.x = 12;
    // Loading a file that does not exist leaves fields set beforehand as they were and attaches no
    // sheet.
    anim.LoadFile(dir / "none.anim");
    EXPECT_EQ(anim.x, 12);
    EXPECT_EQ(anim.sheet, nullptr);
    EXPECT_TRUE(anim.frames.empty());
}

}  // namespace
