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
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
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

// A stand-in X server's listening socket, bound as BindStandInServer binds it; `number` is 0
// when no display number was free.
struct StandInServer {
    Fd listening{socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    sockaddr_un address{};
    socklen_t length = 0;
    int number = listening.fd >= 0 ? BindStandInServer(listening.fd, &address, &length) : 0;
    std::string Display() const { return ":" + std::to_string(number); }
};

// A display whose server was replaced by another that took its number (the suite starts X
// servers side by side: one takes the number another just freed) is gone, though something
// answers there; so is one where nothing listens any more. Stand-in servers listen in the abstract
// namespace under the name of the display's local socket. Where the server was not told, only a
// refusal counts.
TEST(BoxProcessTest, ADisplayTakenByAnotherServerIsGone) {
    StandInServer first;
    if (first.number == 0) GTEST_SKIP() << "no free display number for the stand-in server";
    ScopedEnv display("DISPLAY", first.Display().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const plat::DisplayServer server = plat::CurrentDisplayServer();
    if (server.inodes.empty()) GTEST_SKIP() << "the system does not list its local sockets (/proc/net/unix)";
    EXPECT_FALSE(plat::DisplayIsGoneSince(server));

    first.listening.Close();
    Fd second(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_GE(second.fd, 0);
    ASSERT_EQ(bind(second.fd, reinterpret_cast<sockaddr*>(&first.address), first.length), 0) << std::strerror(errno);
    ASSERT_EQ(listen(second.fd, 4), 0);
    ASSERT_FALSE(plat::DisplayIsGone()) << "the second stand-in does not answer";
    EXPECT_TRUE(plat::DisplayIsGoneSince(server));
    EXPECT_FALSE(plat::DisplayIsGoneSince(plat::CurrentDisplayServer()));
    EXPECT_FALSE(plat::DisplayIsGoneSince(plat::DisplayServer{}));

    second.Close();
    EXPECT_TRUE(plat::DisplayIsGoneSince(server));
    EXPECT_TRUE(plat::DisplayIsGoneSince(plat::DisplayServer{}));
}

// Whether the display's server takes a new client, with stand-in servers: one that answers the
// opening of a connection does (a refusal is an answer too); one that is ending does not: it
// closes its listening socket with the new client still waiting, or the client's connection
// unanswered. Nor does one that says nothing in time, or no server at all.
TEST(BoxProcessTest, ADisplayAnswersANewClientOnlyWhenItsServerReplies) {
    enum class Stand { Replies, ClosesListening, ClosesClient, Silent, None };
    const struct {
        const char* what;
        Stand stand;
        bool answers;
    } kCases[] = {
            {"a server that replies", Stand::Replies, true},
            {"a server that stops listening", Stand::ClosesListening, false},
            {"a server that drops the client", Stand::ClosesClient, false},
            {"a server that says nothing", Stand::Silent, false},
            {"no server", Stand::None, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        StandInServer stand;
        if (stand.number == 0) GTEST_SKIP() << "no free display number for the stand-in server";
        ScopedEnv display("DISPLAY", stand.Display().c_str());
        Fd& server = stand.listening;
        if (c.stand == Stand::None) server.Close();
        // The stand-in meets the client that comes; the silent one keeps it until the look is over.
        Fd kept(-1);
        std::thread standing([&] {
            if (c.stand == Stand::None) return;
            pollfd waiting = {server.fd, POLLIN, 0};
            if (poll(&waiting, 1, 60000) != 1) return;
            if (c.stand == Stand::ClosesListening) {
                server.Close();
                return;
            }
            Fd client(accept4(server.fd, nullptr, nullptr, SOCK_CLOEXEC));
            char opening[12];
            size_t got = 0;
            // A client that sends no opening leaves the stand-in after a while, not for ever.
            pollfd sent = {client.fd, POLLIN, 0};
            while (client.fd >= 0 && got < sizeof opening && poll(&sent, 1, 2000) == 1) {
                const ssize_t n = read(client.fd, opening + got, sizeof opening - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (c.stand == Stand::Replies && got == sizeof opening && opening[0] == 'l')
                (void)!write(client.fd, "\0", 1);
            if (c.stand == Stand::Silent) std::swap(kept.fd, client.fd);
        });
        EXPECT_EQ(plat::DisplayAnswersNewClients(c.stand == Stand::Silent ? 300 : 60000), c.answers);
        standing.join();
    }
}

// A stand-in X server: a socket listening in the abstract namespace under the name of a display's
// local socket (nothing is written to the file system), and a connection to it.
TEST(BoxProcessTest, TheServersEndOfAConnectionToTheDisplayIsSeen) {
    StandInServer server;
    if (server.number == 0) GTEST_SKIP() << "no free display number for the stand-in server";
    Fd client(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(connect(client.fd, reinterpret_cast<sockaddr*>(&server.address), server.length), 0)
            << std::strerror(errno);
    Fd accepted(accept4(server.listening.fd, nullptr, nullptr, SOCK_CLOEXEC));
    ASSERT_GE(accepted.fd, 0);
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    Fd pairA(pair[0]);
    Fd pairB(pair[1]);

    {
        ScopedEnv other("DISPLAY", ":4711");
        EXPECT_FALSE(Listed(plat::FindDisplaySockets(), client.fd));
    }
    ScopedEnv display("DISPLAY", (server.Display() + ".0").c_str());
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
// says), how the boxes are met, the number of boxes, the probe program, and the program's
// locale: none given keeps the test's own, "none" starts it with LANG and LC_* unset, any other
// is set as LC_ALL. No window manager
// runs: a key goes where the keyboard's focus is, and the X server repeats a key held down
// (after 660 ms, 25 times a second). Each box but the last, and the last when `how` is
// "answer", is answered with the Return key sent to it once it shows. Otherwise, once the last
// box shows:
// - "display" kills the X server, "display-TERM" tells it to end; "quiet-display" stops every other process of the program's
//   session first (the box's helper and SDL's copy of it), so that no X library tells of it;
//   "own-connection" has the X server end the connection of the program's window and go on;
//   "TERM", "INT", "HUP" and "KILL" send the program that signal;
// - "ignored-HUP" and "ignored-INT" start the program with that signal ignored (as nohup and
//   a shell's background command do), send it and then answer the box;
// - "before-TERM", "before-INT", "before-HUP" and "before-QUIT" have the program raise that
//   signal, or leave a quit event, just before it asks for its box, and look for no box;
//   "no-font" starts the X server with its own two fonts only and looks for no box either;
// - "probe" has the probe program say what the X server knows of the box ("probe") and of
//   the program's window ("ownerprobe"; its id in "owner"), keeps the screen ("shot.xwd"; the
//   pointer away from the box) and answers the box with the Return key where the focus is;
//   "probe-click" the same, answering with a click on the box's button, "probe-escape" with
//   the Escape key once the box has the focus, "probe-close" with the window manager's close
//   (the probe program sends WM_DELETE_WINDOW);
// - "question-keys" (a Yes/No box of two buttons of the least width) looks at the frame that
//   marks the button Return presses, once the box has the focus: it is on Yes as the box shows,
//   on No after Escape and Tab, on Yes after the window manager's close and Tab, on No after
//   Shift+Tab; then Return answers the box. A step that leaves the mark elsewhere, or ends the
//   program, ends the run as a wait in vain;
// - "focus-elsewhere" has the probe program map a window of its own once the box has the
//   focus ("other": its id), gives that window the focus, answers the box with a click on its
//   button and keeps the focus then ("focus");
// - "click-under" clicks the program's window at 20, 20 while the box is up, gives it the
//   focus and the key A there, gives the box the focus back and answers it with the Return key
//   as a keyboard gives it (through the XTEST extension: the answer carries the server's time);
//   "click-under-sent" the same, answering with a Return key sent to the box (an event sent by
//   a client has no time: the answer's time is not known);
// - "focus-back" answers the box with the Return key where the focus is, keeps the focus then
//   ("focus"; the program window's id in "owner") and gives the key A, the pointer away from
//   the program's window;
// - "held-Return" holds the Return key down for 2 s on the first box once it has the focus
//   (what the program printed meanwhile in "held"), lets it go, and answers the second box;
// - "held-into-next" presses Return on the first box and answers it with a click while the key
//   is down; "held-from-window" presses Return in the program's window (kind keyed), which
//   asks for the box. Either way the key is still down as the (next) box shows ("probe" says
//   what the X server knows of that box and of its key repeat), and let go past the repeat
//   delay: once the box's button answers the pointer after that (what the program printed by
//   then in "held"), a fresh Return answers it;
// - "button-held" presses the left button on the program's window at 20, 20 (kind keyed),
//   which asks for the box, lets it go under the box and answers the box with Return;
// - "helper-TERM" and "helper-KILL" send the box's helper (velm_message_box in the program's
//   session) that signal once the box has the focus, and wait for the program's answer;
// - "destroyed" has another program destroy the box's window, "connection" has the X server end
//   the box's connection and go on (xdotool's windowclose and windowkill); each waits for the
//   program's answer and then, with a program of kind input, gives the key A, the pointer away
//   from the program's window.
// A program of kind input or keyed that goes on after its boxes gets a click at 400, 400 of its
// window. Then the script waits for the program to end ("code": its exit status) and for every
// process of its session ("left": those still there). Each wait is bounded in seconds (a box
// shows within kBoxSeconds, the program ends within kEndSeconds): what a wait waited for in
// vain is in "waited" and the exit code is kXvfbWaitRanOut. Exit code 4 when the X server has
// no font of the kind the box uses; the others as XvfbShellFunctions() gives them.
constexpr int kBoxSeconds = 30;
constexpr int kEndSeconds = 30;
constexpr int kNoFont = 4;
#ifdef VELM_BOX_WINDOW_PROBE
const char* const kProbe = VELM_BOX_WINDOW_PROBE;
#else
const char* const kProbe = "";
#endif

const char* const kRunScript = R"sh(
fonts=; if [ $how = no-font ]; then fonts='-fp built-ins'; fi
startx 1024x768 $fonts
if [ $how != no-font ] && ! xlsfonts -fn '-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1' 2>/dev/null | grep -q .; then
  finish 4
fi
# The program's window, made as the game makes it, loads the GL driver: what the driver keeps at
# the exit is no leak of ours (as for every test entry with windows). In the sanitizer build each
# free of the busy program's threads goes through the allocator's shared quarantine at once,
# taking its locks (other builds ignore this).
case $kind in early|long) ;; *) export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0";; esac
if [ $kind = busy ]; then export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}thread_local_quarantine_size_kb=1"; fi
shown=$boxes; raised=; ignored=
case $how in before-*) shown=0; raised=${how#before-};; ignored-*) ignored=${how#ignored-};; no-font) shown=0;; esac
case $locale in
  '') ;;
  none) unset LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES;;
  *) unset LANG LC_CTYPE; export LC_ALL=$locale;;
esac
# setsid makes the program the leader of a session of its own, its boxes' helpers in it; its end
# signals are at their defaults (a shell's background command ignores SIGINT).
setsid env --default-signal=INT,TERM,HUP ${ignored:+--ignore-signal=$ignored} -u SDL_VIDEODRIVER \
  -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY \
  "$program" $kind "$work/marker" "$work/saved" $boxes $raised >"$work/out.txt" 2>"$work/err.txt" &
game=$!; session=$game
ended() { case "$(ps -o stat= -p $session)" in ''|Z*) return 0;; esac; return 1; }
upOrEnded() { named "$1" || ended; }
answered() { grep -q "^answered $1 " "$work/out.txt" 2>/dev/null; }
answeredOrEnded() { answered $1 || ended; }
fail() { echo "$1" >>"$work/waited"; xstate >>"$work/waited"; finish 3; }
leftover() { ps -o pid=,stat=,args= -s $session 2>/dev/null | awk '$2 !~ /^Z/'; }
noneLeft() { [ -z "$(leftover)" ]; }
waitAnswer() {
  need $boxwait "$name to be answered" answeredOrEnded $1
  answered $1 || fail "$name to be answered (the program ended first)"
}
# The box's button (the middle of its row, above the lower margin) in okx, oky.
okOf() { eval "$(xdotool getwindowgeometry --shell $1)"; okx=$((X + WIDTH / 2)); oky=$((Y + HEIGHT - 15)); }
# Return, down as box $1 (number $2) showed, held past the repeat delay and let go; the box's
# button answers the pointer once the box has taken the release, unless the box went.
letGo() {
  okOf $1; held=$2
  "$probe" $1 >"$work/probe"
  sleep 1.5
  xdotool keyup Return
  lit() { pointed $okx $oky $((okx - 25)) $oky cdca35; }
  litOrAnswered() { lit || answered $held; }
  need $boxwait "$name to answer the pointer after Return was let go" litOrAnswered
  cp "$work/out.txt" "$work/held"
  xdotool key Return
  waitAnswer $held
}
if [ $kind = keyed ]; then
  need $boxwait 'the program window' named 'Velm program window'
  need $boxwait 'the program window to have the focus' focused $found
  case $how in
    held-from-window) xdotool keydown Return;;
    button-held) xdotool mousemove --window $found 20 20 mousedown 1;;
  esac
