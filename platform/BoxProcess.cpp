#include "platform/BoxProcess.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// Set while this process shows a box: a copy made by fork meanwhile is the box's helper.
std::atomic<bool> gBoxOpen{false};
std::atomic<pid_t> gBoxOwner{0};

void LeaveAtOnce(int status, void*) { _exit(status); }

// In a copy made while a box is open (the helper, just after fork): the program's signal
// handlers are not its own; it ends with this process (the forking thread waits for it while
// this process lives); and whatever ends it, exit() included, it leaves through _exit.
void OnForkInChild() {
    if (!gBoxOpen.load()) return;
    for (int sig : kHelperDefaultSignals) signal(sig, SIG_DFL);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gBoxOwner.load()) _exit(1);
    // Registered last, so it runs first.
    on_exit(LeaveAtOnce, nullptr);
}

void WriteText(const char* text) {
    if (text != nullptr) (void)!write(STDERR_FILENO, text, std::strlen(text));
}

// Nobody can answer the box or see anything the program shows next: the program ends, without
// its exit handlers, nor a flush of buffered output (other threads may hold what they would wait
// for). The helper ends with it.
[[noreturn]] void EndForLostDisplay(const SDL_MessageBoxData& data) {
    WriteText("The display went away while a message box was open; the program ends.\n");
    WriteText(data.title);
    WriteText("\n");
    WriteText(data.message);
    WriteText("\n");
    _exit(1);
}

// Looks at the display every kDisplayCheckMs while it lives.
class DisplayWatch {
public:
    explicit DisplayWatch(const SDL_MessageBoxData& data) {
        mThread = std::thread([this, &data] {
            FaultStack stack;
            std::unique_lock<std::mutex> lock(mMutex);
            while (!mDone.wait_for(lock, std::chrono::milliseconds(kDisplayCheckMs), [this] { return mStop; })) {
                if (DisplayIsGone()) EndForLostDisplay(data);
            }
        });
    }
    ~DisplayWatch() {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        mDone.notify_all();
        mThread.join();
    }
    DisplayWatch(const DisplayWatch&) = delete;
    DisplayWatch& operator=(const DisplayWatch&) = delete;

private:
    std::mutex mMutex;
    std::condition_variable mDone;
    bool mStop = false;
    std::thread mThread;
};

// The end signals take their default action while it lives.
class DefaultEndSignals {
public:
    DefaultEndSignals() {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kCount; ++i) sigaction(kEndSignals[i], &action, &mPrevious[i]);
    }
    ~DefaultEndSignals() {
        for (size_t i = 0; i < kCount; ++i) sigaction(kEndSignals[i], &mPrevious[i], nullptr);
    }
    DefaultEndSignals(const DefaultEndSignals&) = delete;
    DefaultEndSignals& operator=(const DefaultEndSignals&) = delete;

private:
    static constexpr size_t kCount = sizeof kEndSignals / sizeof kEndSignals[0];
    struct sigaction mPrevious[kCount];
};

}  // namespace

bool DisplayIsGone() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') return ProbeX11(display) == Probe::Refused;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') return ProbeWayland(wayland) == Probe::Refused;
    return false;
}

int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId) {
    std::lock_guard<std::mutex> lock(gBoxMutex);
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, nullptr, OnForkInChild); });
    // Only a display that is there when the box opens can go away.
    const bool watchDisplay = !DisplayIsGone();
    std::unique_ptr<DisplayWatch> watch;
    if (watchDisplay) watch = std::make_unique<DisplayWatch>(data);
    int result = -1;
    {
        DefaultEndSignals endSignals;
        gBoxOwner.store(getpid());
        gBoxOpen.store(true);
        result = SDL_ShowMessageBox(&data, buttonId);
        gBoxOpen.store(false);
    }
    // A box that ended without an answer because its display went away.
    if (result != 0 && watchDisplay && DisplayIsGone()) EndForLostDisplay(data);
    return result;
}

}  // namespace plat
