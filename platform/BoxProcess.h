#pragma once

// The system box behind ShowMessageBox and ShowButtonBox. The box is shown by a helper program
// started fresh for it, velm_message_box (BoxHelperMain.cpp), found beside the running program
// or else where the build put it; it gets the box on a socket pair and answers on it
// (BoxRequest.h). This process never shows the box itself: SDL shows an X11 box from a copy of
// the calling process made by fork, and a copy of a process with threads holds only the forking
// thread, so a lock another thread held at the fork (the allocator's, the X library's, stdio's)
// would stay held there for ever and the box would never show. The helper is started with
// posix_spawn (nothing but async-signal-safe calls between its fork and exec) as the leader of a
// process group of its own, and ends with this process.
//
// While the box is open the calling thread watches for its end from outside:
// - the display going away: the X server or Wayland compositor no longer takes connections or
//   another took its place (DisplayIsGoneSince), this process's own connection to the display
//   breaks (the X library reported it, DisplayLoss.h, or the server closed one of this
//   process's sockets to it): the loop, which waits for the box, could not go on; or the box's
//   connection to it breaks (the helper says so) and the server answers no new client. A
//   server that ended the box's connection and goes on (another program had it end the box's
//   client) has only ended the box: nobody answered it, as when its helper is killed;
// - SIGTERM, SIGINT or SIGHUP, whatever handler the program had for it (SDL's turns it into a
//   quit event that nobody reads while the box waits), unless the process ignores it: one the
//   process was started to ignore (nohup) stays ignored.
// Either ends the helper's group. An end signal that came before the box (HangUp.h keeps it),
// or a quit event the loop has not taken yet, ends the program before the box shows. Then, on
// the thread that showed the box, the box's caption and text go to stderr with the reason, the
// program's handler for this end runs (it makes the run's last saves and ends the process;
// SetBoxEndedFromOutsideHandler), and the process ends with kBoxEndedFromOutsideExitCode when
// there is none or it returns. An end from outside is never read as an answer, and neither is
// the helper's end by the X library or by a kill.

#include <SDL_messagebox.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MessageBox.h"

namespace plat {

// As SDL_ShowMessageBox: 0 and the pressed button's id in *buttonId (-1 when the box was
// closed without one), or -1 when the box could not be shown (the helper program is missing or
// could not start, or it said why it could not show the box). kBoxEndedUnanswered, with -1 in
// *buttonId, when the helper ended without an answer while the display is still there (it was
// killed, or it crashed, or the X server ended its connection): the box was up and nobody
// answered it, so the caller answers as the box's close does, never with a button the user did
// not choose; this says so on stderr first.
// One box at a time; a second caller waits. Does not return when the box is ended from outside.
constexpr int kBoxEndedUnanswered = 1;
int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId);

// A box's caption, text or label (Windows-1252, "\r\n" line ends fine) as the box shows it and
// stderr tells it: UTF-8 (TextForDisplay), without carriage returns.
std::string BoxText(const std::string& text);
// What a box nobody answered said, on stderr: its caption, its text and the label of the button
// taken for it.
void TellBoxOnStderr(const std::string& caption, const std::string& text, const std::string& answerLabel);

// Whether the X server of the display this process was started on (DISPLAY) still takes a new
// client: it answers the opening of a connection within `timeoutMs` (refusing one that brings no
// authorization is an answer too). False when nothing listens there, when the connection is
// dropped unanswered (a server that is ending takes no client and drops those waiting as it
// goes), when nothing came in time, and when it cannot be told (no X display named, a remote
// server).
bool DisplayAnswersNewClients(int timeoutMs);

// Whether the display this process was started on has gone away: its X server (DISPLAY) or
// else its Wayland compositor (WAYLAND_DISPLAY) refuses connections or its socket is gone.
// False while it answers, and when no display is named or it cannot be told (a remote X
// server).
bool DisplayIsGone();

// What tells the server of the display this process was started on from a later one that takes
// the same display (another X server started once the first ended gets the number it freed):
// the sockets it listens on, by their inodes, as this system lists its local sockets. None when
// that cannot be told (a remote server, one that listens in another network namespace).
struct DisplayServer {
    std::vector<std::string> names;     // the names it listens under ("@" and the name: abstract)
    std::vector<unsigned long> inodes;  // the sockets listening under them
};
// The server of the display now.
DisplayServer CurrentDisplayServer();
// Whether the display has gone away since `server` served it: it refuses connections or its
// socket is gone (DisplayIsGone), or none of the sockets `server` listened on listens any more,
// whatever answers now. Only DisplayIsGone() where the server could not be told.
bool DisplayIsGoneSince(const DisplayServer& server);

// A connection of this process to the X server that DISPLAY names: a socket whose peer is that
// server's (a local socket, or TCP to it on the loopback address), as the X library opened it.
struct DisplaySocket {
    int fd = -1;
    unsigned long inode = 0;  // tells the socket from a later one under the same descriptor
};
// This process's connections to its X display now.
std::vector<DisplaySocket> FindDisplaySockets();
// Whether the server closed that connection (it ended it or ended); false once the descriptor
// holds another file.
bool DisplayClosedSocket(const DisplaySocket& socket);

// The program's window that its boxes belong to (its X window id; Window.h sets it while the
// window exists), 0 for none. Any thread.
void SetBoxOwnerWindow(unsigned long xWindow);

// What the program's window does around each box (Window.h sets it while the window exists),
// on the thread that shows the box while no other box opens or closes. `opening` comes before
// the box's helper starts. `closed` comes once the helper ended and the program goes on (not
// after an end from outside), before the box's call returns: whether the box was answered, and
// the X server's time of the event that answered it (0 when not known: a helper that ended
// without an answer, or one that does not tell). Empty hooks do nothing. Any thread; a call
// waits for hooks that run on another thread.
struct BoxWindowHooks {
    std::function<void()> opening;
    std::function<void(bool answered, unsigned long answerTime)> closed;
};
void SetBoxWindowHooks(BoxWindowHooks hooks);

// Whether a box is open now, and how many boxes closed so far: input given to the program
// while a box was up is dropped (Window.h). Any thread.
bool BoxIsOpen();
uint64_t BoxesClosed();

// This process's own connection to the display broke: a box open now ends as if its display
// went away. Safe in a signal handler and in the X library's report.
void EndOpenBoxForLostDisplay();

// The end from outside when this process's connection to the display broke: the reason on
// stderr (with the caption and text of a box open on another thread), the program's handler
// (SetBoxEndedFromOutsideHandler), then the exit with kBoxEndedFromOutsideExitCode. Only the
// first of the threads that end the program from outside tells why.
[[noreturn]] void EndFromOutsideForLostDisplay();

}  // namespace plat
