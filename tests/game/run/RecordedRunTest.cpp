// Recorded runs of the whole game: a scripted player goes down the simple game's main road
// and the adventure's while the game records a demo; the demo, played back headless on the
// virtual clock in a fresh home, makes the same screen switches at the same updates, leaves
// the same player files and ends with exit code 0.
//
// One demo of each road is kept in demos/ with the switches and the player files of the run
// that recorded it, so a later build must still play it the same way. After a change that
// moves a road on purpose (or a new product version), record them again with
//   VELM_RECORD_DEMOS=1 ctest -R test_game_recorded_runs
// and commit the new files. The golden pictures of GoldenScreenTest.cpp are made from the kept
// simple road: make them again after it (VELM_RECORD_GOLDENS=1, see there).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/ui/MessageDialog.h"
#include "platform/MessageBox.h"
#include "tests/game/run/PlayerScripts.h"
#include "tests/game/run/RunSupport.h"

namespace {

using runtest::PlayerRun;
using runtest::RunHome;

struct Outcome {
    int exitCode = -1;
    std::vector<std::string> trace;
    std::map<std::string, std::string> files;
    bool timedOut = false;
    bool finished = false;
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// One run in a fresh home: recorded into `demo` by the scripted player, or played from it (at
// normal speed, or fast-forward to the end from the update that ends loading).
Outcome RunRoad(bool adventure, bool record, const std::string& demo, const runtest::LoadingPace& pace = {},
                bool fastForward = false) {
    const RunHome home;
    runtest::Watchdog watchdog(600, record ? "a recorded road" : "a played road");
    Outcome outcome;
    runtest::ScriptedPlayer player(adventure);
    {
        PlayerRun run;
        run.loadingPace = pace;
        run.afterLoading = [adventure, fastForward](PlayerRun& r) {
            if (adventure)
                runtest::ShortAdventure(r);
            else
                runtest::ShortSimple(r);
            if (fastForward) r.FastForwardToTheEnd();
        };
        run.everyUpdate = runtest::CloseLevelComplete;
        if (record) run.script = [&player](PlayerRun& r) { player(r); };
        outcome.exitCode = run.Run((record ? "-record" : "-play") + std::string(" \"-demofile=") + demo + "\"");
        outcome.trace = run.trace;
        outcome.timedOut = run.timedOut;
    }
    outcome.finished = player.Finished();
    outcome.files = home.PlayerFiles();
    return outcome;
}

std::string FixturePath(const std::string& name) { return runtest::FixtureFolder() + "/" + name; }

// The product version text a demo file was recorded by.
std::string RecordedVersion(const std::string& demo) {
    const std::string bytes = runtest::ReadBytes(demo);
    if (bytes.size() < 14) return std::string();
    const size_t length = static_cast<uint8_t>(bytes[12]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[13])) << 8);
    return bytes.substr(14, length);
}

std::string CurrentVersion() {
    // In a home with the content: the game reads its texts when it is made.
    const RunHome home;
    PlayerRun app;
    return app.GetProductVersion(std::string());
}

// Keeps a recorded run as the road's fixture: the demo, its switches and its player files.
void KeepAsFixture(const std::string& road, const std::string& demo, const Outcome& outcome) {
    std::error_code ignored;
    std::filesystem::remove_all(FixturePath(road), ignored);
    runtest::WriteBytes(FixturePath(road + ".dmo"), runtest::ReadBytes(demo));
    runtest::WriteBytes(FixturePath(road + ".switches"), Joined(outcome.trace));
    for (const auto& [name, bytes] : outcome.files) runtest::WriteBytes(FixturePath(road + "/" + name), bytes);
}

std::map<std::string, std::string> FixtureFiles(const std::string& road) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(FixturePath(road), error))
        files[entry.path().filename().string()] = runtest::ReadBytes(entry.path().string());
    return files;
}

class RecordedRun : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    }
    bool Adventure() const { return std::string(GetParam()) == "adventure"; }
};

