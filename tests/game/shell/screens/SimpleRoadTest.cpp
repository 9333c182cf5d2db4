// The main road of the simple game, headless on the generated content: logos, title, main
// menu, a new player, simple game, the level list, the first level's slot, play, the level
// name, every pair cleared by clicks, level complete with the time bonus in the total, back to
// the list showing the best score and time, back to the menu, exit. To keep the run short the
// first level is played on the two-tile layout.
//
// The player's actions are made on the widgets themselves (a click is the widget's own click
// operation, a tile click the board's mouse operations at the tile's centre); the application
// runs its real loop in between.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board/screen/BoardWidjet.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/screens/GameMenuWidjet.h"
#include "game/shell/screens/LevelCompleteWidget.h"
#include "game/shell/screens/MainScreen.h"
#include "game/shell/screens/SimpleWidget.h"
#include "game/shell/ui/MessageDialog.h"
#include "game/shell/ui/UiDescription.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"
#include "platform/SyntheticInput.h"
#include "platform/Window.h"
#include "platform/WindowMessages.h"
#include "resources/base/Paths.h"
#include "tests/game/shell/screens/RoadTestSupport.h"
#include "widgets/ButtonWidget.h"

#ifndef VELM_CONTENT_DIR
#define VELM_CONTENT_DIR ""
#endif

namespace {

using Velm::GameApp;
using Velm::GameScreenId;

// Starts the application and runs it through the logos, the title and the loading, which leave
// for the main menu by themselves; null when it does not get there.
Velm::MainScreen* RunToTheMainMenu(roadtest::RoadApp& app) {
    app.Init();
    if (app.IsShutdown() || !app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }, 60000)) return nullptr;
    return dynamic_cast<Velm::MainScreen*>(app.GetScreen(GameScreenId::MainMenu));
}

// Plays the list's first level and waits until its board can be played: the level name has
// come and gone (conditions that hold once reached: a busy machine may run many updates in one
// step of the loop). Null when it does not get there.
Velm::BoardWidjet_t* PlayTheFirstLevel(roadtest::RoadApp& app, Velm::SimpleWidget_t& list) {
    list.CheckboxChecked(1, true);
    list.ButtonDepress(Velm::SimpleWidget_t::kPlay);
    if (!app.RunUntil([&] { return app.Shown(GameScreenId::Board); })) return nullptr;
    auto* board = dynamic_cast<Velm::BoardWidjet_t*>(app.GetScreen(GameScreenId::Board));
    if (board == nullptr || !app.RunUntil([&] {
            return board->boardState == Velm::BoardWidjet_t::kStatePlaying &&
                   app.GetDialog(Velm::BoardDialogId::kLevelName) == nullptr;
        }))
        return nullptr;
    return board;
}

// The first run's road to a board: the new player "Road" joins, Free Play, the list's first
// level. Null when it does not get there.
Velm::BoardWidjet_t* JoinAndPlayTheFirstLevel(roadtest::RoadApp& app, Velm::MainScreen& menu) {
    if (!roadtest::EnterName(app, "Road") || !app.RunUntil([&] {
            return ProfileManager_t::Instance()->GetProfileCount() == 1 &&
                   app.GetDialog(Velm::MainScreen::kNameDialogId) == nullptr;
        }))
        return nullptr;
    menu.ButtonDepress(Velm::MainScreen::kSimpleGame);
    if (!app.RunUntil([&] { return app.Shown(GameScreenId::SimpleList); })) return nullptr;
    auto* list = dynamic_cast<Velm::SimpleWidget_t*>(app.GetScreen(GameScreenId::SimpleList));
    return list != nullptr ? PlayTheFirstLevel(app, *list) : nullptr;
}

// A key of the keyboard as the system gives it to the game's window, down or up.
bool PutKey(roadtest::RoadApp& app, SDL_Keycode key, bool down) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(app.GetMainWindow()->NativeHandle()));
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    return SDL_PushEvent(&event) == 1;
}

std::string LabelOf(Velm::UiDescription_t* ui, const char* name) {
    auto* label = dynamic_cast<Velm::ButtonWidget*>(ui->FindWidget(name));
    return label != nullptr ? label->mLabel : std::string("<missing>");
}

