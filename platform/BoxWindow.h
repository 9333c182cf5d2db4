#pragma once

// The message box helper's own box on an X display (BoxHelperMain.cpp): a window with the
// caption, the text and a row of buttons, as SDL's X11 box draws one, that also
// - belongs to the program's window while there is one (WM_TRANSIENT_FOR, and it stands
//   centred over it), so that a window manager keeps it above the program;
// - takes the keyboard's focus once it shows, so that Enter and Escape go to it even where no
//   window manager gives it the focus, and gives it back as it goes to where it was before
//   (only while the box still holds it: a focus the user gave another window stays there);
// - draws its UTF-8 texts whole whatever the locale: one core font in ISO 10646 encoding,
//   each character drawn by its code point; a character the font lacks (or one beyond its
//   16-bit range) and a byte that is not UTF-8 are drawn as U+FFFD, or "?" where the font has
//   no U+FFFD either;
// - fits the screen: text lines wider than the screen allows are wrapped at spaces (a word too
//   long for a line at any character), a text longer than the screen's height shows the lines
//   that fit, the last ending with " ..." (the whole text goes to stderr), and the box stays on
//   the screen.
// One button is marked (a frame inside it in the text's colour): the one Return presses. It
// starts on the button marked as Return's; Tab and the Right and Down arrows move the mark to
// the next button, Shift+Tab and the Left and Up arrows to the one before, round the row.
// Return (or the keypad's Enter) presses the marked button, Escape the one marked as Escape's,
// each once let go after it was pressed in the box, as in SDL's box: a key held down answers
// one box only, and a key that was down as the box showed (its repeats included) answers none.
// A click on a button presses it. The window manager's close answers as Escape does. A box
// without a button for Escape (a Yes/No question) waits for one of its buttons, as a desktop's
// Yes/No box does: there Escape and the close do nothing, so that neither can choose an answer
// the user did not pick. A box whose window another program destroys is gone from the screen:
// it ends as closed without a button, whatever its buttons.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/BoxRequest.h"

// Xlib's Display, without its macros here.
struct _XDisplay;

namespace plat {

// Shows the box on `display` and waits for its answer: Answered (the button's id, -1 when it
// was closed without one, which only a box without buttons is or one whose window another
// program destroyed; the X server's time of the event that answered, 0 for a destroyed one), or
// Failed with the reason when it cannot be shown (no font). The X library's
// report of a broken connection ends the process meanwhile, as set up by the caller.
BoxAnswer ShowBoxWindow(_XDisplay* display, const BoxRequest& request);

// The text's lines (split at its line ends) wrapped so that none is wider than `maxWidth` as
// `width` measures a piece of UTF-8 text: at the last space that fits, else at the last
// character that fits (never inside a character, and one character at least per line). The
// spaces at a cut belong to neither line. At most `maxLines` lines (one at least); *more, when
// given, tells whether text was left out.
std::vector<std::string> WrapBoxText(const std::string& text, int maxWidth,
                                     const std::function<int(const std::string&)>& width, size_t maxLines = SIZE_MAX,
                                     bool* more = nullptr);

// The last line shown of a text cut short: `line` ended with `mark` (" ..."), the line's
// characters taken off its end (never inside a character, and the spaces before the mark with
// them) until the whole is no wider than `maxWidth`; the mark alone when no character fits.
// Each character is measured once, as `width` measures a piece of UTF-8 text, and a line's
// width is the sum of its characters' widths (as for the box's core font).
std::string CutBoxLine(const std::string& line, const std::string& mark, int maxWidth,
                       const std::function<int(const std::string&)>& width);

}  // namespace plat
