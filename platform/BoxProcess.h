#pragma once

// The system box behind ShowMessageBox and ShowButtonBox. SDL shows an X11 box from a helper
// process, a copy of this one made by fork. Only the copy's calling thread exists there, so
// the program's exit handlers and static destructors, which wait for other threads and their
// locks, would wait for ever: the copy leaves with _exit whatever ends it, also when the X
// library calls exit() because the display went away, and it ends with this process.
//
// While the box is open this process watches for its own end:
// - the display going away (the X server or Wayland compositor no longer takes connections):
//   the box's caption and text go to stderr and the program ends at once with code 1, as
//   nobody could answer the box or see anything the program would show next;
// - SIGTERM, SIGINT or SIGHUP end the program with the signal's default action, whatever
//   handler the program had for it (SDL's turns it into a quit event that nobody reads while
//   the box waits).

#include <SDL_messagebox.h>

namespace plat {

// As SDL_ShowMessageBox: 0 and the pressed button's id in *buttonId (-1 when the box was
// closed without one), or -1 when the box could not be shown. One box at a time; a second
// caller waits.
int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId);

// Whether the display this process was started on has gone away: its X server (DISPLAY) or
// else its Wayland compositor (WAYLAND_DISPLAY) refuses connections or its socket is gone.
// False while it answers, and when no display is named or it cannot be told (a remote X
// server).
bool DisplayIsGone();

}  // namespace plat
