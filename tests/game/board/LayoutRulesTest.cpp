/*
 * Checks the board rules of Layout_t and its mode subclasses on small boards built from TileLine
 * lists. It covers which tiles are free, which faces match, which pairs are offered, when a tool
 * or its taking up still leaves a move, when a board counts as cleared, and how hiding, draw
 * order, counters and face groups behave. Boards come from LoadTiles or LoadModeBoard, which call
 * SetTileSets, Init and LoadFromText in that order; faces are then written by tile index with
 * SetFaces before any query. Several checks seed plat::CrtSrand to pin the shuffled pair order and
 * to prove that looking ahead draws no random numbers.
 */
#include "game/board/GameType.h"
#include "game/board/Layout.h"
#include "game/board/Layout4Rivers.h"
#include "game/board/LayoutDifferentPair.h"
#include "game/board/LayoutLogicPair.h"
#include "game/board/LayoutMemory.h"
#include "game/board/LayoutSwapColl.h"
#include "platform/CrtRand.h"
#include "tests/game/board/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace boardtest;
using Velm::Layout_t;

namespace {

// Builds a plain Layout_t from tile lines. The load is checked with EXPECT_TRUE, so a failed load
// records a failure but still returns the board, and later checks run on whatever it holds. With
// layers at -1 the text takes the highest layer plus one; the 24 by 40 grid is what the edge cases
// below count against.
std::unique_ptr<Layout_t> LoadTiles(const std::vector<TileLine>& tiles, const Velm::BoardTileSets* sets = nullptr,
                                    int layers = -1, int rows = 24, int columns = 40) {
    auto layout = std::make_unique<Layout_t>();
    // Tile sets go in before Init and loading, the same order LoadModeBoard and the shipped-board
    // test use. With null there is no tile set, so only equal faces match, as
    // WithoutATileSetOnlyEqualFacesMatch shows.
    layout->SetTileSets(sets);
    layout->Init();
    EXPECT_TRUE(layout->LoadFromText(LayoutText(tiles, layers, rows, columns), "rules")) << layout->GetLoadError();
    return layout;
}

// Face i goes to tile i. A shorter list leaves the remaining tiles with the faces the load gave
// them, and an empty list changes nothing, as in the tool-only case of AvailablePairs.
void SetFaces(Layout_t& layout, const std::vector<int>& faces) {
    for (size_t i = 0; i < faces.size(); ++i) layout.SetTileFace(static_cast<int>(i), faces[i]);
}

// One row of the free-tile table: a board, the tile to test, and the two halves of freedom
// expected. The test derives the other two answers from these: IsTileFree is their conjunction and
// IsTileBlocked its negation.
struct FreeCase {
    const char* why;
    std::vector<TileLine> tiles;
    int layers;  // -1: highest layer + 1
    // Index of the tested tile, counted in the order of the TileLine entries.
    int tile;
    bool freeFromAbove;
    bool sideFree;
};

// Tile lines read {layer, row, column}. Tiles two columns apart touch, while four columns apart
// leave a gap. Example: in {0,0,2},{0,0,4},{0,0,6} tile 1 has neighbours on both sides and is not
// side-free, while tiles 0 and 2 each keep one open side. A tile on layer 1 offset by one row and
// one column still covers the tile below, and being covered removes the left-open exemption but
// not the right-open one.
TEST(LayoutRules, FreeAndBlockedTiles) {
    // clang-format off
    const FreeCase cases[] = {
            {"single tile", {{0, 4, 4}}, -1, 0, true, true},
            {"column 0 is side-free whatever lies right", {{0, 0, 0}, {0, 0, 2}}, -1, 0, true, true},
            {"middle of a row of three", {{0, 0, 2}, {0, 0, 4}, {0, 0, 6}}, -1, 1, true, false},
            {"left end of a row", {{0, 0, 2}, {0, 0, 4}, {0, 0, 6}}, -1, 0, true, true},
            {"right end of a row", {{0, 0, 2}, {0, 0, 4}, {0, 0, 6}}, -1, 2, true, true},
            {"one lower cell on the left and a tile on the right", {{0, 0, 4}, {0, 1, 2}, {0, 0, 6}}, -1, 0, true, false},
            {"one upper cell on the right, left open", {{0, 2, 4}, {0, 1, 6}}, -1, 0, true, true},
            {"covered from above", {{0, 0, 4}, {1, 0, 4}}, -1, 0, false, true},
            {"half covered from above", {{0, 0, 4}, {1, 1, 5}}, -1, 0, false, true},
            {"the covering tile is free", {{0, 0, 4}, {1, 1, 5}}, -1, 1, true, true},
            {"left open but covered counts only on the right",
             {{0, 0, 4}, {0, 0, 6}, {1, 0, 4}}, -1, 0, false, false},
            {"right open needs nothing above", {{0, 0, 4}, {0, 0, 2}, {1, 0, 4}}, -1, 0, false, true},
            {"top of ten layers, cells above outside the grid", {{9, 0, 4}}, 10, 0, true, true},
            {"declared top layer", {{2, 0, 4}, {0, 0, 0}}, 3, 0, true, true},
            {"anchor column 38, right cells outside the grid", {{0, 0, 36}, {0, 0, 38}}, -1, 1, true, true},
    };
    // clang-format on
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.why);
        // Loaded without tile sets, so freedom depends only on where the tiles lie.
        auto layout = LoadTiles(c.tiles, nullptr, c.layers);
        EXPECT_EQ(layout->IsFreeFromAbove(c.tile), c.freeFromAbove);
        EXPECT_EQ(layout->IsSideFree(c.tile), c.sideFree);
        EXPECT_EQ(layout->IsTileFree(c.tile), c.freeFromAbove && c.sideFree);
        EXPECT_EQ(layout->IsTileBlocked(&layout->Cell(c.tile), c.tile), !(c.freeFromAbove && c.sideFree));
    }
}

