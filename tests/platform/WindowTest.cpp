/*
 * Tests plat::Window and the platform helpers beside it. SDL events are pushed onto SDL's queue
 * and read back through PeekMessage as Windows-style records (message, wParam, lParam), and each
 * table row checks how keys, text, buttons, wheel and window events are translated. Further tests
 * cover Alt+F4 default handling, the timer under a virtual clock, focus, letterboxing, the key
 * table, the clipboard, link filtering and cursors. The XvfbWindow tests need a real X server:
 * they read presented pixels back and check where the pointer lands in full screen.
 */
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "platform/Clipboard.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Links.h"
#include "tests/platform/WaitUntil.h"

namespace {

using plat::WindowMessage;

// True only under SDL's dummy video driver, where the window's focus and state are kept by SDL
// alone.
bool Headless() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::strcmp(driver, "dummy") == 0;
}

// A 320 x 240 window. A failed creation is reported with its error text but still returns null, so
// the caller's ASSERT stops the test.
std::unique_ptr<plat::Window> MakeWindow() {
    plat::Window::Params params;
    params.title = "Test";
    params.width = 320;
    params.height = 240;
    std::string error;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, &error);
    EXPECT_NE(window, nullptr) << error;
    return window;
}

// Takes every message queued at this moment; events pushed onto SDL's queue come out here as
// message records, in order.
std::vector<WindowMessage> Drain(plat::Window& window) {
    std::vector<WindowMessage> out;
    WindowMessage message;
    while (window.PeekMessage(&message)) out.push_back(message);
    return out;
}

// Synthetic events carry this id so the window takes them as its own.
uint32_t WindowId(plat::Window& window) { return SDL_GetWindowID(static_cast<SDL_Window*>(window.NativeHandle())); }

// The memset zeroes every field the test does not set, such as the scancode and the repeat flag,
// so no stale bytes reach the translation.
SDL_Event Key(plat::Window& window, bool down, SDL_Keycode key, Uint16 mod) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId(window);
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    return event;
}

// No window id is set; the table shows text events are translated anyway. strncpy keeps the last
// byte free for the terminator, which the memset already wrote.
SDL_Event Text(const char* utf8) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

// clicks is SDL's count of quick successive clicks at one place; the table shows 2 becoming a
// double-click message and 3 a plain button down.
SDL_Event Button(plat::Window& window, bool down, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId(window);
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = clicks;
    event.button.x = x;
    event.button.y = y;
    return event;
}

SDL_Event Motion(plat::Window& window, int x, int y) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId(window);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

// Each notch becomes a wheel delta of 120 in the message, so 1 gives 120 and -2 gives -240.
SDL_Event Wheel(plat::Window& window, int notches) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = WindowId(window);
    event.wheel.y = notches;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    return event;
}

SDL_Event WindowEvent(plat::Window& window, Uint8 what) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = WindowId(window);
    event.window.event = what;
    return event;
}

// One expected record: wParam is compared under a mask, and lParam only when checkLParam is set.
struct Expected {
    uint32_t message;
    uint32_t wParam;
    // Compared only when checkLParam.
    uint32_t lParam;
    bool checkLParam;
};

