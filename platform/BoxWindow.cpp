#include "platform/BoxWindow.h"

#include <SDL_messagebox.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <optional>

#include <unistd.h>

#include "platform/TextEncoding.h"

namespace plat {
namespace {

// The box's font: a core font in ISO 10646 encoding, so that each character is drawn by its
// code point whatever the locale. The first is the look of the box as SDL's X11 box draws it
// (misc-fixed, 7 x 13); any font of that kind and size otherwise. The last names the kind in
// the reason when the display has none.
const char* const kFontPatterns[] = {
        "-misc-fixed-medium-r-normal--13-120-*-*-c-70-iso10646-1",
        "-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1",
};
// The look of SDL's X11 box: its colours and spacing.
constexpr int kMargin = 10;  // around the text, between the text and the buttons, below them
constexpr int kButtonPadX = 12;
constexpr int kButtonPadY = 4;
constexpr int kMinButtonWidth = 64;
constexpr int kButtonGap = 10;
constexpr int kMinBoxWidth = 200;
// The frame that marks the button Return presses, this far inside the button's edge.
constexpr int kMarkInset = 2;
// The box keeps this far from the screen's edges when it can.
constexpr int kScreenEdge = 16;
// Ends the last line of a text cut to the lines that fit the screen.
constexpr char kCutMark[] = " ...";
// Drawn for a character the font lacks and for a byte that is not UTF-8.
constexpr unsigned kReplacementCharacter = 0xFFFD;
// The characters of one drawing request at most (the X server's requests have a size limit).
constexpr size_t kDrawChunk = 1024;

struct Rgb {
    unsigned short r, g, b;
};
constexpr Rgb kBackground = {56, 54, 53};
constexpr Rgb kTextColour = {209, 207, 205};
constexpr Rgb kButtonBorder = {140, 135, 129};
constexpr Rgb kButtonBackground = {105, 102, 99};
constexpr Rgb kButtonUnderPointer = {205, 202, 53};

// An X error about the box's requests (an owner that went away meanwhile, a focus the server
// refuses) is no reason to leave the box.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

unsigned long Pixel(Display* display, const Rgb& rgb) {
    XColor colour;
    std::memset(&colour, 0, sizeof colour);
    colour.red = static_cast<unsigned short>(rgb.r * 257);
    colour.green = static_cast<unsigned short>(rgb.g * 257);
    colour.blue = static_cast<unsigned short>(rgb.b * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour) == 0)
        return rgb.r + rgb.g + rgb.b > 3 * 127 ? WhitePixel(display, DefaultScreen(display))
                                               : BlackPixel(display, DefaultScreen(display));
    return colour.pixel;
}

// Whether the font draws the code point: within its range of characters and, where the font
// gives each character's metrics, one whose metrics are not all zero (the X protocol's mark of
// a character the font does not have). Control characters are never drawn as such.
bool FontHas(const XFontStruct* font, long codePoint) {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint > 0xFFFF) return false;
    const unsigned byte1 = static_cast<unsigned>(codePoint) >> 8;
    const unsigned byte2 = static_cast<unsigned>(codePoint) & 0xFF;
    if (byte1 < font->min_byte1 || byte1 > font->max_byte1 || byte2 < font->min_char_or_byte2 ||
        byte2 > font->max_char_or_byte2)
        return false;
    if (font->per_char == nullptr) return true;
    const size_t columns = font->max_char_or_byte2 - font->min_char_or_byte2 + 1;
    const XCharStruct& metrics =
            font->per_char[(byte1 - font->min_byte1) * columns + (byte2 - font->min_char_or_byte2)];
    return metrics.width != 0 || metrics.lbearing != 0 || metrics.rbearing != 0 || metrics.ascent != 0 ||
           metrics.descent != 0;
}

XChar2b Char2b(unsigned codePoint) {
    XChar2b c;
    c.byte1 = static_cast<unsigned char>(codePoint >> 8);
    c.byte2 = static_cast<unsigned char>(codePoint & 0xFF);
    return c;
}

