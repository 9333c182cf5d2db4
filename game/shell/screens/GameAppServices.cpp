// The services of the game application that screens call while the game runs: the screen
// switch under the ice cover, message boxes, the name dialog, sounds, tips and fades.

#include <climits>

#include "engine/sound/SoundApi.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/ui/BaseDialogWidget.h"
#include "game/shell/ui/MessageDialog.h"
#include "game/shell/ui/UserNameDialog.h"
#include "resources/ResourceManager.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace Velm {

namespace {

// One row of the switch table: the code, then the screen hidden and the screen shown, each as a
// GameScreenId index into mScreens.
struct SwitchPair {
    int code;
    int leave;  // a GameScreenId, or kTitle
    int show;
};

// Used only in the leave column, for the title screen, which is kept outside mScreens.
constexpr int kTitle = -1;

constexpr int Id(GameScreenId id) { return static_cast<int>(id); }

// Screen left and screen shown of every switch code (kBack goes back instead).
const SwitchPair kSwitchPairs[] = {
        {ScreenSwitch::kMainToHighScores, Id(GameScreenId::MainMenu), Id(GameScreenId::HighScores)},
        {ScreenSwitch::kHighScoresToMain, Id(GameScreenId::HighScores), Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kGameOverToHighScores, Id(GameScreenId::GameOver), Id(GameScreenId::HighScores)},
        {ScreenSwitch::kMainToBoard, Id(GameScreenId::MainMenu), Id(GameScreenId::Board)},
        {ScreenSwitch::kBoardToMain, Id(GameScreenId::Board), Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kTitleToMain, kTitle, Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kBoardToMap, Id(GameScreenId::Board), Id(GameScreenId::Map)},
        {ScreenSwitch::kMapToBoard, Id(GameScreenId::Map), Id(GameScreenId::Board)},
        {ScreenSwitch::kMapToMain, Id(GameScreenId::Map), Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kMainToMap, Id(GameScreenId::MainMenu), Id(GameScreenId::Map)},
        {ScreenSwitch::kMainToSimple, Id(GameScreenId::MainMenu), Id(GameScreenId::SimpleList)},
        {ScreenSwitch::kSimpleToMain, Id(GameScreenId::SimpleList), Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kSimpleToBoard, Id(GameScreenId::SimpleList), Id(GameScreenId::Board)},
        {ScreenSwitch::kBoardToSimple, Id(GameScreenId::Board), Id(GameScreenId::SimpleList)},
        {ScreenSwitch::kBoardToGameOver, Id(GameScreenId::Board), Id(GameScreenId::GameOver)},
        {ScreenSwitch::kGameOverToMain, Id(GameScreenId::GameOver), Id(GameScreenId::MainMenu)},
        {ScreenSwitch::kMainToComix, Id(GameScreenId::MainMenu), Id(GameScreenId::Comix)},
        {ScreenSwitch::kComixToMap, Id(GameScreenId::Comix), Id(GameScreenId::Map)},
};

// A message box's UI file and the text-table keys of its header and body.
struct MessageBoxType {
    const char* file;
    const char* headerKey;
    const char* bodyKey;
};

// Message box types 1..11.
const MessageBoxType kMessageBoxes[] = {
        {"UI/messageboxOKC.txt", "Quit", "SureExit"},        {"UI/messagebox.txt", "Warning", "EnterCorrectName"},
        {"UI/messageboxOKC.txt", "", "DeleteWarning"},       {"UI/messageboxOKC.txt", "", "ResetHighScores"},
        {"UI/messagebox.txt", "NotSupported", "Error1"},     {"UI/messagebox.txt", "NotRecommended", "Error2"},
        {"UI/messagebox.txt", "NoWindowedMode", "Error3"},   {"UI/messagebox.txt", "", "NoMorePlayersAvalible"},
        {"UI/messagebox.txt", "Warning", "PlayersRepaired"}, {"UI/messagebox.txt", "Warning", "NameTaken"},
        {"UI/messagebox.txt", "Warning", "ScoresRepaired"},
};

// The same effect group whose volume is set when loading completes.
constexpr int kEffectGroup = 1;
// The fade lengths, in milliseconds, for stopping the effects and the music.
constexpr int kEffectsFadeMs = 300;
constexpr int kMusicFadeMs = 500;

}  // namespace

