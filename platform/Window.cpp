/*
 * Puts an SDL window behind a message interface modelled on Windows window messages.
 * PumpSystemEvents turns SDL events into WindowMessage records (key, character, mouse, size,
 * focus, close) in the FIFO mQueue, and PeekMessage hands them out one at a time, adding a
 * WM_TIMER when the queue is empty and the timer is due. Frames reach the screen in one of three
 * ways, tried in this order: the window surface (with software GL), the shared GL context
 * (WindowGl), or an SDL renderer with a streaming texture. Present called from a thread other than
 * the creating one only stores the frame; the creating thread shows it at its next PeekMessage or
 * ReadBack. On X11, BeforeBox and AfterBox run around each message box to give the focus back and
 * drop input the box took.
 */
#include "platform/Window.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <SDL_syswm.h>

#ifdef VELM_HAVE_X11
#include <X11/Xlib.h>
#endif

#include "platform/BoxProcess.h"
#include "platform/Clock.h"
#include "platform/DisplayLoss.h"
#include "platform/SdlVideo.h"
#include "platform/TextEncoding.h"
#include "platform/WindowGl.h"

namespace plat {

namespace {

// The window is kept as an untyped pointer, and each SDL call turns it back into an SDL_Window
// through this cast.
SDL_Window* Sdl(void* window) { return static_cast<SDL_Window*>(window); }

// One pair of an SDL keycode and a virtual-key code; VirtualKeyFromSdlKey scans the table in order
// and takes the first match.
struct KeyRow {
    SDL_Keycode sdl;
    int vk;
};

// Keys whose virtual-key code is not their own character.
const KeyRow kKeyTable[] = {
        {SDLK_BACKSPACE, VK_BACK},
        {SDLK_TAB, VK_TAB},
        {SDLK_RETURN, VK_RETURN},
        {SDLK_RETURN2, VK_RETURN},
        {SDLK_KP_ENTER, VK_RETURN},
        {SDLK_LSHIFT, VK_SHIFT},
        {SDLK_RSHIFT, VK_SHIFT},
        {SDLK_LCTRL, VK_CONTROL},
        {SDLK_RCTRL, VK_CONTROL},
        {SDLK_LALT, VK_MENU},
        {SDLK_RALT, VK_MENU},
        {SDLK_PAUSE, VK_PAUSE},
        {SDLK_CAPSLOCK, VK_CAPITAL},
        {SDLK_ESCAPE, VK_ESCAPE},
        {SDLK_SPACE, VK_SPACE},
        {SDLK_PAGEUP, VK_PRIOR},
        {SDLK_PAGEDOWN, VK_NEXT},
        {SDLK_END, VK_END},
        {SDLK_HOME, VK_HOME},
        {SDLK_LEFT, VK_LEFT},
        {SDLK_UP, VK_UP},
        {SDLK_RIGHT, VK_RIGHT},
        {SDLK_DOWN, VK_DOWN},
        {SDLK_PRINTSCREEN, VK_SNAPSHOT},
        {SDLK_INSERT, VK_INSERT},
        {SDLK_DELETE, VK_DELETE},
        {SDLK_LGUI, VK_LWIN},
        {SDLK_RGUI, VK_RWIN},
        {SDLK_APPLICATION, VK_APPS},
        {SDLK_KP_MULTIPLY, VK_MULTIPLY},
        {SDLK_KP_PLUS, VK_ADD},
        {SDLK_KP_MINUS, VK_SUBTRACT},
        {SDLK_KP_PERIOD, VK_DECIMAL},
        {SDLK_KP_DIVIDE, VK_DIVIDE},
        {SDLK_NUMLOCKCLEAR, VK_NUMLOCK},
        {SDLK_SCROLLLOCK, VK_SCROLL},
        {SDLK_SEMICOLON, VK_OEM_1},
        {SDLK_EQUALS, VK_OEM_PLUS},
        {SDLK_COMMA, VK_OEM_COMMA},
        {SDLK_MINUS, VK_OEM_MINUS},
        {SDLK_PERIOD, VK_OEM_PERIOD},
        {SDLK_SLASH, VK_OEM_2},
        {SDLK_BACKQUOTE, VK_OEM_3},
        {SDLK_LEFTBRACKET, VK_OEM_4},
        {SDLK_BACKSLASH, VK_OEM_5},
        {SDLK_RIGHTBRACKET, VK_OEM_6},
        {SDLK_QUOTE, VK_OEM_7},
};

// The index is the digit: entry i maps to VK_NUMPAD0 + i, so the order 0 to 9 must stay as it is.
const SDL_Keycode kKeypadDigits[10] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                       SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};

// Reads SDL's modifier state at the moment of the call, not the state stored in the event. Either
// Shift or either Ctrl sets its bit; Alt has no bit here.
uint32_t ModifierKeyBits() {
    const SDL_Keymod mod = SDL_GetModState();
    uint32_t bits = 0;
    if (mod & KMOD_SHIFT) bits |= MK_SHIFT;
    if (mod & KMOD_CTRL) bits |= MK_CONTROL;
    return bits;
}

// Only the left, right and middle buttons are carried over; any other SDL button gives no bit.
uint32_t ButtonBits(uint32_t sdlButtons) {
    uint32_t bits = 0;
    if (sdlButtons & SDL_BUTTON_LMASK) bits |= MK_LBUTTON;
    if (sdlButtons & SDL_BUTTON_RMASK) bits |= MK_RBUTTON;
    if (sdlButtons & SDL_BUTTON_MMASK) bits |= MK_MBUTTON;
    return bits;
}

// Splits UTF-8 into characters; a malformed byte is a character of its own.
std::vector<std::string> SplitUtf8(const char* text) {
    // Each piece is one character (1 to 4 bytes) that Utf8ToCp1252 then converts on its own.
    std::vector<std::string> out;
    const size_t length = std::strlen(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t size = 1;
        // The length comes from the lead byte alone. A continuation byte (0x80..0xBF) met as a
        // lead is length 1, and any byte from 0xF0 up claims 4.
        if (lead >= 0xF0)
            size = 4;
        else if (lead >= 0xE0)
            size = 3;
        else if (lead >= 0xC0)
            size = 2;
        // A sequence cut off by the end of the text is a single byte, so text[i + k] never reads
        // past the length. For example C3 41 gives C3 and 41 as two pieces, because 41 is not a
        // continuation byte.
        if (i + size > length) size = 1;
        for (size_t k = 1; k < size; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                size = 1;
                break;
            }
        }
        out.push_back(std::string(text + i, size));
        i += size;
    }
    return out;
}

