#pragma once

// What passes between a program and the message box helper (velm_message_box, BoxHelperMain.cpp)
// that shows its box: the box the program asks for, and the helper's answer. Both travel on
// the socket pair (a two-way pipe) the helper gets as descriptor 3: the program writes the
// request and closes its side for writing, the helper answers with one line and ends.
//
// The request is a row of netstrings ("<length>:<bytes>,"), so that any bytes may stand in the
// texts: the box's kind (SDL's message box flags), caption, text and button count, then each
// button's flags, id and label, then the X window the box belongs to (0: none). Numbers are
// decimal; texts UTF-8.
//
// The answer is one line:
//   "answer <id> [<time>]"  a button was pressed (its id), or -1 when the box was closed
//                    without one; the X server's time of the event that answered, when known;
//   "failed <why>"   the box could not be shown;
//   "lost"           the X library ended the box: its connection to the display broke (also
//                    when the X server ended that connection and goes on).
// No line at all: the helper ended without an answer (it was killed).
// In the box library (velm_platform_box), which the platform library and the helper both link.

#include <optional>
#include <string>
#include <vector>

namespace plat {

struct BoxRequest {
    struct Button {
        unsigned flags = 0;  // SDL_MESSAGEBOX_BUTTON_*
        int id = 0;
        std::string label;
    };
    unsigned flags = 0;  // SDL_MESSAGEBOX_ERROR, _WARNING or _INFORMATION
    std::string caption;
    std::string text;
    std::vector<Button> buttons;
    // The program's window that owns the box (its X window id), 0 when it has none.
    unsigned long owner = 0;
};

std::string EncodeBoxRequest(const BoxRequest& request);
// Nothing when the bytes are not one whole request.
std::optional<BoxRequest> DecodeBoxRequest(const std::string& bytes);

struct BoxAnswer {
    enum class Kind { NoAnswer, Answered, Failed, Lost };
    Kind kind = Kind::NoAnswer;
    int buttonId = -1;  // when Answered
    // When Answered: the X server's time of the event that answered (the key or button let go,
    // the window manager's close), 0 when it is not known.
    unsigned long time = 0;
    std::string why;  // when Failed
};

std::string EncodeBoxAnswer(const BoxAnswer& answer);
// What the helper's output says. A "lost" line wins over any other (the X library may report
// the broken connection before the helper's last word); no whole line is NoAnswer.
BoxAnswer DecodeBoxAnswer(const std::string& bytes);

// The answer line the X library's report of a broken connection writes as it ends the box.
constexpr char kBoxLostLine[] = "lost\n";

}  // namespace plat
