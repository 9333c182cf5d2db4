// The system message box's helper process and the program's end while a box is open: the
// display going away, and the end signals. The whole-program cases run velm_box_process_program
// on a virtual X server of their own; they skip where Xvfb, xdotool or xlsfonts is missing, or
// where the X server has no font for the box.

#include "platform/BoxProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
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
// the X server is killed; "quiet-display": the box's helper is stopped first, so that no X
// library tells of it; "connection": the X server ends the box's connection and goes on;
// "TERM", "INT" or "HUP": the program gets that signal; "KILL": the program is killed). It starts an X server, the program in a
// session of its own, waits until the box is on the screen, then ends the box, waits for the
// program to end and then for every other process of its session. Each wait polls for its event;
// its deadline (a minute or more) only bounds a hang. It writes "code" with the program's exit
// status once it ended, "left" with the processes of its session still running afterwards, and
// "out.txt" and "err.txt" with its output. Exit code 2 when the box never showed, 3 when Xvfb did
// not start, 4 when the X server has no font of the kind the box uses.
const char* const kRunScript =
        "work=$1; program=$2; how=$3; "
        // Polls `$2...` every 0.1 s until it holds or $1 tenths of a second have passed.
        "until_() { n=$1; shift; while ! \"$@\"; do [ $n -le 0 ] && return 1; n=$((n - 1)); sleep 0.1; done; }; "
        "Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>\"$work/display\" 2>\"$work/xvfb.log\" & "
        "xvfb=$!; "
        "ready() { [ -s \"$work/display\" ] || ! kill -0 $xvfb 2>/dev/null; }; "
        "until_ 1200 ready; "
        "if [ ! -s \"$work/display\" ]; then kill $xvfb 2>/dev/null; wait $xvfb; exit 3; fi; "
        "export DISPLAY=:$(cat \"$work/display\"); unset SDL_VIDEODRIVER VELM_NONINTERACTIVE WAYLAND_DISPLAY; "
        "if ! xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' 2>/dev/null | grep -q .; then "
        "  kill $xvfb; wait $xvfb; exit 4; fi; "
        "setsid \"$program\" \"$work/marker\" \"$work/saved\" >\"$work/out.txt\" 2>\"$work/err.txt\" & run=$!; "
        "gone() { case \"$(ps -o stat= -p $run)\" in ''|Z*) return 0;; esac; return 1; }; "
        "box=; shown() { for w in $(xdotool search --onlyvisible --class '' 2>/dev/null); do "
        "  [ \"$(xdotool getwindowname $w 2>/dev/null)\" = 'Velm box under test' ] && box=$w && return 0; done; "
        "  return 1; }; "
        "shownOrGone() { shown || gone; }; "
        "leftover() { ps -o pid=,stat=,args= -s $run | awk '$2 !~ /^Z/'; }; "
        "noneLeft() { [ -z \"$(leftover)\" ]; }; "
        "until_ 1200 shownOrGone; "
        "if ! shown; then for p in $(ps -o pid= -s $run); do kill -KILL $p; done; "
        "  { wait $run; } 2>/dev/null; kill $xvfb; wait $xvfb; exit 2; fi; "
        "case $how in "
        "  display) kill -KILL $xvfb;; "
        "  quiet-display) for p in $(ps -o pid= --ppid $run); do kill -STOP $p; done; kill -KILL $xvfb;; "
        "  connection) xdotool windowkill $box;; "
        "  *) kill -$how $run;; "
        "esac; "
        "if until_ 1200 gone; then { wait $run; echo $? >\"$work/code\"; } 2>/dev/null; fi; "
        "until_ 600 noneLeft; leftover >\"$work/left\"; "
        "for p in $(ps -o pid= -s $run); do kill -KILL $p; done; "
        "[ -e \"$work/code\" ] || { wait $run; } 2>/dev/null; "
        "kill $xvfb 2>/dev/null; wait $xvfb; exit 0";

struct BoxRun {
    std::string code;
    std::string left;
    std::string output;
    std::string errors;
    std::string marker;
    std::string saved;
};

// Runs the program until its box shows and ends it as `how` says; false, with the reason in
// *skip, when a tool the run needs is missing.
bool RunBox(const std::string& how, BoxRun* run, std::string* skip) {
    for (const char* tool : {"Xvfb", "xdotool", "xlsfonts"}) {
        if (!FindOnPath(tool)) {
            *skip = std::string(tool) + " is not installed";
            return false;
        }
    }
    velmtest::TempDir work;
    const int code =
            plat::RunChildProcess("/bin/sh", {"-c", kRunScript, "box-process", work.Path(), VELM_BOX_PROGRAM, how}, "");
    if (code == 4) {
        *skip = "the X server has no font for the box (-*-*-medium-r-normal--*-120-*)";
        return false;
    }
    run->code = ReadFile(work / "code");
    run->left = ReadFile(work / "left");
    run->output = ReadFile(work / "out.txt");
    run->errors = ReadFile(work / "err.txt");
    run->marker = ReadFile(work / "marker");
    run->saved = ReadFile(work / "saved");
    if (run->code.empty()) run->errors += "(the program had not ended when the wait for its end ran out)\n";
    if (!run->left.empty())
        run->errors += "(processes of the program were still there when the wait for them ran out)\n";
    EXPECT_NE(code, 3) << "Xvfb did not start: " << ReadFile(work / "xvfb.log");
    EXPECT_NE(code, 2) << "the box never showed: " << run->output << run->errors;
    EXPECT_EQ(code, 0);
    return true;
}

// The box is ended from outside: its display goes away (the X server ends, or it ends the box's
// connection while it goes on), or a signal comes. The box's helper leaves without the program's
// exit handlers (whose join would hang in it); the program takes no answer from it, says on
// stderr why it ends and what the box said, makes its save and ends with code 3; nothing is left
// behind.
TEST(BoxProcessTest, ABoxEndedFromOutsideEndsTheProgramAfterItsSave) {
    struct Case {
        const char* how;
        const char* reason;
    };
    const Case kCases[] = {
            {"display", "The display went away while a message box was open"},
            {"quiet-display", "The display went away while a message box was open"},
            {"connection", "The display went away while a message box was open"},
            {"TERM", "SIGTERM came while a message box was open"},
            {"INT", "SIGINT came while a message box was open"},
            {"HUP", "SIGHUP came while a message box was open"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how);
        BoxRun run;
        std::string skip;
        if (!RunBox(c.how, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << all;
        EXPECT_NE(run.errors.find("Velm box under test\nWaiting for an answer."), std::string::npos) << all;
        EXPECT_EQ(all.find("answered"), std::string::npos) << all;
        EXPECT_EQ(std::count(run.saved.begin(), run.saved.end(), '\n'), 1) << run.saved;
        EXPECT_EQ(run.marker, "");
        EXPECT_EQ(run.left, "") << all;
    }
}

// The program killed while its box is open: the box's helper, which waits for an answer that
// nobody would read, ends with it.
TEST(BoxProcessTest, TheBoxsHelperEndsWithItsProgram) {
    BoxRun run;
    std::string skip;
    if (!RunBox("KILL", &run, &skip)) GTEST_SKIP() << skip;
    EXPECT_EQ(run.code, "137\n") << run.errors;
    EXPECT_EQ(run.left, "") << run.errors;
    EXPECT_EQ(run.saved, "");
}

}  // namespace
