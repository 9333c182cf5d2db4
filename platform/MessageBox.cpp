#include "platform/MessageBox.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <SDL.h>

#include "platform/BoxProcess.h"
#include "platform/ButtonBox.h"

namespace plat {
namespace {

std::mutex gHandlerMutex;
MessageBoxHandler gHandler;

struct ButtonDef {
    int id;
    const char* label;
};

std::vector<ButtonDef> ButtonsOf(unsigned type) {
    switch (type & 0xF) {
        case kMbOkCancel: return {{kIdOk, "OK"}, {kIdCancel, "Cancel"}};
        case kMbAbortRetryIgnore: return {{kIdAbort, "Abort"}, {kIdRetry, "Retry"}, {kIdIgnore, "Ignore"}};
        case kMbYesNoCancel: return {{kIdYes, "Yes"}, {kIdNo, "No"}, {kIdCancel, "Cancel"}};
        case kMbYesNo: return {{kIdYes, "Yes"}, {kIdNo, "No"}};
        case kMbRetryCancel: return {{kIdRetry, "Retry"}, {kIdCancel, "Cancel"}};
        default: return {{kIdOk, "OK"}};
    }
}

size_t DefaultIndex(unsigned type, size_t count) {
    size_t index = (type >> 8) & 0xF;
    return index < count ? index : 0;
}

// The box's caption and text on stderr, with the answer taken for it.
int TellOnStderr(const std::string& text, const std::string& caption, unsigned type, int answer) {
    const char* label = "OK";
    for (const ButtonDef& b : ButtonsOf(type)) {
        if (b.id == answer) label = b.label;
    }
    TellBoxOnStderr(caption, text, label);
    return answer;
}

// A box closed without a button: what Escape answers (Cancel, or OK alone). A box without a
// button for Escape is not closed so; should it be (or should its helper end without an
// answer), it answers No where it has No, else its default button, and never Yes.
int ClosedWithoutAButton(const std::vector<ButtonDef>& defs, size_t defaultIndex, int escapeId) {
    if (escapeId >= 0) return escapeId;
    for (const ButtonDef& d : defs) {
        if (d.id == kIdNo) return kIdNo;
    }
    return defs[defaultIndex].id;
}

}  // namespace

int DefaultMessageBoxAnswer(unsigned type) {
    std::vector<ButtonDef> buttons = ButtonsOf(type);
    return buttons[DefaultIndex(type, buttons.size())].id;
}

void SetMessageBoxHandlerForTests(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gHandler = std::move(handler);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) {
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        if (gHandler) return gHandler(text, caption, type);
    }
    if (!CanShowButtonBox()) return TellOnStderr(text, caption, type, DefaultMessageBoxAnswer(type));

    const std::vector<ButtonDef> defs = ButtonsOf(type);
    const size_t defaultIndex = DefaultIndex(type, defs.size());
    // Escape, and the window manager's close, answer Cancel where the box has it, and OK on a
    // box of that one button. A box with neither (Yes/No, Abort/Retry/Ignore) has no button for
    // Escape: it waits for one of its buttons (BoxWindow.h), as a desktop's Yes/No box does,
    // so that no answer is taken that the user did not choose.
    std::vector<SDL_MessageBoxButtonData> buttons;
    int escapeId = -1;
    for (size_t i = 0; i < defs.size(); ++i) {
        SDL_MessageBoxButtonData b = {};
        b.buttonid = defs[i].id;
        b.text = defs[i].label;
        if (i == defaultIndex) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (defs[i].id == kIdCancel || defs.size() == 1) {
            b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            escapeId = defs[i].id;
        }
        buttons.push_back(b);
    }
    const std::string utf8Text = BoxText(text);
    const std::string utf8Caption = BoxText(caption);
    SDL_MessageBoxData data = {};
    switch (type & 0xF0) {
        case kMbIconError: data.flags = SDL_MESSAGEBOX_ERROR; break;
        case kMbIconWarning: data.flags = SDL_MESSAGEBOX_WARNING; break;
        default: data.flags = SDL_MESSAGEBOX_INFORMATION; break;
    }
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = static_cast<int>(buttons.size());
    data.buttons = buttons.data();
    int pressed = -1;
    const int shown = ShowBoxInHelperProcess(data, &pressed);
    // Nobody could see the box: the default button, as without a user.
    if (shown < 0) return TellOnStderr(text, caption, type, DefaultMessageBoxAnswer(type));
    const int answer = pressed < 0 ? ClosedWithoutAButton(defs, defaultIndex, escapeId) : pressed;
    // The box was up and its helper ended without an answer: as closed without a button.
    if (shown == kBoxEndedUnanswered) return TellOnStderr(text, caption, type, answer);
    return answer;
}

}  // namespace plat
