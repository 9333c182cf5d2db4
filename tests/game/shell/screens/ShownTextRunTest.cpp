// The system's names in what the program shows, in the program itself: a data folder and a demo
// file named with letters beyond ASCII (UTF-8), and names holding bytes that are no UTF-8 at
// all. The program's start box names them; with no user to answer it (VELM_NONINTERACTIVE) its
// text goes to stderr, as the box would show it: UTF-8 as written, never encoded twice, and
// each byte that is no UTF-8 as U+FFFD with the rest of the name intact. The runs end before the
// program opens its window: no display is needed.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "platform/ChildProcess.h"
#include "tests/game/shell/screens/ProgramRunSupport.h"
#include "tests/platform/TempDir.h"
#include "tests/platform/XvfbScreen.h"

namespace {

using programrun::kContent;
using velmtest::ReadFile;

// U+FFFD, the replacement character, in UTF-8.
#define REPLACEMENT "\xEF\xBF\xBD"

// The script of one run. Arguments: work folder, program, content folder, data home, the option
// after "-play". The program runs without a display or a user; its exit code goes to "code".
// The time limit only ends a hang.
const char* RunScript() {
    return "work=$1; tiles=$2; content=$3; data=$4; option=$5; "
           "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy VELM_NONINTERACTIVE=1 "
           "XDG_DATA_HOME=\"$data\" XDG_CONFIG_HOME=\"$data/config\" "
           "timeout -s KILL 120 \"$tiles\" -play \"$option\" \"-changedir=$content\" "
           ">\"$work/out.txt\" 2>\"$work/err.txt\"; "
           "echo $? >\"$work/code\"";
}

struct Case {
    const char* what;
    // The data home's name, below the test's folder.
    std::string dataHome;
    std::string option;
    // The box's text, "@" standing for the test's folder.
    std::string shown;
};

// A failing case names itself.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class ShownTextRun : public ::testing::TestWithParam<Case> {};

TEST_P(ShownTextRun, TheStartBoxShowsTheNamesAsWritten) {
    const Case& c = GetParam();
    if (!std::filesystem::exists(kContent + "/properties/resources.xml")) GTEST_SKIP() << "no content in " << kContent;
    velmtest::TempDir work;
    const std::string dataHome = work / c.dataHome;
    std::filesystem::create_directories(dataHome);

    const int code = plat::RunChildProcess(
            "/bin/sh", {"-c", RunScript(), "shown-text", work.Path(), VELM_TILES_PROGRAM, kContent, dataHome, c.option},
            "");
    ASSERT_EQ(code, 0);
    const std::string errors = ReadFile(work / "err.txt");
    const std::string all = ReadFile(work / "out.txt") + errors;
    // The start cannot be made: exit code 1, after the box.
    EXPECT_EQ(ReadFile(work / "code"), "1\n") << all;
    std::string text = c.shown;
    if (const size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, work.Path());
    EXPECT_NE(errors.find("[message box] FATAL ERROR\n" + text + "\n[answered: OK]\n"), std::string::npos)
            << "expected the box's text:\n"
            << text << "\non stderr:\n"
            << all;
    // No byte read as code page 1252 that was not meant so: the lead byte C3 shows as C3 83 when it
    // is, which is how an o with two dots encoded twice starts.
    EXPECT_EQ(errors.find("\xC3\x83"), std::string::npos) << all;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
        Cases, ShownTextRun,
        ::testing::Values(
                Case{"Utf8DataFolderAndDemoFile", "data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0",
                     "-demofile=d\xC3\xA9mo-\xD0\xB6.dmo",
                     "Demo file not found: @/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/Ossmire/Tilvoria/"
                     "d\xC3\xA9mo-\xD0\xB6.dmo"},
                Case{"DemoFileNameThatIsNoUtf8", "data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0",
                     "-demofile=d\xE9mo-\xD0\xB6.dmo",
                     "Demo file not found: @/data-J\xC3\xB6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0/Ossmire/Tilvoria/"
                     "d" REPLACEMENT "mo-\xD0\xB6.dmo"},
                Case{"DataFolderThatIsNoUtf8EndingInALeadByte", "data-J\xF6rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0\xC3",
                     "-demofile=d\xC3\xA9mo.dmo",
                     "Demo file not found: @/data-J" REPLACEMENT "rg-\xD0\x94\xD0\xB0\xD0\xBD\xD0\xB0" REPLACEMENT
                     "/Ossmire/Tilvoria/d\xC3\xA9mo.dmo"},
                Case{"RefusedOptionOfUtf8AndAByteThatIsNoUtf8", "data", "-fr\xC3\xBCh\xE2\x80\xA6\xE9",
                     "Invalid command line parameter: -fr\xC3\xBCh\xE2\x80\xA6" REPLACEMENT}),
        [](const ::testing::TestParamInfo<Case>& run) { return std::string(run.param.what); });
// clang-format on

}  // namespace
