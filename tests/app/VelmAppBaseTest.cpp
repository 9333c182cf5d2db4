/*
 * Exercises Velm::VelmAppBase through TraceApp, a subclass that records each framework hook it
 * overrides, in call order, into a mutex-guarded list, while the base class still does its own
 * work for the hooks it forwards. Each test gets a fresh temporary folder, a virtual clock
 * installed for the test's lifetime, a settings file in that folder, and a message-box handler
 * that collects "caption: text" instead of showing anything. Most tests turn off the automatic
 * loading thread and drive the loop by hand, calling UpdateApp, UpdateAppStep or ProcessFrame, so
 * that virtual time and update counts can be checked exactly. The checks cover start-up and
 * shutdown order, pacing, stall catch-up, vsync detection, demo dialogs, cross-thread shutdown,
 * loading progress, deferred deletion, dialogs, muting, the command line, string and property
 * tables and the settings store.
 */
#include "app/VelmAppBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ButtonBox.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "resources/sound/MusicInterface.h"
#include "tests/platform/TempDir.h"
#include "widgets/Dialog.h"
#include "widgets/Widget.h"
#include "widgets/WidgetFlags.h"
#include "widgets/WidgetManager.h"

namespace {

namespace fs = std::filesystem;

// Tells apart the names made by test processes running side by side.
unsigned ProcessTag() {
    // Chosen once per process, so every name made in one run shares the tag while a second test
    // process on the same machine almost surely gets another.
    static const unsigned tag = std::random_device()();
    return tag;
}

std::string UniqueProduct() {
    // Each call makes a new name, the first "VelmAppTest<tag>_1" and the next "_2", so two apps in
    // one test never share a product name or registry key.
    static int counter = 0;
    return "VelmAppTest" + std::to_string(ProcessTag()) + "_" + std::to_string(++counter);
}

// An application that records what the framework calls, in order, and runs
// on a virtual clock with its own settings store.
class TraceApp : public Velm::VelmAppBase {
public:
    // The product name must be set before mRegKey is built from it; the store is the fixture's,
    // which outlives every app a test makes.
    explicit TraceApp(plat::Settings* settings) {
        mProductName = UniqueProduct();
        SetSettingsStore(settings);
        mRegKey = "VelmTest\\" + mProductName;
    }
    // Trace runs here during destruction; the first test copies mTrace before the app's scope
    // ends, so this entry never reaches its comparison.
    ~TraceApp() override { Trace("~TraceApp"); }

    // The lock is needed because LoadingThreadProc traces from the loading thread while the main
    // thread traces the other hooks.
    void Trace(const std::string& what) {
        std::lock_guard<std::mutex> lock(mTraceMutex);
        mTrace.push_back(what);
    }

    void PreInitHook() override { Trace("PreInitHook"); }
    void ReadFromRegistry() override {
        Trace("ReadFromRegistry");
        VelmAppBase::ReadFromRegistry();
    }
    void ReadCommandLine() override {
        Trace("ReadCommandLine");
        VelmAppBase::ReadCommandLine();
    }
    bool ChangeDirHook(const std::string&) override {
        Trace("ChangeDirHook");
        return true;  // tests never change the process's folder
    }
    void PreDisplayHook() override { Trace("PreDisplayHook"); }
    void MakeWindow() override { Trace("MakeWindow"); }
    Velm::MusicInterface* CreateMusicInterface(void* window) override {
        Trace("CreateMusicInterface");
        return VelmAppBase::CreateMusicInterface(window);
    }
    void InitHook() override { Trace("InitHook"); }
    void ShowMainWindow() override { Trace("ShowMainWindow"); }
    void HideMainWindow() override { Trace("HideMainWindow"); }
    void LoadingThreadProc() override { Trace("LoadingThreadProc"); }
    void LoadingThreadCompleted() override { Trace("LoadingThreadCompleted"); }
    void ShutdownHook() override { Trace("ShutdownHook"); }
    void PreTerminate() override { Trace("PreTerminate"); }
    void WriteToRegistry() override {
        Trace("WriteToRegistry");
        VelmAppBase::WriteToRegistry();
    }
    // Keeps every report as (ok, error text), so the failed-write test can count them and read the
    // reason.
    void SettingsWritten(bool ok, const std::string& error) override { mWrites.emplace_back(ok, error); }
    void UpdateFrames() override {
        // The base runs first so the update count already includes this update when the stop
        // conditions look at it.
        VelmAppBase::UpdateFrames();
        // Waiting for progress 1.0 makes a run stopped by count still reach LoadingThreadCompleted
        // before ShutdownHook; a zero limit turns this stop off.
        if (mStopAtUpdate > 0 && mUpdateCnt >= mStopAtUpdate && GetLoadingThreadProgress() == 1.0) Shutdown();
        // Stops by virtual time instead, for the pacing tests; zero turns it off.
        if (mStopAtMs > 0 && plat::NowMs() >= mStopAtMs) Shutdown();
    }

