#include "platform/BoxProcess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/DisplayLoss.h"
#include "platform/FaultHandler.h"

namespace plat {
namespace {

// How often this process looks at the display while a box is open.
constexpr int kDisplayCheckMs = 500;

// The signals that end the program while a box is open.
const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// Signals whose handlers belong to the program, not to a box's helper (the fault handler's
// report would be the program's).
const int kHelperDefaultSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

std::mutex gBoxMutex;
enum class Probe { Answers, Refused, Unknown };

Probe ProbeAddress(int family, const sockaddr* address, socklen_t length) {
    const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return Probe::Unknown;
    Probe result = Probe::Unknown;
    if (connect(fd, address, length) == 0) {
        result = Probe::Answers;
    } else if (errno == ECONNREFUSED || errno == ENOENT) {
        result = Probe::Refused;
    } else if (errno == EINPROGRESS) {
        pollfd wait = {fd, POLLOUT, 0};
        int error = 0;
        socklen_t errorLength = sizeof error;
        if (poll(&wait, 1, kDisplayCheckMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) == 0)
            result = error == 0 ? Probe::Answers : (error == ECONNREFUSED ? Probe::Refused : Probe::Unknown);
    }
    close(fd);
    return result;
}

// A UNIX socket by path, or in the abstract namespace (the path after a leading NUL).
Probe ProbeUnixSocket(const std::string& path, bool abstract) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset + 1 > sizeof address.sun_path) return Probe::Unknown;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return ProbeAddress(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length);
}

// DISPLAY is "[host]:number[.screen]". A local server listens on /tmp/.X11-unix/X<number>
// (and, on Linux, under the same name in the abstract namespace); a server on this machine
// named by its loopback address on TCP port 6000 + number. Other hosts cannot be told.
Probe ProbeX11(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return Probe::Unknown;
    const std::string host = display.substr(0, colon);
    size_t end = colon + 1;
    while (end < display.size() && display[end] >= '0' && display[end] <= '9') ++end;
    if (end == colon + 1 || end - colon > 6) return Probe::Unknown;
    const int number = std::atoi(display.substr(colon + 1, end - colon - 1).c_str());
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        const Probe abstract = ProbeUnixSocket(path, true);
        if (abstract == Probe::Answers) return abstract;
        const Probe named = ProbeUnixSocket(path, false);
        if (named == Probe::Refused && abstract == Probe::Unknown) return Probe::Unknown;
        return named;
    }
    if (host == "localhost" || host == "127.0.0.1") {
        sockaddr_in address;
        std::memset(&address, 0, sizeof address);
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ProbeAddress(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    return Probe::Unknown;
}

Probe ProbeWayland(const std::string& name) {
    if (!name.empty() && name[0] == '/') return ProbeUnixSocket(name, false);
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return Probe::Unknown;
    return ProbeUnixSocket(std::string(runtime) + "/" + name, false);
}

// Set while this process shows a box: a copy made by fork meanwhile from the thread that
// shows it is the box's helper.
std::atomic<bool> gBoxOpen{false};
std::atomic<pid_t> gBoxOwner{0};
pthread_t gBoxThread;
// The write end of the pipe on which the helper tells its pid, then (kLostDisplay) that the X
// library ends it; -1 when there is none.
std::atomic<int> gHelperReport{-1};
// The write end of the pipe on which the end signals (their numbers) reach the box's watch.
std::atomic<int> gSignalPipe{-1};
constexpr char kLostDisplay = 'L';
// On the signal pipe: this process's own connection to the display broke.
constexpr unsigned char kOwnDisplayLost = 0xFF;

std::mutex gHandlerMutex;
BoxEndedFromOutsideHandler gEndHandler;

// The caption and text of the box open now, for an end that another thread makes.
std::mutex gOpenBoxMutex;
bool gOpenBoxKnown = false;
std::string gOpenBoxCaption;
std::string gOpenBoxText;
// Set by the first thread that tells why the program ends: only one tells it.
std::atomic<bool> gEndTold{false};

void WriteAll(int fd, const void* data, size_t size) {
    if (fd >= 0) (void)!write(fd, data, size);
}

// In the helper, the X library calls exit() only when it cannot go on with the display: its
// connection broke (or the server refused a request). That is no answer.
void LeaveAtOnce(int status, void*) {
    WriteAll(gHelperReport.load(), &kLostDisplay, 1);
    _exit(status);
}

// In a copy made while a box is open (the helper, just after fork): the program's signal
// handlers are not its own; a write to a broken display connection fails rather than ends it
// unseen (SIGPIPE), so that the X library ends it through exit(); it ends with this process
// (the forking thread waits for it while this process lives); it tells this process its pid;
// and whatever ends it, exit() included, it leaves through _exit.
void OnForkInChild() {
    if (!gBoxOpen.load() || !pthread_equal(pthread_self(), gBoxThread)) return;
    for (int sig : kHelperDefaultSignals) signal(sig, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gBoxOwner.load()) _exit(1);
    const pid_t self = getpid();
    WriteAll(gHelperReport.load(), &self, sizeof self);
    // Registered last, so it runs first.
    on_exit(LeaveAtOnce, nullptr);
}

extern "C" void OnEndSignal(int sig) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(sig);
    WriteAll(gSignalPipe.load(), &number, 1);
    errno = savedErrno;
}

