// Whole runs of the game when something around it goes wrong: a picture of the game's
// resources is missing, the player list is damaged, the disk is full when the game saves, the
// process is killed half-way through a save. Each ends with a clear message or with the
// previous file in place: never a crash, never the player's progress lost.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/sound/SoundApi.h"
#include "game/shell/ProfileManager.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/SyntheticInput.h"
#include "tests/game/run/PlayerScripts.h"
#include "tests/game/run/RunSupport.h"

namespace {

using runtest::PlayerRun;
using runtest::RunHome;

using runtest::KeptPlayer;

// Up to the main menu, then the window's close button.
int RunToTheMenuAndClose() {
    PlayerRun run;
    bool closed = false;
    run.script = [&closed](PlayerRun& r) {
        if (closed || !r.Shown(Velm::GameScreenId::MainMenu)) return;
        closed = true;
        plat::SynthesizeWindowEvent(*r.GetMainWindow(), plat::SyntheticWindowEvent::Close);
    };
    const int code = run.Run("", 10 * 60 * 1000);
    return run.timedOut ? -1 : code;
}

class FaultRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    }
    void TearDown() override { plat::SetAtomicWriteFaultForTests(nullptr); }
};

// The environment variable that hands a death-test child the content its parent made.
constexpr const char* kMadeContentVariable = "VELM_MISSING_PICTURE_CONTENT";

// The content with one picture of the group the loading thread reads taken away. It is made
// once, by the test's own process: a death-test child runs this set-up again, and takes the
// parent's content (named in the environment) rather than copy it anew.
class MissingPictureRun : public FaultRun {
protected:
    void SetUp() override {
        FaultRun::SetUp();
        if (IsSkipped()) return;
        if (const char* made = std::getenv(kMadeContentVariable)) {
            mContent = made;
            if (!std::filesystem::exists(mContent + "/properties/resources.xml"))
                SetUpFailed("the content made by the test's process is not in " + mContent);
            return;
        }
        mContent = mScratch.Root() + "/content";
        std::error_code error;
        std::filesystem::copy(runtest::ContentFolder(), mContent, std::filesystem::copy_options::recursive, error);
        if (error) {
            SetUpFailed("cannot copy the content " + runtest::ContentFolder() + " to " + mContent + ": " +
                        error.message());
            return;
        }
        if (!std::filesystem::remove(mContent + "/images/game/dialogbox.png", error))
            SetUpFailed("cannot take the picture away from the copied content: " +
                        (error ? error.message() : std::string("it is not there")));
    }
    std::string Content() const { return mContent; }

    // One whole run on that content: its exit code, or -1 when it hung.
    int RunOnce() const {
        const RunHome home(Content());
        PlayerRun run;
        const int code = run.Run("", 10 * 60 * 1000);
        return run.timedOut ? -1 : code;
    }

    // The end of a run in a child process, which leaves without the fixture's destructor.
    [[noreturn]] void ExitWith(int code) const {
        std::filesystem::remove_all(mScratch.Root());
        std::exit(code);
    }

private:
    // The test framework reports a failure of a death-test child to nobody, and the child
    // would end with 1 as the run under test does: a child says why on stderr and ends with a
    // code no run ends with.
    void SetUpFailed(const std::string& why) {
        if (!GTEST_FLAG_GET(internal_run_death_test).empty()) {
            std::fprintf(stderr, "MissingPictureRun set-up failed in the death-test child: %s\n", why.c_str());
            std::fflush(stderr);
            std::_Exit(kSetUpFailedCode);
        }
        GTEST_FAIL() << "set-up failed: " << why;
    }
    static constexpr int kSetUpFailedCode = 125;

    const RunHome mScratch;
    std::string mContent;
};

// The names of this process's threads that start with the prefix.
std::vector<std::string> ThreadsNamed(const std::string& prefix) {
    std::vector<std::string> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string name = runtest::ReadBytes(task.path().string() + "/comm");
        if (name.compare(0, prefix.size(), prefix) == 0) found.push_back(name);
    }
    return found;
}

size_t ThreadsOfThisProcess() {
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<size_t>(std::distance(begin(tasks), end(tasks)));
}

// Whether `done` comes true: a thread told to end leaves the process's list a moment later,
// longer on a busy machine. The minute only bounds a thread that stays.
bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

