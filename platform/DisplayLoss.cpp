#include "platform/DisplayLoss.h"

#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>

#include <SDL.h>
#include <pthread.h>
#include <unistd.h>

#ifdef VELM_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

#include "platform/BoxProcess.h"

namespace plat {
namespace {

std::atomic<bool> gLost{false};

#ifdef VELM_HAVE_X11

std::atomic<bool> gWatching{false};
pthread_t gLoopThread;
// What answered before the watch: the X library's report, and SIGPIPE when the watch took it.
XIOErrorHandler gPreviousHandler = nullptr;
struct sigaction gPreviousBrokenPipe;
bool gTookBrokenPipe = false;

// The connections on which another thread's report lets that thread go on.
constexpr size_t kMaxConnections = 8;
std::atomic<Display*> gConnections[kMaxConnections];

// How long another thread that cannot go on waits for the loop to end the process (it only
// bounds a loop that waits for this thread for ever).
constexpr unsigned kLoopWaitSeconds = 60;
// The exit code when the loop never came to make the last saves: what a failed last save gives.
constexpr int kUnsavedExitCode = 2;

bool GoesOn(Display* display) {
#ifdef VELM_HAVE_X_IO_EXIT_HANDLER
    for (const std::atomic<Display*>& connection : gConnections) {
        if (connection.load() == display) return true;
    }
#else
    (void)display;
#endif
    return false;
}

// The X library holds the connection locked for the reporting thread until the process ends;
// other threads would wait for ever in their next call on it. Unlocked, they get nothing at once.
void LetOthersUse(Display* display) { XUnlockDisplay(display); }

extern "C" int OnConnectionBroken(Display* display) {
    gLost.store(true);
    EndOpenBoxForLostDisplay();
    if (pthread_equal(pthread_self(), gLoopThread)) EndAfterDisplayLoss();
    if (GoesOn(display)) return 0;
    // The X library ends the process when this returns: the loop ends it after its last saves.
    LetOthersUse(display);
    for (unsigned second = 0; second < kLoopWaitSeconds; ++second) sleep(1);
    std::fprintf(stderr, "The display went away; the program's loop did not come to its last saves.\n");
    std::fflush(nullptr);
    _exit(kUnsavedExitCode);
}

#ifdef VELM_HAVE_X_IO_EXIT_HANDLER
// After OnConnectionBroken returned on a thread other than the loop's: that thread goes on.
extern "C" void GoOnAfterBrokenConnection(Display* display, void*) { LetOthersUse(display); }
#endif

// SIGPIPE while the watch holds: the write that raised it fails with EPIPE. A handler rather than
// SIG_IGN, so that a program started from here (exec) gets the default action back.
extern "C" void OnBrokenPipe(int) {}

void TakeBrokenPipe() {
    struct sigaction current;
    if (sigaction(SIGPIPE, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
        current.sa_handler != SIG_DFL)
        return;
    struct sigaction quiet;
    std::memset(&quiet, 0, sizeof quiet);
    quiet.sa_handler = OnBrokenPipe;
    quiet.sa_flags = SA_RESTART;
    sigemptyset(&quiet.sa_mask);
    gTookBrokenPipe = sigaction(SIGPIPE, &quiet, &gPreviousBrokenPipe) == 0;
}

// Whether SDL's video runs on `x11`: yes, no, or not known yet (nullopt: it has not started).
std::optional<bool> VideoRunsOnX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr) return std::nullopt;
    return std::strcmp(driver, "x11") == 0;
}

#endif

}  // namespace

void WatchDisplayLoss() {
#ifdef VELM_HAVE_X11
    if (VideoRunsOnX11() == false || gWatching.exchange(true)) return;
    gLoopThread = pthread_self();
    TakeBrokenPipe();
    // The X library keeps a handler set before its first connection.
    gPreviousHandler = XSetIOErrorHandler(OnConnectionBroken);
#endif
}

void KeepDisplayLossWatchOnX11() {
#ifdef VELM_HAVE_X11
    if (VideoRunsOnX11() == true || !gWatching.load()) return;
    XSetIOErrorHandler(gPreviousHandler);
    if (gTookBrokenPipe) sigaction(SIGPIPE, &gPreviousBrokenPipe, nullptr);
    gTookBrokenPipe = false;
    gWatching.store(false);
#endif
}

void WatchDisplayConnection(void* xDisplay) {
#ifdef VELM_HAVE_X_IO_EXIT_HANDLER
    Display* display = static_cast<Display*>(xDisplay);
    if (display == nullptr || !gWatching.load() || GoesOn(display)) return;
    for (std::atomic<Display*>& connection : gConnections) {
        Display* empty = nullptr;
        if (connection.compare_exchange_strong(empty, display)) {
            XSetIOErrorExitHandler(display, GoOnAfterBrokenConnection, nullptr);
            return;
        }
    }
#else
    (void)xDisplay;
#endif
}

void WatchWindowDisplay(void* sdlWindow) {
#ifdef VELM_HAVE_X11
    if (sdlWindow == nullptr || !gWatching.load()) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) return;
    WatchDisplayConnection(info.info.x11.display);
#else
    (void)sdlWindow;
#endif
}

bool DisplayConnectionLost() { return gLost.load(); }

void EndAfterDisplayLoss() { EndFromOutsideForLostDisplay(); }

}  // namespace plat
