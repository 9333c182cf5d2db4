// A free tool tile as the way on, in the real game as a player plays it (ToolTilePlayer.h): with
// no pair left on the board, a swap, change or remover tool that lies free and can act is still
// a move, and the game says there are no more moves (the "nomoremoves" sound and the "No more
// moves" box) only once no pair and no such tool is left. Played on the adventure's mountain
// boards, whose remover lies on top, and on a small board of the test's own for each tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/run/ToolTilePlayer.h"
#include "tests/platform/TempDir.h"

namespace {

using namespace tooltest;

class FreeToolWayOn : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    }
    void Play(const std::string& content, const ShippedBoard& board, const std::function<void(Player&)>& body) {
        const RunResult result = PlayTheBoard(content, board, body);
        EXPECT_TRUE(result.shipped) << "no shipped level plays " << board.layout;
        EXPECT_FALSE(result.timedOut) << "the run hung";
        EXPECT_TRUE(result.completed) << "the player's script did not come to its end";
        EXPECT_EQ(result.exitCode, 0);
    }
};

// Whether the game has said there are no more moves, since the run's first sound: its sound and
// its box.
void ExpectNoMoreMovesSaid(Player& p, bool said, const std::string& when) {
    bool sound = false;
    for (const ToolRun::PlayedSound& played : p.Run().sounds) sound = sound || played.name == "nomoremoves";
    EXPECT_EQ(sound, said) << when << ": the \"nomoremoves\" sound";
    EXPECT_EQ(p.Run().GetDialog(Velm::BoardDialogId::kNoMoves) != nullptr, said)
            << when << ": the \"No more moves\" box";
}

// Takes a free hint tile, else the first pair the board offers whose tiles can be clicked; false
// when there is neither.
bool TakeAPairOrAHintTile(Player& p) {
    Layout_t& layout = p.Layout();
    const int hint = FreeToolTile(p, Layout_t::kHintTile);
    if (hint >= 0) {
        const size_t history = layout.history.size();
        return p.Click(hint) &&
               p.Driver().WaitUntil("the hint tile to go", [&] { return layout.history.size() == history + 1; }) &&
               p.Settle("the hint tile's move to end");
    }
    for (const std::pair<int, int>& pair : layout.availablePairs)
        if (p.Clickable(pair.first) && p.Clickable(pair.second)) return p.ClickPair(pair.first, pair.second);
    return false;
}

// The adventure's boards with a remover on the mountain's top, over tiles that stay covered
// while it lies there. The player takes every pair the board offers and the hint tile as it
// comes free, never the remover, until no pair is left: the free remover is then the way on,
// and the game says nothing of "no more moves" (no sound, no box) while "Moves available"
// counts no pair. Once the remover is used, the game says it only when no pair is left.
void PlayTheRemoverLast(Player& p) {
    Layout_t& layout = p.Layout();
    ASSERT_GE(FreeToolTile(p, Layout_t::kRemoverTool), 0) << "the board has no free remover";
    int moves = 0;
    while (TakeAPairOrAHintTile(p)) ++moves;
    ASSERT_TRUE(p.Driver().Pass(5));
    EXPECT_GE(moves, 10) << "the game ended early";
    ASSERT_TRUE(layout.availablePairs.empty()) << "a pair offered could not be taken";
    ASSERT_FALSE(p.Board().boardCleared) << "the board was cleared with the remover on it";
    const int remover = FreeToolTile(p, Layout_t::kRemoverTool);
    ASSERT_GE(remover, 0) << "the remover is not free at the end";
    ExpectNoMoreMovesSaid(p, false, "with the remover as the only way on");
    p.ExpectLabelsAgree("with the remover as the only way on");

    const std::vector<int> targets = p.ClickableTiles(Layout_t::kOrdinary);
    ASSERT_FALSE(targets.empty()) << "no tile for the remover";
    const size_t history = layout.history.size();
    ASSERT_TRUE(TakeTheTool(p, remover, Layout_t::kToolRemover));
    ASSERT_TRUE(p.Click(targets[0]));
    ASSERT_TRUE(p.Driver().WaitUntil("the remover to be used",
                                     [&] { return !p.Tile(remover).active && layout.history.size() == history + 1; }));
    ASSERT_TRUE(p.Settle("the remover to end"));
    ASSERT_TRUE(p.Driver().Pass(5));
    const bool stuck = layout.availablePairs.empty() && !p.Board().boardCleared;
    ExpectNoMoreMovesSaid(p, stuck, "after the remover");
}