TEST(LayoutRules, CollectionTilesAreNeverDrawnBlocked) {
    // The fourth entry is the tile kind; here all three have kind 6, so every tile in the row is
    // of that kind.
    auto layout = LoadTiles({{0, 0, 2, 6}, {0, 0, 4, 6}, {0, 0, 6, 6}});
    EXPECT_FALSE(layout->IsTileFree(1));
    // Tile 1 is held on both sides and so is not free, yet IsTileBlocked still reports false for
    // it.
    EXPECT_FALSE(layout->IsTileBlocked(&layout->Cell(1), 1));
}

TEST(LayoutRules, IndicesOutsideTheBoard) {
    // Only tiles 0 and 1 are loaded. IsTileFree rejects -1, records at index 2 up to kMaxTiles - 1
    // read as free from above, and CanRemovePair refuses a pair with an index outside the loaded
    // tiles.
    auto layout = LoadTiles({{0, 0, 2}, {0, 0, 4}});
    EXPECT_FALSE(layout->IsTileFree(-1));
    EXPECT_TRUE(layout->IsFreeFromAbove(2));  // unused records have nothing above them
    EXPECT_TRUE(layout->IsFreeFromAbove(Layout_t::kMaxTiles - 1));
    EXPECT_FALSE(layout->CanRemovePair(0, 7));
    EXPECT_FALSE(layout->CanRemovePair(-1, 0));
}

struct MatchCase {
    const char* why;
    int faceA;
    int faceB;
    bool match;
};

// With the standard set, faces 28..31 match each other as one family and 36..39 as another. Face
// 45 matches only itself, not its neighbour 46, nor any ordinary face. Face 0 and negative faces
// never match, even themselves. A face past the set, 60, still matches an equal face.
TEST(LayoutRules, MatchingFaces) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    const MatchCase cases[] = {
            {"equal ordinary faces", 4, 4, true},
            {"different ordinary faces", 4, 5, false},
            {"family 1 (flowers)", 28, 31, true},
            {"family 2 (seasons)", 36, 39, true},
            {"families 1 and 2 differ", 28, 36, false},
            {"family and an ordinary face", 28, 27, false},
            {"special face index 44 with itself", 45, 45, true},
            {"special faces 44 and 45", 45, 46, false},
            {"special face and an ordinary face", 45, 4, false},
            {"ordinary face and a special face", 4, 45, false},
            {"no face yet", 0, 0, false},
            {"no face and a face", 0, 4, false},
            {"negative face", -1, -1, false},
            {"face beyond the tile set", 60, 60, true},
    };
    // Tiles at columns 0 and 4 are both free, so TilesMatch and CanRemovePair depend only on the
    // faces written into them.
    auto layout = LoadTiles({{0, 0, 0}, {0, 0, 4}}, &sets);
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(layout->FacesMatch(c.faceA, c.faceB), c.match);
        // Each case is checked both ways round, so the face rule must be symmetric.
        EXPECT_EQ(layout->FacesMatch(c.faceB, c.faceA), c.match);
        // Faces are written into every cell of the record directly. That way face 0, which
        // SetTileFace leaves unapplied (see BlankFacesForThumbnails), still reaches the tiles.
        for (Velm::LayoutCell_t& cell : layout->tiles[0].cells) cell.face = c.faceA;
        for (Velm::LayoutCell_t& cell : layout->tiles[1].cells) cell.face = c.faceB;
        EXPECT_EQ(layout->TilesMatch(0, 1, false), c.match);
        EXPECT_EQ(layout->CanRemovePair(0, 1), c.match);
    }
}