    std::mutex mTraceMutex;
    std::vector<std::string> mTrace;
    std::vector<std::pair<bool, std::string>> mWrites;
    int mStopAtUpdate = 0;
    uint64_t mStopAtMs = 0;
};

class AppTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so mDir exists before mSettings takes a path inside
    // it and mClock exists before mScope is given it.
    AppTest() : mClock(1000), mScope(mClock), mSettings(mDir.Path("registry.txt")) {
        plat::SetMessageBoxHandlerForTests([this](const std::string& text, const std::string& caption, unsigned) {
            mBoxes.push_back(caption + ": " + text);
            return 1;
        });
    }
    // The handler captures this, so it is removed before the fixture that owns mBoxes goes away.
    ~AppTest() override { plat::SetMessageBoxHandlerForTests(nullptr); }

    velmtest::TempDir mDir;
    plat::VirtualClock mClock;
    plat::ScopedClock mScope;
    plat::Settings mSettings;
    std::vector<std::string> mBoxes;
};

TEST_F(AppTest, RunFollowsTheStartUpAndShutdownOrder) {
    std::vector<std::string> trace;
    {
        TraceApp app(&mSettings);
        app.mStopAtUpdate = 5;
        // Collects the debug output of the whole run, where the run's statistics and the loading
        // time are written.
        plat::CapturedDebugOutput log;
        app.Init();
        app.Start();
        trace = app.mTrace;
        EXPECT_NE(log.Text().find("Update Count  = "), std::string::npos);
        EXPECT_NE(log.Text().find("Resource Loading Time: "), std::string::npos);
        app.mTrace.clear();
    }
    // The loading thread's own work runs beside the main loop, at any point
    // after Start began it; its completion is handled on the main thread.
    const auto loading = std::find(trace.begin(), trace.end(), "LoadingThreadProc");
    ASSERT_NE(loading, trace.end());
    // Where LoadingThreadProc lands depends on thread timing, so its one entry is taken out before
    // the fixed order is compared.
    trace.erase(loading);
    const std::vector<std::string> expected = {
            "PreInitHook",  "ReadFromRegistry",     "ReadCommandLine", "ChangeDirHook",  "PreDisplayHook",
            "MakeWindow",   "CreateMusicInterface", "InitHook",        "ShowMainWindow", "LoadingThreadCompleted",
            "ShutdownHook", "HideMainWindow",       "WriteToRegistry", "PreTerminate",   "WriteToRegistry",
    };
    // WriteToRegistry is expected twice: once after HideMainWindow and once more after
    // PreTerminate.
    EXPECT_EQ(trace, expected);
}

TEST_F(AppTest, InitOnAShutDownObjectDoesNothing) {
    TraceApp app(&mSettings);
    // Shutting down before Init makes both Init and Start return without calling a single hook and
    // leaves mInitialized false.
    app.Shutdown();
    app.mTrace.clear();
    app.Init();
    app.Start();
    EXPECT_TRUE(app.mTrace.empty());
    EXPECT_FALSE(app.mInitialized);
}

