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
// - the display going away: the box's connection to it breaks (the helper says so), the X
//   server or Wayland compositor no longer takes connections, or this process's own connection
//   to the display breaks (the X library reported it, DisplayLoss.h, or the server closed one
//   of this process's sockets to it): the loop, which waits for the box, could not go on;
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
#include <vector>

#include "platform/MessageBox.h"

namespace plat {

// As SDL_ShowMessageBox: 0 and the pressed button's id in *buttonId (-1 when the box was
// closed without one), or -1 when the box could not be shown (also when the helper program is
// missing, or it ended without an answer while the display is still there). One box at a time;
// a second caller waits. Does not return when the box is ended from outside.
int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId);

// Whether the display this process was started on has gone away: its X server (DISPLAY) or
// else its Wayland compositor (WAYLAND_DISPLAY) refuses connections or its socket is gone.
// False while it answers, and when no display is named or it cannot be told (a remote X
// server).
bool DisplayIsGone();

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
