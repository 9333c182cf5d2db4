// The message box helper, velm_message_box: shows one system message box for the program that
// started it and hands the answer back (BoxRequest.h). On an X display the box is its own
// (BoxWindow.h: it belongs to the program's window, takes the focus and fits the screen). A
// DISPLAY that cannot be reached fails the box with that reason: SDL's own box would find no
// X display either and try what else it knows (a desktop's dialog program, or a box of its own
// of no fitting size) with no one to see it. Only without a DISPLAY (a Wayland session) does
// SDL show the box. A program does not show the box itself
// (BoxProcess.cpp): SDL shows an X11 box from a copy of the calling process made by fork, and a
// copy of a program with threads holds only the forking thread, so a lock that another thread
// held at the fork (the allocator's, the X library's, stdio's) stays held there for ever. This
// program is started fresh and has one thread, so SDL's copy of it is whole.
//
// Usage: velm_message_box <the starting program's process id>
// Descriptor 3 is its end of the program's socket pair: the request comes on it until the
// program closes its side for writing, and the answer line goes back on it. The program starts
// it as the leader of a process group of its own; SDL's copy that shows the box is in that
// group, and the program ends the box by killing the group. When the program ends, this
// program (told by SIGTERM, PR_SET_PDEATHSIG) kills its group too.

#include <SDL.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <unistd.h>

#ifdef VELM_HAVE_X11
#include <X11/Xlib.h>

#include "platform/BoxWindow.h"
#endif

#include "platform/BoxRequest.h"

namespace {

constexpr int kChannel = 3;

void WriteAll(const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(kChannel, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

// The starting program has ended: nobody reads the answer. The group holds SDL's copy.
extern "C" void OnProgramGone(int) {
    if (getpgrp() == getpid()) kill(0, SIGKILL);
    _exit(1);
}

#ifdef VELM_HAVE_X11
// In SDL's copy that shows the box: the X library cannot go on with the display (the
// connection broke, or the X server ended it). That is no answer; the copy leaves at once.
extern "C" int OnConnectionBroken(Display*) {
    (void)!write(kChannel, plat::kBoxLostLine, sizeof plat::kBoxLostLine - 1);
    _exit(1);
}
#endif

plat::BoxAnswer Failed(const std::string& why) {
    plat::BoxAnswer answer;
    answer.kind = plat::BoxAnswer::Kind::Failed;
    answer.why = why;
    return answer;
}

// How long a box shown by SDL stays up at least when someone closes it: one that comes back
// sooner without a button was closed by no one.
constexpr Uint32 kShortestCloseMs = 200;
// SDL's boxes in a row that came back at once without a button, after which the box fails.
constexpr int kMostQuickCloses = 3;

// SDL's box. A box with buttons but none for Escape is shown again when it is closed without a
// button (its window's close, or an Escape that SDL's box takes as a close): as the X box does,
// it waits for one of its buttons. One that keeps coming back at once without a button cannot
// be shown.
plat::BoxAnswer ShowSdlBox(const SDL_MessageBoxData& data) {
    bool escapeButton = false;
    for (int i = 0; i < data.numbuttons; ++i)
        escapeButton = escapeButton || (data.buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) != 0;
    int quickCloses = 0;
    for (;;) {
        int pressed = -1;
        const Uint32 shown = SDL_GetTicks();
        if (SDL_ShowMessageBox(&data, &pressed) != 0) return Failed(SDL_GetError());
        if (pressed >= 0 || escapeButton || data.numbuttons == 0) {
            plat::BoxAnswer answer;
            answer.kind = plat::BoxAnswer::Kind::Answered;
            answer.buttonId = pressed;
            return answer;
        }
        quickCloses = SDL_GetTicks() - shown < kShortestCloseMs ? quickCloses + 1 : 0;
        if (quickCloses >= kMostQuickCloses) return Failed("the system's message box closes without an answer");
    }
}

std::string ReadRequest() {
    std::string bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(kChannel, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <process id of the program that asks>\n", argv[0]);
        return 2;
    }
    struct sigaction gone;
    std::memset(&gone, 0, sizeof gone);
    gone.sa_handler = OnProgramGone;
    sigemptyset(&gone.sa_mask);
    sigaction(SIGTERM, &gone, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // Gone before the line above: nobody would be told.
    if (static_cast<long>(getppid()) != std::atol(argv[1])) return 1;
    // A program that is gone makes a write fail, not end this one unseen.
    signal(SIGPIPE, SIG_IGN);

    const std::optional<plat::BoxRequest> request = plat::DecodeBoxRequest(ReadRequest());
    if (!request) {
        WriteAll(plat::EncodeBoxAnswer(Failed("no whole request came")));
        return 1;
    }
#ifdef VELM_HAVE_X11
    XSetIOErrorHandler(OnConnectionBroken);
#endif
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const plat::BoxRequest::Button& b : request->buttons) {
        SDL_MessageBoxButtonData button = {};
        button.flags = b.flags;
        button.buttonid = b.id;
        button.text = b.label.c_str();
        buttons.push_back(button);
    }
    SDL_MessageBoxData data = {};
    data.flags = request->flags;
    data.title = request->caption.c_str();
    data.message = request->text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    plat::BoxAnswer answer;
#ifdef VELM_HAVE_X11
    const char* name = std::getenv("DISPLAY");
    if (name != nullptr && name[0] != '\0') {
        if (Display* display = XOpenDisplay(nullptr)) {
            // The box draws its UTF-8 texts itself, whatever the locale (BoxWindow.h).
            answer = plat::ShowBoxWindow(display, *request);
        } else {
            answer = Failed(std::string("the display ") + name + " cannot be reached");
        }
        WriteAll(plat::EncodeBoxAnswer(answer));
        std::fflush(nullptr);
        _exit(0);
    }
#endif
    answer = ShowSdlBox(data);
    WriteAll(plat::EncodeBoxAnswer(answer));
    // Neither exit handlers nor the leak check: nothing of this program needs them.
    std::fflush(nullptr);
    _exit(0);
}