// Recorded now and played back now: the game is deterministic under its demo.
TEST_P(RecordedRun, PlaysBackTheSameAsItWasRecorded) {
    const RunHome demoFolder;
    const std::string demo = demoFolder.Root() + "/road.dmo";
    const Outcome recorded = RunRoad(Adventure(), true, demo);
    ASSERT_FALSE(recorded.timedOut);
    ASSERT_TRUE(recorded.finished) << "the scripted player did not reach the exit; switches:\n"
                                   << Joined(recorded.trace);
    ASSERT_EQ(recorded.exitCode, 0);
    ASSERT_TRUE(std::filesystem::exists(demo));
    EXPECT_TRUE(recorded.files.count("users.dat") == 1);
    EXPECT_TRUE(recorded.files.count("scoretable.dat") == 1);

    const Outcome played = RunRoad(Adventure(), false, demo);
    EXPECT_FALSE(played.timedOut);
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.trace, recorded.trace);
    EXPECT_EQ(played.files, recorded.files);

    if (std::getenv("VELM_RECORD_DEMOS") != nullptr) KeepAsFixture(GetParam(), demo, recorded);
}

// The demo kept from an earlier build plays the same way on this one.
TEST_P(RecordedRun, KeptDemoStillPlays) {
    const std::string road = GetParam();
    const std::string demo = FixturePath(road + ".dmo");
    ASSERT_TRUE(std::filesystem::exists(demo)) << demo << " is missing: record it with VELM_RECORD_DEMOS=1";
    const std::string recordedBy = RecordedVersion(demo);
    const std::string current = CurrentVersion();
    ASSERT_EQ(recordedBy, current) << demo << " was recorded by version '" << recordedBy << "' and this build is '"
                                   << current << "': record the demos again with VELM_RECORD_DEMOS=1";

    // At normal speed, and fast-forward from the update that ends loading: that update is the
    // first of a step whose other updates and fractional update the fast-forward runs first, as
    // at normal speed.
    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        const Outcome played = RunRoad(Adventure(), false, demo, {}, fastForward);
        EXPECT_FALSE(played.timedOut);
        EXPECT_EQ(played.exitCode, 0);
        EXPECT_EQ(played.trace, Lines(runtest::ReadBytes(FixturePath(road + ".switches"))));
        EXPECT_EQ(played.files, FixtureFiles(road));
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, RecordedRun, ::testing::Values("simple", "adventure"));

// The simple road recorded on one machine and played on another of another speed.
struct Machines {
    const char* id;
    runtest::LoadingPace recording;
    runtest::LoadingPace playback;
};

// A busy machine loads slowly: its recording ends loading hundreds of updates later, and its
// playback comes to the recorded end of loading before its loading thread has ended. An idle
// one loads at once: its recording ends loading a few updates after the start (at several
// updates in turn, so that one of them falls within a step of several updates, where a held
// update must not move the following fractional updates), and its playback waits for nothing.
const Machines kMachines[] = {
        {"RecordedBusyPlayedIdle", {300, 0}, {}},
        {"RecordedIdleLoadingAtOncePlayedBusy", {0, 0}, {-1, 20}},
        {"RecordedIdleLoadingIn1PlayedBusy", {1, 0}, {-1, 20}},
        {"RecordedIdleLoadingIn2PlayedBusy", {2, 0}, {-1, 20}},
        {"RecordedIdleLoadingIn3PlayedBusy", {3, 0}, {-1, 20}},
};

class RecordedRunSpeeds : public ::testing::TestWithParam<Machines> {};

