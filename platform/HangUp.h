#pragma once

// The end signals: SIGTERM and SIGINT (a kill, Ctrl+C) and SIGHUP (the terminal that started
// the program was closed, or the player's session ends). SDL turns SIGTERM and SIGINT into a
// quit event, which the main window takes as its close (the run's last saves, then exit code
// 0); a hang-up is handed on as SIGTERM to whatever answers that. While a message box is open
// its watch takes the three instead (BoxProcess.h). A signal that the process was started to
// ignore (nohup, a shell's background command) stays ignored, with a box open too.
//
// An end must never wait behind a box: a box asked for after an end signal came (the loop
// had no time to act on it yet, or is ending the run) ends at once as one ended from outside.
// So every end signal that passes here is kept (EndSignalCame), and while a box's watch has
// its pipe here (PassEndSignalsTo) the signals go to that pipe instead of to SDL. The record
// is written before the pipe is looked at, and a watch looks at the record after it put its
// pipe here: a signal that comes as a box opens reaches one or the other, never neither.

namespace plat {

// The program's first instant, before it starts a thread (SDL's first start of a subsystem may
// fork, to start D-Bus): SDL's event subsystem starts (its handlers for SIGTERM and SIGINT go
// where those are still at their default action) and AnswerHangUpAsTerminate() follows, so that
// the end signals are kept from here on, before the video starts too. A box asked for after one came ends as one ended from outside; with no box,
// SDL's quit event waits for the main window's first look at its events, and the run ends there
// after its last saves.
void KeepEndSignalsFromStart();

// Once SDL's own handlers are in place (its video or its events started), before another thread
// shows a box: SIGTERM and SIGINT pass here first when SDL answers them, and SIGHUP when the
// process does not ignore it. Again later: nothing more.
void AnswerHangUpAsTerminate();

// Whether the end signal `sig` passes here (AnswerHangUpAsTerminate took it).
bool EndSignalPassesHere(int sig);

// The first end signal that passed here, 0 while none did. Async-signal-safe.
int EndSignalCame();

// While `fd` is not -1, the end signals that pass here are written to it (each as one byte,
// its number) and go no further; -1 hands them on as before. Called by a box's watch.
void PassEndSignalsTo(int fd);

}  // namespace plat