struct Button {
    const BoxRequest::Button* source = nullptr;
    std::vector<XChar2b> label;
    int labelWidth = 0;
    int x = 0, y = 0, width = 0, height = 0;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

class BoxWindow {
public:
    BoxWindow(Display* display, const BoxRequest& request) : mDisplay(display), mRequest(request) {}
    ~BoxWindow() {
        if (mWindow != 0) {
            GiveFocusBack();
            XDestroyWindow(mDisplay, mWindow);
        }
        if (mGc != nullptr) XFreeGC(mDisplay, mGc);
        if (mFont != nullptr) XFreeFont(mDisplay, mFont);
        XFlush(mDisplay);
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;

    BoxAnswer Run() {
        for (const char* pattern : kFontPatterns) {
            mFont = XLoadQueryFont(mDisplay, pattern);
            if (mFont != nullptr) break;
        }
        if (mFont == nullptr) {
            BoxAnswer failed;
            failed.kind = BoxAnswer::Kind::Failed;
            failed.why = std::string("no font ") + kFontPatterns[std::size(kFontPatterns) - 1];
            return failed;
        }
        mReplacement = FontHas(mFont, kReplacementCharacter) ? Char2b(kReplacementCharacter) : Char2b('?');
        Lay();
        // A key held down repeats as presses alone, its one release when it is let go.
        XkbSetDetectableAutoRepeat(mDisplay, True, nullptr);
        // Where the keyboard goes once the box has gone.
        XGetInputFocus(mDisplay, &mFocusBefore, &mRevertBefore);
        Make();
        return Wait();
    }

private:
    // The characters of a piece of UTF-8 text as the font draws them.
    std::vector<XChar2b> Glyphs(const std::string& text) const {
        std::vector<XChar2b> glyphs;
        glyphs.reserve(text.size());
        for (size_t at = 0; at < text.size();) {
            long codePoint = -1;
            at += Utf8CharAt(text, at, &codePoint);
            glyphs.push_back(FontHas(mFont, codePoint) ? Char2b(static_cast<unsigned>(codePoint)) : mReplacement);
        }
        return glyphs;
    }

    int Width(const std::vector<XChar2b>& glyphs) const {
        int width = 0;
        for (size_t at = 0; at < glyphs.size(); at += kDrawChunk)
            width +=
                    XTextWidth16(mFont, glyphs.data() + at, static_cast<int>(std::min(kDrawChunk, glyphs.size() - at)));
        return width;
    }

    int Width(const std::string& text) const { return Width(Glyphs(text)); }

    void DrawGlyphs(int x, int y, const std::vector<XChar2b>& glyphs) {
        for (size_t at = 0; at < glyphs.size(); at += kDrawChunk) {
            const int count = static_cast<int>(std::min(kDrawChunk, glyphs.size() - at));
            XDrawString16(mDisplay, mWindow, mGc, x, y, glyphs.data() + at, count);
            x += XTextWidth16(mFont, glyphs.data() + at, count);
        }
    }

    // The text wrapped for the screen, the buttons and the box's size and place.
    void Lay() {
        const int screen = DefaultScreen(mDisplay);
        const int screenWidth = DisplayWidth(mDisplay, screen);
        const int screenHeight = DisplayHeight(mDisplay, screen);
        mLineHeight = std::max(1, mFont->ascent + mFont->descent);
        mAscent = mFont->ascent;
        const int textRoom = std::max(kMinBoxWidth, screenWidth - 2 * kScreenEdge) - 2 * kMargin;
        const int buttonHeight = mLineHeight + 2 * kButtonPadY;
        // The lines that fit the screen's height beside the buttons, one at least.
        const int heightRoom = std::max(0, screenHeight - 2 * kScreenEdge) - 3 * kMargin - buttonHeight;
        const size_t lineRoom = static_cast<size_t>(std::max(1, heightRoom / mLineHeight));
        const auto width = [this](const std::string& piece) { return Width(piece); };
        bool cut = false;
        std::vector<std::string> lines = WrapBoxText(mRequest.text, textRoom, width, lineRoom, &cut);
        if (cut) {
            // The last line that fits ends with the mark, in its room; the whole text is on
            // stderr.
            lines.back() = CutBoxLine(lines.back(), kCutMark, textRoom, width);
            std::fprintf(stderr, "The message box shows the start of its text, what fits the screen. Its text:\n%s\n",
                         mRequest.text.c_str());
            std::fflush(stderr);
        }
        int textWidth = 0;
        for (const std::string& line : lines) {
            mLines.push_back(Glyphs(line));
            textWidth = std::max(textWidth, Width(mLines.back()));
        }
        int rowWidth = 0;
        for (const BoxRequest::Button& source : mRequest.buttons) {
            Button button;
            button.source = &source;
            button.label = Glyphs(source.label);
            button.labelWidth = Width(button.label);
            button.width = std::max(kMinButtonWidth, button.labelWidth + 2 * kButtonPadX);
            button.height = buttonHeight;
            rowWidth += (mButtons.empty() ? 0 : kButtonGap) + button.width;
            if ((source.flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) != 0 && mMarked < 0)
                mMarked = static_cast<int>(mButtons.size());
            mButtons.push_back(button);
        }
        mWidth = std::max(kMinBoxWidth, std::max(textWidth, rowWidth) + 2 * kMargin);
        mHeight = kMargin + static_cast<int>(mLines.size()) * mLineHeight + kMargin + buttonHeight + kMargin;
        int x = (mWidth - rowWidth) / 2;
        for (Button& button : mButtons) {
            button.x = x;
            button.y = mHeight - kMargin - buttonHeight;
            x += button.width + kButtonGap;
        }

        // Centred over the owner (a third down) while it is there, else on the screen; on it.
        int left = (screenWidth - mWidth) / 2;
        int top = (screenHeight - mHeight) / 3;
        XWindowAttributes owner;
        Window child = 0;
        int ownerX = 0;
        int ownerY = 0;
        if (mRequest.owner != 0 && XGetWindowAttributes(mDisplay, mRequest.owner, &owner) != 0 &&
            owner.map_state == IsViewable &&
            XTranslateCoordinates(mDisplay, mRequest.owner, RootWindow(mDisplay, screen), 0, 0, &ownerX, &ownerY,
                                  &child) != 0) {
            mOwner = mRequest.owner;
            left = ownerX + (owner.width - mWidth) / 2;
            top = ownerY + (owner.height - mHeight) / 3;
        }
        mLeft = std::max(0, std::min(left, screenWidth - mWidth));
        mTop = std::max(0, std::min(top, screenHeight - mHeight));
    }

    Atom Intern(const char* name) const { return XInternAtom(mDisplay, name, False); }

    void Make() {
        const int screen = DefaultScreen(mDisplay);
        mBackground = Pixel(mDisplay, kBackground);
        mTextPixel = Pixel(mDisplay, kTextColour);
        mBorderPixel = Pixel(mDisplay, kButtonBorder);
        mButtonPixel = Pixel(mDisplay, kButtonBackground);
        mUnderPointerPixel = Pixel(mDisplay, kButtonUnderPointer);
        mWindow =
                XCreateSimpleWindow(mDisplay, RootWindow(mDisplay, screen), mLeft, mTop, static_cast<unsigned>(mWidth),
                                    static_cast<unsigned>(mHeight), 0, mBorderPixel, mBackground);
        XSelectInput(mDisplay, mWindow,
                     ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                             PointerMotionMask | LeaveWindowMask | StructureNotifyMask | FocusChangeMask |
                             KeymapStateMask);
        mGc = XCreateGC(mDisplay, mWindow, 0, nullptr);
        XSetFont(mDisplay, mGc, mFont->fid);

        XSizeHints* size = XAllocSizeHints();
        size->flags = USPosition | PPosition | PMinSize | PMaxSize;
        size->x = mLeft;
        size->y = mTop;
        size->min_width = size->max_width = mWidth;
        size->min_height = size->max_height = mHeight;
        XWMHints* hints = XAllocWMHints();
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XClassHint* kind = XAllocClassHint();
        char name[] = "velm_message_box";
        char className[] = "Velm_message_box";
        kind->res_name = name;
        kind->res_class = className;
        const char* caption = mRequest.caption.c_str();
        Xutf8SetWMProperties(mDisplay, mWindow, caption, caption, nullptr, 0, size, hints, kind);
        XFree(size);
        XFree(hints);
        XFree(kind);
        const Atom utf8 = Intern("UTF8_STRING");
        XChangeProperty(mDisplay, mWindow, Intern("_NET_WM_NAME"), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(caption), static_cast<int>(mRequest.caption.size()));
        const Atom dialog = Intern("_NET_WM_WINDOW_TYPE_DIALOG");
        XChangeProperty(mDisplay, mWindow, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&dialog), 1);
        const long pid = static_cast<long>(getpid());
        XChangeProperty(mDisplay, mWindow, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        mDelete = Intern("WM_DELETE_WINDOW");
        XSetWMProtocols(mDisplay, mWindow, &mDelete, 1);
        if (mOwner != 0) XSetTransientForHint(mDisplay, mWindow, mOwner);
        XMapRaised(mDisplay, mWindow);
        XFlush(mDisplay);
    }

    // The focus where it was before the box came (the program's window, or the window under
    // the pointer where the display had that), while the box still holds it: the box takes
    // it with "revert to parent", and its parent is the root, where no program would take a key.
    // A window that can no longer take it leaves the focus with the window under the pointer.
    void GiveFocusBack() {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus != mWindow) return;
        XSetInputFocus(mDisplay, mFocusBefore, mRevertBefore, CurrentTime);
        XSync(mDisplay, False);
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus == mWindow) XSetInputFocus(mDisplay, PointerRoot, RevertToPointerRoot, CurrentTime);
        XSync(mDisplay, False);
    }

