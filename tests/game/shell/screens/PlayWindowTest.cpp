// The program as a new user starts it (`tiles -windowed` from the build folder, as ./play.sh
// does) on a virtual X server, with fresh settings and data folders. The X server keeps its
// screen in a file (Xvfb -fbdir, XWD format), which the test reads again and again while the
// program starts: the window must come to show the title and the menu, not a blank or
// single-colour area, and the program must still run then. A bound only ends a hang.
// Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "platform/ChildProcess.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::Box;
using velmtest::DrawnBox;
using velmtest::FindOnPath;
using velmtest::ReadFile;
using velmtest::ReadXwd;
using velmtest::Screen;

// How long the test looks at the screen before it gives up: a bound on a hang.
constexpr std::chrono::seconds kLookBound{120};

// The X screen, larger than the window so that the window's place shows against the black
// root window.
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

size_t DistinctColours(const Screen& screen, const Box& box) {
    std::unordered_set<uint32_t> colours;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) colours.insert(screen.At(x, y));
    }
    return colours.size();
}

// The shell script that runs the X server and the program, and ends both once the test has
// looked ("looked" in the work folder). Arguments: work folder, build folder, program. It
// writes "tiles.log", and "alive" when the program still ran then. Exit codes as
// XvfbShellFunctions() gives them.
std::string RunScript() {
    return "work=$1; build=$2; tiles=$3; " + std::string(velmtest::XvfbShellFunctions()) +
           "mkdir -p \"$work/config\" \"$work/data\"; startx " + std::to_string(kScreenWidth) + "x" +
           std::to_string(kScreenHeight) +
           "; (cd \"$build\" && exec env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE "
           "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" \"$tiles\" -windowed "
           ">\"$work/tiles.log\" 2>&1) & game=$!; "
           "looked() { [ -e \"$work/looked\" ]; }; need " +
           std::to_string(kLookBound.count() + 60) +
           " 'the test to look at the screen' looked; "
           "if kill -0 $game 2>/dev/null; then touch \"$work/alive\"; fi; "
           "finish 0";
}

// The window's figures on a copy of the screen, and whether they show it whole.
bool ShowsTitleAndMenu(const Screen& screen, std::string* figures) {
    const Box window = DrawnBox(screen);
    // The title sits in the window's top third, the menu in the middle third.
    const int third = window.Height() / 3;
    const size_t title = DistinctColours(screen, Box{window.left, window.top, window.right, window.top + third});
    const size_t menu =
            DistinctColours(screen, Box{window.left, window.top + third, window.right, window.top + 2 * third});
    *figures = "window " + std::to_string(window.Width()) + " x " + std::to_string(window.Height()) + ", " +
               std::to_string(title) + " colours in the title third, " + std::to_string(menu) + " in the menu third";
    // The window is the program's 1024 x 768 (the picture may darken to black at an edge).
    return screen.width == kScreenWidth && window.Width() >= 900 && window.Height() >= 640 && title >= 1000 &&
           menu >= 1000;
}

TEST(PlayWindow, TheStartedProgramShowsTheTitleAndMenuInItsWindow) {
    if (!FindOnPath("Xvfb").has_value()) GTEST_SKIP() << "Xvfb is not installed";
    if (!FindOnPath("xdotool").has_value()) GTEST_SKIP() << "xdotool is not installed";
    velmtest::TempDir work;
    std::atomic<bool> ended{false};
    int code = -1;
    std::thread run([&] {
        code = plat::RunChildProcess(
                "/bin/sh", {"-c", RunScript(), "play-window", work.Path(), VELM_BUILD_DIR, VELM_TILES_PROGRAM}, "");
        ended = true;
    });
    // The screen as the program draws it, looked at until it shows the window whole; the
    // first and the last figures seen for a failure.
    std::string first;
    std::string last;
    bool shown = false;
    velmtest::WaitUntil(
            [&] {
                std::string error;
                const std::optional<Screen> screen = ReadXwd(work / "fb/Xvfb_screen0", &error);
                if (screen.has_value()) {
                    shown = ShowsTitleAndMenu(*screen, &last);
                    if (first.empty()) first = last;
                }
                return shown || ended;
            },
            kLookBound);
    std::ofstream(work / "looked").put('\n');
    run.join();
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string log = ReadFile(work / "tiles.log");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited");
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(shown) << "first seen: " << first << "\nlast seen: " << last << "\nprogram output:\n" << log;
    EXPECT_TRUE(std::filesystem::exists(work / "alive")) << "the program ended early:\n" << log;
}

}  // namespace
