// The system screen saver's state and the user's idle time: told by an X server (Xvfb, in the
// ctest entry test_platform_window_xvfb), not available on SDL's in-memory display.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/ScreenSaverState.h"
#include "platform/Window.h"
#include "tests/platform/WaitUntil.h"

namespace {

bool UnderXvfb() {
    const char* flag = std::getenv("VELM_XVFB");
    return flag != nullptr && std::strcmp(flag, "1") == 0 && std::getenv("DISPLAY") != nullptr;
}

TEST(ScreenSaverState, NotAvailableOnTheInMemoryDisplay) {
    if (UnderXvfb()) GTEST_SKIP() << "runs on SDL's in-memory display only";
    plat::Window::Params params;
    std::string error;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, &error);
    ASSERT_NE(window, nullptr) << error;
    plat::ScreenSaverState state;
    state.idleMs = 1234;
    EXPECT_FALSE(plat::QueryScreenSaverState(&state));
    EXPECT_FALSE(plat::QueryScreenSaverState(nullptr));
}

TEST(XvfbWindow, ScreenSaverStateTellsTheIdleTime) {
    if (!UnderXvfb()) GTEST_SKIP() << "runs under xvfb-run only (ctest entry test_platform_window_xvfb)";
    const auto start = std::chrono::steady_clock::now();
    plat::ScreenSaverState first;
    ASSERT_TRUE(plat::QueryScreenSaverState(&first));
    EXPECT_GE(first.timeoutSeconds, 0);
    EXPECT_EQ(first.active, first.timeoutSeconds > 0);
    EXPECT_FALSE(first.running);
    // Nobody touches the virtual display: the idle time only grows, by the time that passes.
    plat::ScreenSaverState later = first;
    bool queried = true;
    bool grew = true;
    velmtest::WaitUntil([&] {
        plat::ScreenSaverState next;
        queried = plat::QueryScreenSaverState(&next);
        grew = next.idleMs >= later.idleMs;
        later = next;
        return !queried || !grew || later.idleMs >= first.idleMs + 200;
    });
    const auto passedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(queried);
    EXPECT_TRUE(grew) << "the idle time went back to " << later.idleMs;
    EXPECT_GE(later.idleMs, first.idleMs + 200);
    // In milliseconds: no more than the time that passed (the server's clock is coarse).
    EXPECT_LE(later.idleMs - first.idleMs, passedMs + 20);
}

}  // namespace