// An update every 10 ms of game time, game time running at mSpeedFactor times the clock: speed 2
// gives a 5 ms period, so one clock second holds about 200 updates.
TEST_F(AppTest, PacingGivesOneHundredUpdatesPerSecond) {
    struct Case {
        const char* why;
        double speed;
        int minUpdates;
        int maxUpdates;
    };
    const Case cases[] = {
            {"normal speed", 1.0, 99, 101},
            {"double speed", 2.0, 198, 201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TraceApp app(&mSettings);
        app.mAutoStartLoadingThread = false;
        app.mSpeedFactor = c.speed;
        app.Init();
        const uint64_t start = plat::NowMs();
        // The second is measured from after Init, so only the loop's own time counts.
        app.mStopAtMs = start + 1000;
        app.Start();
        EXPECT_GE(app.GetUpdateCount(), c.minUpdates);
        EXPECT_LE(app.GetUpdateCount(), c.maxUpdates);
    }
}

// The run statistics' frame rate is the frames shown per second of the run (as the frame-rate
// overlay counts them), however little of the run the drawing itself took.
TEST_F(AppTest, StatisticsCountFramesShownPerSecond) {
    class MovingWidget : public Velm::Widget {
    public:
        // Asking for an update and a redraw on every update gives each update a frame to show.
        MovingWidget() { mWidgetFlagsMod.addFlags |= Velm::WIDGETFLAGS_UPDATE | Velm::WIDGETFLAGS_MARK_DIRTY; }
    };
    MovingWidget widget;
    std::string log;
    {
        TraceApp app(&mSettings);
        app.mAutoStartLoadingThread = false;
        app.Init();
        widget.Resize(0, 0, 10, 10);
        // The widget is declared outside the app's block and outlives it, so it is removed before
        // the app and its widget manager are destroyed.
        app.GetWidgetManager()->AddWidget(&widget);
        app.mStopAtMs = plat::NowMs() + 2000;
        plat::CapturedDebugOutput captured;
        app.Start();
        log = captured.Text();
        app.GetWidgetManager()->RemoveWidget(&widget);
    }
    const size_t at = log.find("Avg FPS       = ");
    ASSERT_NE(at, std::string::npos) << log;
    // Adding 16 skips the label, so atoi starts at the number.
    const int fps = std::atoi(log.c_str() + at + 16);
    // Two seconds at 100 frames a second should average about 100, whatever the drawing cost.
    EXPECT_GE(fps, 98) << log;
    EXPECT_LE(fps, 101) << log;
}

// A period of fractional milliseconds leaves the next update less than a millisecond away at
// times: the loop sleeps a millisecond then, or the virtual clock (which moves only while the
// loop sleeps) would stand still for ever. The time slept beyond the period is not lost.
TEST_F(AppTest, NextUpdateUnderAMillisecondAwayIsSleptFor) {
    // Both give fractional periods: 10 / 1.5 is about 6.67 ms and 10 / 3 about 3.33 ms, so 150 and
    // 300 updates are expected in one clock second.
    const double speeds[] = {1.5, 3.0};
    for (double speed : speeds) {
        SCOPED_TRACE(speed);
        TraceApp app(&mSettings);
        app.mAutoStartLoadingThread = false;
        app.mSpeedFactor = speed;
        app.Init();
        const uint64_t start = plat::NowMs();
        // The step bound ends the loop should the clock ever stop moving, so a stuck loop fails
        // the check below instead of hanging.
        for (int step = 0; step < 100000 && plat::NowMs() < start + 1000; ++step) app.UpdateAppStep(nullptr);
        EXPECT_GE(plat::NowMs(), start + 1000);
        const int expected = static_cast<int>(100 * speed);
        EXPECT_GE(app.GetUpdateCount(), expected - 2);
        EXPECT_LE(app.GetUpdateCount(), expected + 1);
    }
}

// Drives the loop step by step and stalls the clock once, to see the catch-up.
TEST_F(AppTest, StallCatchUpIsCappedAt200Ms) {
    TraceApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    // Fifty steps settle the loop into its normal rhythm before the stall.
    for (int i = 0; i < 50; ++i) app.UpdateApp();
    const int before = app.GetUpdateCount();
    mClock.Advance(1000);  // the program froze for a second
    const uint64_t after = plat::NowMs();
    while (plat::NowMs() == after) app.UpdateAppStep(nullptr);
    // Only the capped 200 ms of game time may be caught up.
    EXPECT_LE(app.GetUpdateCount() - before, 21);
    // 200 ms at 10 ms an update is 20 updates, with one either way for rounding at the edges.
    EXPECT_GE(app.GetUpdateCount() - before, 19);
}

TEST_F(AppTest, NoUpdatesAtSpeedZeroOrPaused) {
    struct Case {
        const char* why;
        double speed;
        bool paused;
    };
    const Case cases[] = {{"speed 0", 0.0, false}, {"paused", 1.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TraceApp app(&mSettings);
        app.mAutoStartLoadingThread = false;
        app.Init();
        app.mSpeedFactor = c.speed;
        app.mPaused = c.paused;
        const uint64_t before = plat::NowMs();
        for (int i = 0; i < 100; ++i) {
            app.UpdateAppStep(nullptr);
            // Only this call moves the clock, 5 ms a step, so 100 steps give exactly 500 ms if the
            // loop never slept.
            mClock.Advance(5);
        }
        EXPECT_EQ(app.GetUpdateCount(), 0);
        EXPECT_EQ(app.mSleepCount, 0);
        EXPECT_EQ(plat::NowMs() - before, 500u);
        // The loop keeps coming back to pumping input, so a key can resume play.
        app.mLoopState = 1;
        app.UpdateAppStep(nullptr);
        EXPECT_EQ(app.mLoopState, 3);
    }
}

TEST_F(AppTest, ProcessFrameRefusesToSleepWhenAsked) {
    TraceApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    // With nothing waiting to draw, the only work left for the frame is the next update.
    app.mHasPendingDraw = false;
    app.mLoopState = 0;
    app.ProcessFrame(true);
    // Nothing to draw and a whole period to wait.
    app.mHasPendingDraw = false;
    app.mUpdateFTimeAcc = 0;
    // Resetting the accumulator and the last check to now places the next update a whole period
    // away.
    app.mLastTimeCheck = static_cast<uint32_t>(plat::NowMs());
    EXPECT_FALSE(app.ProcessFrame(false));
    // With the same state, the call is expected to return false when its argument is false and
    // true when it is true.
    EXPECT_TRUE(app.ProcessFrame(true));
}

// An application whose updates are held back (as during a finished demo)
// still pumps, draws when asked and sleeps: the loop neither spins nor hangs.
TEST_F(AppTest, HeldUpdateStillPumpsAndSleeps) {
    class HeldApp : public TraceApp {
    public:
        using TraceApp::TraceApp;
        // Every update is held back, so the update count stays at 0 whatever the clock does.
        bool DoUpdateFrames() override { return false; }
        void PumpWindowMessages() override { ++mPumps; }
        int mPumps = 0;
    };
    HeldApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    const uint64_t start = plat::NowMs();
    for (int i = 0; i < 300; ++i) app.UpdateAppStep(nullptr);
    EXPECT_GT(app.mPumps, 50);
    EXPECT_GT(app.mSleepCount, 50);
    // More than half a second passed in 300 steps, which only sleeping can do, since nothing else
    // moves the clock.
    EXPECT_GT(plat::NowMs() - start, 500u);
    EXPECT_EQ(app.GetUpdateCount(), 0);
}

TEST_F(AppTest, VSyncBrokenAfterThreeShortSeconds) {
    // Presents that return at once: every draw shows something and takes no
    // time, so a second of game time passes in far less than 800 ms.
    class InstantPresentApp : public TraceApp {
    public:
        using TraceApp::TraceApp;
        bool DrawFrame() override {
            mLastDrawWasEmpty = false;
            mHasPendingDraw = false;
            return true;
        }
    };
    InstantPresentApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.mVSyncUpdates = true;
    app.mIsPhysWindowed = false;
    app.mRefreshRate = 100;
    app.Init();
    // One draw first, so the first step already finds a drawn frame and nothing pending.
    app.DrawFrame();
    for (int i = 0; i < 5000 && !app.mVSyncBroken; ++i) {
        app.UpdateAppStep(nullptr);
        // One millisecond per eight steps keeps the clock far slower than the updates it lets
        // through.
        if (i % 8 == 0) mClock.Advance(1);
    }
    EXPECT_TRUE(app.mVSyncBroken);
    // At least three seconds of game time, 300 updates at 100 a second, passed before the loop
    // gave up on vsync.
    EXPECT_GE(app.GetUpdateCount(), 300);
}

TEST_F(AppTest, PlaybackWindowsOpenFromTheLoopAndHoldTheDemo) {
    TraceApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    // The key only asks; the window opens at the loop's next step.
    EXPECT_TRUE(app.HandleDemoPlaybackKey('J'));
    // The key is accepted and only records which window to open next.
    EXPECT_EQ(app.mPendingDemoDialog, 'J');
    std::vector<std::string> asked;
    plat::SetButtonBoxHandlerForTests(
            [&](const std::string&, const std::string& caption, const std::vector<std::string>&) {
                asked.push_back(caption);
                // While the window is open the demo stands still.
                EXPECT_TRUE(app.mDemoDialogOpen);
                EXPECT_FALSE(app.DoUpdateFrames());
                return 1;
            });
    app.mLoopState = 0;
    app.UpdateAppStep(nullptr);
    // The handler captures locals, so it is cleared before they go out of scope.
    plat::SetButtonBoxHandlerForTests(nullptr);
    EXPECT_EQ(asked, std::vector<std::string>{"Jump To Time"});
    // After the step the pending request is cleared and the window closed again, so the demo can
    // move on.
    EXPECT_EQ(app.mPendingDemoDialog, 0);
    EXPECT_FALSE(app.mDemoDialogOpen);
}

TEST_F(AppTest, ShutdownFromAnotherThreadIsActedOnByTheMainThread) {
    TraceApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    app.UpdateApp();
    std::thread other([&app] { app.Shutdown(); });
    other.join();
    // Asking from another thread only marks the request: nothing is hidden or shut down until the
    // main thread's next frame.
    EXPECT_FALSE(app.IsShutdown());
    EXPECT_TRUE(std::find(app.mTrace.begin(), app.mTrace.end(), "HideMainWindow") == app.mTrace.end());
    app.ProcessFrame(true);
    EXPECT_TRUE(app.IsShutdown());
    EXPECT_TRUE(std::find(app.mTrace.begin(), app.mTrace.end(), "HideMainWindow") != app.mTrace.end());
}

TEST_F(AppTest, LoadingProgressRunsFromZeroToExactlyOne) {
    class LoadingApp : public TraceApp {
    public:
        using TraceApp::TraceApp;
        void LoadingThreadProc() override {
            // Ten tasks with four done gives progress 4 / 10 = 0.4 while the thread waits for
            // mRelease.
            mNumLoadingThreadTasks = 10;
            mCompletedLoadingThreadTasks = 4;
            while (!mRelease.load()) std::this_thread::yield();
        }
        std::atomic<bool> mRelease{false};
    };
    LoadingApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    EXPECT_EQ(app.GetLoadingThreadProgress(), 0.0);
    app.StartLoadingThread();
    app.StartLoadingThread();  // a second start does nothing
    while (app.mCompletedLoadingThreadTasks.load() != 4) std::this_thread::yield();
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.4);
    app.mRelease = true;
    while (!app.mLoadingThreadCompleted.load()) std::this_thread::yield();
    EXPECT_DOUBLE_EQ(app.GetLoadingThreadProgress(), 0.4);  // not handled yet
    // The main thread's next update handles the completion and only then makes the progress
    // exactly 1.0.
    EXPECT_TRUE(app.DoUpdateFrames());
    EXPECT_EQ(app.GetLoadingThreadProgress(), 1.0);
}

class CountedWidget : public Velm::Widget {
public:
    // Counts destructions through a counter the test owns, which must outlive the widget.
    explicit CountedWidget(int* deletions) : mDeletions(deletions) {}
    ~CountedWidget() override { ++*mDeletions; }
    int* mDeletions;
};

TEST_F(AppTest, SafeDeletionWaitsForTheQueuingLoopLevel) {
    TraceApp app(&mSettings);
    int deletions = 0;
    // One widget queued by an outer loop step (depth 1), one by a step of a
    // nested modal loop (depth 2).
    app.mUpdateAppDepth = 1;
    // Depth is set by hand to stand for the loop level that queues each widget.
    app.SafeDeleteWidget(new CountedWidget(&deletions));
    app.mUpdateAppDepth = 2;
    app.SafeDeleteWidget(new CountedWidget(&deletions));
    app.ProcessSafeDeleteList();  // a nested step ends: only its own entry goes
    EXPECT_EQ(deletions, 1);
    app.mUpdateAppDepth = 1;
    app.ProcessSafeDeleteList();
    EXPECT_EQ(deletions, 2);
    // Restored to 0 before the app is destroyed, as no loop step is really running.
    app.mUpdateAppDepth = 0;
}

class CountedDialog : public Velm::Dialog {
public:
    CountedDialog(int id, int* deletions)
            : Velm::Dialog(nullptr, nullptr, id, true, "Header", "Lines", "", BUTTONS_YES_NO), mDeletions(deletions) {}
    ~CountedDialog() override { ++*mDeletions; }
    int* mDeletions;
};

TEST_F(AppTest, DialogRegistry) {
    TraceApp app(&mSettings);
    app.mWidth = 1024;
    app.mHeight = 768;
    int deletions = 0;
    CountedDialog* first = new CountedDialog(7, &deletions);
    app.AddDialog(first);
    // Half the app's 1024 width is 512, and centring it gives x = (1024 - 512) / 2 = 256.
    EXPECT_EQ(first->mWidth, 512);
    EXPECT_EQ(first->mX, 256);
    EXPECT_EQ(first->mY, 153);
    EXPECT_EQ(app.GetDialog(7), first);
    EXPECT_EQ(app.GetDialogCount(), 1);

    // A dialog under an id in use replaces the previous one, which is
    // deleted once the loop step ends.
    CountedDialog* second = new CountedDialog(7, &deletions);
    app.AddDialog(second);
    EXPECT_EQ(app.GetDialog(7), second);
    // The replaced dialog's result is reset, and its deletion is left to the list processed below.
    EXPECT_EQ(first->mResult, 0);  // a loop waiting for its answer ends
    EXPECT_EQ(deletions, 0);
    app.ProcessSafeDeleteList();
    EXPECT_EQ(deletions, 1);

    // An id with no dialog is refused and changes nothing.
    EXPECT_FALSE(app.KillDialog(99));
    EXPECT_EQ(app.GetDialog(99), nullptr);
    EXPECT_TRUE(app.KillDialog(7));
    EXPECT_EQ(app.GetDialogCount(), 0);
    app.ProcessSafeDeleteList();
    EXPECT_EQ(deletions, 2);
}

TEST_F(AppTest, StockDialogButtonsBecomeApplicationButtons) {
    class ButtonApp : public TraceApp {
    public:
        using TraceApp::ButtonPress;
        using TraceApp::TraceApp;
        void ButtonPress(int id) override { Trace("press " + std::to_string(id)); }
        void ButtonDepress(int id) override { Trace("depress " + std::to_string(id)); }
    };
    ButtonApp app(&mSettings);
    app.DialogButtonPress(5, 1000);
    app.DialogButtonDepress(5, 1001);
    app.DialogButtonDepress(5, 1002);
    // A press of button 1000 arrives as 2000 plus the dialog id, a release of 1001 as 3000 plus
    // the id, and 1002 reaches neither.
    const std::vector<std::string> expected = {"press 2005", "depress 3005"};
    EXPECT_EQ(app.mTrace, expected);
}

TEST_F(AppTest, MuteCounts) {
    TraceApp app(&mSettings);
    app.mAutoStartLoadingThread = false;
    app.Init();
    app.Mute(true);
    app.Mute(true);
    app.Unmute(true);
    // Muting is counted: two mutes need two unmutes before sound comes back.
    EXPECT_TRUE(app.IsMuted());
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
    app.Unmute(false);  // nothing to undo: counts stay at 0
    EXPECT_FALSE(app.IsMuted());
    app.Mute(true);
    app.SetMusicVolume(0.3);
    // The volume set while muted reads back as set, not as zero.
    EXPECT_DOUBLE_EQ(app.GetMusicVolume(), 0.3);
    app.Unmute(true);
    EXPECT_FALSE(app.IsMuted());
}

TEST_F(AppTest, CommandLineRows) {
    class CmdApp : public TraceApp {
    public:
        using TraceApp::TraceApp;
        void HandleCmdLineParam(const std::string& name, const std::string& value) override {
            mParams.push_back(name + "|" + value);
        }
        std::vector<std::string> mParams;
    };
    struct Case {
        const char* line;
        std::vector<std::string> params;
    };
    const Case cases[] = {
            {"\"C:\\Games\\game.exe\"", {}},
            {"\"C:\\Games\\game.exe\" -play", {"-play|"}},
            {"game -demofile=\"my demo.dmo\" -record", {"-demofile|my demo.dmo", "-record|"}},
            {"game -recnum=3", {"-recnum|3"}},
            {"game", {}},
            {"game  -screensaver", {"-screensaver|"}},
            {"game -a=b=c", {"-a|bc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CmdApp app(&mSettings);
        app.mCommandLine = c.line;
        app.ReadCommandLine();
        EXPECT_EQ(app.mParams, c.params);
        EXPECT_TRUE(app.mCmdLineParsed);
    }
}

TEST_F(AppTest, CommandLineOptionsTakeEffect) {
    TraceApp app(&mSettings);
    app.HandleCmdLineParam("-screensaver", "");
    EXPECT_TRUE(app.mIsScreenSaver);
    app.HandleCmdLineParam("-changedir", "/tmp/somewhere");
    EXPECT_EQ(app.mChangeDirTo, "/tmp/somewhere");
    app.HandleCmdLineParam("-record", "");
    EXPECT_TRUE(app.mRecordingDemo);
    app.HandleCmdLineParam("-play", "");
    EXPECT_TRUE(app.mPlayingDemo);
    // -play after -record turns recording off.
    EXPECT_FALSE(app.mRecordingDemo);
    app.HandleCmdLineParam("-demofile", "/abs/x.dmo");
    EXPECT_EQ(app.mDemoFileName, "/abs/x.dmo");
}

TEST_F(AppTest, UnknownOptionIsFatal) {
    // The body runs in a child process, and the handler writes the message to stderr, where the
    // exit matcher looks for it.
    EXPECT_EXIT(
            {
                plat::SetMessageBoxHandlerForTests([](const std::string& text, const std::string&, unsigned) {
                    std::fprintf(stderr, "%s\n", text.c_str());
                    return 1;
                });
                TraceApp app(&mSettings);
                app.HandleCmdLineParam("-Play", "");
            },
            ::testing::ExitedWithCode(1), "Invalid command line parameter: -Play");
}

TEST_F(AppTest, StringTable) {
    TraceApp app(&mSettings);
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK"), "OK");
    // An unknown name reads as empty, or as the default given.
    EXPECT_EQ(app.GetString("NOPE"), "");
    EXPECT_EQ(app.GetStringWithDefault("NOPE", "fallback"), "fallback");
    app.SetString("X", L"first");
    app.SetString("X", L"second");
    EXPECT_EQ(app.GetString("X"), "second");
    app.SetString("FATAL_ERROR", L"Oops");
    // Popup uses the FATAL_ERROR string as the caption, so the box reads "Oops: broken".
    app.Popup(std::string("broken"));
    ASSERT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mBoxes[0], "Oops: broken");
    app.SetInteger("n", 5);
    app.SetDouble("d", 2.5);
    app.SetBoolean("b", true);
    EXPECT_EQ(app.GetInteger("n"), 5);
    EXPECT_DOUBLE_EQ(app.GetDouble("d"), 2.5);
    EXPECT_TRUE(app.GetBoolean("b"));
    EXPECT_EQ(app.GetInteger("missing", 7), 7);
}

TEST_F(AppTest, PropertiesFiles) {
    TraceApp app(&mSettings);
    const std::string good = mDir.Path("good.xml");
    {
        std::FILE* f = std::fopen(good.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Windows line ends, and a string array of two entries, are part of what is read.
        const char* text =
                "<Properties>\r\n"
                "  <String id=\"FATAL_ERROR\">Problem</String>\r\n"
                "  <Integer id=\"Count\">12</Integer>\r\n"
                "  <StringArray id=\"L\"><String>a</String><String>b</String></StringArray>\r\n"
                "</Properties>\r\n";
        std::fputs(text, f);
        std::fclose(f);
    }
    EXPECT_TRUE(app.LoadProperties(good, true, false));
    EXPECT_EQ(app.GetInteger("Count"), 12);
    ASSERT_NE(app.GetStringVector("L"), nullptr);
    EXPECT_EQ(app.GetStringVector("L")->size(), 2u);
    app.Popup(std::string("x"));
    ASSERT_EQ(mBoxes.size(), 1u);
    // The file's FATAL_ERROR replaces the caption used by Popup.
    EXPECT_EQ(mBoxes.back(), "Problem: x");

    // A missing optional file is no error; a missing required one is told.
    EXPECT_TRUE(app.LoadProperties(mDir.Path("missing.xml"), false, false));
    EXPECT_FALSE(app.LoadProperties(mDir.Path("missing.xml"), true, false));
    EXPECT_EQ(mBoxes.back(), "Problem: Unable to open properties file " + mDir.Path("missing.xml"));
    // The base application has no signature check: asking for one fails.
    EXPECT_FALSE(app.LoadProperties(good, true, true));
    EXPECT_EQ(mBoxes.back(), "Problem: Signature check failed on " + good + "'");

    const std::string broken = mDir.Path("broken.xml");
    std::FILE* f = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // The closing tag does not match the opening one, and the error names the line it was found
    // on.
    std::fputs("<Properties><String id=\"A\">x</Integer></Properties>", f);
    std::fclose(f);
    EXPECT_FALSE(app.LoadProperties(broken, true, false));
    EXPECT_NE(mBoxes.back().find(" on Line "), std::string::npos) << mBoxes.back();
}

TEST_F(AppTest, RegistryValuesAsStored) {
    TraceApp writer(&mSettings);
    const std::string regKey = writer.mRegKey;
    // 0.29 * 100 comes out just below 29 in double arithmetic, so 28 is stored and reads back as
    // 0.28.
    writer.mMusicVolume = 0.29;
    writer.mSfxVolume = 0.4;
    // Mute counts of 2 still store Muted as 0.
    writer.mMuteCount = 2;
    writer.mAutoMuteCount = 2;
    writer.mIsWindowed = false;
    writer.mPreferredX = 12;
    writer.WriteToRegistry();

    int v = 0;
    struct Case {
        const char* name;
        int value;
    };
    const Case cases[] = {{"MusicVolume", 28}, {"SfxVolume", 40},  {"Muted", 0},      {"ScreenMode", 1},
                          {"PreferredX", 12},  {"PreferredY", -1}, {"InProgress", 0}, {"CustomCursors", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writer.RegistryReadInteger(c.name, &v));
        EXPECT_EQ(v, c.value);
    }

    TraceApp reader(&mSettings);
    reader.mRegKey = regKey;
    reader.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(reader.mMusicVolume, 0.28);
    EXPECT_DOUBLE_EQ(reader.mSfxVolume, 0.4);
    EXPECT_FALSE(reader.mIsWindowed);
    EXPECT_EQ(reader.mPreferredX, 12);
    // Set because the last write left InProgress at 0.
    EXPECT_TRUE(reader.mLastShutdownWasGraceful);
    // Reading marks a run in progress until the next write.
    ASSERT_TRUE(reader.RegistryReadInteger("InProgress", &v));
    EXPECT_EQ(v, 1);

    // A value name with a path lands in a sub-key of the product's key.
    EXPECT_TRUE(reader.RegistryWriteInteger("Dialogs\\Jump", 3));
    uint32_t raw = 0;
    // The settings key is "SOFTWARE\\" followed by the app's key, with the name's path as a
    // sub-key.
    EXPECT_TRUE(mSettings.GetDword("SOFTWARE\\" + regKey + "\\Dialogs", "Jump", &raw));
    EXPECT_EQ(raw, 3u);
    // Names compare without case; a wrong type reads as absent.
    EXPECT_TRUE(reader.RegistryReadInteger("dialogs\\JUMP", &v));
    EXPECT_TRUE(reader.RegistryWriteString("Name", "text"));
    // A string under the name reads as no integer.
    EXPECT_FALSE(reader.RegistryReadInteger("Name", &v));
    std::string text;
    EXPECT_TRUE(reader.RegistryReadString("Name", &text));
    EXPECT_EQ(text, "text");
}

TEST_F(AppTest, EmptyRegistryKeyDoesNothing) {
    TraceApp app(&mSettings);
    // With no key every read, write and erase fails, and ReadFromRegistry keeps the values already
    // in memory.
    app.mRegKey.clear();
    app.mMusicVolume = 0.5;
    EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 1));
    int v = 0;
    EXPECT_FALSE(app.RegistryReadInteger("MusicVolume", &v));
    EXPECT_FALSE(app.RegistryEraseKey("Anything"));
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.5);
}