TEST_F(FreeToolWayOn, AFreeRemoverIsAWayOnInTheMountains) {
    for (const char* board : {"cliffs.lay", "summit.lay"}) {
        SCOPED_TRACE(board);
        Play(runtest::ContentFolder(), {board}, PlayTheRemoverLast);
    }
}

// The generated content with the board file of the first free-play level, the lantern's (the
// usual game), in place of a board of the test's own: every entry of the content folder is a
// link to the shipped one but the board files' folder, a folder of links to the other board
// files and the test's file.
class ContentWithBoard {
public:
    static constexpr const char* kLayout = "lantern.lay";

    explicit ContentWithBoard(const std::string& text) {
        namespace fs = std::filesystem;
        const fs::path shipped(runtest::ContentFolder());
        const fs::path content = Folder();
        std::error_code error;
        fs::create_directories(content / "layouts", error);
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped, error)) {
            const fs::path name = entry.path().filename();
            if (name != "layouts") fs::create_symlink(entry.path(), content / name, error);
            if (error) break;
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(shipped / "layouts", error)) {
            const fs::path name = entry.path().filename();
            if (name != kLayout) fs::create_symlink(entry.path(), content / "layouts" / name, error);
            if (error) break;
        }
        if (error)
            ADD_FAILURE() << "cannot link the content " << shipped << " into " << content << ": " << error.message();
        runtest::WriteBytes((content / "layouts" / kLayout).string(), text);
    }

    std::string Folder() const { return mRoot / "content"; }

private:
    velmtest::TempDir mRoot;
};

// A board whose way on is a tool tile alone once its first pair is taken: two single tiles (0,
// 1), two stacks of three (2 to 4 and 5 to 7, each from the bottom up) and the tool (8) on its
// own, all on one row.
std::string ToolBoardText(int toolKind) {
    const int tiles[][3] = {{0, 8, 6},  {0, 8, 10}, {0, 8, 14}, {1, 8, 14}, {2, 8, 14},
                            {0, 8, 18}, {1, 8, 18}, {2, 8, 18}, {0, 8, 22}};
    std::string text = "[info]\nLAYOUTNAME=Tool\nITEMSCOUNT=9\nLAYERCOUNT=3\nROWCOUNT=10\nCOLCOUNT=24\n";
    for (int i = 0; i < 9; ++i) {
        const int kind = i == 8 ? toolKind : Layout_t::kOrdinary;
        text += std::to_string(i) + "=" + std::to_string(tiles[i][0]) + ";" + std::to_string(tiles[i][1]) + ";" +
                std::to_string(tiles[i][2]) + ";" + std::to_string(kind + 1) + ";0\n";
    }
    return text;
}

