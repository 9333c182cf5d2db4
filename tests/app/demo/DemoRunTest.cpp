// Whole runs: a small application is recorded while it takes input and asks the settings,
// the files and the clipboard, then played back headless on the virtual clock after the
// world has changed. The played run sees the recorded answers, makes the same calls in
// the same order and ends by itself with the recorded close.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/Clipboard.h"
#include "platform/Files.h"
#include "platform/WindowMessages.h"
#include "resources/base/Random.h"
#include "tests/app/demo/DemoTestSupport.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

namespace {

using windowtest::WindowApp;
using windowtest::WindowAppTest;

uint32_t LParam(int x, int y) {
    return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16);
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Contents(const Velm::Buffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataLen());
}

// Takes input at a few updates (only when not playing: then the demo gives it), asks the
// outside world at others, and closes its window at update 150 or, when the loading thread
// (which runs in real time) has not finished by then, at the first update after it has.
class ScriptApp : public WindowApp {
public:
    ScriptApp(plat::Settings* settings, const std::string& dataFile, const std::string& outFile)
            : WindowApp(settings), mDataFile(dataFile), mOutFile(outFile) {}

    bool ChangeDirHook(const std::string&) override { return true; }
    // A run that ends by itself keeps no settings, so that it writes nothing at its end either
    // (the settings written at the end of a run are recorded at its last update).
    void ReadFromRegistry() override {
        if (mEndItselfAt == 0) WindowApp::ReadFromRegistry();
    }
    void WriteToRegistry() override {
        if (mEndItselfAt == 0) WindowApp::WriteToRegistry();
    }
    void InitHook() override {
        mRecorder.Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(&mRecorder);
        mWidgetManager->SetFocus(&mRecorder);
        mDeadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        if (mPlayingDemo && mFastForward) HandleDemoPlaybackKey('0');
    }
    void LoadingThreadCompleted() override { mTrace.push_back("loaded at " + std::to_string(mUpdateCnt)); }
    // A played run on a busy machine: its loading thread gets the processor late.
    void LoadingThreadProc() override {
        if (mPlayingDemo) std::this_thread::sleep_for(std::chrono::milliseconds(mPlayedLoadingLagMs));
    }

    bool ProcessFrame(bool allowSleep) override {
        // A played run that has come to the recorded end of loading holds still until the
        // loading thread, which runs in real time, has ended: the virtual clock would fly
        // meanwhile, so the loop waits for the thread instead.
        while (mPlayingDemo && mDemoLoadingComplete && !mLoadingThreadCompleted.load() && !PastDeadline())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A run that never ends is a failure, not a hang; the deadline is real time and only
        // bounds a hang.
        if (PastDeadline() && !mShutdown.load()) {
            mTrace.push_back("timed out");
            Shutdown();
        }
        // Virtual time flies while the loading thread waits for the processor: leave it some.
        if (mLoadingThreadStarted.load() && !mLoadingThreadCompleted.load()) std::this_thread::yield();
        return WindowApp::ProcessFrame(allowSleep);
    }

    bool PastDeadline() const { return std::chrono::steady_clock::now() > mDeadline; }

    void Inject(uint32_t message, uint32_t wParam, uint32_t lParam) {
        if (!mPlayingDemo) WindowProc(GetMainWindow(), message, wParam, lParam);
    }

