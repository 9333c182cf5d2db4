#include "platform/SingleInstance.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/platform/TempDir.h"

namespace {

// A first instance whose main loop runs answers from another thread while it lives, once
// `busyMs` have passed (the main loop is busy until then).
class AnsweringFirst {
public:
    AnsweringFirst(plat::SingleInstance& first, std::atomic<int>& knocks, int busyMs = 0)
            : mThread([this, &first, &knocks, busyMs] {
                  const auto free = std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs);
                  while (!mStop.load()) {
                      if (std::chrono::steady_clock::now() >= free && first.PollKnock()) ++knocks;
                      std::this_thread::sleep_for(std::chrono::milliseconds(5));
                  }
              }) {}
    ~AnsweringFirst() {
        mStop = true;
        mThread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

int64_t MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(SingleInstanceTest, SecondStartKnocksOnTheFirstAndGetsItsAnswer) {
    velmtest::TempDir folder;
    auto first = std::make_unique<plat::SingleInstance>(folder.Path());
    ASSERT_TRUE(first->IsFirst());
    EXPECT_FALSE(first->PollKnock());

    plat::SingleInstance second(folder.Path());
    EXPECT_FALSE(second.IsFirst());
    std::atomic<int> knocks{0};
    {
        AnsweringFirst answering(*first, knocks);
        // Generous waits: the answer comes as soon as the first polls.
        EXPECT_TRUE(second.KnockOnFirst(60000));
        EXPECT_TRUE(second.KnockOnFirst(60000));
    }
    // Knocks that arrive together are taken in one poll.
    EXPECT_GE(knocks.load(), 1);
    EXPECT_FALSE(first->PollKnock());

    velmtest::TempDir otherFolder;
    plat::SingleInstance other(otherFolder.Path());
    EXPECT_TRUE(other.IsFirst());

    first.reset();  // the first instance ends: the folder is free again, and nobody answers
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.KnockOnFirst(120000));
    EXPECT_LT(MsSince(start), 60000);  // it did not wait for an instance that is gone
    plat::SingleInstance third(folder.Path());
    EXPECT_TRUE(third.IsFirst());
}

// A first instance busy for longer than a moment (its own start on a loaded machine, a
// question at its start) is still waited for while it runs.
TEST(SingleInstanceTest, ASecondStartWaitsForABusyFirstThatRuns) {
    velmtest::TempDir folder;
    plat::SingleInstance first(folder.Path());
    ASSERT_TRUE(first.IsFirst());
    plat::SingleInstance second(folder.Path());
    ASSERT_FALSE(second.IsFirst());
    std::atomic<int> knocks{0};
    AnsweringFirst answering(first, knocks, 5000);
    EXPECT_TRUE(second.KnockOnFirst(plat::SingleInstance::kAnswerWaitMs));
}

// A first instance that holds the folder but does not answer (its main loop stuck behind a
// crash report): the knock goes unanswered and the second start learns it.
TEST(SingleInstanceTest, AFirstThatDoesNotAnswerLeavesTheKnockUnanswered) {
    velmtest::TempDir folder;
    plat::SingleInstance first(folder.Path());
    ASSERT_TRUE(first.IsFirst());
    plat::SingleInstance second(folder.Path());
    ASSERT_FALSE(second.IsFirst());
    EXPECT_FALSE(second.KnockOnFirst(50));
    // Once the first runs again, the knock whose sender has stopped waiting is dropped: it
    // does not bring the window forward for a start that has already given up.
    EXPECT_FALSE(first.PollKnock());
}

// A first instance whose process is stopped (SIGSTOP, a debugger) cannot answer: the second
// start does not wait for it.
TEST(SingleInstanceTest, ASecondStartDoesNotWaitForAStoppedFirst) {
    velmtest::TempDir folder;
    // The first: a process that holds the folder's lock and stops itself (only calls that are
    // safe in a copy of a process with threads, until it stops).
    const std::string path = folder.Path();
    const pid_t first = fork();
    if (first == 0) {
        // A process group of its own, which the end of this one's group leader does not orphan
        // (that would wake and end it).
        setpgid(0, 0);
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
        raise(SIGSTOP);
        _exit(0);
    }
    ASSERT_GT(first, 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first did not take the lock: " << status;

    plat::SingleInstance second(path);
    EXPECT_FALSE(second.IsFirst());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(second.KnockOnFirst(120000));
    EXPECT_LT(MsSince(start), 60000);  // it did not wait for the bound

    kill(first, SIGKILL);
    waitpid(first, nullptr, 0);
}

// The folder counts, not the way its path is written: a symbolic link to it, "./" in its path
// or a trailing separator name the same folder, and nothing in the folder holds the lock for
// the start's clean-up of temporary files to take away. Another folder is another instance.
TEST(SingleInstanceTest, OneFolderIsOneInstanceHoweverItsPathIsWritten) {
    velmtest::TempDir work;
    std::filesystem::create_directories(work / "data");
    std::filesystem::create_directories(work / "other");
    std::filesystem::create_directory_symlink(work / "data", work / "link");
    plat::SingleInstance first(work / "data");
    ASSERT_TRUE(first.IsFirst());
    EXPECT_TRUE(std::filesystem::is_empty(work / "data"));
    for (const std::string& spelling : {work / "link", work / "./data", work / "data/", work / "link/../data"}) {
        SCOPED_TRACE(spelling);
        plat::SingleInstance second(spelling);
        EXPECT_FALSE(second.IsFirst());
    }
    plat::SingleInstance other(work / "other");
    EXPECT_TRUE(other.IsFirst());
}
