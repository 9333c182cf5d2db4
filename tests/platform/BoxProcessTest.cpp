// The system message box's helper program and the program's end while a box is open: the
// display going away, and the end signals. The whole-program cases run velm_box_process_program
// on a virtual X server of their own and answer its boxes as a user would; they skip where Xvfb,
// xdotool or xlsfonts is missing, or where the X server has no font for the box.

#include "platform/BoxProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/ChildProcess.h"
#include "tests/platform/SweepStride.h"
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

// Closes a descriptor with the scope.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() { Close(); }
    void Close() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
};

bool Listed(const std::vector<plat::DisplaySocket>& sockets, int fd) {
    return std::any_of(sockets.begin(), sockets.end(), [fd](const plat::DisplaySocket& s) { return s.fd == fd; });
}

// Binds `server` in the abstract namespace under the name of a local X server's socket, for a
// display number no other server there uses; the number, or 0 when none was free.
int BindStandInServer(int server, sockaddr_un* address, socklen_t* length) {
    for (int tried = 0; tried < 100; ++tried) {
        const int number = 6100 + static_cast<int>(getpid() % 1000) + tried;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memset(address, 0, sizeof *address);
        address->sun_family = AF_UNIX;
        std::memcpy(address->sun_path + 1, path.data(), path.size());
        *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (bind(server, reinterpret_cast<sockaddr*>(address), *length) == 0 && listen(server, 4) == 0) return number;
    }
    return 0;
}

