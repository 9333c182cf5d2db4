// A stand-in X server between the program under test and the test's own X server, for the tests
// that take the display away from the program (or keep its answer back) at a chosen point of its
// start. It listens in the abstract namespace under the name of a local display's socket, for a
// display number that no server uses (nothing is written to the file system there), and passes
// the bytes of every connection made to it on to the real server, and back.
//
// Usage: velm_display_stand_in <work folder> <real display number> <how> [<bytes>]
//   how  "closed": once the program has sent <bytes> bytes in all (over all its connections),
//        the stand-in passes that last piece on, then closes every connection and listens no
//        more: the X server ended. The program meets the end when it next reads.
//        "unread": once the program has sent <bytes> bytes in all, it passes that last piece on
//        and takes nothing more from the program (its next write on any connection breaks) and
//        listens no more; what the server sends still reaches the program.
//        "held": every connection is taken and nothing passes until SIGUSR1; from then on all
//        passes, both ways.
// In the work folder: "standin.display" (its display number) once it listens, "standin.connected"
// at the program's first connection, "standin.cut" once it cut. It ends on SIGTERM, or once it cut
// and no connection is left.

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

std::string gWork;

// A file of the work folder, written whole (the script reads it once it exists).
void Note(const std::string& name, const std::string& text) {
    const std::string path = gWork + "/" + name;
    {
        std::ofstream out(path + ".new");
        out << text;
    }
    std::filesystem::rename(path + ".new", path);
}

socklen_t AddressOf(const std::string& path, bool abstract, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    const size_t offset = abstract ? 1 : 0;
    std::memcpy(address->sun_path + offset, path.data(), std::min(path.size(), sizeof address->sun_path - 2));
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
}

std::string SocketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// The listening socket for a display number whose name is free in the abstract namespace and as
// a file (so that the X library, refused there, finds no server by the file either); -1 when none.
int Listen(int* number) {
    for (int tried = 0; tried < 200; ++tried) {
        const int candidate = 6500 + static_cast<int>(getpid() % 1000) + tried;
        if (std::filesystem::exists(SocketPath(candidate))) continue;
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un address;
        const socklen_t length = AddressOf(SocketPath(candidate), true, &address);
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && listen(fd, 16) == 0) {
            *number = candidate;
            return fd;
        }
        close(fd);
    }
    return -1;
}

// A connection to the real server, as the X library makes it: the abstract name, then the file.
int ConnectToServer(int number) {
    for (bool abstract : {true, false}) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_un address;
        const socklen_t length = AddressOf(SocketPath(number), abstract, &address);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return fd;
        close(fd);
    }
    return -1;
}

bool SendAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

struct Link {
    int program = -1;  // the program's connection, as accepted
    int server = -1;   // the stand-in's connection to the real server
    bool unread = false;
};

void CloseLink(Link* link) {
    if (link->program >= 0) close(link->program);
    if (link->server >= 0) close(link->server);
    link->program = link->server = -1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string how = argc >= 4 ? argv[3] : "";
    const bool cuts = how == "closed" || how == "unread";
    if ((!cuts && how != "held") || argc != (cuts ? 5 : 4)) {
        std::fprintf(stderr, "usage: %s <work folder> <real display number> closed|unread <bytes> | held\n", argv[0]);
        return 2;
    }
    gWork = argv[1];
    const int real = std::atoi(argv[2]);
    const long long cutAfter = cuts ? std::atoll(argv[4]) : 0;

    sigset_t handled;
    sigemptyset(&handled);
    sigaddset(&handled, SIGTERM);
    sigaddset(&handled, SIGUSR1);
    sigprocmask(SIG_BLOCK, &handled, nullptr);
    const int signals = signalfd(-1, &handled, SFD_CLOEXEC);
    int number = 0;
    int listening = Listen(&number);
    if (signals < 0 || listening < 0) {
        std::fprintf(stderr, "the stand-in display cannot listen: %s\n", std::strerror(errno));
        return 2;
    }
    Note("standin.display", std::to_string(number) + "\n");

    bool held = how == "held";
    bool connected = false;
    bool cut = false;
    long long sent = 0;
    std::vector<Link> links;
    char buffer[65536];
    for (;;) {
        links.erase(std::remove_if(links.begin(), links.end(), [](const Link& l) { return l.program < 0; }),
                    links.end());
        if (cut && links.empty()) return 0;
        // [0] signals, [1] the listening socket, then each link's program side and server side.
        std::vector<pollfd> wait = {{signals, POLLIN, 0}, {listening, POLLIN, 0}};
        for (const Link& l : links) {
            // A held or unread program side is asked only for its end.
            wait.push_back({l.program, static_cast<short>(held || l.unread ? 0 : POLLIN), 0});
            wait.push_back({l.server, static_cast<short>(held ? 0 : POLLIN), 0});
        }
        if (poll(wait.data(), wait.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return 2;
        }
        if (wait[0].revents != 0) {
            signalfd_siginfo info;
            if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
                if (info.ssi_signo == SIGTERM) return 0;
                held = false;
            }
        }
        if (listening >= 0 && (wait[1].revents & POLLIN) != 0) {
            Link link;
            link.program = accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
            if (link.program >= 0) {
                link.server = ConnectToServer(real);
                if (link.server < 0) {
                    close(link.program);
                } else {
                    links.push_back(link);
                    if (!connected) Note("standin.connected", "");
                    connected = true;
                }
            }
        }
        for (size_t i = 0; i < links.size() && 2 + 2 * i + 1 < wait.size(); ++i) {
            Link& link = links[i];
            const pollfd& fromProgram = wait[2 + 2 * i];
            const pollfd& fromServer = wait[2 + 2 * i + 1];
            if (link.program < 0) continue;
            if ((fromServer.revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !held) {
                const ssize_t n = read(link.server, buffer, sizeof buffer);
                if (n <= 0 || !SendAll(link.program, buffer, static_cast<size_t>(n))) {
                    CloseLink(&link);
                    continue;
                }
            }
            if (link.unread || held) {
                if ((fromProgram.revents & (POLLHUP | POLLERR)) != 0) CloseLink(&link);
                continue;
            }
            if ((fromProgram.revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = read(link.program, buffer, sizeof buffer);
            if (n <= 0 || !SendAll(link.server, buffer, static_cast<size_t>(n))) {
                CloseLink(&link);
                continue;
            }
            sent += n;
            if (!cuts || cut || sent < cutAfter) continue;
            cut = true;
            close(listening);
            listening = -1;
            for (Link& l : links) {
                if (how == "closed") {
                    CloseLink(&l);
                } else {
                    shutdown(l.program, SHUT_RD);
                    l.unread = true;
                }
            }
            Note("standin.cut", std::to_string(sent) + "\n");
        }
    }
}