    void UpdateFrames() override {
        WindowApp::UpdateFrames();
        const std::string at = std::to_string(mUpdateCnt) + ": ";
        switch (mUpdateCnt) {
            case 5:
                Inject(plat::WM_MOUSEMOVE, 0, LParam(10, 20));
                Inject(plat::WM_LBUTTONDOWN, 0, LParam(12, 22));
                Inject(plat::WM_LBUTTONUP, 0, LParam(60, 70));
                break;
            case 8:
                Inject(plat::WM_KEYDOWN, 'Q', 0);
                Inject(plat::WM_CHAR, 'q', 0);
                Inject(plat::WM_KEYUP, 'Q', 0);
                Inject(plat::WM_MOUSEWHEEL, 240u << 16, 0);
                break;
            case 12: {
                int level = -1;
                const bool read = RegistryReadInteger("Level", &level);
                mTrace.push_back(at + "level " + std::to_string(read) + " " + std::to_string(level));
                Velm::Buffer buffer;
                const bool fileRead = ReadBufferFromFile(mDataFile, buffer);
                mTrace.push_back(at + "file " + std::to_string(fileRead) + " " + Contents(buffer));
                mTrace.push_back(at + "exists " + std::to_string(FileExists(mDataFile)));
                mTrace.push_back(at + "clipboard " + GetClipboardText());
                mTrace.push_back(at + "random " + std::to_string(Velm::Random()));
                break;
            }
            case 40: {
                Velm::Buffer out;
                out.WriteString("written by the run");
                mTrace.push_back(at + "write " + std::to_string(WriteBufferToFile(mOutFile, out)));
                mTrace.push_back(at + "level write " + std::to_string(RegistryWriteInteger("Level", 8)));
                break;
            }
            case 20:
                if (mBox) WaitForABox(at);
                break;
            case 25: {
                // The box's button, clicked (when the box is up).
                const int x = mBoxButton.x + mBoxButton.width / 2;
                const int y = mBoxButton.y + mBoxButton.height / 2;
                if (mBoxButton.width > 0) {
                    Inject(plat::WM_MOUSEMOVE, 0, LParam(x, y));
                    Inject(plat::WM_LBUTTONDOWN, 0, LParam(x, y));
                    Inject(plat::WM_LBUTTONUP, 0, LParam(x, y));
                }
                break;
            }
            case 90:
                Inject(plat::WM_MOUSEMOVE, 0, LParam(300, 200));
                Inject(plat::WM_RBUTTONDOWN, 0, LParam(300, 200));
                Inject(plat::WM_RBUTTONUP, 0, LParam(290, 195));
                break;
            default: break;
        }
        if (mEndItselfAt > 0) {
            // The run ends by itself, at an update that no input marks (a played run does the
            // same at the same update).
            if (mUpdateCnt >= mEndItselfAt && mLoadingCompletionHandled && !mCloseSent) {
                mCloseSent = true;
                mTrace.push_back("ended itself at " + std::to_string(mUpdateCnt));
                Shutdown();
            }
        } else if (mUpdateCnt >= 150 && mLoadingCompletionHandled && !mCloseSent) {
            mCloseSent = true;
            Inject(plat::WM_CLOSE, 0, 0);
        }
    }

    // A modal box, waited for within this update as a message box is: the updates go on
    // inside the wait until the box's button is clicked.
    void WaitForABox(const std::string& at) {
        Velm::Dialog* box = DoDialog(77, true, "Box", "", "Close", Velm::Dialog::BUTTONS_FOOTER);
        mBoxButton = box->mYesButton->GetRect();
        const int answer = box->WaitForResult(true);
        mBoxButton = Velm::Rect();
        mTrace.push_back(at + "box answered " + std::to_string(answer) + " at " + std::to_string(mUpdateCnt));
    }

    std::string mDataFile;
    std::string mOutFile;
    bool mBox = false;
    Velm::Rect mBoxButton;
    std::vector<std::string> mTrace;
    std::chrono::steady_clock::time_point mDeadline;
    bool mFastForward = false;
    bool mCloseSent = false;
    int mPlayedLoadingLagMs = 0;
    // Above 0: the run keeps no settings and ends by itself at this update (or the first after
    // loading) instead of closing its window at update 150: nothing marks its last updates.
    int mEndItselfAt = 0;
};

class DemoRunTest : public WindowAppTest {
protected:
    struct Outcome {
        std::vector<std::string> trace;
        std::vector<std::string> calls;
        int updates = 0;
    };

    Outcome Run(const std::string& options, bool fastForward = false, bool box = false, int loadingLagMs = 0,
                int endItselfAt = 0) {
        Outcome outcome;
        ScriptApp app(&mSettings, mDir.Path("data.txt"), mDir.Path("out/run.dat"));
        app.mPlayedLoadingLagMs = loadingLagMs;
        app.mEndItselfAt = endItselfAt;
        app.mProductName = "VelmDemoRun" + std::to_string(windowtest::ProcessTag()) + "_" + std::to_string(++mRuns);
        app.mRegKey = "VelmTest\\DemoRun";
        app.mProductVersion = "7.1";
        app.mFastForward = fastForward;
        app.mBox = box;
        app.mCommandLine = "game " + options + " -demofile=" + mDemo;
        app.Init();
        app.Start();
        outcome.trace = app.mTrace;
        outcome.calls = app.mRecorder.mCalls;
        outcome.updates = app.GetUpdateCount();
        return outcome;
    }

    // The outside world of the recorded run, then another one.
    void RecordedWorld() {
        mSettings.SetDword("SOFTWARE\\VelmTest\\DemoRun", "Level", 7);
        WriteFile(mDir.Path("data.txt"), "recorded data");
        plat::SetClipboardText("recorded clip");
    }
    void ChangedWorld() {
        mSettings.SetDword("SOFTWARE\\VelmTest\\DemoRun", "Level", 99);
        plat::RemoveFile(mDir.Path("data.txt"));
        plat::RemoveFile(mDir.Path("out/run.dat"));
        plat::SetClipboardText("something else");
    }

    std::string mDemo = mDir.Path("run.dmo");
    int mRuns = 0;
};