fi
i=1
while [ $i -le $shown ]; do
  if [ $kind = busy ]; then name="Velm box $i of $boxes"; else name='Velm box under test'; fi
  need $boxwait "$name to show" upOrEnded "$name"
  named "$name" || fail "$name to show (the program ended first)"
  box=$found
  last=; if [ $i -eq $boxes ]; then last=1; fi
  case $how in held-*|button-held|focus-*|question-keys|probe-escape|helper-*)
    need $boxwait "$name to take the focus" focused $box;;
  esac
  if [ $i -eq 1 ] && [ $how = held-Return ]; then
    xdotool keydown Return; sleep 2; cp "$work/out.txt" "$work/held"; xdotool keyup Return
    waitAnswer 1
  elif [ $i -eq 1 ] && [ $how = held-into-next ]; then
    xdotool keydown Return
    okOf $box; xdotool mousemove $okx $oky click 1
    waitAnswer 1
  elif [ $i -eq 2 ] && [ $how = held-into-next ] || [ $how = held-from-window ]; then
    letGo $box $i
  elif [ $how = button-held ]; then
    xdotool mouseup 1 key Return
    waitAnswer $i
  elif [ -n "$last" ] && case $how in click-under*) true;; *) false;; esac; then
    named 'Velm program window'
    xdotool mousemove --window $found 20 20 click 1 windowfocus --sync $found key a
    if [ $how = click-under ]; then
      xdotool windowfocus --sync $box key Return
    else
      xdotool key --window $box Return 2>/dev/null
    fi
    waitAnswer $i
  elif [ -n "$last" ] && [ $how = focus-back ]; then
    named 'Velm program window' && echo $found >"$work/owner"
    xdotool key Return
    waitAnswer $i
    xdotool getwindowfocus >"$work/focus" 2>/dev/null
    xdotool mousemove 1000 700 key a
  elif [ -n "$last" ] && [ $how = focus-elsewhere ]; then
    "$probe" stand >"$work/other" &
    stander=$!
    need $boxwait 'the other window to show' test -s "$work/other"
    xdotool windowfocus --sync "$(cat "$work/other")"
    okOf $box; xdotool mousemove $okx $oky click 1
    waitAnswer $i
    xdotool getwindowfocus >"$work/focus" 2>/dev/null
    { kill $stander; wait $stander; } 2>/dev/null
  elif [ -n "$last" ] && { [ $how = destroyed ] || [ $how = connection ]; }; then
    if [ $how = destroyed ]; then xdotool windowclose $box; else xdotool windowkill $box; fi
    waitAnswer $i
    if [ $kind = input ]; then xdotool mousemove 1000 700 key a; fi
  elif [ -n "$last" ] && case $how in helper-*) true;; *) false;; esac; then
    helper=$(ps -o pid=,args= -s $session | awk '$2 ~ /(^|\/)velm_message_box$/ { print $1 }')
    [ -n "$helper" ] || fail "the box's helper in the program's session"
    kill -${how#helper-} $helper
    waitAnswer $i
  elif [ -n "$last" ] && [ $how = question-keys ]; then
    xdotool mousemove 1000 700
    # The mark's left edge in button $1 (0: Yes, 1: No): buttons of 64 pixels, 10 apart,
    # centred; the mark 2 pixels inside, in the text's colour.
    markAt() {
      eval "$(xdotool getwindowgeometry --shell $box)"
      shows $((X + (WIDTH - 138) / 2 + $1 * 74 + 2)) $((Y + HEIGHT - 20)) d1cfcd
    }
    markOnOrEnded() { { markAt $1 && ! markAt $((1 - $1)); } || ended; }
    markMoved() {
      need $boxwait "the mark on button $2 after $1" markOnOrEnded $2
      ended && fail "the mark on button $2 after $1 (the program ended first)"
    }
    markMoved 'the box showed' 0
    xdotool key Escape Tab; markMoved 'Escape and Tab' 1
    "$probe" close $box; xdotool key Tab; markMoved "the window manager's close and Tab" 0
    xdotool key shift+Tab; markMoved 'Shift+Tab' 1
    xdotool key Return
    waitAnswer $i
  elif [ -n "$last" ] && case $how in probe*) true;; *) false;; esac; then
    if named 'Velm program window'; then echo $found >"$work/owner"; "$probe" $found >"$work/ownerprobe"; fi
    xdotool mousemove 1000 700
    "$probe" $box >"$work/probe"; cp "$work/fb/Xvfb_screen0" "$work/shot.xwd"
    case $how in
      probe) xdotool key Return 2>/dev/null;;
      probe-escape) xdotool key Escape;;
      probe-close) "$probe" close $box;;
      *) okOf $box; xdotool mousemove $okx $oky click 1;;
    esac
    waitAnswer $i
  elif [ -z "$last" ] || [ $how = answer ] || [ $how = held-Return ] || [ -n "$ignored" ]; then
    if [ -n "$last" ] && [ -n "$ignored" ]; then kill -$ignored $game; fi
    xdotool key --window $box Return 2>/dev/null
    waitAnswer $i
  fi
  i=$((i + 1))
