// The layout checker as a build step or a content author runs it: the real program on board
// files in a folder of the test's own, its exit status and what it prints. It refuses a board
// whose tool or hint tile is not free when a level of the mode given with -mode starts, and
// accepts the good ones.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/platform/TempDir.h"

namespace {

struct Output {
    int status = -1;   // the exit status; -1 when the program did not exit
    std::string text;  // what it wrote, standard output and errors together
};

// Runs the checker with the arguments; every "@" in them stands for the test's folder.
Output RunLayoutCheck(const std::string& folder, const std::vector<std::string>& arguments) {
    std::string command = std::string("'") + VELM_LAYOUTCHECK_PROGRAM + "'";
    for (std::string argument : arguments) {
        for (size_t at = argument.find('@'); at != std::string::npos; at = argument.find('@', at + folder.size()))
            argument.replace(at, 1, folder);
        command += " '" + argument + "'";
    }
    command += " 2>&1";
    Output output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[512];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.text.append(buffer, read);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) output.status = WEXITSTATUS(status);
    return output;
}

void WriteBoard(const std::string& path, const std::string& name, const std::vector<std::string>& tiles) {
    std::ofstream out(path, std::ios::binary);
    out << "[info]\nLAYOUTNAME=" << name << "\nITEMSCOUNT=" << tiles.size()
        << "\nLAYERCOUNT=2\nROWCOUNT=6\nCOLCOUNT=12\n";
    for (size_t i = 0; i < tiles.size(); ++i) out << i << "=" << tiles[i] << "\n";
}

TEST(LayoutCheck, RefusesToolAndHintTilesNotFreeWhenTheLevelStartsAndAcceptsGoodBoards) {
    const velmtest::TempDir folder;
    // Tile lines: layer;row;column;kind + 1;group. Ordinary tiles are kind 0, the swap tool
    // 1, the hint tile 5.
    // A hint tile under a tile of the layer above.
    WriteBoard(folder / "covered.lay", "Covered", {"0;0;0;1;0", "0;0;2;6;0", "1;0;2;1;0", "1;0;6;1;0", "0;0;10;1;0"});
    // A swap tool held on both long sides, free from above.
    WriteBoard(folder / "between.lay", "Between", {"0;0;0;1;0", "0;0;2;2;0", "0;0;4;1;0"});
    // A hint tile free on the lower layer, below the layer the layer modes play first.
    WriteBoard(folder / "low.lay", "Low", {"0;0;0;1;0", "0;0;4;6;0", "1;4;0;1;0"});
    // Free tool and hint tiles beside two tiles.
    WriteBoard(folder / "good.lay", "Good", {"0;0;0;2;0", "0;0;4;1;0", "0;0;6;1;0", "0;0;10;6;0"});
    const std::string covered =
            "refused: @/covered.lay \"Covered\": not free when a level of mode 0 starts: "
            "hint tile 1 (layer 0, row 0, column 2)\n";
    const std::string between =
            "refused: @/between.lay \"Between\": not free when a level of mode 0 starts: "
            "swap tile 1 (layer 0, row 0, column 2)\n";
    const std::string betweenOk =
            "ok: @/between.lay \"Between\": 3 tiles (2 ordinary; swap 1), 2 layers, 6 rows, "
            "12 columns\n";
    const std::string good =
            "ok: @/good.lay \"Good\": 4 tiles (2 ordinary; swap 1, hint 1), 2 layers, 6 rows, "
            "12 columns\n";
    struct Case {
        const char* why;
        std::vector<std::string> arguments;
        int status;
        std::string text;
    };
    const Case cases[] = {
            {"a hint tile covered", {"@/covered.lay"}, 1, covered},
            {"a swap tool held on both sides in the usual game", {"-mode=0", "@/between.lay"}, 1, between},
            {"the same swap tool in the rivers, free from above", {"-mode=6", "@/between.lay"}, 0, betweenOk},
            {"a mode holds for the files after it",
             {"@/between.lay", "-mode=6", "@/between.lay"},
             1,
             between + betweenOk},
            {"a hint tile below the layer in play of the layer mode",
             {"-mode=5", "@/low.lay"},
             1,
             "refused: @/low.lay \"Low\": not free when a level of mode 5 starts: "
             "hint tile 1 (layer 0, row 0, column 4)\n"},
            {"a good board", {"@/good.lay"}, 0, good},
            {"a good board and a refused one", {"@/good.lay", "@/covered.lay"}, 1, good + covered},
            {"a file that cannot be read", {"@/none.lay"}, 1, "refused: @/none.lay: cannot be read\n"},
            {"no file", {"-mode=6"}, 2, "usage: layoutcheck [-mode=N] FILE...\n"},
            {"a mode out of range",
             {"-mode=7", "@/good.lay"},
             2,
             "layoutcheck: -mode=7: the mode is a number from 0 to 6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Output output = RunLayoutCheck(folder.Path(), c.arguments);
        std::string expected = c.text;
        for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at + 1))
            expected.replace(at, 1, folder.Path());
        EXPECT_EQ(output.status, c.status);
        EXPECT_EQ(output.text, expected);
    }
}

}  // namespace
