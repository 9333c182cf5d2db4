#include "platform/BoxProcess.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/BoxRequest.h"
#include "platform/ChildProcess.h"
#include "platform/DisplayLoss.h"
#include "platform/Folders.h"
#include "platform/HangUp.h"
#include "platform/TextEncoding.h"

extern char** environ;

namespace plat {
namespace {

// How often this process looks at the display while a box is open.
constexpr int kDisplayCheckMs = 500;
// How long a display whose server ended the box's connection has to answer a new client: a
// server that goes on answers at once, one that is ending drops the client as it goes.
constexpr int kLostBoxCheckMs = 5000;

// The signals that end the program while a box is open.
const int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The helper program, and the descriptor on which it has its end of the socket pair.
constexpr char kHelperName[] = "velm_message_box";
constexpr int kHelperChannel = 3;

std::mutex gBoxMutex;
std::mutex gHooksMutex;
BoxWindowHooks gHooks;
std::atomic<unsigned long> gOwnerWindow{0};
std::atomic<int> gOpenBoxes{0};
std::atomic<uint64_t> gBoxesClosed{0};
enum class Probe { Answers, Refused, Unknown };

// Connects to the address: Answers when something takes the connection (*connected, when given,
// keeps it open, non-blocking; else it is closed), Refused when nothing listens there.
Probe ProbeAddress(int family, const sockaddr* address, socklen_t length, int* connected = nullptr) {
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
    if (result == Probe::Answers && connected != nullptr) {
        *connected = fd;
    } else {
        close(fd);
    }
    return result;
}

// A UNIX socket by path, or in the abstract namespace (the path after a leading NUL).
Probe ProbeUnixSocket(const std::string& path, bool abstract, int* connected = nullptr) {
    sockaddr_un address;
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    if (path.size() + offset + 1 > sizeof address.sun_path) return Probe::Unknown;
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
    return ProbeAddress(AF_UNIX, reinterpret_cast<sockaddr*>(&address), length, connected);
}

// DISPLAY is "[host]:number[.screen]". A local server listens on /tmp/.X11-unix/X<number>
// (and, on Linux, under the same name in the abstract namespace); a server on this machine
// named by its loopback address on TCP port 6000 + number. Other hosts cannot be told.
struct XDisplayName {
    bool local = false;     // a local socket
    bool loopback = false;  // TCP on this machine
    int number = 0;
    std::string SocketPath() const { return "/tmp/.X11-unix/X" + std::to_string(number); }
};

std::optional<XDisplayName> ParseX11Display(const std::string& display) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string host = display.substr(0, colon);
    size_t end = colon + 1;
    while (end < display.size() && display[end] >= '0' && display[end] <= '9') ++end;
    if (end == colon + 1 || end - colon > 6) return std::nullopt;
    XDisplayName name;
    name.number = std::atoi(display.substr(colon + 1, end - colon - 1).c_str());
    name.local = host.empty() || host == "unix";
    name.loopback = host == "localhost" || host == "127.0.0.1";
    if (!name.local && !name.loopback) return std::nullopt;
    return name;
}

Probe ProbeX11(const std::string& display, int* connected = nullptr) {
    const std::optional<XDisplayName> name = ParseX11Display(display);
    if (!name) return Probe::Unknown;
    if (name->local) {
        const Probe abstract = ProbeUnixSocket(name->SocketPath(), true, connected);
        if (abstract == Probe::Answers) return abstract;
        const Probe named = ProbeUnixSocket(name->SocketPath(), false, connected);
        if (named == Probe::Refused && abstract == Probe::Unknown) return Probe::Unknown;
        return named;
    }
    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(6000 + name->number));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return ProbeAddress(AF_INET, reinterpret_cast<sockaddr*>(&address), sizeof address, connected);
}

