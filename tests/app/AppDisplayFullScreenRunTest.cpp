// The program as a new user starts it in full screen (`tiles` from the build folder, fresh
// settings and data folders) on a virtual X server whose screen is wider in shape than the
// program's 1024 x 768 frame, driven by xdotool:
// - the window covers the screen and the frame is letterboxed (black bars above and below,
//   the picture across the whole width);
// - a name typed into the first-run name dialog and a click on the dialog's OK, at the place
//   the letterboxed frame shows it, make the player: its file and users.dat are written;
// - Alt+Enter goes back to a window of the frame's size.
// Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::ReadFile;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kFrameWidth = 1024;
constexpr int kFrameHeight = 768;
// The centre of the name dialog's OK button in frame pixels; a pixel of the button beside it,
// and its colour while the button is under the pointer.
constexpr int kOkX = 400;
constexpr int kOkY = 482;
constexpr int kOkProbeX = 370;
constexpr const char* kOkAnswering = "245ea9";
// The name dialog's field, blank, at rest (its ends) in frame pixels: the dialog has the keyboard.
constexpr int kFieldLeftX = 360;
constexpr int kFieldRightX = 660;
constexpr int kFieldY = 356;
constexpr const char* kFieldColour = "fff8e8";

// The shell script: X server, program, then the steps, each leaving a file in the work folder
// ("full.xwd", "geometry-full", "users", "geometry-windowed", "tiles.log"). Arguments: work
// folder, build folder, program, then the screen pixels of the field's two ends (x y x y), of
// the OK button's centre and of its probe (x y x y). Each step waits for what shows that the
// program is ready for it: the window, the end of loading, the name dialog's field, the OK
// button answering the pointer, the player's file, the window of the frame's size; a bound
// only ends a hang. Exit codes as XvfbShellFunctions() gives them.
std::string RunScript() {
    std::ostringstream s;
    s << "work=$1; build=$2; tiles=$3; fieldx1=$4; fieldy1=$5; fieldx2=$6; fieldy2=$7; okx=$8; oky=$9; "
         "probex=${10}; probey=${11}; "
      << velmtest::XvfbShellFunctions() << "mkdir -p \"$work/config\" \"$work/data\"; "
      << "startx " << kScreenWidth << "x" << kScreenHeight << "; "
      << "(cd \"$build\" && exec env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE SDL_AUDIODRIVER=dummy "
         "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" \"$tiles\" >\"$work/tiles.log\" 2>&1) & "
         "game=$!; "
         "need 90 \"the program's window\" mapped; "
         // The content loads before the name dialog shows; the program says when it is done, in
         // its log in the data folder.
         "loaded() { cat \"$work\"/data/*/*/tiles.log 2>/dev/null | grep -q 'Resource Loading Time'; }; "
         "need 90 'the content to finish loading' loaded; "
         "named() { shows $fieldx1 $fieldy1 "
      << kFieldColour << " && shows $fieldx2 $fieldy2 " << kFieldColour
      << "; }; need 90 'the name dialog' named; "
         "xdotool getwindowgeometry --shell $id >\"$work/geometry-full\"; "
         "cp \"$work/fb/Xvfb_screen0\" \"$work/full.xwd\"; "
         "xdotool type --delay 60 Tester; "
         "ready() { pointed $okx $oky $probex $probey "
      << kOkAnswering
      << "; }; need 90 'OK on the name dialog to answer the pointer' ready; xdotool click 1; "
         "player() { find \"$work/data\" -name Tester.dat | grep -q .; }; need 90 \"the player's file\" player; "
         "find \"$work/data\" -name users.dat >\"$work/users\"; "
         "xdotool key alt+Return; "
         "windowed() { for w in $(xdotool search --onlyvisible --pid $game 2>/dev/null); do "
         "xdotool getwindowgeometry --shell $w; done >\"$work/geometry-windowed\"; "
         "grep -q '^WIDTH="
      << kFrameWidth
      << "$' \"$work/geometry-windowed\"; }; "
         "need 90 \"a window of the frame's size\" windowed; "
         "finish 0";
    return s.str();
}