// Example: for kMainToBoard the table row leaves MainMenu and shows Board. The ice cover is added
// and started, and the main menu is hidden and removed at once; Board is added only when the cover
// reports it is closed.
void GameApp::SwitchScreen(int code) {
    // A screen that is not built (the loading thread has not finished, or this program has
    // no such screen) is never shown; the current screen stays. Until the loading thread has
    // built them all, the screens are its own.
    if (!mScreensBuilt) return;
    BaseDialogWidget* show = nullptr;
    BaseDialogWidget* leave = nullptr;
    // kBack swaps the pair of the last switch, so it returns to the screen left last, which after
    // kTitleToMain is the title screen. With no earlier switch both pointers are null, and the
    // null check below stops it.
    if (code == ScreenSwitch::kBack) {
        show = screenToLeave;
        leave = screenToShow;
    } else {
        const SwitchPair* pair = nullptr;
        // A full scan of the table: if two rows had the same code, the last one would be used.
        for (const SwitchPair& candidate : kSwitchPairs) {
            if (candidate.code == code) pair = &candidate;
        }
        if (pair == nullptr) return;
        leave = pair->leave == kTitle ? mTitleScreen.get() : mScreens[pair->leave].get();
        show = mScreens[pair->show].get();
    }
    // The title-to-main switch is the only one allowed to run without the ice cover.
    if (show == nullptr || (code != ScreenSwitch::kTitleToMain && mIce == nullptr)) return;

    switchCode = code;
    screenToShow = show;
    screenToLeave = leave;
    // Per-switch show arguments: the score table opened from the main menu gets 0, not the 1 that
    // TellGameOverPlace sets for a placed score. The map gets 1 when reached from the board and 0
    // from the main menu.
    if (code == ScreenSwitch::kMainToHighScores) {
        show->mShowArgument = 0;
        show->mSpare2 = 0;
    } else if (code == ScreenSwitch::kBoardToMap) {
        show->mShowArgument = 1;
    } else if (code == ScreenSwitch::kMainToMap) {
        show->mShowArgument = 0;
    }

    // The screen is prepared hidden and sized to the app before the cover starts; OnIceCovered
    // later makes it visible and adds it.
    show->OnTransitionStarted(0);
    show->SetVisible(false);
    show->Resize(0, 0, mWidth, mHeight);
    // Without a cover, both cover callbacks run one after the other, so the main menu appears and
    // takes the keyboard at once.
    if (code == ScreenSwitch::kTitleToMain) {
        OnIceCovered();
        OnIceCleared();
    } else {
        mIce->SetVisible(true);
        mWidgetManager->AddWidget(mIce.get());
        mIce->Start();
    }
    // The screen left is removed at once, under the starting cover. A null screen, or one that is
    // also the screen shown, is not removed.
    if (leave != nullptr && leave != show) {
        leave->SetVisible(false);
        leave->OnHidden();
        mWidgetManager->RemoveWidget(leave);
    }
}

// Called when the cover has closed: the new screen is added, and the cover, if it is still in the
// manager, is brought back in front of it.
void GameApp::OnIceCovered() {
    if (screenToShow == nullptr) return;
    screenToShow->SetVisible(true);
    mWidgetManager->AddWidget(screenToShow);
    if (mIce != nullptr && mWidgetManager->HasWidget(mIce.get())) mWidgetManager->BringToFront(mIce.get());
    screenToShow->OnShown();
}

// Called when the cover has opened: the cover is hidden and removed, and the shown screen gets the
// keyboard.
void GameApp::OnIceCleared() {
    if (mIce != nullptr) {
        mIce->SetVisible(false);
        mWidgetManager->RemoveWidget(mIce.get());
    }
    if (screenToShow != nullptr) mWidgetManager->SetFocus(screenToShow);
}