TEST_P(RecordedRunSpeeds, PlaysBackTheSameOnAMachineOfAnotherSpeed) {
    if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content";
    const RunHome demoFolder;
    const std::string demo = demoFolder.Root() + "/road.dmo";
    const Outcome recorded = RunRoad(false, true, demo, GetParam().recording);
    ASSERT_FALSE(recorded.timedOut);
    ASSERT_TRUE(recorded.finished) << Joined(recorded.trace);
    ASSERT_EQ(recorded.exitCode, 0);

    const Outcome played = RunRoad(false, false, demo, GetParam().playback);
    EXPECT_FALSE(played.timedOut);
    EXPECT_EQ(played.exitCode, 0);
    EXPECT_EQ(played.trace, recorded.trace);
    EXPECT_EQ(played.files, recorded.files);
}

void PrintTo(const Machines& machines, std::ostream* out) { *out << machines.id; }

std::string MachinesName(const ::testing::TestParamInfo<Machines>& machines) { return machines.param.id; }

INSTANTIATE_TEST_SUITE_P(Machines, RecordedRunSpeeds, ::testing::ValuesIn(kMachines), MachinesName);

// Over the kept player's menu: Exit, the box's Cancel clicked; Exit again, its Ok clicked,
// and the game ends. Each click waits for the box to rest.
class ExitBoxScript {
public:
    void operator()(PlayerRun& run) {
        if (!run.GetDeferredMessages().empty() || run.GetUpdateCount() < mNextAction || mStep >= 4) return;
        auto* box = dynamic_cast<Velm::FlyWidget_t*>(run.GetDialog(Velm::GameApp::kMessageBoxDialogId));
        const bool boxStep = mStep % 2 == 1;
        if (boxStep != (box != nullptr)) return;
        if (box != nullptr) {
            if (box->flyState != Velm::FlyWidget_t::kResting) return;
            const int button = mStep == 1 ? Velm::MessageDialog::kCancelled : Velm::MessageDialog::kConfirmed;
            if (!run.Click(runtest::FindButton(box, button))) return;
        } else {
            if (!run.Shown(Velm::GameScreenId::MainMenu)) return;
            if (!run.Click(runtest::FindButton(run.GetScreen(Velm::GameScreenId::MainMenu), Velm::MainScreen::kExit)))
                return;
        }
        ++mStep;
        mNextAction = run.GetUpdateCount() + 20;
    }
    bool Finished() const { return mStep == 4; }

private:
    int mStep = 0;
    int mNextAction = 0;
};

// The run over the exit box, recorded into `demo` or played from it (fast-forward to the end
// when asked): its switches, with the updates at which the box came and went.
Outcome RunExitBoxes(bool record, bool fastForward, const std::string& demo) {
    const RunHome home;
    runtest::PlantKeptPlayer(home);
    runtest::Watchdog watchdog(600, record ? "a recorded exit box" : "a played exit box");
    Outcome outcome;
    ExitBoxScript player;
    {
        PlayerRun run;
        bool boxUp = false;
        run.everyUpdate = [&boxUp](PlayerRun& r) {
            const bool up = r.GetDialog(Velm::GameApp::kMessageBoxDialogId) != nullptr;
            if (up != boxUp) r.trace.push_back(std::to_string(r.GetUpdateCount()) + (up ? ": box" : ": no box"));
            boxUp = up;
        };
        run.afterLoading = [fastForward](PlayerRun& r) {
            if (fastForward) r.FastForwardToTheEnd();
        };
        if (record) run.script = [&player](PlayerRun& r) { player(r); };
        outcome.exitCode = run.Run((record ? "-record" : "-play") + std::string(" \"-demofile=") + demo + "\"");
        outcome.trace = run.trace;
        outcome.trace.push_back("ended at " + std::to_string(run.GetUpdateCount()));
        outcome.timedOut = run.timedOut;
    }
    outcome.finished = player.Finished();
    return outcome;
}

