// End signals around a message box of the game itself: the profiler's results box (the
// developer keys: Ctrl+Alt+D, then F2 starts the profiler and F2 again shows its results), shown
// by the main thread from the main menu. The program runs in a window on an X server of its own,
// with the simple road's player, and is driven there with xdotool. Skips itself where Xvfb or
// xdotool is not installed.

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

// The script of one run. Arguments: work folder, program, content folder, and the case:
// - "hang-up-ignored": the program is started with SIGHUP ignored (as nohup starts it). At the
//   main menu it gets a hang-up, then the profiler's box is brought up, it gets another, the box
//   is answered, the main menu answers the pointer again, and SIGTERM ends the run;
// - "term-before-box": at the main menu the profiler is started; the program is stopped, the
//   key that asks for its box is given and SIGTERM sent, and the program goes on: the signal is
//   sent before the box is asked for, and the quit event is behind the key.
// Once the last signal is near, "before" is written and the file clock moves past it. Then the
// script waits for the program to end ("code": its exit status). The click places and colours
// are those of EndSignalRunTest.cpp. Exit codes as XvfbShellFunctions() gives them; what a wait
// waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; how=$4; ") + velmtest::XvfbShellFunctions() +
           "startx 1280x1024; "
           "ignored=; if [ $how = hang-up-ignored ]; then ignored=--ignore-signal=HUP; fi; "
           "setsid env --default-signal=INT,TERM,HUP $ignored -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u "
           "WAYLAND_DISPLAY "
           "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "\"$tiles\" -windowed \"-changedir=$content\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "need 240 \"the program's window\" mapped; "
           "eval \"$(xdotool getwindowgeometry --shell $id)\"; wx=$X; wy=$Y; "
           "menu() { pointed $((wx + 510)) $((wy + 322)) $((wx + 480)) $((wy + 314)) 50a993; }; "
           "need 240 'Free Play on the main menu to answer the pointer' menu; "
           "fail() { echo \"$1\" >>\"$work/waited\"; xstate >>\"$work/waited\"; finish 3; }; "
           "results() { named 'Perf Results'; }; "
           "resultsOrEnded() { results || ended; }; "
           "noResults() { ! results; }; "
           "touch \"$work/before\"; "
           "ticked() { touch \"$work/after\"; newer \"$work/after\" \"$work/before\"; }; "
           "need 30 'the file clock to move on' ticked; "
           // The pointer stays over the window: the keys go there.
           "xdotool key ctrl+alt+d; xdotool key F2; "
           "if [ $how = hang-up-ignored ]; then "
           "  kill -HUP $game; "
           "  xdotool key F2; "
           "  need 60 \"the profiler's box to show\" resultsOrEnded; "
           "  results || fail \"the profiler's box to show (the program ended first)\"; "
           "  kill -HUP $game; "
           "  xdotool key --window $found Return; "
           "  need 60 \"the profiler's box to be answered\" noResults; "
           "  need 60 'Free Play on the main menu to answer the pointer after the box' menu; "
           "  kill -TERM $game; "
           "else "
           "  kill -STOP $game; xdotool key F2; kill -TERM $game; kill -CONT $game; "
           "fi; "
           "need 120 'the program to end' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* how;
    const char* code;
    // On stderr (empty: nothing asked), or else `orSaid` when that is given.
    const char* said;
    const char* orSaid;
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class BoxSignalRun : public ::testing::TestWithParam<Case> {};

// A hang-up the program was started to ignore stays ignored, with no box up and with one up:
// the run goes on until SIGTERM ends it as a clean run. SIGTERM that came just before the box
// was asked for ends the run as one ended from outside; the box never waits for an answer.
// Either way the run's last saves are made after the last signal.
TEST_P(BoxSignalRun, EndsAsTheSignalsSayAfterTheLastSaves) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    const std::filesystem::path data = programrun::PutPlayer(work.Path());

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "box-signal", work.Path(), VELM_TILES_PROGRAM, kContent, c.how}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string errors = ReadFile(work / "err.txt");
    const std::string all = ReadFile(work / "out.txt") + errors;
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);

    EXPECT_EQ(ReadFile(work / "code"), std::string(c.code) + "\n") << all;
    EXPECT_TRUE(errors.find(c.said) != std::string::npos ||
                (c.orSaid != nullptr && errors.find(c.orSaid) != std::string::npos))
            << all;
    const auto before = std::filesystem::last_write_time(work / "before");
    for (const char* name : programrun::kPlayerFiles)
        EXPECT_GT(std::filesystem::last_write_time(data / name), before) << name << " was not saved at the end\n"
                                                                         << all;
}

INSTANTIATE_TEST_SUITE_P(
        Cases, BoxSignalRun,
        // A signal sent to a process is taken by whichever of its threads the system picks. When
        // that thread runs the handler only after the main thread has begun the box, the end
        // counts as one that came while the box was open; the box never waits for an answer.
        ::testing::Values(Case{"HangUpIgnored", "hang-up-ignored", "0", "", nullptr},
                          Case{"TermBeforeTheBox", "term-before-box", "3",
                               "SIGTERM came before a message box opened; the program ends after its last "
                               "saves.\nPerf Results\n",
                               "SIGTERM came while a message box was open; the program ends after its last "
                               "saves.\nPerf Results\n"}),
        [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