TEST(WindowInput, SystemEventsBecomeMessageRecords) {
    std::unique_ptr<plat::Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    plat::Window& w = *window;
    // Drops the messages a new window brings with it, so they are not taken for the first case's.
    Drain(w);

    struct Case {
        const char* why;
        std::vector<SDL_Event> events;
        std::vector<Expected> expected;
    };
    // Bit 29 of a key message's lParam is the Alt context bit. Bit 0 here is a repeat count of 1,
    // and a key up also sets bits 30 and 31 (previously down, being released), as the letter row
    // expects.
    const uint32_t kAltBit = 1u << 29;
    // clang-format off
    const Case cases[] = {
            {"letter key: virtual key of its capital, then its text",
             {Key(w, true, SDLK_a, 0), Text("a"), Key(w, false, SDLK_a, 0)},
             {{plat::WM_KEYDOWN, 'A', 1, true},
              {plat::WM_CHAR, 'a', 0, false},
              {plat::WM_KEYUP, 'A', 1u | (1u << 30) | (1u << 31), true}}},
            {"function and arrow keys from the table",
             {Key(w, true, SDLK_F5, 0), Key(w, true, SDLK_LEFT, 0), Key(w, true, SDLK_KP_3, 0)},
             {{plat::WM_KEYDOWN, 0x74, 0, false}, {plat::WM_KEYDOWN, 0x25, 0, false}, {plat::WM_KEYDOWN, 0x63, 0, false}}},
            {"backspace, tab, enter and escape get their control character",
             {Key(w, true, SDLK_BACKSPACE, 0), Key(w, true, SDLK_TAB, 0), Key(w, true, SDLK_RETURN, 0),
              Key(w, true, SDLK_ESCAPE, 0), Key(w, false, SDLK_RETURN, 0)},
             {{plat::WM_KEYDOWN, 8, 0, false},
              {plat::WM_CHAR, 8, 0, false},
              {plat::WM_KEYDOWN, 9, 0, false},
              {plat::WM_CHAR, 9, 0, false},
              {plat::WM_KEYDOWN, 13, 0, false},
              {plat::WM_CHAR, 13, 0, false},
              {plat::WM_KEYDOWN, 27, 0, false},
              {plat::WM_CHAR, 27, 0, false},
              {plat::WM_KEYUP, 13, 0, false}}},
            {"ctrl+c is character 3",
             {Key(w, true, SDLK_c, KMOD_LCTRL)},
             {{plat::WM_KEYDOWN, 'C', 0, false}, {plat::WM_CHAR, 3, 0, false}}},
            {"alt+enter is a system key with a system character",
             {Key(w, true, SDLK_RETURN, KMOD_LALT)},
             {{plat::WM_SYSKEYDOWN, 13, 1u | kAltBit, true}, {plat::WM_SYSCHAR, 13, 0, false}}},
            {"alt+f4 is a system key",
             {Key(w, true, SDLK_F4, KMOD_LALT)},
             {{plat::WM_SYSKEYDOWN, 0x73, 1u | kAltBit, true}}},
            {"text above 127 arrives in Windows-1252; what 1252 lacks is dropped",
             {Text("\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD!")},
             {{plat::WM_CHAR, 0xE9, 0, false}, {plat::WM_CHAR, 0x80, 0, false}, {plat::WM_CHAR, '!', 0, false}}},
            {"click: down and up at the pointer",
             {Motion(w, 10, 20), Button(w, true, SDL_BUTTON_LEFT, 1, 10, 20), Button(w, false, SDL_BUTTON_LEFT, 1, 10, 20)},
             {{plat::WM_MOUSEMOVE, 0, plat::MakeLParam(10, 20), true},
              {plat::WM_LBUTTONDOWN, 0, plat::MakeLParam(10, 20), true},
              {plat::WM_LBUTTONUP, 0, plat::MakeLParam(10, 20), true}}},
            {"second click of a pair is a double click, the third a single one",
             {Button(w, true, SDL_BUTTON_LEFT, 2, 5, 5), Button(w, true, SDL_BUTTON_RIGHT, 2, 5, 5),
              Button(w, true, SDL_BUTTON_MIDDLE, 2, 5, 5), Button(w, true, SDL_BUTTON_LEFT, 3, 5, 5)},
             {{plat::WM_LBUTTONDBLCLK, 0, 0, false},
              {plat::WM_RBUTTONDBLCLK, 0, 0, false},
              {plat::WM_MBUTTONDBLCLK, 0, 0, false},
              {plat::WM_LBUTTONDOWN, 0, 0, false}}},
            {"wheel in steps of 120 per notch",
             {Wheel(w, 1), Wheel(w, -2)},
             {{plat::WM_MOUSEWHEEL, 120u << 16, 0, false}, {plat::WM_MOUSEWHEEL, static_cast<uint32_t>(-240) << 16, 0, false}}},
            {"focus, minimise, restore, maximise, a new size and close",
             {WindowEvent(w, SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(w, SDL_WINDOWEVENT_FOCUS_GAINED),
              WindowEvent(w, SDL_WINDOWEVENT_MINIMIZED), WindowEvent(w, SDL_WINDOWEVENT_RESTORED),
              WindowEvent(w, SDL_WINDOWEVENT_MAXIMIZED), WindowEvent(w, SDL_WINDOWEVENT_SIZE_CHANGED),
              WindowEvent(w, SDL_WINDOWEVENT_CLOSE)},
             {{plat::WM_ACTIVATEAPP, 0, 0, false},
              {plat::WM_ACTIVATEAPP, 1, 0, false},
              {plat::WM_SIZE, plat::SIZE_MINIMIZED, 0, false},
              {plat::WM_SIZE, plat::SIZE_RESTORED, 0, false},
              {plat::WM_SIZE, plat::SIZE_MAXIMIZED, 0, false},
              {plat::WM_SIZE, plat::SIZE_RESTORED, 0, false},
              {plat::WM_CLOSE, 0, 0, false}}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The event is copied per iteration because SDL_PushEvent takes a non-const pointer; it
        // returns 1 when the event was queued.
        for (SDL_Event event : c.events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        const std::vector<WindowMessage> got = Drain(w);
        // A missing or extra message fails the case here, before the rows are compared one by one.
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].message, c.expected[i].message);
            // Button and modifier bits of the low word are not compared for the wheel.
            const uint32_t mask = got[i].message == plat::WM_MOUSEWHEEL ? 0xFFFF0000u : 0xFFFFFFFFu;
            // For moves and left-button messages wParam carries key and button state flags, which
            // these rows do not fix, so only lParam is checked for them.
            if (got[i].message != plat::WM_MOUSEMOVE && got[i].message != plat::WM_LBUTTONDOWN &&
                got[i].message != plat::WM_LBUTTONUP) {
                EXPECT_EQ(got[i].wParam & mask, c.expected[i].wParam & mask);
            }
            if (c.expected[i].checkLParam) {
                EXPECT_EQ(got[i].lParam, c.expected[i].lParam);
            }
        }
    }
}