done
case $kind in
  input|keyed) if ! ended && named 'Velm program window'; then xdotool mousemove --window $found 400 400 click 1; fi;;
esac
case $how in
  answer|ignored-*|before-*|no-font|probe*|question-keys|click-under*|focus-*|held-*|button-held|helper-*|destroyed|connection) ;;
  display) kill -KILL $xvfb;;
  display-TERM) kill -TERM $xvfb;;
  quiet-display)
    for p in $(ps -o pid= -s $session); do [ $p = $session ] || kill -STOP $p; done
    kill -KILL $xvfb;;
  own-connection) need 10 'the program window' named 'Velm program window'; xdotool windowkill $found;;
  *) kill -$how $game;;
esac
need $endwait 'the program to end' ended
wait $game; echo $? >"$work/code"; game=
waitfor $endwait 'the processes of the program to end' noneLeft
leftover >"$work/left"
for p in $(ps -o pid= -s $session); do kill -CONT $p; kill -KILL $p; done 2>/dev/null
finish 0
)sh";

std::string RunScript() {
    return "work=$1; program=$2; kind=$3; how=$4; boxes=$5; probe=$6; locale=$7; boxwait=" +
           std::to_string(kBoxSeconds) + "; endwait=" + std::to_string(kEndSeconds) + ";" +
           velmtest::XvfbShellFunctions() + kRunScript;
}