const char* SignalName(int sig) {
    switch (sig) {
        case SIGTERM: return "SIGTERM";
        case SIGINT: return "SIGINT";
        case SIGHUP: return "SIGHUP";
        default: return "A signal";
    }
}

// A pipe whose ends close with it.
struct Pipe {
    int in = -1;   // the end to read from
    int out = -1;  // the end to write to
    Pipe() {
        int fds[2];
        // Neither a signal handler nor the helper may block on a full pipe.
        if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        in = fds[0];
        out = fds[1];
    }
    ~Pipe() {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
    }
    bool Made() const { return in >= 0; }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
};

// How a box ended, when not by its own answer.
struct OutsideEnd {
    bool displayGone = false;
    int signal = 0;
    bool Happened() const { return displayGone || signal != 0; }
};

// While it lives: the end signals reach it instead of the program's handlers, and its thread
// looks at the display every kDisplayCheckMs and reads the helper's reports; on an end from
// outside it ends the helper, so that the box's caller goes on.
class BoxWatch {
public:
    explicit BoxWatch(bool watchDisplay) : mWatchDisplay(watchDisplay) {
        if (!mSignals.Made() || !mReports.Made()) return;
        gSignalPipe.store(mSignals.out);
        gHelperReport.store(mReports.out);
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnEndSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignalCount; ++i) sigaction(kEndSignals[i], &action, &mPrevious[i]);
        mThread = std::thread([this] {
            FaultStack stack;
            Run();
        });
    }
    ~BoxWatch() { Stop(); }
    BoxWatch(const BoxWatch&) = delete;
    BoxWatch& operator=(const BoxWatch&) = delete;

    // Once the box is over: how it ended when not by an answer (`answered`: SDL gave one).
    OutsideEnd Finish(bool answered) {
        Stop();
        ReadReports();
        if (!answered && !mEnd.Happened() && (mLostDisplay || (mWatchDisplay && DisplayIsGone())))
            mEnd.displayGone = true;
        return mEnd;
    }

private:
    static constexpr size_t kSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];

    void Run() {
        auto nextCheck = std::chrono::steady_clock::now();
        bool stop = false;
        while (!stop) {
            const auto now = std::chrono::steady_clock::now();
            if (mWatchDisplay && !mEnd.Happened() && now >= nextCheck) {
                if (DisplayIsGone()) mEnd.displayGone = true;
                nextCheck = now + std::chrono::milliseconds(kDisplayCheckMs);
            }
            // Also this process's own connection broken before the box opened: the loop, which
            // waits for the box, could not go on after an answer.
            if ((mLostDisplay || DisplayConnectionLost()) && !mEnd.Happened()) mEnd.displayGone = true;
            if (mEnd.Happened() && mHelper > 0 && !mHelperEnded) {
                kill(mHelper, SIGKILL);
                mHelperEnded = true;
            }
            pollfd wait[2] = {{mSignals.in, POLLIN, 0}, {mReports.in, POLLIN, 0}};
            if (poll(wait, 2, kDisplayCheckMs) <= 0) continue;
            if (wait[0].revents != 0) stop = ReadSignals();
            if (wait[1].revents != 0) ReadReports();
        }
    }

    // The end signals that came; true when the stop mark (0) was among them.
    bool ReadSignals() {
        bool stop = false;
        pollfd ready = {mSignals.in, POLLIN, 0};
        while (poll(&ready, 1, 0) == 1) {
            unsigned char numbers[16];
            const ssize_t count = read(mSignals.in, numbers, sizeof numbers);
            if (count <= 0) break;
            for (ssize_t i = 0; i < count; ++i) {
                if (numbers[i] == 0) {
                    stop = true;
                } else if (numbers[i] == kOwnDisplayLost) {
                    if (!mEnd.Happened()) mEnd.displayGone = true;
                } else if (!mEnd.Happened()) {
                    mEnd.signal = numbers[i];
                }
            }
        }
        return stop;
    }

    // The helper's pid first, then kLostDisplay when the X library ends it.
    void ReadReports() {
        for (;;) {
            pollfd ready = {mReports.in, POLLIN, 0};
            if (poll(&ready, 1, 0) != 1) return;
            char bytes[64];
            const ssize_t count = read(mReports.in, bytes, sizeof bytes);
            if (count <= 0) return;
            for (ssize_t i = 0; i < count; ++i) {
                if (mPidBytes < sizeof mHelper) {
                    reinterpret_cast<char*>(&mHelper)[mPidBytes++] = bytes[i];
                } else if (bytes[i] == kLostDisplay) {
                    mLostDisplay = true;
                }
            }
        }
    }

    void Stop() {
        if (!mThread.joinable()) return;
        const unsigned char stop = 0;
        WriteAll(mSignals.out, &stop, 1);
        mThread.join();
        for (size_t i = 0; i < kSignalCount; ++i) sigaction(kEndSignals[i], &mPrevious[i], nullptr);
        gSignalPipe.store(-1);
        gHelperReport.store(-1);
        // One that came after the thread's last look.
        ReadSignals();
    }

    const bool mWatchDisplay;
    Pipe mSignals;
    Pipe mReports;
    struct sigaction mPrevious[kSignalCount];
    std::thread mThread;
    // Written by the thread until it is joined.
    OutsideEnd mEnd;
    pid_t mHelper = 0;
    size_t mPidBytes = 0;
    bool mHelperEnded = false;
    bool mLostDisplay = false;
};