    void Draw() {
        XSetForeground(mDisplay, mGc, mBackground);
        XFillRectangle(mDisplay, mWindow, mGc, 0, 0, static_cast<unsigned>(mWidth), static_cast<unsigned>(mHeight));
        XSetForeground(mDisplay, mGc, mTextPixel);
        for (size_t i = 0; i < mLines.size(); ++i)
            DrawGlyphs(kMargin, kMargin + static_cast<int>(i) * mLineHeight + mAscent, mLines[i]);
        for (size_t i = 0; i < mButtons.size(); ++i) {
            const Button& button = mButtons[i];
            const bool underPointer = static_cast<int>(i) == mUnderPointer;
            XSetForeground(mDisplay, mGc, underPointer ? mUnderPointerPixel : mButtonPixel);
            XFillRectangle(mDisplay, mWindow, mGc, button.x, button.y, static_cast<unsigned>(button.width),
                           static_cast<unsigned>(button.height));
            XSetForeground(mDisplay, mGc, mBorderPixel);
            XDrawRectangle(mDisplay, mWindow, mGc, button.x, button.y, static_cast<unsigned>(button.width - 1),
                           static_cast<unsigned>(button.height - 1));
            // The label, and the mark of the button Return presses, in the colour that stands
            // out on the button's fill.
            XSetForeground(mDisplay, mGc, underPointer ? mBackground : mTextPixel);
            if (static_cast<int>(i) == mMarked && button.width > 2 * kMarkInset + 1 &&
                button.height > 2 * kMarkInset + 1)
                XDrawRectangle(mDisplay, mWindow, mGc, button.x + kMarkInset, button.y + kMarkInset,
                               static_cast<unsigned>(button.width - 2 * kMarkInset - 1),
                               static_cast<unsigned>(button.height - 2 * kMarkInset - 1));
            DrawGlyphs(button.x + (button.width - button.labelWidth) / 2, button.y + kButtonPadY + mAscent,
                       button.label);
        }
        XFlush(mDisplay);
    }