struct BoxRun {
    std::string code;
    std::string left;
    std::string output;
    std::string errors;
    std::string marker;
    std::string saved;
    // With "held-...": what the program printed while Return was held, or by the time the box
    // took its release.
    std::string held;
    // With "probe" and "focus-back": the program window's id. With "probe": what the X server
    // said of the box and of the program's window, the screen. With "focus-back" and
    // "focus-elsewhere": the window that had the focus after the box.
    std::string owner;
    std::string probe;
    std::string ownerProbe;
    std::optional<velmtest::Screen> shot;
    std::string focus;
    // With "focus-elsewhere": the id of the probe program's window.
    std::string other;
};

// Runs the program of that kind with `boxes` boxes (in `locale`, as the script takes it) and
// meets them as `how` says; false, with the reason in *skip, when the run cannot be made here.
bool RunBox(const char* kind, const std::string& how, int boxes, BoxRun* run, std::string* skip,
            const std::string& locale = "") {
    for (const char* tool : {"Xvfb", "xdotool", "xlsfonts"}) {
        if (!FindOnPath(tool)) {
            *skip = std::string(tool) + " is not installed";
            return false;
        }
    }
    velmtest::TempDir work;
    const int code = plat::RunChildProcess("/bin/sh",
                                           {"-c", RunScript(), "box-process", work.Path(), VELM_BOX_PROGRAM, kind, how,
                                            std::to_string(boxes), kProbe, locale},
                                           "");
    if (code == kNoFont) {
        *skip = "the X server has no font for the box (-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1)";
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
    run->ownerProbe = ReadFile(work / "ownerprobe");
    run->focus = ReadFile(work / "focus");
    run->other = ReadFile(work / "other");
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

// The program went on after its box and ended as usual: code 0 after printing `output`, its exit
// handlers run once, no save for an end from outside, nothing of it left behind.
void ExpectWentOn(const BoxRun& run, const std::string& output) {
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, output) << all;
    EXPECT_EQ(Lines(run.marker), 1u) << run.marker;
    EXPECT_EQ(run.saved, "");
    EXPECT_EQ(run.left, "") << all;
}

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

// The box is ended from outside: its display goes away (the X server ends, or it ends the
// program's own connection while it goes on), or a signal comes. The box's helper ends,
// the program takes no answer from it, says on stderr why it ends and what the box said, makes
// its save and ends with code 3 without its exit handlers (whose join would wait while another
// thread holds what they need); nothing is left behind.
struct OutsideEndCase {
    const char* what;
    const char* how;
    const char* kind;
    const char* reason;
};

// A failing case names itself.
void PrintTo(const OutsideEndCase& c, std::ostream* out) { *out << c.what; }

// Each case is an entry of its own, so that the shares of the suite spread its runs.
class ABoxEndedFromOutside : public ::testing::TestWithParam<OutsideEndCase> {};

TEST_P(ABoxEndedFromOutside, EndsTheProgramAfterItsSave) {
    const OutsideEndCase& c = GetParam();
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

const char* const kDisplayGone = "The display went away while a message box was open";
INSTANTIATE_TEST_SUITE_P(Cases, ABoxEndedFromOutside,
                         ::testing::Values(
                                 // The box's helper reports its broken connection; so does the program's own.
                                 OutsideEndCase{"Display", "display", "window", kDisplayGone},
                                 // The X server ends the box's connection and the program's as it ends:
                                 // whichever it ends first, the display is gone.
                                 OutsideEndCase{"DisplayEnded", "display-TERM", "window", kDisplayGone},
                                 // Nobody is left to report it: only a look at the display tells.
                                 OutsideEndCase{"QuietDisplay", "quiet-display", "early", kDisplayGone},
                                 // The program's own connection ended while its main thread waits for the box: the
                                 // program could not go on after an answer.
                                 OutsideEndCase{"OwnConnection", "own-connection", "window", kDisplayGone},
                                 OutsideEndCase{"Term", "TERM", "window", "SIGTERM came while a message box was open"},
                                 OutsideEndCase{"Int", "INT", "window", "SIGINT came while a message box was open"},
                                 OutsideEndCase{"Hup", "HUP", "early", "SIGHUP came while a message box was open"}),
                         [](const ::testing::TestParamInfo<OutsideEndCase>& run) {
                             return std::string(run.param.what);
                         });

// An end signal that comes just as the program asks for a box, before the box's watch takes
// the end signals (its handler, SDL's, has turned it into a quit event that the loop would read
// after the box), or a quit event waiting for the loop (the window was closed, or SDL's handler
// took an end signal before the program's did): the box does not show, and the program ends as
// one ended from outside, after its save. A hang-up reaches the program as SIGTERM, but the
// hang-up is what is told.
TEST(BoxProcessTest, AnEndThatCameAsTheBoxWasAskedForEndsTheProgramBeforeItShows) {
    struct Case {
        const char* how;
        const char* reason;
    };
    const Case kCases[] = {
            {"before-TERM", "SIGTERM came before a message box opened; the program ends after its last saves."},
            {"before-INT", "SIGINT came before a message box opened; the program ends after its last saves."},
            {"before-HUP", "SIGHUP came before a message box opened; the program ends after its last saves."},
            {"before-QUIT",
             "The program was told to end before a message box opened; the program ends after its last saves."},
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
        ExpectWentOn(run, "answered 1 " + std::to_string(plat::kIdOk) + "\n");
    }
}

// What the probe said of a window.
struct Probed {
    unsigned long window = 0;
    unsigned long owner = 0;
    unsigned long focus = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int screenWidth = 0, screenHeight = 0;
    // The server's repeat of a key held down: whether it repeats, after and every milliseconds.
    int repeat = 0;
    unsigned repeatDelay = 0, repeatInterval = 0;
    bool Within(int w, int h) const { return x >= 0 && y >= 0 && x + width <= w && y + height <= h; }
};

std::optional<Probed> ReadProbe(const std::string& text) {
    std::istringstream said(text);
    std::string word;
    Probed p;
    said >> word >> p.window >> word >> p.owner >> word >> p.focus >> word >> p.x >> p.y >> p.width >> p.height >>
            word >> p.screenWidth >> p.screenHeight >> word >> p.repeat >> p.repeatDelay >> p.repeatInterval;
    if (!said) return std::nullopt;
    return p;
}

// The bands of rows within the window's place on the screen that hold text pixels (light grey):
// its lines of text and its buttons' labels.
int TextBands(const velmtest::Screen& screen, const Probed& place) {
    const int left = std::max(0, place.x);
    const int right = std::min(screen.width, place.x + place.width);
    const int top = std::max(0, place.y);
    const int bottom = std::min(screen.height, place.y + place.height);
    auto light = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180; };
    int bands = 0;
    bool inBand = false;
    for (int row = top; row < bottom; ++row) {
        bool any = false;
        for (int column = left; column < right && !any; ++column) any = light(screen.At(column, row));
        if (any && !inBand) ++bands;
        inBand = any;
    }
    return bands;
}

// The bands of rows within the window's place on the screen that hold text pixels, as
// TextBands counts them, each with the rightmost column that holds one. A gap of a few rows
// (an accent or an overline above its letters) is within a band: lines of text set apart by
// an empty line are bands of their own.
struct TextBand {
    int top = 0, bottom = 0;  // bottom exclusive
    int right = 0;            // exclusive
};

std::vector<TextBand> TextBandsOf(const velmtest::Screen& screen, const Probed& place) {
    const int left = std::max(0, place.x);
    const int right = std::min(screen.width, place.x + place.width);
    const int top = std::max(0, place.y);
    const int bottom = std::min(screen.height, place.y + place.height);
    auto light = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180; };
    constexpr int kGapWithin = 3;
    std::vector<TextBand> bands;
    for (int row = top; row < bottom; ++row) {
        int rowRight = 0;
        for (int column = left; column < right; ++column) {
            if (light(screen.At(column, row))) rowRight = column + 1;
        }
        if (rowRight == 0) continue;
        if (bands.empty() || row - bands.back().bottom > kGapWithin) bands.push_back({row, row, 0});
        bands.back().bottom = row + 1;
        bands.back().right = std::max(bands.back().right, rowRight);
    }
    return bands;
}

