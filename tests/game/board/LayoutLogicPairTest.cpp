// The logical-pairs mode: faces matched with their logical partner through the
// last tile set of the catalogue.

#include "game/board/LayoutLogicPair.h"
#include "platform/CrtRand.h"
#include "tests/game/board/ModeTestSupport.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using boardtest::At;
using boardtest::ModeBoard;
using boardtest::TileLine;
using Velm::LayoutLogicPair_t;

// A ModeBoard of the logical-pairs layout whose tile sets get a logic set appended after the
// standard set, so the logic set is the last one and the standard set stays current. The test at
// 187 checks that the layout takes the appended set as its current one.
struct LogicBoard : ModeBoard<LayoutLogicPair_t> {
    // ordinary is the number of ordinary faces handed to MakeLogicTileSet; the default of 20 gives
    // faces 1 to 20, the range the deal test bounds every dealt face to.
    explicit LogicBoard(int ordinary = 20) {
        // The last set; the current one stays the standard set.
        sets.sets.push_back(boardtest::MakeLogicTileSet(ordinary));
        // The layout is pointed at the list only after the logic set has been pushed, so it sees
        // the logic set already in last place.
        layout->SetTileSets(&sets);
    }
};

// An odd face n and n + 1 are partners in either order (3-4, 4-3, 1-2, 19-20), while 4-5 straddles
// two pairs. A face never matches a copy of itself (3-3), except the collection faces 21 and 22,
// which also match each other. The swap face 23 and the undealt face 0 match nothing.
TEST(LogicPairs, PartnersMatchAndCopiesDoNot) {
    LogicBoard board;
    struct Case {
        int a;
        int b;
        bool match;
    };
    // Faces 21 and 22 are the collection faces of the logic set, 23 the swap tool.
    const Case cases[] = {{3, 4, true},   {4, 3, true},   {4, 5, false},   {3, 3, false},
                          {1, 2, true},   {19, 20, true}, {20, 21, false}, {21, 22, true},
                          {21, 21, true}, {21, 3, false}, {23, 23, false}, {0, 1, false}};
    for (const Case& c : cases) {
        // Labels a failure with the two faces, since every case runs in one loop.
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_EQ(board.layout->TilesMatch(c.a, c.b, true), c.match);
    }
    // Through tiles, and in the pair list.
    board.Load({At(0, 0), At(3, 0), At(6, 0), At(9, 0)}, {3, 4, 4, 5});
    // Faces 3, 4, 4, 5 give tile 0 two partners, tiles 1 and 2. Tile 3 (face 5) is not the partner
    // of face 4, so only "0-1 0-2" is listed.
    EXPECT_EQ(board.Pairs(), "0-1 0-2");
}

TEST(LogicPairs, UsesTheLastTileSetAndItsFaceList) {
    LogicBoard board;
    EXPECT_EQ(board.layout->CurrentTileSet(), &board.sets.sets.back());
    std::vector<int> list = {99};
    // The list starts with 99 to show that FillLogicFaceList replaces its content rather than
    // appending to it.
    board.layout->FillLogicFaceList(list);
    // Twenty ordinary faces give the odd faces 1 to 19, each the first of a pair with its
    // successor.
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5, 7, 9, 11, 13, 15, 17, 19}));
    LogicBoard odd(7);
    odd.layout->FillLogicFaceList(list);
    // With 7 faces, face 7 has no partner 8, so only 1, 3 and 5 are listed.
    EXPECT_EQ(list, (std::vector<int>{1, 3, 5}));
}

// Each case gives the kind of each tile in file order, and the kind every cell of that tile must
// carry once loaded in this mode.
TEST(LogicPairs, ChangeAndRemoverToolsBecomeOrdinaryInPairs) {
    struct Case {
        const char* name;
        std::vector<int> kinds;
        std::vector<int> expected;
    };
    const Case cases[] = {
            {"change and swap", {0, 2, 1, 0}, {0, 0, 0, 0}},
            {"change alone", {0, 2, 0, 0}, {0, 0, 0, 0}},
            {"change, hint and collection", {6, 2, 5, 1}, {6, 0, 0, 1}},
            {"change and remover", {2, 4, 1, 3}, {0, 0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogicBoard board;
        std::vector<TileLine> tiles;
        // Tiles three columns apart on row 0 of layer 0, each with the case's kind.
        for (size_t i = 0; i < c.kinds.size(); ++i) tiles.push_back(At(3 * static_cast<int>(i), 0, 0, c.kinds[i]));
        board.Load(tiles);
        for (size_t i = 0; i < c.kinds.size(); ++i) {
            // A tile holds a list of cells, and each one is checked.
            for (const Velm::LayoutCell_t& cell : board.layout->tiles[i].cells)
                EXPECT_EQ(cell.kind, c.expected[i]) << i;
        }
    }
}

TEST(LogicPairs, EveryDealtPairIsAnOddFaceAndItsSuccessor) {
    LogicBoard board;
    board.Load(boardtest::ClassicLayoutTiles());
    // Forty seeds, each reseeding the C runtime generator so a failing deal can be repeated.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        plat::CrtSrand(seed);
        board.layout->Deal(true);
        ASSERT_EQ(board.layout->GetDealError(), "");
        std::map<int, int> counts;
        // Counts the copies of each face over all itemCount tiles.
        for (int t = 0; t < board.layout->itemCount; ++t) ++counts[board.layout->Cell(t).face];
        for (auto [face, count] : counts) {
            ASSERT_GE(face, 1);
            ASSERT_LE(face, 20);
            // Each face comes with as many partners as copies.
            const int partner = face % 2 == 1 ? face + 1 : face - 1;
            ASSERT_EQ(counts[partner], count) << "face " << face;
        }
        // The deal retries until a pair is available; every available pair is a
        // logical pair.
        ASSERT_FALSE(board.layout->availablePairs.empty());
        for (auto [a, b] : board.layout->availablePairs) {
            const int fa = board.layout->Cell(a).face;
            const int fb = board.layout->Cell(b).face;
            // The lower face of an offered pair is odd and the higher is its successor. For
            // example (7, 8) passes, while (8, 9) fails at this line.
            ASSERT_EQ(std::min(fa, fb) % 2, 1);
            ASSERT_EQ(std::max(fa, fb), std::min(fa, fb) + 1);
        }
        // Restore for the next seed.
        board.Load(boardtest::ClassicLayoutTiles());
    }
}

TEST(LogicPairs, DealIsRefusedWithoutTwoOrdinaryFaces) {
    // With a single ordinary face no logical pair exists. Deal reports an error and leaves the
    // tiles undealt, with face 0.
    LogicBoard board(1);
    board.Load({At(0, 0), At(3, 0)});
    board.layout->Deal(true);
    EXPECT_NE(board.layout->GetDealError(), "");
    EXPECT_EQ(board.layout->Cell(0).face, 0);
}

}  // namespace
