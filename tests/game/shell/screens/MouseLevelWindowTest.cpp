// A new player finishes a level with the mouse, in the program's window on a virtual X server,
// driven by xdotool as a person would play: the name typed into the first-run dialog, Free
// Play, Play on the level list, both tiles of the board clicked, OK on the level-complete
// window, Back to the menu, Exit confirmed with Enter. The program must end by itself with
// exit code 0, and the player's file must hold the level's best score. The X server keeps its
// screen in a file (Xvfb -fbdir), copied while the Exit question stands: the question's words
// must show inside the message box.
//
// The program runs from a folder of its own whose content is the generated content with one
// change: the first free-play level is played on the two-tile layout, so the tiles' places are
// known whatever the deal. The click places are frame pixels of the content's screens. Each
// step waits for what shows that the program is ready for it (a pixel of the screen, a file),
// however long the machine takes; a bound only ends a hang.
// Skips itself where Xvfb or xdotool is not installed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/shell/ProfileManager.h"
#include "platform/ChildProcess.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using velmtest::ReadFile;

// A place on a screen of the road, in the window, and the colour it shows then.
struct Probe {
    int x, y;
    const char* colour;  // rrggbb
};

// A click of the road: the pointer is put on the place, and the click is made once the probe
// (a pixel of the control, beside the pointer) shows the control answering the pointer: the
// screen is shown, no cover or dialog is over it, and it takes the click. `atRest` are pixels
// of a dialog's frame at its resting place, for a control on a dialog that flies in.
struct Click {
    const char* what;
    int x, y;
    Probe answering;
    std::vector<Probe> atRest;
};

// The frame of the level-complete window and of the Exit question, at rest (left and top
// edges).
const std::vector<Probe> kLevelCompleteAtRest = {{257, 380, "c1994e"}, {510, 179, "f6d77e"}};
const std::vector<Probe> kQuestionAtRest = {{267, 380, "c1994e"}, {510, 214, "f6d77e"}};

// The road, in the order it is played. The two tiles of the pair layout lie side by side in
// the middle of the board; a tile under the pointer gets a golden outline.
const Click kRoad[] = {
        {"Free Play on the main menu", 510, 322, {480, 314, "50a993"}, {}},
        {"Play on the level list", 843, 713, {813, 713, "245ea9"}, {}},
        {"the first tile", 478, 430, {454, 430, "f4a81f"}, {}},
        {"the second tile", 527, 430, {552, 420, "e29c1c"}, {}},
        {"OK on the level-complete window", 510, 527, {480, 527, "245ea9"}, kLevelCompleteAtRest},
        {"Back on the level list", 179, 713, {149, 713, "245ea9"}, {}},
        {"Exit on the main menu", 510, 585, {480, 585, "983434"}, {}},
};

// The name dialog's field, blank, at rest (its ends): the dialog has the keyboard.
const Probe kNameField[] = {{360, 356, "fff8e8"}, {660, 356, "fff8e8"}};

// The message box of the Exit question, in the window: 500 x 350 around the centre of the
// 1024 x 768 frame, its body (the question) in 40,90,420,150 of the box.
constexpr int kBoxLeft = (1024 - 500) / 2;
constexpr int kBoxTop = (768 - 350) / 2;
const velmtest::Box kQuestionBody{kBoxLeft + 40, kBoxTop + 90, kBoxLeft + 40 + 420, kBoxTop + 90 + 150};

// `shows` calls for probes in the window, joined by &&.
std::string Shows(const std::vector<Probe>& probes) {
    std::string all;
    for (const Probe& probe : probes) {
        all += std::string(all.empty() ? "" : " && ") + "shows $((wx + " + std::to_string(probe.x) + ")) $((wy + " +
               std::to_string(probe.y) + ")) " + probe.colour;
    }
    return all;
}