TEST_F(AppTest, FailedRegistryWriteIsReported) {
    // A store whose file lies below a regular file can never be written.
    std::FILE* f = std::fopen(mDir.Path("blocker").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The settings file would have to sit inside "blocker", which is a regular file, so it can
    // never be created.
    plat::Settings broken(mDir.Path("blocker") + "/registry.txt");
    TraceApp app(&broken);
    EXPECT_FALSE(app.RegistryWriteInteger("MusicVolume", 10));
    // The application hears of every write that changes a value, with the file and the
    // reason when it failed; a value written again as it is writes nothing and tells nothing.
    ASSERT_EQ(app.mWrites.size(), 1u);
    EXPECT_FALSE(app.mWrites[0].first);
    EXPECT_NE(app.mWrites[0].second.find(mDir.Path("blocker") + "/registry.txt"), std::string::npos)
            << app.mWrites[0].second;
    TraceApp writer(&mSettings);
    EXPECT_TRUE(writer.RegistryWriteInteger("MusicVolume", 10));
    EXPECT_TRUE(writer.RegistryWriteInteger("MusicVolume", 10));
    EXPECT_TRUE(writer.RegistryWriteInteger("MusicVolume", 11));
    // Three writes give two reports: writing 10 again changes nothing and reports nothing.
    EXPECT_EQ(writer.mWrites, (std::vector<std::pair<bool, std::string>>{{true, ""}, {true, ""}}));
}

}  // namespace