// The runs of columns within a band of text that hold text pixels (letters that touch make one
// run), left to right, each with the top row where it has one.
struct GlyphRun {
    int left = 0, right = 0;  // right exclusive
    int top = 0;
};

std::vector<GlyphRun> GlyphRunsOf(const velmtest::Screen& screen, const Probed& place, const TextBand& band) {
    auto light = [](uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 180 && ((pixel >> 8) & 0xFF) > 180; };
    std::vector<GlyphRun> runs;
    bool inRun = false;
    for (int column = std::max(0, place.x); column < std::min(screen.width, place.x + place.width); ++column) {
        int top = -1;
        for (int row = band.top; row < band.bottom && top < 0; ++row) {
            if (light(screen.At(column, row))) top = row;
        }
        if (top < 0) {
            inRun = false;
            continue;
        }
        if (!inRun) runs.push_back({column, column, top});
        inRun = true;
        runs.back().right = column + 1;
        runs.back().top = std::min(runs.back().top, top);
    }
    return runs;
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

    const std::optional<Probed> box = ReadProbe(run.probe);
    ASSERT_TRUE(box.has_value()) << all;
    EXPECT_EQ(std::to_string(box->owner) + "\n", run.owner) << "the box's WM_TRANSIENT_FOR is not the program's window";
    EXPECT_EQ(box->focus, box->window) << "the box does not have the focus";
    ASSERT_EQ(box->screenWidth, 1024);
    ASSERT_EQ(box->screenHeight, 768);
    EXPECT_TRUE(box->Within(1024, 768)) << all;

    ASSERT_TRUE(run.shot.has_value());
    const velmtest::Screen& screen = *run.shot;
    ASSERT_EQ(screen.width, box->screenWidth);
    ASSERT_GT(box->width, 4);
    ASSERT_GT(box->height, 4);
    // The box's background where it stands, two lines of text at least, and the button's label.
    EXPECT_EQ(screen.At(std::max(0, box->x) + 2, std::max(0, box->y) + 2), 0x383635u);
    EXPECT_GE(TextBands(screen, *box), 3) << "the text is not wrapped into lines";
}

