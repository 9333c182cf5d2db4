// A scripted headless run of the adventure on the generated content: a new adventure, the
// comic skipped once and watched once, the map, every level of both stages played to its end
// (back to the map between the stages, its current marker moved on), one level lost to the
// clock and replayed, the hint tip shown once, and after the last level the closing story and
// the score table with the new entry highlighted.
//
// The player's actions are made on the widgets themselves; the application runs its real loop
// in between. To keep the run short each stage is cut to its first two levels, both played on
// the two-tile layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/board/GlobalLayouts.h"
#include "game/board/screen/BoardWidjet.h"
#include "game/shell/HighScoreTable.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/screens/ComixWidget.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/screens/GameOverWidget.h"
#include "game/shell/screens/HelpWidget.h"
#include "game/shell/screens/HighScoresDialog.h"
#include "game/shell/screens/MainScreen.h"
#include "game/shell/screens/MapWidget.h"
#include "game/shell/screens/TipWidget.h"
#include "game/shell/ui/FlyWidget.h"
#include "game/shell/ui/MessageDialog.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "platform/WindowMessages.h"
#include "resources/base/Paths.h"
#include "tests/game/shell/screens/RoadTestSupport.h"
#include "tests/platform/SweepStride.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/WidgetManager.h"

#ifndef VELM_CONTENT_DIR
#define VELM_CONTENT_DIR ""
#endif

namespace {

using Velm::BoardWidjet_t;
using Velm::GameApp;
using Velm::GameScreenId;

using AdventureApp = roadtest::RoadApp;

// The help page of a level's mode comes up the first time the mode is played and holds the
// clock: centred at the size of its picture, one page with Close and no page buttons. The
// player closes it.
void CloseHelpPage(AdventureApp& app) {
    auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(HelpWidget_t::kDialogId));
    if (help == nullptr) return;
    ASSERT_NE(Velm::IMAGE_HELP_BACK, nullptr);
    EXPECT_EQ(help->mWidth, Velm::IMAGE_HELP_BACK->GetWidth());
    EXPECT_EQ(help->mHeight, Velm::IMAGE_HELP_BACK->GetHeight());
    EXPECT_EQ(help->mX, (app.GetWidth() - help->mWidth) / 2);
    EXPECT_EQ(help->mY, (app.GetHeight() - help->mHeight) / 2);
    EXPECT_TRUE(help->closeButton != nullptr && help->closeButton->mVisible);
    EXPECT_TRUE(help->nextButton != nullptr && !help->nextButton->mVisible);
    help->ButtonDepress(2);
}

// Waits for play to start.
bool WaitForPlay(AdventureApp& app, Velm::BoardWidjet_t& board) {
    return app.RunUntil([&] {
        CloseHelpPage(app);
        return board.boardState == Velm::BoardWidjet_t::kStatePlaying &&
               app.GetDialog(HelpWidget_t::kDialogId) == nullptr;
    });
}