// The shell script: the program's folder, the X server, the program, then the road. Leaves in
// the work folder "tiles.log", "exit" (the program's exit code, or "killed" when it did not
// end by itself), "geometry" (the window's place, as xdotool's shell lines) and
// "question.xwd" (the screen while the Exit question stands). Arguments: work folder,
// program, content folder. Exit codes as XvfbShellFunctions() gives them.
std::string RunScript() {
    std::ostringstream s;
    s << "work=$1; tiles=$2; content=$3; bin=\"$work/bin\"; " << velmtest::XvfbShellFunctions()
      << "mkdir -p \"$work/config\" \"$work/data\" \"$bin/content\"; "
         // The program finds its content next to itself.
         "ln \"$tiles\" \"$bin/tiles\" 2>/dev/null || cp \"$tiles\" \"$bin/tiles\"; "
         "for e in \"$content\"/*; do ln -s \"$e\" \"$bin/content/\"; done; "
         "rm \"$bin/content/stages\"; cp -r \"$content/stages\" \"$bin/content/stages\"; "
         "sed -i '0,/^Layout=/s/^Layout=[^\\r]*/Layout=pair.lay/' \"$bin/content/stages/simple1.txt\"; "
         "startx 1280x1024; "
         "env -u SDL_VIDEODRIVER -u VELM_NONINTERACTIVE SDL_AUDIODRIVER=dummy XDG_CONFIG_HOME=\"$work/config\" "
         "XDG_DATA_HOME=\"$work/data\" \"$bin/tiles\" -windowed >\"$work/tiles.log\" 2>&1 & game=$!; "
         "need 90 \"the program's window\" mapped; "
         "xdotool getwindowgeometry --shell $id >\"$work/geometry\"; eval \"$(cat \"$work/geometry\")\"; wx=$X; wy=$Y; "
         // The content loads before the name dialog shows.
         "named() { "
      << Shows({std::begin(kNameField), std::end(kNameField)})
      << "; }; need 90 'the name dialog' named; "
         "xdotool type --delay 60 Mouse; xdotool key Return; "
         "player() { find \"$work/data\" -name Mouse.dat | grep -q .; }; need 90 \"the player's file\" player; ";
    for (const Click& click : kRoad) {
        s << "ready() { pointed $((wx + " << click.x << ")) $((wy + " << click.y << ")) $((wx + " << click.answering.x
          << ")) $((wy + " << click.answering.y << ")) " << click.answering.colour;
        if (!click.atRest.empty()) s << " && " << Shows(click.atRest);
        s << "; }; need 90 '" << click.what << " to answer the pointer' ready; xdotool click 1; ";
    }
    // The last click was Exit: its question stands once the box is at rest.
    s << "question() { " << Shows(kQuestionAtRest)
      << "; }; need 90 'the Exit question' question; "
         "cp \"$work/fb/Xvfb_screen0\" \"$work/question.xwd\"; xdotool key Return; "
         "if waitfor 90 'the program to end' ended; then wait $game; echo $? >\"$work/exit\"; "
         "else kill $game; wait $game; echo killed >\"$work/exit\"; fi; game=; "
         "finish 0";
    return s.str();
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// One value of xdotool's shell lines ("X=12"), -1 when missing.
int GeometryValue(const std::string& lines, const std::string& key) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key + "=", 0) == 0) return std::stoi(line.substr(key.size() + 1));
    }
    return -1;
}