// A box stands centred across the program's window that owns it, a third of the way down,
// where the window leaves it room on the screen (a box of one short line over a 640 x 480
// window at 64, 48).
TEST(BoxProcessTest, ABoxStandsCentredOverTheWindowThatOwnsIt) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    BoxRun run;
    std::string skip;
    if (!RunBox("input", "probe", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors + run.probe + run.ownerProbe;
    EXPECT_EQ(run.code, "0\n") << all;
    const std::optional<Probed> box = ReadProbe(run.probe);
    const std::optional<Probed> owner = ReadProbe(run.ownerProbe);
    ASSERT_TRUE(box.has_value() && owner.has_value()) << all;
    EXPECT_EQ(box->owner, owner->window) << all;
    ASSERT_EQ(owner->x, 64) << all;
    ASSERT_EQ(owner->y, 48) << all;
    ASSERT_LT(box->width, owner->width) << all;
    EXPECT_NEAR(box->x + box->width / 2.0, owner->x + owner->width / 2.0, 1.0) << all;
    EXPECT_NEAR(box->y, owner->y + (owner->height - box->height) / 3.0, 1.0) << all;
}

// A text longer than a box on the screen could show (what the game says of an unknown option
// of 10,000 characters, before its window is made) shows its start, as many lines as fit, and the
// box with its button stays on the 1024 x 768 screen, where a click answers it. The last line
// shown ends with " ...". The whole text goes to stderr.
TEST(BoxProcessTest, ABoxOfATextLongerThanTheScreenStaysOnItWithItsButton) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    BoxRun run;
    std::string skip;
    if (!RunBox("long", "probe-click", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors.substr(0, 500) + run.probe;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;
    const std::optional<Probed> box = ReadProbe(run.probe);
    ASSERT_TRUE(box.has_value()) << all;
    EXPECT_TRUE(box->Within(1024, 768)) << all;
    ASSERT_TRUE(run.shot.has_value());
    // Lines of text down the box, and the button's label.
    EXPECT_GE(TextBands(*run.shot, *box), 30) << all;
    // The last line shown ends with the mark that says the text goes on: after a space, three
    // dots, each a few pixels wide, low in the line, where the text's letters stand taller.
    const std::vector<TextBand> bands = TextBandsOf(*run.shot, *box);
    ASSERT_GE(bands.size(), 2u) << all;
    const TextBand& last = bands[bands.size() - 2];
    const std::vector<GlyphRun> runs = GlyphRunsOf(*run.shot, *box, last);
    ASSERT_GE(runs.size(), 4u) << all;
    const size_t dots = runs.size() - 3;
    for (size_t i = dots; i < runs.size(); ++i) {
        SCOPED_TRACE("dot " + std::to_string(i - dots + 1));
        EXPECT_LE(runs[i].right - runs[i].left, 4);
        EXPECT_GE(runs[i].top, (last.top + last.bottom) / 2);
    }
    EXPECT_GT(runs[dots - 1].right - runs[dots - 1].left, 4) << "the text before the mark";
    EXPECT_GT(runs[dots].left - runs[dots - 1].right, runs[dots + 1].left - runs[dots].right)
            << "no space before the mark";
    EXPECT_NE(run.errors.find("Invalid command line parameter: -" + std::string(10000 - 33, 'x') + "\n"),
              std::string::npos)
            << all;
}

// A click, a key and its text given to the program's window while its box is up were the
// box's: the window never gives them to the program, also when the box was shown on the thread
// that takes the window's messages (which reads them only after the box). A click after the box
// comes as usual. The box is answered by a key as a keyboard gives it, whose time tells what
// came before the answer, and by one sent to it, whose time is not known.
TEST(BoxProcessTest, InputGivenToTheProgramsWindowUnderABoxIsDropped) {
    for (const char* how : {"click-under", "click-under-sent"}) {
        SCOPED_TRACE(how);
        BoxRun run;
        std::string skip;
        if (!RunBox("input", how, 1, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, "0\n") << all;
        EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\nclick 400 400\n") << all;
    }
}

// The left button pressed on the program's window, which asks for a box, and let go under the
// box: its release reaches the program (as a key's does, AKeyDownAsABoxShowsDoesNotAnswerIt).
TEST(BoxProcessTest, AButtonPressedBeforeABoxIsLetGoInTheProgram) {
    BoxRun run;
    std::string skip;
    if (!RunBox("keyed", "button-held", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "click 20 20\nanswered 1 " + std::to_string(plat::kIdOk) + "\nrelease 20 20\nclick 400 400\n")
            << all;
}

// No window manager runs. Once the box is answered the keyboard's focus is where it was before
// the box came, on the program's window (SDL gives it the focus as it shows where no window
// manager does), so that the next key reaches the program wherever the pointer is. Left on the
// root window, as the box's own "revert to parent" leaves it, the focus would give no key to the
// program, and SDL would never tell the program that its window has the focus again.
TEST(BoxProcessTest, TheFocusGoesBackWhereItWasWhenABoxIsAnswered) {
    BoxRun run;
    std::string skip;
    if (!RunBox("input", "focus-back", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    ASSERT_FALSE(run.owner.empty()) << all;
    EXPECT_EQ(run.focus, run.owner) << "the focus after the box is not the program's window";
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\nkey 65\nchar 97\nkeyup 65\nclick 400 400\n")
            << all;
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

// A key that is down as a box shows, held past the server's repeat delay and let go there, does
// not answer that box, whether it went down in the box before (answered with a click meanwhile)
// or in the program's window (whose press asked for the box): its repeats come to the box as
// presses, but none was made in it. A fresh press and release answers the box. The key that
// went down in the program's window is let go there as the box shows.
TEST(BoxProcessTest, AKeyDownAsABoxShowsDoesNotAnswerIt) {
    const std::string ok = std::to_string(plat::kIdOk);
    struct Case {
        const char* how;
        const char* kind;
        int boxes;
        std::string held;  // what the program said once the box took the key's release
        std::string output;
    };
    const Case kCases[] = {
            {"held-into-next", "window", 2, "answered 1 " + ok + "\n",
             "answered 1 " + ok + "\nanswered 2 " + ok + "\n"},
            {"held-from-window", "keyed", 1, "key 13\n",
             "key 13\nanswered 1 " + ok + "\nchar 13\nkeyup 13\nclick 400 400\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how);
        BoxRun run;
        std::string skip;
        if (!RunBox(c.kind, c.how, c.boxes, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors + run.probe;
        // As a desktop's X server does by default.
        const std::optional<Probed> box = ReadProbe(run.probe);
        ASSERT_TRUE(box.has_value()) << all;
        ASSERT_EQ(box->repeat, 1) << "the X server repeats no key held down";
        ASSERT_LT(box->repeatDelay, 1500u) << "the key is not held past the repeat delay";
        EXPECT_EQ(run.held, c.held) << all;
        EXPECT_EQ(run.code, "0\n") << all;
        EXPECT_EQ(run.output, c.output) << all;
    }
}

// Without a font of the box's kind on the X server the box cannot be shown: the reason goes to
// stderr with the box's text, and the box gives its default answer.
TEST(BoxProcessTest, ABoxWithoutAFontSaysWhyWithItsText) {
    BoxRun run;
    std::string skip;
    if (!RunBox("window", "no-font", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;
    EXPECT_NE(run.errors.find("The message box could not be shown: no font "
                              "-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1."
                              "\n[message box] Velm box under test\nWaiting for an answer.\n[answered: OK]\n"),
              std::string::npos)
            << all;
}

// A box's text is UTF-8 whatever the user's locale: it is measured and drawn whole in the C
// locale (LANG and LC_* unset) as in C.UTF-8. Each of its lines with a character beyond ASCII
// (é in what the game says of an unknown option; U+203E; U+1F600, beyond the font's range and
// drawn as a replacement character) reaches as far to the right as the line below it, of as
// many characters in ASCII, and the box is as wide as they are. Escape answers a box of one
// button (OK), and so does the window manager's close.
TEST(BoxProcessTest, ABoxDrawsItsTextWholeInAnyLocale) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    struct Case {
        const char* locale;
        const char* how;
    };
    const Case kCases[] = {{"none", "probe-escape"}, {"C.UTF-8", "probe-close"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.locale) + ", " + c.how);
        BoxRun run;
        std::string skip;
        if (!RunBox("letters", c.how, 1, &run, &skip, c.locale)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors + run.probe;
        EXPECT_EQ(run.code, "0\n") << all;
        EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\n") << all;
        const std::optional<Probed> box = ReadProbe(run.probe);
        ASSERT_TRUE(box.has_value()) << all;
        ASSERT_TRUE(run.shot.has_value());
        const std::vector<TextBand> bands = TextBandsOf(*run.shot, *box);
        // Six lines of text, and the button with its label and mark.
        ASSERT_EQ(bands.size(), 7u) << all;
        const char* const kPairs[] = {"U+00E9", "U+203E", "U+1F600"};
        for (size_t pair = 0; pair < 3; ++pair) {
            SCOPED_TRACE(kPairs[pair]);
            EXPECT_NEAR(bands[2 * pair].right, bands[2 * pair + 1].right, 2);
        }
        // The widest line, the first, leaves a right margin as wide as the left one (10 pixels,
        // a character's edge or so either way): the box was measured by its lines' whole width.
        EXPECT_NEAR(box->x + box->width - bands[0].right, 10, 4);
    }
}

// A Yes/No question (the game's at its end, whether to keep Hardware Acceleration) has no
// button for Escape: the box waits for one of its buttons, and neither Escape nor the window
// manager's close answers it (as Yes, its default, they did). A frame marks the button Return
// presses, Yes as the box shows; Tab, Shift+Tab and the arrows move it, and Return then
// answers No.
TEST(BoxProcessTest, AQuestionIsAnsweredOnlyByTheButtonThePlayerChose) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    BoxRun run;
    std::string skip;
    if (!RunBox("question", "question-keys", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdNo) + "\n") << all;
    EXPECT_EQ(run.left, "") << all;
}

// The helper of a Yes/No question ends while the box is up (a kill, a crash, the system
// short of memory): nobody chose a button, so the box answers as a close would, No, and never
// Yes, its default (the game's question at its end would switch hardware drawing on for every
// later start). The program says so on stderr with the box's text and goes on.
TEST(BoxProcessTest, AQuestionWhoseHelperEndedIsAnsweredNo) {
    for (const char* how : {"helper-TERM", "helper-KILL"}) {
        SCOPED_TRACE(how);
        BoxRun run;
        std::string skip;
        if (!RunBox("question", how, 1, &run, &skip)) GTEST_SKIP() << skip;
        const std::string all = run.output + run.errors;
        EXPECT_EQ(run.code, "0\n") << all;
        EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdNo) + "\n") << all;
        EXPECT_NE(run.errors.find("The message box ended without an answer: its helper ended.\n"
                                  "[message box] Velm box under test\n"
                                  "Would you like to keep Hardware Acceleration switched on?\n[answered: No]\n"),
                  std::string::npos)
                << all;
        EXPECT_EQ(run.left, "") << all;
    }
}

// The box ended from outside while its display goes on: another program destroys its window, or
// has the X server end its connection. The box is gone from the screen and nobody answered it:
// it answers as its close does (OK on a box of that one button, No on a Yes/No question, whose
// default is Yes), says so on stderr, and the program goes on with the keyboard's focus back on
// its window, where the next key reaches it. Neither is the display going away.
TEST(BoxProcessTest, ABoxEndedFromOutsideWhileTheDisplayGoesOnAnswersAsItsClose) {
    const std::string destroyed =
            "The message box's window was destroyed by another program: it ends as closed without a button.\n";
    const std::string ended =
            "The message box ended without an answer: the X server ended its connection.\n"
            "[message box] Velm box under test\n";
    const std::string afterBox = "\nkey 65\nchar 97\nkeyup 65\nclick 400 400\n";
    const std::string question = "Would you like to keep Hardware Acceleration switched on?";
    struct Case {
        const char* how;
        const char* kind;
        std::string output;
        std::string errors;  // what stderr holds of the box
    };
    const Case kCases[] = {
            {"destroyed", "input", "answered 1 " + std::to_string(plat::kIdOk) + afterBox, destroyed},
            {"destroyed", "question", "answered 1 " + std::to_string(plat::kIdNo) + "\n", destroyed},
            {"connection", "input", "answered 1 " + std::to_string(plat::kIdOk) + afterBox,
             ended + "Waiting for an answer.\n[answered: OK]\n"},
            {"connection", "question", "answered 1 " + std::to_string(plat::kIdNo) + "\n",
             ended + question + "\n[answered: No]\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.kind);
        BoxRun run;
        std::string skip;
        if (!RunBox(c.kind, c.how, 1, &run, &skip)) GTEST_SKIP() << skip;
        ExpectWentOn(run, c.output);
        EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
        EXPECT_EQ(run.errors.find("went away"), std::string::npos) << run.errors;
    }
}

// No window manager runs. The focus given to another program's window while the box is up
// stays there when the box goes: only a focus the box still holds goes back to where it was
// before the box came (the program's window).
TEST(BoxProcessTest, AFocusGivenToAnotherWindowWhileABoxIsUpStaysThere) {
    if (std::string(kProbe).empty()) GTEST_SKIP() << "built without the X library";
    BoxRun run;
    std::string skip;
    if (!RunBox("input", "focus-elsewhere", 1, &run, &skip)) GTEST_SKIP() << skip;
    const std::string all = run.output + run.errors;
    EXPECT_EQ(run.code, "0\n") << all;
    ASSERT_FALSE(run.other.empty()) << all;
    EXPECT_EQ(run.focus, run.other) << "the box took the focus back from the window that had it";
    EXPECT_EQ(run.output, "answered 1 " + std::to_string(plat::kIdOk) + "\nclick 400 400\n") << all;
}

// A display name no X server answers under, or empty when every number tried has one.
std::string DisplayWithoutAServer() {
    for (int number = 4711; number < 4811; ++number) {
        const std::string display = ":" + std::to_string(number);
        ScopedEnv probe("DISPLAY", display.c_str());
        if (plat::DisplayIsGone()) return display;
    }
    return std::string();
}

// A DISPLAY whose X server cannot be reached: the box is not shown, and the reason names the
// display (SDL's own box, tried instead, found no display either and tried other ways to show
// itself, with nobody to see them); the box's text goes to stderr with its default answer, as
// without a user: OK, and Yes on a Yes/No question (nobody could see it, so none closed it).
TEST(BoxProcessTest, ABoxOnADisplayThatCannotBeReachedSaysSo) {
    const std::string display = DisplayWithoutAServer();
    if (display.empty()) GTEST_SKIP() << "every display number tried has a server";
    if (!FindOnPath("timeout")) GTEST_SKIP() << "timeout is not installed";
    const struct {
        const char* kind;
        int answer;
        std::string told;  // the box's text and answer on stderr
    } kCases[] = {
            {"early", plat::kIdOk, "Waiting for an answer.\n[answered: OK]\n"},
            {"question", plat::kIdYes, "Would you like to keep Hardware Acceleration switched on?\n[answered: Yes]\n"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.kind);
        velmtest::TempDir work;
        // The run is bounded: a box that waits for a user would wait for good.
        const std::string script =
                "cd \"$1\" && timeout -k 5 60 env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY "
                "DISPLAY=\"$2\" \"$3\" \"$4\" marker saved >out.txt 2>err.txt; echo $? >code";
        ASSERT_EQ(plat::RunChildProcess(
                          "/bin/sh", {"-c", script, "no-display", work.Path(), display, VELM_BOX_PROGRAM, c.kind}, ""),
                  0);
        const std::string output = ReadFile(work / "out.txt");
        const std::string errors = ReadFile(work / "err.txt");
        EXPECT_EQ(ReadFile(work / "code"), "0\n") << output << errors;
        EXPECT_EQ(output, "answered 1 " + std::to_string(c.answer) + "\n") << errors;
        EXPECT_NE(errors.find("The message box could not be shown: the display " + display +
                              " cannot be reached.\n[message box] Velm box under test\n" + c.told),
                  std::string::npos)
                << errors;
    }
}

// A DISPLAY that cannot be reached: the box's text goes to stderr with the default answer, as
// without a user. The program runs from a folder of its own, with a file beside it under the
// helper's name that cannot be run: stderr says it is there and why it cannot be run, and the
// helper where the program was built shows the box.
TEST(BoxProcessTest, AHelperThatIsThereButCannotBeRunIsToldSo) {
    const std::string display = DisplayWithoutAServer();
    if (display.empty()) GTEST_SKIP() << "every display number tried has a server";
    if (!FindOnPath("timeout")) GTEST_SKIP() << "timeout is not installed";
    velmtest::TempDir work;
    std::filesystem::copy_file(VELM_BOX_PROGRAM, work / "program");
    {
        std::ofstream helper(work / "velm_message_box");
        helper << "#!/bin/sh\n";
    }
    std::filesystem::permissions(work / "velm_message_box",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string script =
            "cd \"$1\" && timeout -k 5 60 env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY "
            "DISPLAY=\"$2\" ./program early marker saved >out.txt 2>err.txt; echo $? >code";
    ASSERT_EQ(plat::RunChildProcess("/bin/sh", {"-c", script, "not-runnable", work.Path(), display}, ""), 0);
    const std::string errors = ReadFile(work / "err.txt");
    EXPECT_EQ(ReadFile(work / "code"), "0\n") << errors;
    EXPECT_EQ(ReadFile(work / "out.txt"), "answered 1 " + std::to_string(plat::kIdOk) + "\n") << errors;
    EXPECT_NE(errors.find("/velm_message_box is there but cannot be run: " + std::string(std::strerror(EACCES)) +
                          ".\nThe one where the program was built is used.\n"),
              std::string::npos)
            << errors;
    EXPECT_EQ(errors.find("neither beside"), std::string::npos) << errors;
    EXPECT_NE(errors.find("The message box could not be shown: the display " + display + " cannot be reached."),
              std::string::npos)
            << errors;
}

// A box that nobody answered takes no button nobody chose: a helper that ended without an
// answer (it exited, or was killed) or that says the box was closed without a button, answers
// as the box's close does: Cancel, OK on a box of that one button, No on a Yes/No question,
// whose default is Yes. A helper that ended tells so on stderr with the box's text and that
// answer. The program runs from a folder of its own, with a stand-in helper beside it; no X
// server is needed, as the stand-in shows nothing.
TEST(BoxProcessTest, ABoxNobodyAnsweredTakesNoButtonNobodyChose) {
    const std::string display = DisplayWithoutAServer();
    if (display.empty()) GTEST_SKIP() << "every display number tried has a server";
    if (!FindOnPath("timeout")) GTEST_SKIP() << "timeout is not installed";
    const std::string closed = "cat <&3 >/dev/null; echo 'answer -1' >&3";
    const std::string ended = "cat <&3 >/dev/null; exit 0";
    const std::string killed = "cat <&3 >/dev/null; kill -KILL $$";
    const std::string question = "Would you like to keep Hardware Acceleration switched on?";
    const std::string told =
            "The message box ended without an answer: its helper ended.\n"
            "[message box] Velm box under test\n";
    struct Case {
        const char* what;
        const char* kind;
        std::string helper;  // the stand-in's shell commands; the request comes on descriptor 3
        int answer;
        std::string errors;  // what stderr holds, empty for nothing of the box
    };
    const Case kCases[] = {
            {"a question closed without a button", "question", closed, plat::kIdNo, ""},
            {"a question whose helper ended", "question", ended, plat::kIdNo, told + question + "\n[answered: No]\n"},
            {"a question whose helper was killed", "question", killed, plat::kIdNo,
             told + question + "\n[answered: No]\n"},
            {"a box of OK whose helper ended", "early", ended, plat::kIdOk,
             told + "Waiting for an answer.\n[answered: OK]\n"},
            {"Ok and Cancel closed without a button", "buttons", closed, 1, ""},
            {"Ok and Cancel whose helper was killed", "buttons", killed, 1,
             told + "Waiting for an answer.\n[answered: Cancel]\n"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        velmtest::TempDir work;
        std::filesystem::copy_file(VELM_BOX_PROGRAM, work / "program");
        {
            std::ofstream helper(work / "velm_message_box");
            helper << "#!/bin/sh\n" << c.helper << "\n";
        }
        std::filesystem::permissions(work / "velm_message_box", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
        // The run is bounded: a box that waits for a user would wait for good.
        const std::string script =
                "cd \"$1\" && timeout -k 5 60 env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE -u WAYLAND_DISPLAY "
                "DISPLAY=\"$2\" ./program \"$3\" marker saved >out.txt 2>err.txt; echo $? >code";
        ASSERT_EQ(plat::RunChildProcess("/bin/sh", {"-c", script, "stand-in", work.Path(), display, c.kind}, ""), 0);
        const std::string errors = ReadFile(work / "err.txt");
        EXPECT_EQ(ReadFile(work / "code"), "0\n") << errors;
        EXPECT_EQ(ReadFile(work / "out.txt"), "answered 1 " + std::to_string(c.answer) + "\n") << errors;
        if (c.errors.empty()) {
            EXPECT_EQ(errors.find("[message box]"), std::string::npos) << errors;
        } else {
            EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
        }
    }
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
