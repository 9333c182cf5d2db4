#pragma once

// Waiting in a test for something another thread, process or server does: the condition is
// asked again and again until it holds. The bound only ends a hang (a minute by default); it
// is no guess at how fast the machine is, so a loaded machine only makes the wait longer.

#include <chrono>
#include <functional>
#include <thread>

namespace velmtest {

constexpr std::chrono::seconds kHangBound{60};

// True as soon as `ready` returns true; false when it has not within `bound`.
inline bool WaitUntil(const std::function<bool()>& ready, std::chrono::steady_clock::duration bound = kHangBound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace velmtest
