/*
 * Tests where plat::DebugOutput sends its text. With no sink the text goes to stderr. While a
 * CapturedDebugOutput or DebugOutputFile lives, the newest one takes all text, from any thread,
 * and when it ends the sink before it takes over again. A log file that another holder already has
 * open is neither emptied nor written to.
 */
#include "platform/DebugOutput.h"

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/TempDir.h"

// The inner capture takes only the thread's line. The outer one gets the lines written before the
// inner capture began and after it ended, and nothing in between.
TEST(DebugOutputTest, CaptureCollectsAndNestsAndRestores) {
    plat::CapturedDebugOutput outer;
    plat::DebugOutput("Seconds       = 1.5\r\n");
    {
        plat::CapturedDebugOutput inner;
        // The text comes from another thread and still lands in the inner capture, so the sink is
        // shared by the whole process, not kept per thread; join makes sure the line is written
        // before Text is read.
        std::thread other([] { plat::DebugOutput("from a thread\n"); });
        other.join();
        EXPECT_EQ(inner.Text(), "from a thread\n");
    }
    plat::DebugOutput("Update Count  = 150\r\n");
    EXPECT_EQ(outer.Text(), "Seconds       = 1.5\r\nUpdate Count  = 150\r\n");
}

// This assumes no earlier test left a sink installed; DebugOutputIsStderr turns false only while
// the capture lives.
TEST(DebugOutputTest, WithoutASinkTheOutputIsStderr) {
    EXPECT_TRUE(plat::DebugOutputIsStderr());
    {
        plat::CapturedDebugOutput captured;
        EXPECT_FALSE(plat::DebugOutputIsStderr());
    }
    EXPECT_TRUE(plat::DebugOutputIsStderr());
}

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
}  // namespace

TEST(DebugOutputTest, AFileTakesTheOutputWhileItLivesThenThePreviousSinkAgain) {
    velmtest::TempDir dir;
    const std::string path = dir / "debug-output-file.log";
    plat::CapturedDebugOutput outer;
    {
        plat::DebugOutputFile file(path);
        ASSERT_TRUE(file.IsOpen());
        plat::DebugOutput("DESTROYED HWND: 1\r\n");
        std::thread other([] { plat::DebugOutput("Seconds       = 2\r\n"); });
        other.join();
        // The file is read while it is still open, so each line must already be in the file when
        // DebugOutput returns.
        EXPECT_EQ(ReadAll(path), "DESTROYED HWND: 1\r\nSeconds       = 2\r\n");
    }
    plat::DebugOutput("after\n");
    // Once the file object is gone, the file is unchanged and "after" goes back to the outer
    // capture.
    EXPECT_EQ(ReadAll(path), "DESTROYED HWND: 1\r\nSeconds       = 2\r\n");
    EXPECT_EQ(outer.Text(), "after\n");
}

TEST(DebugOutputTest, AFileThatCannotBeOpenedLeavesTheOutputWhereItWent) {
    velmtest::TempDir dir;
    plat::CapturedDebugOutput outer;
    {
        // The folder does not exist, so opening fails, and the text keeps going to the capture
        // that was there before.
        plat::DebugOutputFile file(dir / "no/such/folder/debug.log");
        EXPECT_FALSE(file.IsOpen());
        plat::DebugOutput("kept\n");
    }
    EXPECT_EQ(outer.Text(), "kept\n");
}

// A second start of the program finds the log of the copy that runs: it neither empties it nor
// writes to it.
TEST(DebugOutputTest, ALogThatAnotherHolderKeepsIsLeftAlone) {
    velmtest::TempDir dir;
    const std::string path = dir / "debug-output-held.log";
    plat::CapturedDebugOutput outer;
    {
        plat::DebugOutputFile running(path);
        ASSERT_TRUE(running.IsOpen());
        plat::DebugOutput("running: 1\n");
        {
            plat::DebugOutputFile second(path);
            // The second open fails and leaves the running holder's line in place: the file is
            // neither emptied nor taken over.
            EXPECT_FALSE(second.IsOpen());
            EXPECT_EQ(ReadAll(path), "running: 1\n");
        }
        plat::DebugOutput("running: 2\n");
        EXPECT_EQ(ReadAll(path), "running: 1\nrunning: 2\n");
    }
    // Once its holder has closed it, the next start empties it.
    plat::DebugOutputFile next(path);
    // With no other holder the open succeeds and empties the file.
    EXPECT_TRUE(next.IsOpen());
    EXPECT_EQ(ReadAll(path), "");
    // Every line went to a file, so the capture around them stayed empty.
    EXPECT_EQ(outer.Text(), "");
}