TEST_F(DemoRunTest, PlayedRunSeesTheRecordedAnswersAndEndsByItself) {
    RecordedWorld();
    const Outcome recorded = Run("-record");
    ASSERT_TRUE(plat::FileExists(mDemo));
    auto has = [](const std::vector<std::string>& trace, const std::string& line) {
        return std::find(trace.begin(), trace.end(), line) != trace.end();
    };
    EXPECT_EQ(recorded.trace.size(), 8u);
    EXPECT_TRUE(has(recorded.trace, "12: level 1 7"));
    EXPECT_TRUE(has(recorded.trace, "12: file 1 recorded data"));
    EXPECT_TRUE(has(recorded.trace, "12: clipboard recorded clip"));
    EXPECT_TRUE(has(recorded.trace, "40: write 1"));
    EXPECT_FALSE(has(recorded.trace, "timed out"));
    EXPECT_FALSE(recorded.calls.empty());

    ChangedWorld();
    const Outcome played = Run("-play");
    EXPECT_EQ(played.trace, recorded.trace);
    EXPECT_EQ(played.calls, recorded.calls);
    EXPECT_EQ(played.updates, recorded.updates);
    EXPECT_TRUE(mBoxes.empty());

    // Nothing of the changed world was touched by the played run.
    uint32_t level = 0;
    EXPECT_TRUE(mSettings.GetDword("SOFTWARE\\VelmTest\\DemoRun", "Level", &level));
    EXPECT_EQ(level, 99u);
    EXPECT_FALSE(plat::FileExists(mDir.Path("out/run.dat")));

    // Fast-forward to the end plays the due commands before every update and arrives at
    // the same place.
    const Outcome fast = Run("-play", true);
    EXPECT_EQ(fast.trace, recorded.trace);
    EXPECT_EQ(fast.calls, recorded.calls);
    EXPECT_EQ(fast.updates, recorded.updates);

    // On a busy machine, where the loading thread gets the processor a second late, at normal
    // speed and fast-forward alike.
    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward, loading late" : "normal speed, loading late");
        const Outcome late = Run("-play", fastForward, false, 1000);
        EXPECT_EQ(late.trace, recorded.trace);
        EXPECT_EQ(late.calls, recorded.calls);
        EXPECT_EQ(late.updates, recorded.updates);
    }
}

TEST_F(DemoRunTest, FastForwardAcrossABoxClosedByAClickPlaysToTheEnd) {
    RecordedWorld();
    const Outcome recorded = Run("-record", false, true);
    ASSERT_TRUE(std::find(recorded.trace.begin(), recorded.trace.end(), "20: box answered 1000 at 25") !=
                recorded.trace.end())
            << ::testing::PrintToString(recorded.trace);
    ASSERT_FALSE(std::find(recorded.trace.begin(), recorded.trace.end(), "timed out") != recorded.trace.end());

    // At normal speed and fast-forward alike, the box goes at the update of the click and
    // the rest of the recording plays on to the recorded close.
    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        ChangedWorld();
        const Outcome played = Run("-play", fastForward, true);
        EXPECT_EQ(played.trace, recorded.trace);
        EXPECT_EQ(played.calls, recorded.calls);
        EXPECT_EQ(played.updates, recorded.updates);
    }
}

// A run whose last input (at update 90) lies long before its end, which nothing marks (no
// input, no settings written): its recording still reaches its last update, so the played run
// goes on to the recorded end and ends there by itself, not cut short as a damaged demo would be.
TEST_F(DemoRunTest, ARunWhoseLastUpdatesHaveNoInputPlaysBackToItsEnd) {
    RecordedWorld();
    const Outcome recorded = Run("-record", false, false, 0, 300);
    ASSERT_TRUE(plat::FileExists(mDemo));
    ASSERT_FALSE(recorded.trace.empty());
    ASSERT_EQ(recorded.trace.back().rfind("ended itself at ", 0), 0u) << ::testing::PrintToString(recorded.trace);
    ASSERT_TRUE(mBoxes.empty());

    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        ChangedWorld();
        const Outcome played = Run("-play", fastForward, false, 0, 300);
        EXPECT_EQ(played.trace, recorded.trace);
        EXPECT_EQ(played.calls, recorded.calls);
        EXPECT_EQ(played.updates, recorded.updates);
        EXPECT_TRUE(mBoxes.empty()) << ::testing::PrintToString(mBoxes);
        mBoxes.clear();
    }
}

TEST_F(DemoRunTest, AForeignDemoEndsTheProgramWithTheReadersMessage) {
    WriteFile(mDemo, std::string("\x78\xEF\xBE\x42\x02\0\0\0\x01\0\0\0\x03\0"
                                 "0.9",
                                 17));
    EXPECT_EXIT(
            {
                plat::SetMessageBoxHandlerForTests([](const std::string& text, const std::string&, unsigned) {
                    std::fprintf(stderr, "%s\n", text.c_str());
                    return 1;
                });
                Run("-play");
            },
            ::testing::ExitedWithCode(1), "This demo file appears to be for '0.9'");
}

}  // namespace
