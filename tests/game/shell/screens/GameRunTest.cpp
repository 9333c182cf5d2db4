// Whole runs of the game on the content the build generates: the real screens from the logos
// through the title to the main menu, closed by a script, with the players and the score
// table saved; and the program itself ending with a message and exit code 1 when its content
// is missing, its debug lines in its log.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "game/shell/ProfileManager.h"
#include "game/shell/screens/ProgramEntry.h"
#include "game/shell/ui/MessageDialog.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/DebugOutput.h"
#include "platform/Settings.h"
#include "platform/WindowMessages.h"
#include "resources/base/Paths.h"
#include "tests/game/shell/screens/GameAppTestSupport.h"
#include "widgets/WidgetManager.h"

namespace {

using Velm::GameApp;
using Velm::GameScreenId;

const std::string kContent = VELM_BUILD_CONTENT;

bool HaveContent() { return std::filesystem::exists(kContent + "/properties/resources.xml"); }

// A fresh settings and data home for one run.
class UserFolders {
public:
    UserFolders() {
        setenv("XDG_CONFIG_HOME", (mDir / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (mDir / "data").c_str(), 1);
    }
    std::string DataFolder() const { return mDir / "data/Ossmire/Tilvoria"; }
    std::string SettingsFolder() const { return mDir / "config/velm"; }
    std::string Path(const std::string& relative) const { return mDir / relative; }

private:
    velmtest::TempDir mDir;
};

// What a watched run does on the title screen, while the loading thread works.
enum class OnTitle {
    Nothing,
    // The window loses and regains the focus on every update.
    ToggleFocus,
    // The window's close button, before the loading thread starts its work.
    Close,
};

// What a watched run does once the main menu is up, before it closes.
enum class OnMainMenu {
    Nothing,
    // A player joins, then the run makes the saves of an end from outside (a message box whose
    // display went away, or an end signal while it was open).
    EndFromOutside,
};

// The real game, watched update by update; it closes itself once the main menu is up.
class WatchedGame : public GameApp {
public:
    explicit WatchedGame(OnTitle onTitle = OnTitle::Nothing, OnMainMenu onMainMenu = OnMainMenu::Nothing)
            : mOnTitle(onTitle), mOnMainMenu(onMainMenu) {
        mOnlyAllowOneCopyToRun = false;  // other tests may run a game at the same time
        mStartMs = plat::NowMs();
    }
    void UpdateFrames() override {
        Velm::WidgetManager* manager = GetWidgetManager();
        auto shown = [manager](Velm::Widget* widget) {
            return widget != nullptr && manager->HasWidget(widget) && widget->mVisible;
        };
        GameApp::UpdateFrames();
        if (shown(GetLogosScreen())) {
            Stage("logos");
            // A click ends the splashes early (after their fade-out and gap).
            if (!mLogosClicked) {
                mLogosClicked = true;
                GetLogosScreen()->MouseDown(100, 100, 1);
            }
        }
        if (shown(GetTitleScreen())) {
            Stage("title");
            if (mOnTitle == OnTitle::ToggleFocus) {
                WindowProc(GetMainWindow(), plat::WM_ACTIVATEAPP, 0, 0);
                WindowProc(GetMainWindow(), plat::WM_ACTIVATEAPP, 1, 0);
            } else if (mOnTitle == OnTitle::Close) {
                Close();
            }
        }
        // A box that tells of a failed save is read and closed with its Ok, as a player would.
        auto* saveBox = dynamic_cast<Velm::FlyWidget_t*>(GetDialog(kSaveFailedDialogId));
        if (saveBox != nullptr && saveBox->flyState == Velm::FlyWidget_t::kResting) {
            ++saveBoxesTold;
            saveBox->ButtonDepress(Velm::MessageDialog::kConfirmed);
        }
        if (shown(GetScreen(GameScreenId::MainMenu)) && saveBox == nullptr) {
            Stage("main menu");
            if (mOnMainMenu == OnMainMenu::EndFromOutside && endFromOutsideCode < 0) {
                ProfileManager_t::Instance()->AddProfile(std::make_unique<Profile_t>("Ann", 0.5f, 0.4f));
                endFromOutsideCode = SaveAtEndFromOutside();
                // What is on disk when the end's saves are done (the process would end here).
                ProfileManager_t players;
                players.Load(Velm::GetAppDataFolder() + "users.dat");
                playerSavedAtEnd = players.HasProfile("Ann");
            }
            Close();
        }
        // A run that never gets there is a failure, not a hang: two minutes.
        if (plat::NowMs() - mStartMs > 120000 && !IsShutdown()) {
            Stage("timed out");
            Shutdown();
        }
    }
    // The loading thread waits for a close on the title screen when the run asks for one, until
    // the main loop has acted on it (the window's close goes through the deferred queue).
    void LoadingThreadProc() override {
        if (mOnTitle == OnTitle::Close) {
            // Two minutes at most bound a hang; the loop looks every millisecond.
            for (int ms = 0; ms < 120000 && !(mCloseSent.load() && IsShutdown()); ++ms) plat::SleepMs(1);
        }
        GameApp::LoadingThreadProc();
    }
    // The title's bar when loading has ended, just before the title leaves: the tasks done
    // against the total it was given.
    void LoadingThreadCompleted() override {
        const int total = mNumLoadingThreadTasks.load();
        if (total > 0 && GetTitleScreen() != nullptr && GetTitleScreen()->mVisible)
            titleProgressAtEnd = static_cast<double>(mCompletedLoadingThreadTasks.load()) / total;
        GameApp::LoadingThreadCompleted();
    }
    void Stage(const std::string& name) {
        if (stages.empty() || stages.back() != name) stages.push_back(name);
    }

