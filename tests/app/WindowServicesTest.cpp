// Screen modes against a scripted display, cursors, application images and colour
// conversions, files, clipboard and links, screen-saver mode and the idle pause.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/Graphics.h"
#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/Links.h"
#include "platform/SyntheticInput.h"
#include "platform/Window.h"
#include "resources/base/Paths.h"
#include "resources/pack/PakInterface.h"
#include "resources/pack/PakWriter.h"
#include "tests/app/WindowTestSupport.h"
#include "tests/platform/WaitUntil.h"

namespace {

using namespace windowtest;

// ---- Screen modes ----

struct ModeCase {
    const char* why;
    bool startWindowed;
    std::deque<int> script;
    std::vector<bool> setUps;  // windowed flag of every display set-up, in order
    bool windowed;
    bool forcedFullScreen;
    bool fellBack;
};

// Each case builds a new WindowApp on the scripted fake display and checks four things: the
// windowed flag of every display set-up, in order; the final window state; that no message box
// appeared; and whether Alt+Enter may still toggle the mode afterwards.
TEST_F(WindowAppTest, ModeSwitchFallbacks) {
    const ModeCase cases[] = {
            {"windowed start on an unusable colour depth goes full screen once",
             true,
             {6, 0},
             {true, false},
             false,
             true,
             false},
            {"full screen refused falls back to a window", false, {4, 0}, {false, true}, true, false, true},
            {"display mode refused falls back to a window", false, {5, 0}, {false, true}, true, false, true},
            {"plain success", true, {0}, {true}, true, false, false},
    };
    // A new app for each case, so no window, flag or fake display carries over from one case to
    // the next.
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.why);
        WindowApp app(&mSettings);
        app.mUseFakeDisplay = true;
        // The script goes to the fake display before OpenWindow; in every case its length equals
        // the number of set-ups expected in setUps.
        app.mScript = c.script;
        app.mIsWindowed = c.startWindowed;
        app.OpenWindow();
        ASSERT_NE(app.mFake, nullptr);
        // mInits holds one windowed flag per display set-up, so comparing the whole vector checks
        // the count and the order together. For example, {true, false} means a windowed attempt
        // came first and a full-screen one followed.
        EXPECT_EQ(app.mFake->mInits, c.setUps);
        EXPECT_EQ(app.mIsWindowed, c.windowed);
        // Both the requested and the physical windowed flags must agree with the expected outcome
        // of the fallback.
        EXPECT_EQ(app.mIsPhysWindowed, c.windowed);
        EXPECT_EQ(app.mForceFullscreen, c.forcedFullScreen);
        EXPECT_EQ(app.mFellBackToWindowed, c.fellBack);
        // After any fallback the widget manager must draw into the screen image of the display
        // that was finally set up, not into one from an abandoned attempt.
        EXPECT_EQ(app.GetWidgetManager()->mImage, app.mFake->mScreen);
        // These cases recover on their own, so the fixture's record of message boxes stays empty.
        EXPECT_TRUE(mBoxes.empty());
        // Alt+Enter toggles only when neither fallback happened.
        const bool windowedBefore = app.mIsWindowed;
        // The key is only queued here; ProcessDeferredMessages runs it, and without that call the
        // mode would never change.
        app.WindowProc(app.GetMainWindow(), plat::WM_SYSKEYDOWN, plat::VK_RETURN, 0);
        app.ProcessDeferredMessages(false);
        // A forced full screen or a fallback to a window locks the mode, so the flag must stay as
        // it was. Otherwise the flag must flip.
        EXPECT_EQ(app.mIsWindowed, c.forcedFullScreen || c.fellBack ? windowedBefore : !windowedBefore);
    }
}

// The fatal paths end the process: each runs in a child.
class FatalModeTest : public WindowAppTest {
protected:
    // Runs inside the death-test child. A fatal set-up must end the process with code 1 before
    // OpenWindow returns. If OpenWindow returns, the child prints "still running" and exits with
    // 0, which makes the exit-code check fail.
    void RunToExit(std::deque<int> script, bool windowed, bool is3D) {
        // Message boxes are echoed to stderr instead of being shown, so the death-test pattern can
        // match their text.
        plat::SetMessageBoxHandlerForTests([](const std::string& text, const std::string&, unsigned) {
            std::fprintf(stderr, "box: %s\n", text.c_str());
            return 1;
        });
        WindowApp app(&mSettings);
        app.mUseFakeDisplay = true;
        app.mScript = script;
        app.mIsWindowed = windowed;
        // The Is3D setting is written through the app's registry before OpenWindow, which reads it
        // when it sets up the display.
        if (is3D) app.RegistryWriteBoolean("Is3D", true);
        app.OpenWindow();
        std::fprintf(stderr, "still running\n");
        std::exit(0);
    }
};

