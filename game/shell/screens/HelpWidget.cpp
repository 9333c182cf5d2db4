/*
 * A modal help dialog: it takes its layout from "UI/Help.txt" and shows the HelpPages_t loaded
 * from "data/help.txt" on top of it. The constructor finds the Next, Prev and Close widgets once.
 * UpdateButtons then shows or hides Next and Prev from pages.page and the page count, so it has to
 * run after every page change. Key presses and clicks are routed into ButtonDepress, which either
 * turns a page or calls Close; Close stores the result and notifies the dialog listener.
 * Single-page mode suppresses page turning, and the DontShow checkbox writes to the current
 * profile's progress.
 */
#include "game/shell/screens/HelpWidget.h"

#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/TextTable.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/ui/GameUiHost.h"
#include "game/shell/ui/UiDescription.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/DialogListener.h"
#include "widgets/WidgetManager.h"

using namespace Velm;

namespace {
void SetShown(Widget* widget, bool shown) {
    if (widget != nullptr) {
        widget->SetVisible(shown);
    }
}
}  // namespace

HelpWidget_t::HelpWidget_t(GameApp* application, bool showDontShow)
        : BaseDialogWidget(kDialogId, true), app(application) {
    mWidgetFlagsMod.addFlags |= WIDGETFLAGS_MARK_DIRTY;
    description = std::make_unique<UiDescription_t>("UI/Help.txt", this);
    // The checkbox and its label are shown only when showDontShow is set.
    SetShown(description->FindWidget("DontShow"), showDontShow);
    SetShown(description->FindWidget("DontShowLbl"), showDontShow);
    pages.Load("data/help.txt");
    nextButton = description->FindWidget("Next");
    // The label is replaced only when the Next widget is a ButtonWidget; otherwise the layout's
    // own label stays.
    if (auto* next = dynamic_cast<ButtonWidget*>(nextButton)) {
        next->mLabel = TextTable_t::Instance()->Lookup("HelpNext");
    }
    prevButton = description->FindWidget("Prev");
    closeButton = description->FindWidget("Close");
    UpdateButtons();
    singlePage = false;
}

HelpWidget_t::~HelpWidget_t() {
    description.reset();
    pages.Clear();
}

void HelpWidget_t::UpdateButtons() {
    // A single page turns nowhere: it offers only "Close".
    SetShown(nextButton, !singlePage && pages.page < pages.GetPageCount() - 1);
    SetShown(prevButton, !singlePage && pages.page > 0);
}

void HelpWidget_t::SetSinglePageMode(bool on) {
    singlePage = on;
    // Turning the mode off shows Next whatever the page is and leaves Prev alone. A later
    // UpdateButtons derives both again from the page.
    if (on) {
        SetShown(closeButton, true);
        SetShown(nextButton, false);
        SetShown(prevButton, false);
    } else {
        SetShown(nextButton, true);
    }
}

void HelpWidget_t::AdvancePages(int count) {
    // Buttons are not updated here. NextPage stops on the last page, so a count larger than the
    // remaining pages is harmless: 5 steps on 3 pages ends on page index 2.
    for (int i = 0; i < count; ++i) {
        pages.NextPage();
    }
}

void HelpWidget_t::Close(int result) {
    // The result is kCloseResult whichever button closed the dialog. Only the listener learns the
    // button id.
    mResult = kCloseResult;
    if (mDialogListener != nullptr) {
        mDialogListener->DialogButtonDepress(kDialogId, result);
    }
    UpdateButtons();
}

void HelpWidget_t::ButtonDepress(int id) {
    PlayUiSound("MouseDown");
    if (id == kNextButton) {
        // On a single page "Next" closes.
        if (!singlePage && pages.NextPage()) {
            UpdateButtons();
            return;
        }
        Close(kNextButton);
    } else if (id == kCloseButton) {
        Close(kCloseButton);
    } else if (id == kPrevButton) {
        pages.PrevPage();
        UpdateButtons();
    }
}

void HelpWidget_t::KeyUp(int key) {
    // Esc closes on any page, as "Close" does.
    if (key == kKeyEscape) {
        // Esc goes through ButtonDepress, so it plays the same click sound as the Close button.
        ButtonDepress(kCloseButton);
    }
}

void HelpWidget_t::MouseDown(int x, int y, int signedClickCount) {
    (void)x;
    (void)y;
    (void)signedClickCount;
    // A click on the page turns it forward. Only when NextPage returns false does the click take
    // the Next-button path, which closes the dialog. In single-page mode a click only refreshes
    // the buttons.
    if (!singlePage && !pages.NextPage()) {
        ButtonDepress(kNextButton);
    }
    UpdateButtons();
}

void HelpWidget_t::MouseDrag(int x, int y) {
    (void)x;
    (void)y;
}

void HelpWidget_t::ButtonMouseEnter(int id) {
    // An id of -1 plays no sound.
    if (id != -1) {
        PlayUiSound("MouseEnter");
    }
}

void HelpWidget_t::CheckboxChecked(int id, bool checked) {
    (void)id;
    // Without current progress, ticking the box changes nothing.
    if (Progress_t* progress = ProfileManager_t::Instance()->GetCurrentProgress()) {
        progress->dontShowHelp = checked;
    }
}

void HelpWidget_t::Draw(Graphics* g) {
    // The layout's images are drawn first and the page on top of them.
    description->DrawImages(g, 0);
    pages.Draw(g);
}

void HelpWidget_t::PlaceCentred(const GameApp& application) {
    // For example, a 400 x 300 background on an 800 x 600 screen places the dialog at (200, 150).
    // Without the image, the dialog is 0 x 0 at the screen's centre.
    const int width = IMAGE_HELP_BACK != nullptr ? IMAGE_HELP_BACK->GetWidth() : 0;
    const int height = IMAGE_HELP_BACK != nullptr ? IMAGE_HELP_BACK->GetHeight() : 0;
    Resize((application.GetWidth() - width) / 2, (application.GetHeight() - height) / 2, width, height);
}

HelpWidget_t* HelpWidget_t::Open(GameApp* app, DialogListener* listener) {
    // The dialog opened here never shows the DontShow box.
    auto* help = new HelpWidget_t(app, false);
    help->PlaceCentred(*app);
    help->mDialogListener = listener;
    app->AddDialog(help);
    app->GetWidgetManager()->SetFocus(help);
    return help;
}
