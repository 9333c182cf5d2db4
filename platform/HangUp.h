#pragma once

// SIGHUP: the terminal that started the program was closed, or the player's session ends. The
// program ends then as on SIGTERM: SDL turns SIGTERM and SIGINT into a quit event, which the
// main window takes as its close (the run's last saves, then exit code 0), and a hang-up is
// handed on as SIGTERM to whatever answers that. While a message box is open its watch takes
// all three instead (BoxProcess.h) and puts this back after. A hang-up that the process was
// started to ignore (nohup) stays ignored.

namespace plat {

// Once SDL's own handlers are in place (its video started), before another thread shows a box.
void AnswerHangUpAsTerminate();

}  // namespace plat