bool GameApp::ShowMessageBox(int type, const std::string& more) {
    // Types outside 1..11, the size of the table, show nothing and count as not confirmed.
    if (type < 1 || type > static_cast<int>(sizeof(kMessageBoxes) / sizeof(kMessageBoxes[0]))) return false;
    const MessageBoxType& box = kMessageBoxes[type - 1];
    TextTable_t* texts = TextTable_t::Instance();
    std::string body = texts->Lookup(box.bodyKey);
    // The extra text is appended after a single space, so the box shows the body's text followed
    // by the caller's words.
    if (!more.empty()) body += " " + more;
    auto* dialog = new MessageDialog(box.file, texts->Lookup(box.headerKey), body, kMessageBoxDialogId);
    // Registered under the reserved id whatever its file says.
    dialog->mId = kMessageBoxDialogId;
    // The wait below takes the answer and removes the box. A listener would remove and free it
    // already within the step that reports the answer, while the wait still reads it.
    dialog->mDialogListener = nullptr;
    AddDialog(dialog);
    mWidgetManager->SetFocus(dialog);
    const int result = dialog->WaitForResult(true);
    // A click on "Ok" flies out with 1; Enter answers 1000 at once.
    return result == MessageDialog::kConfirmed || result == MessageDialog::kEnterResult;
}

void GameApp::ShowUserNameDialog(int dialogId, int mode, const std::string& text) {
    // Unlike a message box, the name dialog is added and left open without waiting; userNameDialog
    // keeps a raw pointer to it.
    auto* dialog = new UserNameDialog("ui/newuser.txt", dialogId);
    dialog->mId = dialogId;
    dialog->mode = mode;
    // The text is set only when one is given and the UI file supplies an edit field.
    if (!text.empty() && dialog->GetEdit() != nullptr) dialog->GetEdit()->SetText(text);
    AddDialog(dialog);
    userNameDialog = dialog;
}

std::string GameApp::TellNameRefused(PlayerList::AddResult result, const std::string& name) {
    // Only Duplicate counts as taken; every other refusal asks for a correct name and returns an
    // empty field.
    const bool taken = result == PlayerList::AddResult::Duplicate;
    ShowMessageBox(taken ? kNameTakenBox : kEnterCorrectNameBox);
    return taken ? name : std::string();
}

int GameApp::PlaySound(const std::string& name, bool asBase) {
    if (asBase) return Sound::PlaySoundAs("base", name.c_str(), 0, nullptr);
    return Sound::PlaySound(name.c_str(), 0, nullptr);
}

StageCatalogue_t* GameApp::GetStageCatalogue() const {
    return IsAdventureMode() ? mAdventureStages.get() : mSimpleStages.get();
}

// Age and index come from the factory. If it reports neither, age stays INT_MAX and the index
// stays -1, so the tip closes even when only old tips may and no tip is marked seen. Example: with
// onlyWhenOld, an age of 500 keeps the tip open and 501 closes it.
void GameApp::CloseTip(bool onlyWhenOld) {
    Dialog* tip = GetDialog(BoardDialogId::kTip);
    if (tip == nullptr) return;
    int age = INT_MAX;
    int tipIndex = -1;
    mFactory->ReadTipWindow(*tip, &age, &tipIndex);
    if (onlyWhenOld && age <= kTipMinAgeTicks) return;
    Progress_t* progress = ProfileManager_t::Instance()->GetCurrentProgress();
    // The index is checked against the player's list before it is marked, so with no current
    // player or an index out of range the tip closes without being recorded.
    if (progress != nullptr && tipIndex >= 0 && tipIndex < static_cast<int>(progress->tipSeen.size()))
        progress->tipSeen[static_cast<size_t>(tipIndex)] = true;
    KillDialog(BoardDialogId::kTip);
}

void GameApp::FadeOutSoundEffects() { Sound::StopGroup(kEffectGroup, kEffectsFadeMs); }

void GameApp::StopMusic() { Sound::StopMusic(kMusicFadeMs); }

bool GameApp::UnloadTitleScreenResources() {
    // The title screen still draws these pictures until the switch away from it, so they are kept
    // while the screens are unbuilt or loading has failed.
    if (!mScreensBuilt || mLoadingFailed) return false;
    mResourceManager->DeleteResources("TitleScreen");
    return true;
}

}  // namespace Velm
