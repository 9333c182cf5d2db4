// The life of one level on the play screen: entering, loading and dealing, the level-name
// window, the appear effect, the time, the end of a level and the windows' results.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "game/board/GlobalLayouts.h"
#include "game/board/Layout.h"
#include "game/board/effects/EffectChange3One.h"
#include "game/board/effects/HintEffect.h"
#include "game/board/effects/ScoreEffect2.h"
#include "game/board/effects/SimpleEffect2.h"
#include "game/board/screen/BoardWidjet.h"
#include "game/shell/BonusSettings.h"
#include "game/shell/DataNumbers.h"
#include "game/shell/MusicPlaylist.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/TextTable.h"
#include "game/shell/TimeBonus.h"
#include "game/shell/TipKeys.h"
#include "game/shell/ui/ButtonHint.h"
#include "widgets/Checkbox.h"
#include "widgets/HyperlinkWidget.h"

namespace Velm {

namespace {

// The one play screen, for the music callback (a plain function of the sound API).
BoardWidjet_t* gMusicBoard = nullptr;

// Text keys of the mode names, indexed directly by gameType. Both readers, ShowModeLabel and
// ShowLevelName, check that gameType lies between GameUsual and Game4Rivers before indexing.
const char* const kModeKeys[] = {"GameUsual",       "GameSwapColl",      "GameOneColl", "GameMemory",
                                 "GameLogicalPair", "GameOneUnPairColl", "Game4Rivers"};

}  // namespace

// The end of a music track. The sound API calls it on the main thread; even so the board only
// notes it here and starts the next track from its own update.
void BoardMusicEnded() {
    // Update reads and clears this flag with exchange(false), so each ended track starts exactly
    // one next track. A board that has released the callback no longer receives it.
    if (gMusicBoard != nullptr) gMusicBoard->mMusicEnded = true;
}

// The pointer is cleared only while it still names this board, so releasing a board that is not
// the registered one leaves the other registration in place.
void BoardWidjet_t::ReleaseMusicCallback() {
    if (gMusicBoard == this) gMusicBoard = nullptr;
}

// Registers this board as the receiver of the end-of-track callback, then plays the next track of
// the playlist entry chosen by the level number.
void BoardWidjet_t::PlayLevelMusic() {
    gMusicBoard = this;
    std::string file = "music/";
    MusicPlaylist_t* playlist = mHost->GetMusicPlaylist();
    if (playlist != nullptr && !playlist->entries.empty()) {
        const int count = static_cast<int>(playlist->entries.size());
        // The double modulo keeps the index in range even for a negative level number. For
        // example, levelNumber -1 with 3 entries gives ((-1 % 3) + 3) % 3 = 2.
        const auto& entry = playlist->entries[static_cast<size_t>(((levelNumber % count) + count) % count)];
        if (!entry.empty()) {
            // musicTrack is set to -1 on entry, so the first call plays index 0. Later calls
            // advance and wrap by the current entry's size: with three tracks, -1→0→1→2→0.
            musicTrack = (musicTrack + 1) % static_cast<int>(entry.size());
            file += entry[static_cast<size_t>(musicTrack)];
        }
    }
    mHost->PlayMusicTrack(file, &BoardMusicEnded);
}

// ---- Entering and starting --------------------------------------------------------------------

void BoardWidjet_t::OnShown() {
    // Restarts the track cycle so that entering the screen always begins with the entry's first
    // track.
    musicTrack = -1;
    PlayLevelMusic();
    // When keepLevelOnShow is set, the running level survives the return to the screen. The flag
    // works once: it is cleared below in both cases.
    if (!keepLevelOnShow) {
        levelRecord = nullptr;
        currentGame = nullptr;
        CurrentLayout()->StartFade(2);
        shadow.reset();
        // Update counts stateTicks in kStateEntered and opens the level-name window at tick 150.
        boardState = kStateEntered;
        stateTicks = 0;
        timeValue = 0;
        SetControlsVisible(true);
        Progress_t* record = Progress();
        // A fresh reset (which also zeroes the jewel counts) happens only when there is no record
        // or no game in progress. A game in progress keeps its counts.
        const bool started = StartLevel(record == nullptr || !record->gameInProgress);
        // A level whose mini-game goes on keeps the bars and labels out; every other level
        // (a mini-game the registry cannot make included) shows them.
        if (started && !miniGame) FadeInLabels(false, 200, 1);
    }
    keepLevelOnShow = false;
}

// Clears everything left from the previous level, resolves the stage and game from the progress
// record and the catalogue, loads and deals the layout, and sets the clock. On any failure it
// tells the player and leaves for the level list. It then returns false, and callers show the
// level name only on true.
bool BoardWidjet_t::StartLevel(bool reset) {
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    Progress_t* record = Progress();
    levelCompleted = false;
    boardCleared = false;
    timeUp = false;
    tallyStarted = false;
    timeFrozen = false;
    displayedTime = 0;

    // Whatever ran for the last level goes first, completing nothing.
    CurrentLayout()->toolMode = Layout_t::kNoTool;
    appearEffect.reset();
    DropToolRing();
    listB.Clear();
    listA.Clear();
    listD.Clear();
    listE.Clear();
    hintTicks = 0;
    firstHintUsed = false;
    // The default outcome: unless it is changed before the level-complete window closes,
    // OnLevelCompleteDialogResult goes on to the next level.
    gameOutcome = 1;
    mMovePoints.clear();
    // The hint button's cool-down belongs to the level it was pressed in.
    if (hintButton != nullptr) {
        hintButton->mRemaining = 0;
        hintButton->SetDisabled(false);
    }

    // Without a progress record, stage 0, level 0 and game list 0 are used.
    stageNumber = record != nullptr ? record->stage : 0;
    levelNumber = record != nullptr ? record->orderPos : 0;
    StageCatalogue_t* catalogue = mHost->GetStageCatalogue();
    stage = catalogue != nullptr ? catalogue->GetStage(stageNumber) : nullptr;
    const int list = record != nullptr ? record->gameList : 0;
    // levelRecord is the game at the record's order position, while currentGame is the game the
    // profile manager names as current, both from the same list. Only a missing currentGame stops
    // the level. A missing levelRecord just leaves scores[0] at 0.
    levelRecord = stage != nullptr ? stage->GetGame(levelNumber, list) : nullptr;
    currentGame = stage != nullptr ? stage->GetGame(profiles->GetCurrentGame(), list) : nullptr;
    if (currentGame == nullptr) {
        mHost->ShowLevelError("LevelMissing", "no level at stage " + std::to_string(stageNumber) + ", game " +
                                                      std::to_string(profiles->GetCurrentGame()));
        LeaveForList();
        return false;
    }

    background.SetImages(stage->day, stage->night, stage->heroDay, stage->heroNight, stage->heroX, stage->heroY);
    background.SetTimes(180, 90, 60);
    scores = {};
    // scores[0] is the bonus base that the level-complete window shows first.
    if (levelRecord != nullptr) scores[0] = levelRecord->clothesCount + levelRecord->bonusCount;

    gameType = currentGame->type;
    Layout_t* layout = CurrentLayout();
    layout->SetListener(this);
    if (record != nullptr) layout->showBlocked = record->showBlocked;
    if (freeTilesBox != nullptr) freeTilesBox->mChecked = layout->showBlocked;
    const bool adventure = mHost->IsAdventureMode();
    // The adventure clock counts down by 1 per playing tick; free play counts up.
    timeStep = adventure ? -1 : 1;

    // A layout the loader refuses, or a deal the mode refuses, is never played: the previous
    // board must not come back as this level.
    if (!layout->Load(currentGame->layout)) {
        mHost->ShowLevelError("LevelLoadFailed", layout->GetLoadError());
        LeaveForList();
        return false;
    }
    layout->Deal(true);
    // The deal reports a refusal through a non-empty error text rather than a return value.
    if (!layout->GetDealError().empty()) {
        mHost->ShowLevelError("LevelLoadFailed", layout->GetDealError());
        LeaveForList();
        return false;
    }
    // Load and Deal may set a tool mode of their own, so play always starts with no tool.
    layout->toolMode = Layout_t::kNoTool;

    // The clock runs at 6000 ticks per minute (see FormatTime). A 3-minute game starts at 18050
    // ticks, which reads "3 : 00". Free play starts at 1 rather than 0: the playing tick only
    // advances a clock above 0, and CheckTimeOut ends a level at 0.
    timeValue = adventure ? currentGame->time * 6000 + 50 : 1;
    // Every deal starts its clock afresh, and the label shows the level's starting time from the
    // deal on (the intro, a box over it): the full time of a countdown, where 0:00 would read as
    // time up, or 0:00 on a clock that counts up; never the clock of the board played before.
    UpdateTimeLabel(timeValue);
    // Both labels stay invisible until OnAppear2Finished fades them in after the tiles have
    // appeared.
    if (levelNameLbl != nullptr) levelNameLbl->SetAlphaFade(0, 0, 0);
    if (gameTypeLbl != nullptr) gameTypeLbl->SetAlphaFade(0, 0, 0);
    layout->FindAvailablePairs();

    if (record != nullptr) {
        // The game score restarts with every deal; the jewel counts restart only on a reset.
        record->gameScore = 0;
        if (reset) {
            record->jewelCount = 0;
            record->jewelCountB = 0;
        }
    }
    miniGameId = -1;
    miniGame.reset();
    if (adventure && stage != nullptr) {
        // A mini-game already completed is dropped. A started one resumes and hides the labels,
        // but only if CreateMiniGame succeeds. One not yet started keeps its id.
        miniGameId = stage->FindMiniGame(levelNumber);
        if (miniGameId != -1 && profiles->IsMiniGameCompleted(miniGameId)) miniGameId = -1;
        // A started mini-game goes on, when the registry can make it.
        if (miniGameId != -1 && profiles->IsMiniGameStarted(miniGameId) && CreateMiniGame()) FadeOutLabels(1, 255);
    }
    // Saves the starting time; UpdatePlayingTick refreshes it every 100 ticks of play.
    if (record != nullptr) record->timeLeft = timeValue;

    if (levelNameLbl != nullptr) {
        const std::string name = Text(currentGame->name);
        // Falls back to the generic "Layout name" text when the game's name looks up empty.
        levelNameLbl->mLabel = name.empty() ? Text("Layout name") : name;
    }
    ShowModeLabel(gameTypeLbl);
    ShowWords();
    // Stages list no collectible items in this game.
    collectibles.StartLevel({}, record != nullptr ? record->jewelCount : 0);
    // Persists the zeroed game score and any reset jewel counts.
    profiles->Save();
    return true;
}

// kStateIdle stops the state machine in Update. Adventure mode returns to the map; free play
// returns to the level list.
void BoardWidjet_t::LeaveForList() {
    // A level that cannot be played: back to where levels are chosen.
    boardState = kStateIdle;
    stateTicks = 0;
    CloseShadow();
    mHost->StopMusic();
    mHost->SwitchScreen(mHost->IsAdventureMode() ? ScreenSwitch::kBoardToMap : ScreenSwitch::kBoardToSimple);
}

// Shows the bare words without counts. UpdatePlayingTick appends the counts once the tiles have
// appeared.
void BoardWidjet_t::ShowWords() {
    if (matchesLbl != nullptr) matchesLbl->mLabel = Text("Matches");
    if (tilesRemainingLbl != nullptr) tilesRemainingLbl->mLabel = Text("TilesRemaining");
}

void BoardWidjet_t::ShowModeLabel(HyperlinkWidget* label) {
    if (label == nullptr || gameType < GameUsual || gameType > Game4Rivers) return;
    label->mLabel = Text(kModeKeys[gameType]);
}

void BoardWidjet_t::ShowLevelName() {
    displayedTime = 0;
    BoardDialogRequest request;
    request.kind = BoardDialog::LevelName;
    char stageText[256];
    // The numbers shown are one-based. If the two keys look up as "Stage" and "Level", stage 0 and
    // level 4 read "Stage 1-Level 5".
    std::snprintf(stageText, sizeof stageText, "%s %d-%s %d", Text("Stage").c_str(), stageNumber + 1,
                  Text("Level").c_str(), levelNumber + 1);
    request.stageText = stageText;
    request.levelName = currentGame != nullptr ? Text(currentGame->name) : std::string();
    if (gameType >= GameUsual && gameType <= Game4Rivers) request.modeText = Text(kModeKeys[gameType]);
    // The state is set before the window opens, because a failed open calls DialogButtonDepress at
    // once, and that moves the board on to kStateAppear.
    boardState = kStateLevelName;
    // Without its window the level starts as if the window had closed.
    if (!mHost->OpenDialog(request, this)) DialogButtonDepress(BoardDialogId::kLevelName, 1);
}

// ---- The update tick --------------------------------------------------------------------------

void BoardWidjet_t::Update() {
    // This runs before the window check, so music keeps cycling even while a window holds the
    // board.
    if (mMusicEnded.exchange(false)) PlayLevelMusic();
    // The shadow and the layout keep animating under windows, so fades and the darkening finish
    // while the board is held.
    if (shadow) {
        shadow->Update();
        if (shadow->IsFinished()) shadow.reset();
    }
    Layout_t* layout = CurrentLayout();
    layout->Update();
    for (int i = 0; i < listD.Count(); ++i) {
        // Hint markers follow the layout's fade, so they disappear together with the tiles.
        if (auto* marker = dynamic_cast<HintEffect*>(listD.At(i))) marker->alpha = layout->fadeAlpha;
    }
    // While a window holds the board, the state ticks, clock, background and effects all stand
    // still, and the hint button's timer is switched off.
    if (IsHeldByAWindow()) {
        if (hintButton != nullptr) hintButton->mTimerOn = false;
        return;
    }
    // stateTicks drives every timed step below (150 to the level name, 100 to the map, 100 before
    // the tally), always counted from the last reset to 0.
    if (boardState != kStateIdle) ++stateTicks;
    background.Update();

    switch (boardState) {
        case kStateAppear:
            // The clock starts with play: while the tiles appear the label keeps the level's
            // starting time, which the deal put there.
            if (appearEffect) appearEffect->Update();
            break;
        case kStateIdle: stateTicks = 0; break;
        case kStatePlaying:
        case kStateNextLevel: UpdatePlayingTick(); break;
        case kStateEntered:
            // Fires once, at exactly tick 150 after entering: the level-name window opens and the
            // entry shadow starts to close.
            if (stateTicks == 150) {
                ShowLevelName();
                if (shadow) shadow->Close();
            }
            break;
        case kStateTally: UpdateTally(); break;
        case kStateStageEnd:
            // After the stage-complete sound has had 100 ticks, the board goes idle, silences
            // itself and leaves for the map.
            if (stateTicks == 100) {
                boardState = kStateIdle;
                mHost->FadeOutSoundEffects();
                mHost->StopMusic();
                mHost->SwitchScreen(ScreenSwitch::kBoardToMap);
            }
            break;
        case kStateMiniGame:
        case kStateMiniGameShadow:
        case kStateMiniGameClosing:
        case kStateMiniGameClosed: UpdateMiniGameStates(); break;
        default: break;
    }

    topBar.Update();
    bottomBar.Update();
    listB.Update();
    listA.Update();
    listC.Update();
    collectibles.value.Tick();
    JewelsManager_t::Instance().Update();
    listD.Update();
    UpdateButtons();
    // When the framework passes no fractional updates, the board drives UpdateF(1) itself once per
    // whole update.
    if (!mHost->IsSmoothUpdating()) UpdateF(1);
}

void BoardWidjet_t::UpdatePlayingTick() {
    Layout_t* layout = CurrentLayout();
    UpdateTimeLabel(timeValue);
    Progress_t* record = Progress();
    // stateTicks is already advanced when this runs, so the remaining time is saved at ticks 100,
    // 200 and so on.
    if (stateTicks % 100 == 0 && record != nullptr) record->timeLeft = timeValue;
    if (hintTicks > 0) --hintTicks;
    // The match and tile counts are shown only once the appear effect has gone, since the tiles
    // are still arriving until then.
    if (!appearEffect) {
        char text[256];
        if (matchesLbl != nullptr) {
            std::snprintf(text, sizeof text, "%s %d", Text("Matches").c_str(),
                          static_cast<int>(layout->availablePairs.size()));
            matchesLbl->mLabel = text;
        }
        if (tilesRemainingLbl != nullptr) {
            std::snprintf(text, sizeof text, "%s %d", Text("TilesRemaining").c_str(), layout->CountPlayableTiles());
            tilesRemainingLbl->mLabel = text;
        }
    }
    // The countdown stops at 0, and a frozen clock (pause, or a cleared board) keeps the time that
    // the tally later scores.
    if (!timeFrozen && timeValue > 0) timeValue += timeStep;
    // The tool ring's Update returns true when it has finished, and the ring is then dropped.
    if (toolRing && toolRing->Update()) DropToolRing();
    CheckTimeOut();
}

void BoardWidjet_t::CheckTimeOut() {
    Progress_t* record = Progress();
    // The IsLevelRunning check includes !timeUp, so time-out fires only once per level, and only
    // during play of a game in progress.
    if (timeValue > 0 || record == nullptr || !record->gameInProgress || !IsLevelRunning()) return;
    timeUp = true;
    mHost->SetDefaultCursor();
    // A tool whose move runs keeps it: its animation ends it; only an idle tool is dropped.
    CurrentLayout()->DropTool();
    // The game is ended and saved first. The "Time is up" effect then plays, and its end (OnGoDone
    // with kGoTimeOver) opens the lose window.
    ProfileManager_t::Instance()->EndGameAndSave();
    AddGo(mHost->GetResourceImage(IMAGE_TIME_IS_OVER_ID), kGoTimeOver);
    PlaySound("timeup");
}

void BoardWidjet_t::AddGo(Image* picture, int kind) {
    // Centred on the screen; this board is passed as the effect's listener, so OnGoDone receives
    // its end.
    auto* go = new EffectGo(picture, mHost->GetWidth() / 2, mHost->GetHeight() / 2, 100, this, 100);
    go->mode = kind;
    listB.AddObject(go);
}

// Converts ticks at 100 per second into minutes and seconds. For example, 12345 ticks gives 2
// minutes and 3 seconds, shown as "2 : 03". Seconds above 9 get no leading zero.
std::string BoardWidjet_t::FormatTime(int ticks) {
    const int minutes = ticks / 6000;
    const int seconds = (ticks % 6000) / 100;
    char text[64];
    std::snprintf(text, sizeof text, seconds > 9 ? "%d : %d" : "%d : 0%d", minutes, seconds);
    return text;
}

void BoardWidjet_t::UpdateTimeLabel(int ticks) {
    if (timeLbl == nullptr) return;
    timeLbl->mLabel = FormatTime(ticks);
    // The warning applies only to an adventure countdown between 1 and 2999 ticks, that is, under
    // 30 seconds. The red colour blinks 100 ticks on and 100 off (ticks % 200 < 100). The sound
    // plays when stateTicks is a multiple of 500.
    const bool warning = mHost->IsAdventureMode() && ticks > 0 && ticks < 3000;
    // A completed level never blinks red, even while the tally counts its time down through this
    // label.
    timeLbl->mColor = !levelCompleted && warning && ticks % 200 < 100 ? Color(255, 0, 0) : timeColour;
    if (warning && stateTicks % 500 == 0) PlaySound("timeending");
}

bool BoardWidjet_t::IsLevelRunning() const {
    return boardState == kStatePlaying && !levelCompleted && !timeUp && !boardCleared;
}

// Runs after tiles are removed, after a shuffle, and when play starts. A cleared board completes
// the level; a board with no move left gets the no-moves sound and window.
void BoardWidjet_t::CheckBoardState() {
    // An ended level is judged no more: a tool finishing under "Time is up!" wins nothing.
    if (levelCompleted || timeUp) return;
    Layout_t* layout = CurrentLayout();
    if (layout->IsCleared()) {
        // The clock is frozen before the completion, so the tally scores the time at which the
        // board was cleared.
        timeFrozen = true;
        OnLevelComplete();
        return;
    }
    if (layout->HasMoveLeft()) return;
    PlaySound("nomoremoves");
    ShowNoMovesDialog();
}

void BoardWidjet_t::OnAllObjectsRemoved() { CheckBoardState(); }

void BoardWidjet_t::OnShuffleFinished() { CheckBoardState(); }

void BoardWidjet_t::OnAppear2Finished() {
    // The effect is deleted after its update has returned: the next tick sees it gone.
    appearEffect.reset();
    ProfileManager_t::Instance()->MarkGameStarted();
    // The state becomes playing before CheckBoardState, so a deal that leaves no move shows its
    // no-moves window from the very start of play.
    boardState = kStatePlaying;
    stateTicks = 0;
    Layout_t* layout = CurrentLayout();
    layout->ResetCounters();
    CheckBoardState();
    SetControlsVisible(true);
    if (gameTypeLbl != nullptr) gameTypeLbl->SetAlphaFade(0, 255, 5.1f);
    if (levelNameLbl != nullptr) levelNameLbl->SetAlphaFade(0, 255, 5.1f);
    // ShowHelpOnce subtracts kFirstModeHelp, so a board without special tiles opens help page
    // gameType. A board with special tiles opens page kHelperTilesHelp - kFirstModeHelp. In both
    // cases this happens at most once per tip, and only in adventure mode.
    ShowHelpOnce(layout->HasSpecialTiles() ? BoardTip::kHelperTilesHelp : BoardTip::kFirstModeHelp + gameType);
    ProfileManager_t::Instance()->Save();
}

// ---- Level end ---------------------------------------------------------------------------------

void BoardWidjet_t::OnGoDone(EffectGo* effect) {
    // The time-over effect ends in the lose window.
    if (effect->mode == kGoTimeOver) {
        ShowLoseDialog();
        return;
    }
    // Effects of any other kind end without consequence here.
    if (effect->mode != kGoLevelComplete) return;
    CloseShadow();
    if (timeLbl != nullptr)
        listB.AddObject(std::make_unique<BonusText>(scores[4], static_cast<float>(timeLbl->mX),
                                                    static_cast<float>(timeLbl->mY)));
    Layout_t* layout = CurrentLayout();
    layout->CollectTilesInScanOrder();
    // Every tile fades in scan order, each with a random start delay from RandomInRange(0, 50).
    for (int tile : layout->scanList) AddTileFade(&layout->Cell(tile), RandomInRange(0, 50), 20);
    boardState = kStateTally;
    ShowWords();
    stateTicks = 0;
    // The tally first drains this copy of the time from the label, then scores using the real
    // timeValue.
    displayedTime = timeValue;
}

// First phase: 1000 ticks drain per update. For example, 4500 ticks shows 3500, 2500, 1500, 500
// and then 0. Second phase: once stateTicks reaches 100 (counted since OnGoDone), the scoring runs
// exactly once, guarded by tallyStarted.
void BoardWidjet_t::UpdateTally() {
    if (displayedTime > 0) {
        displayedTime = std::max(0, displayedTime - 1000);
        UpdateTimeLabel(displayedTime);
        return;
    }
    if (tallyStarted || stateTicks < 100) return;
    tallyStarted = true;
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    Progress_t* record = Progress();
    const BonusSettings& bonus = mHost->GetBonusSettings();
    const int limit = currentGame != nullptr ? currentGame->time : 0;
    scores[3] = record != nullptr ? record->gameScore : 0;
    // scores[3] is the game score and scores[4] the time bonus, matching the order the
    // level-complete window expects.
    scores[4] = ComputeTimeBonus(mHost->IsAdventureMode(), limit, timeValue, bonus.timeBonus);
    if (!mHost->IsAdventureMode()) {
        StageCatalogue_t* catalogue = mHost->GetStageCatalogue();
        // The level just played: the level end has already moved the profile on to the next game.
        const int flat = catalogue != nullptr ? catalogue->GetFlatGameIndex(stageNumber, levelNumber) : -1;
        if (LevelRecord_t* best = profiles->FindLevelRecord(flat)) {
            // The best of all finishes: the lowest time and the highest score.
            const int score = DataNumbers::AddClamped(scores[4], scores[3]);
            if (best->bestTime <= 0 || timeValue < best->bestTime) best->bestTime = timeValue;
            if (score > best->bestScore) best->bestScore = score;
            // Free play counts up, so this tests for a finish in under 66% of the limit. For
            // example, with a 5-minute limit, 0.66 × 30000 = 19800 ticks (3:18). The flag is set
            // only once, and that first time adds two level records.
            if (!best->flag && 0.66f * (static_cast<float>(limit) * 6000.0f) > static_cast<float>(timeValue)) {
                best->flag = true;
                const int total = catalogue != nullptr ? catalogue->GetTotalGameCount() : 0;
                // Each call asks afresh for the first missing level after the previous add.
                profiles->AddLevelRecord(profiles->FirstMissingLevel(total));
                profiles->AddLevelRecord(profiles->FirstMissingLevel(total));
            }
            profiles->Save();
        }
    }
    // The clock is cleared once scored. In kStateTally, IsLevelRunning is false, so this cannot
    // trigger a time-out.
    timeValue = 0;
    ShowShadow(160);
    mHost->CloseTip(false);
    BoardDialogRequest request;
    request.kind = BoardDialog::LevelComplete;
    std::copy(scores.begin(), scores.end(), request.scores);
    request.levelLabel = levelNameLbl != nullptr ? levelNameLbl->mLabel : std::string();
    // Without its window, the result is handled as if the window had closed with result 1.
    if (!mHost->OpenDialog(request, this)) DialogButtonDepress(BoardDialogId::kLevelComplete, 1);
}

// ---- Windows ------------------------------------------------------------------------------------

void BoardWidjet_t::ShowShadow(int maximum) {
    // Replaces any running shadow; the maximum passed is stored as a float and the shadow covers
    // the whole screen.
    shadow = std::make_unique<Shadow>();
    shadow->maximum = static_cast<float>(maximum);
    shadow->width = mHost->GetWidth();
    shadow->height = mHost->GetHeight();
}

void BoardWidjet_t::CloseShadow() {
    if (shadow) shadow->Close();
}

// openDialogs counts the pause, no-moves and help windows. Pausing happens only when none of them
// is open, and unpausing only when one is. If the pause window cannot open, the fade and the
// frozen clock are undone.
void BoardWidjet_t::SetPaused(bool paused) {
    Layout_t* layout = CurrentLayout();
    if (paused) {
        if (openDialogs > 0) return;
        layout->StartFade(1);
        timeFrozen = true;
        ShowShadow(140);
        BoardDialogRequest request;
        request.kind = BoardDialog::Pause;
        OpenCountedDialog(request);
        if (openDialogs == 0) {
            layout->StartFade(0);
            timeFrozen = false;
        }
    } else if (openDialogs > 0) {
        layout->StartFade(0);
        timeFrozen = false;
        CloseShadow();
        --openDialogs;
    }
}

// Pauses only a running game in progress. It does not pause after the level ends, or under the
// help, score table or lose windows.
void BoardWidjet_t::PauseOnFocusLoss() {
    if (levelCompleted || timeUp) return;
    if (mHost->IsDialogOpen(BoardDialogId::kHelp) || mHost->IsDialogOpen(BoardDialogId::kScoreTable) ||
        mHost->IsDialogOpen(BoardDialogId::kLose))
        return;
    const Progress_t* record = Progress();
    if (record == nullptr || !record->gameInProgress) return;
    SetPaused(true);
}

void BoardWidjet_t::ShowNoMovesDialog() {
    Progress_t* record = Progress();
    // The window is never opened twice, and never after the player ticked "DontShow", which the
    // window's close stores in the record.
    if (mHost->IsDialogOpen(BoardDialogId::kNoMoves) || (record != nullptr && record->dontShowNoMoves)) return;
    BoardDialogRequest request;
    request.kind = BoardDialog::NoMoves;
    request.text = Text("OneParaLeftShuffle");
    OpenCountedDialog(request);
}

void BoardWidjet_t::ShowFlyMessage(const std::string& textKey, int dialogId) {
    // The fly message is not counted in openDialogs; its close is handled by its dialog id in
    // DialogButtonDepress.
    ShowShadow(140);
    BoardDialogRequest request;
    request.kind = BoardDialog::FlyMessage;
    request.dialogId = dialogId;
    request.text = Text(textKey);
    mHost->OpenDialog(request, this);
}

void BoardWidjet_t::ShowLoseDialog() {
    // The decrement is floored at zero, so reaching the lose window with no counted window open
    // leaves the count at 0.
    openDialogs = std::max(0, openDialogs - 1);
    mHost->KillDialog(BoardDialogId::kHelp);
    DropToolRing();
    // The game is over: the tiles fade away, so that none shows round the window.
    CurrentLayout()->StartFade(1);
    BoardDialogRequest request;
    request.kind = BoardDialog::Lose;
    // Replay is hidden in free play and on the last game of a stage.
    request.hideReplay = !mHost->IsAdventureMode() || ProfileManager_t::Instance()->IsLastGameOfStage();
    // Without its window, the lose result is taken as 3: save and go to the main menu.
    if (!mHost->OpenDialog(request, this)) DialogButtonDepress(BoardDialogId::kLose, 3);
}

void BoardWidjet_t::ShowHelpOnce(int index) {
    Progress_t* record = Progress();
    // Only in adventure mode, and only for a valid index. The tip is marked seen before the page
    // opens, so it is never offered twice, even if the window fails.
    if (!mHost->IsAdventureMode() || record == nullptr || index < 0 || index >= Progress_t::kTipCount) return;
    if (record->tipSeen[static_cast<size_t>(index)]) return;
    record->tipSeen[static_cast<size_t>(index)] = true;
    ShowHelpPage(index - BoardTip::kFirstModeHelp);
}

void BoardWidjet_t::ShowHelpPage(int page) {
    BoardDialogRequest request;
    request.kind = BoardDialog::HelpPage;
    request.page = page;
    OpenCountedDialog(request);
}

// The count is raised before opening. If opening fails, both the count and the caller's shadow are
// undone, so pause and help windows that never appeared leave no trace.
void BoardWidjet_t::OpenCountedDialog(const BoardDialogRequest& request) {
    ++openDialogs;
    if (mHost->OpenDialog(request, this)) return;
    --openDialogs;
    CloseShadow();
}

void BoardWidjet_t::ShowTip(int index, int x, int y, bool force, int value) {
    // The tip counts as seen when the application closes its window; one that cannot be made
    // counts as seen at once, so that it is not offered again.
    Progress_t* record = Progress();
    if (!mHost->IsAdventureMode() || record == nullptr || index < 0 || index >= Progress_t::kTipCount) return;
    // With force set, a tip that has already been seen is shown again.
    if (!force && record->tipSeen[static_cast<size_t>(index)]) return;
    BoardDialogRequest request;
    request.kind = BoardDialog::Tip;
    request.text = Text(GetTipKey(index));
    request.tipIndex = index;
    request.tipValue = value;
    request.pointX = x;
    request.pointY = y;
    if (!mHost->OpenDialog(request, this)) record->tipSeen[static_cast<size_t>(index)] = true;
}

// Saves first. StartLevel(true) then clears the jewel counts, and the level name opens only when
// the level could start.
void BoardWidjet_t::RestartLevel() {
    ProfileManager_t::Instance()->Save();
    if (StartLevel(true)) ShowLevelName();
}

// Acts on a window's result by its dialog id; the meaning of result depends on the window. Every
// path ends by killing the window and giving focus back to the board, including the calls made
// directly when a window could not open. Ids not listed close the tip.
void BoardWidjet_t::DialogButtonDepress(int dialogId, int result) {
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    Progress_t* record = Progress();
    switch (dialogId) {
        case BoardDialogId::kNoMoreMoves: ShowLoseDialog(); break;
        case BoardDialogId::kBeforeTryMore: ShowFlyMessage("TryMore", BoardDialogId::kTryMore); break;
        case BoardDialogId::kQuiet: break;
        case BoardDialogId::kLevelComplete: OnLevelCompleteDialogResult(); break;
        case BoardDialogId::kTryMore:
            CloseShadow();
            stateTicks = 0;
            boardState = kStateStageEnd;
            break;
        case BoardDialogId::kGameMenu: {
            // The flags are read here, before the KillDialog at the end removes the window.
            const bool toMain = mHost->ReadDialogFlag(dialogId, "toMainMenu");
            const bool toList = mHost->ReadDialogFlag(dialogId, "toLevelList");
            UpdateButtons();
            mHost->SetDefaultCursor();
            openDialogs = std::max(0, openDialogs - 1);
            CurrentLayout()->StartFade(0);
            CloseShadow();
            if (toMain || toList) {
                mHost->StopMusic();
                mHost->SwitchScreen(toMain ? ScreenSwitch::kBoardToMain : ScreenSwitch::kBoardToSimple);
            } else if (result == 5 && IsLevelRunning()) {
                // A level that has ended goes on to its tally or its lose window instead.
                RestartLevel();
            }
            break;
        }
        case BoardDialogId::kNoMoves:
            // The "DontShow" box is stored in the record, so later no-move states skip the window.
            if (record != nullptr) record->dontShowNoMoves = mHost->ReadDialogFlag(dialogId, "DontShow");
            openDialogs = std::max(0, openDialogs - 1);
            break;
        case BoardDialogId::kPause: SetPaused(false); break;
        case BoardDialogId::kScoreTable:
            CloseShadow();
            stateTicks = 0;
            boardState = kStateIdle;
            mHost->StopMusic();
            mHost->SwitchScreen(ScreenSwitch::kBoardToMain);
            break;
        case BoardDialogId::kLose:
            // Result 2 postpones the current game and then replays, just like result 1, so
            // StartLevel picks up whatever game the profile now names as current.
            if (result == 2) profiles->PostponeCurrentGame();
            if (result == 1 || result == 2) {
                CurrentLayout()->StartFade(2);
                RestartLevel();
            } else if (result == 3) {
                profiles->Save();
                mHost->StopMusic();
                mHost->SwitchScreen(ScreenSwitch::kBoardToMain);
            }
            CloseShadow();
            break;
        case BoardDialogId::kHelp: openDialogs = std::max(0, openDialogs - 1); break;
        case BoardDialogId::kLevelName:
            stateTicks = 0;
            // The appear effect reports its end through OnAppear2Finished, which starts play.
            boardState = kStateAppear;
            appearEffect = std::make_unique<BoardAppearEffect2>(CurrentLayout(), this);
            // A pause opened meanwhile keeps its shadow until it closes.
            if (openDialogs == 0) CloseShadow();
            break;
        case BoardDialogId::kGameOver: {
            const Profile_t* profile = profiles->GetCurrentProfile();
            const int place =
                    mHost->InsertHighScore(profile != nullptr ? profile->name : std::string(),
                                           record != nullptr ? record->totalScore : 0, stageNumber, levelNumber);
            CloseShadow();
            stateTicks = 0;
            // A score with no place (-1) goes straight to the main menu. A placed score opens the
            // table, and closing it (kScoreTable) also leads to the main menu.
            if (place == -1) {
                boardState = kStateIdle;
                mHost->StopMusic();
                mHost->SwitchScreen(ScreenSwitch::kBoardToMain);
            } else {
                BoardDialogRequest request;
                request.kind = BoardDialog::HighScores;
                request.position = place;
                mHost->OpenDialog(request, this);
            }
            break;
        }
        default: mHost->CloseTip(false); break;
    }
    mHost->KillDialog(dialogId);
    mHost->SetFocus(this);
}

// In free play, the board returns to the level list. In adventure mode, gameOutcome 0 ends the
// stage (map after 100 ticks), 1 deals the next level, and any other value records the high score
// and switches to the game-over screen.
void BoardWidjet_t::OnLevelCompleteDialogResult() {
    ProfileManager_t* profiles = ProfileManager_t::Instance();
    Progress_t* record = Progress();
    mHost->FadeOutSoundEffects();
    stateTicks = 0;
    tallyStarted = false;
    if (!mHost->IsAdventureMode()) {
        // The window is killed before the screen switch; DialogButtonDepress kills the same id
        // again afterwards.
        mHost->KillDialog(BoardDialogId::kLevelComplete);
        mHost->StopMusic();
        mHost->SwitchScreen(ScreenSwitch::kBoardToSimple);
        return;
    }
    if (gameOutcome == 0) {
        boardState = kStateStageEnd;
        CloseShadow();
        PlaySound("StageComplete");
    } else if (gameOutcome == 1) {
        boardState = kStateNextLevel;
        CloseShadow();
        if (StartLevel(true)) ShowLevelName();
    } else {
        // The stage order is reset before the score is inserted and the profile saved, so the
        // saved profile starts over.
        profiles->ResetStageOrder();
        const Profile_t* profile = profiles->GetCurrentProfile();
        const int place = mHost->InsertHighScore(profile != nullptr ? profile->name : std::string(),
                                                 record != nullptr ? record->totalScore : 0, stageNumber, levelNumber);
        profiles->Save();
        CloseShadow();
        stateTicks = 0;
        mHost->TellGameOverPlace(place != -1);
        mHost->StopMusic();
        mHost->SwitchScreen(ScreenSwitch::kBoardToGameOver);
        boardState = kStateGameEnd;
    }
}

}  // namespace Velm
