#include "platform/HangUp.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <unistd.h>

namespace plat {
namespace {

// Only async-signal-safe calls: the process is sent SIGTERM, whose handler (SDL's) marks a quit
// event for the next pump of the events.
extern "C" void OnHangUp(int) {
    const int savedErrno = errno;
    kill(getpid(), SIGTERM);
    errno = savedErrno;
}

}  // namespace

void AnswerHangUpAsTerminate() {
    struct sigaction current;
    if (sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnHangUp;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, nullptr);
}

}  // namespace plat