TEST(LayoutRules, WithoutATileSetOnlyEqualFacesMatch) {
    // No tile set means no families: 28 and 29 differ, CurrentTileSet is null, and FindFaceByType
    // returns 0.
    auto layout = LoadTiles({{0, 0, 0}, {0, 0, 4}});
    EXPECT_TRUE(layout->FacesMatch(28, 28));
    EXPECT_FALSE(layout->FacesMatch(28, 29));
    EXPECT_EQ(layout->CurrentTileSet(), nullptr);
    EXPECT_EQ(layout->FindFaceByType(1), 0);
}

TEST(LayoutRules, CanRemovePairNeedsBothFree) {
    // 0 and 2 match; 2 is held between 1 and 3.
    auto layout = LoadTiles({{0, 0, 0}, {0, 4, 0}, {0, 4, 2}, {0, 4, 4}});
    // Tile 2 sits at column 2 of row 4, touching tiles 1 and 3 at columns 0 and 4, so it is not
    // side-free at first.
    SetFaces(*layout, {7, 3, 7, 9});
    EXPECT_FALSE(layout->CanRemovePair(0, 2));
    // Removing tile 1 opens the left side of tile 2, which is enough to free it; the active count
    // drops from 4 to 3.
    layout->RemoveTile(1, 0, false, true);
    EXPECT_TRUE(layout->CanRemovePair(0, 2));
    EXPECT_EQ(layout->activeTileCount, 3);
}

TEST(LayoutRules, AvailablePairs) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    struct Case {
        const char* why;
        std::vector<TileLine> tiles;
        std::vector<int> faces;
        std::vector<std::pair<int, int>> pairs;  // sorted
        // Index of a tile removed before the search, or -1 for none.
        int removed = -1;
    };
    // clang-format off
    const Case cases[] = {
            {"two free matching tiles", {{0, 0, 0}, {0, 0, 4}}, {5, 5}, {{0, 1}}},
            {"three of a face make three pairs", {{0, 0, 0}, {0, 0, 4}, {0, 0, 8}}, {5, 5, 5}, {{0, 1}, {0, 2}, {1, 2}}},
            {"a blocked partner", {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}}, {5, 5, 5}, {{0, 2}}},
            {"a covered partner", {{0, 0, 0}, {0, 0, 4}, {1, 0, 4}}, {5, 5, 6}, {}},
            {"flower family", {{0, 0, 0}, {0, 0, 4}}, {28, 30}, {{0, 1}}},
            {"tool tiles are never available", {{0, 0, 0, 1}, {0, 0, 4, 1}}, {}, {}},
            {"collection pairs only with collection",
             {{0, 0, 0, 6}, {0, 0, 4, 6}, {0, 4, 0}, {0, 4, 2}, {0, 4, 4}}, {0, 0, 3, 8, 9}, {{0, 1}}},
            {"fixed faces pair only with each other", {{0, 0, 0, 3}, {0, 0, 4, 3}, {0, 0, 8}}, {0, 0, 49}, {{0, 1}}},
            {"a link's free ends pair, its links never",
             {{0, 0, 0, 7}, {0, 0, 2, 8}, {0, 0, 4, 7}, {0, 4, 0, 8}, {0, 4, 4, 8}, {0, 8, 0}},
             {51, 52, 51, 52, 52, 51}, {{0, 2}}},
            {"an inactive tile is not available", {{0, 0, 0}, {0, 0, 4}, {0, 0, 8}}, {5, 5, 5}, {{0, 2}}, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto layout = LoadTiles(c.tiles, &sets);
        SetFaces(*layout, c.faces);
        if (c.removed >= 0) layout->RemoveTile(c.removed, 0, false, true);
        // A nonzero cursor is planted first so the check below shows that FindAvailablePairs
        // resets it to -1.
        layout->hintCursor = 3;
        layout->FindAvailablePairs();
        EXPECT_EQ(layout->hintCursor, -1);
        std::vector<std::pair<int, int>> pairs = layout->availablePairs;
        // Each offered pair lists its lower index first. The order of the list follows the random
        // seed, so it is sorted before being compared.
        for (const std::pair<int, int>& p : pairs) EXPECT_LT(p.first, p.second);
        std::sort(pairs.begin(), pairs.end());
        EXPECT_EQ(pairs, c.pairs);
    }
}