TEST(SimpleRoad, FirstLevelFromTheMenuAndBack) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/simpleui.txt", "ui/levelcomplete.txt", "ui/board.txt", "ui/levelname.txt",
                                        "stages/stagessimple.txt", "termins.txt", "particles/levelcomplete.ini",
                                        "layouts/pair.lay"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    const roadtest::RoadHome home(content);
    roadtest::RoadApp app;
    auto* menu = RunToTheMainMenu(app);
    ASSERT_NE(menu, nullptr);
    StageCatalogue_t* stages = app.GetSimpleStages();
    ASSERT_GT(stages->GetStageCount(), 0);
    ASSERT_FALSE(stages->stages[0]->games0.empty());
    stages->stages[0]->games0[0]->layout = "pair.lay";

    // The first run: the menu asks for the new player's name by itself.
    ASSERT_TRUE(roadtest::EnterName(app, "Road"));
    ASSERT_TRUE(app.RunUntil([&] {
        return ProfileManager_t::Instance()->GetProfileCount() == 1 &&
               app.GetDialog(Velm::MainScreen::kNameDialogId) == nullptr;
    }));
    ASSERT_EQ(ProfileManager_t::Instance()->GetProfile(0)->name, "Road");

    // Simple game: a new game goes straight to the level list.
    menu->ButtonDepress(Velm::MainScreen::kSimpleGame);
    // The level list, on page 0 with the first slot chosen and two levels open.
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::SimpleList); }));
    auto* list = dynamic_cast<Velm::SimpleWidget_t*>(app.GetScreen(GameScreenId::SimpleList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetPage(), 0);
    EXPECT_EQ(list->GetSlots()[0].state, Velm::SimpleLevelList::SlotState::Open);
    EXPECT_EQ(list->GetSlots()[1].state, Velm::SimpleLevelList::SlotState::Open);
    EXPECT_NE(list->GetThumbnail(0), nullptr);
    EXPECT_EQ(LabelOf(list->GetDescription(), "ScoreLbl"), TextTable_t::Instance()->Lookup("NotPlayed"));

    // The board: the level name comes and goes, then the tiles are playable.
    auto* board = PlayTheFirstLevel(app, *list);
    ASSERT_NE(board, nullptr);
    // Every pair by two clicks; the board checks for a cleared layout once its effects end.
    ASSERT_TRUE(roadtest::PlayToTheEnd(app, *board));

    // Level complete: the bonus is in the total at once; the four values show in turn.
    Velm::LevelCompleteWidget_t* done = roadtest::LevelComplete(app);
    ASSERT_NE(done, nullptr);
    const int bonus = done->GetTimeBonus();
    EXPECT_GT(bonus, 0);
    // A new player's total: the level's score (added when the board was cleared) and the bonus.
    const int total = done->GetLevelScore() + bonus;
    EXPECT_EQ(ProfileManager_t::Instance()->GetCurrentProgress()->totalScore, total);
    ASSERT_TRUE(roadtest::CloseLevelComplete(app));

    // Back to the list, which shows the level's best score and time.
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::SimpleList); }));
    const LevelRecord_t* record = ProfileManager_t::Instance()->FindLevelRecord(0);
    ASSERT_NE(record, nullptr);
    EXPECT_GT(record->bestScore, 0);
    EXPECT_EQ(LabelOf(list->GetDescription(), "ScoreLbl"), Velm::SimpleLevelList::BestScoreText(record->bestScore));
    EXPECT_TRUE(list->GetDescription()->FindWidget("TimeLbl")->mVisible);
    EXPECT_EQ(LabelOf(list->GetDescription(), "TimeLbl"), Velm::SimpleLevelList::BestTimeText(record->bestTime));
    EXPECT_EQ(ProfileManager_t::Instance()->GetCurrentProgress()->totalScore, total);

    // Back to the menu, and out.
    list->ButtonDepress(Velm::SimpleWidget_t::kBack);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }));
    // Exit asks first and waits for the answer; Enter, already queued, confirms it.
    ASSERT_NE(app.GetMainWindow(), nullptr);
    ASSERT_TRUE(plat::SynthesizeKey(*app.GetMainWindow(), plat::VK_RETURN, true, false, false));
    ASSERT_TRUE(plat::SynthesizeKey(*app.GetMainWindow(), plat::VK_RETURN, false, false, false));
    menu->ButtonDepress(Velm::MainScreen::kExit);
    EXPECT_TRUE(app.IsShutdown());
}

