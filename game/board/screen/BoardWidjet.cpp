/*
 * Implements the play screen, which draws and drives the global layout chosen by gameType.
 * Construct finds the labels and buttons in the UI description, replaces the Hint element with a
 * timed ButtonHint, and registers the board as listener of the jewel manager and of effect list A;
 * the destructor undoes these registrations. Input goes to a running mini-game in state 15, or to
 * the current layout while IsLevelRunning holds, and UpdateF advances effects only when no window
 * holds the board. Each tool the layout reports starts an effect whose completion callback hands
 * control back to the layout: ApplySwap, ResolveGroups, FinishRemoverBonus or OnTileMoveFinished.
 */
#include "game/board/screen/BoardWidjet.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/anim/SpriteSheet.h"
#include "game/board/BoardTileSet.h"
#include "game/board/GlobalLayouts.h"
#include "game/board/Layout.h"
#include "game/board/effects/EffectChange3One.h"
#include "game/board/effects/HintEffect.h"
#include "game/board/effects/SimpleEffect2.h"
#include "game/shell/BonusSettings.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/TextTable.h"
#include "game/shell/ui/ButtonHint.h"
#include "game/shell/ui/UiDescription.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/WidgetFlags.h"

namespace Velm {

namespace {

// Windows virtual-key codes of the keys the screen reads.
enum Key {
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyUp = 0x26,
    kKeyDown = 0x28,
    kKeyDelete = 0x2E,
    kKey0 = 0x30,
    kKey1 = 0x31,
    kKey9 = 0x39,
    kKeyS = 0x53,
    kKeyPad0 = 0x60,
    kKeyPad9 = 0x69,
    kKeyF5 = 0x74,
    kKeyF6 = 0x75,
    kKeyDebugToggle = 0xC0
};

// Gives the picture of a tile's group, or null when the tile or its group is null, so callers
// building tile effects need no checks of their own.
Image* PictureOf(const LayoutCell_t* tile) {
    return tile != nullptr && tile->group != nullptr ? tile->group->GetSpriteImage() : nullptr;
}

}  // namespace

// ---- Construction -------------------------------------------------------------------------

BoardWidjet_t::BoardWidjet_t(std::unique_ptr<BoardHost> host, const std::string& uiFile)
        : BaseDialogWidget(1, false), mHost(std::move(host)) {
    Construct(uiFile);
}

BoardWidjet_t::~BoardWidjet_t() {
    // Stops the music callback from reaching this screen before any member is torn down.
    ReleaseMusicCallback();
    // The jewel manager's listener is cleared only while it still points here, so a listener
    // registered later is left in place.
    if (JewelsManager_t::Instance().listener == this) JewelsManager_t::Instance().listener = nullptr;
    // The effect lists go first and report nothing; then the layouts forget this listener.
    listA.SetListener(nullptr);
    listA.Clear();
    listB.Clear();
    listC.Clear();
    listD.Clear();
    listE.Clear();
    appearEffect.reset();
    toolRing.reset();
    // The layouts are global and outlive the screen, so each one still reporting to this board is
    // detached; a layout with another listener is left untouched.
    for (int type = GameUsual; type <= Game4Rivers; ++type) {
        Layout_t& layout = LayoutForGameType(type);
        if (layout.listener == this) layout.SetListener(nullptr);
    }
    // The hint button was allocated in Construct and added as a child, so it is removed from the
    // widget before it is deleted.
    if (hintButton != nullptr) {
        RemoveWidget(hintButton);
        delete hintButton;
        hintButton = nullptr;
    }
    mDescription.reset();
}

void BoardWidjet_t::Construct(const std::string& uiFile) {
    // Asks the framework for update calls and repaints on this widget.
    mWidgetFlagsMod.addFlags |= WIDGETFLAGS_UPDATE | WIDGETFLAGS_MARK_DIRTY;
    timeStep = -1;
    boardState = kStateIdle;
    // 180000 ticks of 10 ms is 1800 s, thirty minutes.
    timeValue = 180000;
    miniGameId = -1;
    JewelsManager_t::Instance().listener = this;

    // Every FindLabel and FindWidget call below searches this description, so it must be built
    // first.
    mDescription = std::make_unique<UiDescription_t>(uiFile, this);
    levelNameLbl = FindLabel("LevelNameLbl");
    gameTypeLbl = FindLabel("GameTypeLbl");
    timeLbl = FindLabel("TimeLbl");
    matchesLbl = FindLabel("MatchesLbl");
    tilesRemainingLbl = FindLabel("TilesRemainingLbl");
    timeLblCap = FindLabel("TimeLblCap");
    showFree1Lbl = FindLabel("ShowFree1Lbl");
    showFree2Lbl = FindLabel("ShowFree2Lbl");
    // The dynamic_cast gives null when the element is missing or has another type, and every later
    // use of these pointers checks for null.
    shuffleButton = dynamic_cast<ButtonWidget*>(mDescription->FindWidget("Shuffle"));
    skipGameButton = dynamic_cast<ButtonWidget*>(mDescription->FindWidget("SkipGame"));
    skipDialogButton = dynamic_cast<ButtonWidget*>(mDescription->FindWidget("SkipDialog"));
    freeTilesBox = dynamic_cast<Checkbox*>(mDescription->FindWidget("FreeTiles"));
    // Only labels that were found enter the list, so the fade loops can walk it without null
    // checks.
    for (HyperlinkWidget* label :
         {gameTypeLbl, levelNameLbl, timeLbl, matchesLbl, timeLblCap, showFree1Lbl, showFree2Lbl, tilesRemainingLbl}) {
        if (label != nullptr) labels.push_back(label);
    }

    // The hint button: a timed button built from the "Hint" element's look and place.
    if (auto* hint = dynamic_cast<ButtonWidget*>(mDescription->FindWidget("Hint"))) {
        // The button keeps the element's id, so its presses reach ButtonDepress exactly as the
        // element's would.
        hintButton = new ButtonHint(hint->mId, this);
        hintButton->Resize(hint->GetRect());
        hintButton->mButtonImage = hint->mButtonImage;
        hintButton->mOverImage = hint->mOverImage;
        hintButton->mDownImage = hint->mDownImage;
        hintButton->mDisabledImage = hint->mDisabledImage;
        hintButton->mNormalRect = hint->mNormalRect;
        hintButton->mOverRect = hint->mOverRect;
        hintButton->mDownRect = hint->mDownRect;
        hintButton->mDisabledRect = hint->mDisabledRect;
        hintButton->mLabel = hint->mLabel;
        if (hint->mFont != nullptr) hintButton->SetFont(hint->mFont);
        // Colours 0 and 1 are copied from the element, with white used when the element defines
        // none.
        hintButton->SetColor(0, hint->GetColor(0, Color(255, 255, 255)));
        hintButton->SetColor(1, hint->GetColor(1, Color(255, 255, 255)));
        // The element itself stays hidden: the timed button takes its place.
        hint->SetVisible(false);
        AddWidget(hintButton);
        // 3000 ticks is 30 s.
        hintButton->mCoolDown = kHintCoolDownTicks;
        hintButton->mRemaining = 0;
    }
    undoButton = dynamic_cast<ButtonWidget*>(mDescription->FindWidget("Undo"));
    // Keeps the time label's colour from the description; when the label is missing, timeColour
    // stays at its default.
    if (timeLbl != nullptr) timeColour = timeLbl->mColor;

    // Six layouts show blocked tiles greyed; the memory game hides faces instead.
    for (int type = GameUsual; type <= Game4Rivers; ++type) {
        if (type == 3) continue;
        Layout_t& layout = LayoutForGameType(type);
        // Only layouts that have a blockedPicture receive the grey image.
        if (layout.blockedPicture) layout.blockedPicture->SetImage(mHost->GetResourceImage(IMAGE_COLLGRAY_ID));
    }

    topBar.SetImagePtr(mHost->GetResourceImage(IMAGE_MAIN_TOP_ID));
    // Both bars start fully transparent and become visible only through FadeInLabels.
    topBar.SetAlpha(0);
    bottomBar.SetImagePtr(mHost->GetResourceImage(IMAGE_MAIN_BOTTOM_ID));
    // Puts the bottom bar flush with the host's bottom edge: a 600-pixel-high host and an 80-pixel
    // bar give y = 520.
    if (bottomBar.image != nullptr) bottomBar.y = static_cast<float>(mHost->GetHeight() - bottomBar.image->GetHeight());
    bottomBar.SetAlpha(0);

    // Only list A reports its effects to the board; lists B to E have no listener set here.
    listA.SetListener(this);
}

HyperlinkWidget* BoardWidjet_t::FindLabel(const std::string& name) {
    return dynamic_cast<HyperlinkWidget*>(mDescription->FindWidget(name));
}

// The screen owns no layout: gameType selects one of the global layouts on every call.
Layout_t* BoardWidjet_t::CurrentLayout() { return &LayoutForGameType(gameType); }

// This is null when there is no current progress, and the callers that use it check for that.
Progress_t* BoardWidjet_t::Progress() { return ProfileManager_t::Instance()->GetCurrentProgress(); }

std::string BoardWidjet_t::Text(const std::string& key) const { return TextTable_t::Instance()->Lookup(key); }

// ---- Widget operations --------------------------------------------------------------------

bool BoardWidjet_t::IsHeldByAWindow() { return openDialogs > 0 || mHost->IsMessageBoxOpen(); }

void BoardWidjet_t::UpdateF(float ticks) {
    // While a counted dialog or message box is open, all ticking stops, so the tool ring, the
    // mini-game, the effects and the clock freeze together. Lists D and E are not advanced here.
    if (IsHeldByAWindow()) return;
    if (boardState == kStatePlaying && toolRing) toolRing->Advance(ticks);
    if (boardState == kStateMiniGame && miniGame) miniGame->Advance(ticks);
    listB.AdvanceAll(ticks);
    listA.AdvanceAll(ticks);
    listC.AdvanceAll(ticks);
}

void BoardWidjet_t::Draw(Graphics* g) {
    // Painting order, from bottom to top: background, then the board, appear effect or mini-game
    // depending on the state, then hint markers (D), tile flights (B) and effects (A).
    background.Draw(g);
    if (boardState == kStateAppear) {
        // In the appear state without an appear effect, the layout draws itself so the board is
        // not blank.
        if (appearEffect)
            appearEffect->Draw(g);
        else
            CurrentLayout()->Draw(g);
    } else if (boardState == kStatePlaying) {
        CurrentLayout()->Draw(g);
    } else if ((boardState == kStateMiniGame || boardState == kStateMiniGameClosing) && miniGame) {
        miniGame->Draw(g);
    }
    listD.Draw(g);
    listB.Draw(g);
    listA.Draw(g);
    // Shadows are painted in DrawOverlay, which is requested only when a shadow exists.
    if (shadow || backShadow) DeferOverlay(0);
    // The bars are not drawn while a mini-game runs or winds down.
    if (!IsMiniGameShowing()) DrawBars(g);
}

void BoardWidjet_t::DrawOverlay(Graphics* g) {
    if (shadow) shadow->Draw(g);
    if (backShadow) backShadow->Draw(g);
}

void BoardWidjet_t::DrawBars(Graphics* g) {
    topBar.Draw(g, 255);
    bottomBar.Draw(g, 255);
}

void BoardWidjet_t::MouseEnter() {
    if (miniGame) miniGame->MouseEnter();
}

void BoardWidjet_t::MouseLeave() {
    if (miniGame) miniGame->MouseLeave();
}

void BoardWidjet_t::MouseMove(int x, int y) {
    // The pointer position is recorded in every state, even when the move goes nowhere.
    pointerX = x;
    pointerY = y;
    // The layout receives hover moves only while a level runs and no counted dialog is open;
    // MarkDirty repaints the hover change.
    if (IsLevelRunning() && openDialogs == 0) {
        CurrentLayout()->HandleMouseMove(x, y);
        MarkDirty();
    } else if (boardState == kStateMiniGame && miniGame) {
        miniGame->MouseMove(x, y);
    }
}

void BoardWidjet_t::MouseDown(int x, int y, int signedClickCount) {
    // A mini-game takes the press only when no counted dialog is open; otherwise the base class
    // routes it, for example to the buttons.
    if (boardState == kStateMiniGame && openDialogs == 0 && miniGame) {
        miniGame->MouseDown(x, y, signedClickCount);
        return;
    }
    BaseDialogWidget::MouseDown(x, y, signedClickCount);
}

void BoardWidjet_t::MouseDrag(int x, int y) {
    if (boardState == kStateMiniGame && openDialogs == 0 && miniGame) {
        miniGame->MouseDrag(x, y);
        return;
    }
    BaseDialogWidget::MouseDrag(x, y);
}

void BoardWidjet_t::MouseUp(int x, int y, int signedClickCount) {
    // In the mini-game state every release is consumed here, even when no game object exists.
    if (boardState == kStateMiniGame && openDialogs == 0) {
        if (miniGame) miniGame->MouseUp(x, y, signedClickCount);
        return;
    }
    if (!IsLevelRunning()) return;
    Layout_t* layout = CurrentLayout();
    // A positive click count is treated as a click on the layout, and a negative count drops the
    // held tool.
    if (signedClickCount > 0) {
        // A click the layout does not take may find a hidden jewel (none exist in this game).
        if (!layout->HandleClick(x, y)) JewelsManager_t::Instance().HitTest(x, y);
    } else if (signedClickCount < 0) {
        // A tool whose move is already running cannot be dropped; its animation finishes it.
        if (layout->DropTool()) DropToolRing();
        // Both drop outcomes refresh the buttons and restore the cursor.
        UpdateButtons();
        mHost->SetDefaultCursor();
    }
}

void BoardWidjet_t::KeyUp(int key) {
    // The toggle key works only when the host is in debug mode.
    if (key == kKeyDebugToggle && mHost->IsDebugMode()) {
        debugKeys = !debugKeys;
        return;
    }
    // Debug handling runs first, and Escape and Space are still handled afterwards.
    if (debugKeys) HandleDebugKey(key);
    if (key == kKeyEscape) {
        ButtonDepress(kMenu);
    } else if (key == kKeySpace) {
        // Space pauses when no counted dialog is open and otherwise passes false, unpausing.
        SetPaused(openDialogs == 0);
    }
}

void BoardWidjet_t::HandleDebugKey(int key) {
    Progress_t* record = Progress();
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    if (key == kKeyS) {
        keepLevelOnShow = true;
        mHost->StopMusic();
        mHost->SwitchScreen(ScreenSwitch::kBoardToGameOver);
    } else if (key == kKeyF5) {
        StartLevel(true);
    } else if (key == kKeyF6) {
        ShowNoMovesDialog();
    } else if (key == kKeyDelete) {
        timeFrozen = true;
        OnLevelComplete();
    } else if (key == kKeyPageDown) {
        stateTicks = 0;
        boardState = kStateStageEnd;
        profiles->AdvanceStage();
    } else if (key == kKeyEnd) {
        ShowLoseDialog();
    } else if (key >= kKey0 && key <= kKey9 && record != nullptr) {
        if (mHost->IsControlDown() && key != kKey0) {
            record->stage = key - kKey1;
            record->orderPos = 0;
        } else {
            record->orderPos = key == kKey0 ? 9 : key - kKey1;
        }
        StartLevel(true);
    } else if (key >= kKeyPad0 && key <= kKeyPad9) {
        // Keypad digits choose the mini-game id, plus 10 with Control: Control with keypad 4 gives
        // 14.
        miniGameId = key - kKeyPad0 + (mHost->IsControlDown() ? 10 : 0);
        OnHistoryDone();
    } else if (key == kKeyUp) {
        ++timeStep;
    } else if (key == kKeyDown) {
        --timeStep;
    }
}

void BoardWidjet_t::OnHidden() { mHost->FadeOutSoundEffects(); }

// ---- Buttons ----------------------------------------------------------------------------------

void BoardWidjet_t::UpdateButtons() {
    Layout_t* layout = CurrentLayout();
    // Shuffling needs a running level, no held tool, no deal in progress, no pending operation and
    // at least one non-collection tile.
    const bool playing = IsLevelRunning();
    if (shuffleButton != nullptr) {
        const bool canShuffle = playing && layout->toolMode == Layout_t::kNoTool &&
                                layout->shuffleMode != Layout_t::kShuffleDeal && !layout->IsOperationPending() &&
                                layout->CountNonCollectionTiles() > 0;
        shuffleButton->SetDisabled(!canShuffle);
    }
    if (hintButton != nullptr) {
        const bool miniGameRuns = boardState == kStateMiniGame && miniGame && hintButton->mVisible;
        // The hint timer runs during play with no counted dialog open, or during a mini-game while
        // the hint button is visible.
        hintButton->mTimerOn = (playing && openDialogs == 0) || miniGameRuns;
    }
    if (undoButton != nullptr) undoButton->SetDisabled(!(playing && layout->CanUndo()));
}

void BoardWidjet_t::SetControlsVisible(bool visible) {
    // Null entries are skipped, so any control missing from the description is ignored.
    for (Widget* control : std::initializer_list<Widget*>{shuffleButton, hintButton, undoButton, freeTilesBox}) {
        if (control != nullptr) control->SetVisible(visible);
    }
}

void BoardWidjet_t::FadeInLabels(bool all, float ticks, float startAlpha) {
    // The per-tick step spreads the rise to 255 over the ticks: starting at 0 over 50 ticks gives
    // 5.1. A tick count of zero or less counts as 1, so the fade finishes in a single step.
    const float step = (255 - startAlpha) / (ticks > 0 ? ticks : 1);
    for (FadingImage_t* bar : {&topBar, &bottomBar}) {
        bar->alpha = startAlpha;
        bar->targetAlpha = 255;
        bar->step = step;
    }
    for (HyperlinkWidget* label : labels) {
        // With all false, the level-name and game-type labels keep their current alpha.
        if (!all && (label == levelNameLbl || label == gameTypeLbl)) continue;
        label->SetAlphaFade(startAlpha, 255, step);
    }
}

void BoardWidjet_t::FadeOutLabels(float ticks, float startAlpha) {
    // Falls toward alpha 1: starting at 255 over 85 ticks gives a step of -3.
    const float step = -startAlpha / (ticks > 0 ? ticks : 1);
    for (FadingImage_t* bar : {&topBar, &bottomBar}) {
        bar->alpha = startAlpha;
        bar->targetAlpha = 1;
        bar->step = step;
    }
    for (HyperlinkWidget* label : labels) label->SetAlphaFade(startAlpha, 1, step);
}

void BoardWidjet_t::ButtonDepress(int id) {
    // The generic click sound is skipped for shuffle and hint, which play their own sounds, for id
    // -1, and whenever a mini-game is present.
    if (id != kShuffle && id != kHint && id != -1 && boardState != kStateMiniGame && !miniGame) PlaySound("MouseDown");
    Layout_t* layout = CurrentLayout();
    switch (id) {
        case kShuffle:
            // The button can be pressed in the tick between a tool's start and the next
            // UpdateButtons; the layout refuses then, and so does the board.
            if (!layout->CanShuffle() || !IsLevelRunning()) return;
            PlaySound("Shuffle");
            UpdateButtons();
            // Old hint markers are cleared before the tiles are reshuffled.
            listD.Clear();
            layout->StartShuffle();
            break;
        case kHint: {
            if (boardState == kStateMiniGame && miniGame) {
                miniGame->Hint();
                return;
            }
            if (!IsLevelRunning() || !layout->NextHint()) return;
            PlaySound("Hint");
            UpdateButtons();
            listD.Clear();
            LayoutCell_t* partner = layout->SelectedPartner();
            // The first hint given while a tile is selected marks only that tile's partner. Later
            // hints, or a hint with nothing selected, mark both tiles of the pair.
            if (partner != nullptr && !firstHintUsed) {
                AddHintMarker(partner);
                firstHintUsed = true;
            } else {
                AddHintMarker(layout->HintTile(false));
                AddHintMarker(layout->HintTile(true));
            }
            break;
        }
        case kUndo:
            if (!IsLevelRunning() || !layout->CanUndo()) return;
            PlaySound("undo");
            // Points are given back only for a move that was really undone.
            if (layout->Undo()) ChargeUndo();
            UpdateButtons();
            // The board is checked again after the undo, because the set of remaining moves has
            // changed.
            CheckBoardState();
            break;
        case kSkipGame:
            // Pressing this without a mini-game does nothing.
            if (!miniGame) break;
            miniGame->MarkSkipped();
            if (skipGameButton != nullptr) skipGameButton->SetVisible(false);
            if (hintButton != nullptr && hintButton->mVisible) hintButton->SetVisible(false);
            mHost->CloseTip(false);
            miniGame->End();
            break;
        case kSkipDialog: break;
        case kMenu: {
            // A board whose last pair was just taken completes before the menu opens, so that
            // leaving the level from the menu keeps the win.
            if (boardCleared) CheckBoardState();
            // The count is lowered but not below zero before the menu is opened as a counted
            // dialog.
            openDialogs = std::max(0, openDialogs - 1);
            mHost->KillDialog(BoardDialogId::kHelp);
            ShowShadow(140);
            BoardDialogRequest request;
            request.kind = BoardDialog::GameMenu;
            request.offerReplay = IsLevelRunning();
            OpenCountedDialog(request);
            // The layout fades only when the menu actually opened and raised the count.
            if (openDialogs > 0) layout->StartFade(1);
            break;
        }
        default: mHost->CloseTip(false); break;
    }
}

void BoardWidjet_t::ButtonReenabled(int id) {
    // Plays the hint sound when the hint button becomes enabled again.
    if (id == kHint) PlaySound("hint");
}

void BoardWidjet_t::CheckboxChecked(int id, bool checked) {
    PlaySound("MouseDown");
    // Every checkbox plays the click sound, but only id 1 sets showBlocked on the layout and, when
    // progress exists, in the saved progress.
    if (id != 1) return;
    CurrentLayout()->showBlocked = checked;
    if (Progress_t* record = Progress()) record->showBlocked = checked;
}

int BoardWidjet_t::ClassValue(const LayoutCell_t* tile) {
    const BonusSettings& bonus = mHost->GetBonusSettings();
    // A null tile or a tile without a group counts as class 0. Classes 0, 1 and 2 map to simple,
    // flower and season, and every other class maps to gold.
    const int cls = tile != nullptr && tile->group != nullptr ? tile->group->GetGroupNumber() : 0;
    switch (cls) {
        case 0: return bonus.bonusSimple;
        case 1: return bonus.bonusFlower;
        case 2: return bonus.bonusSeason;
        default: return bonus.bonusGold;
    }
}

void BoardWidjet_t::ChargeUndo() {
    Layout_t* layout = CurrentLayout();
    int sum = 0;
    if (gameType == GameSwapColl) {
        // Swap mode: the points the undone move earned, no more and no less (its groups
        // were scored by their size, which its records do not tell).
        const size_t move = layout->history.size();
        // This runs after a successful Undo, so the history size is the index of the undone move.
        // With points [10, 20, 30] and a history now of size 2, the sum is 30 and the vector is
        // trimmed to 2 entries.
        if (move < mMovePoints.size()) sum = mMovePoints[move];
        mMovePoints.resize(std::min(mMovePoints.size(), move));
    } else {
        // The class value of every tile record; gold and higher classes cost nothing, and
        // so do the faces a shuffle dealt, which earned nothing.
        for (const LayoutMove_t& move : layout->currentMove) {
            // Records with a tile index out of range, or that come from a deal, are skipped.
            if (move.tile < 0 || move.tile >= Layout_t::kMaxTiles || move.action == LayoutMove_t::kDealt) continue;
            const LayoutCell_t& tile = layout->Cell(move.tile);
            if (tile.group == nullptr) continue;
            if (tile.group->GetGroupNumber() >= 0 && tile.group->GetGroupNumber() <= 2) sum += ClassValue(&tile);
        }
    }
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    // The refund is subtracted from the game score and saved at once.
    profiles->AddGameScore(-sum);
    profiles->Save();
}

// ---- Tools ------------------------------------------------------------------------------------

void BoardWidjet_t::DropToolRing() { toolRing.reset(); }

void BoardWidjet_t::AddTileFade(const LayoutCell_t* tile, int delay, int fadeTicks) {
    if (tile == nullptr) return;
    listA.AddObject(std::make_unique<SimpleEffect2>(static_cast<int>(tile->x), static_cast<int>(tile->y),
                                                    PictureOf(tile), tile, delay, fadeTicks));
}

void BoardWidjet_t::AddHintMarker(const LayoutCell_t* tile) {
    if (tile == nullptr) return;
    // The marker is drawn 5 pixels right of and 5 pixels above the tile.
    listD.AddObject(std::make_unique<HintEffect>(tile->x + 5, tile->y - 5));
}

void BoardWidjet_t::OnBonusTileActivated(int tool, LayoutCell_t* tile) {
    if (tool >= 1 && tool <= 3) {
        // Tool 2 plays "change" and tools 1 and 3 play "swap"; all three get the ring.
        PlaySound(tool == 2 ? "change" : "swap");
        toolRing = std::make_unique<EffectChange3One>(static_cast<int>(tile->x), static_cast<int>(tile->y), 5, -5,
                                                      nullptr, true);
        toolRing->cycleLimit = -1;
        // The ring takes the tile's layer, so OnDrawLayer paints it together with that layer.
        toolRing->layer = tile->layer;
    } else if (tool == Layout_t::kToolNumberHint) {
        hintTicks = kHintToolTicks;
        AddTileFade(tile, 0, 20);
    }
}

void BoardWidjet_t::OnBonusModeEnded(int tool, LayoutCell_t* /*tile*/) {
    if (tool >= 1 && tool <= 3) {
        DropToolRing();
    } else if (tool == Layout_t::kToolNumberHint) {
        hintTicks = 0;
        listD.Clear();
    }
}

void BoardWidjet_t::OnDrawLayer(int layer, Graphics* g) {
    // The layout calls this once per layer while drawing, so tiles on higher layers cover the
    // ring.
    if (toolRing && toolRing->layer == layer) toolRing->Draw(g);
}

namespace {

// A mover showing a tile's picture on an owned copy of the sheet of "data/coll.anim". The
// sheet's rectangles are the ring's frames (or none, when the file's main section was read as
// the sheet), none of which fits a tile's picture: a rectangle outside the picture draws
// nothing. The copy gets one rectangle, the whole picture.
void GiveTilePicture(AnimObject2& mover, Image* picture) {
    // When the sheet cannot be loaded, the mover keeps whatever sheet it already had.
    if (SpriteSheet_t* sheet = GetSpriteSheet("data/coll.anim", true, true)) {
        mover.SetSpriteCopy(sheet);
        if (mover.sheet != nullptr) {
            mover.sheet->image = picture;
            if (picture != nullptr) {
                mover.sheet->rects.assign(1, Rect(0, 0, picture->width, picture->height));
                mover.sheet->currentRect = mover.sheet->rects[0];
            }
        }
    }
}

// A tile flight that ends only by arriving: its frame animation running out does not end it,
// so the layout always hears of the arrival.
class TileFlight : public LineMoveObj {
public:
    using LineMoveObj::LineMoveObj;
    bool Update() override {
        // The frame animation still advances, but its result is discarded in favour of arrival.
        AnimObject2::Update();
        done = arrived;
        return done;
    }
    bool IsDone() override { return arrived; }
};

}  // namespace

void BoardWidjet_t::OnSwapBonusUsed(LayoutCell_t* a, LayoutCell_t* b, LayoutCell_t* tool) {
    // Using the swap tool removes its ring, and the tool tile fades out.
    DropToolRing();
    AddTileFade(tool, 0, 20);
    const int ax = static_cast<int>(a->x), ay = static_cast<int>(a->y);
    const int bx = static_cast<int>(b->x), by = static_cast<int>(b->y);
    auto first = std::make_unique<EffectSinus>(ax, ay, bx, by, 0, nullptr);
    // Only the second flight reports to the board, so OnSwapEffectDone runs once for the pair.
    auto second = std::make_unique<EffectSinus>(bx, by, ax, ay, 0, this);
    for (auto* flight : {first.get(), second.get()}) {
        if (!flight->mover) continue;
        // A flight without a mover stays in the list but gets no picture and no start.
        GiveTilePicture(*flight->mover, PictureOf(flight == first.get() ? a : b));
        flight->mover->Start();
    }
    // Read before the effects move into list A, which then owns them.
    const bool arrivesAtOnce = second->done;
    listA.AddObject(std::move(first));
    listA.AddObject(std::move(second));
    PlaySound("swapbonus");
    // Two tiles on one spot have no flight to wait for: the swap ends now.
    if (arrivesAtOnce) OnSwapEffectDone();
}

void BoardWidjet_t::OnSwapEffectDone() {
    PlaySound("SwapDone");
    // The layout performs the swap only after the flights have landed.
    CurrentLayout()->ApplySwap();
}

void BoardWidjet_t::OnSwapApplied() {
    mHost->SetDefaultCursor();
    UpdateButtons();
    listD.Clear();
}

void BoardWidjet_t::OnChangeBonusUsed(const std::vector<LayoutCell_t*>* tiles, LayoutCell_t* tool) {
    PlaySound("changebonus");
    DropToolRing();
    AddTileFade(tool, 0, 20);
    // Only swap mode has the effect report to the board; in other modes nothing follows the flash.
    const bool waits = gameType == GameSwapColl;
    if (tiles != nullptr && !tiles->empty()) {
        listA.AddObject(std::make_unique<EffectBonusChange>(*tiles, waits ? this : nullptr));
    } else if (waits) {
        // Nothing to flash: the swap mode's regrouping goes on at once.
        OnChangeEffectDone();
    }
}

void BoardWidjet_t::OnBonusChangeDone() { OnChangeEffectDone(); }

void BoardWidjet_t::OnChangeEffectDone() {
    PlaySound("ChangeDone");
    CurrentLayout()->ResolveGroups();
    CheckBoardState();
}

void BoardWidjet_t::OnRemoverBonusUsed(const std::vector<LayoutCell_t*>* targets, LayoutCell_t* tool) {
    DropToolRing();
    AddTileFade(tool, 0, 20);
    if (targets != nullptr && !targets->empty() && tool != nullptr) {
        std::vector<std::pair<int, int>> points;
        for (const LayoutCell_t* target : *targets)
            points.emplace_back(static_cast<int>(target->x), static_cast<int>(target->y));
        // The remover starts 20 pixels above the tool tile and flies to each target's position.
        listA.AddObject(std::make_unique<EffectRemover>(static_cast<int>(tool->x), static_cast<int>(tool->y) - 20,
                                                        points, this));
        PlaySound("remover");
    } else {
        // Nothing to fly to: the remover ends at once rather than leave the board waiting.
        PlaySound("remover");
        CurrentLayout()->FinishRemoverBonus();
    }
}

void BoardWidjet_t::OnRemoverTargetReached(EffectRemover* effect, int target) {
    // An item's flight to the clothes progress value.
    if (effect->mode == 1) {
        collectibles.OnFlightArrived(effect->factor);
        return;
    }
    if (effect->mode != 0) return;
    Layout_t* layout = CurrentLayout();
    // The target index is checked against the layout's remover targets, and the tile index against
    // the layout's item count.
    if (target < 0 || target >= static_cast<int>(layout->removerTargets.size())) return;
    const int tile = layout->removerTargets[static_cast<size_t>(target)];
    if (tile < 0 || tile >= layout->GetItemCount()) return;
    LayoutCell_t& cell = layout->Cell(tile);
    // The active flag is read before RemoveTile, so the check reflects the tile as it was before
    // this hit.
    const bool wasActive = cell.active;
    layout->RemoveTile(tile, 0, true, true);
    // Only a tile that was active gets the fade and the sparkle.
    if (!wasActive) return;
    AddTileFade(&cell, 0, 20);
    listA.AddObject(std::make_unique<EffectChange3One>(static_cast<int>(cell.x), static_cast<int>(cell.y), 5, -5,
                                                       nullptr, true));
}

void BoardWidjet_t::OnRemoverDone(EffectRemover* effect) {
    // Only the remover's own mode 0 finishes the bonus on the layout.
    if (effect->mode != 0) return;
    CurrentLayout()->FinishRemoverBonus();
}

void BoardWidjet_t::OnRemoverApplied() {
    ProfileManager_t::Instance()->Save();
    listD.Clear();
}

void BoardWidjet_t::OnTilesMoved(const std::vector<LayoutFlight_t>* flights) {
    if (flights == nullptr) return;
    Layout_t* layout = CurrentLayout();
    for (size_t i = 0; i < flights->size(); ++i) {
        const LayoutFlight_t& flight = (*flights)[i];
        // Each old coordinate is clamped before the positions lookup: layer to 0 through
        // kLayers-1, and row and column to 0 through kRows and kColumns.
        const int layer = std::clamp(static_cast<int>(flight.oldLayer), 0, Layout_t::kLayers - 1);
        const int row = std::clamp(static_cast<int>(flight.oldRow), 0, Layout_t::kRows);
        const int column = std::clamp(static_cast<int>(flight.oldColumn), 0, Layout_t::kColumns);
        const int fromX = layout->positions[layer][row][column][0] + 29;
        const int fromY = layout->positions[layer][row][column][1] + 34;
        const LayoutCell_t& tile = layout->Cell(flight.tile);
        const float dx = tile.x - static_cast<float>(fromX);
        const float dy = tile.y - static_cast<float>(fromY);
        // The flight runs from the old grid position to the tile's current position.
        const float distance = std::sqrt(dx * dx + dy * dy);
        auto* mover = new TileFlight(fromX, fromY, static_cast<int>(tile.x), static_cast<int>(tile.y),
                                     distance * 0.033333335f, this);
        mover->LoadFile("data/coll.anim");
        GiveTilePicture(*mover, PictureOf(&tile));
        mover->Start();
        // The index in the flight list is stored on the mover and returned to the layout in
        // OnLineMoveDone.
        mover->userValue = static_cast<int>(i);
        listB.AddObject(mover);
    }
}

// Hands the finished flight's index back to the layout.
void BoardWidjet_t::OnLineMoveDone(LineMoveObj* mover) { CurrentLayout()->OnTileMoveFinished(mover->userValue); }

}  // namespace Velm