TEST_F(FatalModeTest, ColourDepthThenFullScreenFailureShowsTheMessageAndExits) {
    // The threadsafe style re-runs the test binary for each child, so the fixture and the app are
    // built from scratch there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Both scripts share the first failure and differ only in the second. Each must end with the
    // colour-depth message and exit code 1.
    EXPECT_EXIT(RunToExit({6, 4}, true, false), ::testing::ExitedWithCode(1),
                "box: Please set your desktop color depth to 16 bit.");
    EXPECT_EXIT(RunToExit({6, 5}, true, false), ::testing::ExitedWithCode(1),
                "box: Please set your desktop color depth to 16 bit.");
}

TEST_F(FatalModeTest, SoftwareSetUpFailureShowsTheResultAndExits) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message contains the result name and the text the fake display reports, so a failure of
    // the software set-up can be told apart from the colour-depth case.
    EXPECT_EXIT(RunToExit({2}, true, false), ::testing::ExitedWithCode(1),
                "box: Failed to initialize DirectDraw: RESULT_DD_CREATE_FAIL fake failure");
}

// With 3D requested, a failing first set-up is followed by a second one without acceleration. The
// run goes on silently, and mUserChanged3D records that the 3D choice was overridden.
TEST_F(WindowAppTest, ThreeDFailureEndsInSoftwareDrawingWithoutAMessage) {
    WindowApp app(&mSettings);
    app.RegistryWriteBoolean("Is3D", true);
    app.mUseFakeDisplay = true;
    app.mScript = {7, 0};
    app.OpenWindow();
    ASSERT_NE(app.mFake, nullptr);
    EXPECT_FALSE(app.mFake->m3D);
    EXPECT_FALSE(app.Is3DAccelerated());
    // Two set-ups in all: the failed 3D one and the software one that replaced it.
    EXPECT_EQ(app.mFake->mInits.size(), 2u);
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_TRUE(app.mUserChanged3D);
    EXPECT_EQ(app.GetWidgetManager()->mImage, app.mFake->mScreen);
}

TEST_F(WindowAppTest, ForcedSwitchRecreatesTheWindowEvenWhenNothingChanged) {
    WindowApp app(&mSettings);
    app.mUseFakeDisplay = true;
    app.OpenWindow();
    const size_t setUps = app.mFake->mInits.size();
    // The first argument names the mode already in use and nothing forces the switch, so no new
    // set-up happens.
    app.SwitchScreenMode(true);  // same mode, not forced: no new window
    EXPECT_EQ(app.mFake->mInits.size(), setUps);
    // Called with its defaults, the switch recreates the window and sets the display up once more,
    // even though the mode stays windowed.
    app.SwitchScreenMode();
    EXPECT_EQ(app.mFake->mInits.size(), setUps + 1);
    EXPECT_TRUE(app.mIsWindowed);
    ASSERT_NE(app.GetMainWindow(), nullptr);
    EXPECT_TRUE(app.GetMainWindow()->IsVisible());
}

// A present that fails marks the display lost. While the window is minimised, Redraw must not try
// to set it up again. Once restored, the next Redraw sets it up once, and a successful present
// clears the flag.
TEST_F(WindowAppTest, LostDisplayIsRestoredOnlyOnceTheWindowIsRestored) {
    WindowApp app(&mSettings);
    app.mUseFakeDisplay = true;
    app.OpenWindow();
    FakeDisplay& display = *app.mFake;
    const size_t setUps = display.mInits.size();
    // The fake display now refuses every present until this is set back.
    display.mPresentSucceeds = false;
    app.mMinimized = true;
    app.Redraw(nullptr);
    EXPECT_TRUE(app.mDisplayLost);
    EXPECT_EQ(display.mInits.size(), setUps);
    app.mMinimized = false;
    app.Redraw(nullptr);
    // Exactly one new set-up, made by the first Redraw after the window was restored.
    EXPECT_EQ(display.mInits.size(), setUps + 1);
    display.mPresentSucceeds = true;
    app.Redraw(nullptr);
    EXPECT_FALSE(app.mDisplayLost);
}