#ifdef VELM_HAVE_X11
// How long the focus may stay with a box whose helper ended without an answer: until the X
// server has closed the helper's connection, the box is there and keeps the focus.
constexpr auto kDeadBoxFocusWait = std::chrono::seconds(2);

// Whether an X server time is not after another. The server's times are milliseconds in 32
// bits, which wrap around every 49.7 days.
bool NotAfter(unsigned long time, unsigned long limit) {
    // The difference is taken modulo 2^32 and read as signed, so the order survives a wrap. For
    // example time 5 and limit 0xFFFFFFF0 give +21, which is after; time 0xFFFFFFF0 and limit 5
    // give -21, which is not after.
    return static_cast<int32_t>(static_cast<uint32_t>(time) - static_cast<uint32_t>(limit)) <= 0;
}

// The presses given to the program's windows while a box was up: up to the time of the event
// that answered it, or all of them when that time is not known.
struct UnderBox {
    // `all` stays true unless AfterBox knows the answer's time, so by default every press under
    // the box goes.
    bool all = true;
    unsigned long until = 0;
};

// A predicate for XCheckIfEvent, where True removes the event. Only KeyPress and ButtonPress can
// match, so releases, motion and the rest stay queued.
Bool IsGivenUnderBox(Display*, XEvent* event, XPointer argument) {
    const UnderBox& under = *reinterpret_cast<const UnderBox*>(argument);
    unsigned long time = 0;
    switch (event->type) {
        case KeyPress: time = event->xkey.time; break;
        case ButtonPress: time = event->xbutton.time; break;
        default: return False;
    }
    return under.all || NotAfter(time, under.until) ? True : False;
}

// Whether the focus is where no program takes keys: what a box that ended without giving it
// back leaves (it reverts to the box's parent, the root window).
bool FocusWithNoProgram(Display* display, ::Window focus) {
    // No focus at all, and the pointer-root mode, count the same as a root window.
    if (focus == None || focus == PointerRoot) return true;
    for (int screen = 0; screen < XScreenCount(display); ++screen) {
        if (focus == XRootWindow(display, screen)) return true;
    }
    return false;
}
#endif

}  // namespace

// Letters map to the uppercase ASCII codes and digits to the digit codes, so SDLK_c gives 'A' + 2
// = 'C'. F1..F12 follow each other in both sets. 0 means no virtual key: TranslateEvent drops such
// keys, and GivenUnderBox drops their releases under a box.
int VirtualKeyFromSdlKey(int32_t sdlKey) {
    if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return 'A' + (sdlKey - SDLK_a);
    if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return '0' + (sdlKey - SDLK_0);
    if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return VK_F1 + (sdlKey - SDLK_F1);
    for (int i = 0; i < 10; ++i) {
        if (sdlKey == kKeypadDigits[i]) return VK_NUMPAD0 + i;
    }
    for (const KeyRow& row : kKeyTable) {
        if (row.sdl == sdlKey) return row.vk;
    }
    return 0;
}

// Display 0 only. The usable bounds are tried first and the full display bounds after them; false
// comes only when both fail.
bool GetWorkArea(ScreenRect* area) {
    if (!EnsureSdlVideo()) return false;
    SDL_Rect rect;
    if (SDL_GetDisplayUsableBounds(0, &rect) != 0 && SDL_GetDisplayBounds(0, &rect) != 0) return false;
    area->x = rect.x;
    area->y = rect.y;
    area->width = rect.w;
    area->height = rect.h;
    return true;
}

// The desktop mode of display 0, not the window's own display mode.
bool GetDesktopSize(int* width, int* height) {
    if (!EnsureSdlVideo()) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

namespace {

// Where SDL found no display it falls back on its in-memory driver by itself: a window there
// is seen by nobody, so it is made only when that driver was asked for (SDL_VIDEODRIVER).
bool NoDisplayFound(std::string* reason) {
    // A non-empty SDL_VIDEODRIVER means the in-memory driver was asked for, so headless video is
    // then no fault. An empty value counts as not set.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!IsHeadlessVideo() || (asked != nullptr && asked[0] != '\0')) return false;
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0') {
        *reason = std::string("cannot open the X display \"") + display + "\"";
    } else {
        *reason = "no display (DISPLAY is not set)";
    }
    return true;
}

}  // namespace