// The program's handler for an end from outside, then the exit.
[[noreturn]] void FinishEndFromOutside() {
    BoxEndedFromOutsideHandler handler;
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        handler = gEndHandler;
    }
    if (handler) handler();
    std::fflush(nullptr);
    _exit(kBoxEndedFromOutsideExitCode);
}

void SetOpenBox(const SDL_MessageBoxData* data) {
    std::lock_guard<std::mutex> lock(gOpenBoxMutex);
    gOpenBoxKnown = data != nullptr;
    gOpenBoxCaption = data != nullptr && data->title != nullptr ? data->title : "";
    gOpenBoxText = data != nullptr && data->message != nullptr ? data->message : "";
}

// Nobody can answer the box, or the program was told to end: the box's text goes to stderr,
// the program's handler makes its last saves and ends it; the exit handlers do not run (other
// threads may hold what they would wait for).
[[noreturn]] void EndFromOutside(const SDL_MessageBoxData& data, const OutsideEnd& end) {
    if (!gEndTold.exchange(true)) {
        std::fprintf(
                stderr, "%s while a message box was open; the program ends after its last saves.\n%s\n%s\n",
                end.displayGone ? "The display went away" : (std::string(SignalName(end.signal)) + " came").c_str(),
                data.title != nullptr ? data.title : "", data.message != nullptr ? data.message : "");
        std::fflush(stderr);
    }
    FinishEndFromOutside();
}

}  // namespace

void EndFromOutsideForLostDisplay() {
    if (!gEndTold.exchange(true)) {
        std::string box;
        {
            std::lock_guard<std::mutex> lock(gOpenBoxMutex);
            if (gOpenBoxKnown) box = gOpenBoxCaption + "\n" + gOpenBoxText + "\n";
        }
        if (box.empty()) {
            std::fprintf(stderr, "The display went away; the program ends after its last saves.\n");
        } else {
            std::fprintf(stderr,
                         "The display went away while a message box was open; the program ends after its last "
                         "saves.\n%s",
                         box.c_str());
        }
        std::fflush(stderr);
    }
    FinishEndFromOutside();
}

void EndOpenBoxForLostDisplay() { WriteAll(gSignalPipe.load(), &kOwnDisplayLost, 1); }

bool DisplayIsGone() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') return ProbeX11(display) == Probe::Refused;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') return ProbeWayland(wayland) == Probe::Refused;
    return false;
}

void SetBoxEndedFromOutsideHandler(BoxEndedFromOutsideHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gEndHandler = std::move(handler);
}

int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId) {
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, OnForkInChild); });
    int result = -1;
    OutsideEnd end;
    {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        // Only a display that is there when the box opens can go away.
        const bool watchDisplay = !DisplayIsGone();
        BoxWatch watch(watchDisplay);
        gBoxThread = pthread_self();
        gBoxOwner.store(getpid());
        SetOpenBox(&data);
        gBoxOpen.store(true);
        result = SDL_ShowMessageBox(&data, buttonId);
        gBoxOpen.store(false);
        end = watch.Finish(result == 0);
        // A box ended from outside stays the one the program ends under.
        if (!end.Happened()) SetOpenBox(nullptr);
    }
    // Outside the lock: the last saves may show a box of their own.
    if (end.Happened()) EndFromOutside(data, end);
    return result;
}

}  // namespace plat