// Uses the real platform display instead of the fake, so this is the one case here where a real
// present is counted.
TEST_F(WindowAppTest, RealWindowDisplayPresentsTheScreenImage) {
    WindowApp app(&mSettings);
    app.OpenWindow();
    ASSERT_NE(app.GetDisplay(), nullptr);
    ASSERT_NE(app.GetWidgetManager()->mImage, nullptr);
    EXPECT_EQ(app.GetWidgetManager()->mImage->width, 320);
    app.Redraw(nullptr);
    EXPECT_FALSE(app.mDisplayLost);
    // mPresentCount is atomic and counts presents; a single Redraw must give exactly one.
    EXPECT_EQ(app.mPresentCount.load(), 1);
}

// ---- Cursors ----

TEST_F(WindowAppTest, CursorChoice) {
    // Covers which cursor the system shows, and when the display draws an image instead.
    WindowApp app(&mSettings);
    app.mUseFakeDisplay = true;
    app.OpenWindow();
    Velm::MemoryImage image(&app);
    image.Create(4, 4);
    FakeDisplay& display = *app.mFake;
    // The choice is only applied while the pointer is inside the window; the checks near the end
    // cover the outside case.
    app.mMouseIn = true;

    struct Row {
        const char* why;
        int number;
        bool withImage;
        bool custom;
        // applied holds the system cursor number that ends up in mAppliedCursor, or -1 when the
        // system pointer is hidden.
        int applied;  // system shape shown, -1 hidden
        // software is true when the display draws the image itself; then mSysCursor must be false.
        bool software;
    };
    const Row rows[] = {
            {"custom cursors off: the program's own hand", 1, true, false, 1, false},
            {"custom cursors on: the display draws the image, the pointer is hidden", 1, true, true, -1, true},
            {"number 12 shows its image even with custom cursors off", 12, true, false, -1, true},
            {"number 12 without an image hides the pointer", 12, false, true, -1, false},
            {"number 11 is no cursor", 11, false, true, -1, false},
            {"text cursor", 3, false, true, 3, false},
            {"unknown numbers show the arrow", 40, false, true, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // Slots 0 to 12 are cleared before every row, so an image set by an earlier row cannot
        // decide a later one.
        for (int i = 0; i <= 12; ++i) app.SetCursorImage(i, nullptr);
        app.EnableCustomCursors(row.custom);
        if (row.withImage) app.SetCursorImage(row.number, &image);
        app.SetCursor(row.number);
        EXPECT_EQ(app.mAppliedCursor, row.applied);
        // The fake display keeps the image it was told to draw, or nullptr when the system cursor
        // is in use.
        EXPECT_EQ(display.mCursorImage, row.software ? &image : nullptr);
        EXPECT_EQ(app.mSysCursor, !row.software);
    }

    // Slot 13 does not exist.
    app.SetCursorImage(13, &image);
    // Setting slot 13 must store nothing. Because every slot was cleared in the last row, any
    // non-null slot here would have come from the call for 13.
    for (Velm::Image* slot : app.mCursorImages) EXPECT_EQ(slot, nullptr);

    // Outside the window: the arrow, whatever was asked.
    app.SetCursorImage(1, &image);
    app.SetCursor(1);
    app.mMouseIn = false;
    // EnforceCursor applies the choice again against where the pointer is now, so leaving the
    // window gives the arrow (0) even though number 1 was asked for.
    app.EnforceCursor();
    EXPECT_EQ(app.mAppliedCursor, 0);

    // During playback the real pointer says "no" over the window.
    app.mMouseIn = true;
    app.mPlayingDemo = true;
    // A real pointer move during demo playback is expected to bring up cursor 4 over the window.
    plat::SynthesizeMouseMove(*app.GetMainWindow(), 10, 10);
    app.PumpWindowMessages();
    app.EnforceCursor();
    EXPECT_EQ(app.mAppliedCursor, 4);
    // The slot must be emptied before the local image is destroyed (it was declared after app), so
    // the app keeps no pointer to it.
    app.SetCursorImage(1, nullptr);
}

TEST_F(WindowAppTest, CursorThreadFollowsThePointerAndStopsAtShutdown) {
    WindowApp app(&mSettings);
    app.OpenWindow();
    plat::SynthesizeMouseMove(*app.GetMainWindow(), 33, 44);
    app.PumpWindowMessages();
    // The cursor thread copies the pointer position to the display on its own timing, so the test
    // polls instead of checking once.
    app.StartCursorThread();
    EXPECT_TRUE(app.mCursorThreadRunning.load());
    int x = 0;
    int y = 0;
    // The thread works in real time.
    velmtest::WaitUntil([&] {
        app.GetDisplay()->GetCursorPos(&x, &y);
        return x == 33 && y == 44;
    });
    EXPECT_EQ(x, 33);
    EXPECT_EQ(y, 44);
    // Shutdown must stop the thread; mCursorThreadRunning shows that it did.
    app.Shutdown();
    EXPECT_FALSE(app.mCursorThreadRunning.load());
}

TEST_F(WindowAppTest, CursorThreadLeavesTheDisplayAloneWhileItsWindowIsReplaced) {
    WindowApp app(&mSettings);
    app.mUseFakeDisplay = true;
    app.OpenWindow();
    ASSERT_NE(app.mFake, nullptr);
    app.StartCursorThread();
    // The new window exists and the pointer moves over it before the display is set up on it:
    // the display still knows only the old window, which is gone. The cursor thread has two
    // whole passes (the first may have begun before the move) while it is so.
    bool threadLooked = false;
    // The hook runs inside SwitchScreenMode, after the new window exists but before the display is
    // set up on it. It marks the fake's window gone, moves the pointer, and waits for two passes
    // of the cursor thread, so at least one whole pass runs in that gap.
    app.mBeforeDisplayInit = [&app, &threadLooked] {
        app.mFake->mWindowGone = true;
        plat::SynthesizeMouseMove(*app.GetMainWindow(), 55, 66);
        app.PumpWindowMessages();
        const int passes = app.mCursorThreadPasses.load();
        // WaitUntil returns false on timeout; the result is checked only after the switch returns,
        // so the hook never fails partway through the switch.
        threadLooked = velmtest::WaitUntil([&] { return app.mCursorThreadPasses.load() >= passes + 2; });
    };
    app.SwitchScreenMode(true, false, true);
    app.mBeforeDisplayInit = nullptr;
    ASSERT_TRUE(threadLooked) << "the cursor thread made no two passes while the display's window was gone";
    // mStaleCursorMoves counts cursor moves the fake received while its window was marked gone;
    // none are allowed.
    EXPECT_EQ(app.mFake->mStaleCursorMoves.load(), 0);
    // Once the display is set up again the cursor follows the pointer.
    // The fake stores x, then y: wait for both.
    velmtest::WaitUntil([&] { return app.mFake->mCursorX.load() == 55 && app.mFake->mCursorY.load() == 66; });
    EXPECT_EQ(app.mFake->mCursorX.load(), 55);
    EXPECT_EQ(app.mFake->mCursorY.load(), 66);
    app.Shutdown();
}

// ---- Images and colours ----

int gReads = 0;

// Reader put in place of real image decoding. It counts every call in gReads, fails for any name
// containing "missing", and otherwise gives a 2×2 image filled with one colour.
bool FakeReader(const std::string& file, std::vector<uint32_t>* pixels, int* width, int* height) {
    ++gReads;
    if (file.find("missing") != std::string::npos) return false;
    *width = 2;
    *height = 2;
    pixels->assign(4, 0xFF102030);
    return true;
}

// Shared images are keyed without regard to letter case, in both the path and the second argument.
// They stay cached after their last handle is released until PurgeSharedImages removes them.
TEST_F(WindowAppTest, SharedImagesAcrossLetterCasesAndPurge) {
    gReads = 0;
    WindowApp app(&mSettings);
    app.SetImageFileReader(FakeReader);
    const int imagesBefore = app.GetMemoryImageCount();
    bool isNew = false;
    Velm::MemoryImage* first = nullptr;
    {
        Velm::SharedImageHandle a = app.GetSharedImage("images/Tile.png", "v", &isNew);
        EXPECT_TRUE(isNew);
        // The same file and variant in other letter cases gives the same image, and the file is
        // read only once.
        Velm::SharedImageHandle b = app.GetSharedImage("IMAGES/tile.PNG", "V", &isNew);
        EXPECT_FALSE(isNew);
        ASSERT_NE(a.GetImage(), nullptr);
        EXPECT_EQ(a.GetImage(), b.GetImage());
        EXPECT_EQ(gReads, 1);
        // The stored path keeps the spelling of the first request.
        EXPECT_EQ(a.GetImage()->path, "images/Tile.png");
        first = a.GetImage();
        // A different second argument makes a separate record, even for the same file.
        Velm::SharedImageHandle other = app.GetSharedImage("images/Tile.png", "w", &isNew);
        EXPECT_TRUE(isNew);
        EXPECT_NE(other.GetImage(), first);
    }
    // Released, but cached until the next update's purge.
    EXPECT_EQ(app.GetMemoryImageCount(), imagesBefore + 2);
    {
        // A released image is still cached, so asking again returns the same object without a new
        // record.
        Velm::SharedImageHandle again = app.GetSharedImage("images/tile.png", "v", &isNew);
        EXPECT_FALSE(isNew);
        EXPECT_EQ(again.GetImage(), first);
    }
    app.PurgeSharedImages();
    EXPECT_EQ(app.GetMemoryImageCount(), imagesBefore);
    app.GetSharedImage("images/tile.png", "v", &isNew);
    EXPECT_TRUE(isNew);
    app.PurgeSharedImages();

    // A name beginning with '!' is an empty image to draw on; no file is read.
    const int reads = gReads;
    {
        // No read happens here; gReads is compared after the scope to prove it.
        Velm::SharedImageHandle drawn = app.GetSharedImage("!scratch", "", &isNew);
        EXPECT_TRUE(isNew);
        EXPECT_NE(drawn.GetImage(), nullptr);
    }
    EXPECT_EQ(gReads, reads);

    // A file that cannot be read gives a record without an image.
    {
        Velm::SharedImageHandle missing = app.GetSharedImage("missing.png", "", &isNew);
        EXPECT_EQ(missing.GetImage(), nullptr);
    }
    // A failed read leaves a record without an image, and GetImage on that name gives nullptr.
    EXPECT_EQ(app.GetImage("missing.png", true), nullptr);
    app.PurgeSharedImages();
}

TEST_F(WindowAppTest, ImagesRegisterWithTheApplication) {
    WindowApp app(&mSettings);
    const int before = app.GetMemoryImageCount();
    {
        // Creating a MemoryImage with the app counts it, and destroying it removes it from the
        // count.
        Velm::MemoryImage image(&app);
        EXPECT_EQ(app.GetMemoryImageCount(), before + 1);
    }
    EXPECT_EQ(app.GetMemoryImageCount(), before);
    // Without an image reader there is no image file.
    EXPECT_EQ(app.GetImage("anything.png", false), nullptr);
}

TEST_F(WindowAppTest, CopyImageTakesTheRectangle) {
    WindowApp app(&mSettings);
    Velm::MemoryImage source(&app);
    source.Create(4, 4);
    uint32_t* bits = source.GetBits();
    // Pixel i holds the value i, so each copied pixel shows where it came from.
    for (int i = 0; i < 16; ++i) bits[i] = 0xFF000000u | static_cast<uint32_t>(i);
    source.MarkBitsChanged();
    // Rect(1, 2, 2, 2) takes columns 1 and 2 of rows 2 and 3 of a 4-wide image. That is indices
    // 2*4+1 = 9, 10, 13 and 14, which are the expected 0x09, 0x0A, 0x0D and 0x0E.
    Velm::MemoryImage* copy = app.CopyImage(&source, Velm::Rect(1, 2, 2, 2));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->width, 2);
    ASSERT_EQ(copy->height, 2);
    const uint32_t* out = copy->GetBits();
    EXPECT_EQ(out[0], 0xFF000009u);
    EXPECT_EQ(out[1], 0xFF00000Au);
    EXPECT_EQ(out[2], 0xFF00000Du);
    EXPECT_EQ(out[3], 0xFF00000Eu);
    // CopyImage returns a new object that the caller must delete.
    delete copy;
    // Without a rectangle the whole source is copied.
    Velm::MemoryImage* whole = app.CopyImage(&source);
    EXPECT_EQ(whole->width, 4);
    delete whole;
}