// The opening of an X connection (protocol 11.0, little-endian, no authorization). A server that
// runs answers it at once, whatever it makes of it: refusing a client that brings no
// authorization is an answer too.
constexpr unsigned char kX11Opening[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Whether the X server of `display` still takes a new client: it answers the opening of a
// connection within `timeoutMs`. Refused when nothing listens, or the connection is dropped
// unanswered (a server that is ending takes no client, and drops those waiting as it closes);
// Unknown when nothing came in time or the display cannot be told.
Probe ProbeX11Client(const std::string& display, int timeoutMs) {
    int fd = -1;
    const Probe probe = ProbeX11(display, &fd);
    if (probe != Probe::Answers) return probe;
    Probe result = Probe::Unknown;
    size_t sent = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd wait = {fd, static_cast<short>(sent < sizeof kX11Opening ? POLLOUT : POLLIN), 0};
        const int ready = poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        if (sent < sizeof kX11Opening) {
            const ssize_t n = send(fd, kX11Opening + sent, sizeof kX11Opening - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
            } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                result = Probe::Refused;
                break;
            }
            continue;
        }
        unsigned char first = 0;
        const ssize_t n = recv(fd, &first, 1, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        result = n == 1 ? Probe::Answers : Probe::Refused;
        break;
    }
    close(fd);
    return result;
}

// Whether a socket's peer address is the display's X server.
bool IsServerOf(const XDisplayName& display, const sockaddr_storage& peer, socklen_t length) {
    if (display.local && peer.ss_family == AF_UNIX) {
        const sockaddr_un& address = reinterpret_cast<const sockaddr_un&>(peer);
        const size_t offset = offsetof(sockaddr_un, sun_path);
        if (length <= offset) return false;
        std::string path(address.sun_path, length - offset);
        // The abstract name after its leading NUL; a path up to its NUL.
        if (!path.empty() && path[0] == '\0') {
            path.erase(0, 1);
        } else {
            path = path.substr(0, path.find('\0'));
        }
        return path == display.SocketPath();
    }
    const uint16_t port = htons(static_cast<uint16_t>(6000 + display.number));
    if (display.loopback && peer.ss_family == AF_INET) {
        const sockaddr_in& address = reinterpret_cast<const sockaddr_in&>(peer);
        return address.sin_port == port && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
    }
    if (display.loopback && peer.ss_family == AF_INET6) {
        const sockaddr_in6& address = reinterpret_cast<const sockaddr_in6&>(peer);
        return address.sin6_port == port &&
               (IN6_IS_ADDR_LOOPBACK(&address.sin6_addr) ||
                (IN6_IS_ADDR_V4MAPPED(&address.sin6_addr) && address.sin6_addr.s6_addr[12] == 127));
    }
    return false;
}

// The path of a Wayland compositor's socket; empty when it cannot be told.
std::string WaylandSocketPath(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] == '\0') return std::string();
    return std::string(runtime) + "/" + name;
}

Probe ProbeWayland(const std::string& name) {
    const std::string path = WaylandSocketPath(name);
    if (path.empty()) return Probe::Unknown;
    return ProbeUnixSocket(path, false);
}

// The local sockets of this network namespace as the kernel lists them: a line each, "<slot>:
// <refs> <protocol> <flags> <type> <state> <inode> [<name>]", numbers in hex but the inode, the
// abstract names with "@" for their leading NUL.
constexpr char kUnixSockets[] = "/proc/net/unix";
// Of the flags: the socket listens for connections.
constexpr unsigned long kListening = 1ul << 16;

// The inodes of the sockets listening under any of `names`; nothing when the list cannot be read.
std::optional<std::vector<unsigned long>> ListeningInodes(const std::vector<std::string>& names) {
    std::ifstream list(kUnixSockets);
    if (!list) return std::nullopt;
    std::vector<unsigned long> found;
    std::string line;
    std::getline(list, line);  // the heading
    while (std::getline(list, line)) {
        unsigned long flags = 0;
        unsigned long inode = 0;
        int nameAt = 0;
        if (std::sscanf(line.c_str(), "%*s %*x %*x %lx %*x %*x %lu %n", &flags, &inode, &nameAt) != 2 || nameAt <= 0)
            continue;
        if ((flags & kListening) == 0) continue;
        const std::string name = line.substr(static_cast<size_t>(nameAt));
        if (std::find(names.begin(), names.end(), name) != names.end()) found.push_back(inode);
    }
    return found;
}

