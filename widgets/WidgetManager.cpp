/*
 * Routes every mouse and key event to the widget tree and paints it each frame. Pointer events
 * find their target through GetWidgetAt and HitTest, front to back, with the modal barrier
 * applied. MousePosition keeps the hover in mOverWidget. A press captures a widget in
 * mLastDownWidget/mDownButtons, so drags and releases go to it until its last held button is
 * released. Keys go to mFocusWidget, and a stack of PreModalInfo entries restores the previous
 * modal widget and focus as modal widgets go. DrawScreen redraws dirty children back to front,
 * then flushes the deferred overlays in ascending priority.
 */
#include "widgets/WidgetManager.h"

#include <algorithm>

#include "graphics/DDImage.h"
#include "widgets/Widget.h"
#include "widgets/WidgetApp.h"
#include "widgets/WidgetGraphics.h"

namespace Velm {

WidgetManager::WidgetManager(WidgetApp* app) : mApp(app) {
    // The root is its own manager, so widgets reached through it find this object through the same
    // link as any other widget.
    mWidgetManager = this;
    // AddBaseModal without a modifier uses this, so widgets under the modal one lose both mouse
    // and focus.
    mDefaultBelowModalFlagsMod.removeFlags = WIDGETFLAGS_ALLOW_MOUSE | WIDGETFLAGS_ALLOW_FOCUS;
}

WidgetManager::~WidgetManager() = default;

// Maps a signed click count to its button bit: any negative count (right) gives 2, 3 (middle)
// gives 4, and anything else (1 or 2, left) gives 1. For example, -2 gives 2.
int WidgetManager::ButtonBit(int signedClickCount) {
    if (signedClickCount < 0) return 2;
    if (signedClickCount == 3) return 4;
    return 1;
}

// Codes outside 0 .. kNumKeys-1 read as not held, so IsKeyDown(255) is false rather than reading
// past mKeyDown.
bool WidgetManager::IsKeyDown(int key) const { return key >= 0 && key < kNumKeys && mKeyDown[key]; }

// Over-flags take the lost-focus modifier while the application is inactive, and under-flags add
// the below-modal modifier on top. isOver starts true only without a modal widget; DrawScreen
// turns it on when it reaches the modal widget.
void WidgetManager::InitModalFlags(ModalFlags* flags) {
    int f = mWidgetFlags;
    if (!mHasFocus) f = GetModFlags(f, mLostFocusFlagsMod);
    flags->overFlags = f;
    flags->underFlags = GetModFlags(f, mBelowModalFlagsMod);
    flags->isOver = mBaseModalWidget == nullptr;
}

void WidgetManager::SetRemapRects(const Rect& dest, const Rect& src) {
    mMouseDestRect = dest;
    mMouseSourceRect = src;
    // Assumes equal margins on both sides of the destination. For example, dest x 80 and width 640
    // give mWidth 800.
    mWidth = dest.width + 2 * dest.x;
    mHeight = dest.height + 2 * dest.y;
}

// Maps linearly from the source rectangle to the destination, with truncating integer division.
// For example, source x 0 width 1600 and dest x 80 width 800 map x 800 to 800*800/1600+80 = 480.
// An axis whose source size is zero is left untouched instead of dividing by zero.
void WidgetManager::RemapMouse(int& x, int& y) {
    if (mMouseSourceRect.width != 0)
        x = (x - mMouseSourceRect.x) * mMouseDestRect.width / mMouseSourceRect.width + mMouseDestRect.x;
    if (mMouseSourceRect.height != 0)
        y = (y - mMouseSourceRect.y) * mMouseDestRect.height / mMouseSourceRect.height + mMouseDestRect.y;
}

bool WidgetManager::UpdateFrame() {
    ModalFlags flags;
    InitModalFlags(&flags);
    // Input handlers stamp mLastInputUpdateCnt with this counter; UpdateFrameF does not advance
    // it.
    mUpdateCnt++;
    mLastWMUpdateCount = mUpdateCnt;
    UpdateAll(&flags);
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float fraction) {
    ModalFlags flags;
    InitModalFlags(&flags);
    UpdateFAll(&flags, fraction);
    return mDirty;
}

bool WidgetManager::DrawScreen() {
    ModalFlags flags;
    InitModalFlags(&flags);
    int dirtyCount = 0;
    for (Widget* widget : mWidgets)
        if (widget->mDirty) dirtyCount++;

    // Only overlays deferred during this frame are flushed at its end.
    mMinDeferredOverlayPriority = kNoPriority;
    mDeferredOverlayWidgets.clear();

    Graphics g(mImage);
    // FlushDeferredOverlays draws through this context while the frame is drawn; it is cleared
    // again before returning.
    mCurG = &g;
    // A screen image on a display surface stays locked for the whole frame, so that the
    // widgets' surface routines do not lock and unlock it for every call.
    DDImage* surfaceImage = dynamic_cast<DDImage*>(mImage);
    // If locking fails, surfaceLocked stays false and no unlock is attempted.
    const bool surfaceLocked = surfaceImage != nullptr && surfaceImage->LockSurface();
    bool drewStuff = false;
    if (dirtyCount > 0) {
        Graphics base(g);
        // FlushDeferredOverlays applies this same offset, so overlays line up with their widgets.
        base.Translate(-mMouseDestRect.x, -mMouseDestRect.y);
        bool is3D = mApp != nullptr && mApp->Is3DAccelerated();
        // Iterate over a snapshot position by position: drawing does not change
        // the tree.
        for (Widget* widget : mWidgets) {
            // mWidgets runs back to front. From the modal widget onwards, every child draws with
            // the over-flags; those behind it draw with the under-flags.
            if (widget == mBaseModalWidget) flags.isOver = true;
            if (widget->mDirty && widget->mVisible) {
                Graphics copy(base);
                // Without 3D acceleration stretching is fast; with it, filtering is linear.
                copy.SetFastStretch(!is3D);
                copy.SetLinearFilter(is3D);
                copy.Translate(widget->mX, widget->mY);
                widget->DrawAll(&flags, &copy);
                widget->mDirty = false;
                drewStuff = true;
            }
        }
    }
    // With kNoPriority every remaining overlay is drawn and the list is cleared, even when no
    // widget was dirty.
    FlushDeferredOverlays(kNoPriority);
    if (surfaceLocked) surfaceImage->UnlockSurface();
    mCurG = nullptr;
    mDirty = false;
    return drewStuff;
}

void WidgetManager::DeferOverlay(Widget* widget, int priority) {
    mDeferredOverlayWidgets.push_back({widget, priority});
    if (priority < mMinDeferredOverlayPriority) mMinDeferredOverlayPriority = priority;
}

// Draws in passes, each drawing every entry at the current minimum priority. Entries are nulled
// instead of erased, so positions stay valid. Stops once the next priority left is not below the
// argument. For example, with priorities 5, 2, 5 and argument 5, only the 2 is drawn and both 5s
// wait.
void WidgetManager::FlushDeferredOverlays(int priority) {
    for (;;) {
        int nextMin = kNoPriority;
        for (size_t i = 0; i < mDeferredOverlayWidgets.size(); i++) {
            DeferredOverlay& entry = mDeferredOverlayWidgets[i];
            if (entry.widget == nullptr) continue;
            if (entry.priority == mMinDeferredOverlayPriority) {
                Widget* widget = entry.widget;
                entry.widget = nullptr;
                // Outside DrawScreen there is no current context: draw on
                // the screen image directly.
                Graphics screen(mImage);
                // During DrawScreen the frame's context is used; otherwise it draws straight onto
                // the screen image.
                Graphics copy(mCurG != nullptr ? *mCurG : screen);
                copy.Translate(-mMouseDestRect.x, -mMouseDestRect.y);
                copy.Translate(widget->mX, widget->mY);
                copy.SetFastStretch(!copy.is3D);
                copy.SetLinearFilter(copy.is3D);
                widget->DrawOverlay(&copy, entry.priority);
            } else if (entry.priority < nextMin) {
                nextMin = entry.priority;
            }
        }
        mMinDeferredOverlayPriority = nextMin;
        if (nextMin == kNoPriority) {
            mDeferredOverlayWidgets.clear();
            return;
        }
        if (nextMin >= priority) return;
    }
}

void WidgetManager::AppGotFocus() {
    // Repeated notifications are ignored, so GotFocus is sent once per activation.
    if (mHasFocus) return;
    mHasFocus = true;
    if (mFocusWidget != nullptr) mFocusWidget->GotFocus();
}

void WidgetManager::AppLostFocus() {
    if (!mHasFocus) return;
    mActualDownButtons = 0;
    // Every held key is released and sent as KeyUp. Keys go in ascending order, so key 9 (Tab) is
    // seen while 17 (Ctrl) is still marked held and is swallowed, as KeyUp does.
    for (int key = 0; key < kNumKeys; key++) {
        if (!mKeyDown[key]) continue;
        mKeyDown[key] = false;
        mLastInputUpdateCnt = mUpdateCnt;
        if (key == 9 && mKeyDown[17]) continue;
        if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
    }
    mHasFocus = false;
    // LostFocus comes after the KeyUps, and mHasFocus is already false when it runs.
    if (mFocusWidget != nullptr) mFocusWidget->LostFocus();
}

void WidgetManager::ReleaseCapture() {
    if (mLastDownWidget != nullptr && mDownButtons != 0) {
        Widget* widget = mLastDownWidget;
        int buttons = mDownButtons;
        // Capture is cleared before the MouseUp calls, so code run from them sees no capture.
        mDownButtons = 0;
        mLastDownWidget = nullptr;
        ReleaseHeldButtons(widget, buttons);
    }
    // Clears both fields even when only one of them was set.
    mDownButtons = 0;
    mLastDownWidget = nullptr;
}

// ---------------------------------------------------------------------------
// Hover, capture and focus

void WidgetManager::EnterWidget(Widget* widget) {
    // Set before MouseEnter, so the hook already sees the widget as hovered.
    widget->mIsOver = true;
    widget->MouseEnter();
    if (widget->mDoFinger) widget->ShowHandCursor(true);
}

void WidgetManager::LeaveWidget(Widget* widget) {
    widget->mIsOver = false;
    widget->MouseLeave();
    if (widget->mDoFinger) widget->ShowHandCursor(false);
}

void WidgetManager::MousePosition(int x, int y) {
    int lastX = mLastMouseX;
    int lastY = mLastMouseY;
    mLastMouseX = x;
    mLastMouseY = y;
    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // For the same widget, MouseMove is sent only when the position really changed, so
    // RecheckMouseOver causes no spurious moves.
    if (widget == mOverWidget) {
        if (widget != nullptr && (lastX != x || lastY != y)) widget->MouseMove(localX, localY);
        return;
    }
    Widget* old = mOverWidget;
    // Cleared before LeaveWidget, so the hook never sees itself still hovered.
    mOverWidget = nullptr;
    if (old != nullptr) LeaveWidget(old);
    mOverWidget = widget;
    if (widget != nullptr) {
        EnterWidget(widget);
        widget->MouseMove(localX, localY);
    }
}

void WidgetManager::RecheckMouseOver() {
    // While a capture is held, hover may only be dropped here; MouseDrag is what brings it back
    // over the captured widget.
    if (mLastDownWidget != nullptr) {
        if (mOverWidget != nullptr) {
            int localX = 0;
            int localY = 0;
            if (GetWidgetAt(mLastMouseX, mLastMouseY, &localX, &localY) != mLastDownWidget) {
                Widget* old = mOverWidget;
                mOverWidget = nullptr;
                LeaveWidget(old);
            }
        }
    } else if (mMouseIn) {
        // Repeats the hit test at the unchanged position after the tree or modality changed.
        // mMouseIn being false (after MouseExit) skips it.
        MousePosition(mLastMouseX, mLastMouseY);
    }
}

// The pending releases are given in the widget's own coordinates (its
// absolute position), as the presses and drags were.
void WidgetManager::ReleaseHeldButtons(Widget* widget, int buttonMask) {
    // Each set bit gets one MouseUp with the count ButtonBit maps to that bit. For example, mask 5
    // sends counts 1 and then 3.
    static const int kBits[3] = {1, 2, 4};
    static const int kCounts[3] = {1, -1, 3};
    for (int i = 0; i < 3; i++) {
        if ((buttonMask & kBits[i]) == 0) continue;
        Point abs = widget->GetAbsPos();
        widget->mIsDown = false;
        widget->MouseUp(mLastMouseX - abs.x, mLastMouseY - abs.y, kCounts[i]);
    }
}

void WidgetManager::SetFocus(Widget* widget) {
    // Any widget not managed by this object, like nullptr, only takes the focus away from the old
    // widget.
    if (widget == mFocusWidget) return;
    // A screen that takes the keys as it starts, under a box that came up meanwhile, gets them
    // once the box has gone, not before.
    if (widget != nullptr && widget->mWidgetManager == this && KeepFocusForLater(widget)) return;
    Widget* old = mFocusWidget;
    mFocusWidget = nullptr;
    if (old != nullptr) old->LostFocus();
    if (widget != nullptr && widget->mWidgetManager == this) {
        mFocusWidget = widget;
        // While the application is inactive, the focus is stored silently and AppGotFocus sends
        // GotFocus later.
        if (mHasFocus) widget->GotFocus();
    }
}

bool WidgetManager::KeepFocusForLater(Widget* widget) {
    // Nothing is kept when there is no modal widget, when the widget is the modal one, when the
    // barrier lets focus through, or when the widget is not under it.
    if (mBaseModalWidget == nullptr || widget == mBaseModalWidget ||
        (mBelowModalFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) == 0 || !IsBelow(widget, mBaseModalWidget))
        return false;
    // The oldest modal widget over it is the last to go: its entry gives the focus back. A
    // modal widget left without its entry (set directly) keeps no focus for later.
    for (PreModalInfo& info : mPreModalInfoList) {
        if (info.baseModalWidget != widget && IsBelow(widget, info.baseModalWidget)) {
            info.prevFocusWidget = widget;
            break;
        }
    }
    // Returns true even when no entry was found to record it.
    return true;
}

void WidgetManager::RecheckFocusUnderModal() {
    if (mFocusWidget == nullptr || mFocusWidget == mBaseModalWidget) return;
    Widget* focus = mFocusWidget;
    if (!KeepFocusForLater(focus)) return;
    // Cleared before LostFocus, so the hook sees no focus.
    mFocusWidget = nullptr;
    focus->LostFocus();
}

void WidgetManager::BringToFront(Widget* widget) {
    // The reorder comes first, so the check sees the new order.
    WidgetContainer::BringToFront(widget);
    RecheckFocusUnderModal();
}

void WidgetManager::BringToBack(Widget* widget) {
    WidgetContainer::BringToBack(widget);
    RecheckFocusUnderModal();
}

void WidgetManager::PutBehind(Widget* widget, Widget* ref) {
    WidgetContainer::PutBehind(widget, ref);
    RecheckFocusUnderModal();
}

void WidgetManager::PutInFront(Widget* widget, Widget* ref) {
    WidgetContainer::PutInFront(widget, ref);
    RecheckFocusUnderModal();
}

void WidgetManager::DisableWidget(Widget* widget) {
    if (widget == nullptr) return;
    // Hover, capture, focus and modal status are each dropped with their hooks, and each field is
    // cleared before its hook runs. mPreModalInfoList is left as it is.
    if (mOverWidget == widget) {
        mOverWidget = nullptr;
        LeaveWidget(widget);
    }
    if (mLastDownWidget == widget) {
        int buttons = mDownButtons;
        mLastDownWidget = nullptr;
        mDownButtons = 0;
        ReleaseHeldButtons(widget, buttons);
    }
    if (mFocusWidget == widget) {
        mFocusWidget = nullptr;
        widget->LostFocus();
    }
    if (mBaseModalWidget == widget) mBaseModalWidget = nullptr;
}

// ---------------------------------------------------------------------------
// Hit test

Widget* WidgetManager::HitTest(WidgetContainer* node, int x, int y, int flags, int* localX, int* localY) {
    // Children are tried front to back: the last in mWidgets is frontmost. A child's subtree is
    // searched before the child itself, so the deepest widget under the point wins.
    flags = GetModFlags(flags, node->mWidgetFlagsMod);
    bool below = false;
    for (auto it = node->mWidgets.rbegin(); it != node->mWidgets.rend(); ++it) {
        Widget* child = *it;
        int childFlags = GetModFlags(flags, child->mWidgetFlagsMod);
        // Everything behind the modal widget, and through childFlags its whole subtree, gets the
        // below-modal modifier.
        if (below) childFlags = GetModFlags(childFlags, mBelowModalFlagsMod);
        if ((childFlags & WIDGETFLAGS_ALLOW_MOUSE) && child->mVisible) {
            // The child's subtree is searched with the child's own modifier
            // applied once more inside (as the node's modifier): harmless, since
            // modifiers are idempotent.
            Widget* hit = HitTest(child, x - child->mX, y - child->mY, childFlags, localX, localY);
            if (hit != nullptr) return hit;
            // The point is in the node's coordinates for the inset rectangle and in the child's
            // for IsPointVisible. For example, a child at mX 100 tests x 130 as 30.
            if (child->mMouseVisible && child->GetInsetRect().Contains(x, y) &&
                child->IsPointVisible(x - child->mX, y - child->mY)) {
                *localX = x - child->mX;
                *localY = y - child->mY;
                return child;
            }
        }
        below = below || child == mBaseModalWidget;
    }
    return nullptr;
}

Widget* WidgetManager::GetWidgetAt(int x, int y, int* localX, int* localY) {
    int flags = mWidgetFlags;
    if (!mHasFocus) flags = GetModFlags(flags, mLostFocusFlagsMod);
    int lx = 0;
    int ly = 0;
    Widget* widget = HitTest(this, x, y, flags, &lx, &ly);
    // A disabled widget still blocks the point: the result is nullptr, not the widget behind it.
    if (widget != nullptr && widget->mDisabled) widget = nullptr;
    if (localX != nullptr) *localX = lx;
    if (localY != nullptr) *localY = ly;
    return widget;
}

// ---------------------------------------------------------------------------
// Input

bool WidgetManager::MouseMove(int x, int y) {
    mLastInputUpdateCnt = mUpdateCnt;
    // A button held anywhere (also on empty space) makes moves drags.
    if (mDownButtons != 0 || mActualDownButtons != 0) return MouseDrag(x, y);
    mMouseIn = true;
    MousePosition(x, y);
    return true;
}

bool WidgetManager::MouseDrag(int x, int y) {
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = true;
    mLastMouseX = x;
    mLastMouseY = y;
    // While dragging, only the captured widget may be hovered. A drag begun on empty space hovers
    // nothing.
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    if (mLastDownWidget != nullptr) {
        Widget* captured = mLastDownWidget;
        Point abs = captured->GetAbsPos();
        captured->MouseDrag(x - abs.x, y - abs.y);
        // The drag hook may have released or removed the widget.
        if (mLastDownWidget != captured) return true;
        Widget* hit = GetWidgetAt(x, y, nullptr, nullptr);
        if (hit == captured) {
            if (mOverWidget == nullptr) {
                mOverWidget = captured;
                EnterWidget(captured);
            }
        } else if (mOverWidget != nullptr) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
    }
    return true;
}

// A popup is removed before the hit test, so the press cannot land on it.
bool WidgetManager::MouseDown(int x, int y, int signedClickCount) {
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(signedClickCount);
    mActualDownButtons |= bit;
    MousePosition(x, y);

    if (mPopupCommandWidget != nullptr && !mPopupCommandWidget->Contains(x, y)) {
        Widget* popup = mPopupCommandWidget;
        mPopupCommandWidget = nullptr;
        RemoveWidget(popup);
    }

    int localX = 0;
    int localY = 0;
    Widget* widget = GetWidgetAt(x, y, &localX, &localY);
    // A second button pressed during a capture goes to the captured widget, wherever the pointer
    // is.
    if (mLastDownWidget != nullptr) {
        widget = mLastDownWidget;
        Point abs = widget->GetAbsPos();
        localX = x - abs.x;
        localY = y - abs.y;
    }

    // For example, count -2 gives -1, 3 gives 2, and 1 or 2 give 1.
    mLastDownButtonId = signedClickCount < 0 ? -1 : (signedClickCount == 3 ? 2 : 1);
    mLastDownWidget = widget;
    if (widget == nullptr) return true;
    // Only a press that reached a widget counts as held on it, so a release
    // never reaches a widget that did not see the press.
    mDownButtons |= bit;
    // Focus changes before MouseDown, so the handler already holds the keys.
    if (widget->WantsFocus()) SetFocus(widget);
    widget->mIsDown = true;
    widget->MouseDown(localX, localY, signedClickCount);
    return true;
}

bool WidgetManager::MouseUp(int x, int y, int signedClickCount) {
    mLastInputUpdateCnt = mUpdateCnt;
    const int bit = ButtonBit(signedClickCount);
    mActualDownButtons &= ~bit;
    if (mLastDownWidget != nullptr && (mDownButtons & bit) != 0) {
        Widget* widget = mLastDownWidget;
        mDownButtons &= ~bit;
        // Capture ends only with the last held button. For example, with left and right held (mask
        // 3), releasing right leaves mask 1 and the capture.
        if (mDownButtons == 0) mLastDownWidget = nullptr;
        widget->mIsDown = false;
        // Widget coordinates from the absolute position, as for press and drag.
        Point abs = widget->GetAbsPos();
        widget->MouseUp(x - abs.x, y - abs.y, signedClickCount);
    } else {
        mDownButtons &= ~bit;
    }
    // Hover is updated after the release, so releasing over another widget enters it.
    MousePosition(x, y);
    return true;
}

bool WidgetManager::MouseExit(int x, int y) {
    (void)x;
    (void)y;
    mLastInputUpdateCnt = mUpdateCnt;
    // Clearing this keeps RecheckMouseOver from hovering anything until the pointer returns.
    mMouseIn = false;
    if (mOverWidget != nullptr) {
        Widget* old = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(old);
    }
    return true;
}

void WidgetManager::MouseWheel(int delta) {
    mLastInputUpdateCnt = mUpdateCnt;
    // The wheel goes to the focused widget, not to the one under the pointer.
    if (mFocusWidget != nullptr) mFocusWidget->MouseWheel(delta);
}

bool WidgetManager::KeyChar(char c) {
    mLastInputUpdateCnt = mUpdateCnt;
    // Ctrl+Tab never reaches the focused widget, and it is dropped when mDefaultTab is null.
    if (c == 9 && mKeyDown[17]) {
        if (mDefaultTab != nullptr) mDefaultTab->KeyChar(9);
        return true;
    }
    if (mFocusWidget != nullptr) mFocusWidget->KeyChar(c);
    return true;
}

bool WidgetManager::KeyDown(int key) {
    mLastInputUpdateCnt = mUpdateCnt;
    // Out-of-range codes are not tracked but are still forwarded.
    if (key >= 0 && key < kNumKeys) mKeyDown[key] = true;
    if (mFocusWidget != nullptr) mFocusWidget->KeyDown(key);
    return true;
}

bool WidgetManager::KeyUp(int key) {
    mLastInputUpdateCnt = mUpdateCnt;
    if (key >= 0 && key < kNumKeys) mKeyDown[key] = false;
    // The Tab release matching a swallowed Ctrl+Tab is swallowed too.
    if (key == 9 && mKeyDown[17]) return true;
    if (mFocusWidget != nullptr) mFocusWidget->KeyUp(key);
    return true;
}

// ---------------------------------------------------------------------------
// Modality

void WidgetManager::SetBaseModal(Widget* widget, const FlagsMod& belowFlagsMod) {
    // Replaces the modal widget without touching the stack. Focus removed here is not kept for
    // later; AddBaseModal has already saved it in the entry it pushes.
    mBaseModalWidget = widget;
    mBelowModalFlagsMod = belowFlagsMod;
    if (belowFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_MOUSE) {
        if (mOverWidget != nullptr && IsBelow(mOverWidget, widget)) {
            Widget* old = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(old);
        }
        if (mLastDownWidget != nullptr && IsBelow(mLastDownWidget, widget)) {
            Widget* captured = mLastDownWidget;
            int buttons = mDownButtons;
            mLastDownWidget = nullptr;
            mDownButtons = 0;
            // Widgets under the new barrier get MouseUp for every button held on them.
            ReleaseHeldButtons(captured, buttons);
        }
    }
    if ((belowFlagsMod.removeFlags & WIDGETFLAGS_ALLOW_FOCUS) && mFocusWidget != nullptr &&
        IsBelow(mFocusWidget, widget)) {
        Widget* old = mFocusWidget;
        mFocusWidget = nullptr;
        old->LostFocus();
    }
}

void WidgetManager::AddBaseModal(Widget* widget, const FlagsMod& belowFlagsMod) {
    // Saves the previous modal widget, focus and modifier for RemoveBaseModal to restore.
    mPreModalInfoList.push_back({widget, mBaseModalWidget, mFocusWidget, mBelowModalFlagsMod});
    SetBaseModal(widget, belowFlagsMod);
}

void WidgetManager::AddBaseModal(Widget* widget) { AddBaseModal(widget, mDefaultBelowModalFlagsMod); }

void WidgetManager::RemoveBaseModal(Widget* widget) {
    // Only the newest entry's widget can remove it; any other call does nothing.
    if (mPreModalInfoList.empty() || mPreModalInfoList.back().baseModalWidget != widget) return;
    while (!mPreModalInfoList.empty()) {
        PreModalInfo info = mPreModalInfoList.back();
        mPreModalInfoList.pop_back();
        SetBaseModal(info.prevBaseModalWidget, info.prevBelowModalFlagsMod);
        // A focus to give back that still lies under a modal widget waits for that one too.
        if (mFocusWidget == nullptr && info.prevFocusWidget != nullptr && !KeepFocusForLater(info.prevFocusWidget)) {
            mFocusWidget = info.prevFocusWidget;
            mFocusWidget->GotFocus();
        }
        // Keeps popping while the restored modal widget is null, so entries stacked over none go
        // together; it stops at the first real one.
        if (info.prevBaseModalWidget != nullptr) break;
    }
}

}  // namespace Velm