// On that board, with faces of the plain class the test gives it once the level plays (a board
// that gets stuck as a player's moves can leave one): a pair of face A on the single tiles, and
// from the bottom up E, C, B on the first stack and E, B, C on the second. Once the single
// tiles are taken, the stacks' tops (B and C) are the only free tiles: no pair, and the free
// tool is the way on, so the game says nothing of "no more moves" while "Moves available"
// counts no pair. The tool used keeps the tops apart (the remover takes both E tiles, the swap
// exchanges the first stack's E with the second's B, the change gives the E tiles the first
// top's B): with no pair and no tool left, the game says it.
void PlayAToolAsTheLastWayOn(Player& p, int toolKind) {
    enum { kSingle1, kSingle2, kFirstBottom, kFirstMiddle, kFirstTop, kSecondBottom, kSecondMiddle, kSecondTop, kTool };
    Layout_t& layout = p.Layout();
    ASSERT_EQ(layout.itemCount, 9) << "the level does not play the test's board";
    ASSERT_EQ(p.Tile(kTool).kind, toolKind);
    std::vector<int> plain;
    for (int face = 1; face < Layout_t::kFirstSpecialFace && plain.size() < 4; ++face)
        if (layout.GroupNumberOfFace(face) == 0) plain.push_back(face);
    ASSERT_EQ(plain.size(), 4u) << "the tile set has too few faces of the plain class";
    const int a = plain[0], b = plain[1], c = plain[2], e = plain[3];
    p.Driver().OnLoop([&] {
        const int faces[] = {a, a, e, c, b, e, b, c};
        for (int tile = kSingle1; tile < kTool; ++tile) layout.SetTileFace(tile, faces[tile]);
        layout.FindAvailablePairs();
    });
    ASSERT_TRUE(p.Driver().Pass(2));
    ASSERT_EQ(layout.availablePairs.size(), 1u);

    ASSERT_TRUE(p.ClickPair(kSingle1, kSingle2));
    ASSERT_TRUE(p.Driver().Pass(5));
    EXPECT_TRUE(layout.availablePairs.empty());
    ExpectNoMoreMovesSaid(p, false, "with the tool as the only way on");
    p.ExpectLabelsAgree("with the tool as the only way on");

    const size_t history = layout.history.size();
    switch (toolKind) {
        case Layout_t::kRemoverTool:
            ASSERT_TRUE(TakeTheTool(p, kTool, Layout_t::kToolRemover));
            ASSERT_TRUE(p.Click(kFirstBottom));
            break;
        case Layout_t::kSwapTool:
        case Layout_t::kChangeTool: {
            const bool swap = toolKind == Layout_t::kSwapTool;
            const int first = swap ? kFirstBottom : kFirstTop;
            ASSERT_TRUE(TakeTheTool(p, kTool, swap ? Layout_t::kToolSwap : Layout_t::kToolChange));
            ASSERT_TRUE(p.Click(first));
            ASSERT_TRUE(p.Driver().WaitUntil("the tool's first tile to be chosen",
                                             [&] { return layout.selected == first; }));
            ASSERT_TRUE(p.Click(swap ? kSecondMiddle : kFirstBottom));
            break;
        }
        default: FAIL() << "not a tool: kind " << toolKind;
    }
    ASSERT_TRUE(p.Driver().WaitUntil("the tool to be used",
                                     [&] { return !p.Tile(kTool).active && layout.history.size() == history + 1; }));
    ASSERT_TRUE(p.Settle("the tool's move to end"));
    ASSERT_TRUE(p.Driver().Pass(5));
    EXPECT_EQ(p.Tile(kFirstTop).face, b);
    EXPECT_EQ(p.Tile(kSecondTop).face, c);
    EXPECT_TRUE(layout.availablePairs.empty());
    EXPECT_FALSE(p.Board().boardCleared);
    ExpectNoMoreMovesSaid(p, true, "with the tool used and no pair left");
}

TEST_F(FreeToolWayOn, AFreeToolIsAWayOnUntilItIsUsed) {
    for (int kind : {Layout_t::kRemoverTool, Layout_t::kSwapTool, Layout_t::kChangeTool}) {
        SCOPED_TRACE("tool kind " + std::to_string(kind));
        const ContentWithBoard content(ToolBoardText(kind));
        Play(content.Folder(), {ContentWithBoard::kLayout}, [kind](Player& p) { PlayAToolAsTheLastWayOn(p, kind); });
    }
}

}  // namespace
