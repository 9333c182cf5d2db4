// The question at the game's end whether to keep hardware drawing, which the player switched on
// in the options on a card its test did not vouch for: the setting at the next start is what
// the player chose, and nothing when nobody chose. The program runs in a window on an X server
// of its own with no window manager, with the simple road's player, and is driven there with
// xdotool. Skips itself where Xvfb or xdotool is not installed, and where the card test finds
// no 3D drawing (no GL driver) or vouches for the card (no question is asked then).

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using programrun::kSettingsFile;
using velmtest::ReadFile;

// The script of one run. Arguments: work folder, program, content folder, and how the question
// ends: "Return" answers it with the Return key (Yes, its default), "TERM" and "KILL" send its
// helper (velm_message_box in the game's session) that signal, "destroyed" has another program
// destroy its window and "connection" has the X server end its connection and go on (xdotool's
// windowclose and windowkill). Before it, at the main menu:
// Options, Hardware drawing ticked, OK on the box that says it is not recommended here, OK of the
// options, Exit and OK on the question whether to leave. Then the script waits for the program to
// end ("code": its exit status). The click places and colours are frame pixels of the content's
// screens. Exit code 4 when the card test found no 3D drawing, 6 when it vouched for the card;
// the others as XvfbShellFunctions() gives them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; how=$4; settings=\"$work/config/") + kSettingsFile + "\"; " +
           velmtest::XvfbShellFunctions() + programrun::GameShellFunctions() + R"sh(
startx 1280x1024
startgame -u VELM_NONINTERACTIVE
tested() { grep -q '^"FailureReason"=' "$settings" 2>/dev/null; }
need 60 "the card test's outcome in the settings" tested
grep -q '^"FailureReason"=""' "$settings" || finish 4
grep -q '^"Warning"=""' "$settings" && finish 6
xdotool mousemove $((wx + 510)) $((wy + 520)) click 1
options() { pointed $((wx + 450)) $((wy + 515)) $((wx + 470)) $((wy + 515)) 4d83c8; }
need 60 'OK of the options to answer the pointer' options
xdotool mousemove $((wx + 324)) $((wy + 376)) click 1
warned() { pointed $((wx + 450)) $((wy + 492)) $((wx + 470)) $((wy + 486)) 487ec4; }
need 60 'OK of the box that hardware drawing is not recommended to answer the pointer' warned
xdotool click 1
need 60 'OK of the options to answer the pointer again' options
xdotool click 1
leaving() { pointed $((wx + 511)) $((wy + 586)) $((wx + 540)) $((wy + 586)) 662323; }
need 60 'Exit on the main menu to answer the pointer' leaving
xdotool click 1
sure() { pointed $((wx + 401)) $((wy + 492)) $((wx + 371)) $((wy + 492)) 245ea9; }
need 60 'OK of the question whether to leave to answer the pointer' sure
xdotool click 1
need 120 'the question whether to keep hardware drawing' named 'Ossmire Hardware Acceleration Confirmation'
need 30 'the question to take the focus' focused $found
case $how in
  Return) xdotool key Return;;
  TERM|KILL)
    helper=$(ps -o pid=,args= -s $game | awk '$2 ~ /(^|\/)velm_message_box$/ { print $1 }')
    [ -n "$helper" ] || { echo "the question's helper in the program's session" >>"$work/waited"; finish 3; }
    kill -$how $helper;;
  destroyed) xdotool windowclose $found;;
  connection) xdotool windowkill $found;;
esac
need 120 'the program to end' ended
wait $game; echo $? >"$work/code"; game=
finish 0
)sh";
}

struct Case {
    const char* what;
    const char* how;   // how the question ends (the script's)
    bool kept;         // whether hardware drawing is on at the next start
    const char* told;  // what stderr says of a question nobody answered
    bool answerTold;   // whether stderr also tells the question and the answer taken
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class ExitQuestionRun : public ::testing::TestWithParam<Case> {};

// Yes keeps hardware drawing for the next start. A question whose helper ended (a kill, a crash,
// the system short of memory), whose window another program destroyed or whose connection the X
// server ended was answered by nobody: it answers No, as its close would, says so on stderr, and
// the setting stays unwritten, as after a No; the game ends as usual.
TEST_P(ExitQuestionRun, TheSettingIsWhatThePlayerChose) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    programrun::PutPlayer(work.Path());

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "exit-question", work.Path(), VELM_TILES_PROGRAM, kContent, c.how}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string settings = ReadFile(work.Path() + "/config/" + kSettingsFile);
    if (code == 4) GTEST_SKIP() << "the card test found no 3D drawing here (no GL driver):\n" << settings;
    if (code == 6) GTEST_SKIP() << "the card test vouched for this card: no question at the end";
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), "0\n") << all;
    if (c.kept) {
        EXPECT_NE(settings.find("\"Is3D\"=dword:00000001\n"), std::string::npos) << settings;
    } else {
        EXPECT_EQ(settings.find("\"Is3D\""), std::string::npos) << settings;
        EXPECT_NE(all.find(c.told), std::string::npos) << all;
        EXPECT_EQ(all.find("Would you like to keep Hardware Acceleration switched on?\n[answered: No]\n") !=
                          std::string::npos,
                  c.answerTold)
                << all;
    }
}

const char* const kHelperEnded = "The message box ended without an answer: its helper ended.\n";
const char* const kWindowDestroyed =
        "The message box's window was destroyed by another program: it ends as closed without a button.\n";
const char* const kConnectionEnded = "The message box ended without an answer: the X server ended its connection.\n";

INSTANTIATE_TEST_SUITE_P(Cases, ExitQuestionRun,
                         ::testing::Values(Case{"AnsweredYes", "Return", true, "", false},
                                           Case{"WithItsHelperEndedBySigterm", "TERM", false, kHelperEnded, true},
                                           Case{"WithItsHelperKilled", "KILL", false, kHelperEnded, true},
                                           Case{"WithItsWindowDestroyed", "destroyed", false, kWindowDestroyed, false},
                                           Case{"WithItsConnectionEnded", "connection", false, kConnectionEnded, true}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