// The write end of the pipe on which the end signals (their numbers) reach the box's watch
// while a box is open; -1 when none is.
std::atomic<int> gSignalPipe{-1};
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
        // A signal handler may not block on a full pipe.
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
    // The end came before the box opened: an end signal (`signal`), or a quit event that the
    // loop has not taken yet.
    bool beforeBox = false;
    bool Happened() const { return displayGone || signal != 0 || beforeBox; }
};

// While it lives, the end signals reach its pipe instead of the program's handlers, and so
// does this process's report that its own connection to the display broke. Those that pass
// through HangUp.h are handed to the pipe there; for the others (before SDL's handlers are in
// place) it puts a handler of its own and the program's back after. A signal the process
// ignores stays ignored.
class EndSignals {
public:
    EndSignals() {
        if (!mPipe.Made()) return;
        gSignalPipe.store(mPipe.out);
        PassEndSignalsTo(mPipe.out);
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnEndSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < kSignalCount; ++i) {
            if (EndSignalPassesHere(kEndSignals[i])) continue;
            struct sigaction current;
            if (sigaction(kEndSignals[i], nullptr, &current) != 0) continue;
            if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_IGN) continue;
            mInstalled[i] = sigaction(kEndSignals[i], &action, &mPrevious[i]) == 0;
        }
        mWatching = true;
    }
    ~EndSignals() { Restore(); }
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    int Fd() const { return mPipe.in; }

    // An end that came before the box: an end signal (kept since it came, HangUp.h), or a quit
    // event waiting for the loop (SDL's handler took a signal before HangUp.h came first).
    // Looked at after the pipe is in place, so that a signal coming now is seen here or there.
    void ReadBefore(OutsideEnd* end) const {
        if (!mWatching || end->Happened()) return;
        end->signal = EndSignalCame();
        end->beforeBox = end->signal != 0 || (SDL_WasInit(SDL_INIT_EVENTS) != 0 && SDL_HasEvent(SDL_QUIT) == SDL_TRUE);
    }

    // The program's handlers again.
    void Restore() {
        if (!mWatching) return;
        PassEndSignalsTo(-1);
        for (size_t i = 0; i < kSignalCount; ++i) {
            if (mInstalled[i]) sigaction(kEndSignals[i], &mPrevious[i], nullptr);
            mInstalled[i] = false;
        }
        gSignalPipe.store(-1);
        mWatching = false;
    }

    // What came since the last look; the first end counts.
    void Read(OutsideEnd* end) {
        if (!mPipe.Made()) return;
        unsigned char numbers[16];
        for (;;) {
            const ssize_t count = read(mPipe.in, numbers, sizeof numbers);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) return;
            for (ssize_t i = 0; i < count; ++i) {
                if (end->Happened()) continue;
                if (numbers[i] == kOwnDisplayLost) {
                    end->displayGone = true;
                } else {
                    end->signal = numbers[i];
                }
            }
        }
    }

private:
    static constexpr size_t kSignalCount = sizeof kEndSignals / sizeof kEndSignals[0];
    Pipe mPipe;
    struct sigaction mPrevious[kSignalCount];
    bool mInstalled[kSignalCount] = {};
    bool mWatching = false;
};

// Why the file at `path` cannot be run; empty when nothing is there.
std::string WhyNotRunnable(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::string() : std::strerror(errno);
    if (!S_ISREG(info.st_mode)) return "it is not a file";
    if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
    return std::string();
}

// The helper program: beside the running program, else where the build put it. Empty when
// neither place holds one that can be run. *told says what stderr should know: a place that
// holds the helper but cannot run it, and why, or that neither place holds it.
std::string HelperProgramPath(std::string* told) {
    std::vector<std::string> places = {ExecutableFolder() + kHelperName};
#ifdef VELM_MESSAGE_BOX_PROGRAM
    if (places[0] != VELM_MESSAGE_BOX_PROGRAM) places.push_back(VELM_MESSAGE_BOX_PROGRAM);
#endif
    told->clear();
    for (const std::string& place : places) {
        if (IsExecutableFile(place)) {
            if (!told->empty()) *told += "The one where the program was built is used.\n";
            return place;
        }
        const std::string why = WhyNotRunnable(place);
        if (!why.empty()) *told += "The message box helper " + place + " is there but cannot be run: " + why + ".\n";
    }
    if (told->empty())
        *told = std::string("The message box helper ") + kHelperName +
                " is neither beside this program nor where it was built.\n";
    return std::string();
}

