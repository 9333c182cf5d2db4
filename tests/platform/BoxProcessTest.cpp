// The system message box's helper process and the program's end while a box is open: the
// display going away, and SIGTERM. The whole-program cases run velm_box_process_program on a
// virtual X server of their own; they skip where Xvfb or xdotool is missing, or where the X
// server has no fonts for the box.

#include "platform/BoxProcess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::FindOnPath;
using velmtest::ReadFile;

// Sets or removes an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : mName(name) {
        const char* old = std::getenv(name);
        mHad = old != nullptr;
        if (mHad) mOld = old;
        if (value != nullptr) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (mHad) {
            setenv(mName.c_str(), mOld.c_str(), 1);
        } else {
            unsetenv(mName.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOld;
    bool mHad = false;
};

TEST(BoxProcessTest, ADisplayThatRefusesConnectionsIsGone) {
    struct Case {
        const char* display;
        const char* wayland;
        bool gone;
    };
    const Case kCases[] = {
            {":4711", nullptr, true},           // no local X server of that number
            {"unix:4711.0", nullptr, true},     // the same, spelt out
            {"otherhost:0", nullptr, false},    // a remote server cannot be told
            {"not a display", nullptr, false},  // nor can a name that is no display
            {nullptr, "/nonexistent/wayland-4711", true},
            {nullptr, nullptr, false},  // no display at all: none to lose
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.display ? c.display : "-") + " / " + (c.wayland ? c.wayland : "-"));
        ScopedEnv display("DISPLAY", c.display);
        ScopedEnv wayland("WAYLAND_DISPLAY", c.wayland);
        EXPECT_EQ(plat::DisplayIsGone(), c.gone);
    }
}

// The script of one run. Arguments: work folder, program, how the box's end comes ("display":
// the X server is killed; "term": the program gets SIGTERM). It starts an X server, the program
// in a session of its own, waits (20 s at most) until the box is on the screen, then ends the
// box and waits (30 s at most) for the program to end. It writes "ended" when it did, "code"
// with its exit status, "left" with the processes of its session still running afterwards, and
// "out.txt" with its output. Exit code 2 when the box never showed, 3 when Xvfb did not start.
const char* const kRunScript =
        "work=$1; program=$2; how=$3; "
        "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>\"$work/display\" 2>\"$work/xvfb.log\" & xvfb=$!; "
        "for i in $(seq 100); do [ -s \"$work/display\" ] && break; sleep 0.1; done; "
        "if [ ! -s \"$work/display\" ]; then kill $xvfb; wait $xvfb; exit 3; fi; "
        "export DISPLAY=:$(cat \"$work/display\"); unset SDL_VIDEODRIVER VELM_NONINTERACTIVE WAYLAND_DISPLAY; "
        "setsid \"$program\" \"$work/marker\" >\"$work/out.txt\" 2>&1 & run=$!; "
        "gone() { case \"$(ps -o stat= -p $run)\" in ''|Z*) return 0;; esac; return 1; }; "
        "shown() { for w in $(xdotool search --onlyvisible --class '' 2>/dev/null); do "
        "  [ \"$(xdotool getwindowname $w 2>/dev/null)\" = 'Velm box under test' ] && return 0; done; return 1; }; "
        "for i in $(seq 200); do shown && break; gone && break; sleep 0.1; done; "
        "if ! shown; then for p in $(ps -o pid= -s $run); do kill -KILL $p; done; "
        "  { wait $run; } 2>/dev/null; kill $xvfb; wait $xvfb; exit 2; fi; "
        "if [ \"$how\" = display ]; then kill -KILL $xvfb; else kill -TERM $run; fi; "
        "for i in $(seq 300); do gone && break; sleep 0.1; done; "
        "if gone; then touch \"$work/ended\"; { wait $run; echo $? >\"$work/code\"; } 2>/dev/null; fi; "
        "sleep 0.5; ps -o pid=,stat=,args= -s $run | awk '$2 !~ /^Z/' >\"$work/left\"; "
        "for p in $(ps -o pid= -s $run); do kill -KILL $p; done; "
        "[ -e \"$work/ended\" ] || { wait $run; echo $? >\"$work/code\"; } 2>/dev/null; "
        "kill $xvfb 2>/dev/null; wait $xvfb; exit 0";

struct BoxRun {
    bool ended = false;
    std::string code;
    std::string left;
    std::string output;
    std::string marker;
};

// Runs the program until its box shows and ends it as `how` says; false (with a reason) when the
// box cannot be shown here.
bool RunBox(const std::string& how, BoxRun* run, std::string* skip) {
    if (!FindOnPath("Xvfb") || !FindOnPath("xdotool")) {
        *skip = "Xvfb or xdotool is not installed";
        return false;
    }
    velmtest::TempDir work;
    const int code =
            plat::RunChildProcess("/bin/sh", {"-c", kRunScript, "box-process", work.Path(), VELM_BOX_PROGRAM, how}, "");
    if (code == 3) {
        *skip = "Xvfb did not start: " + ReadFile(work / "xvfb.log");
        return false;
    }
    if (code == 2) {
        *skip = "the box did not show (X fonts missing?): " + ReadFile(work / "out.txt");
        return false;
    }
    EXPECT_EQ(code, 0);
    run->ended = std::filesystem::exists(work / "ended");
    run->code = ReadFile(work / "code");
    run->left = ReadFile(work / "left");
    run->output = ReadFile(work / "out.txt");
    run->marker = ReadFile(work / "marker");
    return true;
}

// The X server goes away while the box is open: the box's helper leaves without the program's
// exit handlers (whose join would hang in it), and the program notices and ends with code 1,
// saying why; nothing is left behind.
TEST(BoxProcessTest, WhenTheDisplayGoesAwayTheProgramEnds) {
    BoxRun run;
    std::string skip;
    if (!RunBox("display", &run, &skip)) GTEST_SKIP() << skip;
    EXPECT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.code, "1\n") << run.output;
    EXPECT_NE(run.output.find("The display went away while a message box was open"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Velm box under test\nWaiting for an answer."), std::string::npos) << run.output;
    EXPECT_EQ(run.marker, "");
    EXPECT_EQ(run.left, "");
}

// SIGTERM while the box is open ends the program (SDL's own handler would only queue a quit that
// nobody reads), and the box goes with it.
TEST(BoxProcessTest, SigtermEndsTheProgramWhileABoxIsOpen) {
    BoxRun run;
    std::string skip;
    if (!RunBox("term", &run, &skip)) GTEST_SKIP() << skip;
    EXPECT_TRUE(run.ended) << run.output;
    EXPECT_EQ(run.code, "143\n") << run.output;  // ended by SIGTERM
    EXPECT_EQ(run.marker, "");
    EXPECT_EQ(run.left, "");
}

}  // namespace