// The board of a game mode (GameType).
std::unique_ptr<Layout_t> MakeModeBoard(int gameType) {
    // GameUsual and any value not listed fall to the base Layout_t; each listed mode gets its own
    // subclass.
    switch (gameType) {
        case Velm::GameSwapColl: return std::make_unique<Velm::LayoutSwapColl_t>();
        case Velm::GameMemory: return std::make_unique<Velm::LayoutMemory_t>();
        case Velm::GameLogicalPair: return std::make_unique<Velm::LayoutLogicPair_t>();
        case Velm::GameOneUnPairColl: return std::make_unique<Velm::LayoutDifferentPair_t>();
        case Velm::Game4Rivers: return std::make_unique<Velm::Layout4Rivers_t>();
        default: return std::make_unique<Layout_t>();
    }
}

// A board of that mode with those tiles and faces (0 keeps a tool's face), on the tile sets;
// null, with a failure, when the tiles do not load.
std::unique_ptr<Layout_t> LoadModeBoard(int gameType, const FakeTileSets& sets, const std::vector<TileLine>& tiles,
                                        const std::vector<int>& faces) {
    std::unique_ptr<Layout_t> layout = MakeModeBoard(gameType);
    layout->SetTileSets(&sets);
    layout->Init();
    if (!layout->LoadFromText(LayoutText(tiles), "rules")) {
        ADD_FAILURE() << layout->GetLoadError();
        // Returning null lets the caller's ASSERT_NE end the case instead of running on a
        // half-loaded board.
        return nullptr;
    }
    SetFaces(*layout, faces);
    return layout;
}

// With no pair on the board, a free swap, change or remover tool that can act is still a way
// on, and only then: the tool tile free as the mode lets a click take it, and something for
// it to act on among the tiles the mode lets it choose. The available pairs stay as they are.
TEST(LayoutRules, AFreeToolThatCanActIsAMoveLeft) {
    // Tool kinds, used as the fourth TileLine entry.
    enum { kSwap = 1, kChange = 2, kRemover = 4, kHint = 5, kCoin = 6 };
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    sets.sets.push_back(MakeLogicTileSet(10));
    struct Case {
        const char* why;
        int mode;
        std::vector<TileLine> tiles;
        std::vector<int> faces;  // one per tile; 0 keeps a tool's face
        bool pairs;              // the board offers a pair
        bool tool;               // HasUsableFreeTool
        int removed = -1;        // a tile taken off the board
    };
    // Tiles four columns apart lie free side by side; two columns apart they hold each other.
    // clang-format off
    const Case cases[] = {
            {"two faces, nothing else", Velm::GameUsual, {{0, 0, 0}, {0, 0, 4}}, {5, 6}, false, false},
            {"a free pair", Velm::GameUsual, {{0, 0, 0}, {0, 0, 4}}, {5, 5}, true, false},
            {"a free pair and a free remover", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 5}, true, true},
            {"a free remover", Velm::GameUsual, {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, true},
            {"a free swap", Velm::GameUsual, {{0, 0, 0, kSwap}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, true},
            {"a free change", Velm::GameUsual, {{0, 0, 0, kChange}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, true},
            {"a remover used", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, false, 0},
            {"a free hint tile is no way on", Velm::GameUsual,
             {{0, 0, 0, kHint}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, false},
            {"a swap's tiles may be covered", Velm::GameUsual,
             {{0, 0, 0, kSwap}, {0, 0, 4}, {1, 0, 4}}, {0, 5, 6}, false, true},
            {"a swap with two tiles of one face", Velm::GameUsual,
             {{0, 0, 0, kSwap}, {0, 0, 4}, {1, 0, 4}}, {0, 5, 5}, false, false},
            {"a change with two tiles of one face", Velm::GameUsual,
             {{0, 0, 0, kChange}, {0, 0, 4}, {1, 0, 4}}, {0, 5, 5}, false, false},
            {"a remover with two tiles of one face", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {1, 0, 4}}, {0, 5, 5}, false, true},
            {"a swap with a single tile", Velm::GameUsual, {{0, 0, 0, kSwap}, {0, 0, 4}}, {0, 5}, false, false},
            {"a remover with only coins, which it does not take", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {0, 0, 4, kCoin}, {1, 0, 4, kCoin}}, {0, 0, 0}, false, false},
            {"a remover held on both sides", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 2, kRemover}, {0, 0, 4}}, {5, 0, 6}, false, false},
            {"a swap covered from above", Velm::GameUsual,
             {{0, 0, 0, kSwap}, {1, 0, 0}, {0, 0, 4}}, {0, 5, 6}, false, false},
            {"a swap taken from between two tiles, in the rivers", Velm::Game4Rivers,
             {{0, 0, 0}, {0, 0, 2, kSwap}, {0, 0, 4}}, {5, 0, 6}, false, true},
            {"a remover taken from between two tiles, in the swap game", Velm::GameSwapColl,
             {{0, 0, 0}, {0, 0, 2, kRemover}, {0, 0, 4}}, {5, 0, 6}, false, true},
            {"a tool never acts in memory", Velm::GameMemory,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, false, false},
            {"the logical pairs take the remover out", Velm::GameLogicalPair,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}}, {1, 4, 6}, false, false},
            {"a swap on the layer in play with its tiles on it", Velm::GameOneUnPairColl,
             {{1, 0, 0, kSwap}, {1, 0, 4}, {1, 0, 8}, {1, 0, 12}, {1, 0, 16}, {0, 4, 0}, {0, 4, 4}},
             {0, 5, 5, 6, 6, 7, 8}, false, true},
            {"a swap on the layer in play with its tiles below", Velm::GameOneUnPairColl,
             {{1, 0, 0, kSwap}, {0, 4, 0}, {0, 4, 4}}, {0, 5, 6}, false, false},
            {"a remover below the layer in play", Velm::GameOneUnPairColl,
             {{1, 0, 4}, {1, 0, 8}, {1, 0, 12}, {1, 0, 16}, {0, 4, 0, kRemover}, {0, 4, 4}},
             {5, 5, 6, 6, 0, 7}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<Layout_t> layout = LoadModeBoard(c.mode, sets, c.tiles, c.faces);
        ASSERT_NE(layout, nullptr);
        // The removal comes before FindAvailablePairs so the pair search sees the board without
        // that tile.
        if (c.removed >= 0) layout->RemoveTile(c.removed, 0, false, true);
        layout->FindAvailablePairs();
        // The pairs are saved to check that HasUsableFreeTool and HasMoveLeft leave availablePairs
        // as they were.
        const std::vector<std::pair<int, int>> pairs = layout->availablePairs;
        EXPECT_EQ(!pairs.empty(), c.pairs);
        EXPECT_EQ(layout->HasUsableFreeTool(), c.tool);
        // In every row a move is left exactly when there is a pair or a tool that can act now.
        EXPECT_EQ(layout->HasMoveLeft(), c.pairs || c.tool);
        EXPECT_EQ(layout->availablePairs, pairs) << "the pairs offered changed";
    }
}

