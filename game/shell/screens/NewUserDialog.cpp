#include "game/shell/screens/NewUserDialog.h"

#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/TextTable.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/screens/PlayerList.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UserNameDialog.h"
#include "graphics/Point.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "widgets/ScrollbarWidget.h"

namespace Velm {

namespace {

// The list's colours in its colour order: background, outline, text,
// highlighted text, selection bar, selected text.
const int kListColours[6][4] = {
        {255, 255, 255, 0}, {255, 0, 0, 255},  {90, 60, 40, 255},
        {55, 36, 23, 255},  {90, 60, 40, 127}, {90, 60, 40, 255},
};
// The scrollbar sits right against the list's right edge (x + width) and has the list's height.
constexpr int kScrollbarWidth = 25;

// A button the description lacks is skipped, so a missing widget never stops the dialog.
void Enable(Widget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->SetDisabled(!enabled);
    }
}

}  // namespace

NewUserDialog::NewUserDialog(const std::string& fileName, GameApp* application)
        : FlyWidget_t(fileName, 0, true), app(application) {
    UiDescription_t* ui = GetDescription();
    deleteButton = ui->FindWidget("Delete");
    selectButton = ui->FindWidget("Select");
    cancelButton = ui->FindWidget("Cancel");

    // Id 0 is the only list id ListClicked answers.
    list = std::make_unique<ListWidget>(0, FONT_DEFAULT, this);
    list->SetColorsRGBA(kListColours, 6);
    list->mDrawOutline = false;
    const Point* position = ui->FindPoint("LBPos");
    const Point* size = ui->FindPoint("LBSize");
    // A missing point gives 0 for its values, so the list becomes zero-sized at the origin rather
    // than failing.
    const int x = position != nullptr ? position->x : 0;
    const int y = position != nullptr ? position->y : 0;
    const int width = size != nullptr ? size->x : 0;
    const int height = size != nullptr ? size->y : 0;
    list->Resize(x, y, width, height);

    // The scrollbar gets id 1 and the list as its target; the list is pointed back at it below so
    // both scroll together.
    scrollbar = std::make_unique<ScrollbarWidget>(1, list.get());
    scrollbar->Resize(x + width, y, kScrollbarWidth, height);
    scrollbar->SetHideWhenNoScroll(true);
    list->mScrollbar = scrollbar.get();
    AddWidget(list.get());
    FillList();
}

NewUserDialog::~NewUserDialog() {
    // Both widgets leave the dialog before they are freed, so the dialog never keeps a pointer to
    // a deleted widget.
    RemoveWidget(scrollbar.get());
    RemoveWidget(list.get());
    list.reset();
    scrollbar.reset();
}

void NewUserDialog::UpdateButtons() {
    // Reads the list's own selection index, so it must run after any SetSelect or RemoveLine.
    const bool onPlayer = PlayerList(*ProfileManager_t::Instance()).IsProfileLine(list->mSelectIdx);
    Enable(selectButton, onPlayer);
    Enable(deleteButton, onPlayer);
}

void NewUserDialog::SelectLine(int line) {
    list->SetSelect(line);
    UpdateButtons();
}

void NewUserDialog::FillList() {
    PlayerList players(*ProfileManager_t::Instance());
    list->RemoveAll();
    // The looked-up "CreateNewUser" text is passed to Lines and becomes the create line; the other
    // lines are the profiles.
    for (const std::string& line : players.Lines(TextTable_t::Instance()->Lookup("CreateNewUser"))) {
        list->AddLine(line, false);
    }
    SelectLine(players.CurrentLine());
}

void NewUserDialog::AskForName(const std::string& typed) {
    app->ShowUserNameDialog(kNameDialogId, 0, typed);
    if (app->userNameDialog != nullptr) {
        // Making this dialog the listener routes the name dialog's buttons to DialogButtonDepress
        // below.
        app->userNameDialog->mDialogListener = this;
        app->userNameDialog->userValue = 0;
    }
}

void NewUserDialog::ListClicked(int listId, int line, int clickCount) {
    if (listId != 0) {
        return;
    }
    PlayerList players(*ProfileManager_t::Instance());
    if (clickCount == 1 && line == 0) {
        if (!players.CanCreate()) {
            app->ShowMessageBox(8);
        } else {
            AskForName();
        }
        return;
    }
    SelectLine(line);
    // A double click on a player's line acts like the Select button.
    if (clickCount >= 2 && players.IsProfileLine(line)) {
        ButtonDepress(kSelectButton);
    }
}

void NewUserDialog::ButtonDepress(int id) {
    PlayerList players(*ProfileManager_t::Instance());
    if (id == kDeleteButton) {
        app->PlaySound("MouseDown", true);
        // Deletes only when a player's line is selected and message box 3 returns true.
        if (players.IsProfileLine(list->mSelectIdx) && app->ShowMessageBox(3)) {
            const int line = list->mSelectIdx;
            // Delete returns the line to select next; the list line is removed separately so the
            // list keeps mirroring the profiles.
            const int next = players.Delete(line);
            list->RemoveLine(line);
            SelectLine(next);
        }
    } else if (id == kSelectButton) {
        app->PlaySound("MouseDown", true);
        // The dialog flies out only when Select succeeds; otherwise it stays open.
        if (players.Select(list->mSelectIdx)) {
            FlyOut(id);
        }
    } else if (id == kCancelButton) {
        FlyWidget_t::ButtonDepress(id);
    }
}

void NewUserDialog::DialogButtonDepress(int dialogId, int result) {
    if (dialogId != kNameDialogId) {
        // Any other dialog reaching this listener is just closed.
        app->KillDialog(dialogId);
        return;
    }
    std::string name;
    // The typed name is read before KillDialog; the dialog pointer is cleared right after and not
    // used again.
    if (app->userNameDialog != nullptr && app->userNameDialog->GetEdit() != nullptr) {
        name = app->userNameDialog->GetEdit()->mString;
    }
    app->KillDialog(dialogId);
    app->userNameDialog = nullptr;
    // Any other button, or an empty field, ends here and changes nothing.
    if (result != UserNameDialog::kConfirmButton || name.empty()) {
        return;
    }
    PlayerList players(*ProfileManager_t::Instance());
    const PlayerList::AddResult added =
            players.Add(name, static_cast<float>(app->GetSfxVolume()), static_cast<float>(app->GetMusicVolume()));
    if (added != PlayerList::AddResult::Added) {
        AskForName(app->TellNameRefused(added, name));
        return;
    }
    // Appended at the end and selected there, so Select and Delete are enabled for the new player.
    list->AddLine(name, false);
    SelectLine(list->GetLineCount() - 1);
}

}  // namespace Velm
