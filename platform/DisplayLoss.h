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

// Starts the watch for the X display SDL's video runs on (nothing for other video drivers);
// the calling thread is the loop's. Once per process; called when the video starts.
void WatchDisplayLoss();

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
