// The program that opens a link hands it to the system's opener (xdg-open), which must start
// with SIGPIPE at its default action, as any program a shell starts: an opener (or the browser
// it starts) that writes to a reader gone away ends there, as it expects. While the program
// watches for the loss of its display, SIGPIPE has a do-nothing handler in the program, which
// the opener's exec sets back to the default; were it ignored instead, the opener would
// inherit that. The program runs in a window on an X server of its own, with a "play.url" in
// its content folder, the link it opens at its end; a stand-in xdg-open first on PATH writes
// down which signals it started with ignored, and the link. The run is ended with SIGTERM once
// it is loaded. Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using velmtest::ReadFile;

const char* const kLink = "https://example.org/after-the-game";

// The stand-in opener: the "SigIgn:" line of its own status, then its argument, written to
// $VELM_TEST_OPENED all at once.
const char* const kOpener =
        "#!/bin/sh\n"
        "grep '^SigIgn:' /proc/$$/status >\"$VELM_TEST_OPENED.tmp\"\n"
        "printf '%s\\n' \"$1\" >>\"$VELM_TEST_OPENED.tmp\"\n"
        "mv \"$VELM_TEST_OPENED.tmp\" \"$VELM_TEST_OPENED\"\n";

// The script of the run. Arguments: work folder, program, content folder. The stand-in opener
// is in "$work/bin", the player's files in the work folder's data home. The program starts with
// its signals at their defaults; once it is loaded it gets SIGTERM, and the script waits for it
// to end ("code": its exit status) and for the opener to have written "opened". Exit codes as
// XvfbShellFunctions() gives them; what a wait waited for in vain is in "waited".
std::string RunScript() {
    return std::string("work=$1; tiles=$2; content=$3; ") + velmtest::XvfbShellFunctions() +
           "startx 1280x1024; "
           "setsid env --default-signal=INT,TERM,HUP,PIPE -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE "
           "-u WAYLAND_DISPLAY PATH=\"$work/bin:$PATH\" VELM_TEST_OPENED=\"$work/opened\" "
           "XDG_CONFIG_HOME=\"$work/config\" XDG_DATA_HOME=\"$work/data\" "
           "\"$tiles\" -windowed \"-changedir=$content\" >\"$work/out.txt\" 2>\"$work/err.txt\" & game=$!; "
           "loaded() { grep -q 'Resource Loading Time' \"$work/data/Ossmire/Tilvoria/tiles.log\" 2>/dev/null; }; "
           "need 240 'the program to be loaded' loaded; "
           "kill -TERM $game; "
           "need 120 'the program to end after SIGTERM' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "need 60 \"the link's opener to run\" test -e \"$work/opened\"; "
           "finish 0";
}

TEST(LinkOpenerRun, TheOpenerStartsWithBrokenPipeAtItsDefault) {
    if (const std::string why = programrun::WhyNoRun(); !why.empty()) GTEST_SKIP() << why;
    velmtest::TempDir work;
    programrun::PutPlayer(work.Path());
    const std::string content = work / "content";
    std::filesystem::copy(kContent, content, std::filesystem::copy_options::recursive);
    std::ofstream(content + "/play.url") << kLink << "\n";
    std::filesystem::create_directory(work / "bin");
    const std::string opener = work / "bin/xdg-open";
    std::ofstream(opener) << kOpener;
    std::filesystem::permissions(opener, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "link-opener", work.Path(), VELM_TILES_PROGRAM, content}, "");
    if (code == velmtest::kXvfbDidNotStart) GTEST_SKIP() << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    const std::string all = ReadFile(work / "out.txt") + ReadFile(work / "err.txt");
    ASSERT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n" << all;
    ASSERT_EQ(code, 0);
    EXPECT_EQ(ReadFile(work / "code"), "0\n") << all;

    std::istringstream opened(ReadFile(work / "opened"));
    std::string label;
    std::string ignored;
    std::string link;
    opened >> label >> ignored >> link;
    ASSERT_EQ(label, "SigIgn:") << all;
    EXPECT_EQ(link, kLink);
    ASSERT_TRUE(!ignored.empty() && ignored.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
            << "not a signal mask: " << ignored;
    const unsigned long long mask = std::stoull(ignored, nullptr, 16);
    EXPECT_EQ(mask & (1ULL << (SIGPIPE - 1)), 0u)
            << "the link's opener started with SIGPIPE ignored (SigIgn " << ignored << ")";
}

}  // namespace