    std::vector<std::string> stages;
    double titleProgressAtEnd = 0.0;
    int saveBoxesTold = 0;
    int endFromOutsideCode = -1;
    bool playerSavedAtEnd = false;

private:
    // The window's close button, as the window would report it, once.
    void Close() {
        if (mCloseSent.load()) return;
        mCloseSent = true;
        WindowProc(GetMainWindow(), plat::WM_CLOSE, 0, 0);
    }

    OnTitle mOnTitle;
    OnMainMenu mOnMainMenu;
    uint64_t mStartMs = 0;
    std::atomic<bool> mCloseSent{false};
    bool mLogosClicked = false;
};

// What a watched run ended with.
struct RunResult {
    int exitCode = -1;
    std::vector<std::string> stages;
    double titleProgressAtEnd = 0.0;
    bool loadingFailed = true;
    bool screensBuilt = false;
    int saveBoxesTold = 0;
    int endFromOutsideCode = -1;
    bool playerSavedAtEnd = false;
};

// Runs the game on the generated content in the test's user folders.
// Runs the program through the shell, windowed, on the given content folder, its output into
// `out`; `prefix` goes before the program (an environment or a time limit). The exit code.
int RunProgram(const std::string& prefix, const std::string& content, const std::string& out, std::string* output) {
    const std::string command =
            prefix + "'" + VELM_TILES_PROGRAM + "' -windowed '-changedir=" + content + "' > '" + out + "' 2>&1";
    const int code = plat::RunChildProcess("/bin/sh", {"-c", command}, "");
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    *output = text.str();
    return code;
}

RunResult RunWatchedGame(OnTitle onTitle, OnMainMenu onMainMenu = OnMainMenu::Nothing,
                         const std::string& options = "") {
    const std::string previous = plat::CurrentDirectory();
    GameApp::SetContentFolder(kContent + "/");
    RunResult result;
    // The settings of this run's user folders (the process-wide store keeps the folder of the
    // first test that used it).
    plat::Settings settings(plat::Settings::DefaultPath());
    {
        WatchedGame game(onTitle, onMainMenu);
        game.SetSettingsStore(&settings);
        result.exitCode = Velm::RunGameApp(game, "\"tiles\"" + options);
        result.stages = game.stages;
        result.titleProgressAtEnd = game.titleProgressAtEnd;
        result.loadingFailed = game.IsLoadingFailed();
        result.screensBuilt = game.AreScreensBuilt();
        result.saveBoxesTold = game.saveBoxesTold;
        result.endFromOutsideCode = game.endFromOutsideCode;
        result.playerSavedAtEnd = game.playerSavedAtEnd;
    }
    GameApp::SetContentFolder("");
    plat::SetCurrentFolder(previous);
    return result;
}

TEST(GameRunTest, LogosTitleAndMainMenuThenACleanCloseSavesThePlayerFiles) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    UserFolders folders;
    const RunResult run = RunWatchedGame(OnTitle::Nothing);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.loadingFailed);
    const std::vector<std::string> expected = {"logos", "title", "main menu"};
    EXPECT_EQ(run.stages, expected);
    EXPECT_DOUBLE_EQ(run.titleProgressAtEnd, 1.0);
    EXPECT_TRUE(std::filesystem::exists(folders.DataFolder() + "/users.dat"));
    EXPECT_TRUE(std::filesystem::exists(folders.DataFolder() + "/scoretable.dat"));
}