// A stand-in X server: a socket listening in the abstract namespace under the name of a display's
// local socket (nothing is written to the file system), and a connection to it.
TEST(BoxProcessTest, TheServersEndOfAConnectionToTheDisplayIsSeen) {
    Fd server(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(server.fd, 0);
    sockaddr_un address;
    socklen_t length = 0;
    const int number = BindStandInServer(server.fd, &address, &length);
    if (number == 0) GTEST_SKIP() << "no free display number for the stand-in server";
    Fd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(client.fd, reinterpret_cast<sockaddr*>(&address), length), 0) << std::strerror(errno);
    Fd accepted(accept4(server.fd, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.fd, 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    Fd pairA(pair[0]);
    Fd pairB(pair[1]);

    {
        ScopedEnv other("DISPLAY", ":4711");
        EXPECT_FALSE(Listed(plat::FindDisplaySockets(), client.fd));
    }
    ScopedEnv display("DISPLAY", (":" + std::to_string(number) + ".0").c_str());
    const std::vector<plat::DisplaySocket> found = plat::FindDisplaySockets();
    // The connection only: not the server's ends, nor another socket.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].fd, client.fd);
    EXPECT_FALSE(plat::DisplayClosedSocket(found[0]));
    // Something to read is no end.
    ASSERT_EQ(write(accepted.fd, "x", 1), 1);
    EXPECT_FALSE(plat::DisplayClosedSocket(found[0]));
    accepted.Close();
    EXPECT_TRUE(plat::DisplayClosedSocket(found[0]));
    // Once the descriptor is closed, or holds another socket, it is not that connection.
    const int fd = client.fd;
    client.Close();
    EXPECT_FALSE(plat::DisplayClosedSocket(found[0]));
    int again[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, again), 0);
    Fd againA(again[0]);
    Fd againB(again[1]);
    againB.Close();
    // The lowest free descriptor is the one closed above.
    EXPECT_EQ(againA.fd, fd);
    if (againA.fd == fd) {
        EXPECT_FALSE(plat::DisplayClosedSocket(found[0]));
    }
}

// The script of one run. Arguments: work folder, program, its kind (as the program's usage
// says), how the last box ends, and the number of boxes. Each box but the last, and the last
// when `how` is "answer", is answered with the Return key once it shows. Otherwise, once the
// last box shows, "display" kills the X server; "quiet-display" stops every other process of
// the program's session first (the box's helper and SDL's copy of it), so that no X library
// tells of it; "connection" has the X server end the box's connection and go on;
// "own-connection" has it end the connection of the program's window; "TERM", "INT", "HUP" and
// "KILL" send the program that signal; "probe" has the probe program (the sixth argument) say
// what the X server knows of the box ("probe"; the program window's id in "owner"), keeps the
// screen ("shot.xwd") and answers the box with the Return key sent to whatever has the focus;
// "click-under" clicks the program's window at 20, 20 while the box is up, answers the box and
// then clicks the window at 400, 400; "ignored-HUP" and "ignored-INT" start the program with
// that signal ignored (as nohup and a shell's background command do), send it once the last
// box shows and then answer the box. "before-TERM", "before-INT" and "before-HUP" have the
// program raise that signal just before it asks for its box, and look for no box.
// "held-Return" holds the Return key down for 2 s on the first box once it has the focus (what
// the program printed meanwhile in "held"), lets it go, and answers the second box. Then the
// script waits for the program to end ("code": its exit status) and for every process of its
// session ("left": those still there). Each wait is bounded in seconds (a box shows within
// kBoxSeconds, the program ends within kEndSeconds): what a wait waited for in vain is in
// "waited" and the exit code is kXvfbWaitRanOut. Exit code 4 when the X server has no font of
// the kind the box uses; the others as XvfbShellFunctions() gives them.
constexpr int kBoxSeconds = 30;
constexpr int kEndSeconds = 30;
constexpr int kNoFont = 4;
#ifdef VELM_BOX_WINDOW_PROBE
const char* const kProbe = VELM_BOX_WINDOW_PROBE;
#else
const char* const kProbe = "";
#endif

std::string RunScript() {
    return std::string("work=$1; program=$2; kind=$3; how=$4; boxes=$5; probe=$6; ") + velmtest::XvfbShellFunctions() +
           "startx 1024x768; "
           "if ! xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-*-*' 2>/dev/null | grep -q .; then finish 4; fi; "
           // setsid makes the program the leader of a session of its own, its boxes' helpers in it; its
           // end signals are at their defaults (a shell's background command ignores SIGINT).
           // In the sanitizer build each free of the busy program's threads goes through the
           // allocator's shared quarantine at once, taking its locks (other builds ignore this).
           // The program's window, made as the game makes it, loads the GL driver: what the driver
           // keeps at the exit is no leak of ours (as for every test entry with windows).
           "if [ $kind != early ]; then export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\"; fi; "
           "if [ $kind = busy ]; then export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}"
           "thread_local_quarantine_size_kb=1\"; fi; "
           "shown=$boxes; raised=; ignored=; "
           "case $how in before-*) shown=0; raised=${how#before-};; ignored-*) ignored=${how#ignored-};; esac; "
           "setsid env --default-signal=INT,TERM,HUP ${ignored:+--ignore-signal=$ignored} -u SDL_VIDEODRIVER -u "
           "VELM_NONINTERACTIVE -u WAYLAND_DISPLAY "
           "\"$program\" $kind \"$work/marker\" \"$work/saved\" $boxes $raised >\"$work/out.txt\" 2>\"$work/err.txt\" "
           "& "
           "game=$!; session=$game; "
           "ended() { case \"$(ps -o stat= -p $session)\" in ''|Z*) return 0;; esac; return 1; }; "
           "found=; named() { for w in $(xdotool search --onlyvisible --class '' 2>/dev/null); do "
           "  [ \"$(xdotool getwindowname $w 2>/dev/null)\" = \"$1\" ] && found=$w && return 0; done; return 1; }; "
           "upOrEnded() { named \"$1\" || ended; }; "
           "answered() { grep -q \"^answered $1 \" \"$work/out.txt\" 2>/dev/null; }; "
           "answeredOrEnded() { answered $1 || ended; }; "
           "fail() { echo \"$1\" >>\"$work/waited\"; xstate >>\"$work/waited\"; finish 3; }; "
           "leftover() { ps -o pid=,stat=,args= -s $session 2>/dev/null | awk '$2 !~ /^Z/'; }; "
           "noneLeft() { [ -z \"$(leftover)\" ]; }; "
           "i=1; while [ $i -le $shown ]; do "
           "  if [ $kind = busy ]; then name=\"Velm box $i of $boxes\"; else name='Velm box under test'; fi; "
           "  need " +
           std::to_string(kBoxSeconds) +
           " \"$name to show\" upOrEnded \"$name\"; "
           "  named \"$name\" || fail \"$name to show (the program ended first)\"; "
           "  box=$found; "
           "  if [ $i -eq 1 ] && [ $how = held-Return ]; then "
           "    focused() { [ \"$(xdotool getwindowfocus 2>/dev/null)\" = $box ]; }; "
           "    need " +
           std::to_string(kBoxSeconds) +
           " \"$name to take the focus\" focused; "
           "    xdotool keydown Return; sleep 2; cp \"$work/out.txt\" \"$work/held\"; xdotool keyup Return; "
           "    need " +
           std::to_string(kBoxSeconds) +
           " \"$name to be answered once Return is let go\" answeredOrEnded 1; "
           "    answered 1 || fail \"$name to be answered (the program ended first)\"; "
           "    i=2; continue; "
           "  fi; "
           "  if [ $i -eq $boxes ] && [ -n \"$ignored\" ]; then kill -$ignored $game; fi; "
           "  if [ $i -eq $boxes ] && [ $how = click-under ]; then "
           "    named 'Velm program window'; owner=$found; "
           "    xdotool mousemove --window $owner 20 20 click 1; "
           "    xdotool key --window $box Return 2>/dev/null; "
           "    need " +
           std::to_string(kBoxSeconds) +
           " \"$name to be answered\" answeredOrEnded $i; "
           "    answered $i || fail \"$name to be answered (the program ended first)\"; "
           "    xdotool mousemove --window $owner 400 400 click 1; "
           "  fi; "
           "  if [ $i -eq $boxes ] && [ $how = probe ]; then "
           "    named 'Velm program window' && echo $found >\"$work/owner\"; "
           "    \"$probe\" $box >\"$work/probe\"; cp \"$work/fb/Xvfb_screen0\" \"$work/shot.xwd\"; "
           "    xdotool key Return 2>/dev/null; "
           "    need " +
           std::to_string(kBoxSeconds) +
           " \"$name to be answered with the Return key\" answeredOrEnded $i; "
           "    answered $i || fail \"$name to be answered (the program ended first)\"; "
           "  fi; "
           "  if [ $i -lt $boxes ] || [ $how = answer ] || [ $how = held-Return ] || [ -n \"$ignored\" ]; then "
           "    xdotool key --window $box Return 2>/dev/null; "
           "    need " +
           std::to_string(kBoxSeconds) +
           " \"$name to be answered\" answeredOrEnded $i; "
           "    answered $i || fail \"$name to be answered (the program ended first)\"; "
           "  fi; "
           "  i=$((i + 1)); "
           "done; "
           "case $how in "
           "  answer|ignored-*|before-*|probe|click-under|held-Return) ;; "
           "  display) kill -KILL $xvfb;; "
           "  quiet-display) for p in $(ps -o pid= -s $session); do [ $p = $session ] || kill -STOP $p; done; "
           "    kill -KILL $xvfb;; "
           "  connection) xdotool windowkill $box;; "
           "  own-connection) need 10 'the program window' named 'Velm program window'; xdotool windowkill $found;; "
           "  *) kill -$how $game;; "
           "esac; "
           "need " +
           std::to_string(kEndSeconds) +
           " 'the program to end' ended; "
           "wait $game; echo $? >\"$work/code\"; game=; "
           "waitfor " +
           std::to_string(kEndSeconds) +
           " 'the processes of the program to end' noneLeft; "
           "leftover >\"$work/left\"; "
           "for p in $(ps -o pid= -s $session); do kill -CONT $p; kill -KILL $p; done 2>/dev/null; "
           "finish 0";
}

struct BoxRun {
    std::string code;
    std::string left;
    std::string output;
    std::string errors;
    std::string marker;
    std::string saved;
    // With "held-Return": what the program printed while Return was held.
    std::string held;
    // With "probe": the program window's id, what the X server said of the box, the screen.
    std::string owner;
    std::string probe;
    std::optional<velmtest::Screen> shot;
};

// Runs the program of that kind with `boxes` boxes and ends the last as `how` says; false,
// with the reason in *skip, when the run cannot be made here.
bool RunBox(const char* kind, const std::string& how, int boxes, BoxRun* run, std::string* skip) {
    for (const char* tool : {"Xvfb", "xdotool", "xlsfonts"}) {
        if (!FindOnPath(tool)) {
            *skip = std::string(tool) + " is not installed";
            return false;
        }
    }
    velmtest::TempDir work;
    const int code = plat::RunChildProcess(
            "/bin/sh",
            {"-c", RunScript(), "box-process", work.Path(), VELM_BOX_PROGRAM, kind, how, std::to_string(boxes), kProbe},
            "");
    if (code == kNoFont) {
        *skip = "the X server has no font for the box (-*-*-medium-r-normal--*-120-*)";
        return false;
    }
    if (code == velmtest::kXvfbDidNotStart) {
        *skip = "Xvfb did not start: " + ReadFile(work / "xvfb.log");
        return false;
    }
    run->code = ReadFile(work / "code");
    run->left = ReadFile(work / "left");
    run->output = ReadFile(work / "out.txt");
    run->errors = ReadFile(work / "err.txt");
    run->marker = ReadFile(work / "marker");
    run->saved = ReadFile(work / "saved");
    run->held = ReadFile(work / "held");
    run->owner = ReadFile(work / "owner");
    run->probe = ReadFile(work / "probe");
    if (std::filesystem::exists(work / "shot.xwd")) {
        std::string error;
        run->shot = velmtest::ReadXwd(work / "shot.xwd", &error);
        EXPECT_TRUE(run->shot.has_value()) << error;
    }
    EXPECT_NE(code, velmtest::kXvfbWaitRanOut) << "waited in vain for: " << ReadFile(work / "waited") << "\n"
                                               << run->output << run->errors;
    EXPECT_EQ(code, 0);
    return true;
}

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A box answered with its default button: the program goes on, and ends as it would without
// the box; only the program ran its exit handlers.
TEST(BoxProcessTest, ABoxIsAnsweredByItsUser) {
    BoxRun run;
    std::string skip;
    if (!RunBox("window", "answer", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;
    EXPECT_EQ(run.errors.find("[message box]"), std::string::npos) << all;
    EXPECT_EQ(Lines(run.marker), 1u) << run.marker;
    EXPECT_EQ(run.saved, "");
    EXPECT_EQ(run.left, "") << all;
}

// Boxes shown one after another while other threads of the program take and give back memory
// without pause: each box shows and is answered within its bound. A box shown from a copy of the
// program made by fork (without an exec) hangs there for ever once one of those threads held one
// of the allocator's locks at the fork: in the sanitizer build, with the threads' frees going to
// the shared quarantine at once, the first box does. Its own ctest entry (test_platform_box_busy).
TEST(BoxProcessTest, BoxesShowWhileOtherThreadsAllocate) {
    // A box started by a forked copy of the program hangs at once in a sanitizer build, whose
    // allocator the threads hold all the time: there a few boxes show it.
    constexpr int kBoxes = velmtest::kInstrumentedBuild ? 5 : 20;
    BoxRun run;
    std::string skip;
    if (!RunBox("busy", "answer", kBoxes, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    std::string expected;
    for (int i = 1; i <= kBoxes; ++i)
        expected += "answered " + std::to_string(i) + " " + std::to_string(plat::kIdOk) + "\n";
    EXPECT_EQ(run.output, expected) << all;
    EXPECT_EQ(Lines(run.marker), 1u) << run.marker;
    EXPECT_EQ(run.left, "") << all;
}

// The box is ended from outside: its display goes away (the X server ends, or it ends the box's
// connection or the program's own while it goes on), or a signal comes. The box's helper ends,
// the program takes no answer from it, says on stderr why it ends and what the box said, makes
// its save and ends with code 3 without its exit handlers (whose join would wait while another
// thread holds what they need); nothing is left behind.
TEST(BoxProcessTest, ABoxEndedFromOutsideEndsTheProgramAfterItsSave) {
    struct Case {
        const char* how;
        const char* kind;
        const char* reason;
    };
    const char* const kDisplayGone = "The display went away while a message box was open";
    const Case kCases[] = {
            // The box's helper reports its broken connection; so does the program's own.
            {"display", "window", kDisplayGone},
            // Nobody is left to report it: only a look at the display tells.
            {"quiet-display", "early", kDisplayGone},
            // The box's connection ended: the helper reports it.
            {"connection", "window", kDisplayGone},
            // The program's own connection ended while its main thread waits for the box: the
            // program could not go on after an answer.
            {"own-connection", "window", kDisplayGone},
            {"TERM", "window", "SIGTERM came while a message box was open"},
            {"INT", "window", "SIGINT came while a message box was open"},
            {"HUP", "early", "SIGHUP came while a message box was open"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how);
        BoxRun run;
        std::string skip;
        if (!RunBox(c.kind, c.how, 1, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << all;
        EXPECT_NE(run.errors.find("Velm box under test\nWaiting for an answer."), std::string::npos) << all;
        EXPECT_EQ(all.find("answered"), std::string::npos) << all;
        EXPECT_EQ(Lines(run.saved), 1u) << run.saved;
        EXPECT_EQ(run.marker, "");
        EXPECT_EQ(run.left, "") << all;
    }
}

// An end signal that comes just as the program asks for a box, before the box's watch takes
// the end signals (its handler, SDL's, has turned it into a quit event that the loop would read
// after the box): the box does not show, and the program ends as one ended from outside, after
// its save. A hang-up reaches the program as SIGTERM, but the hang-up is what is told.
TEST(BoxProcessTest, AnEndSignalThatCameAsTheBoxWasAskedForEndsTheProgramBeforeItShows) {
    struct Case {
        const char* how;
        const char* reason;
    };
    const Case kCases[] = {
            {"before-TERM", "SIGTERM came before a message box opened; the program ends after its last saves."},
            {"before-INT", "SIGINT came before a message box opened; the program ends after its last saves."},
            {"before-HUP", "SIGHUP came before a message box opened; the program ends after its last saves."},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how);
        BoxRun run;
        std::string skip;
        if (!RunBox("window", c.how, 1, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, std::to_string(plat::kBoxEndedFromOutsideExitCode) + "\n") << all;
        EXPECT_NE(run.errors.find(std::string(c.reason) + "\nVelm box under test\nWaiting for an answer."),
                  std::string::npos)
                << all;
        EXPECT_EQ(all.find("answered"), std::string::npos) << all;
        EXPECT_EQ(Lines(run.saved), 1u) << run.saved;
        EXPECT_EQ(run.marker, "");
        EXPECT_EQ(run.left, "") << all;
    }
}

// A signal the program was started to ignore (nohup ignores SIGHUP, a shell's background
// command SIGINT) stays ignored while a box is up, before the program's video starts and after
// (when the end signals pass through HangUp.h): the box is answered and the program goes on.
TEST(BoxProcessTest, ASignalTheProgramIgnoresStaysIgnoredWhileABoxIsUp) {
    struct Case {
        const char* how;
        const char* kind;
    };
    const Case kCases[] = {
            {"ignored-HUP", "window"},
            {"ignored-HUP", "early"},
            {"ignored-INT", "window"},
            {"ignored-INT", "early"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.kind);
        BoxRun run;
        std::string skip;
        if (!RunBox(c.kind, c.how, 1, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, "0\n") << all;
        EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;
        EXPECT_EQ(Lines(run.marker), 1u) << run.marker;
        EXPECT_EQ(run.saved, "");
        EXPECT_EQ(run.left, "") << all;
    }
}

// A box belongs to the program's window, takes the keyboard's focus and fits the screen. No
// window manager runs: the Return key that answers it goes where the focus is, and reaches the
// box only because the box took it. On a 1024 x 768 screen its text, one line of about 170
// characters, is wrapped: the box stands on the screen, and what it draws (its background,
// lines of text and the button's label) is inside it.
TEST(BoxProcessTest, ABoxBelongsToTheProgramsWindowTakesTheFocusAndFitsTheScreen) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    BoxRun run;
    std::string skip;
    if (!RunBox("wide", "probe", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors + run.probe;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;

    std::istringstream said(run.probe);
    std::string word;
    unsigned long window = 0;
    unsigned long owner = 0;
    unsigned long focus = 0;
    int x = 0, y = 0, width = 0, height = 0, screenWidth = 0, screenHeight = 0;
    said >> word >> window >> word >> owner >> word >> focus >> word >> x >> y >> width >> height >> word >>
            screenWidth >> screenHeight;
    ASSERT_TRUE(said) << all;
    EXPECT_EQ(std::to_string(owner) + "\n", run.owner) << "the box's WM_TRANSIENT_FOR is not the program's window";
    EXPECT_EQ(focus, window) << "the box does not have the focus";
    ASSERT_EQ(screenWidth, 1024);
    ASSERT_EQ(screenHeight, 768);
    EXPECT_GE(x, 0) << all;
    EXPECT_GE(y, 0) << all;
    EXPECT_LE(x + width, screenWidth) << all;
    EXPECT_LE(y + height, screenHeight) << all;

    ASSERT_TRUE(run.shot.has_value());
    const velmtest::Screen& screen = *run.shot;
    ASSERT_EQ(screen.width, screenWidth);
    const int left = std::max(0, x);
    const int right = std::min(screen.width, x + width);
    const int top = std::max(0, y);
    const int bottom = std::min(screen.height, y + height);
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    // The box's background where it stands, and bands of rows with text pixels (light grey):
    // two lines of text at least, and the button's label.
    EXPECT_EQ(screen.At(left + 2, top + 2), 0x383635u);
    auto light = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180; };
    int bands = 0;
    bool inBand = false;
    for (int row = top; row < bottom; ++row) {
        bool any = false;
        for (int column = left; column < right && !any; ++column) any = light(screen.At(column, row));
        if (any && !inBand) ++bands;
        inBand = any;
    }
    EXPECT_GE(bands, 3) << "the text is not wrapped into lines";
}

// A click on the program's window while its box is up was the box's: the window never gives it
// to the program, also when the box was shown on the thread that takes the window's messages
// (which reads the click only after the box). A click after the box comes as usual.
TEST(BoxProcessTest, AClickOnTheProgramsWindowUnderABoxIsDropped) {
    BoxRun run;
    std::string skip;
    if (!RunBox("input", "click-under", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\nclick 400 400\n") << all;
}

// Return held down on a box answers it once let go, and that box only: the key's repeats
// while it is held answer neither it nor the box that comes next (each was answered at once
// before, the next box by a repeat of the key that answered the one before).
TEST(BoxProcessTest, AKeyHeldDownAnswersOneBoxOnceLetGo) {
    BoxRun run;
    std::string skip;
    if (!RunBox("window", "held-Return", 2, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.held, "") << all;
    EXPECT_EQ(run.code, "0\n") << all;
    const std::string ok = std::to_string(plat::kIdOk);
    EXPECT_EQ(run.output, "answered 1 " + ok + "\nanswered 2 " + ok + "\n") << all;
}

// The program killed while its box is open: the box's helper, which waits for an answer that
// nobody would read, ends with it, and so does SDL's copy of the helper that shows the box.
TEST(BoxProcessTest, TheBoxsHelperEndsWithItsProgram) {
    BoxRun run;
    std::string skip;
    if (!RunBox("window", "KILL", 1, &run, &skip)) GTEST_SKIP() << skip;
    EXPECT_EQ(run.code, "137\n") << run.errors;
    EXPECT_EQ(run.left, "") << run.errors;
    EXPECT_EQ(run.saved, "");
}

}  // namespace
