/*
 * Connects the board widget to the game application. Most BoardHost calls are passed to the
 * GameApp; the rest are served by the sound API, the score table, the text table or the resource
 * lookup. MakeGameBoard builds a board that owns a new host for the app, then fills the board
 * effects' font and picture slots. OpenDialog turns each board request into a window built from
 * its UI file and adds it to the app's dialog list. Two pieces of state live here: the file-wide
 * music-end callback, and the host's last score place, which TellGameOverPlace reads back to
 * highlight that entry.
 */
#include "game/shell/screens/GameAppBoardHost.h"

#include <memory>

#include "engine/sound/SoundApi.h"
#include "game/board/effects/BoardEffectResources.h"
#include "game/board/screen/BoardWidjet.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/TextTable.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/screens/GameMenuWidjet.h"
#include "game/shell/screens/HelpWidget.h"
#include "game/shell/screens/HighScoresDialog.h"
#include "game/shell/screens/LevelCompleteWidget.h"
#include "game/shell/screens/TipWidget.h"
#include "game/shell/ui/FlyMessage.h"
#include "game/shell/ui/FlyWidget.h"
#include "game/shell/ui/PauseDialog.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UiValueReader.h"
#include "widgets/ButtonWidget.h"
#include "widgets/Checkbox.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/WidgetManager.h"