TEST(AdventureRoad, FromTheComicOverBothStagesToTheScoreTable) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/map.txt", "ui/comix.txt", "ui/gameover.txt", "ui/highscores.txt",
                                        "ui/board.txt", "ui/levelname.txt", "ui/levelcomplete.txt", "ui/losegameui.txt",
                                        "stages/stages.txt", "data/gameover.txt", "layouts/pair.lay", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    roadtest::RoadHome home(content);

    AdventureApp app;
    app.Init();
    ASSERT_FALSE(app.IsShutdown());
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }, 60000));
    auto* menu = dynamic_cast<Velm::MainScreen*>(app.GetScreen(GameScreenId::MainMenu));
    auto* comic = dynamic_cast<Velm::ComixWidget*>(app.GetScreen(GameScreenId::Comix));
    auto* map = dynamic_cast<Velm::MapWidget_t*>(app.GetScreen(GameScreenId::Map));
    auto* board = dynamic_cast<Velm::BoardWidjet_t*>(app.GetScreen(GameScreenId::Board));
    auto* gameOver = dynamic_cast<Velm::GameOverWidget*>(app.GetScreen(GameScreenId::GameOver));
    auto* scores = dynamic_cast<Velm::HighScoresDialog*>(app.GetScreen(GameScreenId::HighScores));
    ASSERT_TRUE(menu != nullptr && comic != nullptr && map != nullptr && board != nullptr && gameOver != nullptr &&
                scores != nullptr);
    StageCatalogue_t* stages = app.GetAdventureStages();
    ASSERT_EQ(stages->GetStageCount(), 2);
    for (const auto& stage : stages->stages) {
        stage->games0.resize(2);
        for (const auto& level : stage->games0) level->layout = "pair.lay";
    }
    HighScoreTable_t::Instance()->SetDefaults();

    // A new adventure without a player: the name first, then the comic, skipped.
    menu->ButtonDepress(Velm::MainScreen::kAdventureGame);
    ASSERT_TRUE(roadtest::EnterName(app, "Road"));
    // (Game time runs fast: on a busy machine the comic may have played to its end before a
    // step of the loop shows it without its ice cover.)
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Comix) || app.Shown(GameScreenId::Map); }));
    if (app.Shown(GameScreenId::Comix)) comic->ButtonDepress(Velm::ComixWidget::kSkipButton);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Map); }, 1000));
    ASSERT_EQ(map->GetMarkers().size(), 2u);
    EXPECT_EQ(map->GetMarkers()[0].state, Velm::MapWidget_t::kCurrent);
    const int firstRingX = map->GetRingX();

    // Back to the menu and a new adventure again: this time the comic is watched to its end.
    map->ButtonDepress(1);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }));
    menu->ButtonDepress(Velm::MainScreen::kAdventureGame);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Comix); }));
    ASSERT_TRUE(app.RunUntil([&] { return comic->GetStep() == Velm::ComixWidget::kZooming; }, 2000));
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Map); }, 2000));

    // Stage one: its first level is lost to the clock and replayed, then all three are won.
    map->ButtonDepress(2);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Board); }));
    ASSERT_TRUE(WaitForPlay(app, *board));
    board->timeValue = 1;
    ASSERT_TRUE(app.RunUntil([&] { return app.GetDialog(Velm::BoardDialogId::kLose) != nullptr; }, 1000));
    auto* lose = dynamic_cast<Velm::FlyWidget_t*>(app.GetDialog(Velm::BoardDialogId::kLose));
    ASSERT_NE(lose, nullptr);
    ASSERT_TRUE(app.RunUntil([&] { return lose->flyState == Velm::FlyWidget_t::kResting; }));
    lose->ButtonDepress(1);  // replay
    ASSERT_TRUE(app.RunUntil([&] { return app.GetDialog(Velm::BoardDialogId::kLose) == nullptr; }));
    ASSERT_TRUE(WaitForPlay(app, *board));
    EXPECT_GT(board->timeValue, 100);
    Progress_t* progress = ProfileManager_t::Instance()->GetCurrentProgress();
    EXPECT_FALSE(progress->tipSeen[23]);
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE("stage 1, level " + std::to_string(level + 1));
        ASSERT_TRUE(roadtest::PlayToTheEnd(app, *board, [&] { CloseHelpPage(app); }));
        // The hint tip came up at the first pair; the end of the level closed it as seen.
        EXPECT_TRUE(progress->tipSeen[23]);
        EXPECT_EQ(app.GetDialog(Velm::TipWidget::kDialogId), nullptr);
        ASSERT_TRUE(roadtest::CloseLevelComplete(app));
    }
    // Back on the map, the current marker is the second stage's first level.
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Map); }, 2000));
    EXPECT_EQ(ProfileManager_t::Instance()->GetCurrentProgress()->stage, 1);
    EXPECT_EQ(map->GetMarkers()[0].state, Velm::MapWidget_t::kCurrent);
    EXPECT_NE(map->GetRingX(), firstRingX);

    // Stage two, the last: after its last level the closing story, then the score table.
    map->ButtonDepress(2);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Board); }));
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE("stage 2, level " + std::to_string(level + 1));
        ASSERT_TRUE(roadtest::PlayToTheEnd(app, *board, [&] { CloseHelpPage(app); }));
        ASSERT_TRUE(roadtest::CloseLevelComplete(app));
    }
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::GameOver); }, 2000));
    EXPECT_EQ(gameOver->GetStory().GetPageCount(), 1);
    EXPECT_EQ(scores->mShowArgument, 1);
    ASSERT_TRUE(app.RunUntil(
            [&] {
                gameOver->MouseDown(500, 300, 1);
                return app.screenToShow == scores;
            },
            50));
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::HighScores); }));
    const HighScoreEntry_t* first = HighScoreTable_t::Instance()->GetEntry(scores->GetHighlight());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "Road");
    EXPECT_EQ(first->score, ProfileManager_t::Instance()->GetCurrentProgress()->totalScore);

    // Back goes to the main menu, and out.
    scores->ButtonDepress(Velm::HighScoresDialog::kBack);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }));
    app.Shutdown();
    app.RunUntil([&] { return app.IsShutdown(); }, 100);
    EXPECT_TRUE(app.IsShutdown());
}