// A message box closed by a click, played fast-forward: the box goes at the update of the
// click, as at normal speed, and the rest of the recording plays on to its end.
TEST(RecordedRunFastForward, ABoxClosedByAClickPlaysOnToTheEndOfTheRecording) {
    if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content";
    const RunHome demoFolder;
    const std::string demo = demoFolder.Root() + "/boxes.dmo";
    const Outcome recorded = RunExitBoxes(true, false, demo);
    ASSERT_FALSE(recorded.timedOut);
    ASSERT_TRUE(recorded.finished) << Joined(recorded.trace);
    ASSERT_EQ(recorded.exitCode, 0);
    ASSERT_EQ(std::count_if(recorded.trace.begin(), recorded.trace.end(),
                            [](const std::string& line) { return line.find(": box") != std::string::npos; }),
              2)
            << Joined(recorded.trace);

    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        const Outcome played = RunExitBoxes(false, fastForward, demo);
        EXPECT_FALSE(played.timedOut);
        EXPECT_EQ(played.exitCode, 0);
        EXPECT_EQ(played.trace, recorded.trace);
    }
}

// A demo damaged after it was written, played: the run ends with "Invalid demo file." where
// the demo cannot be played on, with exit code 1 as for a demo refused at start, and the
// player files are left as they were.
class DamagedDemo : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content";
        plat::SetMessageBoxHandlerForTests([this](const std::string& text, const std::string&, unsigned) {
            mBoxes.push_back(text);
            return 1;
        });
    }
    void TearDown() override { plat::SetMessageBoxHandlerForTests(nullptr); }

    // The longest a damaged demo's run may take in real time (loading the content included);
    // only a run that does not end takes that long.
    static constexpr std::chrono::seconds kRunBound{60};

    // A played run that gives up once its real-time bound has passed: a damaged demo that
    // holds the run still, or a stopped run that goes on, fails the test at the bound with a
    // message, instead of hanging until the watchdog.
    class BoundedRun : public PlayerRun {
    public:
        bool ProcessFrame(bool allowSleep) override {
            if (!ranOut && std::chrono::steady_clock::now() > mGiveUp && !IsShutdown()) {
                ranOut = true;
                Shutdown();
            }
            return PlayerRun::ProcessFrame(allowSleep);
        }
        bool ranOut = false;

    private:
        std::chrono::steady_clock::time_point mGiveUp = std::chrono::steady_clock::now() + kRunBound;
    };

    // Plays `bytes` as a demo; the run must end by itself within its bound (the watchdog is
    // left for a hang outside the loop).
    void PlayToItsEnd(const std::string& bytes) {
        const RunHome home;
        const std::string demo = home.Root() + "/damaged.dmo";
        runtest::WriteBytes(demo, bytes);
        runtest::Watchdog watchdog(300, "a damaged demo");
        BoundedRun run;
        run.afterLoading = runtest::ShortSimple;
        mExitCode = run.Run("-play \"-demofile=" + demo + "\"");
        mUpdates = run.GetUpdateCount();
        mTimedOut = run.timedOut;
        mRanOut = run.ranOut;
    }

    // What the played run was waited for, and where it was when it was given up.
    std::string Waited() const {
        return "waited " + std::to_string(kRunBound.count()) +
               " s for the played run to stop with \"Invalid demo file.\" and end; it was at update " +
               std::to_string(mUpdates) + ", with the messages " + ::testing::PrintToString(mBoxes);
    }

    // The run stopped and ended by itself, in time.
    void ExpectEndedWithTheMessage() {
        EXPECT_FALSE(mRanOut) << Waited();
        EXPECT_FALSE(mTimedOut) << "the played run went on for 10 minutes of game time after loading";
        EXPECT_EQ(mBoxes, std::vector<std::string>{"Invalid demo file."});
        EXPECT_EQ(mExitCode, 1);
    }

    std::vector<std::string> mBoxes;
    int mUpdates = 0;
    int mExitCode = -1;
    bool mTimedOut = false;
    bool mRanOut = false;
};

// The kept simple road cut short in the logos: its stream ends long before the recorded run did.
TEST_F(DamagedDemo, ACutDemoEndsTheRunWithTheMessage) {
    const std::string kept = runtest::ReadBytes(FixturePath("simple.dmo"));
    ASSERT_GT(kept.size(), 200u);
    PlayToItsEnd(kept.substr(0, 130));
    ExpectEndedWithTheMessage();
    EXPECT_LT(mUpdates, 400);
}