// The window losing and regaining the focus while the title screen shows and the loading
// thread builds the screens: the application looks for a board to pause only among screens
// that are done (the thread-sanitizer build checks it), and the run goes on to the menu.
TEST(GameRunTest, FocusChangesOnTheTitleScreenWhileLoadingLeaveTheLoadAlone) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    UserFolders folders;
    const RunResult run = RunWatchedGame(OnTitle::ToggleFocus);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.stages, (std::vector<std::string>{"logos", "title", "main menu"}));
}

// A quit asked for on the title screen stops the load and ends the program normally (code 0,
// not the code of content that could not be loaded), and the players are still saved.
TEST(GameRunTest, QuittingOnTheTitleScreenEndsWithCodeZero) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    UserFolders folders;
    const RunResult run = RunWatchedGame(OnTitle::Close);
    EXPECT_FALSE(run.screensBuilt);
    EXPECT_FALSE(run.loadingFailed);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(folders.DataFolder() + "/users.dat"));
}

// A recorded run writes its demo, when the game has gone, under the name the README gives:
// "velmapp.dmo" in the data folder, or the next numbered one.
TEST(GameRunTest, ARecordedRunWritesTheDemoTheReadmeNames) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    struct Case {
        const char* options;
        const char* demo;
    };
    const Case kCases[] = {{" -record", "velmapp.dmo"}, {" -recnum=2", "velmapp1.dmo"}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.options);
        UserFolders folders;
        const RunResult run = RunWatchedGame(OnTitle::Nothing, OnMainMenu::Nothing, c.options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.stages, (std::vector<std::string>{"logos", "title", "main menu"}));
        std::vector<std::string> demos;
        for (const auto& entry : std::filesystem::directory_iterator(folders.DataFolder())) {
            if (entry.path().extension() == ".dmo") demos.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(demos, std::vector<std::string>{c.demo});
    }
}

// A message box ended from outside ends the run at once, with code 3, but only after the run's
// last saves: the player who joined since the start is on disk.
TEST(GameRunTest, AnEndFromOutsideMakesTheRunsLastSaves) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    UserFolders folders;
    const RunResult run = RunWatchedGame(OnTitle::Nothing, OnMainMenu::EndFromOutside);
    EXPECT_EQ(run.endFromOutsideCode, 3);
    EXPECT_TRUE(run.playerSavedAtEnd);
}

// A run whose saves fail (a regular file where the data or the settings folder must be, which
// stops root too) ends with the save-failure code and names what it lost in its log. The
// settings fail from the start, so the player is told once the screens are up, once however
// many writes fail; the players and the score table are saved only at the end, where no box
// can show.
TEST(GameRunTest, ARunWhoseLastSaveFailedEndsWithTheSaveFailureCode) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    struct Case {
        const char* blocked;  // below the user folders
        bool player;          // a player is there already: no name is asked for
        int boxes;
        const char* logged;
    };
    const Case kCases[] = {
            {"data/Ossmire", false, 0, "The last save of the players failed: "},
            {"config/velm", true, 1, "The last save of the settings failed: "},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.blocked);
        UserFolders folders;
        if (c.player) {
            ProfileManager_t players;
            players.Load(folders.DataFolder() + "/users.dat");
            ASSERT_TRUE(players.AddProfile(std::make_unique<Profile_t>("Ann", 0.5f, 0.4f)));
            ASSERT_TRUE(players.Save());
        }
        std::filesystem::create_directories(std::filesystem::path(folders.Path(c.blocked)).parent_path());
        std::ofstream(folders.Path(c.blocked)) << "not a folder";
        plat::CapturedDebugOutput log;
        const RunResult run = RunWatchedGame(OnTitle::Nothing);
        EXPECT_EQ(run.exitCode, Velm::kSaveFailedExitCode);
        EXPECT_EQ(run.stages, (std::vector<std::string>{"logos", "title", "main menu"}));
        EXPECT_EQ(run.saveBoxesTold, c.boxes);
        EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        EXPECT_NE(log.Text().find(std::string("/") + c.blocked + "/"), std::string::npos) << log.Text();
    }
}