// What the countdown tests start from: a new player's map of the adventure, and the full
// time of its first level, a countdown level.
struct CountdownRoad {
    explicit CountdownRoad(const std::string& content) : home(content) {}
    // Starts the game, enters a new player's name for the adventure and skips its comic.
    void OpenTheMapOfANewPlayer();

    roadtest::RoadHome home;
    AdventureApp app;
    Velm::MapWidget_t* map = nullptr;
    Velm::BoardWidjet_t* board = nullptr;
    int minutes = 0;
    std::string fullTime;  // as the time label shows it
};

void CountdownRoad::OpenTheMapOfANewPlayer() {
    app.Init();
    ASSERT_FALSE(app.IsShutdown());
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::MainMenu); }, 60000));
    auto* menu = dynamic_cast<Velm::MainScreen*>(app.GetScreen(GameScreenId::MainMenu));
    auto* comic = dynamic_cast<Velm::ComixWidget*>(app.GetScreen(GameScreenId::Comix));
    map = dynamic_cast<Velm::MapWidget_t*>(app.GetScreen(GameScreenId::Map));
    board = dynamic_cast<Velm::BoardWidjet_t*>(app.GetScreen(GameScreenId::Board));
    ASSERT_TRUE(menu != nullptr && comic != nullptr && map != nullptr && board != nullptr);
    ASSERT_NE(board->timeLbl, nullptr);
    StageCatalogue_t* stages = app.GetAdventureStages();
    ASSERT_GT(stages->GetStageCount(), 0);
    ASSERT_FALSE(stages->stages[0]->games0.empty());
    minutes = stages->stages[0]->games0[0]->time;
    ASSERT_GT(minutes, 0);
    fullTime = std::to_string(minutes) + " : 00";

    menu->ButtonDepress(Velm::MainScreen::kAdventureGame);
    ASSERT_TRUE(roadtest::EnterName(app, "Road"));
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Comix) || app.Shown(GameScreenId::Map); }));
    if (app.Shown(GameScreenId::Comix)) comic->ButtonDepress(Velm::ComixWidget::kSkipButton);
    ASSERT_TRUE(app.RunUntil([&] { return app.Shown(GameScreenId::Map); }, 1000));
}

// A countdown level shows its full time from the deal on: on the intro before the level name,
// under the "Not saved" box that stands over the intro (the clock has not started), and under
// the level name. Play then counts down from that time.
TEST(AdventureRoad, ACountdownLevelShowsItsFullTimeBeforeItsClockStarts) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/map.txt", "ui/comix.txt", "ui/board.txt", "ui/levelname.txt",
                                        "ui/messagebox.txt", "stages/stages.txt", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    CountdownRoad road(content);
    ASSERT_NO_FATAL_FAILURE(road.OpenTheMapOfANewPlayer());
    AdventureApp& app = road.app;
    Velm::BoardWidjet_t* board = road.board;

    // Every label the board shows from the update it comes on until its level name has gone.
    // At that first update a save fails, as the deal's own save may: its box comes at the next
    // update and stands over the intro, before the clock has started.
    std::vector<std::string> shown;
    bool saveFailed = false;
    app.afterEachUpdate = [&] {
        const int state = board->boardState;
        if (!board->mVisible ||
            (state != Velm::BoardWidjet_t::kStateEntered && state != Velm::BoardWidjet_t::kStateLevelName))
            return;
        if (shown.empty() || shown.back() != board->timeLbl->mLabel) shown.push_back(board->timeLbl->mLabel);
        if (!saveFailed) {
            saveFailed = true;
            app.OnSaveResult(SaveReport_t::kPlayers, false, "disk full");
        }
    };
    road.map->ButtonDepress(2);
    auto saveBox = [&app]() { return dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId)); };
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() != nullptr; }));
    Velm::MessageDialog* box = saveBox();
    ASSERT_TRUE(app.RunUntil([&] { return box->flyState == Velm::FlyWidget_t::kResting; }));
    EXPECT_EQ(board->boardState, Velm::BoardWidjet_t::kStateEntered);
    EXPECT_EQ(board->timeLbl->mLabel, road.fullTime) << "under the box";
    box->ButtonDepress(Velm::MessageDialog::kConfirmed);
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() == nullptr; }));

    ASSERT_TRUE(app.RunUntil([&] {
        CloseHelpPage(app);
        return board->boardState == Velm::BoardWidjet_t::kStatePlaying &&
               app.GetDialog(HelpWidget_t::kDialogId) == nullptr;
    }));
    app.afterEachUpdate = nullptr;
    EXPECT_EQ(shown, std::vector<std::string>{road.fullTime}) << "the labels of the intro and the level name";
    EXPECT_LE(board->timeValue, road.minutes * 6000 + 50);
    EXPECT_GT(board->timeValue, (road.minutes - 1) * 6000);
}