// A recording whose loading ends at the update after it began; one flipped bit in an update
// number (a filler's gap of 15 updates read as 7) puts its end of loading before the loading
// began, where the played run would wait for ever.
TEST_F(DamagedDemo, AFlippedUpdateNumberEndsTheRunWithTheMessage) {
    // Records, noting where in the stream the fillers before the end of loading begin.
    class Recorder : public PlayerRun {
    public:
        void LoadingThreadCompleted() override {
            fillersBit = mDemoBuffer.GetDataSizeBits();
            gap = mUpdateCnt - mDemoNextUpdate;
            PlayerRun::LoadingThreadCompleted();
        }
        int fillersBit = 0;
        int gap = 0;
    };
    const RunHome folder;
    const std::string demo = folder.Root() + "/road.dmo";
    int fillersBit = 0;
    int gap = 0;
    {
        const RunHome home;
        runtest::Watchdog watchdog(300, "a recorded start");
        Recorder recorder;  // writes the demo when it goes
        recorder.loadingPace.takesUpdates = 0;
        bool closed = false;
        recorder.script = [&closed](PlayerRun& r) {
            if (closed || !r.Shown(Velm::GameScreenId::MainMenu)) return;
            closed = true;
            plat::SynthesizeWindowEvent(*r.GetMainWindow(), plat::SyntheticWindowEvent::Close);
        };
        ASSERT_EQ(recorder.Run("-record \"-demofile=" + demo + "\""), 0);
        fillersBit = recorder.fillersBit;
        gap = recorder.gap;
    }
    ASSERT_GT(gap, 15) << "the end of loading follows the start of the run closely";
    std::string bytes = runtest::ReadBytes(demo);
    ASSERT_GT(bytes.size() * 8, 29 * 8 + static_cast<size_t>(fillersBit) + 10u * static_cast<size_t>(gap / 15));
    // The stream follows the header: magic, version, seed, version text, marker block, count.
    const size_t textLength =
            static_cast<uint8_t>(bytes[12]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[13])) << 8);
    const size_t stream = 14 + textLength + 4 + 4 + 4;
    // Each filler: a gap of 15 in four bits, a 0 bit and the id 31 in five bits.
    const int lastFiller = fillersBit + 10 * ((gap - 1) / 15 - 1);
    const int flipped = lastFiller + 3;
    bytes[stream + static_cast<size_t>(flipped / 8)] ^= static_cast<char>(1 << (flipped % 8));

    PlayToItsEnd(bytes);
    ExpectEndedWithTheMessage();
}

// A demo from a build of another version is refused with the reader's message naming the
// version it was made for, and the program ends with exit code 1.
TEST(RecordedRunVersion, ADemoOfAnotherVersionEndsWithAClearMessage) {
    if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content";
    const std::string kept = runtest::ReadBytes(FixturePath("simple.dmo"));
    ASSERT_GT(kept.size(), 14u);
    const RunHome folder;
    const std::string demo = folder.Root() + "/old.dmo";
    // The header of the kept demo with the version text "0.9" in place of its own.
    const size_t length = static_cast<uint8_t>(kept[12]) | (static_cast<size_t>(static_cast<uint8_t>(kept[13])) << 8);
    runtest::WriteBytes(demo, kept.substr(0, 12) + std::string("\x03\x00", 2) + "0.9" + kept.substr(14 + length));
    EXPECT_EXIT(
            {
                plat::SetMessageBoxHandlerForTests([](const std::string& text, const std::string&, unsigned) {
                    std::fprintf(stderr, "%s\n", text.c_str());
                    return 1;
                });
                PlayerRun run;
                run.Run("-play \"-demofile=" + demo + "\"");
                std::exit(0);
            },
            ::testing::ExitedWithCode(1), "This demo file appears to be for '0.9'");
}

}  // namespace