// For RGBToHSL the grey and pure red rows show the layout of the result: lightness in bits 16–23,
// saturation in bits 8–15 and hue in bits 0–7. Pure red (255, 0, 0) gives lightness 0x7F,
// saturation 0xFF and hue 0. Pure blue gives hue 0xAA = 170, which is two thirds of 255.
TEST(ColourConversions, Rows) {
    struct Row {
        const char* why;
        bool toRgb;
        int a, b, c;
        uint32_t expected;
    };
    const Row rows[] = {
            {"grey 128 from no saturation", true, 0, 0, 128, 0xFF808080u},
            {"black", true, 0, 0, 0, 0xFF000000u},
            {"white", true, 100, 255, 255, 0xFFFFFFFFu},
            {"a warm brown", false, 200, 150, 100, 0xFF967815u},
            {"grey has no hue or saturation", false, 128, 128, 128, 0xFF800000u},
            {"pure red: saturation 256 stays 255, hue 256 is 0", false, 255, 0, 0, 0xFF7FFF00u},
            {"pure blue stays in its lanes", false, 0, 0, 255, 0xFF7FFFAAu},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const uint32_t got = row.toRgb ? Velm::VelmAppBase::HSLToRGB(row.a, row.b, row.c)
                                       : Velm::VelmAppBase::RGBToHSL(row.a, row.b, row.c);
        EXPECT_EQ(got, row.expected);
    }
}

