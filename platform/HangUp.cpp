#include "platform/HangUp.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <SDL.h>
#include <unistd.h>

namespace plat {
namespace {

// The first end signal that came; the box's pipe while a box is open. Sequentially consistent:
// a handler writes the record and then reads the pipe, a box's watch writes the pipe and then
// reads the record, so at least one of them sees the other.
std::atomic<int> gCame{0};
std::atomic<int> gBoxPipe{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read and written in signal handlers");

// What answered SIGTERM and SIGINT before this (SDL's handler), and this file's own action.
struct sigaction gPreviousTerm;
struct sigaction gPreviousInt;
struct sigaction gOwn;
std::atomic<bool> gTakesTerm{false};
std::atomic<bool> gTakesInt{false};
std::atomic<bool> gTakesHangUp{false};
std::atomic<bool> gInstalled{false};

void Record(int sig) {
    int none = 0;
    gCame.compare_exchange_strong(none, sig);
}

// Only async-signal-safe calls.
extern "C" void PassEndSignalOn(int sig) {
    const int savedErrno = errno;
    Record(sig);
    const int pipe = gBoxPipe.load();
    if (pipe >= 0) {
        const unsigned char number = static_cast<unsigned char>(sig);
        (void)!write(pipe, &number, 1);
    } else if (sig == SIGHUP) {
        // SIGTERM's handler (SDL's) marks a quit event for the next pump of the events.
        kill(getpid(), SIGTERM);
    } else {
        const struct sigaction& previous = sig == SIGTERM ? gPreviousTerm : gPreviousInt;
        if ((previous.sa_flags & SA_SIGINFO) != 0) {
            previous.sa_sigaction(sig, nullptr, nullptr);
        } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
            previous.sa_handler(sig);
        }
        // SDL's handler puts itself back as the handler: this one comes first again.
        sigaction(sig, &gOwn, nullptr);
    }
    errno = savedErrno;
}

bool IsFunction(const struct sigaction& action) {
    return (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

}  // namespace

void KeepEndSignalsFromStart() {
    // Without SDL's handlers SIGTERM and SIGINT would not pass here: the video's start takes
    // them then.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return;
    AnswerHangUpAsTerminate();
}

void AnswerHangUpAsTerminate() {
    if (gInstalled.exchange(true)) return;
    std::memset(&gOwn, 0, sizeof gOwn);
    gOwn.sa_handler = PassEndSignalOn;
    gOwn.sa_flags = SA_RESTART;
    sigemptyset(&gOwn.sa_mask);
    struct sigaction current;
    if (sigaction(SIGTERM, nullptr, &gPreviousTerm) == 0 && IsFunction(gPreviousTerm) &&
        sigaction(SIGTERM, &gOwn, nullptr) == 0)
        gTakesTerm.store(true);
    if (sigaction(SIGINT, nullptr, &gPreviousInt) == 0 && IsFunction(gPreviousInt) &&
        sigaction(SIGINT, &gOwn, nullptr) == 0)
        gTakesInt.store(true);
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        (current.sa_flags & SA_SIGINFO) == 0 && sigaction(SIGHUP, &gOwn, nullptr) == 0)
        gTakesHangUp.store(true);
}

bool EndSignalPassesHere(int sig) {
    switch (sig) {
        case SIGTERM: return gTakesTerm.load();
        case SIGINT: return gTakesInt.load();
        case SIGHUP: return gTakesHangUp.load();
        default: return false;
    }
}

int EndSignalCame() { return gCame.load(); }

void PassEndSignalsTo(int fd) { gBoxPipe.store(fd); }

}  // namespace plat
