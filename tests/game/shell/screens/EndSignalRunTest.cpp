// The program told to end by a signal with no message box up (the terminal that started it
// closed, the player's session ends, a kill): SIGTERM, SIGINT and SIGHUP at the main menu and in
// a free-play level. The run ends as a clean one: exit code 0, and the players, the score
// table and the settings saved after the signal, the settings no longer marking a run in
// progress. The program runs in a window on an X server of its own, with the simple road's
// player, and is driven there with xdotool. Skips itself where Xvfb or xdotool is not
// installed.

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
using programrun::kDataFolder;
using velmtest::ReadFile;

const char* const kSettings = "config/velm/registry.txt";
const char* const kNoRunInProgress = "\"InProgress\"=dword:00000000";

// The script of one run. Arguments: work folder, program, content folder, where the signal
// comes ("menu": the main menu answers the pointer; "level": Free Play, Continue on the question
// about the player's game in progress, then Play on the level list, and the level's start has
// saved the player) and the signal's name. The player files
// are in the work folder's data home already. The program's end signals are set to their
// defaults (a shell's background command ignores SIGINT). Once the program is there, "before"
// is written, the file clock moves past it, the signal is sent, and the script waits for the
// program to end ("code": its exit status). The click places and the colours that show a
// control answering the pointer are frame pixels of the content's screens, as in
// MouseLevelWindowTest.cpp. Exit codes as XvfbShellFunctions() gives them; what a wait waited
// for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; where=$4; sig=$5; data=\"$work/") + kDataFolder + "\"; " +
           velmtest::XvfbShellFunctions() + programrun::GameShellFunctions() +
           "startx 1280x1024; "
           "startgame; "
           "if [ $where = level ]; then "
           "  tolevellist; "
           "  touch \"$work/play\"; xdotool click 1; "
           "  need 120 \"the level's start to save the player\" newer \"$data/Road.dat\" \"$work/play\"; "
           "fi; "
           // A save after the signal is newer than \"before\" even on a file clock that moves in steps.
           "touch \"$work/before\"; "
           "ticked() { touch \"$work/after\"; newer \"$work/after\" \"$work/before\"; }; "
           "need 30 'the file clock to move on' ticked; "
           "kill -$sig $game; "
           "need 120 \"the program to end after $sig\" ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* where;
    const char* signal;
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class EndSignalRun : public ::testing::TestWithParam<Case> {};

TEST_P(EndSignalRun, EndsAsACleanRunAfterTheLastSaves) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    const std::filesystem::path data = programrun::PutPlayer(work.Path());

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "end-signal", work.Path(), VELM_TILES_PROGRAM, kContent, c.where, c.signal},
            "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);

    EXPECT_EQ(ReadFile(work / "code"), "0\n") << all;
    const auto before = std::filesystem::last_write_time(work / "before");
    for (const char* name : programrun::kPlayerFiles)
        EXPECT_GT(std::filesystem::last_write_time(data / name), before) << name << " was not saved at the end\n"
                                                                         << all;
    ASSERT_TRUE(std::filesystem::exists(work / kSettings)) << all;
    EXPECT_GT(std::filesystem::last_write_time(work / kSettings), before) << "the settings were not saved at the end";
    EXPECT_NE(ReadFile(work / kSettings).find(kNoRunInProgress), std::string::npos)
            << "the settings still mark the run as in progress:\n"
            << ReadFile(work / kSettings);
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSignalRun,
                         ::testing::Values(Case{"TermAtMenu", "menu", "TERM"}, Case{"IntAtMenu", "menu", "INT"},
                                           Case{"HupAtMenu", "menu", "HUP"}, Case{"TermInLevel", "level", "TERM"},
                                           Case{"IntInLevel", "level", "INT"}, Case{"HupInLevel", "level", "HUP"}),
                         [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