// The game's own "Not saved" box as an adventure level starts (the player's file cannot be
// written: a folder stands where it goes) takes the keys from the board under it, whose screen
// takes them as it starts: Space does not pause the board, Esc does not open its menu, and
// Return answers the box; the level then goes on to play, its clock counting down.
TEST(AdventureRoad, TheNotSavedBoxAtALevelsStartTakesTheKeysFromTheBoard) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content,
                              {"ui/map.txt", "ui/comix.txt", "ui/board.txt", "ui/levelname.txt", "ui/messagebox.txt",
                               "ui/gamemenuui.txt", "ui/pausedialog.txt", "stages/stages.txt", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    CountdownRoad road(content);
    ASSERT_NO_FATAL_FAILURE(road.OpenTheMapOfANewPlayer());
    AdventureApp& app = road.app;
    Velm::BoardWidjet_t* board = road.board;
    const std::string playerFile = Velm::GetAppDataFolder() + "/Road.dat";
    std::error_code error;
    ASSERT_TRUE(std::filesystem::remove(playerFile, error)) << error.message();
    ASSERT_TRUE(std::filesystem::create_directory(playerFile, error)) << error.message();
    auto saveBox = [&app]() { return dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId)); };

    road.map->ButtonDepress(2);
    ASSERT_TRUE(app.RunUntil([&] {
        return app.Shown(GameScreenId::Board) && saveBox() != nullptr &&
               saveBox()->flyState == Velm::FlyWidget_t::kResting;
    }));
    Velm::MessageDialog* box = saveBox();
    ASSERT_TRUE(roadtest::PressKey(app, plat::VK_SPACE));
    EXPECT_EQ(app.GetDialog(Velm::BoardDialogId::kPause), nullptr) << "Space paused the board under the box";
    ASSERT_TRUE(roadtest::PressKey(app, plat::VK_ESCAPE));
    EXPECT_EQ(app.GetDialog(Velm::BoardDialogId::kGameMenu), nullptr) << "Esc opened the menu under the box";
    EXPECT_EQ(saveBox(), box);
    EXPECT_EQ(board->boardState, Velm::BoardWidjet_t::kStateEntered);

    ASSERT_TRUE(roadtest::PressKey(app, plat::VK_RETURN));
    ASSERT_TRUE(app.RunUntil([&] { return saveBox() == nullptr; })) << "Return did not answer the box";
    const int fullClock = road.minutes * 6000;
    ASSERT_TRUE(app.RunUntil([&] {
        CloseHelpPage(app);
        return board->boardState == Velm::BoardWidjet_t::kStatePlaying && board->timeValue < fullClock - 100;
    })) << "the level did not go on with its clock";
    ASSERT_TRUE(std::filesystem::remove(playerFile, error)) << error.message();
}