// Saves cut short by the end of an earlier run leave temporary files in the data and the
// settings folders; the start removes those of processes that are gone and keeps those of a
// live one and every other file.
TEST(GameRunTest, TheStartRemovesTheTemporaryFilesOfGoneRuns) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    UserFolders folders;
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string live = std::to_string(getpid());
    struct Entry {
        std::string path;
        bool kept;
    };
    const Entry kEntries[] = {
            {folders.DataFolder() + "/users.dat.tmp" + gone + "_0", false},
            {folders.DataFolder() + "/Road.dat.tmp" + gone + "_4", false},
            {folders.DataFolder() + "/scoretable.dat.tmp" + live + "_1", true},
            {folders.DataFolder() + "/notes.tmp", true},
            {folders.SettingsFolder() + "/registry.txt.tmp" + gone + "_2", false},
            {folders.SettingsFolder() + "/registry.txt.tmp" + live + "_0", true},
    };
    for (const Entry& e : kEntries) {
        std::filesystem::create_directories(std::filesystem::path(e.path).parent_path());
        std::ofstream(e.path) << "left";
    }
    const RunResult run = RunWatchedGame(OnTitle::Nothing);
    EXPECT_EQ(run.exitCode, 0);
    for (const Entry& e : kEntries) EXPECT_EQ(std::filesystem::exists(e.path), e.kept) << e.path;
}

// Without a display to show the window on (none named, or an X server that is not there),
// the program does not run on unseen: it says why and ends with code 1.
TEST(GameRunTest, WithoutADisplayTheProgramSaysWhyAndEnds) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    struct Case {
        const char* display;  // the environment's part
        const char* reason;
    };
    const Case kCases[] = {
            {"-u DISPLAY", "no display (DISPLAY is not set)"},
            {"DISPLAY=:4711", "cannot open the X display \":4711\""},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.display);
        velmtest::TempDir work;
        UserFolders folders;
        std::string text;
        // A program that runs on unseen is stopped after two minutes (exit code 124).
        const int code =
                RunProgram(std::string("exec timeout 120 env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY ") + c.display + " ",
                           kContent, work / "out.txt", &text);
        EXPECT_EQ(code, 1) << text;
        EXPECT_NE(text.find(std::string("The game's window could not be opened: video: ") + c.reason),
                  std::string::npos)
                << text;
    }
}

