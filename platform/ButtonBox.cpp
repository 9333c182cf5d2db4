/*
 * Shows a modal box with the caller's button labels and returns the index of the button chosen.
 * ShowButtonBox first hands the box to the test handler when one is set. Otherwise, when
 * CanShowButtonBox finds a user and a display, it converts the texts and runs the box in a helper
 * process. When no box is shown, it reports caption, text and the chosen label on stderr.
 */
#include "platform/ButtonBox.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include <SDL.h>

#include "platform/BoxProcess.h"
#include "platform/TextEncoding.h"

namespace plat {
namespace {

// Guards gHandler; ShowButtonBox holds it while the handler runs, so a handler must not call
// SetButtonBoxHandlerForTests.
std::mutex gHandlerMutex;
ButtonBoxHandler gHandler;

// True only when the variable is set and matches exactly.
bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// An empty value counts as unset.
bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v && v[0];
}

}  // namespace

void SetButtonBoxHandlerForTests(ButtonBoxHandler handler) {
    std::lock_guard<std::mutex> lock(gHandlerMutex);
    gHandler = std::move(handler);
}

bool CanShowButtonBox() {
    if (EnvIs("VELM_NONINTERACTIVE", "1")) return false;
    // These drivers have no screen to show a box on.
    if (EnvIs("SDL_VIDEODRIVER", "dummy") || EnvIs("SDL_VIDEODRIVER", "offscreen")) return false;
    return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

int ShowButtonBox(const std::string& text, const std::string& caption, const std::vector<std::string>& labels,
                  int defaultIndex, int escapeIndex) {
    const int count = static_cast<int>(labels.size());
    // Out-of-range indexes fall back: with two labels, escapeIndex 5 becomes defaultIndex, and an
    // invalid defaultIndex becomes 0.
    if (defaultIndex < 0 || defaultIndex >= count) defaultIndex = 0;
    if (escapeIndex < 0 || escapeIndex >= count) escapeIndex = defaultIndex;
    {
        std::lock_guard<std::mutex> lock(gHandlerMutex);
        if (gHandler) {
            const int answer = gHandler(text, caption, labels);
            // An answer outside the labels counts as closing the box.
            return answer >= 0 && answer < count ? answer : escapeIndex;
        }
    }
    // Without a user, or where the box cannot be shown, the default button.
    int answer = defaultIndex;
    // A box without labels is never shown, and its answer stays defaultIndex.
    if (count > 0 && CanShowButtonBox()) {
        std::vector<std::string> utf8Labels;
        for (const std::string& label : labels) utf8Labels.push_back(TextForDisplay(label));
        std::vector<SDL_MessageBoxButtonData> buttons;
        for (int i = 0; i < count; ++i) {
            SDL_MessageBoxButtonData b = {};
            b.buttonid = i;
            // utf8Labels is complete before this loop, so these pointers stay valid while buttons
            // is used.
            b.text = utf8Labels[static_cast<size_t>(i)].c_str();
            if (i == defaultIndex) b.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (i == escapeIndex) b.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            buttons.push_back(b);
        }
        const std::string utf8Text = BoxText(text);
        const std::string utf8Caption = BoxText(caption);
        SDL_MessageBoxData data = {};
        data.flags = SDL_MESSAGEBOX_ERROR;
        data.title = utf8Caption.c_str();
        data.message = utf8Text.c_str();
        data.numbuttons = count;
        data.buttons = buttons.data();
        int pressed = -1;
        const int shown = ShowBoxInHelperProcess(data, &pressed);
        // 0 means answered, and a negative id (closed) maps to escapeIndex.
        if (shown == 0) return pressed < 0 ? escapeIndex : pressed;
        // The box was up and its helper ended without an answer: as closed.
        if (shown == kBoxEndedUnanswered) answer = escapeIndex;
    }
    // Other helper failures keep the default, and its label is what gets printed.
    TellBoxOnStderr(caption, text, count > 0 ? labels[static_cast<size_t>(answer)] : std::string());
    return answer;
}

}  // namespace plat