    int ButtonAt(int x, int y) const {
        for (size_t i = 0; i < mButtons.size(); ++i) {
            if (mButtons[i].Holds(x, y)) return static_cast<int>(i);
        }
        return -1;
    }

    void PointAt(int index) {
        if (index == mUnderPointer) return;
        mUnderPointer = index;
        Draw();
    }

    // Moves the mark `step` buttons along the row, round its ends; from none to the first.
    void MoveMark(int step) {
        const int count = static_cast<int>(mButtons.size());
        if (count == 0) return;
        mMarked = mMarked < 0 ? 0 : ((mMarked + step) % count + count) % count;
        Draw();
    }

    // The index of the button marked as Escape's; -1 when none is.
    int EscapeButton() const {
        for (size_t i = 0; i < mButtons.size(); ++i) {
            if ((mButtons[i].source->flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) != 0) return static_cast<int>(i);
        }
        return -1;
    }

    BoxAnswer Pressed(int index, unsigned long time) const {
        BoxAnswer answer;
        answer.kind = BoxAnswer::Kind::Answered;
        answer.buttonId = mButtons[static_cast<size_t>(index)].source->id;
        answer.time = time;
        return answer;
    }

    // What Escape and the window manager's close answer: the button marked as Escape's. A box
    // with buttons but none for Escape waits for one of them (nothing here); one without any
    // button is closed without one.
    std::optional<BoxAnswer> Dismissed(unsigned long time) const {
        const int escape = EscapeButton();
        if (escape >= 0) return Pressed(escape, time);
        if (!mButtons.empty()) return std::nullopt;
        return Closed(time);
    }

    static BoxAnswer Closed(unsigned long time) {
        BoxAnswer closed;
        closed.kind = BoxAnswer::Kind::Answered;
        closed.buttonId = -1;
        closed.time = time;
        return closed;
    }