// With no pair and no tool that can act, a free tool is still a way on when taking it up (a
// swap or change spent on two tiles of one face, a hint tile taken by a click) frees what then
// makes a pair by the mode's rule, or a tool that can act; otherwise there is no move left. The
// look changes nothing: not the board, its pairs and hint cursor, nor the random sequence.
TEST(LayoutRules, AToolWhoseTakingUpOpensAWayIsAMoveLeft) {
    enum { kSwap = 1, kChange = 2, kStar = 3, kRemover = 4, kHint = 5 };
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    struct Case {
        const char* why;
        int mode;
        std::vector<TileLine> tiles;
        std::vector<int> faces;  // one per tile; 0 keeps a tool's face
        bool moveLeft;
    };
    // The last pair: tile 0 free, tile 1 under the tool on it, unless the row says otherwise.
    // clang-format off
    const Case cases[] = {
            {"one of the pair under a free swap", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kSwap}}, {5, 5, 0}, true},
            {"one of the pair under a free change", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kChange}}, {5, 5, 0}, true},
            {"one tile of each of the last two pairs under a free hint tile", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kHint}, {0, 0, 12}, {0, 0, 16}, {1, 0, 16, kHint}},
             {5, 5, 0, 6, 6, 0}, true},
            {"one of the pair under a swap under a hint tile", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kSwap}, {2, 0, 4, kHint}}, {5, 5, 0, 0}, true},
            {"no pair, a swap that can act under a hint tile", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 8}, {1, 0, 4, kHint}, {0, 0, 4, kSwap}}, {5, 6, 0, 0}, true},
            {"no pair, a remover under a hint tile", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 8}, {1, 0, 4, kHint}, {0, 0, 4, kRemover}}, {5, 6, 0, 0}, true},
            {"the swap frees a tile still under its partner", Velm::GameUsual,
             {{0, 0, 4}, {1, 0, 4}, {2, 0, 4, kSwap}}, {5, 5, 0}, false},
            {"a hint tile that frees nothing", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 8}, {1, 0, 4, kHint}, {0, 0, 4}}, {5, 6, 0, 7}, false},
            {"the rivers: one of the pair under a free swap", Velm::Game4Rivers,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kSwap}}, {5, 5, 0}, true},
            {"the rivers: tools wall one of the pair in", Velm::Game4Rivers,
             {{0, 2, 2}, {0, 2, 10}, {0, 2, 0, kSwap}, {0, 2, 4, kChange}, {0, 0, 2, kHint}, {0, 4, 2, kSwap}},
             {5, 5, 0, 0, 0, 0}, true},
            {"memory: a hint tile stays where it lies", Velm::GameMemory,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kHint}}, {5, 5, 0}, false},
            {"a swap with a single tile to choose stays on a remover", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {1, 0, 0, kSwap}, {0, 0, 4}}, {0, 0, 5}, false},
            {"a swap with a single tile to choose stays on one of a star pair", Velm::GameUsual,
             {{0, 0, 0, kStar}, {0, 0, 4, kStar}, {1, 0, 4, kSwap}, {0, 0, 8}}, {0, 0, 0, 5}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<Layout_t> layout = LoadModeBoard(c.mode, sets, c.tiles, c.faces);
        ASSERT_NE(layout, nullptr);
        layout->FindAvailablePairs();
        // These preconditions leave the look-ahead alone to decide: no pair and no tool that can
        // act right now.
        ASSERT_TRUE(layout->availablePairs.empty());
        ASSERT_FALSE(layout->HasUsableFreeTool());
        std::vector<bool> active;
        // Snapshots of every active flag and of the raw grid bytes, compared after the look.
        for (int i = 0; i < layout->itemCount; ++i) active.push_back(layout->Cell(i).active);
        std::vector<unsigned char> grid(&layout->grid[0][0][0], &layout->grid[0][0][0] + sizeof layout->grid);
        // Seed 11, run HasMoveLeft, draw one number, then reseed and draw again. The two draws
        // agree only if HasMoveLeft drew no random numbers in between.
        plat::CrtSrand(11);
        EXPECT_EQ(layout->HasMoveLeft(), c.moveLeft);
        const int drawn = plat::CrtRand();
        plat::CrtSrand(11);
        EXPECT_EQ(drawn, plat::CrtRand()) << "the look drew random numbers";
        EXPECT_TRUE(layout->availablePairs.empty());
        // FindAvailablePairs already set the cursor to -1, and the look must leave it there.
        EXPECT_EQ(layout->hintCursor, -1);
        for (int i = 0; i < layout->itemCount; ++i) EXPECT_EQ(layout->Cell(i).active, active[static_cast<size_t>(i)]);
        EXPECT_TRUE(std::equal(grid.begin(), grid.end(), &layout->grid[0][0][0])) << "the grid changed";
    }
}