// The time label as drawn: the pixels of its box in the whole screen drawn now, as the next
// frame would show it.
std::vector<uint32_t> DrawnLabel(AdventureApp& app, Velm::Widget& label) {
    Velm::WidgetManager* manager = app.GetWidgetManager();
    manager->MarkAllDirty();
    manager->DrawScreen();
    auto* screen = dynamic_cast<Velm::MemoryImage*>(manager->mImage);
    std::vector<uint32_t> box;
    if (screen == nullptr) return box;
    const uint32_t* bits = screen->GetBits();
    const Velm::Point at = label.GetAbsPos();
    for (int y = std::max(at.y, 0); y < std::min(at.y + label.mHeight, screen->GetHeight()); ++y)
        for (int x = std::max(at.x, 0); x < std::min(at.x + label.mWidth, screen->GetWidth()); ++x)
            box.push_back(bits[static_cast<size_t>(y) * screen->GetWidth() + x] & 0xFFFFFF);
    return box;
}

// While the tiles of a countdown level appear, its clock has not started: every frame from the
// intro until play starts draws the time label as it is drawn holding the level's full time.
TEST(AdventureRoad, ACountdownLevelsClockLabelHoldsItsFullTimeWhileTheTilesAppear) {
    const std::string content = VELM_CONTENT_DIR;
    if (!roadtest::ContentHas(content, {"ui/map.txt", "ui/comix.txt", "ui/board.txt", "ui/levelname.txt",
                                        "stages/stages.txt", "termins.txt"})) {
        GTEST_SKIP() << "content in '" << content << "' is not complete";
    }
    CountdownRoad road(content);
    ASSERT_NO_FATAL_FAILURE(road.OpenTheMapOfANewPlayer());
    AdventureApp& app = road.app;
    Velm::BoardWidjet_t* board = road.board;

    // After every update while the tiles appear (every tenth under a sanitizer), and every tenth
    // before (the intro and the level name, the screen shown and its cover gone): the label's box
    // drawn as it is, and drawn with the full time in the label, must be the same pixels. In the
    // first frame of each board state the box drawn with an empty label shows that the label is
    // seen there.
    int frames = 0, appearing = 0, updates = 0, appearUpdates = 0;
    std::vector<int> states, unseen;
    std::vector<std::string> wrong;
    app.afterEachUpdate = [&] {
        const int state = board->boardState;
        if (!app.Shown(GameScreenId::Board) ||
            (state != BoardWidjet_t::kStateEntered && state != BoardWidjet_t::kStateLevelName &&
             state != BoardWidjet_t::kStateAppear))
            return;
        const bool first = std::find(states.begin(), states.end(), state) == states.end();
        if (state != BoardWidjet_t::kStateAppear && !first && ++updates % 10 != 0) return;
        if (state == BoardWidjet_t::kStateAppear && !first && ++appearUpdates % velmtest::kSweepStride != 0) return;
        ++frames;
        appearing += state == BoardWidjet_t::kStateAppear ? 1 : 0;
        Velm::HyperlinkWidget& label = *board->timeLbl;
        const std::string text = label.mLabel;
        const std::vector<uint32_t> drawn = DrawnLabel(app, label);
        label.mLabel = road.fullTime;
        const std::vector<uint32_t> full = DrawnLabel(app, label);
        if (first) {
            states.push_back(state);
            label.mLabel = "";
            if (DrawnLabel(app, label) == full) unseen.push_back(state);
        }
        label.mLabel = text;
        if (drawn != full && wrong.size() < 5)
            wrong.push_back("frame " + std::to_string(frames) + " (board state " + std::to_string(state) + ")");
    };
    road.map->ButtonDepress(2);
    ASSERT_TRUE(app.RunUntil([&] {
        CloseHelpPage(app);
        return board->boardState == BoardWidjet_t::kStatePlaying && app.GetDialog(HelpWidget_t::kDialogId) == nullptr;
    }));
    app.afterEachUpdate = nullptr;
    EXPECT_GT(appearing * velmtest::kSweepStride, 10) << "the tiles' appearing was not seen";
    EXPECT_EQ(states.size(), 3u) << "the intro, the level name and the tiles' appearing were not all seen";
    EXPECT_TRUE(unseen.empty()) << "the label's box does not show the time in board states "
                                << ::testing::PrintToString(unseen);
    EXPECT_TRUE(wrong.empty()) << "the label is not drawn at the level's full time (" << road.fullTime
                               << ") before the clock starts, at " << ::testing::PrintToString(wrong);
}

}  // namespace