    BoxAnswer Wait() {
        int pressed = -1;
        bool focusCame = false;
        for (;;) {
            XEvent event;
            XNextEvent(mDisplay, &event);
            const bool afterFocusIn = focusCame;
            focusCame = event.type == FocusIn;
            switch (event.type) {
                case MapNotify:
                    // Enter and Escape go to the box, whether a window manager gives it the
                    // focus or there is none.
                    XSetInputFocus(mDisplay, mWindow, RevertToParent, CurrentTime);
                    XFlush(mDisplay);
                    break;
                case KeymapNotify:
                    // The keys down as the focus came (the server tells right after FocusIn,
                    // before any key event that follows): those not pressed in the box (one
                    // that answered the box before, one pressed in the program's window) are
                    // none of its own, nor their repeats.
                    if (!afterFocusIn) break;
                    for (size_t code = 0; code < mHeldBefore.size(); ++code) {
                        if ((static_cast<unsigned char>(event.xkeymap.key_vector[code / 8]) >> (code % 8)) & 1) {
                            if (!mPressedHere.test(code)) mHeldBefore.set(code);
                        } else {
                            mHeldBefore.reset(code);
                        }
                    }
                    break;
                case Expose:
                    if (event.xexpose.count == 0) Draw();
                    break;
                case MotionNotify: PointAt(ButtonAt(event.xmotion.x, event.xmotion.y)); break;
                case LeaveNotify: PointAt(-1); break;
                case ButtonPress:
                    if (event.xbutton.button == Button1) pressed = ButtonAt(event.xbutton.x, event.xbutton.y);
                    break;
                case ButtonRelease:
                    if (event.xbutton.button != Button1) break;
                    if (pressed >= 0 && pressed == ButtonAt(event.xbutton.x, event.xbutton.y))
                        return Pressed(pressed, event.xbutton.time);
                    pressed = -1;
                    break;
                case KeyPress: {
                    const unsigned code = event.xkey.keycode;
                    if (code >= mPressedHere.size() || mHeldBefore.test(code)) break;
                    mPressedHere.set(code);
                    // The mark moves as the key goes down, and again with each of its repeats.
                    const KeySym key = XLookupKeysym(&event.xkey, 0);
                    const bool shift = (event.xkey.state & ShiftMask) != 0;
                    if ((key == XK_Tab && !shift) || key == XK_Right || key == XK_Down || key == XK_KP_Right ||
                        key == XK_KP_Down) {
                        MoveMark(1);
                    } else if (key == XK_Tab || key == XK_ISO_Left_Tab || key == XK_Left || key == XK_Up ||
                               key == XK_KP_Left || key == XK_KP_Up) {
                        MoveMark(-1);
                    }
                    break;
                }
                case KeyRelease: {
                    // A key counts once it is let go, and only when it was pressed in the box:
                    // one held down as the box showed is let go here unanswered, and one held
                    // down answers one box only.
                    const unsigned code = event.xkey.keycode;
                    if (code >= mPressedHere.size()) break;
                    mHeldBefore.reset(code);
                    if (!mPressedHere.test(code)) break;
                    mPressedHere.reset(code);
                    const KeySym key = XLookupKeysym(&event.xkey, 0);
                    if ((key == XK_Return || key == XK_KP_Enter) && mMarked >= 0) {
                        return Pressed(mMarked, event.xkey.time);
                    } else if (key == XK_Escape) {
                        if (const std::optional<BoxAnswer> answer = Dismissed(event.xkey.time)) return *answer;
                    }
                    break;
                }
                case DestroyNotify:
                    // Another program destroyed the box's window (as a forced close does): it is
                    // gone from the screen and nobody can answer it, whatever its buttons. It
                    // ends as closed without a button, at no known time.
                    if (event.xdestroywindow.window != mWindow) break;
                    mWindow = 0;
                    std::fprintf(stderr,
                                 "The message box's window was destroyed by another program: it ends "
                                 "as closed without a button.\n");
                    std::fflush(stderr);
                    return Closed(0);
                case ClientMessage:
                    // The window manager's close: its time is the message's second word.
                    if (event.xclient.format == 32 && static_cast<Atom>(event.xclient.data.l[0]) == mDelete) {
                        if (const std::optional<BoxAnswer> answer =
                                    Dismissed(static_cast<unsigned long>(event.xclient.data.l[1])))
                            return *answer;
                    }
                    break;
                default: break;
            }
        }
    }