TEST_F(MissingPictureRun, EndsWithAMessageNamingItAndLeavesNoThreadBehind) {
    std::string messages;
    plat::SetMessageBoxHandlerForTests([&messages](const std::string& text, const std::string&, unsigned) {
        messages += text + "\n";
        return 1;
    });
    // Twice in one process. The first run also starts what the graphics library keeps for the
    // process; a second game adds no thread to those, and neither leaves the game's sound (its
    // own thread, its refill timer, the audio device's thread) running.
    const auto noAudioThread = [] { return ThreadsNamed("SDLAudio").empty(); };
    EXPECT_EQ(RunOnce(), 1);
    EXPECT_FALSE(Sound::IsSoundReady());
    EXPECT_TRUE(Eventually(noAudioThread));
    const size_t afterFirst = ThreadsOfThisProcess();
    EXPECT_EQ(RunOnce(), 1);
    EXPECT_FALSE(Sound::IsSoundReady());
    EXPECT_TRUE(Eventually(noAudioThread));
    EXPECT_TRUE(Eventually([afterFirst] { return ThreadsOfThisProcess() <= afterFirst; }))
            << ThreadsOfThisProcess() << " threads, " << afterFirst << " after the first run";
    plat::SetMessageBoxHandlerForTests(nullptr);
    EXPECT_NE(messages.find("images/game/dialogbox"), std::string::npos) << messages;
}

TEST_F(MissingPictureRun, TheProgramEndsWithCodeOneEveryTime) {
    // As the program ends: the game destroyed, then the process's own exit with the static
    // destructors. A thread left running there crashed about one run in twenty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv(kMadeContentVariable, Content().c_str(), 1);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EXIT(ExitWith(RunOnce()), ::testing::ExitedWithCode(1), "images/game/dialogbox");
    }
    unsetenv(kMadeContentVariable);
}

// A run whose window is closed just as the loading thread finds the content broken: after the
// thread's last look at the shutdown and before its message. The message waits until the
// main loop has taken in the close.
class ClosedAsTheLoadFails : public PlayerRun {
public:
    using PlayerRun::Popup;
    void Popup(const std::string& text) override {
        if (!errorFound.exchange(true)) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (!IsShutdown() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            closeMissed = !IsShutdown();
        }
        PlayerRun::Popup(text);
    }
    std::atomic<bool> errorFound{false};
    std::atomic<bool> closeMissed{false};
};

TEST_F(MissingPictureRun, AWindowClosedJustAsTheLoadFailsStillTellsWhy) {
    const RunHome home(Content());
    std::vector<std::string> boxes;
    plat::SetMessageBoxHandlerForTests([&boxes](const std::string& text, const std::string&, unsigned) {
        boxes.push_back(text);
        return 1;
    });
    ClosedAsTheLoadFails run;
    bool closed = false;
    run.script = [&run, &closed](PlayerRun&) {
        if (closed || !run.errorFound.load()) return;
        closed = true;
        plat::SynthesizeWindowEvent(*run.GetMainWindow(), plat::SyntheticWindowEvent::Close);
    };
    int code = 0;
    std::string log;
    testing::internal::CaptureStderr();
    {
        const plat::CapturedDebugOutput captured;
        code = run.Run("", 10 * 60 * 1000);
        log = captured.Text();
    }
    const std::string errors = testing::internal::GetCapturedStderr();
    plat::SetMessageBoxHandlerForTests(nullptr);
    ASSERT_TRUE(run.errorFound.load()) << "the load did not fail";
    ASSERT_FALSE(run.closeMissed.load()) << "the window's close did not shut the game down within a minute";
    // The run failed, and says why though no box could open any more.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_NE(errors.find("images/game/dialogbox"), std::string::npos) << errors;
    EXPECT_NE(log.find("images/game/dialogbox"), std::string::npos) << log;
}