// ---- Files, clipboard, links ----

TEST_F(WindowAppTest, WriteBytesCreatesFoldersAndReportsFailure) {
    WindowApp app(&mSettings);
    // The two folders above the file do not exist yet, so the write must create them.
    const std::string path = mDir.Path("new/folder/profile.dat");
    ASSERT_TRUE(app.WriteBytesToFile(path, "hello", 5));
    Velm::Buffer buffer;
    ASSERT_TRUE(app.ReadBufferFromFile(path, buffer));
    EXPECT_EQ(buffer.GetDataLen(), 5);
    EXPECT_TRUE(app.FileExists(path));
    EXPECT_FALSE(app.FileExists(mDir.Path("nothing.dat")));

    // A write that fails half-way (a full disk) says so and keeps the previous file.
    plat::SetAtomicWriteFaultForTests([]() { return false; });
    const std::string big(4096, 'x');
    EXPECT_FALSE(app.WriteBytesToFile(path, big.data(), static_cast<int>(big.size())));
    plat::SetAtomicWriteFaultForTests(nullptr);
    ASSERT_TRUE(app.ReadBufferFromFile(path, buffer));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataLen()), "hello");

    // A folder part that is a file cannot hold the file.
    EXPECT_FALSE(app.WriteBytesToFile(path + "/inside.dat", "x", 1));

    Velm::Buffer out;
    out.WriteBytes("abc", 3);
    EXPECT_TRUE(app.WriteBufferToFile(mDir.Path("buffer.dat"), out));

    // An empty file reads as an empty buffer, successfully.
    ASSERT_TRUE(app.WriteBytesToFile(mDir.Path("empty.dat"), nullptr, 0));
    Velm::Buffer empty;
    // The buffer is filled first, so the check proves that reading replaces its contents rather
    // than adding to them.
    empty.WriteBytes("old", 3);
    EXPECT_TRUE(app.ReadBufferFromFile(mDir.Path("empty.dat"), empty));
    EXPECT_EQ(empty.GetDataLen(), 0);
}