// Returns null with `error` filled (when given) if video cannot start, no display was found, or
// SDL makes no window at all.
std::unique_ptr<Window> Window::Create(const Params& params, std::string* error) {
    std::string reason;
    if (!EnsureSdlVideo(&reason) || NoDisplayFound(&reason)) {
        if (error) *error = "video: " + reason;
        return nullptr;
    }
    // Always created hidden; Show makes it visible, after the owner has set it up.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (params.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (params.maximizable) flags |= SDL_WINDOW_RESIZABLE;
    // An x of -1 in the parameters asks for a centred window.
    int x = params.x == -1 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : params.x;
    int y = params.x == -1 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : params.y;
    int width = params.width;
    int height = params.height;
    SDL_Rect desktop;
    if (params.fullScreen && SDL_GetDisplayBounds(0, &desktop) == 0) {
        // A full-screen window is made over the whole desktop. SDL reports the desktop's
        // size for it from then on; a window manager that does not honour the full-screen
        // state (or none, on a bare X server) would otherwise leave it at the frame's size,
        // and the picture and the pointer would be placed for a client area it lacks.
        x = desktop.x;
        y = desktop.y;
        width = desktop.w;
        height = desktop.h;
    } else if (params.fullScreen) {
        // Without the desktop's bounds a full-screen window falls back on centring.
        x = y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
    }
    // On a real display the window shows frames through the process's GL context, which the
    // 3D device shares; where OpenGL is missing it falls back on SDL's renderer.
    const std::string title = TextForDisplay(params.title);
    SDL_Window* window = nullptr;
    if (!IsHeadlessVideo()) {
        // These attributes must be set before SDL_CreateWindow, because SDL applies them when it
        // makes a GL-capable window: a 2.1 context, no particular profile, double buffered.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags | SDL_WINDOW_OPENGL);
    }
    // The second try has no OpenGL flag. It is also the only try on headless video.
    if (window == nullptr) window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (window == nullptr) {
        if (error) *error = std::string("window: ") + SDL_GetError();
        return nullptr;
    }
    // Other threads ask the window's connection where the pointer is.
    WatchWindowDisplay(window);
    std::unique_ptr<Window> result(new Window());
    result->mWindow = window;
    result->mWindowId = SDL_GetWindowID(window);
    result->mFullScreen = params.fullScreen;
    result->mHeadless = IsHeadlessVideo();
    // The thread that made the window. Present, PresentTexture, SetOverlay, PresentPendingFrame
    // and AfterBox compare the caller against it.
    result->mOwnerThread = std::this_thread::get_id();
    // GL is used only if the window really got the OpenGL flag and its context could be made
    // current. If Load fails, mGl is dropped and frames go through the renderer path.
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL) != 0 && MakeWindowGlCurrent(window)) {
        result->mGl = std::make_unique<WindowGl>();
        if (!result->mGl->Load()) result->mGl.reset();
    }
    // With software GL, frames go to the window surface first: mSurfacePresents makes PresentNow
    // try PresentSurface before anything else.
    if (result->mGl != nullptr && result->mGl->IsSoftware()) {
        // SDL would otherwise make the window surface a texture drawn by a GL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        result->mSoftwareGl = true;
        result->mSurfacePresents = true;
    }
    // Fills the cached origin that GetClientOrigin reads.
    result->UpdateClientOrigin();
    // The program's message boxes belong to this window while it exists.
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    // Only a real X11 window gets an owner for boxes. A non-zero mBoxOwner also tells the
    // destructor that hooks were installed.
    if (!result->mHeadless && SDL_GetWindowWMInfo(window, &system) == SDL_TRUE && system.subsystem == SDL_SYSWM_X11) {
        result->mBoxOwner = static_cast<unsigned long>(system.info.x11.window);
        result->mXDisplay = system.info.x11.display;
        SetBoxOwnerWindow(result->mBoxOwner);
        // The hooks hold a raw pointer to this window. The destructor removes them before anything
        // else, so no box calls into a window that is being destroyed.
        Window* self = result.get();
        SetBoxWindowHooks({[self] { self->BeforeBox(); },
                           [self](bool answered, unsigned long time) { self->AfterBox(answered, time); }});
    }
    // Events from before this window (a previous window's leftovers) are not its own.
    SDL_PumpEvents();
    // Only window events are flushed; input events that are already queued stay.
    SDL_FlushEvents(SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    return result;
}

// The box hooks go first. GL resources are released while the window's context is current, then
// the texture, the renderer and the window follow, in that order.
Window::~Window() {
    if (mBoxOwner != 0) {
        SetBoxWindowHooks({});
        SetBoxOwnerWindow(0);
    }
    if (mGl != nullptr && MakeWindowGlCurrent(mWindow)) mGl->Release();
    mGl.reset();
    ForgetGlWindow(mWindow);
    if (mTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mTexture));
    if (mRenderer) SDL_DestroyRenderer(static_cast<SDL_Renderer*>(mRenderer));
    if (mWindow) SDL_DestroyWindow(Sdl(mWindow));
}

// SDL reports the client area's position. It is stored in atomics so that other threads can read
// it through GetClientOrigin without calling SDL.
void Window::UpdateClientOrigin() {
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(Sdl(mWindow), &x, &y);
    mOriginX.store(x);
    mOriginY.store(y);
}

// Messages come out of the queue in the order they were put in, through PeekMessage.
void Window::Queue(uint32_t message, uint32_t wParam, uint32_t lParam) {
    WindowMessage record;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;
    mQueue.push_back(record);
}

// A message posted from a handler lands behind all the messages already queued.
void Window::PostMessage(uint32_t message, uint32_t wParam, uint32_t lParam) { Queue(message, wParam, lParam); }

// Records whether this window held the X focus, and its revert mode, before the box opens.
// AfterBox only gives the focus back when it was here.
void Window::BeforeBox() {
    mFocusedBeforeBox = false;
#ifdef VELM_HAVE_X11
    Display* display = static_cast<Display*>(mXDisplay);
    // A broken connection answers nothing (DisplayLoss.h).
    if (display == nullptr || DisplayConnectionLost()) return;
    ::Window focus = None;
    int revert = RevertToNone;
    XGetInputFocus(display, &focus, &revert);
    mFocusedBeforeBox = focus == mBoxOwner;
    mRevertBeforeBox = revert;
#endif
}

// `answered` tells whether the box got an answer, and `answerTime` is the X server time of the
// event that answered it (0 when unknown).
void Window::AfterBox(bool answered, unsigned long answerTime) {
#ifdef VELM_HAVE_X11
    Display* display = static_cast<Display*>(mXDisplay);
    if (display == nullptr || DisplayConnectionLost()) return;
    if (mFocusedBeforeBox) {
        // A box that was answered gave the focus back before it said so; one whose helper was
        // ended (killed, crashed) left it on the root window, where no key reaches a program.
        // The window takes it again then, but not from a window the player gave it to.
        const auto deadline = std::chrono::steady_clock::now() + kDeadBoxFocusWait;
        // When the box was answered, the loop looks once. When it was not, it looks every 10 ms
        // for up to kDeadBoxFocusWait, while the dead box still holds the focus, until the focus
        // reverts to the root.
        for (;;) {
            ::Window focus = None;
            int revert = RevertToNone;
            XGetInputFocus(display, &focus, &revert);
            // The focus is already back, so nothing is done.
            if (focus == mBoxOwner) break;
            if (FocusWithNoProgram(display, focus)) {
                XWindowAttributes attributes;
                // The focus is set only on a window that is mapped and viewable, since X refuses
                // to focus one that is not.
                if (XGetWindowAttributes(display, mBoxOwner, &attributes) != 0 && attributes.map_state == IsViewable)
                    XSetInputFocus(display, mBoxOwner, mRevertBeforeBox, CurrentTime);
                XFlush(display);
                break;
            }
            // Focus found on some other program's window is left there.
            if (answered || std::chrono::steady_clock::now() >= deadline) break;
            SDL_Delay(10);
        }
    }
    // Only here, where the window's events are read, are they known to be unread: the presses
    // given while the box was up go, those given after it stay for the next pump. Elsewhere the
    // next pump drops what came meanwhile (GivenUnderBox).
    if (std::this_thread::get_id() != mOwnerThread) return;
    // XSync pulls every event the server has sent so far into Xlib's queue, so the presses given
    // under the box are all there to remove.
    XSync(display, False);
    UnderBox under;
    // Without an answer, or without its time, every queued press counts as given under the box.
    under.all = !answered || answerTime == 0;
    under.until = answerTime;
    XEvent event;
    // The body is empty on purpose: each call removes one matching event, and the loop ends when
    // none is left.
    while (XCheckIfEvent(display, &event, IsGivenUnderBox, reinterpret_cast<XPointer>(&under)) == True) {
    }
    // The events were sorted here already, so the next pump must not treat what follows as given
    // under this box.
    mBoxesClosedSeen = BoxesClosed();
#else
    (void)answered;
    (void)answerTime;
#endif
}