// The shipped boards that hold a pair of special tiles, played in the usual game: the two
// fixed faces (stars) on the fortress's keep and the two ends of the crab's link (padlocks),
// both free from the start. On every seeded deal the board offers that pair from the first
// move on, through a game that takes every other pair it offers, and at the end, when no
// other pair is left, it offers that pair alone; taking it (with the link) leaves the board
// cleared or with pairs again.
TEST(LayoutRules, FreeStarsAndPadlocksOfTheShippedBoardsAreOffered) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    // The faces of linked tiles, as the shipped sets have them: the ends (type 7), the links (8).
    for (int type : {7, 8}) {
        sets.sets[0].groups.emplace_back();
        sets.sets[0].groups.back().type = type;
    }
    // Each shipped board with the kind whose two tiles form its special pair: kFixedFace on the
    // fortress, kFirstLinked on the crab.
    const struct {
        const char* layout;
        int kind;
    } kBoards[] = {{"fortress.lay", Layout_t::kFixedFace}, {"crab.lay", Layout_t::kFirstLinked}};
    for (const auto& shipped : kBoards) {
        SCOPED_TRACE(shipped.layout);
        // Binary mode keeps the file text byte for byte for LoadFromText.
        std::ifstream in(std::string(VELM_CONTENT_DIR) + "/layouts/" + shipped.layout, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto board = std::make_unique<Layout_t>();
        Layout_t& layout = *board;
        layout.SetTileSets(&sets);
        layout.Init();
        // Each of twelve seeds starts from a fresh load of the same text, so one game's removals
        // never carry into the next deal.
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed));
            ASSERT_TRUE(layout.LoadFromText(text, shipped.layout)) << layout.GetLoadError();
            plat::CrtSrand(seed);
            layout.Deal(true);
            std::vector<int> special;
            for (int i = 0; i < layout.itemCount; ++i)
                if (layout.Cell(i).kind == shipped.kind) special.push_back(i);
            // Exactly two tiles of the kind. They are gathered in ascending index order, matching
            // the lower-first order of availablePairs that offered() compares against.
            ASSERT_EQ(special.size(), 2u);
            const std::pair<int, int> pair(special[0], special[1]);
            ASSERT_TRUE(layout.IsTileFree(pair.first) && layout.IsTileFree(pair.second));
            auto offered = [&] {
                const std::vector<std::pair<int, int>>& pairs = layout.availablePairs;
                return std::find(pairs.begin(), pairs.end(), pair) != pairs.end();
            };
            int moves = 0;
            // The count includes tool removals, since continue still runs ++moves.
            for (;; ++moves) {
                ASSERT_TRUE(offered()) << "the free pair is not offered after " << moves << " moves";
                // Tools and hint tiles go as they come free.
                int tool = -1;
                // Takes the first active free tile whose kind is neither a pair kind nor at or
                // above kFirstLinked.
                for (int i = 0; i < layout.itemCount && tool < 0; ++i) {
                    const int kind = layout.Cell(i).kind;
                    if (layout.Cell(i).active && !Layout_t::IsPairKind(kind) && kind < Layout_t::kFirstLinked &&
                        layout.IsTileFree(i))
                        tool = i;
                }
                if (tool >= 0) {
                    // Removing the tool can free tiles beneath or beside it, so the pairs are
                    // searched again before the next pass.
                    layout.RemoveTile(tool, 0, true, true);
                    layout.FindAvailablePairs();
                    continue;
                }
                // The deal's next pair that can go, else any other pair offered.
                std::pair<int, int> next(-1, -1);
                // Prefers the deal's own pairs in order, taking the first whose tiles are both
                // active and removable, so the game follows the deal.
                for (const std::pair<int, int>& p : layout.GetDealtPairs()) {
                    if (layout.Cell(p.first).active && layout.Cell(p.second).active &&
                        layout.CanRemovePair(p.first, p.second)) {
                        next = p;
                        break;
                    }
                }
                // Otherwise the first offered pair other than the special one; when neither
                // exists, the game ends.
                for (const std::pair<int, int>& p : layout.availablePairs)
                    if (next.first < 0 && p != pair) next = p;
                if (next.first < 0) break;
                // RemoveSelectedPair takes the pair named by selected and hovered.
                layout.selected = next.first;
                layout.hovered = next.second;
                layout.RemoveSelectedPair();
            }
            // At least 10 passes, tool removals included, before the loop stopped.
            EXPECT_GE(moves, 10) << "the game ended early";
            // At the end the special pair must be the only one offered.
            EXPECT_EQ(layout.availablePairs, (std::vector<std::pair<int, int>>{pair}));
            layout.selected = pair.first;
            layout.hovered = pair.second;
            layout.RemoveSelectedPair();
            EXPECT_FALSE(layout.Cell(pair.first).active || layout.Cell(pair.second).active);
            EXPECT_TRUE(layout.IsCleared() || !layout.availablePairs.empty()) << "no move after the pair";
        }
    }
}

