#pragma once

// The system box behind ShowMessageBox and ShowButtonBox. SDL shows an X11 box from a helper
// process, a copy of this one made by fork, which hands the answer back when a button or key
// ends the box. Only the copy's calling thread exists there, so the program's exit handlers and
// static destructors, which wait for other threads and their locks, would wait for ever: the
// copy leaves with _exit whatever ends it, also when the X library calls exit() because its
// connection to the display broke (it tells this process so first), and it ends with this
// process.
//
// While the box is open this process watches for its end from outside:
// - the display going away: the box's connection to it breaks, or the X server or Wayland
//   compositor no longer takes connections;
// - SIGTERM, SIGINT or SIGHUP, whatever handler the program had for it (SDL's turns it into a
//   quit event that nobody reads while the box waits).
// Either ends the box's helper; on the thread that showed the box, the box's caption and text
// go to stderr with the reason, the program's handler for this end runs (it makes the run's
// last saves and ends the process; SetBoxEndedFromOutsideHandler), and the process ends with
// kBoxEndedFromOutsideExitCode when there is none or it returns. An end from outside is never read as an answer.

#include <SDL_messagebox.h>

#include "platform/MessageBox.h"

namespace plat {

// As SDL_ShowMessageBox: 0 and the pressed button's id in *buttonId (-1 when the box was
// closed without one), or -1 when the box could not be shown. One box at a time; a second
// caller waits. Does not return when the box is ended from outside.
int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId);

// Whether the display this process was started on has gone away: its X server (DISPLAY) or
// else its Wayland compositor (WAYLAND_DISPLAY) refuses connections or its socket is gone.
// False while it answers, and when no display is named or it cannot be told (a remote X
// server).
bool DisplayIsGone();

// This process's own connection to the display broke: a box open now ends as if its display
// went away. Safe in a signal handler and in the X library's report.
void EndOpenBoxForLostDisplay();

// The end from outside when this process's connection to the display broke: the reason on
// stderr (with the caption and text of a box open on another thread), the program's handler
// (SetBoxEndedFromOutsideHandler), then the exit with kBoxEndedFromOutsideExitCode. Only the
// first of the threads that end the program from outside tells why.
[[noreturn]] void EndFromOutsideForLostDisplay();

}  // namespace plat