// DefaultHandling turns Alt+F4 into a queued WM_SYSCOMMAND with SC_CLOSE, and that message in turn
// into a queued WM_CLOSE, each read by the next PeekMessage.
TEST(WindowInput, AltF4DefaultHandlingAsksToClose) {
    std::unique_ptr<plat::Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    Drain(*window);
    WindowMessage altF4;
    altF4.message = plat::WM_SYSKEYDOWN;
    altF4.wParam = plat::VK_F4;
    // A repeat count of 1 plus the Alt bit, as a real Alt+F4 key down carries.
    altF4.lParam = 1u | (1u << 29);
    window->DefaultHandling(altF4);
    WindowMessage message;
    ASSERT_TRUE(window->PeekMessage(&message));
    EXPECT_EQ(message.message, plat::WM_SYSCOMMAND);
    EXPECT_EQ(message.wParam, plat::SC_CLOSE);
    window->DefaultHandling(message);
    ASSERT_TRUE(window->PeekMessage(&message));
    EXPECT_EQ(message.message, plat::WM_CLOSE);
    // Any other Alt key is left alone.
    WindowMessage altX = altF4;
    altX.wParam = 'X';
    window->DefaultHandling(altX);
    // Nothing was queued, so Alt+X was not turned into a command.
    EXPECT_FALSE(window->PeekMessage(&message));
}

// The window's timer reads the clock installed by ScopedClock, so advancing the virtual clock
// drives it without any real waiting.
TEST(WindowInput, TimerAddsOneMessagePerPeriodWhenIdle) {
    plat::VirtualClock clock(1000);
    plat::ScopedClock scoped(clock);
    std::unique_ptr<plat::Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    Drain(*window);
    window->SetTimer(10);
    WindowMessage message;
    EXPECT_FALSE(window->PeekMessage(&message));
    // After exactly one 10 ms period a single WM_TIMER is queued, and none follows until the next
    // period passes.
    clock.Advance(10);
    ASSERT_TRUE(window->PeekMessage(&message));
    EXPECT_EQ(message.message, plat::WM_TIMER);
    EXPECT_FALSE(window->PeekMessage(&message));
    // A period of 0 stops the timer: 100 ms later nothing is queued.
    window->SetTimer(0);
    clock.Advance(100);
    EXPECT_FALSE(window->PeekMessage(&message));
}