// Input counts as given under a box while a box is open, or when any box has closed since the last
// pump (a change in the BoxesClosed count).
void Window::PumpSystemEvents() {
    // What came while a box was up (on another thread now, or on this one since the last pump
    // when the box's end could not sort its events, AfterBox) was given to the box, as under a
    // box of this window's own.
    const uint64_t closed = BoxesClosed();
    const bool underBox = BoxIsOpen() || closed != mBoxesClosedSeen;
    mBoxesClosedSeen = closed;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Dropped events never reach TranslateEvent, so mKeyHeld and mButtonsHeld stay as they
        // were before the box.
        if (underBox && GivenUnderBox(&event)) continue;
        TranslateEvent(&event);
    }
}

// Presses and wheel turns under a box are always dropped. A release is kept only when the press
// was seen here: a key held before the box and let go under it still reaches the program as a
// release.
bool Window::GivenUnderBox(const void* raw) const {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_TEXTINPUT:
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEWHEEL: return true;
        // A key or button pressed before the box is let go as usual; one pressed under it was
        // never pressed here.
        case SDL_KEYUP: {
            const int vk = VirtualKeyFromSdlKey(event.key.keysym.sym);
            return vk == 0 || !mKeyHeld[vk];
        }
        // mButtonsHeld has one bit per SDL button number, so numbers from 32 up cannot be tracked
        // and are dropped.
        case SDL_MOUSEBUTTONUP: return event.button.button >= 32 || (mButtonsHeld & (1u << event.button.button)) == 0;
        default: return false;
    }
}