TEST_F(WindowAppTest, FilesOnlyInsideTheResourcePackExist) {
    // ProcessTag keeps the name unique to this process, so no real file of that name can exist on
    // disk.
    const std::string name = "velmwindowtest" + std::to_string(ProcessTag()) + "\\onlyinpack.txt";
    std::string pack;
    ASSERT_TRUE(BuildPak({{name, "packed", 0}}, pack));
    ASSERT_TRUE(plat::WriteFileAtomic(mDir.Path("test.pak"), pack.data(), pack.size()));
    ASSERT_TRUE(GlobalPakInterface().AddPakFile(mDir.Path("test.pak")));
    WindowApp app(&mSettings);
    EXPECT_TRUE(app.FileExists(name));
    // The platform check finds no file on disk, so the app's true answer can only have come from
    // the pack.
    EXPECT_FALSE(plat::FileExists(name));
    Velm::Buffer buffer;
    ASSERT_TRUE(app.ReadBufferFromFile(name, buffer));
    EXPECT_EQ(buffer.GetDataLen(), 6);
}

// During playback of a closed demo, reads fail, every file counts as existing, and writes report
// success without writing anything, as the last check shows.
TEST_F(WindowAppTest, FileServicesDuringPlaybackOfAClosedDemo) {
    WindowApp app(&mSettings);
    app.mPlayingDemo = true;
    app.mDemoIsClosed = true;
    Velm::Buffer buffer;
    EXPECT_FALSE(app.ReadBufferFromFile(mDir.Path("x"), buffer));
    EXPECT_TRUE(app.FileExists(mDir.Path("x")));
    EXPECT_TRUE(app.WriteBytesToFile(mDir.Path("x"), "a", 1));
    EXPECT_FALSE(plat::FileExists(mDir.Path("x")));
}

TEST_F(WindowAppTest, ClipboardRoundTripAbove127) {
    WindowApp app(&mSettings);
    // Bytes above 127 must come back unchanged from the clipboard.
    const std::string text = "Na\xEFve \x80 \xE9t\xE9";
    app.CopyToClipboard(text);
    EXPECT_EQ(app.GetClipboardText(), text);
}