// The road is played once; each test reads what it left.
class MouseLevelWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!velmtest::FindOnPath("Xvfb").has_value()) {
            skipped = "Xvfb is not installed";
            return;
        }
        if (!velmtest::FindOnPath("xdotool").has_value()) {
            skipped = "xdotool is not installed";
            return;
        }
        runFolder = new velmtest::TempDir;
        runCode = plat::RunChildProcess(
                "/bin/sh", {"-c", RunScript(), "mouse-level", runFolder->Path(), VELM_TILES_PROGRAM, VELM_CONTENT_DIR},
                "");
        if (runCode == velmtest::kXvfbDidNotStart) skipped = "Xvfb did not start: " + ReadFile(*runFolder / "xvfb.log");
    }
    static void TearDownTestSuite() {
        delete runFolder;
        runFolder = nullptr;
    }
    void SetUp() override {
        if (!skipped.empty()) GTEST_SKIP() << skipped;
        const std::string log = ReadFile(*runFolder / "tiles.log");
        ASSERT_NE(runCode, velmtest::kXvfbWaitRanOut)
                << "waited in vain for: " << ReadFile(*runFolder / "waited") << "program output:\n"
                << log;
        ASSERT_EQ(runCode, 0) << log;
    }

    static velmtest::TempDir* runFolder;
    static int runCode;
    static std::string skipped;
};

velmtest::TempDir* MouseLevelWindow::runFolder = nullptr;
int MouseLevelWindow::runCode = 0;
std::string MouseLevelWindow::skipped;

TEST_F(MouseLevelWindow, ANewPlayerFinishesALevelWithTheMouseAndLeaves) {
    const velmtest::TempDir& work = *runFolder;
    const std::string log = ReadFile(work / "tiles.log");

    std::string road;
    for (const Click& click : kRoad) road += std::string("\n  ") + click.what;
    EXPECT_EQ(Trimmed(ReadFile(work / "exit")), "0")
            << "the program did not leave by itself after the road:" << road << "\nprogram output:\n"
            << log;

    const std::string folder = work.Path() + "/data/Ossmire/Tilvoria";
    ProfileManager_t profiles;
    ASSERT_TRUE(profiles.Load(folder + "/users.dat")) << "no players list in " << folder;
    ASSERT_EQ(profiles.GetProfileCount(), 1);
    EXPECT_EQ(profiles.GetProfile(0)->name, "Mouse");
    profiles.SetCurrentIndex(0);
    const LevelRecord_t* record = profiles.FindLevelRecord(0);
    ASSERT_NE(record, nullptr) << "the first level was not recorded as played";
    EXPECT_GT(record->bestScore, 0);
    EXPECT_GT(record->bestTime, 0);
}

TEST_F(MouseLevelWindow, TheExitQuestionShowsItsWordsInsideTheBox) {
    const velmtest::TempDir& work = *runFolder;
    const std::string geometry = ReadFile(work / "geometry");
    const int windowX = GeometryValue(geometry, "X");
    const int windowY = GeometryValue(geometry, "Y");
    ASSERT_GE(windowX, 0) << "no window place: " << geometry;
    ASSERT_GE(windowY, 0) << "no window place: " << geometry;
    std::string error;
    const std::optional<velmtest::Screen> screen = velmtest::ReadXwd(work / "question.xwd", &error);
    ASSERT_TRUE(screen.has_value()) << error;

    // The words are drawn near-white on the box's dark blue; count such pixels and the rows and
    // columns they reach inside the question's rectangle.
    int light = 0;
    int top = kQuestionBody.bottom, bottom = kQuestionBody.top, left = kQuestionBody.right, right = kQuestionBody.left;
    for (int y = kQuestionBody.top; y < kQuestionBody.bottom; ++y) {
        for (int x = kQuestionBody.left; x < kQuestionBody.right; ++x) {
            const uint32_t pixel = screen->At(windowX + x, windowY + y);
            const bool nearWhite = (pixel >> 16 & 0xFF) >= 180 && (pixel >> 8 & 0xFF) >= 180 && (pixel & 0xFF) >= 180;
            if (!nearWhite) continue;
            ++light;
            top = std::min(top, y);
            bottom = std::max(bottom, y + 1);
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    // A line of words: hundreds of pixels, spread over most of the width and a text's height.
    EXPECT_GE(light, 300) << "the question's rectangle holds no words";
    EXPECT_GE(right - left, 200) << "the words span " << left << ".." << right;
    EXPECT_GE(bottom - top, 10) << "the words span rows " << top << ".." << bottom;
}

}  // namespace
