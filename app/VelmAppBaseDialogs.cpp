// The dialog registry, deferred widget deletion and system message boxes.

#include <cstdio>

#include "app/VelmAppBase.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/MessageBox.h"
#include "platform/TextEncoding.h"
#include "widgets/Dialog.h"
#include "widgets/WidgetManager.h"

namespace Velm {

Dialog* VelmAppBase::NewDialog(int id, bool modal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode) {
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* VelmAppBase::DoDialog(int id, bool modal, const std::string& header, const std::string& lines,
                              const std::string& footer, int buttonMode) {
    KillDialog(id);
    Dialog* dialog = NewDialog(id, modal, header, lines, footer, buttonMode);
    if (dialog != nullptr) AddDialog(id, dialog);
    return dialog;
}

void VelmAppBase::AddDialog(Dialog* dialog) { AddDialog(dialog->mId, dialog); }

void VelmAppBase::AddDialog(int id, Dialog* dialog) {
    KillDialog(id);
    // A dialog whose width is still 0 is centred horizontally at half the app's width and a fifth
    // of the way down, with its preferred height for that width; for example, an 800×600 app gives
    // a 400-wide dialog at x 200, y 120.
    if (dialog->mWidth == 0) {
        const int width = mWidth / 2;
        const int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }
    // The map finds the dialog by id, while the list keeps dialogs in the order they were added;
    // KillDialog removes it from both.
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);
    mWidgetManager->AddWidget(dialog);
    // A modal dialog is registered as a base modal and counted with ModalOpen; KillDialog undoes
    // both when it closes the dialog.
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModal(dialog);
        ModalOpen();
    }
}

bool VelmAppBase::KillDialog(Dialog* dialog) { return KillDialog(dialog->mId); }

bool VelmAppBase::KillDialog(int id) { return KillDialog(id, true, true); }

// Returns false and does nothing when the id is unknown. With deleteWidget the dialog is queued
// through SafeDeleteWidget rather than deleted here, so the pointer stays valid until
// ProcessSafeDeleteList runs at the same or a deeper loop depth.
bool VelmAppBase::KillDialog(int id, bool removeWidget, bool deleteWidget) {
    std::map<int, Dialog*>::iterator it = mDialogMap.find(id);
    if (it == mDialogMap.end()) return false;
    Dialog* dialog = it->second;
    // A loop waiting for the dialog's answer ends with "no".
    if (dialog->mResult == kNoDialogResult) dialog->mResult = 0;
    mDialogList.remove(dialog);
    mDialogMap.erase(it);
    if (removeWidget || deleteWidget) mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        mWidgetManager->RemoveBaseModal(dialog);
    }
    if (deleteWidget) SafeDeleteWidget(dialog);
    return true;
}

Dialog* VelmAppBase::GetDialog(int id) {
    std::map<int, Dialog*>::iterator it = mDialogMap.find(id);
    return it == mDialogMap.end() ? nullptr : it->second;
}

int VelmAppBase::GetDialogCount() { return static_cast<int>(mDialogMap.size()); }

// Only buttons 1000 and 1001 are forwarded, as ids offset by 2000 and 3000; for example, dialog
// 5's button 1001 becomes ButtonPress(3005). Any other button id is ignored.
void VelmAppBase::DialogButtonPress(int dialogId, int buttonId) {
    if (buttonId == 1000)
        ButtonPress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonPress(dialogId + 3000);
}

void VelmAppBase::DialogButtonDepress(int dialogId, int buttonId) {
    if (buttonId == 1000)
        ButtonDepress(dialogId + 2000);
    else if (buttonId == 1001)
        ButtonDepress(dialogId + 3000);
}

// The entry is tagged with the loop depth at the time of queueing, which ProcessSafeDeleteList
// compares against the current depth.
void VelmAppBase::SafeDeleteWidget(Widget* widget) {
    mSafeDeleteList.push_back(std::make_pair(mUpdateAppDepth, widget));
}

void VelmAppBase::ProcessSafeDeleteList() {
    // Only what was queued at this loop depth or deeper goes: a widget queued
    // by an outer step that is still inside its callback stays alive.
    std::list<std::pair<int, Widget*>>::iterator it = mSafeDeleteList.begin();
    while (it != mSafeDeleteList.end()) {
        // For example, a widget queued at depth 2 is kept when the list is processed at depth 1
        // and deleted at depth 2 or deeper. The entry is erased before the delete so the iterator
        // stays valid.
        if (it->first >= mUpdateAppDepth) {
            Widget* widget = it->second;
            it = mSafeDeleteList.erase(it);
            delete widget;
        } else {
            ++it;
        }
    }
}

// Only full screen sets mPopupOpen; a windowed app leaves it unchanged.
void VelmAppBase::BeginPopup() {
    if (!mIsWindowed) mPopupOpen = true;
}

void VelmAppBase::EndPopup() {
    if (!mIsWindowed) mPopupOpen = false;
    // Restarting the time accumulator from now keeps the time spent in the box from being counted
    // as elapsed update time.
    mUpdateFTimeAcc = 0;
    mLastTimeCheck = Tick();
    // Every key, including Ctrl and Alt, is marked up so none stays held after the box. Mouse
    // capture is released if any buttons were down.
    for (bool& down : mWidgetManager->mKeyDown) down = false;
    mCtrlDown = false;
    mAltDown = false;
    if (mWidgetManager->mDownButtons != 0) mWidgetManager->ReleaseCapture();
}

int VelmAppBase::MsgBox(const std::string& text, const std::string& caption, int type) {
    // In screen saver mode no box opens: the text is logged and the call answers as if OK had been
    // pressed.
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return plat::kIdOk;
    }
    BeginPopup();
    const int answer = plat::ShowMessageBox(text, caption, static_cast<unsigned>(type));
    EndPopup();
    return answer;
}

int VelmAppBase::MsgBox(const std::wstring& text, const std::wstring& caption, int type) {
    return MsgBox(WideStringToString(text), WideStringToString(caption), type);
}

void VelmAppBase::Popup(const std::string& text) {
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    // The caption comes from the string table, with "FATAL ERROR" as the default.
    const std::string caption = GetStringWithDefault("FATAL_ERROR", "FATAL ERROR");
    if (mShutdown.load()) {
        // The window is going (closed just as the error was found, on another thread): no box
        // opens, but the error still ends the run with its exit code, so its text goes to the
        // log and to stderr, never nowhere.
        const std::string line = caption + ": " + text + "\n";
        plat::DebugOutput(line);
        if (!plat::DebugOutputIsStderr()) {
            std::fputs(plat::TextForDisplay(line).c_str(), stderr);
            std::fflush(stderr);
        }
        return;
    }
    BeginPopup();
    plat::ShowMessageBox(text, caption, plat::kMbIconError);
    EndPopup();
}

void VelmAppBase::Popup(const std::wstring& text) { Popup(WideStringToString(text)); }

}  // namespace Velm
