/*
 * Runs the main menu screen. It lays out the menu buttons, animates the background of clouds,
 * waves, fire, torch and lightning, and routes menu presses and dialog answers into starting,
 * resuming or resetting a game. Update runs once per tick and calls UpdateF with a whole step
 * unless the app supplies smooth fractional updates; UpdateF also shows repair notices and asks
 * for a first player's name. A game button goes through StartGame, which may ask for a name, a
 * player or a choice between a new game and the saved one; the answers come back through
 * DialogButtonDepress and lead to StartNewGame or ContinueGame. OnShown and OnHidden start and
 * stop the menu music and the fire sound, and ContinueGame sets stopMusicOnHide before it switches
 * screens.
 */
#include "game/shell/screens/MainScreen.h"

#include <cstring>

#include "engine/anim/SpriteSheet.h"
#include "engine/sound/SoundApi.h"
#include "game/shell/GameIds.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/TextTable.h"
#include "game/shell/TilesetCatalogue.h"
#include "game/shell/screens/ButtonColumn.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/screens/HelpWidget.h"
#include "game/shell/screens/NewUserDialog.h"
#include "game/shell/screens/OptionsDialog.h"
#include "game/shell/screens/PlayerList.h"
#include "game/shell/screens/SelectGameDialog.h"
#include "game/shell/ui/UiDescription.h"
#include "game/shell/ui/UserNameDialog.h"
#include "graphics/Graphics.h"
#include "graphics/Point.h"
#include "resources/base/StringUtils.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

