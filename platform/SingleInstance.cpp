#include "platform/SingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/HangUp.h"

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

// How often a waiting second start looks whether the first one still runs.
constexpr int kLookMs = 100;

enum class FirstState { Runs, Stopped, Gone };

// The process that took the flock() lock on the file or folder `identity` names, as the
// kernel lists it; 0 when it is not listed.
pid_t LockHolder(const struct stat& identity) {
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return 0;
    pid_t holder = 0;
    char line[256];
    // "1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF"; a waiter's line has
    // "->" after the number.
    while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = {};
        int pid = 0;
        unsigned int devMajor = 0;
        unsigned int devMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%llu", kind, &pid, &devMajor, &devMinor, &inode) == 5 &&
            std::strcmp(kind, "FLOCK") == 0 && devMajor == major(identity.st_dev) &&
            devMinor == minor(identity.st_dev) && inode == identity.st_ino)
            holder = static_cast<pid_t>(pid);
    }
    std::fclose(locks);
    return holder;
}

// Gone once nobody holds the folder's lock any more; stopped when the process that holds it
// (as far as this process can see it) is stopped by a signal or a debugger.
FirstState StateOfFirst(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FirstState::Gone;
    const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
    struct stat identity;
    const bool known = fstat(fd, &identity) == 0;
    close(fd);
    if (free) return FirstState::Gone;
    const pid_t pid = known ? LockHolder(identity) : 0;
    if (pid <= 0) return FirstState::Runs;
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (stat == nullptr) return FirstState::Runs;
    char line[512] = {};
    const size_t count = std::fread(line, 1, sizeof line - 1, stat);
    std::fclose(stat);
    // "pid (name) state ...": the name may hold anything, the state follows its last ')'.
    const char* end = std::strrchr(line, ')');
    if (end == nullptr || end + 2 >= line + count) return FirstState::Runs;
    const char state = end[2];
    return state == 'T' || state == 't' ? FirstState::Stopped : FirstState::Runs;
}

}  // namespace

SingleInstance::SingleInstance(const std::string& dataFolder) {
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    struct stat identity;
    if (folder.empty() || stat(folder.c_str(), &identity) != 0 || !S_ISDIR(identity.st_mode)) return;
    char tag[64];
    std::snprintf(tag, sizeof tag, "%llx-%llx", static_cast<unsigned long long>(identity.st_dev),
                  static_cast<unsigned long long>(identity.st_ino));
    mName = "velm-instance/" + std::to_string(getuid()) + "/" + tag;
    mFolder = folder;

    // The lock is the folder's own (flock on the folder), so nothing is added to it.
    bool locked = false;
    const int lockFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lockFd >= 0) {
        if (flock(lockFd, LOCK_EX | LOCK_NB) == 0) {
            locked = true;
            mLockFd = lockFd;
        } else {
            const bool held = errno == EWOULDBLOCK;
            close(lockFd);
            if (held) {
                mFirst = false;
                return;
            }
        }
    }

    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return;
    sockaddr_un addr;
    const socklen_t length = MakeAddress(mName, addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), length) != 0) {
        // Without a lock the name alone tells whether another instance runs.
        if (!locked) mFirst = errno != EADDRINUSE;
        close(fd);
        return;
    }
    mFd = fd;
}

SingleInstance::~SingleInstance() {
    if (mFd >= 0) close(mFd);
    if (mLockFd >= 0) close(mLockFd);
}

bool SingleInstance::KnockOnFirst(int maxWaitMs) {
    if (mName.empty()) return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // An address of the kernel's choosing for the answer to come back to; connected to the
    // first instance, the socket takes datagrams from it alone.
    sockaddr_un own;
    std::memset(&own, 0, sizeof own);
    own.sun_family = AF_UNIX;
    sockaddr_un addr;
    const socklen_t length = MakeAddress(mName, addr);
    const char knock = 'K';
    bool knocked = false;
    bool answered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxWaitMs);
    if (bind(fd, reinterpret_cast<sockaddr*>(&own), sizeof own.sun_family) == 0) {
        for (;;) {
            // The first may hold the lock and not yet its name: the knock is sent again until
            // it arrives.
            if (!knocked)
                knocked = connect(fd, reinterpret_cast<sockaddr*>(&addr), length) == 0 &&
                          send(fd, &knock, 1, MSG_NOSIGNAL | MSG_DONTWAIT) == 1;
            const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd wait = {fd, POLLIN, 0};
            const int ready =
                    poll(&wait, 1, static_cast<int>(std::max<int64_t>(0, std::min<int64_t>(kLookMs, left.count()))));
            if (ready < 0 && errno != EINTR) break;
            if (ready > 0) {
                char answer;
                if (recv(fd, &answer, 1, MSG_DONTWAIT) == 1 && answer == 'A') {
                    answered = true;
                    break;
                }
                continue;
            }
            // An end signal that came ends the start: no answer is waited for.
            if (left.count() <= 0 || EndSignalCame() != 0 || StateOfFirst(mFolder) != FirstState::Runs) break;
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
