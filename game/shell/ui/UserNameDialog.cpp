/*
 * Runs the player-name dialog on top of FlyWidget_t. The constructor finds the description's
 * "Edit" and "Rule" widgets, and every later step tolerates either being absent. Update does the
 * deferred focus, the Esc cancel once the key is up, and the countdown that restores the rule
 * colour. The edit callbacks filter characters, and Enter is routed through ButtonDepress.
 * ButtonDepress trims the name and keeps the dialog open on an empty confirm.
 */
#include "game/shell/ui/UserNameDialog.h"

#include "game/shell/ui/UiDescription.h"
#include "resources/base/StringUtils.h"
#include "widgets/EditWidget.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/WidgetManager.h"

namespace Velm {

UserNameDialog::UserNameDialog(const std::string& fileName, int dialogId) : FlyWidget_t(fileName, dialogId, true) {
    // dynamic_cast gives null for a section of another widget type; every use checks it.
    mEdit = dynamic_cast<EditWidget*>(GetDescription()->FindWidget("Edit"));
    if (mEdit != nullptr) mEdit->mMaxChars = kMaxNameChars;
    mRule = dynamic_cast<HyperlinkWidget*>(GetDescription()->FindWidget("Rule"));
    // Keeps the file's colour so the refusal warning can be undone.
    if (mRule != nullptr) mRuleColour = mRule->mColor;
}

void UserNameDialog::Update() {
    if (mFocusPending && mEdit != nullptr && mWidgetManager != nullptr) {
        mWidgetManager->SetFocus(mEdit);
        mFocusPending = false;
    }
    // Cancels only once Esc is up again, so its release is consumed while this dialog still
    // exists.
    if (mEscapeInField && mWidgetManager != nullptr && !mWidgetManager->IsKeyDown(kKeyEscape)) {
        mEscapeInField = false;
        PressCancel();
    }
    // Counts down once per update and restores the colour when it reaches zero; a new refusal
    // restarts the count.
    if (mRefusalTicks > 0 && --mRefusalTicks == 0) ShowRuleColour(mRuleColour);
    FlyWidget_t::Update();
}

void UserNameDialog::ShowRuleColour(const Color& colour) {
    if (mRule == nullptr) return;
    mRule->mColor = colour;
    mRule->mOverColor = colour;
    mRule->MarkDirty();
}

void UserNameDialog::EditWidgetCharRefused(int id, char c) {
    (void)id;
    (void)c;
    mRefusalTicks = kRefusalShowTicks;
    ShowRuleColour(kRefusalColor);
}

void UserNameDialog::Draw(Graphics* g) {
    FlyWidget_t::Draw(g);
    GetDescription()->DrawImages(g, 0);
}

bool UserNameDialog::AllowChar(int id, char c) {
    (void)id;
    // ASCII letters and digits only; spaces and punctuation are refused.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool UserNameDialog::AllowKey(int id, int key) {
    (void)id;
    if (key != kKeyEscape) return true;
    mEscapeInField = true;
    return false;
}

void UserNameDialog::EditWidgetText(int id, const std::string& text) {
    (void)id;
    (void)text;
    // Enter goes through ButtonDepress, so it gets the same trimming and the same empty-name check
    // as button 1.
    ButtonDepress(kConfirmButton);
}

void UserNameDialog::ButtonDepress(int id) {
    if (mEdit != nullptr) {
        // The trimmed text is written back before any button is handled, so the creator reads the
        // trimmed name for cancel too.
        const std::string trimmed = TrimString(mEdit->mString);
        mEdit->SetText(trimmed);
        // Returning before FlyWidget_t sees the press keeps the dialog open.
        if (id == kConfirmButton && trimmed.empty()) return;
    }
    FlyWidget_t::ButtonDepress(id);
}

}  // namespace Velm