void Window::TranslateEvent(const void* raw) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(raw);
    switch (event.type) {
        case SDL_QUIT: Queue(WM_CLOSE, 0, 0); break;
        case SDL_DISPLAYEVENT: Queue(WM_DISPLAYCHANGE, 32, 0); break;
        case SDL_WINDOWEVENT: {
            // Events of other SDL windows are ignored.
            if (event.window.windowID != mWindowId) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // mHeadlessFocus is what HasFocus reports on headless video.
                    mHeadlessFocus = true;
                    Queue(WM_ACTIVATEAPP, 1, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    mHeadlessFocus = false;
                    Queue(WM_ACTIVATEAPP, 0, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // While minimized, size changes are not reported; RESTORED clears the flag.
                    mMinimized = true;
                    Queue(WM_SIZE, SIZE_MINIMIZED, 0);
                    break;
                case SDL_WINDOWEVENT_MAXIMIZED: {
                    // Each size change or exposure calls FrameLost, so the next frame is drawn in
                    // full.
                    FrameLost();
                    int w = 0;
                    int h = 0;
                    GetClientSize(&w, &h);
                    Queue(WM_SIZE, SIZE_MAXIMIZED, MakeLParam(w, h));
                    break;
                }
                case SDL_WINDOWEVENT_RESTORED: {
                    FrameLost();
                    mMinimized = false;
                    int w = 0;
                    int h = 0;
                    GetClientSize(&w, &h);
                    Queue(WM_SIZE, SIZE_RESTORED, MakeLParam(w, h));
                    break;
                }
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    FrameLost();
                    // A full-screen window takes the desktop's size once shown.
                    if (!mMinimized) Queue(WM_SIZE, SIZE_RESTORED, MakeLParam(event.window.data1, event.window.data2));
                    break;
                case SDL_WINDOWEVENT_MOVED:
                    // The move event carries the new client origin, which other threads read
                    // through the atomics.
                    mOriginX.store(event.window.data1);
                    mOriginY.store(event.window.data2);
                    Queue(WM_MOVE, 0, MakeLParam(event.window.data1, event.window.data2));
                    break;
                case SDL_WINDOWEVENT_CLOSE: Queue(WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_EXPOSED:
                    FrameLost();
                    Queue(WM_PAINT, 0, 0);
                    break;
                case SDL_WINDOWEVENT_ENTER: mPointerInside.store(true); break;
                case SDL_WINDOWEVENT_LEAVE: mPointerInside.store(false); break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Keys without a virtual-key code give no message at all.
            const int vk = VirtualKeyFromSdlKey(event.key.keysym.sym);
            if (vk == 0) break;
            const bool down = event.type == SDL_KEYDOWN;
            const Uint16 mod = event.key.keysym.mod;
            const bool alt = (mod & KMOD_ALT) != 0;
            const bool ctrl = (mod & KMOD_CTRL) != 0;
            // The system variants are Alt without Ctrl, F10 alone, and the Alt key itself without
            // Ctrl. Ctrl+Alt (as AltGr sends it) gives plain key messages.
            const bool sys = (alt && !ctrl) || vk == VK_F10 || (vk == VK_MENU && !ctrl);
            // The repeat count is 1, bit 29 is Alt, bit 30 is the previous state and bit 31 the
            // transition. For example, a first press of A with Alt gives 0x20000001, its
            // auto-repeat 0x60000001, and a release without Alt 0xC0000001.
            uint32_t lParam = 1;
            if (alt) lParam |= 1u << 29;
            if (down && (event.key.repeat || mKeyHeld[vk])) lParam |= 1u << 30;
            if (!down) lParam |= (1u << 30) | (1u << 31);
            // Updated after bit 30 was taken from it, so a second down without an up counts as a
            // repeat.
            mKeyHeld[vk] = down;
            if (down)
                Queue(sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<uint32_t>(vk), lParam);
            else
                Queue(sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<uint32_t>(vk), lParam);
            if (!down) break;
            // The control characters the system sends no text for.
            int character = 0;
            if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
                character = vk;
            else if (ctrl && !alt && vk >= 'A' && vk <= 'Z')
                character = vk - 'A' + 1;
            // The character keeps the key's lParam but without the previous-state bit. Ctrl+Alt
            // combinations give no character here.
            if (character != 0 && !(ctrl && alt))
                Queue(alt ? WM_SYSCHAR : WM_CHAR, static_cast<uint32_t>(character), lParam & ~(1u << 30));
            break;
        }
        case SDL_TEXTINPUT: {
            const SDL_Keymod mod = SDL_GetModState();
            const bool alt = (mod & KMOD_ALT) != 0 && (mod & KMOD_CTRL) == 0;
            for (const std::string& character : SplitUtf8(event.text.text)) {
                // '\0' as the replacement makes characters that code page 1252 lacks, and
                // malformed bytes, drop out instead of becoming '?'. A typed NUL is dropped with
                // them.
                const std::string converted = Utf8ToCp1252(character, '\0');
                if (converted.size() != 1 || converted[0] == '\0') continue;
                // The lParam is a repeat count of 1, with bit 29 added under Alt.
                Queue(alt ? WM_SYSCHAR : WM_CHAR, static_cast<unsigned char>(converted[0]), alt ? (1u << 29) | 1u : 1u);
            }
            break;
        }
        case SDL_MOUSEMOTION:
            // The pointer position is cached here for PointerPosition and PointerFrame on any
            // thread, and for wheel messages.
            if (event.motion.windowID != mWindowId) break;
            mPointerX.store(event.motion.x);
            mPointerY.store(event.motion.y);
            mPointerInside.store(true);
            Queue(WM_MOUSEMOVE, ButtonBits(event.motion.state) | ModifierKeyBits(),
                  MakeLParam(event.motion.x, event.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.windowID != mWindowId) break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            // The second click of every pair is a double click, as the system counts them.
            const bool twice = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
            uint32_t message = 0;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    message = down ? (twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
                    break;
                case SDL_BUTTON_RIGHT:
                    message = down ? (twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
                    break;
                case SDL_BUTTON_MIDDLE:
                    message = down ? (twice ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
                    break;
                // Other buttons queue nothing and leave mButtonsHeld unchanged, so their releases
                // under a box are dropped.
                default: return;
            }
            if (down) {
                // Indexed by SDL's button number (1 to 3 here).
                mButtonsHeld |= 1u << event.button.button;
            } else {
                mButtonsHeld &= ~(1u << event.button.button);
            }
            mPointerX.store(event.button.x);
            mPointerY.store(event.button.y);
            // The button bits come from SDL's mouse state at the time of this call, so the button
            // of this event is already set on a down and already clear on an up.
            Queue(message, ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | ModifierKeyBits(),
                  MakeLParam(event.button.x, event.button.y));
            break;
        }
        case SDL_MOUSEWHEEL: {
            // Only the vertical wheel is used; a turn that is horizontal only gives nothing.
            if (event.wheel.windowID != mWindowId || event.wheel.y == 0) break;
            int notches = event.wheel.y;
            // Negated so that the sign matches a wheel that is not reported as flipped.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            // The high word holds notches times WHEEL_DELTA, the low word the button and key bits.
            // A negative product keeps its sign, because only its low 16 bits survive the shift
            // and read back as the same value when the high word is taken as signed.
            const uint32_t wParam = (static_cast<uint32_t>(notches * WHEEL_DELTA) << 16) |
                                    ButtonBits(SDL_GetMouseState(nullptr, nullptr)) | ModifierKeyBits();
            // The wheel message uses the last cached pointer position.
            Queue(WM_MOUSEWHEEL, wParam, MakeLParam(mPointerX.load(), mPointerY.load()));
            break;
        }
        default: break;
    }
}

// A frame left by another thread is shown before events are read. The timer is the lowest
// priority: it fires only when the queue is empty. Its next due time is counted from now, so
// missed periods are not made up: with a period of 50 and a due time of 1000, a look at 1130 gives
// one WM_TIMER, due next at 1180.
bool Window::PeekMessage(WindowMessage* message) {
    PresentPendingFrame();
    PumpSystemEvents();
    if (mQueue.empty() && mTimerPeriodMs != 0) {
        const uint64_t now = NowMs();
        if (now >= mTimerDueMs) {
            mTimerDueMs = now + mTimerPeriodMs;
            Queue(WM_TIMER, 100, 0);
        }
    }
    if (mQueue.empty()) return false;
    *message = mQueue.front();
    mQueue.pop_front();
    return true;
}

// Alt+F4 (bit 29 set) becomes SC_CLOSE, and SC_CLOSE becomes WM_CLOSE. Each step is posted, so it
// arrives through later calls to PeekMessage. The 0xFFF0 mask ignores the low four bits of the
// command.
void Window::DefaultHandling(const WindowMessage& message) {
    switch (message.message) {
        case WM_SYSKEYDOWN:
            if (message.wParam == static_cast<uint32_t>(VK_F4) && (message.lParam & (1u << 29)))
                PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case WM_SYSCOMMAND:
            if ((message.wParam & 0xFFF0) == SC_CLOSE) PostMessage(WM_CLOSE, 0, 0);
            break;
        default: break;
    }
}

// A period of 0 turns the timer off, since PeekMessage then skips it. The first tick comes one
// period after this call.
void Window::SetTimer(uint32_t periodMs) {
    mTimerPeriodMs = periodMs;
    mTimerDueMs = NowMs() + periodMs;
}

void Window::Show(bool activate) {
    SDL_ShowWindow(Sdl(mWindow));
    if (activate) SDL_RaiseWindow(Sdl(mWindow));
    UpdateClientOrigin();
}

void Window::Hide() { SDL_HideWindow(Sdl(mWindow)); }

void Window::BringToFront() {
    // A minimized window is restored first, since raising alone would leave it minimized.
    if (IsMinimized()) SDL_RestoreWindow(Sdl(mWindow));
    SDL_RaiseWindow(Sdl(mWindow));
}

void Window::Minimize() {
    SDL_MinimizeWindow(Sdl(mWindow));
    // The message is queued only once per minimize, because mMinimized is already true on a second
    // call.
    if (mHeadless && !mMinimized) {
        // The in-memory driver tells nobody; say it as a real system would.
        mMinimized = true;
        Queue(WM_SIZE, SIZE_MINIMIZED, 0);
    }
}

bool Window::IsMinimized() const {
    // Either the flag this class keeps (the only one that changes on headless video) or SDL's own
    // flag.
    return mMinimized || (SDL_GetWindowFlags(Sdl(mWindow)) & SDL_WINDOW_MINIMIZED) != 0;
}

bool Window::IsVisible() const { return (SDL_GetWindowFlags(Sdl(mWindow)) & SDL_WINDOW_SHOWN) != 0; }

bool Window::HasFocus() const {
    if (mHeadless) return mHeadlessFocus;
    return (SDL_GetWindowFlags(Sdl(mWindow)) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void Window::GetFrameSizes(int* left, int* top, int* right, int* bottom) const {
    *left = *top = *right = *bottom = 0;
    // SDL fills top, left, bottom, right in that order. Everything is zero when SDL cannot tell
    // the borders.
    if (SDL_GetWindowBordersSize(Sdl(mWindow), top, left, bottom, right) != 0) *left = *top = *right = *bottom = 0;
}

void Window::GetClientOrigin(int* x, int* y) const {
    *x = mOriginX.load();
    *y = mOriginY.load();
}

void Window::GetClientSize(int* width, int* height) const { SDL_GetWindowSize(Sdl(mWindow), width, height); }

// x and y place the frame's outer corner, while SDL positions the client area. With a left border
// of 4 and a top border of 30, Move(100, 100) puts the client at (104, 130).
void Window::Move(int x, int y) {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    GetFrameSizes(&left, &top, &right, &bottom);
    SDL_SetWindowPosition(Sdl(mWindow), x + left, y + top);
    UpdateClientOrigin();
}

void Window::WarpPointer(int x, int y) { SDL_WarpMouseInWindow(Sdl(mWindow), x, y); }

bool Window::PointerInFrame(int* x, int* y) const {
    const bool inside = PointerPosition(x, y);
    const int frameWidth = mFrameWidth.load();
    const int frameHeight = mFrameHeight.load();
    const int placeWidth = mPlaceWidth.load();
    const int placeHeight = mPlaceHeight.load();
    // The pointer is mapped from window coordinates to frame pixels through the last noted place.
    // With a 640-pixel-wide frame shown 1280 wide at x 80, a pointer at x 720 gives (720 - 80) *
    // 640 / 1280 = 320. The result is not clamped, so the bars map outside the frame. Until a
    // place is noted, window coordinates are returned unchanged.
    if (frameWidth > 0 && frameHeight > 0 && placeWidth > 0 && placeHeight > 0) {
        *x = static_cast<int>(static_cast<int64_t>(*x - mPlaceX.load()) * frameWidth / placeWidth);
        *y = static_cast<int>(static_cast<int64_t>(*y - mPlaceY.load()) * frameHeight / placeHeight);
    }
    return inside;
}

bool Window::PointerPosition(int* x, int* y) const {
    // Kept from the events the main thread takes, so that any thread may ask without
    // calling into the system.
    *x = mPointerX.load();
    *y = mPointerY.load();
    return mPointerInside.load();
}

void Window::SetVSync(bool on) {
    if (on == mVSync) return;
    mVSync = on;
    // The renderer's vsync changes at once. GL takes the new interval at the next MakeGlCurrent,
    // and a renderer not yet made takes it when created.
    if (mRenderer != nullptr) SDL_RenderSetVSync(static_cast<SDL_Renderer*>(mRenderer), on ? 1 : 0);
}

int Window::RefreshRate() const {
    SDL_DisplayMode mode;
    // 0 when SDL does not know the mode; SDL itself may also report 0 for an unknown rate.
    if (SDL_GetWindowDisplayMode(Sdl(mWindow), &mode) != 0) return 0;
    return mode.refresh_rate;
}

ScreenRect Window::PresentationRect(int frameWidth, int frameHeight) const {
    ScreenRect rect;
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    // Sizes of zero or less give the rect as default-constructed.
    if (frameWidth <= 0 || frameHeight <= 0 || clientWidth <= 0 || clientHeight <= 0) return rect;
    // The largest size of the frame's shape that fits, centred: bars left and right or
    // above and below.
    if (static_cast<int64_t>(clientWidth) * frameHeight <= static_cast<int64_t>(clientHeight) * frameWidth) {
        rect.width = clientWidth;
        rect.height = static_cast<int>(static_cast<int64_t>(clientWidth) * frameHeight / frameWidth);
    } else {
        rect.height = clientHeight;
        rect.width = static_cast<int>(static_cast<int64_t>(clientHeight) * frameWidth / frameHeight);
    }
    rect.x = (clientWidth - rect.width) / 2;
    rect.y = (clientHeight - rect.height) / 2;
    return rect;
}

bool Window::Present(const uint32_t* pixels, int width, int height, int pitchBytes) {
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    // The owner thread shows the frame at once. Any other thread copies it under the mutex and
    // only marks it pending, and true then means the frame was taken, not yet shown.
    if (std::this_thread::get_id() == mOwnerThread) {
        // A newer frame than one another thread left.
        mHasPendingFrame.store(false);
        return PresentNow(pixels, width, height, pitchBytes);
    }
    std::lock_guard<std::mutex> lock(mPendingMutex);
    mPendingFrame.resize(static_cast<size_t>(width) * height);
    // Rows are packed to the frame's width, dropping the caller's pitch, which is why
    // PresentPendingFrame passes width * 4 as the pitch.
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * pitchBytes);
        std::copy(row, row + width, mPendingFrame.begin() + static_cast<std::ptrdiff_t>(y) * width);
    }
    mPendingWidth = width;
    mPendingHeight = height;
    mHasPendingFrame.store(true);
    return true;
}

void Window::PresentPendingFrame() {
    // A moved overlay is drawn again over the texture frame. This is done only on the owner
    // thread, and only while the texture is still the one shown.
    if (mOverlayMoved.exchange(false) && mTextureFrame != 0 && mGl != nullptr &&
        std::this_thread::get_id() == mOwnerThread && IsGlTextureStillShown(mTextureFrame) && MakeGlCurrent()) {
        int clientWidth = 0;
        int clientHeight = 0;
        GetClientSize(&clientWidth, &clientHeight);
        DrawTextureFrame(clientWidth, clientHeight);
        SDL_GL_SwapWindow(Sdl(mWindow));
        mFramesShown.fetch_add(1);
    }
    // A quick check without the lock; the exchange under the lock decides, so a frame the owner
    // presented meanwhile (which cleared the flag) keeps its place.
    if (!mHasPendingFrame.load()) return;
    std::lock_guard<std::mutex> lock(mPendingMutex);
    if (!mHasPendingFrame.exchange(false)) return;
    PresentNow(mPendingFrame.data(), mPendingWidth, mPendingHeight, mPendingWidth * 4);
}

// Each value is its own atomic, so a reader on another thread can see a mix of an old and a new
// place for the time of one update.
void Window::NotePlace(int width, int height, const ScreenRect& place) {
    mFrameWidth.store(width);
    mFrameHeight.store(height);
    mPlaceX.store(place.x);
    mPlaceY.store(place.y);
    mPlaceWidth.store(place.width);
    mPlaceHeight.store(place.height);
}

bool Window::MakeGlCurrent() {
    if (mGl == nullptr || !MakeWindowGlCurrent(mWindow)) return false;
    const int interval = mVSync ? 1 : 0;
    // The swap interval is set only when vsync has changed, at the point where the window's
    // context is current.
    if (interval != mSwapInterval) {
        SDL_GL_SetSwapInterval(interval);
        mSwapInterval = interval;
    }
    return true;
}

bool Window::PresentGl(const uint32_t* pixels, int width, int height, int pitchBytes) {
    // Upload receives mChanged, the rectangles that changed since the last frame.
    if (!MakeGlCurrent() || !mGl->Upload(pixels, width, height, pitchBytes, &mChanged)) return false;
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    const ScreenRect place = PresentationRect(width, height);
    NotePlace(width, height, place);
    mGl->Draw(place, clientWidth, clientHeight);
    SDL_GL_SwapWindow(Sdl(mWindow));
    mFramesShown.fetch_add(1);
    return true;
}

bool Window::PresentTexture(unsigned texture, int width, int height) {
    // Only the owner thread can draw with the context; any other caller gets false and nothing is
    // shown.
    if (texture == 0 || width <= 0 || height <= 0 || std::this_thread::get_id() != mOwnerThread || !MakeGlCurrent())
        return false;
    mHasPendingFrame.store(false);  // older than this one
    // The window no longer shows a frame from mChanges, so the next PresentNow draws in full.
    FrameLost();
    int clientWidth = 0;
    int clientHeight = 0;
    GetClientSize(&clientWidth, &clientHeight);
    NotePlace(width, height, PresentationRect(width, height));
    // ReadBack and overlay moves draw the frame again from the texture, while its owner has
    // not started the next one in it.
    mTextureFrame = texture;
    mTextureFrameWidth = width;
    mTextureFrameHeight = height;
    // This draw includes the overlay's current position, so a move noted before it is already
    // shown.
    mOverlayMoved.store(false);
    NoteGlTextureShown(texture);
    DrawTextureFrame(clientWidth, clientHeight);
    SDL_GL_SwapWindow(Sdl(mWindow));
    mFramesShown.fetch_add(1);
    return true;
}

void Window::DrawTextureFrame(int clientWidth, int clientHeight) {
    // Without an overlay uploaded, kNoOverlay stands in for the x position and no overlay is
    // drawn.
    mGl->Draw(PresentationRect(mTextureFrameWidth, mTextureFrameHeight), clientWidth, clientHeight, mTextureFrame,
              false, mTextureFrameWidth, mTextureFrameHeight,
              mGl->HasOverlay() ? mOverlayX.load() : WindowGl::kNoOverlay, mOverlayY.load());
}

bool Window::SetOverlay(const uint32_t* pixels, int width, int height) {
    if (mGl == nullptr || std::this_thread::get_id() != mOwnerThread || !MakeGlCurrent()) return false;
    return mGl->UploadOverlay(pixels, width, height);
}

void Window::MoveOverlay(int x, int y) {
    // Any thread may call this: it only stores the position, and PresentPendingFrame draws it on
    // the owner thread.
    mOverlayX.store(x);
    mOverlayY.store(y);
    mOverlayMoved.store(true);
}

void Window::FrameLost() {
    mChanges.Invalidate();
    // With mSurfaceShown false, PresentSurface blacks the whole surface and sends all of it on its
    // next call.
    mSurfaceShown = false;
}

bool Window::PresentSurface(int width, int height) {
    SDL_Surface* surface = SDL_GetWindowSurface(Sdl(mWindow));
    // Only 32-bit formats with the same pixel layout are accepted, so rows are copied without
    // conversion. False here lets PresentNow move to GL for good.
    if (surface == nullptr ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return false;
    const ScreenRect place = PresentationRect(width, height);
    if (place.width <= 0 || place.height <= 0 || place.x + place.width > surface->w ||
        place.y + place.height > surface->h)
        return false;
    NotePlace(width, height, place);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    std::vector<SDL_Rect> update;
    if (!mSurfaceShown) {
        // Whatever the window showed before (a GL frame, nothing) goes; the bars are black.
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        update.push_back({0, 0, surface->w, surface->h});
    }
    const uint32_t* frame = mChanges.Pixels();
    // Unscaled: once the surface shows a frame, only the changed rectangles (in frame coordinates,
    // offset by the place) are copied and updated.
    if (place.width == width && place.height == height) {
        const std::vector<ScreenRect> whole(1, ScreenRect{0, 0, width, height});
        for (const ScreenRect& part : mSurfaceShown ? mChanged : whole) {
            for (int y = part.y; y < part.y + part.height; ++y) {
                uint8_t* to = static_cast<uint8_t*>(surface->pixels) +
                              static_cast<size_t>(place.y + y) * surface->pitch +
                              static_cast<size_t>(place.x + part.x) * 4;
                std::memcpy(to, frame + static_cast<size_t>(y) * width + part.x, static_cast<size_t>(part.width) * 4);
            }
            // After a clear, the update of the whole surface already covers each part.
            if (mSurfaceShown) update.push_back({place.x + part.x, place.y + part.y, part.width, part.height});
        }
    } else {
        // Scaled to the place: the whole picture goes again.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame), width, height, 32,
                                                               width * 4, surface->format->format);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_Rect to = {place.x, place.y, place.width, place.height};
        const bool drawn = from != nullptr && SDL_BlitScaled(from, nullptr, surface, &to) == 0;
        SDL_FreeSurface(from);
        if (!drawn) return false;
        if (mSurfaceShown) update.push_back({place.x, place.y, place.width, place.height});
    }
    // The scaled path has already unlocked the surface, hence the check of `locked`.
    if (SDL_MUSTLOCK(surface) && surface->locked) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurfaceRects(Sdl(mWindow), update.data(), static_cast<int>(update.size())) != 0) return false;
    mSurfaceShown = true;
    mFramesShown.fetch_add(1);
    return true;
}

bool Window::PresentNow(const uint32_t* pixels, int width, int height, int pitchBytes) {
    // The window stops showing a texture frame, so ReadBack and overlay redraws no longer draw
    // from one.
    mTextureFrame = 0;
    mChanges.Take(pixels, width, height, pitchBytes, &mChanged);
    // Nothing changed since the last frame, so nothing is drawn.
    if (mChanged.empty()) return true;  // the window shows this frame already
    if (mSurfacePresents) {
        if (PresentSurface(width, height)) return true;
        // No window surface to show it in: GL from now on, with the whole frame.
        mSurfacePresents = false;
        mSurfaceShown = false;
        // The whole frame is marked changed so that the GL upload sends all of it.
        mChanged.assign(1, ScreenRect{0, 0, width, height});
    }
    if (mGl != nullptr) return PresentGl(pixels, width, height, pitchBytes);
    if (mRenderer == nullptr) {
        // The renderer is made on first use and takes vsync as it is at that moment.
        mRenderer = SDL_CreateRenderer(Sdl(mWindow), -1, mVSync ? SDL_RENDERER_PRESENTVSYNC : 0);
        if (mRenderer == nullptr) return false;
    }
    SDL_Renderer* renderer = static_cast<SDL_Renderer*>(mRenderer);
    // The streaming texture is made again whenever the frame size changes.
    if (mTexture == nullptr || mTextureWidth != width || mTextureHeight != height) {
        if (mTexture) SDL_DestroyTexture(static_cast<SDL_Texture*>(mTexture));
        mTexture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (mTexture == nullptr) return false;
        mTextureWidth = width;
        mTextureHeight = height;
    }
    if (SDL_UpdateTexture(static_cast<SDL_Texture*>(mTexture), nullptr, pixels, pitchBytes) != 0) return false;
    const ScreenRect place = PresentationRect(width, height);
    NotePlace(width, height, place);
    const SDL_Rect dest = {place.x, place.y, place.width, place.height};
    // Clearing to black paints the bars around the placed frame.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, static_cast<SDL_Texture*>(mTexture), nullptr, &dest);
    SDL_RenderPresent(renderer);
    mFramesShown.fetch_add(1);
    return true;
}

bool Window::ReadBack(std::vector<uint32_t>* pixels, int* width, int* height) {
    PresentPendingFrame();
    // Readback follows what is shown: the window surface when it holds the frame, else GL, else
    // the renderer. Every path clears the top byte of each pixel.
    if (mSurfaceShown) {
        SDL_Surface* surface = SDL_GetWindowSurface(Sdl(mWindow));
        if (surface == nullptr) return false;
        pixels->resize(static_cast<size_t>(surface->w) * surface->h);
        for (int y = 0; y < surface->h; ++y) {
            const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                                    static_cast<size_t>(y) * surface->pitch);
            uint32_t* out = pixels->data() + static_cast<size_t>(y) * surface->w;
            for (int x = 0; x < surface->w; ++x) out[x] = row[x] & 0x00FFFFFFu;
        }
        *width = surface->w;
        *height = surface->h;
        return true;
    }
    if (mGl != nullptr) {
        const bool fromTexture = mTextureFrame != 0;
        const int frameWidth = fromTexture ? mTextureFrameWidth : mGl->FrameWidth();
        const int frameHeight = fromTexture ? mTextureFrameHeight : mGl->FrameHeight();
        if (frameWidth <= 0 || !MakeGlCurrent()) return false;
        int clientWidth = 0;
        int clientHeight = 0;
        GetClientSize(&clientWidth, &clientHeight);
        // As below: the back buffer is undefined after a swap, so the frame is drawn again
        // (from the texture it was shown from, with the overlay, when it came from one).
        if (fromTexture)
            DrawTextureFrame(clientWidth, clientHeight);
        else
            mGl->Draw(PresentationRect(frameWidth, frameHeight), clientWidth, clientHeight);
        // The pixels are read before the swap, while the redrawn frame is in the back buffer; the
        // swap then shows it again.
        const bool read = mGl->Read(clientWidth, clientHeight, pixels);
        SDL_GL_SwapWindow(Sdl(mWindow));
        if (!read) return false;
        *width = clientWidth;
        *height = clientHeight;
        return true;
    }
    // Without a renderer and a texture, no frame was ever shown through this path.
    if (mRenderer == nullptr || mTexture == nullptr) return false;
    SDL_Renderer* renderer = static_cast<SDL_Renderer*>(mRenderer);
    int w = 0;
    int h = 0;
    if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
    // The back buffer's contents after a present are undefined on some renderers: draw the
    // last frame once more, read it, and show it again.
    const ScreenRect place = PresentationRect(mTextureWidth, mTextureHeight);
    const SDL_Rect dest = {place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, static_cast<SDL_Texture*>(mTexture), nullptr, &dest);
    pixels->assign(static_cast<size_t>(w) * h, 0);
    const int result = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB888, pixels->data(), w * 4);
    SDL_RenderPresent(renderer);
    if (result != 0) return false;
    // Only the top byte of each pixel is cleared; the colour bytes stay as read.
    for (uint32_t& pixel : *pixels) pixel &= 0x00FFFFFF;
    *width = w;
    *height = h;
    return true;
}

}  // namespace plat
