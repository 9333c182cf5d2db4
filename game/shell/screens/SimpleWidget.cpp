/*
 * Runs the simple-game level chooser: a page of kSlotsPerPage radio buttons, each drawn with a
 * thumbnail of its level's layout or a lock. OnShown sets up the thumbnails, the renderer and the
 * lock picture, computes the page count from the current progress's level records, and renders
 * page 0. OnHidden frees them again, so the screen holds them only while it is shown. RenderPage
 * asks SimpleLevelList for the page's slots and sets each button's visibility and enabled state
 * from them. CheckboxChecked makes the buttons one radio group and writes the chosen level's stage
 * and game into the progress that Play starts. A stepped tileset is stored in the progress at once
 * and handed to the catalogue only on Back or Play.
 */
#include "game/shell/screens/SimpleWidget.h"

#include "game/shell/GameIds.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/TextTable.h"
#include "game/shell/TilesetCatalogue.h"
#include "game/shell/ui/GameUiHost.h"
#include "game/shell/ui/RadioButton.h"
#include "game/shell/ui/UiDescription.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "widgets/ButtonWidget.h"
#include "widgets/WidgetFlags.h"

namespace Velm {

namespace {

void SetText(Widget* widget, const std::string& text) {
    // A null or non-button widget is ignored, since dynamic_cast then yields null.
    if (auto* button = dynamic_cast<ButtonWidget*>(widget)) {
        button->mLabel = text;
        button->MarkDirty();
    }
}

Progress_t* CurrentProgress() { return ProfileManager_t::Instance()->GetCurrentProgress(); }

const std::vector<LevelRecord_t>& CurrentRecords() {
    // Without a current progress the function returns a reference to this lasting empty list, so
    // callers never hold a dangling reference.
    static const std::vector<LevelRecord_t> kNone;
    const Progress_t* progress = CurrentProgress();
    return progress != nullptr ? progress->levelRecords : kNone;
}

}  // namespace

SimpleWidget_t::SimpleWidget_t(const Links& appLinks, const std::string& uiFile)
        : BaseDialogWidget(kDialogId, true), links(appLinks), thumbnailRenderer(appLinks.tilesets) {
    // The widget is updated every frame, and Update marks it dirty each time, so it is redrawn
    // every frame.
    mWidgetFlagsMod.addFlags |= WIDGETFLAGS_UPDATE | WIDGETFLAGS_MARK_DIRTY;
    description = std::make_unique<UiDescription_t>(uiFile, this);
    // Buttons "CB1", "CB2", … fill slots 0, 1, …; a missing one, or one that is not a RadioButton,
    // leaves a null slot.
    for (int k = 1; k <= SimpleLevelList::kSlotsPerPage; ++k) {
        slotButtons[static_cast<size_t>(k - 1)] =
                dynamic_cast<RadioButton*>(description->FindWidget("CB" + std::to_string(k)));
    }
    prevPage = description->FindWidget("PrevPage");
    nextPage = description->FindWidget("NextPage");
    scoreLabel = description->FindWidget("ScoreLbl");
    timeLabel = description->FindWidget("TimeLbl");
    levelNameLabel = description->FindWidget("LevelNameLbl");
    levelLabel = description->FindWidget("LevelLbl");
    tilesetLabel = description->FindWidget("TilesetLbl");
}

SimpleWidget_t::~SimpleWidget_t() {
    // The description removes and deletes the child widgets it built.
    description.reset();
}

MemoryImage* SimpleWidget_t::GetThumbnail(int slot) const {
    // Returns null outside the page, and also while the screen is hidden, since OnHidden frees the
    // thumbnails.
    if (slot < 0 || slot >= SimpleLevelList::kSlotsPerPage) return nullptr;
    return thumbnails[static_cast<size_t>(slot)].get();
}

void SimpleWidget_t::Update() {
    BaseDialogWidget::Update();
    MarkDirty();
}

void SimpleWidget_t::Draw(Graphics* g) {
    g->SetColor(Color(0, 0, 0));
    g->FillRect(0, 0, mWidth, mHeight);
    description->DrawImages(g, 0);
    // Thumbnails and locks are left to DrawOverlay.
    DeferOverlay();
}

void SimpleWidget_t::DrawOverlay(Graphics* g) {
    // Slots after the last filled one are skipped: with lastSlot 3, only slots 0 to 3 are drawn.
    for (int s = 0; s <= lastSlot && s < SimpleLevelList::kSlotsPerPage; ++s) {
        const RadioButton* button = slotButtons[static_cast<size_t>(s)];
        const SimpleLevelList::Slot& slot = slots[static_cast<size_t>(s)];
        if (button == nullptr || !button->mVisible) continue;
        // A locked slot shows the lock instead of its thumbnail.
        if (slot.state == SimpleLevelList::SlotState::Locked) {
            DrawLock(g, *button, slot.level);
            continue;
        }
        MemoryImage* thumbnail = thumbnails[static_cast<size_t>(s)].get();
        // Any other disabled slot shows no thumbnail.
        if (thumbnail == nullptr || button->mDisabled) continue;
        g->DrawImage(thumbnail, button->mX + kThumbnailOffsetX, button->mY + kThumbnailOffsetY);
    }
}

void SimpleWidget_t::DrawLock(Graphics* g, const Widget& slotButton, int level) {
    // The lock is centred on the area the thumbnail would cover.
    const int centreX = slotButton.mX + kThumbnailOffsetX + LayoutThumbnails::kThumbnailWidth / 2;
    const int centreY = slotButton.mY + kThumbnailOffsetY + LayoutThumbnails::kThumbnailHeight / 2;
    if (lockPicture == nullptr) return;
    const int left = centreX - lockPicture->GetWidth() / 2, top = centreY - lockPicture->GetHeight() / 2;
    g->DrawImage(lockPicture.get(), left, top);
    // The number on the lock's body: the lower 40 of the picture's 88 pixels.
    Font* font = FONT_DIREVIR != nullptr ? FONT_DIREVIR : FONT_DEFAULT;
    if (font == nullptr) return;
    // Levels are counted from 0 but shown from 1: level 0 shows "1".
    const std::string number = std::to_string(level + 1);
    g->SetFont(font);
    g->SetColor(Color(58, 30, 0));
    // The text's vertical middle sits 70/88 of the way down the picture: at 88 pixels high, top +
    // 70.
    const int bodyMiddle = top + lockPicture->GetHeight() * 70 / 88;
    // Half the ascent below the middle, minus 2, centres the digits on that point; the horizontal
    // position centres them on the lock.
    g->DrawString(number, centreX - font->StringWidth(number) / 2, bodyMiddle + font->GetAscent() / 2 - 2);
}

void SimpleWidget_t::KeyUp(int key) {
    // Esc acts as Back; other keys are not passed on.
    if (key == kKeyEscape) ButtonDepress(kBack);
}

void SimpleWidget_t::OnShown() {
    if (links.startMenuMusic) links.startMenuMusic();
    tileset = links.tilesets != nullptr ? links.tilesets->current : 0;
    // A choice kept from before the list left out the logical-pairs set becomes the first set.
    const int tilesetCount = links.tilesets != nullptr ? links.tilesets->GetCount() : 0;
    // A stored choice past the choosable sets is reset to 0 and written back to the progress.
    if (tileset >= SimpleLevelList::ChoosableTilesets(tilesetCount)) {
        tileset = 0;
        StoreTilesetChoice();
    }
    ShowTilesetName();
    for (auto& thumbnail : thumbnails) {
        // The thumbnails are made new on each show, at the layout's thumbnail size.
        thumbnail = std::make_unique<MemoryImage>();
        thumbnail->Create(LayoutThumbnails::kThumbnailWidth, LayoutThumbnails::kThumbnailHeight);
    }
    // The renderer must be acquired before RenderPage renders into the thumbnails.
    thumbnailRenderer.Acquire();
    lockPicture.reset(links.loadImage ? links.loadImage(kLockPicture) : nullptr);
    pageCount = SimpleLevelList::PageCount(static_cast<int>(CurrentRecords().size()));
    RenderPage(0);
    UpdatePageButtons();
}

void SimpleWidget_t::OnHidden() {
    thumbnailRenderer.Release();
    for (auto& thumbnail : thumbnails) thumbnail.reset();
    lockPicture.reset();
}

void SimpleWidget_t::UpdatePageButtons() {
    if (prevPage != nullptr) prevPage->SetDisabled(!SimpleLevelList::CanGoBack(page));
    if (nextPage != nullptr) nextPage->SetDisabled(!SimpleLevelList::CanGoOn(page, pageCount));
}

void SimpleWidget_t::RenderPage(int newPage) {
    page = newPage;
    // Checks slot 1 of the new page, which fills the labels and points the progress at that level;
    // it uses page, so page is set first.
    CheckboxChecked(1, true);
    if (links.stages == nullptr) return;
    slots = SimpleLevelList::MakePage(page, *links.stages, CurrentRecords());
    // lastSlot limits what DrawOverlay draws.
    lastSlot = SimpleLevelList::LastFilledSlot(slots);
    for (int s = 0; s < SimpleLevelList::kSlotsPerPage; ++s) {
        const SimpleLevelList::Slot& slot = slots[static_cast<size_t>(s)];
        RadioButton* button = slotButtons[static_cast<size_t>(s)];
        if (button != nullptr) {
            // Hidden slots disappear, and any slot that is not Open cannot be clicked.
            button->SetVisible(slot.state != SimpleLevelList::SlotState::Hidden);
            button->SetDisabled(slot.state != SimpleLevelList::SlotState::Open);
        }
        MemoryImage* thumbnail = thumbnails[static_cast<size_t>(s)].get();
        if (slot.state == SimpleLevelList::SlotState::Hidden || thumbnail == nullptr) continue;
        // A locked level's picture is made too; it is just not drawn.
        const StageLevel_t* level = links.stages->GetGameByFlatIndex(slot.level);
        thumbnailRenderer.Render(level != nullptr ? level->layout : std::string(), *thumbnail);
    }
}

void SimpleWidget_t::CheckboxChecked(int id, bool checked) {
    // Unchecks and ids outside 1..kSlotsPerPage are ignored.
    if (!checked || id < 1 || id > SimpleLevelList::kSlotsPerPage) return;
    for (int k = 1; k <= SimpleLevelList::kSlotsPerPage; ++k) {
        RadioButton* button = slotButtons[static_cast<size_t>(k - 1)];
        // Exactly the clicked button stays checked, giving radio behaviour over the page.
        if (button != nullptr) button->SetChecked(k == id, false);
    }
    if (links.stages == nullptr) return;
    const SimpleLevelList::ChosenLevel chosen = SimpleLevelList::Choose(page, id, *links.stages, CurrentRecords());
    SetText(scoreLabel, chosen.scoreText);
    // The time text is set only when it is shown; otherwise the label is hidden.
    if (chosen.showTime) SetText(timeLabel, chosen.timeText);
    if (timeLabel != nullptr) timeLabel->SetVisible(chosen.showTime);
    SetText(levelNameLabel, chosen.levelName);
    SetText(levelLabel, chosen.levelIndexText);
    // What Play starts: the chosen level's stage and game.
    Progress_t* progress = CurrentProgress();
    // A negative level means nothing was chosen, and the progress is left as it was.
    if (progress == nullptr || chosen.level < 0) return;
    progress->stage = chosen.stage;
    // The game order is rebuilt for the new stage before orderPos indexes into it.
    ProfileManager_t::Instance()->BuildGameOrder(*progress);
    progress->orderPos = chosen.game;
}

void SimpleWidget_t::ShowBestTime(int ticks) { SetText(timeLabel, SimpleLevelList::BestTimeText(ticks)); }

void SimpleWidget_t::StoreTilesetChoice() {
    // Without a progress the choice lives only in this widget.
    if (Progress_t* progress = CurrentProgress()) progress->tileset = tileset;
}

void SimpleWidget_t::ShowTilesetName() {
    SetText(tilesetLabel, TextTable_t::Instance()->Lookup("TilesetName" + std::to_string(tileset)));
}

void SimpleWidget_t::SelectChosenTileset() {
    // The catalogue switches only on Back or Play, and only when the choice differs from its
    // current set.
    if (links.tilesets != nullptr && tileset != links.tilesets->current) links.tilesets->SelectTileset(tileset);
}

void SimpleWidget_t::ButtonDepress(int id) {
    PlayUiSound(id == kTilesetPrev || id == kTilesetNext ? "PrevNext" : "MouseDown");
    const int tilesetCount = links.tilesets != nullptr ? links.tilesets->GetCount() : 0;
    switch (id) {
        case kBack:
            SelectChosenTileset();
            if (links.switchScreen) links.switchScreen(ScreenSwitch::kSimpleToMain);
            break;
        case kPlay:
            SelectChosenTileset();
            if (Progress_t* progress = CurrentProgress()) {
                // A game started from here begins with no score and no time left.
                progress->gameScore = 0;
                progress->timeLeft = 0;
            }
            if (links.switchScreen) links.switchScreen(ScreenSwitch::kSimpleToBoard);
            break;
        case kTilesetPrev:
        case kTilesetNext:
            // With no tilesets the arrows do nothing.
            if (tilesetCount <= 0) break;
            tileset = SimpleLevelList::StepTileset(tileset, id == kTilesetPrev ? -1 : 1, tilesetCount);
            StoreTilesetChoice();
            ShowTilesetName();
            break;
        case kPagePrev:
        case kPageNext:
            // Page buttons are refreshed after the step so the new page's limits hold.
            RenderPage(SimpleLevelList::StepPage(page, id == kPagePrev ? -1 : 1, pageCount));
            UpdatePageButtons();
            break;
        default: break;
    }
}

void SimpleWidget_t::ButtonMouseEnter(int id) {
    // Id -1 enters make no sound.
    if (id != -1) PlayUiSound("MouseEnter");
}

}  // namespace Velm
