#include "platform/SingleInstance.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

// A first instance whose main loop runs answers from another thread while it lives.
class AnsweringFirst {
public:
    AnsweringFirst(plat::SingleInstance& first, std::atomic<int>& knocks)
            : mThread([this, &first, &knocks] {
                  while (!mStop.load()) {
                      if (first.PollKnock()) ++knocks;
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

TEST(SingleInstanceTest, SecondStartKnocksOnTheFirstAndGetsItsAnswer) {
    // A name of our own so that parallel test runs do not meet.
    const std::string product = "VelmTest" + std::to_string(std::random_device{}());
    auto first = std::make_unique<plat::SingleInstance>(product);
    ASSERT_TRUE(first->IsFirst());
    EXPECT_FALSE(first->PollKnock());

    plat::SingleInstance second(product);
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

    plat::SingleInstance other("Other" + product);
    EXPECT_TRUE(other.IsFirst());

    first.reset();  // the first instance ends: the name is free again
    EXPECT_FALSE(second.KnockOnFirst(60000));
    plat::SingleInstance third(product);
    EXPECT_TRUE(third.IsFirst());
}

// A first instance that holds the name but does not answer (stopped, or its main loop stuck
// behind a crash report): the knock goes unanswered and the second start learns it.
TEST(SingleInstanceTest, AFirstThatDoesNotAnswerLeavesTheKnockUnanswered) {
    const std::string product = "VelmTest" + std::to_string(std::random_device{}());
    plat::SingleInstance first(product);
    ASSERT_TRUE(first.IsFirst());
    plat::SingleInstance second(product);
    ASSERT_FALSE(second.IsFirst());
    EXPECT_FALSE(second.KnockOnFirst(50));
    // Once the first runs again, the knock whose sender has stopped waiting is dropped: it
    // does not bring the window forward for a start that has already given up.
    EXPECT_FALSE(first.PollKnock());
}

TEST(SingleInstanceTest, AnotherDataFolderIsAnotherInstance) {
    // Whole-program tests run side by side, each with its own XDG_DATA_HOME.
    const std::string product = "VelmTest" + std::to_string(std::random_device{}());
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string restore = saved ? saved : "";
    setenv("XDG_DATA_HOME", "/tmp/velm-instance-a", 1);
    plat::SingleInstance first(product);
    setenv("XDG_DATA_HOME", "/tmp/velm-instance-b", 1);
    plat::SingleInstance second(product);
    EXPECT_TRUE(first.IsFirst());
    EXPECT_TRUE(second.IsFirst());
    setenv("XDG_DATA_HOME", "/tmp/velm-instance-a", 1);
    plat::SingleInstance third(product);
    EXPECT_FALSE(third.IsFirst());
    if (saved)
        setenv("XDG_DATA_HOME", restore.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