TEST_F(FaultRun, ADamagedPlayerListIsRepairedAndTheGameRuns) {
    // Table of damaged lists: cut short, a huge count, names that are not names, noise.
    const std::string kept = KeptPlayer()["users.dat"];
    const std::map<std::string, std::string> lists = {
            {"empty", ""},
            {"cut short", kept.substr(0, 6)},
            {"huge count", std::string("\xFF\xFF\xFF\x7F\0\0\0\0", 8)},
            {"bad name", std::string("\x01\0\0\0\0\0\0\0\x03\0a/b", 13)},
            {"noise", std::string(300, '\xA5')},
    };
    for (const auto& [what, bytes] : lists) {
        SCOPED_TRACE(what);
        const RunHome home;
        runtest::PlantKeptPlayer(home);
        runtest::WriteBytes(home.DataFolder() + "/users.dat", bytes);
        runtest::WriteBytes(home.DataFolder() + "/scoretable.dat", bytes);
        EXPECT_EQ(RunToTheMenuAndClose(), 0);
        // What is left loads, nothing was written outside the data folder (a listed name that
        // makes no file name gets no file), and the player's own file, named by nothing now,
        // is untouched.
        ProfileManager_t profiles;
        profiles.Load(home.DataFolder() + "/users.dat");
        for (const auto& entry : std::filesystem::directory_iterator(home.DataFolder()))
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        EXPECT_EQ(runtest::ReadBytes(home.DataFolder() + "/Road.dat"), KeptPlayer()["Road.dat"]);
    }
}

std::atomic<int> gFailedWrites{0};

TEST_F(FaultRun, AFullDiskAtTheSaveKeepsThePreviousFiles) {
    const RunHome home;
    runtest::PlantKeptPlayer(home);
    gFailedWrites = 0;
    plat::SetAtomicWriteFaultForTests([] {
        ++gFailedWrites;
        return false;
    });
    testing::internal::CaptureStderr();
    const int code = RunToTheMenuAndClose();
    const std::string errors = testing::internal::GetCapturedStderr();
    plat::SetAtomicWriteFaultForTests(nullptr);
    // The run's last saves failed: it says so and ends with the code that tells it.
    EXPECT_EQ(code, Velm::kSaveFailedExitCode);
    EXPECT_GT(gFailedWrites.load(), 0);
    // Every write failed, every previous file is there as it was, and the player was told.
    for (const auto& [name, bytes] : KeptPlayer())
        EXPECT_EQ(runtest::ReadBytes(home.DataFolder() + "/" + name), bytes) << name;
    EXPECT_NE(errors.find("The last save of the players failed: "), std::string::npos) << errors;
    EXPECT_NE(errors.find("The last save of the score table failed: "), std::string::npos) << errors;
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(home.DataFolder()))
        EXPECT_EQ(entry.path().extension(), ".dat") << entry.path();
}

TEST_F(FaultRun, AProcessKilledDuringASaveLeavesThePreviousFiles) {
    // Earlier runs of this process leave the system's threads behind, so the killed run is a
    // fresh start of this test in a child process; both find the home through the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (std::getenv("VELM_KILLED_RUN_HOME") == nullptr) {
        const RunHome made;
        std::filesystem::create_directories(made.Root() + ".kill");
        setenv("VELM_KILLED_RUN_HOME", (made.Root() + ".kill").c_str(), 1);
    }
    const RunHome home(runtest::ContentFolder(), std::getenv("VELM_KILLED_RUN_HOME"));
    runtest::PlantKeptPlayer(home);
    EXPECT_EXIT(
            {
                plat::SetAtomicWriteFaultForTests([]() -> bool {
                    std::fprintf(stderr, "killed while saving\n");
                    _exit(9);
                });
                RunToTheMenuAndClose();
                std::exit(0);
            },
            ::testing::ExitedWithCode(9), "killed while saving");
    for (const auto& [name, bytes] : KeptPlayer())
        EXPECT_EQ(runtest::ReadBytes(home.DataFolder() + "/" + name), bytes) << name;
    // The next start finds the player as they were.
    EXPECT_EQ(RunToTheMenuAndClose(), 0);
    ProfileManager_t profiles;
    ASSERT_TRUE(profiles.Load(home.DataFolder() + "/users.dat"));
    ASSERT_EQ(profiles.GetProfileCount(), 1);
    EXPECT_EQ(profiles.GetProfile(0)->name, "Road");
    EXPECT_TRUE(profiles.GetProfile(0)->damagedFileImage.empty());
    unsetenv("VELM_KILLED_RUN_HOME");
}

}  // namespace
