#include "platform/SingleInstance.h"

#include "platform/Folders.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {
namespace {

// An abstract address: sun_path starts with a NUL and the name follows; its length is
// given by the address length, not by a terminator.
socklen_t MakeAddress(const std::string& name, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    size_t length = name.size() < sizeof addr.sun_path - 1 ? name.size() : sizeof addr.sun_path - 1;
    std::memcpy(addr.sun_path + 1, name.data(), length);
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

// The user's data folder as a short hex tag: the player files live there, so one
// running instance per data folder (a test run with its own XDG_DATA_HOME is another
// user as far as the game is concerned). FNV-1a keeps the name within sun_path.
std::string DataFolderTag() {
    uint32_t hash = 2166136261u;
    for (unsigned char c : DataHomeFolder()) hash = (hash ^ c) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(hash));
    return text;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& productName)
        : mName("velm-instance/" + productName + "/" + std::to_string(getuid()) + "/" + DataFolderTag()) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_un addr;
    socklen_t length = MakeAddress(mName, addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        mFirst = errno != EADDRINUSE;
        close(fd);
        return;
    }
    mFd = fd;
}

SingleInstance::~SingleInstance() {
    if (mFd >= 0) close(mFd);
}

bool SingleInstance::KnockOnFirst(int answerMs) {
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // An address of the kernel's choosing for the answer to come back to; connected to the
    // first instance, the socket takes datagrams from it alone.
    sockaddr_un own;
    std::memset(&own, 0, sizeof own);
    own.sun_family = AF_UNIX;
    sockaddr_un addr;
    socklen_t length = MakeAddress(mName, addr);
    const char knock = 'K';
    bool answered = false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own.sun_family) == 0 &&
        connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
        send(fd, &knock, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(answerMs);
        for (;;) {
            const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait = {fd, POLLIN, 0};
            const int ready = poll(&wait, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) break;
            char answer;
            if (recv(fd, &answer, 1, MSG_DONTWAIT) == 1 && answer == 'A') {
                answered = true;
                break;
            }
            if (left.count() <= 0) break;
        }
    }
    close(fd);
    return answered;
}

bool SingleInstance::PollKnock() {
    if (mFd < 0) return false;
    bool knocked = false;
    char buf[16];
    sockaddr_un from;
    socklen_t fromLength = sizeof from;
    while (recvfrom(mFd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength) >= 0) {
        // A knock from an address can be answered; one whose sender has stopped waiting for
        // the answer (its socket is gone) is dropped. One without an address cannot be.
        if (fromLength > offsetof(sockaddr_un, sun_path)) {
            const char answer = 'A';
            if (sendto(mFd, &answer, 1, MSG_NOSIGNAL | MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), fromLength) ==
                1)
                knocked = true;
        } else {
            knocked = true;
        }
        fromLength = sizeof from;
    }
    return knocked;
}

}  // namespace plat
