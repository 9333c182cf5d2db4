// The program that BoxProcessTest runs on a virtual X server. Like the game it has threads, and
// one of its exit handlers (a static object's destructor) stops and joins one of them. Its main
// thread shows message boxes and prints each answer. When a box is ended from outside, the
// program's handler for that end makes its save, as the game makes its last saves.
//
// Usage: velm_box_process_program <kind> <marker file> <save file> [<boxes> [<signal>]]
//   window  SDL's video runs, with the program's window as the game makes it (Window.h, "Velm
//           program window") on a connection of its own to the display, and the end signals
//           pass through HangUp.h as in the game; one box, "Velm box under test"
//   wide    as window, its window 640 x 480, and the box's text one line of about 170
//           characters (what a second start of the game says when the first does not answer)
//   input   as window, its window 640 x 480; after the box it takes its window's messages and
//           prints "click <x> <y>" for each left click, until one at x 300 or more
//   early   one box, "Velm box under test", before the program's video starts: the box's helper
//           is all that is connected to the display
//   busy    as window, and <boxes> boxes in a row, "Velm box <i> of <boxes>", while threads
//           allocate and free memory without pause (the allocator's locks taken all the time)
// With a signal (TERM, INT or HUP) the program raises it just before it asks for its first box,
// on the thread that asks (so its handler has run by then), as if it came at that moment from
// outside. After each box it prints "answered <i> <answer>". Each process that runs the exit handlers
// adds a line to the marker file first. The save adds a line to the save file.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/MessageBox.h"
#include "platform/Window.h"

namespace {

std::string gMarker;

void AddLine(const std::string& path, const char* what) {
    if (std::FILE* file = std::fopen(path.c_str(), "a")) {
        std::fprintf(file, "%s in %d\n", what, static_cast<int>(getpid()));
        std::fclose(file);
    }
}

struct Worker {
    std::atomic<bool> stop{false};
    std::thread thread;
    ~Worker() {
        AddLine(gMarker, "exit handlers ran");
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

Worker gWorker;

// Threads that take and give back memory without pause: batches of blocks of every size class,
// so that each thread's caches run empty and over all the time and it takes the allocator's
// locks to fill and empty them (in the sanitizer build also its quarantine's), and large blocks
// that the allocator maps and unmaps.
class Allocators {
public:
    void Start(int count) {
        for (int t = 0; t < count; ++t) {
            mThreads.emplace_back([this, t] {
                constexpr size_t kBatch = 64;
                void* blocks[kBatch];
                while (!mStop.load(std::memory_order_relaxed)) {
                    for (size_t size = 16 + static_cast<size_t>(t); size < (size_t{128} << 10); size += size / 4 + 1) {
                        const size_t batch = kBatch;
                        for (size_t i = 0; i < batch; ++i) {
                            blocks[i] = std::malloc(size);
                            if (blocks[i] != nullptr) static_cast<volatile char*>(blocks[i])[0] = 1;
                        }
                        for (size_t i = 0; i < batch; ++i) std::free(blocks[i]);
                    }
                }
            });
        }
    }
    ~Allocators() {
        mStop = true;
        for (std::thread& thread : mThreads) thread.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: %s window|wide|input|early|busy <marker file> <save file> [<boxes> [TERM|INT|HUP]]\n",
                     argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    gMarker = argv[2];
    const std::string save = argv[3];
    const int boxes = argc >= 5 ? std::atoi(argv[4]) : 1;
    const std::string raised = argc == 6 ? argv[5] : "";
    const int signalFirst = raised == "TERM" ? SIGTERM : raised == "INT" ? SIGINT : raised == "HUP" ? SIGHUP : 0;
    if ((kind != "window" && kind != "wide" && kind != "input" && kind != "early" && kind != "busy") || boxes < 1 ||
        (argc == 6 && signalFirst == 0)) {
        std::fprintf(stderr, "%s: no such kind or count\n", argv[0]);
        return 2;
    }
    gWorker.thread = std::thread([] {
        while (!gWorker.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    plat::SetBoxEndedFromOutsideHandler([save] { AddLine(save, "saved"); });
    // The program's window as the game makes it (its boxes belong to it).
    std::unique_ptr<plat::Window> window;
    if (kind != "early") {
        plat::Window::Params params;
        params.title = "Velm program window";
        params.width = kind == "wide" || kind == "input" ? 640 : 160;
        params.height = kind == "wide" || kind == "input" ? 480 : 120;
        params.x = 0;
        params.y = 0;
        std::string error;
        window = plat::Window::Create(params, &error);
        if (window == nullptr) {
            std::fprintf(stderr, "no window: %s\n", error.c_str());
            return 2;
        }
        window->Show(true);
    }
    Allocators allocators;
    if (kind == "busy") allocators.Start(6);
    if (signalFirst != 0) raise(signalFirst);
    for (int i = 1; i <= boxes; ++i) {
        const std::string caption = kind == "busy" ? "Velm box " + std::to_string(i) + " of " + std::to_string(boxes)
                                                   : "Velm box under test";
        const char* const text =
                kind == "wide" ? "The game is already running, but it does not answer (it may be stopped, showing a "
                                 "crash report, or waiting on a question at its start). Close it, then start the "
                                 "game again."
                               : "Waiting for an answer.";
        const int answer = plat::ShowMessageBox(text, caption, plat::kMbOk);
        std::printf("answered %d %d\n", i, answer);
        std::fflush(stdout);
    }
    if (kind == "input") {
        for (bool done = false; !done;) {
            plat::WindowMessage message;
            if (!window->PeekMessage(&message)) {
                SDL_Delay(5);
                continue;
            }
            if (message.message != plat::WM_LBUTTONDOWN) continue;
            const int x = plat::LowWordSigned(message.lParam);
            std::printf("click %d %d\n", x, plat::HighWordSigned(message.lParam));
            std::fflush(stdout);
            done = x >= 300;
        }
    }
    window.reset();
    if (kind != "early") SDL_Quit();
    return 0;
}
