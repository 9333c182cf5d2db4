// What BoxProcessTest asks of the X server about a box's window, and what it does there as a
// user or a window manager would, as the test's script runs it while the box is up.
//
// Usage:
//   velm_box_window_probe <window id>
//     Prints, a line each: "window <id>", "owner <id>" (its WM_TRANSIENT_FOR, 0 without one),
//     "focus <id>" (the window that has the keyboard's focus), "place <x> <y> <width> <height>"
//     (on the root), "screen <width> <height>" and "repeat <on> <delay> <interval>" (whether the
//     server repeats a key held down, 1 or 0, after how many milliseconds and how often).
//   velm_box_window_probe close <window id>
//     Sends the window what a window manager sends when its close is clicked: WM_PROTOCOLS
//     with WM_DELETE_WINDOW (and the X server's current time, as a window manager gives the
//     time of the click).
//   velm_box_window_probe stand
//     Maps a small window of its own, "Velm other window", in the screen's lower right corner,
//     prints its id once it is mapped and stays until it is ended (by a signal, or the display's
//     end): another program's window to give the focus to.
// Exit code 1 when the display or the window cannot be read, 2 on a wrong usage.

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Probe(Display* display, Window window) {
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0;
    int y = 0;
    if (XGetWindowAttributes(display, window, &attributes) == 0 ||
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child) == 0)
        return 1;
    Window owner = 0;
    if (XGetTransientForHint(display, window, &owner) == 0) owner = 0;
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    const int screen = DefaultScreen(display);
    XKeyboardState keyboard;
    XGetKeyboardControl(display, &keyboard);
    unsigned delay = 0;
    unsigned interval = 0;
    XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay, &interval);
    std::printf("window %lu\nowner %lu\nfocus %lu\nplace %d %d %d %d\nscreen %d %d\nrepeat %d %u %u\n", window, owner,
                focus, x, y, attributes.width, attributes.height, DisplayWidth(display, screen),
                DisplayHeight(display, screen), keyboard.global_auto_repeat == AutoRepeatModeOn ? 1 : 0, delay,
                interval);
    return 0;
}

// The server's current time: the time of a change to a property of a window of ours.
Time ServerTime(Display* display) {
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, window, PropertyChangeMask);
    const Atom atom = XInternAtom(display, "VELM_PROBE_TIME", False);
    XChangeProperty(display, window, atom, XA_STRING, 8, PropModeReplace, nullptr, 0);
    XEvent event;
    XWindowEvent(display, window, PropertyChangeMask, &event);
    XDestroyWindow(display, window);
    return event.xproperty.time;
}

int Close(Display* display, Window window) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) return 1;
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = static_cast<long>(ServerTime(display));
    if (XSendEvent(display, window, False, NoEventMask, &event) == 0) return 1;
    XSync(display, False);
    return 0;
}

int Stand(Display* display) {
    const int screen = DefaultScreen(display);
    constexpr int kWidth = 60;
    constexpr int kHeight = 40;
    const Window window =
            XCreateSimpleWindow(display, RootWindow(display, screen), DisplayWidth(display, screen) - kWidth - 20,
                                DisplayHeight(display, screen) - kHeight - 20, kWidth, kHeight, 0,
                                BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Velm other window");
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify) break;
    }
    std::printf("%lu\n", window);
    std::fflush(stdout);
    // Until it is ended; the display's end ends it too (the X library's exit).
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool probe = argc == 2 && std::strcmp(argv[1], "stand") != 0;
    const bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    const bool stand = argc == 2 && !probe;
    if (!probe && !close && !stand) {
        std::fprintf(stderr, "usage: %s <window id> | close <window id> | stand\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    int code = 0;
    if (stand) {
        code = Stand(display);
    } else {
        const Window window = std::strtoul(argv[argc - 1], nullptr, 0);
        code = probe ? Probe(display, window) : Close(display, window);
    }
    XCloseDisplay(display);
    return code;
}
