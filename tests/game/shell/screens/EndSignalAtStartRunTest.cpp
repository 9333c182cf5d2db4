// SIGTERM, SIGINT and SIGHUP in the program's start, before its window: while SDL's video starts
// (the program waits for the X server's answer to its first connection, kept back by a stand-in X
// server, DisplayStandIn.cpp), and just before the box of a start that finds another copy of the
// game holding the data folder without answering (that copy waits for its own display's answer).
// With no box the run ends as a clean one once its window looks at its events: exit code 0 and
// the settings written. The box is never shown: the run ends as one ended from outside, exit code
// 3 with the reason and the box's text on stderr, the settings written. A hang-up the program was
// started to ignore (nohup) stays ignored: the box shows, and its answer ends the start with exit
// code 1. The players and the score table, not read yet, stay as they were. The program runs on
// an X server of the test's own. Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using velmtest::ReadFile;

// The script of one run. Arguments: work folder, program, content folder, stand-in program, where
// the signal comes, the signal's name, and the signal the program is started to ignore (or
// nothing). The player files are in the work folder's data home already. The program's end
// signals are otherwise at their defaults (a shell's background command ignores SIGINT).
// - "video": the program starts on the stand-in display, which keeps everything back; once the
//   program has connected to it the signal is sent, then the stand-in lets everything through.
// - "box": a first copy starts on the stand-in display and is kept there, the data folder its own;
//   the program starts on the test's X server beside it, on the same data home with settings of
//   its own, and gets the signal once it has written its settings, while it waits for the first
//   copy's answer: it ends well within the 30 s it would wait for that (SingleInstance.h). When it
//   ignores the signal, the first copy is then stopped (no answer can come) and the box that
//   follows is answered with the Return key once it shows.
// The script waits for the program to end ("code": its exit status). Exit codes as
// XvfbShellFunctions() gives them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; standin=$4; where=$5; sig=$6; ignored=$7; ") +
           velmtest::XvfbShellFunctions() + programrun::StandInShellFunctions() +
           "startx 1280x1024; "
           "first=; stand=; "
           "trap '[ -z \"$stand\" ] || kill $stand 2>/dev/null; [ -z \"$first\" ] || kill -KILL -$first 2>/dev/null' "
           "EXIT; "
           "standin held; "
           "unset='-u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY'; "
           "ends=120; "
           "if [ $where = video ]; then "
           "  setsid env --default-signal=INT,TERM,HUP $unset DISPLAY=$kept "
           "  XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "  \"$tiles\" -windowed \"-changedir=$content\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "  need 60 'the program to connect to its display' test -e \"$work/standin.connected\"; "
           "  kill -$sig $game; kill -USR1 $stand; "
           "else "
           "  setsid env $unset DISPLAY=$kept XDG_CONFIG_HOME=\"$work/first\" XDG_DATA_HOME=\"$work/data\" "
           "  \"$tiles\" -windowed \"-changedir=$content\" >\"$work/first.txt\" 2>&1 & first=$!; "
           "  need 60 'the first copy to connect to its display' test -e \"$work/standin.connected\"; "
           "  setsid env --default-signal=INT,TERM,HUP ${ignored:+--ignore-signal=$ignored} $unset "
           "  XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "  \"$tiles\" -windowed \"-changedir=$content\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "  need 60 \"the program's settings to be written\" test -e \"$work/config/" +
           programrun::kSettingsFile +
           "\"; "
           "  kill -$sig $game; ends=20; "
           "  if [ -n \"$ignored\" ]; then "
           "    ends=120; "
           "    kill -STOP $first; "
           "    shownOrEnded() { named 'FATAL ERROR' || ended; }; "
           "    need 60 'the start box to show' shownOrEnded; "
           "    if named 'FATAL ERROR'; then xdotool key --window $found Return; fi; "
           "  fi; "
           "fi; "
           "need $ends \"the program to end after $sig\" ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* where;
    const char* signal;
    // The signal the program is started to ignore, or "".
    const char* ignored;
    const char* code;
    // Whether stderr tells why the run ended, with the box's caption and text.
    bool toldWhy;
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class EndSignalAtStartRun : public ::testing::TestWithParam<Case> {};

TEST_P(EndSignalAtStartRun, EndsAsTheSignalSaysAndLeavesThePlayerAlone) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    const std::filesystem::path data = programrun::PutPlayer(work.Path());
    const auto playerFiles = programrun::PlayerFileTimes(data);

    const int code = plat::RunChildProcess("/bin/sh",
                                           {"-c", RunScript(), "end-signal-at-start", work.Path(), VELM_TILES_PROGRAM,
                                            kContent, VELM_DISPLAY_STAND_IN, c.where, c.signal, c.ignored},
                                           "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string errors = ReadFile(work / "err.txt");
    const std::string all = ReadFile(work / "out.txt") + errors;
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);

    EXPECT_EQ(ReadFile(work / "code"), std::string(c.code) + "\n") << all;
    if (c.toldWhy) {
        const std::string why = std::string("SIG") + c.signal +
                                " came before a message box opened; the program ends after its last saves.\nFATAL "
                                "ERROR\nThe game is already running, but it does not answer";
        EXPECT_NE(errors.find(why), std::string::npos) << all;
    }
    // A start that could not be made writes no settings back (exit code 1).
    if (std::string(c.code) != "1") {
        const std::string settings = ReadFile(work / (std::string("config/") + programrun::kSettingsFile));
        EXPECT_NE(settings.find(programrun::kNoRunInProgress), std::string::npos)
                << "the settings still mark the run as in progress:\n"
                << settings;
    }
    EXPECT_EQ(programrun::PlayerFileTimes(data), playerFiles) << "the player's files were written\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSignalAtStartRun,
                         ::testing::Values(Case{"TermWhileTheVideoStarts", "video", "TERM", "", "0", false},
                                           Case{"IntWhileTheVideoStarts", "video", "INT", "", "0", false},
                                           Case{"HupWhileTheVideoStarts", "video", "HUP", "", "0", false},
                                           Case{"TermBeforeTheStartBox", "box", "TERM", "", "3", true},
                                           Case{"IntBeforeTheStartBox", "box", "INT", "", "3", true},
                                           Case{"HupBeforeTheStartBox", "box", "HUP", "", "3", true},
                                           Case{"IgnoredHupBeforeTheStartBox", "box", "HUP", "HUP", "1", false}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