TEST(LayoutRules, AvailablePairsAreShuffledBySeed) {
    // Five free tiles of one face give 5 choose 2 = 10 pairs. The same seed must give them in the
    // same order.
    auto layout = LoadTiles({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}, {0, 0, 16}});
    SetFaces(*layout, {5, 5, 5, 5, 5});
    plat::CrtSrand(77);
    layout->FindAvailablePairs();
    const auto first = layout->availablePairs;
    plat::CrtSrand(77);
    layout->FindAvailablePairs();
    EXPECT_EQ(layout->availablePairs, first);
    EXPECT_EQ(first.size(), 10u);
}

struct ClearedCase {
    const char* why;
    std::vector<TileLine> tiles;
    // Tile indices removed in order before the check.
    std::vector<int> removed;
    bool cleared;
};

TEST(LayoutRules, ClearedBoard) {
    const ClearedCase cases[] = {
            {"ordinary tiles left", {{0, 0, 0}, {0, 0, 4}}, {0}, false},
            {"all ordinary tiles gone", {{0, 0, 0}, {0, 0, 4}}, {0, 1}, true},
            {"only tool and fixed-face tiles left", {{0, 0, 0}, {0, 0, 4, 1}, {0, 0, 8, 3}, {0, 0, 12, 5}}, {0}, true},
            {"collection tiles left", {{0, 0, 0, 6}, {0, 0, 4, 6}, {0, 0, 8}}, {2}, false},
            {"collection tiles gone, ordinary left", {{0, 0, 0, 6}, {0, 0, 4, 6}, {0, 0, 8}}, {0, 1}, true},
    };
    for (const ClearedCase& c : cases) {
        SCOPED_TRACE(c.why);
        auto layout = LoadTiles(c.tiles);
        // With the third argument true, each removal adds one entry to currentMove, as the size
        // check shows.
        for (int t : c.removed) layout->RemoveTile(t, 0, true, true);
        EXPECT_EQ(layout->IsCleared(), c.cleared);
        EXPECT_EQ(layout->currentMove.size(), c.removed.size());
    }
}

