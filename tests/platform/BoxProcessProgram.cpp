// The program that BoxProcessTest runs on a virtual X server. Like the game it has threads, and
// one of its exit handlers (a static object's destructor) stops and joins one of them. Its main
// thread shows message boxes and prints each answer. When a box is ended from outside, the
// program's handler for that end makes its save, as the game makes its last saves.
//
// Usage: velm_box_process_program <kind> <marker file> <save file> [<boxes> [<end>]]
//   window  SDL's video runs, with the program's window as the game makes it (Window.h, "Velm
//           program window") on a connection of its own to the display, and the end signals
//           pass through HangUp.h as in the game; one box, "Velm box under test"
//   wide    as window, its window 640 x 480 at 64, 48, and the box's text one line of about 170
//           characters (what a second start of the game says when the first does not answer)
//   input   as window, its window 640 x 480 at 64, 48; after the boxes it takes its window's
//           messages and prints, a line each, "key <code>" and "keyup <code>" (a key went down
//           or up), "char <code>" (text), "click <x> <y>" and "release <x> <y>" (the left
//           button went down or up), until a click at x 300 or more
//   keyed   as input, and the boxes are asked for once a key or the left button went down in
//           its window (printed as input prints it)
//   early   one box, "Velm box under test", before the program's video starts: the box's helper
//           is all that is connected to the display
//   long    as early, and the box's text is what the game says of an unknown option of 10,000
//           characters: longer than a box on the screen could show
//   busy    as window, and <boxes> boxes in a row, "Velm box <i> of <boxes>", while threads
//           allocate and free memory without pause (the allocator's locks taken all the time)
//   letters as early, and the box's text is three pairs of lines, each pair the same length
//           in characters, an empty line between any two: what the game says of an unknown
//           option with a letter beyond ASCII ("-café_and_more_text_after_it") and the same with
//           "e"; a line with U+203E and the same with "-"; a line with a character beyond the
//           16-bit range (U+1F600) and the same with "?"
//   question as early, and the box asks a Yes/No question with Yes as its default, as the game
//           asks at its end whether to keep Hardware Acceleration
//   buttons as early, and the box is one of the program's own labels, Ok (the default) and
//           Cancel (what closing it answers), as the demo's "Jump To Time"; its answer is the
//           button's index
// With an end (TERM, INT or HUP) the program raises that signal just before it asks for its
// first box, on the thread that asks (so its handler has run by then), as if it came at that
// moment from outside; with QUIT a quit event waits for the loop then (a window closed, or an
// end signal that SDL's handler took). After each box it prints "answered <i> <answer>". Each
// process that runs the exit handlers adds a line to the marker file first. The save adds a
// line to the save file.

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

#include "platform/ButtonBox.h"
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

// Prints the window's input, a line for each key, text and left-button message; true for a
// click at x 300 or more.
bool PrintInput(const plat::WindowMessage& message) {
    const int x = plat::LowWordSigned(message.lParam);
    const int y = plat::HighWordSigned(message.lParam);
    switch (message.message) {
        case plat::WM_KEYDOWN: std::printf("key %u\n", message.wParam); break;
        case plat::WM_KEYUP: std::printf("keyup %u\n", message.wParam); break;
        case plat::WM_CHAR: std::printf("char %u\n", message.wParam); break;
        case plat::WM_LBUTTONDOWN: std::printf("click %d %d\n", x, y); break;
        case plat::WM_LBUTTONUP: std::printf("release %d %d\n", x, y); break;
        default: return false;
    }
    std::fflush(stdout);
    return message.message == plat::WM_LBUTTONDOWN && x >= 300;
}