// The clock of a level played: it stands still under the game's "Not saved" box and under its
// general message box (which waits for its answer in a loop of its own) for as long as the box
// stays, and runs on after its Ok. Every new deal shows its own clock from the deal on, never
// the clock of the board left: the game menu's "Play again", and the level left for the main
// menu, then "Continue" from the menu's question (the screen entered again).
TEST(SimpleRoad, ALevelsClockStandsUnderABoxAndStartsAfreshWithTheDealAfterContinue) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/simpleui.txt", "ui/board.txt", "ui/levelname.txt", "ui/gamemenuui.txt",
                                        "ui/quitgamesimple.txt", "ui/selectgame.txt", "ui/messagebox.txt",
                                        "stages/stagessimple.txt", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    const roadtest::RoadHome home(content);
    roadtest::RoadApp app;
    auto* menu = RunToTheMainMenu(app);
    ASSERT_NE(menu, nullptr);
    auto* board = JoinAndPlayTheFirstLevel(app, *menu);
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return board->timeValue > 1800; }));

    // A save fails: the box comes, and the clock waits for its Ok.
    app.OnSaveResult(SaveReport_t::kPlayers, false, "disk full");
    auto saveBox = [&app]() { return dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId)); };
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() != nullptr; }));
    const int clock = board->timeValue;
    const int updates = app.GetUpdateCount();
    ASSERT_TRUE(app.RunUntil([&] { return app.GetUpdateCount() >= updates + 500; }));
    EXPECT_EQ(board->timeValue, clock);
    Velm::MessageDialog* box = saveBox();
    ASSERT_TRUE(app.RunUntil([&] { return box->flyState == Velm::FlyWidget_t::kResting; }));
    EXPECT_EQ(board->timeValue, clock);
    box->ButtonDepress(Velm::MessageDialog::kConfirmed);
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() == nullptr && board->timeValue > clock; }));

    // The general message box: it runs the loop itself until it is answered, which it is once
    // it has stood 500 updates and rests (or, should it never rest, after a minute, which fails).
    int boxClock = -1;
    int boxUpdates = 0;
    bool clockMoved = false;
    bool boxAnswered = false;
    const auto boxLimit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    app.beforeEachStep = [&] {
        auto* general = dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kMessageBoxDialogId));
        if (general == nullptr || general->mResult != Velm::Dialog::kNoResult) return;
        if (boxClock < 0) {
            boxClock = board->timeValue;
            boxUpdates = app.GetUpdateCount();
        }
        clockMoved = clockMoved || board->timeValue != boxClock;
        if (std::chrono::steady_clock::now() > boxLimit) {
            general->mResult = Velm::MessageDialog::kCancelled;
        } else if (app.GetUpdateCount() >= boxUpdates + 500 && general->flyState == Velm::FlyWidget_t::kResting &&
                   !boxAnswered) {
            boxAnswered = true;
            general->ButtonDepress(Velm::MessageDialog::kConfirmed);
        }
    };
    EXPECT_TRUE(app.ShowMessageBox(GameApp::kScoresRepairedBox))
            << "the message box was not answered: it did not rest within a minute";
    app.beforeEachStep = nullptr;
    ASSERT_GE(boxClock, 0) << "the message box did not come";
    EXPECT_FALSE(clockMoved) << "the clock ran under the message box";
    ASSERT_TRUE(app.RunUntil([&] { return board->timeValue > boxClock; })) << "the clock did not run on after the box";

    // Play again from the game menu: from the deal on (the level name comes), the label never
    // shows the clock of the board left.
    const auto openGameMenu = [&]() -> Velm::GameMenuWidjet_t* {
        board->KeyUp(27);
        auto* gameMenu = dynamic_cast<Velm::GameMenuWidjet_t*>(app.GetDialog(Velm::BoardDialogId::kGameMenu));
        if (gameMenu == nullptr || !app.RunUntil([&] { return gameMenu->flyState == Velm::FlyWidget_t::kResting; }))
            return nullptr;
        return gameMenu;
    };
    ASSERT_TRUE(app.RunUntil([&] { return board->timeValue > 1800; }));
    auto* gameMenu = openGameMenu();
    ASSERT_NE(gameMenu, nullptr);
    const std::string playedLabel = board->timeLbl->mLabel;
    bool dealt = false;
    bool playedClockShown = false;
    app.afterEachUpdate = [&] {
        dealt = dealt || board->boardState != Velm::BoardWidjet_t::kStatePlaying;
        playedClockShown = playedClockShown || (dealt && board->timeLbl->mLabel == playedLabel);
    };
    gameMenu->ButtonDepress(Velm::GameMenuWidjet_t::kReplay);
    ASSERT_TRUE(app.RunUntil([&] {
        return dealt && board->boardState == Velm::BoardWidjet_t::kStatePlaying &&
               app.GetDialog(Velm::BoardDialogId::kLevelName) == nullptr;
    }));
    app.afterEachUpdate = nullptr;
    EXPECT_FALSE(playedClockShown) << "the new deal showed the clock of the board played, " << playedLabel;

    // Esc, Quit, back to the main menu.
    ASSERT_TRUE(app.RunUntil([&] { return board->timeValue > 1800; }));
    gameMenu = openGameMenu();
    ASSERT_NE(gameMenu, nullptr);
    gameMenu->ButtonDepress(Velm::GameMenuWidjet_t::kQuit);
    auto* quit = dynamic_cast<Velm::FlyWidget_t*>(app.GetDialog(Velm::GameMenuWidjet_t::kQuitDialogId));
    ASSERT_NE(quit, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return quit->flyState == Velm::FlyWidget_t::kResting; }));
    quit->ButtonDepress(2);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }));
    const int left = board->timeValue;
    const std::string leftLabel = board->timeLbl->mLabel;
    ASSERT_GT(left, 1800);

    // Free play again: the question, and Continue. Whenever the board is on the screen (from
    // the update that shows it again), its label never shows the clock of the board left.
    menu->ButtonDepress(Velm::MainScreen::kSimpleGame);
    auto* choice = dynamic_cast<Velm::FlyWidget_t*>(app.GetDialog(Velm::MainScreen::kSelectGameDialogId));
    ASSERT_NE(choice, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return choice->flyState == Velm::FlyWidget_t::kResting; }));
    bool shownAgain = false;
    bool oldClockShown = false;
    app.afterEachUpdate = [&] {
        shownAgain = shownAgain || board->mVisible;
        oldClockShown = oldClockShown || (board->mVisible && board->timeLbl->mLabel == leftLabel);
    };
    choice->ButtonDepress(1);
    ASSERT_TRUE(app.RunUntil([&] {
        return app.Shown(GameScreenId::Board) && board->boardState == Velm::BoardWidjet_t::kStatePlaying &&
               app.GetDialog(Velm::BoardDialogId::kLevelName) == nullptr;
    }));
    app.afterEachUpdate = nullptr;
    EXPECT_TRUE(shownAgain);
    EXPECT_FALSE(oldClockShown) << "the board entered again showed the clock of the board left, " << leftLabel;
    EXPECT_LT(board->timeValue, left);
}