// Under the dummy driver the window counts as focused from its creation until a focus-lost event
// is read, and Minimize is reported back by IsMinimized.
TEST(WindowInput, HeadlessWindowHasFocusUntilToldOtherwise) {
    if (!Headless()) GTEST_SKIP() << "needs the dummy video driver";
    std::unique_ptr<plat::Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->HasFocus());
    SDL_Event lost = WindowEvent(*window, SDL_WINDOWEVENT_FOCUS_LOST);
    SDL_PushEvent(&lost);
    // The pushed event only takes effect once the window reads its queue.
    Drain(*window);
    EXPECT_FALSE(window->HasFocus());
    window->Minimize();
    EXPECT_TRUE(window->IsMinimized());
}

// PresentationRect scales the frame to fit the client area at the frame's own aspect ratio and
// centres it, leaving bars on the other axis.
TEST(WindowInput, LetterboxKeepsTheFrameShape) {
    std::unique_ptr<plat::Window> window = MakeWindow();  // 320 x 240
    ASSERT_NE(window, nullptr);
    const plat::ScreenRect same = window->PresentationRect(320, 240);
    EXPECT_EQ(same.x, 0);
    EXPECT_EQ(same.width, 320);
    // 640 x 240 scaled to 320 wide is 320 x 120, and the 120 spare rows split into 60 above and 60
    // below.
    const plat::ScreenRect wide = window->PresentationRect(640, 240);  // bars above and below
    EXPECT_EQ(wide.width, 320);
    EXPECT_EQ(wide.height, 120);
    EXPECT_EQ(wide.y, 60);
    // 100 x 240 already fills the height at scale 1, so it stays 100 wide and the 220 spare
    // columns give x = 110.
    const plat::ScreenRect tall = window->PresentationRect(100, 240);  // bars left and right
    EXPECT_EQ(tall.height, 240);
    EXPECT_EQ(tall.width, 100);
    EXPECT_EQ(tall.x, 110);
}

// SDL key codes map to Windows virtual-key codes: letters and digits to their capital ASCII codes,
// the other keys by table, and an unknown key to 0.
TEST(VirtualKeys, TableRows) {
    struct Row {
        SDL_Keycode sdl;
        int vk;
    };
    const Row rows[] = {{SDLK_a, 'A'},      {SDLK_z, 'Z'},       {SDLK_0, '0'},     {SDLK_F1, 0x70},
                        {SDLK_F12, 0x7B},   {SDLK_LCTRL, 0x11},  {SDLK_RALT, 0x12}, {SDLK_LSHIFT, 0x10},
                        {SDLK_SPACE, 0x20}, {SDLK_DELETE, 0x2E}, {SDLK_KP_0, 0x60}, {SDLK_KP_ENTER, 0x0D},
                        {SDLK_MINUS, 0xBD}, {SDLK_SLASH, 0xBF},  {SDLK_UNKNOWN, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sdl);
        EXPECT_EQ(plat::VirtualKeyFromSdlKey(row.sdl), row.vk);
    }
}

// The text goes in and comes back as Windows-1252, so each character above 127 must survive
// whatever conversion the clipboard itself needs.
TEST(Clipboard, RoundTripKeepsCharactersAbove127) {
    const std::string text = "caf\xE9 \x80 5 \xFC\xDF";  // café € 5 üß in Windows-1252
    ASSERT_TRUE(plat::SetClipboardText(text));
    std::string back;
    ASSERT_TRUE(plat::GetClipboardText(&back));
    EXPECT_EQ(back, text);
}

