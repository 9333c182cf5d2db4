// The program that DisplayLossTest runs on a virtual X server: like the game it has SDL's video
// running with a window, its main thread is the loop's, and another thread makes a call on a
// connection to the display. Once the X server is gone, the other thread meets the loss first,
// while the loop makes no X call; then the loop makes its call on the same connection. When the
// program ends from outside, its handler for that end makes its save, as the game makes its
// last saves.
//
// Usage: velm_display_loss_program <connection> <work folder>
//   connection  "window": the connection SDL's window is shown on (the X library's report
//               lets the other thread go on there); "own": one the program opens itself and
//               does not hand to the watch (the other thread waits there for the loop's end).
// In the work folder: "ready" once the window is up and the connections are open; the program
// then waits for "killed" (the X server is gone). "out.txt" gets a line for each step reached
// ("other thread went on", "loop's call returned"); "save" a line for each save.

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/DisplayLoss.h"
#include "platform/MessageBox.h"
#include "tests/platform/WaitUntil.h"

namespace {

std::string gWork;

void AddLine(const std::string& name, const char* what) {
    if (std::FILE* file = std::fopen((gWork + "/" + name).c_str(), "a")) {
        std::fprintf(file, "%s\n", what);
        std::fclose(file);
    }
}

// Waits, making no X call, until `done` holds; false after the bound.
template <typename Done>
bool WaitFor(Done done) {
    return velmtest::WaitUntil(done, std::chrono::seconds(30));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::string(argv[1]) != "window" && std::string(argv[1]) != "own")) {
        std::fprintf(stderr, "usage: %s window|own <work folder>\n", argv[0]);
        return 2;
    }
    const bool own = std::string(argv[1]) == "own";
    gWork = argv[2];
    // The script's kill ends the program when it hangs.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 2;
    }
    plat::WatchDisplayLoss();
    SDL_Window* window = SDL_CreateWindow("Velm display loss under test", 0, 0, 320, 240, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "no window: %s\n", SDL_GetError());
        return 2;
    }
    plat::WatchWindowDisplay(window);
    Display* display = nullptr;
    if (own) {
        display = XOpenDisplay(nullptr);
    } else {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) display = info.info.x11.display;
    }
    if (display == nullptr) {
        std::fprintf(stderr, "no X connection\n");
        return 2;
    }
    XSync(display, False);
    plat::SetBoxEndedFromOutsideHandler([] { AddLine("save", "saved"); });
    AddLine("ready", "ready");

    if (!WaitFor([] { return std::filesystem::exists(gWork + "/killed"); })) return 2;
    std::atomic<bool> wentOn{false};
    std::thread other([display, &wentOn] {
        XSync(display, False);
        // Written before it is told: the loop ends the program as soon as it hears.
        AddLine("out.txt", "other thread went on");
        wentOn = true;
    });
    // The other thread goes on, or it waits for the loop: either way it has heard of the loss.
    // Past the bound the program ends at once: the other thread may still wait in the report.
    if (!WaitFor([&wentOn] { return wentOn.load() || plat::DisplayConnectionLost(); })) _exit(2);
    if (!own && !WaitFor([&wentOn] { return wentOn.load(); })) _exit(2);
    XSync(display, False);
    AddLine("out.txt", "loop's call returned");
    if (plat::DisplayConnectionLost()) plat::EndAfterDisplayLoss();
    AddLine("out.txt", "the loop did not hear of the loss");
    other.join();
    return 0;
}