// The game's own "Not saved" box that comes as a level starts (the player's file cannot be
// written: a folder stands where it goes) takes the keys from the board under it, whose screen
// takes them as it starts: Space does not pause the board, Esc does not open its menu (the box
// has no Cancel, and Esc does nothing on such a box), and Return or keypad Enter answers it as
// its Ok does: it goes, and the board goes on to play with its clock running. The keys are the
// board's again once the box has gone. A failed save is told once a run: a run for each key.
TEST(SimpleRoad, TheNotSavedBoxAtALevelsStartTakesTheKeysFromTheBoard) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content,
                              {"ui/simpleui.txt", "ui/board.txt", "ui/levelname.txt", "ui/gamemenuui.txt",
                               "ui/pausedialog.txt", "ui/messagebox.txt", "stages/stagessimple.txt", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    struct Answer {
        const char* key;
        SDL_Keycode code;
    };
    const Answer kAnswers[] = {{"Return", SDLK_RETURN}, {"keypad Enter", SDLK_KP_ENTER}};
    for (const Answer& answer : kAnswers) {
        SCOPED_TRACE(answer.key);
        const roadtest::RoadHome home(content);
        roadtest::RoadApp app;
        auto* menu = RunToTheMainMenu(app);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(roadtest::EnterName(app, "Road"));
        ASSERT_TRUE(app.RunUntil([&] {
            return ProfileManager_t::Instance()->GetProfileCount() == 1 &&
                   app.GetDialog(Velm::MainScreen::kNameDialogId) == nullptr;
        }));
        menu->ButtonDepress(Velm::MainScreen::kSimpleGame);
        ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::SimpleList); }));
        auto* list = dynamic_cast<Velm::SimpleWidget_t*>(app.GetScreen(GameScreenId::SimpleList));
        auto* board = dynamic_cast<Velm::BoardWidjet_t*>(app.GetScreen(GameScreenId::Board));
        ASSERT_TRUE(list != nullptr && board != nullptr);
        const std::string playerFile = Velm::GetAppDataFolder() + "/Road.dat";
        std::error_code error;
        ASSERT_TRUE(std::filesystem::remove(playerFile, error)) << error.message();
        ASSERT_TRUE(std::filesystem::create_directory(playerFile, error)) << error.message();
        auto saveBox = [&app]() {
            return dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId));
        };

        list->CheckboxChecked(1, true);
        list->ButtonDepress(Velm::SimpleWidget_t::kPlay);
        // The board's screen is shown and has been given the keys as it started; the box stands
        // over it.
        ASSERT_TRUE(app.RunUntil([&] {
            return app.Shown(GameScreenId::Board) && saveBox() != nullptr &&
                   saveBox()->flyState == Velm::FlyWidget_t::kResting;
        }));
        Velm::MessageDialog* box = saveBox();
        ASSERT_EQ(board->boardState, Velm::BoardWidjet_t::kStateEntered);

        ASSERT_TRUE(roadtest::PressKey(app, plat::VK_SPACE));
        EXPECT_EQ(app.GetDialog(Velm::BoardDialogId::kPause), nullptr) << "Space paused the board under the box";
        EXPECT_EQ(board->openDialogs, 0);
        ASSERT_TRUE(roadtest::PressKey(app, plat::VK_ESCAPE));
        EXPECT_EQ(app.GetDialog(Velm::BoardDialogId::kGameMenu), nullptr) << "Esc opened the menu under the box";
        EXPECT_EQ(saveBox(), box) << "Esc answered a box without Cancel";
        EXPECT_EQ(box->mResult, Velm::Dialog::kNoResult);

        ASSERT_TRUE(
                roadtest::PressKey(app, plat::VK_RETURN, [&](bool down) { return PutKey(app, answer.code, down); }));
        EXPECT_EQ(box->mResult, Velm::MessageDialog::kEnterResult);
        ASSERT_TRUE(app.RunUntil([&] { return saveBox() == nullptr; })) << "the box did not go";
        ASSERT_TRUE(app.RunUntil([&] {
            return board->boardState == Velm::BoardWidjet_t::kStatePlaying && board->timeValue > 100 &&
                   app.GetDialog(Velm::BoardDialogId::kLevelName) == nullptr;
        })) << "the board did not go on to play with its clock";

        // The keys are the board's again: Esc opens its menu.
        ASSERT_TRUE(roadtest::PressKey(app, plat::VK_ESCAPE));
        EXPECT_NE(app.GetDialog(Velm::BoardDialogId::kGameMenu), nullptr)
                << "Esc did not reach the board after the box";
        ASSERT_TRUE(std::filesystem::remove(playerFile, error)) << error.message();
    }
}