// The test handler only records each link that would be opened, and the final count shows that
// exactly the three allowed rows reached it.
TEST(Links, OnlyWebAndMailLinksAreOpened) {
    std::vector<std::string> opened;
    plat::SetOpenLinkHandlerForTests([&](const std::string& link) {
        opened.push_back(link);
        return true;
    });
    struct Row {
        const char* link;
        bool opens;
    };
    // Rejected rows cover other schemes, a plain path, a scheme with nothing after it, a line
    // break inside the link and the empty string; the uppercase HTTPS row shows that the scheme
    // match ignores case.
    const Row rows[] = {{"http://example.com/", true},
                        {"HTTPS://example.com/buy", true},
                        {"mailto:someone@example.com", true},
                        {"file:///etc/passwd", false},
                        {"/usr/bin/xterm", false},
                        {"javascript:alert(1)", false},
                        {"http://", false},
                        {"http://a\nb", false},
                        {"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.link);
        EXPECT_EQ(plat::OpenLink(row.link), row.opens);
    }
    // Clearing the handler keeps the lambda, which refers to this test's vector, from being called
    // after the test ends.
    plat::SetOpenLinkHandlerForTests(nullptr);
    EXPECT_EQ(opened.size(), 3u);
}

// Cursors of all three kinds are built and shown even on a display that cannot show them. The test
// checks that each creation gives an object and that showing them, null included, completes.
TEST(Cursors, MadeEvenWhereNoneCanBeShown) {
    // A 32 x 32 monochrome mask takes 4 bytes per row, 128 bytes in all. An all-set AND mask with
    // a zero XOR mask leaves every pixel transparent.
    uint8_t andMask[32 * 4];
    uint8_t xorMask[32 * 4];
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0, sizeof xorMask);
    std::unique_ptr<plat::Cursor> hand = plat::Cursor::FromMonochrome(andMask, xorMask, 32, 32, 11, 4);
    ASSERT_NE(hand, nullptr);
    std::unique_ptr<plat::Cursor> arrow = plat::Cursor::FromSystem(plat::SystemCursor::Arrow);
    ASSERT_NE(arrow, nullptr);
    // Four ARGB pixels of a 2 x 2 image with differing alpha values, with the hot spot at the
    // top-left corner.
    const uint32_t pixels[4] = {0xFF000000, 0xFFFFFFFF, 0, 0x80FF0000};
    std::unique_ptr<plat::Cursor> colour = plat::Cursor::FromArgb(pixels, 2, 2, 0, 0);
    ASSERT_NE(colour, nullptr);
    plat::ShowCursor(arrow.get());
    // Null is passed between two real cursors to show that showing no cursor is accepted.
    plat::ShowCursor(nullptr);
    plat::ShowCursor(colour.get());
}

// True when the test runs on the X server of its own ctest entry.
bool UnderXvfb() {
    const char* flag = std::getenv("VELM_XVFB");
    return flag != nullptr && std::strcmp(flag, "1") == 0 && std::getenv("DISPLAY") != nullptr;
}

// A shown 64 x 48 window with its first messages taken; null (and the error) when it cannot be made.
std::unique_ptr<plat::Window> OpenShownXvfbWindow(std::string* error) {
    plat::Window::Params params;
    params.title = "Xvfb";
    params.width = 64;
    params.height = 48;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, error);
    if (window == nullptr) return nullptr;
    // Showing the window queues messages of its own, and all of them are taken so each test starts
    // from an empty queue.
    window->Show(true);
    WindowMessage message;
    while (window->PeekMessage(&message)) {
    }
    return window;
}

// Opens a real window on an X server (Xvfb, started by the test's own ctest entry),
// presents a known frame and reads it back from the renderer.
TEST(XvfbWindow, PresentedFrameReadsBack) {
    if (!UnderXvfb()) GTEST_SKIP() << "runs under xvfb-run only (ctest entry test_platform_window_xvfb)";
    std::string error;
    std::unique_ptr<plat::Window> window = OpenShownXvfbWindow(&error);
    ASSERT_NE(window, nullptr) << error;
    // Four quadrants of known colours, with a padded pitch.
    const int pitchWords = 64 + 7;
    // Each row is padded with 7 words of a marker value, so a Present that ignored the pitch would
    // show the marker or rows shifted sideways.
    std::vector<uint32_t> frame(static_cast<size_t>(pitchWords) * 48, 0xDEADBEEF);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The four quadrant colours all differ, so each sample below tells its quadrant apart.
            uint32_t colour = x < 32 ? (y < 24 ? 0xFF0000u : 0x00FF00u) : (y < 24 ? 0x0000FFu : 0x123456u);
            frame[static_cast<size_t>(y) * pitchWords + x] = colour;
        }
    }
    // The pitch is given in bytes: 71 words of 4 bytes each.
    ASSERT_TRUE(window->Present(frame.data(), 64, 48, pitchWords * 4)) << SDL_GetError();
    std::vector<uint32_t> back;
    int width = 0;
    int height = 0;
    // ReadBack gives rows of exactly width words without padding, which the y * 64 + x indexing
    // below relies on.
    ASSERT_TRUE(window->ReadBack(&back, &width, &height)) << SDL_GetError();
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    // One sample well inside each quadrant, away from the edges where scaling could blend colours.
    EXPECT_EQ(back[static_cast<size_t>(5) * 64 + 5], 0xFF0000u);
    EXPECT_EQ(back[static_cast<size_t>(5) * 64 + 60], 0x0000FFu);
    EXPECT_EQ(back[static_cast<size_t>(40) * 64 + 5], 0x00FF00u);
    EXPECT_EQ(back[static_cast<size_t>(40) * 64 + 60], 0x123456u);
}