    Display* mDisplay;
    const BoxRequest& mRequest;
    XFontStruct* mFont = nullptr;
    XChar2b mReplacement = {0, '?'};
    GC mGc = nullptr;
    Window mWindow = 0;
    Window mOwner = 0;
    Window mFocusBefore = PointerRoot;
    int mRevertBefore = RevertToPointerRoot;
    // By keycode: keys down as the box showed and not let go since, and keys pressed in it.
    std::bitset<256> mHeldBefore;
    std::bitset<256> mPressedHere;
    Atom mDelete = 0;
    std::vector<std::vector<XChar2b>> mLines;
    std::vector<Button> mButtons;
    // The button Return presses, -1 for none.
    int mMarked = -1;
    int mLineHeight = 1;
    int mAscent = 0;
    int mWidth = 0;
    int mHeight = 0;
    int mLeft = 0;
    int mTop = 0;
    int mUnderPointer = -1;
    unsigned long mBackground = 0;
    unsigned long mTextPixel = 0;
    unsigned long mBorderPixel = 0;
    unsigned long mButtonPixel = 0;
    unsigned long mUnderPointerPixel = 0;
};

}  // namespace

std::string CutBoxLine(const std::string& line, const std::string& mark, int maxWidth,
                       const std::function<int(const std::string&)>& width) {
    const int room = maxWidth - width(mark);
    int used = 0;
    size_t keep = 0;
    // Widths add up, so the longest start of the line that fits ends before the first
    // character that does not.
    while (keep < line.size()) {
        const size_t length = Utf8CharAt(line, keep);
        const int w = width(line.substr(keep, length));
        if (used + w > room) break;
        used += w;
        keep += length;
    }
    while (keep > 0 && line[keep - 1] == ' ') --keep;
    return line.substr(0, keep) + mark;
}

std::vector<std::string> WrapBoxText(const std::string& text, int maxWidth,
                                     const std::function<int(const std::string&)>& width, size_t maxLines, bool* more) {
    std::vector<std::string> lines;
    const size_t room = std::max<size_t>(1, maxLines);
    size_t start = 0;
    bool whole = false;
    // The end of the text's line that `start` is in (looked for once a line: a search from each
    // wrapped line's start would go over the rest of a long line each time).
    size_t lineEnd = std::string::npos;
    while (lines.size() < room) {
        if (lineEnd == std::string::npos || start > lineEnd) lineEnd = std::min(text.find('\n', start), text.size());
        // The characters that fit from `start`, one at least, and the last space among them
        // that follows a word of the line: where the line is cut when the rest does not fit.
        int used = 0;
        size_t at = start;
        size_t space = std::string::npos;
        bool word = false;
        while (at < lineEnd) {
            const size_t length = std::min(Utf8CharAt(text, at), lineEnd - at);
            const int w = width(text.substr(at, length));
            if (at > start && used + w > maxWidth) break;
            if (text[at] == ' ') {
                if (word) space = at;
            } else {
                word = true;
            }
            used += w;
            at += length;
        }
        if (at >= lineEnd) {
            lines.push_back(text.substr(start, lineEnd - start));
            whole = lineEnd == text.size();
            if (whole) break;
            start = lineEnd + 1;
            continue;
        }
        // text[at] starts what does not fit: the line ends before it, or at the last space.
        // The spaces at the cut belong to neither line.
        size_t cut = text[at] == ' ' || space == std::string::npos ? at : space;
        size_t next = cut;
        while (cut > start && text[cut - 1] == ' ') --cut;
        while (next < lineEnd && text[next] == ' ') ++next;
        // Spaces that open a line and do not fit it are such spaces too: what follows them
        // starts the line. (Something always follows, past `start`: what fits from `start` is
        // one character at least, and had it held no word, the cut is where its spaces end.)
        if (cut == start && next < lineEnd) {
            start = next;
            continue;
        }
        lines.push_back(text.substr(start, cut - start));
        start = next;
        // Spaces that end the text's line after a cut make no line of their own.
        if (start == lineEnd) {
            whole = lineEnd == text.size();
            if (whole) break;
            start = lineEnd + 1;
        }
    }
    // What is left of a text cut short may be only the ends of its lines and their spaces.
    if (more != nullptr) *more = !whole && text.find_first_not_of(" \n", start) != std::string::npos;
    return lines;
}

BoxAnswer ShowBoxWindow(Display* display, const BoxRequest& request) {
    XSetErrorHandler(IgnoreXError);
    BoxWindow box(display, request);
    return box.Run();
}

}  // namespace plat
