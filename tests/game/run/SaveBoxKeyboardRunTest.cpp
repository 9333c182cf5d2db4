// The game's own "Not saved" box as a level starts, answered with the keyboard: the player's
// file cannot be written (a folder stands where it goes) when Play on the level list starts the
// board, whose screen takes the keys as it starts, once its cover has gone; the box over it
// takes them from it. The program runs in a window on an X server of its own with no window
// manager. Skips itself where Xvfb or xdotool is not installed.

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

// The script of one run. Arguments: work folder, program, content folder, the key (xdotool's
// name) that answers the box. Free Play, Continue on the question about the player's game in
// progress, then the player's file is replaced by a folder and Play on the level list starts
// the level. Once the board's screen shows with its cover gone and the box stands over it, the
// key is given; the box must go, the board go on to play (its Shuffle button ready), and the
// Escape key then open the level's menu: the keys are the board's again. SIGTERM ends the run
// ("code": its exit status). The click places and colours are frame pixels of the content's
// screens, as in BoxKeyboardRunTest.cpp. Exit codes as XvfbShellFunctions() gives them (4: the
// player's file could not be replaced); what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; key=$4; data=\"$work/") + kDataFolder + "\"; " +
           velmtest::XvfbShellFunctions() + programrun::GameShellFunctions() + R"sh(
startx 1280x1024
startgame -u VELM_NONINTERACTIVE
tolevellist
rm "$data/Road.dat" && mkdir "$data/Road.dat" || finish 4
xdotool click 1
need 30 "the program's window to have the focus" focused $id
# The board's Menu label drawn in full: the cover, which darkens the screen, has gone (within 2
# of the colour: the cover's last step before it goes darkens by 3), and the screen has taken the
# keys.
bright() {
  _p=$(pixel $1 $2); echo " (pixel $1,$2 showed ${_p:-nothing}, not $3)" >"$work/looked"
  [ ${#_p} -eq 6 ] || return 1
  for _i in 0 2 4; do
    _d=$(( 0x$(echo $_p | cut -c$((_i + 1))-$((_i + 2))) - 0x$(echo $3 | cut -c$((_i + 1))-$((_i + 2))) ))
    [ $_d -le 2 ] && [ $_d -ge -2 ] || return 1
  done
}
need 120 "the board's screen with its cover gone" bright $((wx + 79)) $((wy + 731)) fff5db
# Two places of the box's panel, left of where the tiles lie, and the same places without it.
box() { shows $((wx + 290)) $((wy + 240)) 4e5f8e && shows $((wx + 290)) $((wy + 520)) 1a2444; }
gone() { shows $((wx + 290)) $((wy + 240)) 332f5b && shows $((wx + 290)) $((wy + 520)) 7a5858; }
need 60 'the "Not saved" box in front of the board' box
xdotool key $key
need 60 "the box to go on the key" gone
need 120 "the board to go on to play (its Shuffle button ready)" dealt
xdotool key Escape
need 60 "the level's menu to open on the Escape key after the box" shows $((wx + 450)) $((wy + 285)) 567eb1
kill -TERM $game
need 120 'the program to end after SIGTERM' ended
wait $game; echo $? >"$work/code"; game=
finish 0
)sh";
}

struct Case {
    const char* what;
    const char* key;  // xdotool's name
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class SaveBoxKeyboardRun : public ::testing::TestWithParam<Case> {};

// The run ends with the failure code: its last save of the player failed too, and it says so.
TEST_P(SaveBoxKeyboardRun, TheKeyAnswersTheBoxAtALevelsStartAndTheBoardGoesOn) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    programrun::PutPlayer(work.Path());

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "save-box-keyboard", work.Path(), VELM_TILES_PROGRAM, kContent, c.key}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), "2\n") << all;
    EXPECT_NE(all.find("The last save of the players failed: "), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Keys, SaveBoxKeyboardRun,
                         ::testing::Values(Case{"Return", "Return"}, Case{"KeypadEnter", "KP_Enter"}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