TEST_F(WindowAppTest, LinksOpenOnceAndFocusLossCountsAsSuccess) {
    std::vector<std::string> opened;
    // Each open is recorded instead of launching a browser; the count at the end shows how many
    // requests reached the platform.
    plat::SetOpenLinkHandlerForTests([&](const std::string& link) {
        opened.push_back(link);
        return true;
    });
    {
        WindowApp app(&mSettings);
        app.OpenWindow();
        EXPECT_TRUE(app.OpenURL("http://example.com/", true));
        // A second request while the first is still pending returns true but does not open the
        // link again.
        EXPECT_TRUE(app.OpenURL("http://example.com/", true));
        EXPECT_EQ(opened.size(), 1u);
        EXPECT_TRUE(app.mIsOpeningURL);
        // The browser takes the focus: success, and the run ends as asked.
        app.WindowProc(app.GetMainWindow(), plat::WM_ACTIVATEAPP, 0, 0);
        app.ProcessDeferredMessages(false);
        EXPECT_FALSE(app.mIsOpeningURL);
        EXPECT_TRUE(app.IsShutdown());
    }
    {
        WindowApp app(&mSettings);
        // This link is refused without reaching the handler, and no open is left pending.
        EXPECT_FALSE(app.OpenURL("file:///etc/passwd", false));
        EXPECT_FALSE(app.mIsOpeningURL);
    }
    {
        // Focus kept for 12 seconds of steady timer messages: the link failed.
        WindowApp app(&mSettings);
        app.OpenWindow();
        EXPECT_TRUE(app.OpenURL("https://example.com/", false));
        // At 10 ms of clock per timer message, 1400 messages cover 14 seconds, more than the 12
        // seconds the link is given. The loop stops as soon as the pending flag clears, and the
        // run does not end because false was passed.
        for (int i = 0; i < 1400 && app.mIsOpeningURL; ++i) {
            mClock.Advance(10);
            app.WindowProc(app.GetMainWindow(), plat::WM_TIMER, 100, 0);
            app.ProcessDeferredMessages(false);
        }
        EXPECT_FALSE(app.mIsOpeningURL);
        EXPECT_FALSE(app.IsShutdown());
    }
    plat::SetOpenLinkHandlerForTests(nullptr);
    // Two opens in all: the first example link once, and the https one.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(WindowAppTest, ProductVersionOfFilesIsEmpty) {
    WindowApp app(&mSettings);
    app.mProductVersion = "1.2.3";
    // An empty name asks for the app's own version; any file name gives an empty string here.
    EXPECT_EQ(app.GetProductVersion(""), "1.2.3");
    EXPECT_EQ(app.GetProductVersion(mDir.Path("some.dll")), "");
}

TEST_F(WindowAppTest, MessageBoxesNeverBlockHeadless) {
    const char* flag = std::getenv("VELM_NONINTERACTIVE");
    // Only runs where the environment marks the session as non-interactive, so that no real dialog
    // could wait for a person.
    if (flag == nullptr || std::strcmp(flag, "1") != 0) GTEST_SKIP() << "needs VELM_NONINTERACTIVE=1 (set by ctest)";
    plat::SetMessageBoxHandlerForTests(nullptr);
    WindowApp app(&mSettings);
    // With no test handler installed, the box must return kIdNo at once instead of blocking.
    EXPECT_EQ(app.MsgBox(std::string("Keep?"), std::string("Question"), plat::kMbYesNo | plat::kMbDefButton2),
              plat::kIdNo);
    app.Popup(std::string("not shown to anybody"));
}

// ---- Screen saver ----

TEST_F(WindowAppTest, SaverModeSwallowsThreeMovesAndTheFourthEnds) {
    using namespace plat;
    WindowApp app(&mSettings);
    app.mIsScreenSaver = true;
    app.OpenWindow();
    void* window = app.GetMainWindow();
    // Each of the first three moves goes to a new position and is swallowed, so nothing is queued.
    for (int i = 1; i <= 3; ++i) {
        app.WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(i * 2, i));
        EXPECT_TRUE(app.GetDeferredMessages().empty());
    }
    // The same position again is no move.
    app.WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(6, 3));
    EXPECT_TRUE(app.GetDeferredMessages().empty());
    app.WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(50, 50));
    // Pump handles the queued move, and that ends the screen saver run.
    app.Pump();
    EXPECT_TRUE(app.IsShutdown());
    // Closing and switching away are swallowed by the saver.
    WindowApp other(&mSettings);
    other.mIsScreenSaver = true;
    // In saver mode this system command is handled and returns 0.
    EXPECT_EQ(other.WindowProc(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
}

TEST_F(WindowAppTest, SaverModeAfterMonitorPowerOffOnlyKeysEnd) {
    using namespace plat;
    WindowApp app(&mSettings);
    app.mIsScreenSaver = true;
    app.OpenWindow();
    void* window = app.GetMainWindow();
    for (int i = 1; i <= 3; ++i) app.WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(i, i));
    // Once the monitor-power command has arrived, the pointer and loss of activation no longer end
    // the run; only a key does.
    app.WindowProc(window, WM_SYSCOMMAND, SC_MONITORPOWER, 2);
    app.WindowProc(window, WM_MOUSEMOVE, 0, MakeLParam(90, 90));
    app.WindowProc(window, WM_ACTIVATEAPP, 0, 0);
    app.Pump();
    EXPECT_FALSE(app.IsShutdown());
    app.WindowProc(window, WM_KEYDOWN, 'A', 0);
    app.Pump();
    EXPECT_TRUE(app.IsShutdown());
}

