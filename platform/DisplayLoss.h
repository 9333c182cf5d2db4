#pragma once

// The end of the display at any moment: the X server ends (the player's session ends, the
// server crashes) or it ends this program's connection. The X library reports that to the
// program once, on whichever thread used the connection, and by default ends the process with
// exit code 1 there, before the run's last saves. Once the watch is started it is an end from
// outside instead, as for a message box ended from outside: the reason goes to stderr, the
// program's handler for that end runs on the thread that runs the program's loop (it makes the
// run's last saves and ends the process; SetBoxEndedFromOutsideHandler), and the process ends
// with kBoxEndedFromOutsideExitCode when there is none or it returns.
//
// On the loop's thread the end comes at once, from the X library's report. Another thread that
// gets the report (one that asks the display where the pointer is) may hold what the loop needs
// next, so it goes on: the loop asks DisplayConnectionLost() on each frame and ends there, and a
// message box open meanwhile ends as if its display went away. The X library answers every call
// on a broken connection at once with nothing.

namespace plat {

// Starts the watch for the X display SDL's video runs on (nothing once the video runs on another
// driver); the calling thread is the loop's. Once per process. Called before the video starts, so
// that the end of SDL's first connection to the display, while the video starts or the window is
// made, is already an end from outside: KeepDisplayLossWatchOnX11() then ends the watch when the
// video did not start on X11. Also, while it watches, SIGPIPE no longer ends the process at its
// default action: a write on a broken connection fails and the X library reports the loss (a
// SIGPIPE the process was started to ignore stays ignored; programs it starts get the default).
void WatchDisplayLoss();
// After SDL's video started, or failed to: the watch ends unless the video runs on X11, and the
// X library answers as it did before the watch.
void KeepDisplayLossWatchOnX11();

// Also answers a report about this connection (a Display*) on a thread other than the loop's
// without ending the process: the windows' connection and others the program opens itself.
void WatchDisplayConnection(void* xDisplay);
// The same for the connection an SDL window (an SDL_Window*) is shown on.
void WatchWindowDisplay(void* sdlWindow);

// Whether a connection of this process to its display has broken.
bool DisplayConnectionLost();

// The end from outside after the display's loss: the reason on stderr, the program's handler,
// then the exit code of an end from outside. For the loop's thread.
[[noreturn]] void EndAfterDisplayLoss();

}  // namespace plat
