// The program that DisplayLossLoopTest runs on a virtual X server: an application with its
// main window, whose loop hears from another thread that the display went away. Once the
// loading has ended, an update opens a connection of its own to the display (one the watch
// was not told of, so that the thread that meets its loss waits for the loop) with a window
// titled "Velm other connection", writes "ready" and waits, making no X call, for "killed"
// (the X server ended that connection, and only it). Another thread then meets the loss on
// it; the update returns once the loss is known, and the loop goes on. The loop ends the run
// from outside after its saves (the settings), exit code 3; a loop that does not leaves the
// other thread to end the process unsaved when its wait runs out.
//
// Usage: velm_display_loss_loop_program <work folder>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/VelmAppBase.h"
#include "platform/DisplayLoss.h"
#include "platform/Settings.h"
#include "tests/platform/WaitUntil.h"

// Last: its macros would rename the project's names.
#include <X11/Xlib.h>

namespace {

// Waits, making no X call, until `done` holds; false after the bound.
template <typename Done>
bool WaitFor(Done done) {
    return velmtest::WaitUntil(done, std::chrono::seconds(30));
}

class LoopApp : public Velm::VelmAppBase {
public:
    LoopApp(plat::Settings* settings, std::string work) : mWork(std::move(work)) {
        mProductName = "VelmDisplayLossLoop";
        SetSettingsStore(settings);
        mRegKey = "VelmTest\\" + mProductName;
        mWidth = 320;
        mHeight = 240;
        mOnlyAllowOneCopyToRun = false;
    }
    bool ChangeDirHook(const std::string&) override { return true; }
    void UpdateFrames() override {
        VelmAppBase::UpdateFrames();
        if (mMet || GetLoadingThreadProgress() != 1.0) return;
        mMet = true;
        Display* own = XOpenDisplay(nullptr);
        if (own == nullptr) Fail("no X connection of its own");
        const ::Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 0, 0, 40, 40, 0, 0, 0);
        XStoreName(own, window, "Velm other connection");
        XMapWindow(own, window);
        XSync(own, False);
        if (std::FILE* ready = std::fopen((mWork + "/ready").c_str(), "w")) std::fclose(ready);
        if (!WaitFor([this] { return std::filesystem::exists(mWork + "/killed"); })) Fail("no \"killed\"");
        std::thread([own] { XSync(own, False); }).detach();
        if (!WaitFor([] { return plat::DisplayConnectionLost(); })) Fail("the other thread did not meet the loss");
    }

private:
    [[noreturn]] static void Fail(const char* why) {
        std::fprintf(stderr, "%s\n", why);
        std::fflush(nullptr);
        _exit(2);
    }

    const std::string mWork;
    bool mMet = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }
    plat::Settings settings(std::string(argv[1]) + "/registry.txt");
    LoopApp app(&settings, argv[1]);
    app.Init();
    app.Start();
    std::fprintf(stderr, "the run ended by itself\n");
    return 0;
}