// A helper started for one box: the leader of a process group of its own, which also holds
// the copy SDL makes of it to show the box.
class Helper {
public:
    // Starts `program` with the other end of the socket pair as its descriptor 3; false when
    // it cannot be started.
    bool Start(const std::string& program) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // dup2 onto itself clears close-on-exec, as dup2 onto another descriptor does.
        posix_spawn_file_actions_adddup2(&actions, ends[1], kHelperChannel);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Every signal as the system sets it (an ignored SIGPIPE too), none blocked, and a
        // process group of its own: a kill of the group reaches SDL's copy, and a signal of the
        // terminal to this program's group is this program's to answer.
        sigset_t all;
        sigfillset(&all);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
        const std::string parent = std::to_string(static_cast<long>(getpid()));
        char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(parent.c_str()), nullptr};
        pid_t pid = -1;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(ends[1]);
        if (spawned != 0) {
            close(ends[0]);
            return false;
        }
        mPid = pid;
        mChannel = ends[0];
        fcntl(mChannel, F_SETFL, fcntl(mChannel, F_GETFL) | O_NONBLOCK);
        return true;
    }

    ~Helper() { End(); }
    Helper() = default;
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    // This process's end of the socket pair, non-blocking.
    int Channel() const { return mChannel; }

    // Ends the helper's group, whatever it is doing, and waits for the helper.
    void End() {
        if (mPid > 0) {
            kill(-mPid, SIGKILL);
            int status = 0;
            while (waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
            }
            mPid = -1;
        }
        if (mChannel >= 0) {
            close(mChannel);
            mChannel = -1;
        }
    }

private:
    pid_t mPid = -1;
    int mChannel = -1;
};