// A frame presented again unchanged is not shown again; one with a few pixels changed shows
// them, and the rest of the picture stays as it was.
TEST(XvfbWindow, OnlyChangedFramesAreShown) {
    if (!UnderXvfb()) GTEST_SKIP() << "runs under xvfb-run only (ctest entry test_platform_window_xvfb)";
    std::string error;
    std::unique_ptr<plat::Window> window = OpenShownXvfbWindow(&error);
    ASSERT_NE(window, nullptr) << error;
    std::vector<uint32_t> frame(static_cast<size_t>(64) * 48);
    // The index times a large constant, masked to the low 24 bits, gives the pixels varied
    // colours, so a pixel that ended up in the wrong place would not match.
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    ASSERT_TRUE(window->Present(frame.data(), 64, 48, 64 * 4)) << SDL_GetError();
    // FramesShown counts frames actually put on screen; the baseline is taken after the first
    // Present, so only later frames are counted.
    const uint64_t shown = window->FramesShown();
    ASSERT_TRUE(window->Present(frame.data(), 64, 48, 64 * 4));
    EXPECT_EQ(window->FramesShown(), shown) << "an unchanged frame was shown again";

    // Two pixels on neighbouring rows change. The next Present must show exactly one more frame,
    // and the read-back must match the whole new frame, unchanged pixels included.
    frame[static_cast<size_t>(20) * 64 + 30] = 0x00FF00;
    frame[static_cast<size_t>(21) * 64 + 31] = 0x0000FF;
    ASSERT_TRUE(window->Present(frame.data(), 64, 48, 64 * 4));
    EXPECT_EQ(window->FramesShown(), shown + 1);
    std::vector<uint32_t> back;
    int width = 0;
    int height = 0;
    ASSERT_TRUE(window->ReadBack(&back, &width, &height)) << SDL_GetError();
    ASSERT_EQ(width, 64);
    ASSERT_EQ(height, 48);
    int differences = 0;
    for (size_t i = 0; i < frame.size(); ++i) differences += back[i] != frame[i];
    EXPECT_EQ(differences, 0);

    // A window shown again after being covered shows the next frame whole, even unchanged.
    SDL_Event exposed{};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window->NativeHandle()));
    // Drain makes the window handle the expose before the next Present, which must then count as
    // shown although the frame is unchanged.
    SDL_PushEvent(&exposed);
    Drain(*window);
    ASSERT_TRUE(window->Present(frame.data(), 64, 48, 64 * 4));
    EXPECT_EQ(window->FramesShown(), shown + 2);
}

// The last WM_MOUSEMOVE of the first messages that bring one, as client pixels; false when
// none comes within the bound on a hang (the pointer is not over the window).
bool WaitForPointer(plat::Window& window, int* x, int* y) {
    // Reads every queued message in each round until a round has seen at least one move. The
    // position kept is that of the last move in that round.
    return velmtest::WaitUntil([&] {
        bool moved = false;
        WindowMessage message;
        while (window.PeekMessage(&message)) {
            // lParam packs client x in its low word and y in its high word, read as signed, so a
            // point left of or above the client area comes out negative.
            if (message.message == plat::WM_MOUSEMOVE) {
                *x = plat::LowWordSigned(message.lParam);
                *y = plat::HighWordSigned(message.lParam);
                moved = true;
            }
        }
        return moved;
    });
}

