// The loop of the application ends the run when another thread heard first that the display
// went away: the program (DisplayLossLoopProgram.cpp) on an X server of its own, which ends
// the connection the other thread uses. Exit code 3, the reason on stderr and the settings
// saved at the end. Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::FindOnPath;
using velmtest::ReadFile;

// Arguments: work folder, program. Leaves "code" (the program's exit status).
std::string RunScript() {
    return std::string("work=$1; program=$2; ") + velmtest::XvfbShellFunctions() +
           "startx 640x480; "
           "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "\"$program\" \"$work\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "ready() { [ -e \"$work/ready\" ] || ! kill -0 $game 2>/dev/null; }; "
           "need 120 'the program to open its other connection' ready; "
           "other() { id=$(xdotool search --name 'Velm other connection' 2>/dev/null | head -n 1); [ -n \"$id\" ]; }; "
           "need 60 'the window of the other connection' other; "
           "xdotool windowkill $id; touch \"$work/killed\"; "
           "need 120 'the program to end after its display went away' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

TEST(DisplayLossLoop, TheLoopEndsTheRunThatAnotherThreadFoundLost) {
    if (!FindOnPath("Xvfb").has_value()) GTEST_SKIP() << "Xvfb is not installed";
    if (!FindOnPath("xdotool").has_value()) GTEST_SKIP() << "xdotool is not installed";
    velmtest::TempDir work;
    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "display-loss-loop", work.Path(), VELM_DISPLAY_LOSS_LOOP_PROGRAM}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
    EXPECT_NE(ReadFile(work / "err.txt").find("The display went away; the program ends after its last saves.\n"),
              std::string::npos)
            << all;
    ASSERT_TRUE(std::filesystem::exists(work / "registry.txt")) << all;
    // The start marks a run in progress; the end's saves take the mark away.
    EXPECT_NE(ReadFile(work / "registry.txt").find("\"InProgress\"=dword:00000000"), std::string::npos)
            << "the settings were not saved at the end:\n"
            << ReadFile(work / "registry.txt") << all;
}

}  // namespace