// Takes the window's messages until `until` says so of one.
void TakeMessages(plat::Window& window, bool (*until)(const plat::WindowMessage&)) {
    for (;;) {
        plat::WindowMessage message;
        if (!window.PeekMessage(&message)) {
            SDL_Delay(5);
            continue;
        }
        if (until(message)) return;
    }
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr,
                     "usage: %s window|wide|input|keyed|early|long|busy|letters|question|buttons "
                     "<marker file> <save file> [<boxes> [TERM|INT|HUP|QUIT]]\n",
                     argv[0]);
        return 2;
    }
    const std::string kind = argv[1];
    gMarker = argv[2];
    const std::string save = argv[3];
    const int boxes = argc >= 5 ? std::atoi(argv[4]) : 1;
    const std::string raised = argc == 6 ? argv[5] : "";
    const int signalFirst = raised == "TERM" ? SIGTERM : raised == "INT" ? SIGINT : raised == "HUP" ? SIGHUP : 0;
    const bool quitFirst = raised == "QUIT";
    const bool early =
            kind == "early" || kind == "long" || kind == "letters" || kind == "question" || kind == "buttons";
    const bool large = kind == "wide" || kind == "input" || kind == "keyed";
    const bool takesInput = kind == "input" || kind == "keyed";
    if ((kind != "window" && kind != "busy" && !early && !large) || boxes < 1 ||
        (argc == 6 && signalFirst == 0 && !quitFirst) || (quitFirst && early)) {
        std::fprintf(stderr, "%s: no such kind or count\n", argv[0]);
        return 2;
    }
    gWorker.thread = std::thread([] {
        while (!gWorker.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    plat::SetBoxEndedFromOutsideHandler([save] { AddLine(save, "saved"); });
    // The program's window as the game makes it (its boxes belong to it).
    std::unique_ptr<plat::Window> window;
    if (!early) {
        plat::Window::Params params;
        params.title = "Velm program window";
        params.width = large ? 640 : 160;
        params.height = large ? 480 : 120;
        params.x = large ? 64 : 0;
        params.y = large ? 48 : 0;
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
    if (kind == "keyed") {
        TakeMessages(*window, [](const plat::WindowMessage& message) {
            PrintInput(message);
            return message.message == plat::WM_KEYDOWN || message.message == plat::WM_LBUTTONDOWN;
        });
    }
    if (signalFirst != 0) raise(signalFirst);
    if (quitFirst) {
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    std::string text = "Waiting for an answer.";
    if (kind == "wide")
        text = "The game is already running, but it does not answer (it may be stopped, showing a crash report, or "
               "waiting on a question at its start). Close it, then start the game again.";
    if (kind == "long") text = "Invalid command line parameter: -" + std::string(10000 - 33, 'x');
    // The program's texts reach the box as UTF-8 where they hold system text (a command line's
    // value), as these do.
    if (kind == "letters")
        text = "Invalid command line parameter: -caf\xC3\xA9_and_more_text_after_it\n\n"
               "Invalid command line parameter: -cafe_and_more_text_after_it\n\n"
               "over\xE2\x80\xBEline_and_more_text_after_it\n\n"
               "over-line_and_more_text_after_it\n\n"
               "smile\xF0\x9F\x98\x80_and_more_text_after_it\n\n"
               "smile?_and_more_text_after_it";
    if (kind == "question") text = "Would you like to keep Hardware Acceleration switched on?";
    const unsigned type = kind == "question" ? plat::kMbYesNo | plat::kMbIconQuestion : plat::kMbOk;
    for (int i = 1; i <= boxes; ++i) {
        const std::string caption = kind == "busy" ? "Velm box " + std::to_string(i) + " of " + std::to_string(boxes)
                                                   : "Velm box under test";
        const int answer = kind == "buttons" ? plat::ShowButtonBox(text, caption, {"Ok", "Cancel"}, 0, 1)
                                             : plat::ShowMessageBox(text, caption, type);
        std::printf("answered %d %d\n", i, answer);
        std::fflush(stdout);
    }
    if (takesInput) TakeMessages(*window, PrintInput);
    window.reset();
    if (!early) SDL_Quit();
    return 0;
}