namespace Velm {

namespace {

// The board's music callback, called by the sound API on the main thread.
void (*gMusicEnd)() = nullptr;
// Adapts the sound API's callback signature to the board's argument-less one; the handle and
// argument are ignored, and with no callback stored the end of a track does nothing.
void MusicEnded(int /*handle*/, int /*argument*/) {
    if (gMusicEnd != nullptr) gMusicEnd();
}

// Sets the text of a named HyperlinkWidget in the window's UI description; a name the file lacks,
// or a widget of another type, leaves the window unchanged.
void SetLabel(FlyWidget_t& window, const char* name, const std::string& text) {
    if (auto* label = dynamic_cast<HyperlinkWidget*>(window.GetDescription()->FindWidget(name))) label->mLabel = text;
}

// The fonts and pictures of the board's effects, from the game's bound resources.
void BindEffectResources() {
    // The slots are process-wide, so each board made rebinds the same values; the five ring
    // pictures fill slots 0..4 in the order blue, green, purple, yellow, red.
    BoardEffectResources& resources = GetBoardEffectResources();
    resources.numbersFont = FONT_NUMBERS;
    resources.defaultFont = FONT_DEFAULT;
    resources.sparkle = IMAGE_SPARKLE;
    resources.lightning = IMAGE_LIGHTNING;
    resources.rings[0] = IMAGE_RING_BLUE;
    resources.rings[1] = IMAGE_RING_GREEN;
    resources.rings[2] = IMAGE_RING_PURPLE;
    resources.rings[3] = IMAGE_RING_YELLOW;
    resources.rings[4] = IMAGE_RING_RED;
}

}  // namespace

std::unique_ptr<BoardWidjet_t> MakeGameBoard(GameApp* app) {
    // The host keeps only the raw app pointer, so the app must outlive every board made here.
    auto board = std::make_unique<BoardWidjet_t>(std::make_unique<GameAppBoardHost>(app));
    BindEffectResources();
    return board;
}

// The board's sounds are plain effects with no description of their own: the "base"
// description plays each with the wave file of its name.
int GameAppBoardHost::PlaySound(const std::string& name) { return mApp->PlaySound(name, true); }
void GameAppBoardHost::FadeOutSoundEffects() { mApp->FadeOutSoundEffects(); }
void GameAppBoardHost::StopMusic() { mApp->StopMusic(); }

void GameAppBoardHost::PlayMusicTrack(const std::string& file, void (*onEnd)()) {
    // Only one end callback is stored: a track started before the previous one ends replaces it,
    // so from then on any end report calls the newer callback.
    gMusicEnd = onEnd;
    // The argument 0 given here is handed back to MusicEnded, which ignores it.
    Sound::PlayMusicWithCallback("backgroundnoloop", file.c_str(), &MusicEnded, 0);
}

void GameAppBoardHost::SwitchScreen(int code) { mApp->SwitchScreen(code); }

// Each case builds its window and breaks to the shared tail, which attaches the listener, adds the
// window and gives it the keyboard. Tip and HighScores return from inside the switch instead, and
// a kind with no case leaves the dialog null so the answer is false.
bool GameAppBoardHost::OpenDialog(const BoardDialogRequest& request, DialogListener* listener) {
    std::unique_ptr<Dialog> dialog;
    switch (request.kind) {
        case BoardDialog::LevelName: {
            auto window = std::make_unique<FlyMessage>("UI/LevelName.txt", std::string());
            window->displayTime = 200;
            SetLabel(*window, "Stage", request.stageText);
            SetLabel(*window, "LevelName", request.levelName);
            SetLabel(*window, "GameTypeLbl", request.modeText);
            dialog = std::move(window);
            break;
        }
        case BoardDialog::Pause: dialog = std::make_unique<PauseDialog>("UI/pauseDialog.txt"); break;
        case BoardDialog::NoMoves: {
            // Registered under the board's kNoMoves id, so IsDialogOpen, KillDialog and
            // ReadDialogFlag can find it by that id.
            auto window = std::make_unique<FlyWidget_t>("UI/OneParaLeft.txt", BoardDialogId::kNoMoves, true);
            SetLabel(*window, "Message1", request.text);
            dialog = std::move(window);
            break;
        }
        case BoardDialog::FlyMessage: {
            auto window = std::make_unique<FlyMessage>("UI/flywindowUI.txt", request.text);
            // The id comes from the request, so the board can query or kill each of its fly
            // messages by its own id.
            window->mId = request.dialogId;
            dialog = std::move(window);
            break;
        }
        case BoardDialog::Lose: {
            auto window = std::make_unique<FlyWidget_t>("UI/LoseGameUI.txt", BoardDialogId::kLose, true);
            // The option only hides the replay button; a UI file without a ReplayNewBoard widget
            // is left as it is.
            if (request.hideReplay) {
                if (Widget* replay = window->GetDescription()->FindWidget("ReplayNewBoard")) replay->SetVisible(false);
            }
            dialog = std::move(window);
            break;
        }
        case BoardDialog::GameMenu:
            dialog = std::make_unique<GameMenuWidjet_t>("UI/GameMenuUI.txt", request.offerReplay);
            break;
        case BoardDialog::LevelComplete: {
            LevelCompleteWidget_t::LevelResult result{};
            // Copies exactly as many scores as the level result holds, so request.scores must have
            // at least that many entries.
            for (size_t i = 0; i < result.size(); ++i) result[i] = request.scores[i];
            auto window = std::make_unique<LevelCompleteWidget_t>("ui/LevelComplete.txt", result);
            SetLabel(*window, "LevelLbl", request.levelLabel);
            dialog = std::move(window);
            break;
        }
        case BoardDialog::HelpPage: {
            auto window = std::make_unique<HelpWidget_t>(mApp, false);
            // The window is centred on the app, paged forward to the requested page, and only then
            // locked to that single page.
            window->PlaceCentred(*mApp);
            window->AdvancePages(request.page);
            window->SetSinglePageMode(true);
            dialog = std::move(window);
            break;
        }
        case BoardDialog::Tip: {
            auto tip = std::make_unique<TipWidget>(request.text);
            tip->tipId = request.tipIndex;
            tip->tipValue = request.tipValue;
            tip->mDialogListener = listener;
            // The tip gets its listener here because it skips the shared tail below, and it is
            // never given the focus.
            tip->PlaceAt(request.pointX, request.pointY);
            // A tip does not take the keyboard from the board.
            mApp->AddDialog(tip.release());
            return true;
        }
        case BoardDialog::HighScores:
            // The score table screen is not one of the board's windows in this game.
            return false;
    }
    // A case that left the dialog empty reports that no window opened.
    if (!dialog) return false;
    dialog->mDialogListener = listener;
    // Ownership passes to the app's dialog list; the raw pointer is then used only to give the
    // window the keyboard.
    Dialog* shown = dialog.release();
    mApp->AddDialog(shown);
    mApp->GetWidgetManager()->SetFocus(shown);
    return true;
}

bool GameAppBoardHost::IsDialogOpen(int dialogId) { return mApp->GetDialog(dialogId) != nullptr; }

// A waiting message box and the save-failure notice each use their own reserved id, so either one
// being open counts.
bool GameAppBoardHost::IsMessageBoxOpen() {
    return mApp->GetDialog(GameApp::kMessageBoxDialogId) != nullptr ||
           mApp->GetDialog(GameApp::kSaveFailedDialogId) != nullptr;
}

void GameAppBoardHost::KillDialog(int dialogId) { mApp->KillDialog(dialogId); }

// The game menu answers its two navigation flags by name; any other name falls through to the
// checked state of a Checkbox with that name in a fly window. A missing dialog, an unknown name or
// another widget type reads false.
bool GameAppBoardHost::ReadDialogFlag(int dialogId, const std::string& name) {
    Dialog* dialog = mApp->GetDialog(dialogId);
    if (auto* menu = dynamic_cast<GameMenuWidjet_t*>(dialog)) {
        if (name == "toMainMenu") return menu->toMainMenu;
        if (name == "toLevelList") return menu->toLevelList;
    }
    if (auto* window = dynamic_cast<FlyWidget_t*>(dialog)) {
        if (auto* box = dynamic_cast<Checkbox*>(window->GetDescription()->FindWidget(name))) return box->mChecked;
    }
    return false;
}

void GameAppBoardHost::CloseTip(bool onlyWhenOld) { mApp->CloseTip(onlyWhenOld); }

// The key and detail go to the log only; the player sees the looked-up text in a window that gets
// neither a listener nor the focus.
void GameAppBoardHost::ShowLevelError(const std::string& textKey, const std::string& detail) {
    UiLog("play screen: " + textKey + ": " + detail);
    auto window = std::make_unique<FlyMessage>("UI/flywindowUI.txt", TextTable_t::Instance()->Lookup(textKey));
    Dialog* shown = window.release();
    mApp->AddDialog(shown);
}

int GameAppBoardHost::InsertHighScore(const std::string& name, int score, int stage, int level) {
    // Kept so that TellGameOverPlace can highlight this row afterwards.
    mLastPlace = HighScoreTable_t::Instance()->Insert(name, score, stage, level);
    return mLastPlace;
}

void GameAppBoardHost::TellGameOverPlace(bool placed) {
    // The story after the last stage reads the score table's show argument to go on to the
    // table (1) or to the main menu; the table then shows the new entry highlighted.
    BaseDialogWidget* table = mApp->GetScreen(GameScreenId::HighScores);
    // Before the screens are built GetScreen returns null, and nothing is recorded.
    if (table == nullptr) return;
    table->mShowArgument = placed ? 1 : 0;
    // A score table screen of another type gets the show argument but no highlight.
    if (auto* scores = dynamic_cast<HighScoresDialog*>(table)) scores->SetHighlight(placed ? mLastPlace : -1);
}

void GameAppBoardHost::SetFocus(Widget* widget) { mApp->GetWidgetManager()->SetFocus(widget); }
void GameAppBoardHost::SetDefaultCursor() { mApp->SetCursorImage(0, IMAGE_CUSTOM_POINTER); }
int GameAppBoardHost::GetWidth() { return mApp->GetWidth(); }
int GameAppBoardHost::GetHeight() { return mApp->GetHeight(); }
bool GameAppBoardHost::IsDebugMode() { return mApp->debugMode; }
bool GameAppBoardHost::IsControlDown() { return mApp->mCtrlDown; }
bool GameAppBoardHost::IsSmoothUpdating() { return mApp->IsSmoothUpdating(); }
bool GameAppBoardHost::IsAdventureMode() { return mApp->IsAdventureMode(); }
StageCatalogue_t* GameAppBoardHost::GetStageCatalogue() { return mApp->GetStageCatalogue(); }
const BonusSettings& GameAppBoardHost::GetBonusSettings() { return mApp->GetBonusSettings(); }
MusicPlaylist_t* GameAppBoardHost::GetMusicPlaylist() { return &mApp->GetMusicPlaylist(); }

Image* GameAppBoardHost::GetResourceImage(int resourceId) {
    // The pointer is reinterpreted as an image, so resourceId must name an image resource.
    return reinterpret_cast<Image*>(GetResourceById(resourceId));
}

}  // namespace Velm
