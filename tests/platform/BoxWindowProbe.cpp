// What BoxProcessTest asks the X server about a box's window, as the test's script runs it
// while the box is up.
//
// Usage: velm_box_window_probe <window id>
// Prints, a line each: "window <id>", "owner <id>" (its WM_TRANSIENT_FOR, 0 without one), "focus <id>" (the
// window that has the keyboard's focus), "place <x> <y> <width> <height>" (on the root),
// "screen <width> <height>" and "repeat <on> <delay> <interval>" (whether the server repeats a
// key held down, 1 or 0, after how many milliseconds and how often). Exit code 1 when the display
// or the window cannot be read.

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <window id>\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Window window = std::strtoul(argv[1], nullptr, 0);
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
    XCloseDisplay(display);
    return 0;
}