// The same road with the data folder taken away while a level is played (a regular file where
// the folder must be, which stops the writes of root too): the win's save fails, the game's own
// box says at once what could not be saved and why, once however many saves fail, play goes
// on after its Ok, the files of the last good save stay whole, and the run's end reports it.
TEST(SimpleRoad, ALevelWonWhileTheDataFolderCannotBeWrittenIsToldOnceAndPlayGoesOn) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/simpleui.txt", "ui/levelcomplete.txt", "ui/board.txt", "ui/levelname.txt",
                                        "ui/messagebox.txt", "stages/stagessimple.txt", "termins.txt",
                                        "particles/levelcomplete.ini", "layouts/pair.lay"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    const roadtest::RoadHome home(content);
    roadtest::RoadApp app;
    auto* menu = RunToTheMainMenu(app);
    ASSERT_NE(menu, nullptr);
    app.GetSimpleStages()->stages[0]->games0[0]->layout = "pair.lay";
    auto* board = JoinAndPlayTheFirstLevel(app, *menu);
    ASSERT_NE(board, nullptr);

    // The data folder goes; what it held is kept aside, as the last good save left it.
    std::string folder = Velm::GetAppDataFolder();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    const std::string aside = folder + ".kept";
    std::vector<uint8_t> users;
    std::vector<uint8_t> player;
    ASSERT_TRUE(plat::ReadFile(folder + "/users.dat", users));
    ASSERT_TRUE(plat::ReadFile(folder + "/Road.dat", player));
    ASSERT_TRUE(plat::RenameFile(folder, aside));
    ASSERT_TRUE(plat::WriteFileAtomic(folder, "not a folder", 12));
    plat::CapturedDebugOutput log;

    auto saveBox = [&app]() { return dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId)); };
    Velm::Layout_t* layout = board->CurrentLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_TRUE(app.RunUntil([&] {
        if (saveBox() != nullptr) return true;
        if (board->boardState == Velm::BoardWidjet_t::kStatePlaying) roadtest::ClickFirstPair(*board, *layout);
        return false;
    })) << "no box told that the win was not saved";
    Velm::MessageDialog* box = saveBox();
    EXPECT_EQ(LabelOf(box->GetDescription(), "Caption"), TextTable_t::Instance()->Lookup("NotSaved"));
    const std::string told = LabelOf(box->GetDescription(), "Message");
    EXPECT_EQ(told.rfind(TextTable_t::Instance()->Lookup("PlayersNotSaved"), 0), 0u) << told;
    EXPECT_NE(told.find("\nCannot create a temporary file for '" + folder + "/users.dat'"), std::string::npos) << told;
    EXPECT_NE(told.find(std::strerror(ENOTDIR)), std::string::npos) << told;
    ASSERT_TRUE(app.RunUntil([&] { return box->flyState == Velm::FlyWidget_t::kResting; }));
    box->ButtonDepress(Velm::MessageDialog::kConfirmed);
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() == nullptr; }));

    // Play goes on to the level's end and back to the list; the saves on the way fail as well,
    // and are not told again.
    bool toldAgain = false;
    ASSERT_TRUE(roadtest::PlayToTheEnd(app, *board, [&] { toldAgain = toldAgain || saveBox() != nullptr; }));
    ASSERT_TRUE(roadtest::CloseLevelComplete(app));
    ASSERT_TRUE(app.RunUntil([&] {
        toldAgain = toldAgain || saveBox() != nullptr;
        return app.Shown(GameScreenId::SimpleList);
    }));
    EXPECT_FALSE(toldAgain);
    EXPECT_NE(ProfileManager_t::Instance()->FindLevelRecord(0), nullptr);

    // The run's end: its last save failed too, and it says so.
    app.Shutdown();
    EXPECT_FALSE(app.SaveAtExit());
    EXPECT_TRUE(app.GetSaveReport().LastFailed(SaveReport_t::kPlayers));
    const std::string text = log.Text();
    const size_t first = text.find("Could not save the players: ");
    EXPECT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("Could not save the players: ", first + 1), std::string::npos) << text;
    EXPECT_NE(text.find("The last save of the players failed: "), std::string::npos) << text;

    // The files of the last good save are whole, with no temporary file beside them.
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(plat::ReadFile(aside + "/users.dat", bytes));
    EXPECT_EQ(bytes, users);
    EXPECT_TRUE(plat::ReadFile(aside + "/Road.dat", bytes));
    EXPECT_EQ(bytes, player);
    std::vector<plat::DirEntry> entries;
    ASSERT_TRUE(plat::ListDirectory(aside, entries));
    for (const plat::DirEntry& entry : entries) EXPECT_EQ(entry.name.find(".tmp"), std::string::npos) << entry.name;
}

}  // namespace
