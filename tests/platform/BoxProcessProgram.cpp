// The program that BoxProcessTest runs on a virtual X server: like the game it has SDL's video
// running and another thread working, and one of its exit handlers (a static object's
// destructor) stops and joins that thread. Its main thread shows a message box titled
// "Velm box under test" and prints the answer. When the box is ended from outside, the
// program's handler for that end makes its save, as the game makes its last saves.
//
// Usage: velm_box_process_program <marker file> <save file>
// Each process that runs the exit handlers adds a line to the marker file first. In a copy made
// by fork the worker thread does not exist, so the join there would wait for ever. The save
// adds a line to the save file.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/MessageBox.h"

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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <marker file> <save file>\n", argv[0]);
        return 2;
    }
    gMarker = argv[1];
    const std::string save = argv[2];
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "no video: %s\n", SDL_GetError());
        return 2;
    }
    gWorker.thread = std::thread([] {
        while (!gWorker.stop.load()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    plat::SetBoxEndedFromOutsideHandler([save] { AddLine(save, "saved"); });
    const int answer = plat::ShowMessageBox("Waiting for an answer.", "Velm box under test", plat::kMbOk);
    std::printf("answered %d\n", answer);
    return 0;
}