// mSaverTimeout is in seconds and the ticks are in milliseconds. The pause is off after 57 s of
// idleness but on after 58.001 s, which is before the full 60 s timeout.
TEST_F(WindowAppTest, IdlePauseFollowsTheSystemSaverTimeout) {
    WindowApp app(&mSettings);
    app.OpenWindow();
    app.mSaverTimeout = 60;
    const uint32_t start = 500000;
    app.mLastUserInputTick = start;
    app.UpdateScreensaverState(start + 57000);
    EXPECT_FALSE(app.mScreensaverPaused);
    app.UpdateScreensaverState(start + 58001);
    EXPECT_TRUE(app.mScreensaverPaused);
    // DoUpdateFrames returns false while paused.
    EXPECT_FALSE(app.DoUpdateFrames());
    // The user comes back: the next state update resumes with a full redraw.
    app.mLastTimerTime = start + 59000;
    app.WindowProc(app.GetMainWindow(), plat::WM_KEYDOWN, 'A', 0);
    app.ProcessDeferredMessages(false);
    // The dirty flag is cleared first, so the check below proves that resuming set it again.
    app.mRecorder.mDirty = false;
    app.UpdateScreensaverState(start + 59500);
    EXPECT_FALSE(app.mScreensaverPaused);
    EXPECT_TRUE(app.mRecorder.mDirty);

    // A full-screen run never pauses.
    WindowApp fullScreen(&mSettings);
    fullScreen.mSaverTimeout = 60;
    // A physically full-screen app is expected to stay unpaused even after 200 s of idleness.
    fullScreen.mIsPhysWindowed = false;
    fullScreen.mLastUserInputTick = start;
    fullScreen.UpdateScreensaverState(start + 200000);
    EXPECT_FALSE(fullScreen.mScreensaverPaused);

    // Without a system saver (this platform) nothing pauses.
    WindowApp plain(&mSettings);
    // No mSaverTimeout is set, so there is no system timeout to follow and nothing pauses.
    plain.mLastUserInputTick = start;
    plain.UpdateScreensaverState(start + 200000);
    EXPECT_FALSE(plain.mScreensaverPaused);
}

TEST_F(WindowAppTest, FirstSaverLogLineOfARunTruncatesTheFile) {
    // The log goes to the data folder, never into the current folder (the content's).
    const std::string previous = plat::CurrentDirectory();
    const std::string content = mDir.Path("content");
    const std::string data = mDir.Path("data");
    std::filesystem::create_directories(content);
    std::filesystem::create_directories(data);
    // The current folder is moved to the content folder, so any stray log file written there would
    // show up in the emptiness check.
    ASSERT_TRUE(plat::SetCurrentFolder(content));
    {
        // Text from an earlier run, which the first log line of this run must remove.
        std::ofstream old(data + "/ScrError.txt");
        old << "from an earlier run\n";
    }
    const std::string dataBefore = Velm::GetAppDataFolder();
    {
        WindowApp app(&mSettings);
        // The folder path ends with a slash, and the log is written inside it.
        Velm::SetAppDataFolder(data + "/");
        app.LogScreenSaverError("first");
        app.LogScreenSaverError("second");
        // With an empty data folder the next line must be written nowhere, not even into the
        // current folder.
        Velm::SetAppDataFolder("");
        app.LogScreenSaverError("without a data folder: nowhere");
    }
    // The data folder and the current folder are put back before the checks, so a failed check
    // cannot leave them changed for later tests.
    Velm::SetAppDataFolder(dataBefore);
    plat::SetCurrentFolder(previous);
    EXPECT_TRUE(std::filesystem::is_empty(content));
    std::ifstream in(data + "/ScrError.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.find("earlier"), std::string::npos);
    // The first line starts the file, and the second follows it on a new line; each message is
    // followed by a space and more text.
    EXPECT_EQ(log.find("first "), 0u);
    EXPECT_NE(log.find("\nsecond "), std::string::npos);
    EXPECT_EQ(log.find("nowhere"), std::string::npos);
}

}  // namespace
