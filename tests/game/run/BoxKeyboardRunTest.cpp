// The keyboard and the pointer after a message box of the game itself: the profiler's results
// box (Ctrl+Alt+D, then F2 starts the profiler and F2 again shows its results), answered with
// Return at the main menu and in a free-play level. The program runs in a window on an X server
// of its own with no window manager, as in a bare X session or a kiosk, where only the
// programs themselves give the keyboard's focus: SDL gives it to the game's window as the window
// shows, and the box takes it while it is up. Skips itself where Xvfb or xdotool is not
// installed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using programrun::kDataFolder;
using velmtest::ReadFile;

// The script of one run. Arguments: work folder, program, content folder, where the box comes:
// "menu" (the main menu answers the pointer) or "level" (Free Play, Continue on the question
// about the player's game in progress, Play on the level list, and the level's tiles dealt: its
// Shuffle button is ready), and how the box ends:
// - "answer": answered with the Return key where the focus is;
// - "TERM", "KILL": its helper (velm_message_box in the game's session) gets that signal;
// - "STOP": the game is stopped (SIGSTOP) while the box is up, the box is answered with the
//   Return key, the Escape key goes to the game's window once the focus is back on it, and the
//   game goes on (SIGCONT): a key given while the game was slow to come back to its events.
// Then, at the main menu, a click on High Scores shows the score table (its Back button), and in
// the level the Escape key (given already with "STOP") opens the level's menu (its Help button).
// The focus once the box has gone is kept in "focus", the game window's id in "window". SIGTERM
// ends the run ("code": its exit status). The click places and the colours are frame pixels of
// the content's screens, as in EndSignalRunTest.cpp. Exit codes as XvfbShellFunctions() gives
// them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; where=$4; end=$5; data=\"$work/") + kDataFolder + "\"; " +
           velmtest::XvfbShellFunctions() + programrun::GameShellFunctions() + R"sh(
startx 1280x1024
startgame -u VELM_NONINTERACTIVE
echo $id >"$work/window"
if [ $where = level ]; then
  tolevellist
  touch "$work/play"; xdotool click 1
  need 120 "the level's start to save the player" newer "$data/Road.dat" "$work/play"
  need 120 "the level's tiles to be dealt (its Shuffle button ready)" dealt
fi
need 30 "the program's window to have the focus" focused $id
results() { named 'Perf Results'; }
noResults() { ! results; }
# The pointer stays over the window.
xdotool key ctrl+alt+d; xdotool key F2; xdotool key F2
need 60 "the profiler's box to show" results
need 30 "the profiler's box to take the focus" focused $found
case $end in
  answer)
    xdotool key Return
    need 60 "the profiler's box to be answered with the Return key" noResults;;
  TERM|KILL)
    helper=$(ps -o pid=,args= -s $game | awk '$2 ~ /(^|\/)velm_message_box$/ { print $1 }')
    [ -n "$helper" ] || { echo "the box's helper in the program's session" >>"$work/waited"; finish 3; }
    kill -$end $helper
    need 60 "the profiler's box to go with its helper" noResults;;
  STOP)
    kill -STOP $game
    xdotool key Return
    need 60 "the profiler's box to be answered with the Return key" noResults;;
esac
waitfor 10 "the focus to come back to the program's window" focused $id
xdotool getwindowfocus >"$work/focus" 2>/dev/null
if [ $end = STOP ]; then
  [ $where = menu ] || xdotool key Escape
  kill -CONT $game
fi
if [ $where = level ]; then
  [ $end = STOP ] || xdotool key Escape
  need 60 "the level's menu to open on the Escape key after the box" shows $((wx + 450)) $((wy + 285)) 567eb1
else
  xdotool mousemove $((wx + 512)) $((wy + 388)) click 1
  need 60 'the score table to show on a click on High Scores after the box' shows $((wx + 320)) $((wy + 700)) 2f5a92
fi
kill -TERM $game
need 120 'the program to end after SIGTERM' ended
wait $game; echo $? >"$work/code"; game=
finish 0
)sh";
}

struct Case {
    const char* what;
    const char* where;
    const char* end;  // how the box ends (the script's)
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class BoxKeyboardRun : public ::testing::TestWithParam<Case> {};

// Once the box is answered, or its helper ended without an answer, the keyboard's focus is the
// game's window again, where it was before the box: the next key and click reach the game. Left
// on the root window, as the box's own "revert to parent" leaves it, the game would take neither
// for the rest of the run: it is told that its window lost the focus, and nothing gives it back.
// A key given to the game's window after the box's answer reaches the game however long the game
// takes to come back to its events; what was given while the box was up never does.
TEST_P(BoxKeyboardRun, TheGameTakesKeysAndClicksAgainAfterTheBox) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    programrun::PutPlayer(work.Path());

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "box-keyboard", work.Path(), VELM_TILES_PROGRAM, kContent, c.where, c.end},
            "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    EXPECT_EQ(ReadFile(work / "focus"), ReadFile(work / "window")) << "the focus after the box";
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), "0\n") << all;
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxKeyboardRun,
                         ::testing::Values(Case{"AtTheMenu", "menu", "answer"}, Case{"InALevel", "level", "answer"},
                                           Case{"InALevelWithItsHelperEndedBySigterm", "level", "TERM"},
                                           Case{"InALevelWithItsHelperKilled", "level", "KILL"},
                                           Case{"InALevelWhileTheGameIsStopped", "level", "STOP"}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