TEST(GameRunTest, TheProgramEndsWithCodeOneAndNamesTheMissingManifest) {
    velmtest::TempDir empty;
    UserFolders folders;
    std::string text;
    const int code = RunProgram("", empty.Path(), empty / "out.txt", &text);
    EXPECT_EQ(code, 1);
    EXPECT_NE(text.find("properties\\resources.xml"), std::string::npos) << text;
    // The display's debug lines went to the log, not to the terminal.
    EXPECT_EQ(text.find("Application requests"), std::string::npos) << text;
    std::ifstream log(folders.DataFolder() + "/" + Velm::kLogFileName);
    std::stringstream logText;
    logText << log.rdbuf();
    EXPECT_NE(logText.str().find("Application requests"), std::string::npos) << logText.str();
}

}  // namespace

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shell script of a second start beside a first copy of the program. Arguments: work folder,
// program, content folder, the first copy's log. The first runs headless until its log shows
// that the game is loaded (two minutes at most); a second start runs beside it as it runs, one
// whose data home is a symbolic link to the first one's, and another once the first is stopped
// (SIGSTOP, as a debugger or a stuck crash report leaves it). A second start that runs on
// instead of leaving is stopped after five minutes. Writes "<run>.txt" and "<run>.code" for the
// runs "answered", "linked" and "stopped", the log as it was before each of them
// ("before-<run>.log") and after it ("after-<run>.log"), and "first-gone" when the first copy
// ended on its own.
const char* const kSecondStartScript =
        "work=$1; tiles=$2; content=$3; log=$4; "
        "\"$tiles\" -windowed \"-changedir=$content\" >\"$work/first.txt\" 2>&1 & first=$!; "
        "for i in $(seq 1200); do grep -q 'Resource Loading Time' \"$log\" 2>/dev/null && break; "
        "kill -0 $first 2>/dev/null || break; sleep 0.1; done; "
        "second() { cp \"$log\" \"$work/before-$1.log\"; "
        "timeout 300 \"$tiles\" -windowed \"-changedir=$content\" >\"$work/$1.txt\" 2>&1; "
        "echo $? >\"$work/$1.code\"; cp \"$log\" \"$work/after-$1.log\"; }; "
        "second answered; "
        "ln -s \"$XDG_DATA_HOME\" \"$work/linked-data\"; XDG_DATA_HOME=$work/linked-data second linked; "
        "kill -0 $first 2>/dev/null || touch \"$work/first-gone\"; "
        "kill -STOP $first; second stopped; kill -CONT $first; "
        "kill -KILL $first; { wait $first; } 2>/dev/null; exit 0";

}  // namespace

// One copy per data folder. A second start beside a first copy that answers leaves with code 0
// (the first comes to the front), also when it names the data folder through a symbolic link;
// beside a first copy that is stopped it says that the game is already running and ends with
// code 1. None empties or writes the first copy's log.
TEST(GameRunTest, ASecondStartBesideARunningOrStoppedFirstLeavesItsLogAlone) {
    if (!HaveContent()) GTEST_SKIP() << "no generated content in " << kContent;
    velmtest::TempDir work;
    UserFolders folders;
    const std::string log = folders.DataFolder() + "/" + Velm::kLogFileName;
    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", kSecondStartScript, "second-start", work.Path(), VELM_TILES_PROGRAM, kContent, log}, "");
    ASSERT_EQ(code, 0);
    ASSERT_FALSE(std::filesystem::exists(work / "first-gone")) << ReadText(work / "first.txt");
    const std::string loaded = ReadText(work / "before-answered.log");
    ASSERT_NE(loaded.find("Resource Loading Time"), std::string::npos) << loaded << ReadText(work / "first.txt");

    for (const char* run : {"answered", "linked"}) {
        SCOPED_TRACE(run);
        const std::string text = ReadText(work / (std::string(run) + ".txt"));
        EXPECT_EQ(ReadText(work / (std::string(run) + ".code")), "0\n") << text;
        EXPECT_EQ(text.find("already running"), std::string::npos) << text;
        // It left without loading a game of its own beside the first.
        EXPECT_EQ(text.find("Resource Loading Time"), std::string::npos) << text;
    }

    const std::string stopped = ReadText(work / "stopped.txt");
    EXPECT_EQ(ReadText(work / "stopped.code"), "1\n") << stopped;
    EXPECT_NE(stopped.find("The game is already running, but it does not answer"), std::string::npos) << stopped;

    for (const char* run : {"answered", "linked", "stopped"}) {
        SCOPED_TRACE(run);
        const std::string before = ReadText(work / (std::string("before-") + run + ".log"));
        const std::string after = ReadText(work / (std::string("after-") + run + ".log"));
        // The running copy may have logged more meanwhile; nothing was emptied or overwritten.
        EXPECT_EQ(after.compare(0, before.size(), before), 0) << after;
        EXPECT_EQ(after.find('\0'), std::string::npos);
    }
    EXPECT_EQ(ReadText(work / "after-stopped.log"), ReadText(work / "before-stopped.log"));
}