namespace Velm {

namespace {

constexpr float kFireSecondsPerTick = 0.01f;
constexpr float kLightningInStep = 25.5f;

void SetLabel(Widget* widget, const std::string& text) {
    // Only button widgets take the text; null and other widget kinds are left alone.
    if (auto* button = dynamic_cast<ButtonWidget*>(widget)) {
        button->mLabel = text;
    }
}

void SetShown(Widget* widget, bool shown) {
    if (widget != nullptr) widget->SetVisible(shown);
}

// What the repair box adds about the damaged file: what was done with it, not what was meant.
std::string DamagedFileText(const DamagedFileFate& fate) {
    TextTable_t* texts = TextTable_t::Instance();
    switch (fate.kind) {
        case DamagedFileFate::Kind::KeptAside: {
            std::string text = texts->Lookup("DamagedKeptAs");
            // Only the first "%s" in the looked-up text is replaced by the name the file was kept
            // under; text without one is returned as looked up.
            const size_t at = text.find("%s");
            if (at != std::string::npos) text.replace(at, 2, fate.keptAs);
            return text;
        }
        case DamagedFileFate::Kind::NotKeptAside: return texts->Lookup("DamagedNotKept");
        case DamagedFileFate::Kind::InPlace: return texts->Lookup("DamagedInPlace");
        // NoFile falls through to the empty string, because there is nothing to tell.
        case DamagedFileFate::Kind::NoFile: break;
    }
    return std::string();
}

// Whether a new free-play game would take something from the record: a game begun, a board
// opened beyond the first two, a best score or time, a chosen tile set.
bool HoldsFreePlayResults(const Progress_t& progress) {
    if (progress.stageStarted || progress.tileset != 0 || progress.levelRecords.size() > 2) return true;
    for (const LevelRecord_t& record : progress.levelRecords) {
        if (record.bestScore != 0 || record.bestTime != 0) return true;
    }
    return false;
}

void LoadScroller(TiledScrollAnim_t& anim, const char* file, Image* sheetImage) {
    anim.LoadFile(file);
    // A given sheet image replaces the one the anim file loaded; the waves pass null and keep
    // their own.
    if (sheetImage != nullptr && anim.sheet != nullptr) {
        anim.sheet->image = sheetImage;
    }
    anim.Start();
}

}  // namespace

MainScreen::MainScreen(GameApp* application) : BaseDialogWidget(1, false), app(application) {
    mWidgetFlagsMod.addFlags |= WIDGETFLAGS_UPDATE | WIDGETFLAGS_MARK_DIRTY;
    description = std::make_unique<UiDescription_t>("ui/main.txt", this);
    nameLabel = description->FindWidget("NameLbl");

    const Point* corner = description->FindPoint("ButtonsXY");
    const Point* size = description->FindPoint("ButtonsWH");
    // A missing area point falls back to 0 for its values.
    ButtonColumn column(corner != nullptr ? corner->x : 0, corner != nullptr ? corner->y : 0,
                        size != nullptr ? size->x : 0, size != nullptr ? size->y : 0);
    // Buttons missing from the description are skipped; the rest are stacked in this order.
    for (const char* name : {"Game_Adventure", "Game_Simple", "Scores", "Help", "Options", "Exit"}) {
        if (Widget* button = description->FindWidget(name)) {
            column.Add(button);
        }
    }
    column.Arrange(true, true, true, true);

    LoadScroller(clouds1, "data/clouds1.anim", IMAGE_MAIN_CLOUDS1);
    LoadScroller(clouds2, "data/clouds2.anim", IMAGE_MAIN_CLOUDS2);
    fire.Load("data/fire.xml", "fire", true);
    fire.Start();
    torch.SetImage("images/main/fakel");
    // The torch is drawn with its corner, not its centre, at (2, 577).
    torch.x = 2;
    torch.y = 577;
    torch.centred = false;
    LoadScroller(waves1, "data/waves.anim", nullptr);
    LoadScroller(waves2, "data/waves2.anim", nullptr);
    lightning.SetImage("images/main/lightning");
    lightning.centred = false;
    lightning.additive = true;
    // The lightning starts invisible and is drawn additively; Update's tick counter drives its
    // flashes.
    lightning.SetAlpha(0);
    lightningTicks = 0;
    askForPlayer = true;
}

MainScreen::~MainScreen() { description.reset(); }

void MainScreen::Update() {
    clouds1.Update();
    clouds2.Update();
    fire.Update(kFireSecondsPerTick);
    lightningTicks += 1;
    // All three checks share one counter that only the cycle check resets, so each fade starts at
    // its own multiple of ticks within a cycle.
    if (lightningTicks % kLightningFadeIn == 0) {
        lightning.alpha = 0;
        lightning.targetAlpha = 255;
        // A step of 25.5 per tick takes the alpha from 0 to 255 in 10 ticks.
        lightning.step = kLightningInStep;
    }
    if (lightningTicks % kLightningFadeOut == 0) {
        // The alpha is cut to a whole number and fades out over 10 ticks from there: 255 gives a
        // step of -25.5, while 130.7 becomes 130 with a step of -13.
        lightning.alpha = static_cast<float>(static_cast<int>(lightning.alpha));
        lightning.targetAlpha = 0;
        lightning.step = -lightning.alpha / 10.0f;
    }
    if (lightningTicks % kLightningCycle == 0) {
        lightningTicks = 0;
        if (app != nullptr) {
            // The lightning sound plays at the end of each cycle, when the counter is reset.
            app->PlaySound("lightning", true);
        }
    }
    lightning.Update();
    waves1.Update();
    waves2.Update();
    // Without smooth updates, the fractional part runs here once per tick as a whole step.
    if (app == nullptr || !app->IsSmoothUpdating()) {
        UpdateF(1.0f);
    }
}

void MainScreen::UpdateF(float fraction) {
    clouds1.Advance(fraction);
    clouds2.Advance(fraction);
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    const Profile_t* profile = profiles->GetCurrentProfile();
    // Refreshed on every call, so a change of player shows at once; with no current profile the
    // label is empty.
    SetLabel(nameLabel, profile != nullptr ? profile->name : std::string());
    // A player list rebuilt from a damaged one, then a damaged score table, are told once each,
    // before anything else is asked; one box at a time (the updates go on while a box waits).
    if (app != nullptr && app->GetDialog(kPlayerDialogId) == nullptr && app->GetDialog(kNameDialogId) == nullptr &&
        app->GetDialog(GameApp::kMessageBoxDialogId) == nullptr) {
        // The Take calls clear their notice, so each box is shown once; the players' box goes
        // first, and the scores' box waits for a later update once that one is closed.
        if (profiles->TakeListRepairNotice()) {
            app->ShowMessageBox(GameApp::kPlayersRepairedBox, DamagedFileText(profiles->GetDamagedListFate()));
        } else if (HighScoreTable_t::Instance()->TakeRepairNotice()) {
            app->ShowMessageBox(GameApp::kScoresRepairedBox,
                                DamagedFileText(HighScoreTable_t::Instance()->GetDamagedFileFate()));
        }
    }
    // Not while a name dialog is open: a game button pressed before the first update asks for
    // the name itself, and a second dialog would take its place.
    if (askForPlayer && profiles->GetProfileCount() == 0 && app != nullptr &&
        app->GetDialog(kPlayerDialogId) == nullptr && app->GetDialog(kNameDialogId) == nullptr) {
        // Cleared first, so the question is asked only once even if the box is closed without a
        // name.
        askForPlayer = false;
        // A userValue of 0 means that entering the name starts no game.
        AskForName(0);
    }
    waves1.Advance(fraction);
    waves2.Advance(fraction);
}

void MainScreen::Draw(Graphics* g) {
    // Drawn back to front: the black ground, the far waves, image layer 0, the lightning, the
    // clouds, image layer 1, then the fire and the torch on top.
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    waves2.Draw(g);
    waves1.Draw(g);
    description->DrawImages(g, 0);
    lightning.Draw(g, 255.0f);
    clouds1.Draw(g);
    clouds2.Draw(g);
    description->DrawImages(g, 1);
    fire.Draw(g);
    torch.Draw(g, 255.0f);
}

void MainScreen::KeyUp(int key) {
    // Key 27 (Esc) acts as Exit and key 112 opens the help.
    if (key == 27) {
        ButtonDepress(kExit);
    } else if (key == 112) {
        ButtonDepress(kHelp);
    }
}

void MainScreen::OnShown() {
    // Cleared on each show; only ContinueGame's switch to the board sets it again.
    stopMusicOnHide = false;
    const char* music = Sound::GetCurrentMusicName();
    // The menu music restarts only when no track or another track is playing, so a return from a
    // screen that kept it playing leaves it running.
    if (music == nullptr || std::strcmp(music, kMenuMusic) != 0) {
        app->StopMusic();
        Sound::PlayMusic(kMenuMusic, 2000, 1000);
    }
    // The handle is kept so that OnHidden can stop this sound.
    fireSound = app->PlaySound("fire", false);
}

void MainScreen::OnHidden() {
    Sound::StopSound(fireSound, 100, true);
    fireSound = 0;
    if (stopMusicOnHide) {
        app->StopMusic();
    }
}

void MainScreen::ButtonMouseEnter(int id) {
    if (id != -1) {
        app->PlaySound("MouseEnter", false);
    }
}

void MainScreen::ButtonDepress(int id) {
    app->PlaySound("MouseDown", true);
    switch (id) {
        case kSimpleGame:
        case kAdventureGame: StartGame(id); break;
        case kOptions: {
            auto* options = new OptionsDialog("ui/options.txt", app);
            options->mDialogListener = this;
            app->AddDialog(options);
            if (app->GetWidgetManager() != nullptr) app->GetWidgetManager()->SetFocus(options);  // Esc closes it
            break;
        }
        case kHelp: HelpWidget_t::Open(app, this); break;
        case kScores: app->SwitchScreen(ScreenSwitch::kMainToHighScores); break;
        case kExit:
            // The app shuts down only when the box returns true.
            if (app->ShowMessageBox(1)) {
                app->Shutdown();
            }
            break;
        case kChangePlayer: {
            auto* players = new NewUserDialog("UI/ChangeUser.txt", app);
            players->mDialogListener = this;
            app->AddDialog(players);
            if (app->GetWidgetManager() != nullptr) app->GetWidgetManager()->SetFocus(players);  // Esc closes it
            break;
        }
        case kSponsorLink: app->OpenURL(TextTable_t::Instance()->Lookup("SponsorLink"), false); break;
        default: break;
    }
}

void MainScreen::StartGame(int id) {
    // The adventure button selects mode 1; the other game button selects free play, mode 0.
    const int mode = id == kAdventureGame ? 1 : 0;
    app->gameMode = mode;
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    profiles->SetMode(mode);
    Progress_t* progress = profiles->GetCurrentProgress();
    if (app->GetTilesets() != nullptr) {
        // Without progress, tile set 0 is chosen.
        app->GetTilesets()->SelectTileset(progress != nullptr ? progress->tileset : 0);
    }
    if (profiles->GetProfileCount() == 0) {
        // A userValue of 1 makes OnNameEntered press this game button again once the name is
        // accepted.
        AskForName(1);
        return;
    }
    if (progress == nullptr) {
        // Players exist but none is current (the current one was deleted):
        // the player picks one before a game can start.
        ButtonDepress(kChangePlayer);
        return;
    }
    // A new game resets the record: without a game to lose, at once; else only after the
    // question.
    if (mode == 0 ? !HoldsFreePlayResults(*progress) : !progress->stageStarted) {
        // Game list 1 becomes list 0 in StartNewGame.
        StartNewGame(1);
        return;
    }
    auto* choice = new SelectGameDialog("UI/SelectGame.txt");
    UiDescription_t* ui = choice->GetDescription();
    Widget* score = ui->FindWidget("ScoreLbl");
    Widget* levelName = ui->FindWidget("LevelNameLbl");
    Widget* stage = ui->FindWidget("StageLbl");
    const int game = profiles->GetCurrentGame();
    SetLabel(score, FormatThousands(progress->totalScore));
    const StageCatalogue_t* stages = app->GetStageCatalogue();
    const Stage_t* currentStage = stages != nullptr ? stages->GetStage(progress->stage) : nullptr;
    // A missing catalogue, stage or level leaves the level name empty.
    const StageLevel_t* level = currentStage != nullptr ? currentStage->GetGame(game, progress->gameList) : nullptr;
    SetLabel(levelName, level != nullptr ? TextTable_t::Instance()->Lookup(level->name) : std::string());
    // Stage and game are shown counting from 1: stage 0 with game 2 reads "1-3".
    SetLabel(stage, FormatString("%d-%d", progress->stage + 1, game + 1));
    if (mode == 0) {
        // Free play has no stage to show; its question says what a new game takes away.
        for (Widget* label : {score, levelName, stage, ui->FindWidget("Question")}) SetShown(label, false);
        SetShown(ui->FindWidget("FreeQuestion"), true);
    }
    choice->mDialogListener = this;
    app->AddDialog(choice);
    // Esc and Enter answer it.
    if (app->GetWidgetManager() != nullptr) app->GetWidgetManager()->SetFocus(choice);
}

void MainScreen::StartNewGame(int gameList) {
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    profiles->ResetCurrentProgress();
    // Dialog results 1 and 2 select lists 0 and 1.
    profiles->SetGameList(gameList - 1);
    if (StageCatalogue_t* stages = app->GetStageCatalogue()) {
        stages->listSelector = 0;
    }
    if (app->IsAdventureMode()) {
        app->SwitchScreen(ScreenSwitch::kMainToComix);
    } else {
        // Free play opens with the first two levels recorded, which HoldsFreePlayResults treats as
        // an untouched record.
        profiles->AddLevelRecord(0);
        profiles->AddLevelRecord(1);
        app->SwitchScreen(ScreenSwitch::kMainToSimple);
    }
}

void MainScreen::ContinueGame() {
    const Progress_t* progress = ProfileManager_t::Instance()->GetCurrentProgress();
    const bool levelInProgress = progress != nullptr && progress->gameInProgress;
    if (app->IsAdventureMode()) {
        // The map keeps the menu music playing; only the switch to the board stops it when this
        // screen is hidden.
        stopMusicOnHide = false;
        app->SwitchScreen(ScreenSwitch::kMainToMap);
    } else if (levelInProgress) {
        stopMusicOnHide = true;
        app->SwitchScreen(ScreenSwitch::kMainToBoard);
    } else {
        app->SwitchScreen(ScreenSwitch::kMainToSimple);
    }
}

void MainScreen::AskForName(int userValue, const std::string& typed) {
    app->ShowUserNameDialog(kNameDialogId, userValue, typed);
    // The userValue is stored on the dialog so that DialogButtonDepress can read it back when the
    // dialog is answered.
    if (app->userNameDialog != nullptr) {
        app->userNameDialog->mDialogListener = this;
        app->userNameDialog->userValue = userValue;
    }
}

void MainScreen::OnNameEntered(const std::string& name, int userValue) {
    PlayerList players(*ProfileManager_t::Instance());
    const PlayerList::AddResult added =
            players.Add(name, static_cast<float>(app->GetSfxVolume()), static_cast<float>(app->GetMusicVolume()));
    if (added != PlayerList::AddResult::Added) {
        // The dialog opens again with the text from TellNameRefused and the same userValue, so a
        // later confirm takes the same path.
        AskForName(userValue, app->TellNameRefused(added, name));
        return;
    }
    if (userValue == 1) {
        // Presses the game button of the current mode again, now that a player exists.
        ButtonDepress(app->IsAdventureMode() ? kAdventureGame : kSimpleGame);
    }
}

void MainScreen::DialogButtonDepress(int dialogId, int result) {
    if (app->GetWidgetManager() != nullptr) {
        app->GetWidgetManager()->SetFocus(this);
    }
    // The dialog goes first, so that a dialog opened below may reuse its id.
    std::string name;
    int userValue = 0;
    // The name and userValue are read before KillDialog removes the dialog, and the pointer is
    // cleared so it is not used afterwards.
    if (dialogId == kNameDialogId && app->userNameDialog != nullptr) {
        if (app->userNameDialog->GetEdit() != nullptr) {
            name = app->userNameDialog->GetEdit()->mString;
        }
        userValue = app->userNameDialog->userValue;
        app->userNameDialog = nullptr;
    }
    app->KillDialog(dialogId);
    // An empty name, or any other button, closes the box without adding a player.
    if (dialogId == kNameDialogId && result == UserNameDialog::kConfirmButton && !name.empty()) {
        OnNameEntered(name, userValue);
    } else if (dialogId == kNewGameDialogId && (result == 1 || result == 2)) {
        StartNewGame(result);
    } else if (dialogId == kSelectGameDialogId) {
        // Only "New game" erases the saved game; any other way out of the box goes on with it.
        if (result == SelectGameDialog::kNewGame) {
            StartNewGame(1);
        } else {
            ContinueGame();
        }
    }
}

}  // namespace Velm
