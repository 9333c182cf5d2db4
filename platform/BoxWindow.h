#pragma once

// The message box helper's own box on an X display (BoxHelperMain.cpp): a window with the
// caption, the text and a row of buttons, as SDL's X11 box draws one, that also
// - belongs to the program's window while there is one (WM_TRANSIENT_FOR, and it stands
//   centred over it), so that a window manager keeps it above the program;
// - takes the keyboard's focus once it shows, so that Enter and Escape go to it even where no
//   window manager gives it the focus, and gives it back as it goes to where it was before;
// - fits the screen: text lines wider than the screen allows are wrapped at spaces (a word too
//   long for a line at any character), a text longer than the screen's height shows the lines
//   that fit, the last ending with " ..." (the whole text goes to stderr), and the box stays on
//   the screen.
// Enter presses the button marked as Return's, Escape the one marked as Escape's (without one
// the box is closed without a button, as the window manager's close does), each once let go
// after it was pressed in the box, as in SDL's box: a key held down answers one box only, and a
// key that was down as the box showed (its repeats included) answers none. A click on a button
// presses it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/BoxRequest.h"

// Xlib's Display, without its macros here.
struct _XDisplay;

namespace plat {

// Shows the box on `display` and waits for its answer: Answered (the button's id, or -1 when it
// was closed without one), or Failed with the reason when it cannot be shown (no font). The X
// library's report of a broken connection ends the process meanwhile, as set up by the caller.
BoxAnswer ShowBoxWindow(_XDisplay* display, const BoxRequest& request);

// The text's lines (split at its line ends) wrapped so that none is wider than `maxWidth` as
// `width` measures a piece of UTF-8 text: at the last space that fits, else at the last
// character that fits (never inside a character, and one character at least per line). The
// spaces at a cut belong to neither line. At most `maxLines` lines (one at least); *more, when
// given, tells whether text was left out.
std::vector<std::string> WrapBoxText(const std::string& text, int maxWidth,
                                     const std::function<int(const std::string&)>& width, size_t maxLines = SIZE_MAX,
                                     bool* more = nullptr);

}  // namespace plat
