// The game's "Not saved" box, which gives the system's reason for a failed save (a path, the
// system's words) in the game's own fonts. Those draw code page 1252, and the reason comes as
// the system's bytes: a path with letters beyond ASCII shows the letters the code page holds,
// and a visible '?' for each it lacks and for each byte that is no UTF-8.

#include <gtest/gtest.h>

#include <string>

#include "game/shell/HighScoreTable.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/SaveReport.h"
#include "game/shell/TextTable.h"
#include "game/shell/screens/GameApp.h"
#include "game/shell/ui/MessageDialog.h"
#include "game/shell/ui/UiDescription.h"
#include "platform/DebugOutput.h"
#include "tests/game/shell/screens/GameAppTestSupport.h"
#include "tests/game/shell/screens/MenuTestFiles.h"
#include "widgets/ButtonWidget.h"

namespace {

using Velm::GameApp;

TEST(SaveNoticeTextTest, TheReasonShowsThePathInTheGamesOwnLetters) {
    gameapptest::ContentFolderScope content;
    menutest::WriteText(content.Dir() / "termins.txt",
                        "[Texts]\nNotSaved=Not saved\nPlayersNotSaved=The players could not be saved.\n");
    menutest::WriteText(content.Dir() / "ui/messagebox.txt",
                        "[Main]\nID=0\nModal=1\nPosition=512,384,400,300\nBeginX=512\nBeginY=384\nEndX=512\n"
                        "EndY=384\nSpeed=10000\n[Caption]\nType=Link\nPosition=10,10,300,30\n"
                        "[Message]\nType=Link\nPosition=10,50,300,100\n[Ok]\nType=Button\nID=1\n"
                        "Position=10,200,100,30\n");
    // No player list or score table of an earlier test: the saves at the end write nothing.
    ProfileManager_t::Destroy();
    HighScoreTable_t::Destroy();
    plat::CapturedDebugOutput log;
    gameapptest::CallLog calls;
    gameapptest::TestGameApp app(&calls);
    app.BuildTitleScreen();
    ASSERT_TRUE(app.BuildScreens());

    // A data folder "data-J(o with two dots)rg-" and four Cyrillic letters in UTF-8, and a file
    // name with a Latin-1 byte.
    app.OnSaveResult(SaveReport_t::kPlayers, false,
                     "cannot write '/home/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/d\xE9mo.dat': "
                     "No space left on device");
    app.UpdateFrames();
    auto* box = dynamic_cast<Velm::MessageDialog*>(app.GetDialog(GameApp::kSaveFailedDialogId));
    ASSERT_NE(box, nullptr);
    auto* message = dynamic_cast<Velm::ButtonWidget*>(box->GetDescription()->FindWidget("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->mLabel, "The players could not be saved.\nCannot write '/home/data-J\xF6rg-" +
                                       std::string(4, '?') + "/d?mo.dat': No space left on device");
    // The run's end says it on stderr as the system would show it, the byte that is no UTF-8 as
    // U+FFFD; the log keeps the system's bytes as they came.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.SaveAtExit());
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(
            told.find(
                    "The last save of the players failed: cannot write '/home/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD"
                    "\xD0\xB0/d\xEF\xBF\xBDmo.dat'"),
            std::string::npos)
            << told;
    EXPECT_NE(log.Text().find("/home/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/d\xE9mo.dat"), std::string::npos)
            << log.Text();
}

}  // namespace
