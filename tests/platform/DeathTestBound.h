#pragma once

// The child of a death test ends within its own bound, whatever the code under test does. A
// child that hangs (a report that is never cut short, a handler stuck for ever) would otherwise
// keep its parent waiting until the test runner's timeout, and say nothing of why. Past the
// bound the child says what it waited for and ends with an exit code no death test expects, so
// the death test fails at once with that line in the child's output.

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace velmtest {

// The exit code of a child that ran out its bound.
constexpr int kDeathTestChildHung = 125;

// Called in the child first: `waitedFor` names the end the child should have come to.
inline void BoundDeathTestChild(std::chrono::seconds bound, const std::string& waitedFor) {
    // The signals the test is about (a fault, the report's alarm) go to the child's own threads,
    // not to this one: it starts with every signal blocked.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    // Written with the plain system call: a stuck child may hold the locks of stdio.
    const std::string message =
            "death test child: " + waitedFor + " did not happen within " + std::to_string(bound.count()) + " s\n";
    std::thread([bound, message] {
        std::this_thread::sleep_for(bound);
        const ssize_t written = write(STDERR_FILENO, message.data(), message.size());
        static_cast<void>(written);
        _exit(kDeathTestChildHung);
    }).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace velmtest