// A full-screen window on a desktop larger than its frame (a 4:3 frame of half the desktop's
// width): the pointer put on desktop pixels arrives at those client pixels, and the frame
// pixel PresentationRect maps them to is the one the presented picture shows there. A window
// left at the frame's size while SDL reports the desktop's would not see the pointer near
// the far corner, and would show another part of the picture under it.
TEST(XvfbWindow, FullScreenPointerLandsOnTheFramePixelShownUnderIt) {
    // The same condition as UnderXvfb, written out here.
    const char* flag = std::getenv("VELM_XVFB");
    if (flag == nullptr || std::strcmp(flag, "1") != 0 || std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "runs under xvfb-run only (ctest entry test_platform_window_xvfb)";
    int desktopWidth = 0;
    int desktopHeight = 0;
    ASSERT_TRUE(plat::GetDesktopSize(&desktopWidth, &desktopHeight));
    plat::Window::Params params;
    params.title = "Xvfb";
    // A 4:3 frame half the desktop wide, so full screen has to scale it up; with a 1024 x 768
    // desktop the frame is 512 x 384.
    params.width = desktopWidth / 2;
    params.height = params.width * 3 / 4;
    params.fullScreen = true;
    std::string error;
    std::unique_ptr<plat::Window> window = plat::Window::Create(params, &error);
    ASSERT_NE(window, nullptr) << error;
    window->Show(true);
    int clientWidth = 0;
    int clientHeight = 0;
    window->GetClientSize(&clientWidth, &clientHeight);
    // In full screen the client area is the whole desktop, not the requested frame size.
    EXPECT_EQ(clientWidth, desktopWidth);
    EXPECT_EQ(clientHeight, desktopHeight);

    // Each frame pixel holds its own position: x in the upper twelve bits, y in the lower.
    const int frameWidth = params.width;
    const int frameHeight = params.height;
    std::vector<uint32_t> frame(static_cast<size_t>(frameWidth) * frameHeight);
    // Packing x above y this way stays unambiguous while both are below 4096.
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x)
            frame[static_cast<size_t>(y) * frameWidth + x] = static_cast<uint32_t>(x) << 12 | static_cast<uint32_t>(y);
    ASSERT_TRUE(window->Present(frame.data(), frameWidth, frameHeight, frameWidth * 4)) << SDL_GetError();
    std::vector<uint32_t> shown;
    int shownWidth = 0;
    int shownHeight = 0;
    ASSERT_TRUE(window->ReadBack(&shown, &shownWidth, &shownHeight)) << SDL_GetError();
    // The read-back covers the whole client area, bars included, so it is indexed by client
    // pixels.
    ASSERT_EQ(shownWidth, clientWidth);
    ASSERT_EQ(shownHeight, clientHeight);

    const plat::ScreenRect place = window->PresentationRect(frameWidth, frameHeight);
    ASSERT_GT(place.width, frameWidth);  // drawn larger than the frame, so the mapping scales
    int originX = 0;
    int originY = 0;
    // SDL_WarpMouseGlobal takes desktop coordinates, so each client point is offset by the client
    // area's origin on the desktop.
    window->GetClientOrigin(&originX, &originY);
    struct Point {
        const char* where;
        int x, y;  // client pixels
    };
    // Points three pixels inside the corners of the drawn frame test the far edges as well as the
    // centre.
    const Point points[] = {
            {"centre", place.x + place.width / 2, place.y + place.height / 2},
            {"near the frame's top-left", place.x + 3, place.y + 3},
            {"near the frame's bottom-right", place.x + place.width - 3, place.y + place.height - 3},
            {"near the frame's bottom-left", place.x + 3, place.y + place.height - 3},
    };
    for (const Point& point : points) {
        SCOPED_TRACE(point.where);
        SDL_WarpMouseGlobal(originX + point.x, originY + point.y);
        int x = -1;
        int y = -1;
        // The warp reaches the window as a later mouse-move message, so the test waits for it
        // instead of reading the position at once.
        ASSERT_TRUE(WaitForPointer(*window, &x, &y)) << "the pointer did not reach the window";
        EXPECT_EQ(x, point.x);
        EXPECT_EQ(y, point.y);
        // The inverse of the placement, truncating. For example, with the frame drawn at twice its
        // size, client x = place.x + 7 maps to 7 * w / 2w = 3.5, so frame x 3.
        const int logicalX = (x - place.x) * frameWidth / place.width;
        const int logicalY = (y - place.y) * frameHeight / place.height;
        // The shown pixel under the pointer names, through its packed bits, the frame pixel the
        // scaling put there.
        const uint32_t pixel = shown[static_cast<size_t>(y) * shownWidth + x];
        // Scaling rounds to the nearest source pixel; the mapping truncates.
        EXPECT_NEAR(static_cast<int>(pixel >> 12), logicalX, 1);
        EXPECT_NEAR(static_cast<int>(pixel & 0xFFF), logicalY, 1);
    }
}

}  // namespace
