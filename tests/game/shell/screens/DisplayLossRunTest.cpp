// The program's display going away under it (the player's X session ends, the X server
// crashes), with a message box up and without: the program on an X server of its own, killed
// once the program is where the case wants it. The run ends as one ended from outside: exit
// code 3, the reason (and the box's text) on stderr, and the run's last saves on disk. Skips
// itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// A demo that passes the file's checks and whose first command is not the display mode that
// every recording starts with: its playback stops with "Invalid demo file." in a box, once the
// window is open.
const unsigned char kDamagedDemo[] = {
        0x78, 0xEF, 0xBE, 0x42,                // the demo file's mark
        2,    0,    0,    0,                   // its format
        0,    0,    0,    0,                   // the run's seed
        3,    0,    '1',  '.',  '0',           // the game's version
        4,    0,    0,    0,    0,   0, 0, 0,  // no markers
        16,   0,    0,    0,                   // the recorded updates
        0xA0, 0x00,                            // a key's character at update 0
};

// The script of one run. Arguments: work folder, program, content folder, options, what to wait
// for ("loaded": the log says the game is loaded; "box": a message box captioned "FATAL ERROR"
// is on the screen) and how the display goes away ("server": the X server is killed; "window":
// the X server ends the game window's connection and goes on). The player files are in the work
// folder's data home already. Once the program is there, "before" is written, the display goes
// away, and the script waits for the program to end ("code": its exit status), then for every
// process of its session ("left": those still there). Exit codes as XvfbShellFunctions() gives
// them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; options=$4; until=$5; how=$6; ") +
           velmtest::XvfbShellFunctions() +
           "startx 1280x1024; "
           "setsid env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY "
           "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "\"$tiles\" -windowed \"-changedir=$content\" $options >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           // setsid makes the program the leader of a session of its own, its box's helper in it.
           "session=$game; "
           "loaded() { grep -q 'Resource Loading Time' \"$work/data/Ossmire/Tilvoria/tiles.log\" 2>/dev/null; }; "
           "box() { named 'FATAL ERROR'; }; "
           "need 240 \"the program to show that it is $until\" $until; "
           "if [ $how = window ]; then need 60 'the game window to be mapped' mapped; fi; "
           "touch \"$work/before\"; "
           "case $how in server) kill -KILL $xvfb;; window) xdotool windowkill $id;; esac; "
           "need 120 'the program to end after its display went away' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "leftover() { ps -o pid=,stat=,args= -s $session 2>/dev/null | awk '$2 !~ /^Z/'; }; "
           "noneLeft() { [ -z \"$(leftover)\" ]; }; "
           "waitfor 60 'the processes of the program to end' noneLeft; leftover >\"$work/left\"; "
           "finish 0";
}

struct Case {
    const char* what;
    const char* options;
    const char* until;
    const char* how;
    // Whether the content has lost the picture that the loading thread reads: it shows a box.
    bool missingPicture;
    const char* stderrHas;
    // What stderr holds after the reason: the box's caption and text, or nothing.
    const char* boxText;
    // Whether the players and the score table are written at the end.
    bool saves;
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class DisplayLossRun : public ::testing::TestWithParam<Case> {};

TEST_P(DisplayLossRun, EndsAsAnEndFromOutsideAfterTheLastSaves) {
    const Case& c = GetParam();
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    std::string content = kContent;
    if (c.missingPicture) {
        content = work / "content";
        std::filesystem::copy(kContent, content, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(std::filesystem::remove(content + "/images/game/dialogbox.png"));
    }
    // A player who has played, and the score table: the end's saves write them again.
    const std::filesystem::path data = programrun::PutPlayer(work.Path());
    std::ofstream(data / "velmapp.dmo", std::ios::binary)
            .write(reinterpret_cast<const char*>(kDamagedDemo), sizeof kDamagedDemo);

    const int code = plat::RunChildProcess(
            "/bin/sh",
            {"-c", RunScript(), "display-loss", work.Path(), VELM_TILES_PROGRAM, content, c.options, c.until, c.how},
            "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string errors = ReadFile(work / "err.txt");
    const std::string all = ReadFile(work / "out.txt") + errors;
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);

    EXPECT_EQ(ReadFile(work / "code"), std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
    const size_t reason = errors.find(c.stderrHas);
    EXPECT_NE(reason, std::string::npos) << all;
    if (reason != std::string::npos) {
        EXPECT_NE(errors.find(c.boxText, reason + std::string(c.stderrHas).size()), std::string::npos) << all;
    }
    EXPECT_EQ(all.find("answered"), std::string::npos) << all;
    EXPECT_EQ(ReadFile(work / "left"), "") << "processes of the program left after its end";

    if (c.saves) {
        const auto before = std::filesystem::last_write_time(work / "before");
        for (const char* name : programrun::kPlayerFiles)
            EXPECT_GT(std::filesystem::last_write_time(data / name), before) << name << " was not saved at the end\n"
                                                                             << all;
    }
}

INSTANTIATE_TEST_SUITE_P(
        Cases, DisplayLossRun,
        ::testing::Values(
                // No box: the title or the menu is up, the loop and the pointer's thread use the
                // display.
                Case{"NoBox", "", "loaded", "server", false,
                     "The display went away; the program ends after its last saves.\n", "", true},
                // The same connection ended by the X server while it goes on.
                Case{"NoBoxWindowKilled", "", "loaded", "window", false,
                     "The display went away; the program ends after its last saves.\n", "", true},
                // The loading thread's box about the missing picture, while the loop draws.
                Case{"LoadingBox", "", "box", "server", true,
                     "The display went away while a message box was open; the program ends after its last saves.\n",
                     "FATAL ERROR\n", true},
                // A played demo that cannot be played on says so in a box, the loop waiting
                // for it; the players are not read yet, so there is nothing to save.
                Case{"DemoBox", "-play", "box", "server", false,
                     "The display went away while a message box was open; the program ends after its last saves.\n",
                     "FATAL ERROR\nInvalid demo file.\n", false}),
        [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });

}  // namespace