TEST(LayoutRules, HiddenUnderAFullBlockAbove) {
    // Tile 0 on layer 0 at (row 2, column 2); above it tiles covering rows 2..4,
    // columns 1..3 of layer 1 hide it.
    std::vector<TileLine> tiles = {{0, 2, 2}, {1, 2, 1}, {1, 4, 1}, {1, 2, 3}, {1, 4, 3}};
    auto layout = LoadTiles(tiles);
    EXPECT_TRUE(layout->IsHidden(0));
    EXPECT_FALSE(layout->Cell(0).visible);
    // Removing tile 4, at row 4, column 3, opens a gap in the covering block.
    layout->RemoveTile(4, 0, false, true);
    EXPECT_FALSE(layout->IsHidden(0));
    EXPECT_TRUE(layout->Cell(0).visible);

    auto edge = LoadTiles({{0, 2, 0}, {1, 2, 0}, {1, 4, 0}, {1, 2, 2}, {1, 4, 2}});
    EXPECT_FALSE(edge->IsHidden(0));  // column 0 is never hidden
}

TEST(LayoutRules, DrawOrderRunsAlongDiagonals) {
    // drawLists holds one list per layer. Layer 0 is drawn as tile 2 (row 0, column 10), then tile
    // 1 (row 2, column 10), then tile 0 (row 2, column 8).
    auto layout = LoadTiles({{0, 2, 8}, {0, 2, 10}, {0, 0, 10}, {1, 0, 0}});
    ASSERT_EQ(layout->drawLists.size(), 2u);
    const auto& order = layout->drawLists[0];
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(order[0]->tileIndex, 2);
    EXPECT_EQ(order[1]->tileIndex, 1);
    EXPECT_EQ(order[2]->tileIndex, 0);
    EXPECT_EQ(layout->drawLists[1].size(), 1u);
}

TEST(LayoutRules, CountersAndLookups) {
    // An ordinary tile, a kind-6 tile, a kind-1 tile on layer 2 and an ordinary tile on layer 1.
    // Both counters give 3 of the 4 tiles.
    auto layout = LoadTiles({{0, 0, 0}, {0, 0, 4, 6}, {2, 0, 8, 1}, {1, 4, 4}});
    EXPECT_EQ(layout->CountPlayableTiles(), 3);
    EXPECT_EQ(layout->CountNonCollectionTiles(), 3);
    EXPECT_EQ(layout->HighestActiveLayer(), 2);
    EXPECT_TRUE(layout->HasSpecialTiles());
    // Removing the kind-1 tile ends HasSpecialTiles and lowers the highest active layer from 2 to
    // 1.
    layout->RemoveTile(2, 0, false, true);
    EXPECT_FALSE(layout->HasSpecialTiles());
    EXPECT_EQ(layout->HighestActiveLayer(), 1);
    EXPECT_EQ(layout->FindTileAt(2, 0, 8), 2);  // inactive tiles are still found
    EXPECT_EQ(layout->FindActiveTileAt(2, 0, 8), -1);
    // ClearTiles empties the records and the grid alike.
    layout->ClearTiles();
    EXPECT_EQ(layout->itemCount, 0);
    EXPECT_FALSE(layout->IsOccupied(0, 0, 0));
}

}  // namespace

namespace {

TEST(LayoutRules, CellsBelowTheGridAreEmpty) {
    // A tile on the two bottom rows: the 3 by 3 block above it reaches row 24,
    // outside the grid, so it is never hidden even with every grid cell above full.
    auto layout = LoadTiles({{0, 22, 2}, {1, 22, 1}, {1, 22, 3}});
    EXPECT_FALSE(layout->IsHidden(0));
    EXPECT_TRUE(layout->Cell(0).visible);
    // Row 24 is one past the last grid row. Layer 10 is above the two layers loaded, and -1 is
    // below layer 0; all three read as empty.
    EXPECT_FALSE(layout->IsOccupied(1, 24, 2));
    EXPECT_FALSE(layout->IsOccupied(10, 0, 0));
    EXPECT_FALSE(layout->IsOccupied(-1, 0, 0));
}

TEST(LayoutRules, BlankFacesForThumbnails) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = LoadTiles({{0, 0, 0}, {0, 0, 4}}, &sets);
    // Face 12 selects group 11, one below the face, just as special face 45 matched as index 44
    // above.
    layout->SetTileFace(0, 12);
    EXPECT_EQ(layout->Cell(0).group, sets.sets[0].GetGroup(11));
    layout->SetTileFace(0, 0);  // no face: nothing changes
    EXPECT_EQ(layout->Cell(0).face, 12);
    // Every cell is pointed at group 49 while its face is kept, so the dealt faces survive the
    // blank look.
    layout->ShowBlankFaces();
    EXPECT_EQ(layout->Cell(0).group, sets.sets[0].GetGroup(49));
    EXPECT_EQ(layout->Cell(1).group, sets.sets[0].GetGroup(49));
    EXPECT_EQ(layout->Cell(0).face, 12);
}

}  // namespace
