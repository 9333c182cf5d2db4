// The program's display going away while the program starts, from its first connection to the X
// server to its first frames: SDL's video starting, the window being made and shown. The program
// runs on a stand-in X server (DisplayStandIn.cpp) in front of an X server of the test's own,
// which ends the program's connections once the program has sent a number of bytes. The program
// meets the end when it next reads ("closed") or, the server no longer taking what it sends, at its
// next write ("unread"), where SIGPIPE at its default action would end it first. Either way the
// run ends as one ended from outside: exit code 3, the reason on stderr, the settings written (no
// run marked in progress). A server that ends the first connection before it has answered it is one
// that cannot be reached: the start ends with exit code 1 and says why. The players and the score
// table, not read yet, stay as they were. Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "platform/MessageBox.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using velmtest::ReadFile;

// The script of one run. Arguments: work folder, program, content folder, stand-in program, how
// the stand-in ends the connections and after how many bytes. The player files are in the work
// folder's data home already. The script waits for the program to end ("code": its exit status).
// Exit codes as XvfbShellFunctions() gives them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; standin=$4; how=$5; bytes=$6; ") +
           velmtest::XvfbShellFunctions() + programrun::StandInShellFunctions() +
           "startx 1280x1024; "
           "stand=; trap '[ -z \"$stand\" ] || kill $stand 2>/dev/null' EXIT; "
           "standin $how $bytes; "
           "env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY DISPLAY=$kept "
           "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "\"$tiles\" -windowed \"-changedir=$content\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "need 120 'the program to end after its display went away' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* how;
    // The bytes the program sends before its display goes away. Where that is on this machine's
    // X server: the first connection's set-up is 12 bytes, SDL's video has started by about 1800,
    // the window is made and shown by about 3400, then a connection of the pointer's thread opens
    // and the first frames are shown.
    int bytes;
    int code;
    // On stderr.
    const char* said;
};

constexpr int kFromOutside = plat::kBoxEndedFromOutsideExitCode;
constexpr const char* kGone = "The display went away; the program ends after its last saves.\n";

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DisplayLossAtStartRun : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayLossAtStartRun, EndsWithItsReasonAndLeavesThePlayerAlone) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    const std::filesystem::path data = programrun::PutPlayer(work.Path());
    const auto playerFiles = programrun::PlayerFileTimes(data);

    const int code = plat::RunChildProcess("/bin/sh",
                                           {"-c", RunScript(), "display-loss-at-start", work.Path(), VELM_TILES_PROGRAM,
                                            kContent, VELM_DISPLAY_STAND_IN, c.how, std::to_string(c.bytes)},
                                           "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string errors = ReadFile(work / "err.txt");
    const std::string all = ReadFile(work / "out.txt") + errors;
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    ASSERT_TRUE(std::filesystem::exists(work / "standin.cut")) << "the program ended before its display went away\n"
                                                               << all;

    EXPECT_EQ(ReadFile(work / "code"), std::to_string(c.code) + "\n") << all;
    EXPECT_NE(errors.find(c.said), std::string::npos) << all;
    // A start that could not be made writes no settings back.
    if (c.code == kFromOutside) {
        const std::string settings = ReadFile(work / (std::string("config/") + programrun::kSettingsFile));
        EXPECT_NE(settings.find(programrun::kNoRunInProgress), std::string::npos)
                << "the settings still mark the run as in progress:\n"
                << settings;
    }
    EXPECT_EQ(programrun::PlayerFileTimes(data), playerFiles) << "the player's files were written\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, DisplayLossAtStartRun,
                         ::testing::Values(Case{"ClosedBeforeTheFirstAnswer", "closed", 1, 1,
                                                "The game's window could not be opened: video: cannot open the X "
                                                "display"},
                                           Case{"ClosedAfterTheFirstSetUp", "closed", 13, kFromOutside, kGone},
                                           Case{"UnreadAfterTheFirstSetUp", "unread", 13, kFromOutside, kGone},
                                           Case{"ClosedWhileTheVideoStarts", "closed", 1000, kFromOutside, kGone},
                                           Case{"UnreadWhileTheVideoStarts", "unread", 1000, kFromOutside, kGone},
                                           Case{"ClosedWhileTheWindowIsMade", "closed", 2300, kFromOutside, kGone},
                                           Case{"UnreadWhileTheWindowIsMade", "unread", 2300, kFromOutside, kGone},
                                           Case{"ClosedAtTheFirstFrames", "closed", 3600, kFromOutside, kGone},
                                           Case{"UnreadAtTheFirstFrames", "unread", 3600, kFromOutside, kGone}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