// Polls the sockets (for POLLRDHUP only: what waits in them is for the loop to read); true when
// the server closed one of them. Those that no longer hold the same socket are dropped.
bool DisplayClosedOne(std::vector<DisplaySocket>* sockets, int timeoutMs) {
    std::vector<pollfd> wait;
    for (const DisplaySocket& s : *sockets) wait.push_back({s.fd, POLLRDHUP, 0});
    if (wait.empty() || poll(wait.data(), wait.size(), timeoutMs) <= 0) return false;
    std::vector<DisplaySocket> kept;
    for (size_t i = 0; i < wait.size(); ++i) {
        if (wait[i].revents == 0) {
            kept.push_back((*sockets)[i]);
        } else if ((wait[i].revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0 && DisplayClosedSocket((*sockets)[i])) {
            return true;
        }
    }
    *sockets = kept;
    return false;
}

// Hands the request to the helper and waits for its answer, watching for an end from outside
// meanwhile (`signals` took the end signals before the helper started), and for the display to
// go away when `server` (its server as the box opened) is given. The helper's output in *answer;
// how the box ended from outside, when it did.
OutsideEnd WatchBox(Helper& helper, const std::string& request, const DisplayServer* server, EndSignals& signals,
                    std::string* answer) {
    const bool watchDisplay = server != nullptr;
    // The connections the loop uses (and others this process opened to its display).
    std::vector<DisplaySocket> own = FindDisplaySockets();
    OutsideEnd end;
    size_t written = 0;
    bool requestSent = false;
    auto nextCheck = std::chrono::steady_clock::now();
    for (;;) {
        while (!requestSent) {
            const ssize_t n = send(helper.Channel(), request.data() + written, request.size() - written, MSG_NOSIGNAL);
            if (n > 0) written += static_cast<size_t>(n);
            if (written == request.size()) {
                shutdown(helper.Channel(), SHUT_WR);
                requestSent = true;
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                // The helper is gone; its end shows below.
                requestSent = true;
            } else if (n <= 0) {
                break;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        if (watchDisplay && !end.Happened() && now >= nextCheck) {
            if (DisplayIsGoneSince(*server)) end.displayGone = true;
            nextCheck = now + std::chrono::milliseconds(kDisplayCheckMs);
        }
        // This process's own connection broken, also before the box opened: the loop, which
        // waits for the box, could not go on after an answer.
        if (!end.Happened() && DisplayConnectionLost()) end.displayGone = true;
        if (end.Happened()) break;

        std::vector<pollfd> wait;
        wait.push_back({helper.Channel(), static_cast<short>(POLLIN | (requestSent ? 0 : POLLOUT)), 0});
        wait.push_back({signals.Fd(), POLLIN, 0});
        for (const DisplaySocket& s : own) wait.push_back({s.fd, POLLRDHUP, 0});
        const auto untilCheck =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextCheck - std::chrono::steady_clock::now());
        const int timeoutMs =
                watchDisplay ? static_cast<int>(std::max<long long>(0, untilCheck.count()) + 1) : kDisplayCheckMs;
        if (poll(wait.data(), wait.size(), timeoutMs) <= 0) continue;
        if (wait[1].revents != 0) signals.Read(&end);
        bool ownEvent = false;
        for (size_t i = 2; i < wait.size(); ++i) ownEvent = ownEvent || wait[i].revents != 0;
        if (ownEvent && DisplayClosedOne(&own, 0) && !end.Happened()) end.displayGone = true;
        if ((wait[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            bool over = false;
            char buffer[256];
            for (;;) {
                const ssize_t n = read(helper.Channel(), buffer, sizeof buffer);
                if (n > 0) {
                    answer->append(buffer, static_cast<size_t>(n));
                    continue;
                }
                if (n < 0 && errno == EINTR) continue;
                // Its end: the helper has said all it says.
                over = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) ||
                       (wait[0].revents & (POLLHUP | POLLERR)) != 0;
                break;
            }
            if (over) break;
        }
    }
    // The helper (and SDL's copy showing the box) ends here, answered or not.
    helper.End();
    signals.Restore();
    // One that came after the last look.
    signals.Read(&end);
    if (!end.Happened() && DisplayClosedOne(&own, 0)) end.displayGone = true;
    return end;
}

// What SDL_ShowMessageBox does around the box in the calling process when its video runs: the
// pointer let go and shown, the keyboard's state forgotten (its keys go up in the box), and
// after an answer the keyboard's window raised again and the pointer as it was.
class SdlStateAroundBox {
public:
    SdlStateAroundBox() {
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
        mSaved = true;
        mFocus = SDL_GetKeyboardFocus();
        mRelative = SDL_GetRelativeMouseMode();
        SDL_CaptureMouse(SDL_FALSE);
        SDL_SetRelativeMouseMode(SDL_FALSE);
        mCursorShown = SDL_ShowCursor(SDL_ENABLE);
#if SDL_VERSION_ATLEAST(2, 24, 0)
        SDL_ResetKeyboard();
#endif
    }
    SdlStateAroundBox(const SdlStateAroundBox&) = delete;
    SdlStateAroundBox& operator=(const SdlStateAroundBox&) = delete;

    void Restore() {
        if (!mSaved) return;
        mSaved = false;
        if (mFocus != nullptr) SDL_RaiseWindow(mFocus);
        SDL_ShowCursor(mCursorShown);
        SDL_SetRelativeMouseMode(mRelative);
    }

private:
    bool mSaved = false;
    SDL_Window* mFocus = nullptr;
    SDL_bool mRelative = SDL_FALSE;
    int mCursorShown = SDL_ENABLE;
};

void CallOpeningHook() {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    if (gHooks.opening) gHooks.opening();
}

void CallClosedHook(const BoxAnswer& answer) {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    const bool answered = answer.kind == BoxAnswer::Kind::Answered;
    if (gHooks.closed) gHooks.closed(answered, answered ? answer.time : 0);
}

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
        std::string reason;
        if (end.displayGone) {
            reason = "The display went away while a message box was open";
        } else if (end.signal == 0) {
            reason = "The program was told to end before a message box opened";
        } else {
            reason = std::string(SignalName(end.signal)) +
                     (end.beforeBox ? " came before a message box opened" : " came while a message box was open");
        }
        std::fprintf(stderr, "%s; the program ends after its last saves.\n%s\n%s\n", reason.c_str(),
                     data.title != nullptr ? data.title : "", data.message != nullptr ? data.message : "");
        std::fflush(stderr);
    }
    FinishEndFromOutside();
}

BoxRequest RequestOf(const SDL_MessageBoxData& data) {
    BoxRequest request;
    request.flags = data.flags;
    request.caption = data.title != nullptr ? data.title : "";
    request.text = data.message != nullptr ? data.message : "";
    for (int i = 0; i < data.numbuttons; ++i) {
        const SDL_MessageBoxButtonData& b = data.buttons[i];
        request.buttons.push_back({b.flags, b.buttonid, b.text != nullptr ? b.text : ""});
    }
    request.owner = gOwnerWindow.load();
    return request;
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

DisplayServer CurrentDisplayServer() {
    DisplayServer server;
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        const std::optional<XDisplayName> name = ParseX11Display(display);
        if (!name || !name->local) return server;
        server.names = {name->SocketPath(), "@" + name->SocketPath()};
    } else if (wayland != nullptr && wayland[0] != '\0') {
        const std::string path = WaylandSocketPath(wayland);
        if (path.empty()) return server;
        server.names = {path};
    } else {
        return server;
    }
    if (std::optional<std::vector<unsigned long>> inodes = ListeningInodes(server.names)) server.inodes = *inodes;
    return server;
}

bool DisplayIsGoneSince(const DisplayServer& server) {
    if (DisplayIsGone()) return true;
    if (server.inodes.empty()) return false;
    const std::optional<std::vector<unsigned long>> now = ListeningInodes(server.names);
    if (!now) return false;
    return std::none_of(server.inodes.begin(), server.inodes.end(), [&now](unsigned long inode) {
        return std::find(now->begin(), now->end(), inode) != now->end();
    });
}

bool DisplayAnswersNewClients(int timeoutMs) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return false;
    return ProbeX11Client(display, timeoutMs) == Probe::Answers;
}

