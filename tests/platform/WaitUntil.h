#pragma once

// Waiting in a test for what another thread, a process, a server or a device does: the wait
// lasts until the event, and its bound only keeps a hang from lasting for ever. It is no guess
// at how fast the machine is, so a loaded machine only makes the wait longer.

#include <chrono>
#include <cstdint>
#include <thread>

namespace velmtest {

// The longest a test waits for an event. However busy the machine, only a hang takes that long.
constexpr std::chrono::seconds kHangLimit{60};
constexpr uint32_t kHangLimitMs = 60 * 1000;

// Asks `done` about once a millisecond until it answers true (it may do a step of the test's
// own each time, such as pulling a mixer); false when `limit` passed first.
template <typename Done>
bool WaitUntil(Done done, std::chrono::steady_clock::duration limit = kHangLimit) {
    const auto hung = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= hung) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace velmtest
