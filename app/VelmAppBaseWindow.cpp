// The main window, its window procedure and the deferred input queue: the procedure
// answers at once only what cannot wait and queues every input and state message; the
// main loop replays the queue into the widget manager on its own schedule, recording it
// into a demo on the way.

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/DisplaySetup.h"
#include "app/VelmAppBase.h"
#include "platform/DebugOutput.h"
#include "platform/SingleInstance.h"
#include "platform/Window.h"
#include "resources/base/StringUtils.h"
#include "widgets/WidgetManager.h"

namespace Velm {

using namespace plat;

namespace {

// Demo command ids of the input queue.
const int kDemoCmdMouseJump = 0;
const int kDemoCmdActivation = 1;
const int kDemoCmdSize = 2;
const int kDemoCmdKeyDown = 3;
const int kDemoCmdKeyUp = 4;
const int kDemoCmdChar = 5;
const int kDemoCmdClose = 6;
const int kDemoCmdMouseEnter = 7;
const int kDemoCmdMouseLeave = 8;
// Each id is written as a 5-bit field after a 0 flag bit, so ids run from 0 to 31. The mouse
// jump's id 0 is also written directly by RecordDemoMouse.
const int kDemoCmdWheel = 21;

// Decides which messages WindowProc puts on the deferred queue for the main loop; every other
// message goes straight to the window's default handling.
bool IsQueuedMessage(uint32_t message) {
    switch (message) {
        case WM_MOVE:
        case WM_SIZE:
        case WM_CLOSE:
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
        case WM_ACTIVATEAPP:
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_TIMER:
        case WM_MOUSEWHEEL: return true;
        default:
            // The middle double click (0x209) is not among them.
            return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

bool IsKeyDownMessage(uint32_t message) { return message == WM_KEYDOWN || message == WM_SYSKEYDOWN; }
bool IsKeyUpMessage(uint32_t message) { return message == WM_KEYUP || message == WM_SYSKEYUP; }
// The same range as the default branch of IsQueuedMessage, so on replay every queued mouse message
// is recognised here.
bool IsMouseMessage(uint32_t message) { return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP; }

// The signed click count of a button-down message, 0 for other messages.
int ButtonDownCode(uint32_t message) {
    // Left clicks are positive, right clicks are negative and the middle button is 3; a magnitude
    // of 2 marks a double click. MouseDown gets the value as is, and the demo stores it masked to
    // 3 bits.
    switch (message) {
        case WM_LBUTTONDOWN: return 1;
        case WM_LBUTTONDBLCLK: return 2;
        case WM_RBUTTONDOWN: return -1;
        case WM_RBUTTONDBLCLK: return -2;
        case WM_MBUTTONDOWN: return 3;
        default: return 0;
    }
}

// The same sign convention as ButtonDownCode; up messages have no double-click form, so the only
// codes are 1, -1 and 3.
int ButtonUpCode(uint32_t message) {
    switch (message) {
        case WM_LBUTTONUP: return 1;
        case WM_RBUTTONUP: return -1;
        case WM_MBUTTONUP: return 3;
        default: return 0;
    }
}

}  // namespace

// The pointer stays owned by mMainWindow and is null while no window exists.
void* VelmAppBase::GetMainWindowHandle() { return mMainWindow.get(); }

// Each of these window helpers does nothing while no main window exists.
void VelmAppBase::ShowMainWindow() {
    if (mMainWindow) mMainWindow->Show(true);
}

void VelmAppBase::HideMainWindow() {
    if (mMainWindow) mMainWindow->Hide();
}

void VelmAppBase::BringMainWindowToFront() {
    if (mMainWindow) mMainWindow->BringToFront();
}

// Returns false and leaves both outputs untouched when the platform reports no work area.
bool VelmAppBase::GetDesktopSize(int* width, int* height) {
    // The area a maximised window's client may use: the desktop without its panels.
    ScreenRect area;
    if (!GetWorkArea(&area)) return false;
    *width = area.width;
    *height = area.height;
    return true;
}

void VelmAppBase::DestroyMainWindow() {
    if (!mMainWindow) return;
    DebugOutput(
            FormatString("DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<uintptr_t>(mMainWindow.get()))));
    // The cursor thread reads the window under the display lock.
    CritSectLock lock(mDDCritSect);
    mMainWindow.reset();
    // Set only when a display interface exists, recording that it outlived the window it drew
    // into.
    mDisplayWindowGone = mDDInterface != nullptr;
}

// A second call destroys the current window first, so at most one main window exists at a time.
void VelmAppBase::CreateMainWindow() {
    if (mMainWindow) {
        DestroyMainWindow();
        // The widget manager's image is cleared along with the old window.
        mWidgetManager->mImage = nullptr;
    }

    // Held for the whole creation, so the cursor thread, which reads the window under this lock,
    // never sees it half set up.
    CritSectLock lock(mDDCritSect);
    Window::Params params;
    params.title = mTitle;
    params.width = mWidth;
    params.height = mHeight;
    // The reason for a failed creation stays in mMainWindowError for later readers; it is cleared
    // on each attempt.
    std::string& error = mMainWindowError;
    error.clear();
    // Demo playback always takes the windowed branch, whatever the user's mode; otherwise a
    // windowed run gets a window only while the desktop switch for full screen is off.
    if (mPlayingDemo || (mIsWindowed && !mFullScreenDesktopSwitch)) {
        params.maximizable = mAllowMaximize;
        mMainWindow = Window::Create(params, &error);
        // Set even when creation fails, before the early return.
        mIsPhysWindowed = true;
        if (!mMainWindow) {
            DebugOutput("Main window: " + error + "\r\n");
            return;
        }
        // The frame around the client area, and the desktop without its panels.
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        mMainWindow->GetFrameSizes(&left, &top, &right, &bottom);
        // Outer size is the client plus the frame: an 800x600 client with 8-pixel sides, a
        // 31-pixel top and an 8-pixel bottom gives 816x647.
        const int windowWidth = mWidth + left + right;
        const int windowHeight = mHeight + top + bottom;
        ScreenRect work;
        // Without a work area, the window's own outer size is used as the work area's size.
        if (!GetWorkArea(&work)) {
            work.width = windowWidth;
            work.height = windowHeight;
        }
        const int workRight = work.x + work.width;
        const int workBottom = work.y + work.height;
        int x = 64;
        int y = 64;
        // -1 means no saved position. A saved one is kept at least 4 pixels inside the work area's
        // top-left and pulled back so the window ends 4 pixels before its right and bottom edges.
        if (mPreferredX != -1) {
            x = std::max(mPreferredX, work.x + 4);
            y = std::max(mPreferredY, work.y + 4);
            // On a work area from 0 to 1920, an 816-wide window saved at x 1500 would reach 2316,
            // so it moves to 1920 - 816 - 4 = 1100. This check runs after the left clamp, so a
            // window wider than the work area ends up left of work.x + 4.
            if (x + windowWidth >= workRight - 4) x = workRight - windowWidth - 4;
            if (windowHeight + y >= workBottom - 4) y = workBottom - windowHeight - 4;
        } else {
            // Centred across, and at the golden section down.
            x = work.x + (work.width - windowWidth) / 2;
            // On a 1920x1040 work area at 0,0, an 816x647 window lands at x (1920 - 816) / 2 = 552
            // and y (1040 - 647) * 0.382 = 150.
            y = work.y + static_cast<int>((workBottom - work.y - windowHeight) * 0.382);
        }
        mMainWindow->Move(x, y);
    } else {
        params.fullScreen = true;
        mMainWindow = Window::Create(params, &error);
        mIsPhysWindowed = false;
        if (!mMainWindow) DebugOutput("Main window: " + error + "\r\n");
    }
}

// Alt with Enter (13) or with 'r' is kept from default handling of WM_SYSCHAR. tolower is applied
// only to 0..255, the range where it is defined for these values.
bool VelmAppBase::IsAltKeyUsed(int key) {
    const int lower = key >= 0 && key < 256 ? std::tolower(key) : key;
    return lower == 13 || lower == 'r';
}

// False while the window is disabled; WM_QUERYOPEN then answers 0, which keeps a minimised window
// minimised.
bool VelmAppBase::AppCanRestore() { return !mWindowDisabled; }

// Forgets every held key, including the tracked Ctrl and Alt, so keys held during a screen-mode
// switch do not stay down for the widgets.
void VelmAppBase::ClearKeyState() {
    for (bool& down : mWidgetManager->mKeyDown) down = false;
    mCtrlDown = false;
    mAltDown = false;
}

// Active means focused and not minimised. The early return makes the mute and focus callbacks fire
// once per change, however many size or activation messages arrive.
void VelmAppBase::UpdateAppFocus() {
    const bool active = mHasFocus && !mMinimized;
    if (active == mActive) return;
    mActive = active;
    if (active) {
        if (mMuteOnLostFocus) Unmute(true);
        mWidgetManager->AppGotFocus();
        GotFocus();
    } else {
        if (mMuteOnLostFocus) Mute(true);
        mWidgetManager->AppLostFocus();
        LostFocus();
        // The system releases its mouse capture by itself when the focus goes.
        mWidgetManager->ReleaseCapture();
    }
}

// Runs the screen-saver rules first, then answers the messages that cannot wait, then queues input
// and state messages for ProcessDeferredMessage. The return value is the message's result for the
// platform.
int VelmAppBase::WindowProc(void* window, uint32_t message, uint32_t wParam, uint32_t lParam) {
    Window* target = static_cast<Window*>(window);
    const bool isMain = window != nullptr && window == mMainWindow.get();
    // Hands the current message to the target window's own default handling; it always returns 0.
    auto defaultHandling = [&]() {
        if (target != nullptr) {
            WindowMessage record;
            record.message = message;
            record.wParam = wParam;
            record.lParam = lParam;
            target->DefaultHandling(record);
        }
        return 0;
    };

    // The saver handler may consume the message outright; when it ends the saver it posts WM_CLOSE
    // and still lets this message through.
    if (mIsScreenSaver) {
        int result = 0;
        if (HandleScreensaverMessage(message, wParam, lParam, window, &result)) return result;
    }

    switch (message) {
        case WM_DESTROY:
            DebugOutput(FormatString("DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<uintptr_t>(window))));
            return defaultHandling();
        // Records the disabled state that AppCanRestore reads.
        case WM_ENABLE: mWindowDisabled = wParam == 0; return 0;
        case WM_PAINT:
            if (mInitialized && !mCrashed.load()) {
                if (mInMainLoop) Redraw(nullptr);
                return 0;
            }
            return defaultHandling();
        case WM_QUERYOPEN:
            if (!AppCanRestore()) return 0;
            return 1;
        case WM_ENDSESSION: Shutdown(); return 0;
        // Answering 1 reports the background as erased, so nothing paints over the picture between
        // redraws.
        case WM_ERASEBKGND: return 1;
        case WM_SETCURSOR:
            if (!mCrashed.load()) EnforceCursor();
            return 1;
        case WM_NCLBUTTONDOWN: {
            const int result = defaultHandling();
            // A drag of the window returns only when it ends: the time it took is not owed.
            mUpdateFTimeAcc = 0;
            // The next update measures its elapsed time from the end of the drag.
            mLastTimeCheck = Tick();
            return result;
        }
        case WM_SYSCHAR:
            if (IsAltKeyUsed(static_cast<int>(wParam))) return 0;
            return defaultHandling();
        case WM_SYSCOMMAND: {
            const uint32_t command = wParam & 0xFFF0;
            // The time of a power-off request feeds HandleScreensaverMessage's one-second rule.
            // The monitor may power down only when allowed and after loading has completed;
            // answering 0 refuses.
            if (command == SC_MONITORPOWER) {
                mLastMonitorPowerOffTick = Tick();
                if (mAllowMonitorPowersave && mLoadingCompletionHandled) return defaultHandling();
                return 0;
            }
            if (command == SC_SCREENSAVE) {
                // The system saver may start only over a physical window after loading; in full
                // screen, or while loading, it is refused.
                if (mLoadingCompletionHandled && mIsPhysWindowed) return defaultHandling();
                return 0;
            }
            return defaultHandling();
        }
        default: break;
    }

    if (!IsQueuedMessage(message)) return defaultHandling();

    // Focus is tracked at once, not at replay, so anything that runs before the queue drains sees
    // it; during playback focus is left to the demo.
    if (message == WM_ACTIVATEAPP && isMain && !mPlayingDemo) mHasFocus = wParam != 0;

    // While a popup is open, queued messages are neither queued nor filtered; they only get
    // default handling.
    if (mPopupOpen) return defaultHandling();

    if (IsKeyDownMessage(message) || IsKeyUpMessage(message)) {
        const bool down = IsKeyDownMessage(message);
        // Modifier state is updated before queueing, so FilterKeyDown sees Ctrl and Alt as they
        // are now; a key-down it filters is neither queued nor given default handling.
        if (wParam == static_cast<uint32_t>(VK_CONTROL))
            mCtrlDown = down;
        else if (wParam == static_cast<uint32_t>(VK_MENU))
            mAltDown = down;
        if (down && FilterKeyDown(static_cast<int>(wParam), mCtrlDown, mAltDown)) return 0;
    }

    // Live keys still reach the developer keys during playback; everything is queued all
    // the same, and the replay leaves it to the demo.
    // While a playback window is open the keys are its own.
    if (mPlayingDemo && !mDemoDialogOpen && message == WM_KEYDOWN) DebugKeyDown(static_cast<int>(wParam));
    if (mPlayingDemo && !mDemoDialogOpen && message == WM_CHAR) HandleDemoPlaybackKey(static_cast<int>(wParam));

    bool queue = true;
    // The queue keeps three rules: a WM_TIMER right behind a queued WM_TIMER is dropped, nothing
    // is queued behind a WM_CLOSE, and at most one colour or display change waits at a time.
    // Messages not queued still reach the switch below.
    if (!mDeferredMessages.empty()) {
        const uint32_t newest = mDeferredMessages.back().message;
        if (newest == WM_TIMER && message == WM_TIMER) return defaultHandling();
        if (newest == WM_CLOSE) {
            queue = false;
        } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
            for (const DeferredMessage& record : mDeferredMessages) {
                if (record.message == WM_SYSCOLORCHANGE || record.message == WM_DISPLAYCHANGE) {
                    queue = false;
                    break;
                }
            }
        }
    }
    if (queue) {
        DeferredMessage record;
        record.window = window;
        record.message = message;
        record.wParam = wParam;
        record.lParam = lParam;
        mDeferredMessages.push_back(record);
    }

    switch (message) {
        case WM_SIZE: mMinimizedNow = wParam == SIZE_MINIMIZED; return defaultHandling();
        case WM_SYSKEYDOWN:
            // Alt+F4 goes on to become WM_CLOSE; every other Alt key is swallowed.
            if (wParam != static_cast<uint32_t>(VK_F4)) return 0;
            return defaultHandling();
        // Answered without default handling; the queued copy calls Shutdown when it is replayed.
        case WM_CLOSE: CloseRequested(); return 0;
        default: return defaultHandling();
    }
}

void VelmAppBase::PumpWindowMessages() {
    // A crashed game does not answer a second start: that one tells the player instead.
    if (mSingleInstance && !mCrashed.load() && mSingleInstance->PollKnock()) HandleNotifyMessage(0, 0);
    WindowMessage message;
    // The loop stops as soon as the window is gone or shutdown begins, even with messages still
    // pending. Every peeked message is treated as the main window's.
    while (mMainWindow && !mShutdown.load() && mMainWindow->PeekMessage(&message))
        WindowProc(mMainWindow.get(), message.message, message.wParam, message.lParam);
}

// With singleMessage set, at most one record is handled. The return value tells whether the queue
// is now empty.
bool VelmAppBase::ProcessDeferredMessages(bool singleMessage) {
    while (!mDeferredMessages.empty()) {
        // Copied before pop_front, so the record outlives its removal from the deque.
        const DeferredMessage record = mDeferredMessages.front();
        mDeferredMessages.pop_front();
        ProcessDeferredMessage(record);
        if (singleMessage) break;
    }
    return mDeferredMessages.empty();
}

// A move of more than 31 in either axis is written as 0, id 0 and 12-bit x and y. A shorter move
// is written as 1, 0 and 6-bit deltas, and a button as 1, 1, a down flag and a 3-bit code. From
// (100,100), a move to (110,95) writes deltas 10 and -5; a move to (140,100) writes a jump.
void VelmAppBase::RecordDemoMouse(uint32_t message, uint32_t lParam) {
    // Recorded as the widgets see it: remapped to logical coordinates (a letterboxed
    // picture moves the client position), and within the 12 bits of a far move.
    int x = LowWordSigned(lParam);
    int y = HighWordSigned(lParam);
    mWidgetManager->RemapMouse(x, y);
    // Clamped to the signed 12-bit range of a jump record.
    x = std::max(-2048, std::min(x, 2047));
    y = std::max(-2048, std::min(y, 2047));
    const int lastX = mLastDemoMouseX.load();
    const int lastY = mLastDemoMouseY.load();
    // A delta of -32 would fit in 6 bits but still counts as a jump, because its absolute value
    // exceeds 31.
    if (std::abs(x - lastX) > 31 || std::abs(y - lastY) > 31) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(kDemoCmdMouseJump, 5);
        mDemoBuffer.WriteNumBits(x, 12);
        mDemoBuffer.WriteNumBits(y, 12);
    } else if (x != lastX || y != lastY) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(x - lastX, 6);
        mDemoBuffer.WriteNumBits(y - lastY, 6);
    }
    // A button record follows any move record, so a click at a new place writes both.
    const int down = ButtonDownCode(message);
    const int up = ButtonUpCode(message);
    if (down != 0 || up != 0) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(1, 1);
        mDemoBuffer.WriteNumBits(down != 0 ? 1 : 0, 1);
        // Three-bit two's complement: right 7 (-1), right double 6 (-2).
        mDemoBuffer.WriteNumBits((down != 0 ? down : up) & 7, 3);
    }
    // The clamped position is stored, so the next deltas are relative to what was recorded, not to
    // the real pointer.
    mLastDemoMouseX = x;
    mLastDemoMouseY = y;
}

// True only while the pointer's client-relative position lies inside the client size; false
// without a window or a pointer position.
bool VelmAppBase::PointerInDrawingArea() {
    if (!mMainWindow) return false;
    int x = 0;
    int y = 0;
    if (!mMainWindow->PointerPosition(&x, &y)) return false;
    int width = 0;
    int height = 0;
    mMainWindow->GetClientSize(&width, &height);
    return x >= 0 && y >= 0 && x < width && y < height;
}

// Replays one queued message. It first records the message into the demo when recording, then,
// unless a played demo owns the input, applies it to the window state and the widget manager.
// WM_CLOSE always ends the run.
void VelmAppBase::ProcessDeferredMessage(const DeferredMessage& record) {
    const uint32_t message = record.message;
    const uint32_t wParam = record.wParam;
    const uint32_t lParam = record.lParam;
    const bool isMain = record.window != nullptr && record.window == mMainWindow.get();

    // Each command is a timing block, a 0 flag bit and the 5-bit id; the 0 keeps commands apart
    // from short mouse records, which start with 1.
    auto writeCommand = [&](int id) {
        WriteDemoTimingBlock();
        mDemoBuffer.WriteNumBits(0, 1);
        mDemoBuffer.WriteNumBits(id, 5);
    };

    // Recording happens before the playback check, and stops once shutdown has begun.
    if (IsRecordingDemoHere() && !mShutdown.load()) {
        if (message == WM_SIZE) {
            writeCommand(kDemoCmdSize);
            mDemoBuffer.WriteBoolean(wParam == SIZE_MINIMIZED);
        } else if (message == WM_CLOSE) {
            writeCommand(kDemoCmdClose);
        } else if (message == WM_ACTIVATEAPP && isMain) {
            writeCommand(kDemoCmdActivation);
            mDemoBuffer.WriteNumBits(wParam != 0 ? 1 : 0, 1);
        } else if (IsKeyDownMessage(message) || IsKeyUpMessage(message)) {
            writeCommand(IsKeyDownMessage(message) ? kDemoCmdKeyDown : kDemoCmdKeyUp);
            // Only the low 8 bits of the key code are stored.
            mDemoBuffer.WriteNumBits(static_cast<int>(wParam), 8);
        } else if (message == WM_CHAR) {
            writeCommand(kDemoCmdChar);
            mDemoBuffer.WriteNumBits(0, 1);
            mDemoBuffer.WriteNumBits(static_cast<int>(wParam), 8);
        } else if (message == WM_MOUSEWHEEL) {
            writeCommand(kDemoCmdWheel);
            // Notches are the high word divided by WHEEL_DELTA (120): 240 gives 2 and -120 gives
            // -1.
            mDemoBuffer.WriteNumBits(HighWordSigned(wParam) / WHEEL_DELTA, 8);
        } else if (IsMouseMessage(message)) {
            RecordDemoMouse(message, lParam);
        }
    }

    // A played run takes its input from the demo; the user's own input reaches only the
    // windows opened during playback.
    if (!mPlayingDemo || mDemoDialogOpen) {
        if (message == WM_MOVE) {
            // Only an unminimised, windowed main window updates the saved position.
            if (isMain && mIsWindowed && mMainWindow && !mMainWindow->IsMinimized()) {
                // The frame's normal position is what the next start restores.
                int x = 0;
                int y = 0;
                int left = 0;
                int top = 0;
                int right = 0;
                int bottom = 0;
                mMainWindow->GetClientOrigin(&x, &y);
                mMainWindow->GetFrameSizes(&left, &top, &right, &bottom);
                // The frame's top-left is the client origin minus the left and top frame sizes,
                // the same origin CreateMainWindow passes to Move.
                mPreferredX = x - left;
                mPreferredY = y - top;
            }
        } else if (message == WM_SIZE) {
            const bool minimized = wParam == SIZE_MINIMIZED;
            const bool changed = minimized != mMinimized;
            mMinimized = minimized;
            // Muting follows minimising only for the main window, only on a real change and not
            // during shutdown; restoring also redraws every widget.
            if (isMain && !mShutdown.load() && changed) {
                if (minimized) {
                    if (mMuteOnLostFocus) Mute(true);
                } else {
                    if (mMuteOnLostFocus) Unmute(true);
                    mWidgetManager->MarkAllDirty();
                }
            }
            UpdateAppFocus();
            // The picture's place in the client area follows its size (letterboxing).
            if (isMain && !minimized && mDDInterface != nullptr)
                mWidgetManager->SetRemapRects(mScreenBounds, mDDInterface->GetPresentationRect());
            // false is the value Alt+Enter passes from windowed mode, so maximising the window
            // takes the same switch.
            if (wParam == SIZE_MAXIMIZED) SwitchScreenMode(false);
        } else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
            // Both changes reset the widgets' system colours and redraw everything.
            mWidgetManager->SysColorChangedAll();
            mWidgetManager->MarkAllDirty();
        } else if (message == WM_ACTIVATEAPP) {
            if (isMain && !mCrashed.load() && !mShutdown.load()) {
                UpdateAppFocus();
                // Regaining focus in full screen redraws everything.
                if (mHasFocus && !mIsWindowed) mWidgetManager->MarkAllDirty();
                // Losing focus while a URL is being opened counts as the URL having opened.
                if (mIsOpeningURL && !mHasFocus) URLOpenSucceeded(mOpeningURL);
            }
        } else if (IsKeyDownMessage(message)) {
            // Input is stamped with the last timer's time, not with Tick(); this feeds the screen
            // saver's idle check.
            mLastUserInputTick = mLastTimerTime;
            const int key = static_cast<int>(wParam);
            bool handled = false;
            // Alt+Enter toggles the screen mode unless full screen is forced or the run has fallen
            // back to windowed; the key then never reaches the widgets.
            if (message == WM_SYSKEYDOWN && key == VK_RETURN && !mForceFullscreen && !mFellBackToWindowed) {
                SwitchScreenMode(!mIsWindowed);
                ClearKeyState();
                handled = true;
            }
            if (!handled) {
                if (key == 'D' && mWidgetManager->IsKeyDown(VK_CONTROL) && mWidgetManager->IsKeyDown(VK_MENU)) {
                    // The developer keys; the confirmation sound of the system is not
                    // available here.
                    mDebugKeysEnabled = !mDebugKeysEnabled;
                }
                // With the developer keys on, DebugKeyDown gets each key first and the widgets get
                // it only when DebugKeyDown returns false.
                if (mDebugKeysEnabled) {
                    if (!DebugKeyDown(key)) mWidgetManager->KeyDown(key);
                } else {
                    mWidgetManager->KeyDown(key);
                }
            }
        } else if (IsKeyUpMessage(message)) {
            mLastUserInputTick = mLastTimerTime;
            mWidgetManager->KeyUp(static_cast<int>(wParam));
        } else if (message == WM_CHAR) {
            mLastUserInputTick = mLastTimerTime;
            // The character is passed on cut to a char.
            mWidgetManager->KeyChar(static_cast<char>(wParam));
        } else if (message == WM_TIMER) {
            if (!mCrashed.load() && mInMainLoop) {
                const uint32_t now = Tick();
                // A gap of over 500 ms between timers marks a resume, and the URL timeouts count
                // only from 5 s after it.
                if (now - mLastTimerTime > 500) mResumeTick = now;
                mLastTimerTime = now;
                // Opened at 0 with the resume long past: unfocused after 8 s means success, still
                // focused after 12 s means failure.
                if (mIsOpeningURL && now - mResumeTick > 5000) {
                    if (now - mOpeningURLTime > 8000 && !mHasFocus)
                        URLOpenSucceeded(mOpeningURL);
                    else if (now - mOpeningURLTime > 12000 && mHasFocus)
                        URLOpenFailed(mOpeningURL);
                }
                // Leaving the client area produces no mouse message here, so each timer polls the
                // pointer; the exit is reported at the remapped pointer position.
                const bool inside = PointerInDrawingArea();
                if (inside != mMouseIn) {
                    if (mRecordingDemo) writeCommand(inside ? kDemoCmdMouseEnter : kDemoCmdMouseLeave);
                    if (!inside) {
                        int x = 0;
                        int y = 0;
                        if (mMainWindow) mMainWindow->PointerPosition(&x, &y);
                        mWidgetManager->RemapMouse(x, y);
                        mWidgetManager->MouseExit(x, y);
                    }
                    mMouseIn = inside;
                    EnforceCursor();
                }
            }
        } else if (IsMouseMessage(message)) {
            if (!mCrashed.load()) {
                int x = LowWordSigned(lParam);
                int y = HighWordSigned(lParam);
                mWidgetManager->RemapMouse(x, y);
                mLastUserInputTick = mLastTimerTime;
                mWidgetManager->MouseMove(x, y);
                // Any mouse message counts as entering the client area.
                if (!mMouseIn) {
                    if (mRecordingDemo) writeCommand(kDemoCmdMouseEnter);
                    mMouseIn = true;
                    EnforceCursor();
                }
                const int down = ButtonDownCode(message);
                const int up = ButtonUpCode(message);
                // A message is either a down or an up, never both; a plain move calls neither.
                if (down != 0)
                    mWidgetManager->MouseDown(x, y, down);
                else if (up != 0)
                    mWidgetManager->MouseUp(x, y, up);
            }
        } else if (message == WM_MOUSEWHEEL) {
            mWidgetManager->MouseWheel(HighWordSigned(wParam) / WHEEL_DELTA);
        }
    }

    // Runs even during playback, so a queued close always ends the run.
    if (message == WM_CLOSE) {
        mDemoIsClosed = true;
        Shutdown();
    }
}

}  // namespace Velm