bool DisplayIsGone() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') return ProbeX11(display) == Probe::Refused;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland != nullptr && wayland[0] != '\0') return ProbeWayland(wayland) == Probe::Refused;
    return false;
}

std::vector<DisplaySocket> FindDisplaySockets() {
    std::vector<DisplaySocket> found;
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') return found;
    const std::optional<XDisplayName> display = ParseX11Display(name);
    if (!display) return found;
    DIR* folder = opendir("/proc/self/fd");
    if (folder == nullptr) return found;
    const int own = dirfd(folder);
    while (const dirent* entry = readdir(folder)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own || fd < 0 || fd > INT_MAX) continue;
        struct stat info;
        if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
        sockaddr_storage peer;
        socklen_t length = sizeof peer;
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &length) != 0) continue;
        if (IsServerOf(*display, peer, length)) found.push_back({static_cast<int>(fd), info.st_ino});
    }
    closedir(folder);
    return found;
}

bool DisplayClosedSocket(const DisplaySocket& socket) {
    struct stat info;
    if (fstat(socket.fd, &info) != 0 || !S_ISSOCK(info.st_mode) || info.st_ino != socket.inode) return false;
    pollfd wait = {socket.fd, POLLRDHUP, 0};
    return poll(&wait, 1, 0) == 1 && (wait.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
}

void SetBoxOwnerWindow(unsigned long xWindow) { gOwnerWindow.store(xWindow); }

void SetBoxWindowHooks(BoxWindowHooks hooks) {
    std::lock_guard<std::mutex> lock(gHooksMutex);
    gHooks = std::move(hooks);
}

bool BoxIsOpen() { return gOpenBoxes.load() > 0; }

uint64_t BoxesClosed() { return gBoxesClosed.load(); }

void SetBoxEndedFromOutsideHandler(BoxEndedFromOutsideHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gEndHandler = std::move(handler);
}

int ShowBoxInHelperProcess(const SDL_MessageBoxData& data, int* buttonId) {
    std::string told;
    const std::string program = HelperProgramPath(&told);
    if (!told.empty()) {
        static std::once_flag once;
        std::call_once(once, [&told] {
            std::fputs(told.c_str(), stderr);
            std::fflush(stderr);
        });
    }
    if (program.empty()) return -1;
    const std::string request = EncodeBoxRequest(RequestOf(data));
    int result = -1;
    OutsideEnd end;
    {
        std::lock_guard<std::mutex> lock(gBoxMutex);
        // Only a display that is there when the box opens can go away; a server that takes
        // its place later is no longer the one the box opened on.
        const bool watchDisplay = !DisplayIsGone();
        const DisplayServer server = CurrentDisplayServer();
        SdlStateAroundBox sdlState;
        SetOpenBox(&data);
        EndSignals signals;
        // An end that came before: no box, the run ends.
        signals.ReadBefore(&end);
        Helper helper;
        bool started = false;
        BoxAnswer answer;
        if (!end.Happened()) {
            CallOpeningHook();
            started = helper.Start(program);
        }
        if (end.Happened()) {
            // No box: the run ends below.
        } else if (started) {
            std::string output;
            gOpenBoxes.fetch_add(1);
            end = WatchBox(helper, request, watchDisplay ? &server : nullptr, signals, &output);
            gBoxesClosed.fetch_add(1);
            gOpenBoxes.fetch_sub(1);
            answer = DecodeBoxAnswer(output);
            if (!end.Happened()) {
                if (answer.kind == BoxAnswer::Kind::Answered) {
                    result = 0;
                    if (buttonId != nullptr) *buttonId = answer.buttonId;
                } else if (DisplayConnectionLost() || (watchDisplay && DisplayIsGoneSince(server)) ||
                           (answer.kind == BoxAnswer::Kind::Lost && !DisplayAnswersNewClients(kLostBoxCheckMs))) {
                    // The box failed, or its helper ended or lost its connection, with the display
                    // gone: no answer.
                    end.displayGone = true;
                } else if (answer.kind == BoxAnswer::Kind::Failed) {
                    // The box's text goes to stderr instead (MessageBox.h), after why.
                    std::fprintf(stderr, "The message box could not be shown: %s.\n", answer.why.c_str());
                    std::fflush(stderr);
                } else {
                    // The helper was killed or crashed with its box up, or the X server ended its
                    // connection and goes on: nobody answered the box. The caller tells the box's
                    // text and the answer it takes, after this.
                    std::fprintf(stderr, "The message box ended without an answer: %s.\n",
                                 answer.kind == BoxAnswer::Kind::Lost ? "the X server ended its connection"
                                                                      : "its helper ended");
                    std::fflush(stderr);
                    result = kBoxEndedUnanswered;
                    if (buttonId != nullptr) *buttonId = -1;
                }
            }
        } else {
            std::fprintf(stderr, "The message box helper %s could not be started.\n", program.c_str());
        }
        signals.Restore();
        // The program ends without the display's state put back.
        if (!end.Happened()) sdlState.Restore();
        if (started && !end.Happened()) CallClosedHook(answer);
        // A box ended from outside stays the one the program ends under.
        if (!end.Happened()) SetOpenBox(nullptr);
    }
    // Outside the lock: the last saves may show a box of their own.
    if (end.Happened()) EndFromOutside(data, end);
    return result;
}

std::string BoxText(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != '\r') out += c;
    }
    return TextForDisplay(out);
}

void TellBoxOnStderr(const std::string& caption, const std::string& text, const std::string& answerLabel) {
    std::fprintf(stderr, "[message box] %s\n%s\n[answered: %s]\n", BoxText(caption).c_str(), BoxText(text).c_str(),
                 BoxText(answerLabel).c_str());
    std::fflush(stderr);
}

}  // namespace plat
