// The display going away when a thread other than the loop's meets it first, while the loop
// makes no X call: the program on an X server of its own (DisplayLossProgram.cpp), killed once
// the program's window is up. The other thread goes on on the window's connection, or waits on
// a connection of the program's own; the loop's next call on that connection returns at once,
// and the program ends from outside after its save: exit code 3. Skips itself where Xvfb is not
// installed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::FindOnPath;
using velmtest::ReadFile;

// Arguments: work folder, program, connection. Leaves "code" (the program's exit status).
std::string RunScript() {
    return std::string("work=$1; program=$2; connection=$3; ") + velmtest::XvfbShellFunctions() +
           "startx 320x240; "
           "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY \"$program\" $connection \"$work\" "
           ">>\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "ready() { [ -e \"$work/ready\" ] || ! kill -0 $game 2>/dev/null; }; "
           "need 60 'the program to open its window' ready; "
           "kill -KILL $xvfb; { wait $xvfb; } 2>/dev/null; xvfb=; touch \"$work/killed\"; "
           "need 90 'the program to end after its display went away' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* connection;
    const char* steps;  // what the program's output holds, in order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DisplayLossOffTheLoop : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayLossOffTheLoop, TheLoopEndsTheRunAfterItsSave) {
    const Case& c = GetParam();
    if (!FindOnPath("Xvfb").has_value()) GTEST_SKIP() << "Xvfb is not installed";
    velmtest::TempDir work;
    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "display-loss", work.Path(), VELM_DISPLAY_LOSS_PROGRAM, c.connection}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
    EXPECT_EQ(ReadFile(work / "save"), "saved\n") << all;
    EXPECT_EQ(ReadFile(work / "out.txt"), c.steps) << all;
    EXPECT_NE(ReadFile(work / "err.txt").find("The display went away; the program ends after its last saves.\n"),
              std::string::npos)
            << all;
}

INSTANTIATE_TEST_SUITE_P(
        Cases, DisplayLossOffTheLoop,
        ::testing::Values(
#ifdef VELM_HAVE_X_IO_EXIT_HANDLER
                // The window's connection, which the box's own calls use on the thread that shows it.
                Case{"WindowConnection", "window", "other thread went on\nloop's call returned\n"},
#endif
                // A connection the watch was not told of: the thread that met the loss waits for the loop.
                Case{"OwnConnection", "own", "loop's call returned\n"}),
        [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