// WIDTH and HEIGHT of the first window in `xdotool getwindowgeometry --shell` output.
void ParseGeometry(const std::string& text, int* width, int* height) {
    *width = *height = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("WIDTH=", 0) == 0 && *width == 0) *width = std::stoi(line.substr(6));
        if (line.rfind("HEIGHT=", 0) == 0 && *height == 0) *height = std::stoi(line.substr(7));
    }
}

TEST(AppDisplayFullScreen, CoversTheScreenLetterboxedTakesAClickAndAltEnterGoesBackToAWindow) {
    if (!velmtest::FindOnPath("Xvfb").has_value()) GTEST_SKIP() << "Xvfb is not installed";
    if (!velmtest::FindOnPath("xdotool").has_value()) GTEST_SKIP() << "xdotool is not installed";
    // Where the letterboxed frame sits: the screen's width, bars above and below.
    constexpr int placeHeight = kScreenWidth * kFrameHeight / kFrameWidth;
    constexpr int bar = (kScreenHeight - placeHeight) / 2;
    ASSERT_GT(bar, 8) << "the screen must be taller in shape than the frame";
    // Frame pixels to screen pixels.
    auto screenX = [](int x) { return std::to_string(x * kScreenWidth / kFrameWidth); };
    auto screenY = [](int y) { return std::to_string(bar + y * placeHeight / kFrameHeight); };

    velmtest::TempDir work;
    const int code =
            plat::RunChildProcess("/bin/sh",
                                  {"-c", RunScript(), "full-screen", work.Path(), VELM_BUILD_DIR, VELM_TILES_PROGRAM,
                                   screenX(kFieldLeftX), screenY(kFieldY), screenX(kFieldRightX), screenY(kFieldY),
                                   screenX(kOkX), screenY(kOkY), screenX(kOkProbeX), screenY(kOkY)},
                                  "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string log = ReadFile(work / "tiles.log");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut)
            << "waited in vain for: " << ReadFile(work / "waited") << "program output:\n"
            << log;
    ASSERT_EQ(code, 0) << log;

    int width = 0, height = 0;
    ParseGeometry(ReadFile(work / "geometry-full"), &width, &height);
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);

    std::string error;
    const std::optional<velmtest::Screen> screen = velmtest::ReadXwd(work / "full.xwd", &error);
    ASSERT_TRUE(screen.has_value()) << error;
    ASSERT_EQ(screen->width, kScreenWidth);
    ASSERT_EQ(screen->height, kScreenHeight);
    int barPixels = 0;
    for (int x = 0; x < kScreenWidth; ++x)
        for (int y = 0; y < bar - 1; ++y)
            barPixels += (screen->At(x, y) != 0) + (screen->At(x, kScreenHeight - 1 - y) != 0);
    EXPECT_EQ(barPixels, 0) << "the bars above and below the picture are not black";
    const velmtest::Box picture = velmtest::DrawnBox(*screen);
    EXPECT_LE(picture.left, 2);
    EXPECT_GE(picture.right, kScreenWidth - 2);
    EXPECT_GE(picture.top, bar - 1);
    EXPECT_LE(picture.bottom, kScreenHeight - bar + 1);
    EXPECT_GT(picture.Height(), placeHeight * 9 / 10) << "no picture between the bars";

    EXPECT_NE(ReadFile(work / "users").find("users.dat"), std::string::npos)
            << "the click on OK made no player; program output:\n"
            << log;

    ParseGeometry(ReadFile(work / "geometry-windowed"), &width, &height);
    EXPECT_EQ(width, kFrameWidth) << "Alt+Enter left no window of the frame's size";
    EXPECT_EQ(height, kFrameHeight);
}

}  // namespace
