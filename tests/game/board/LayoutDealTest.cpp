#include "game/board/GameType.h"
#include "game/board/Layout.h"
#include "game/board/Layout4Rivers.h"
#include "game/board/LayoutLogicPair.h"
#include "game/board/LayoutMemory.h"
#include "platform/CrtRand.h"
#include "tests/game/board/BoardSolver.h"
#include "tests/game/board/BoardTestSupport.h"
#include "tests/platform/SweepStride.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace boardtest;
using Velm::Layout_t;

namespace {

std::unique_ptr<TestLayout> LoadText(const std::string& text, const Velm::BoardTileSets* sets = nullptr) {
    auto layout = std::make_unique<TestLayout>();
    layout->SetTileSets(sets);
    layout->Init();
    EXPECT_TRUE(layout->LoadFromText(text, "deal")) << layout->GetLoadError();
    return layout;
}

std::vector<int> Faces(const Layout_t& layout) {
    std::vector<int> faces;
    for (int i = 0; i < layout.itemCount; ++i) faces.push_back(layout.Cell(i).face);
    return faces;
}

// The documented shuffle of the deal face list, for checking which entry a deal used.
std::vector<int> ShuffledDealFaces(unsigned seed) {
    plat::CrtSrand(seed);
    std::vector<int> list(Layout_t::DealFaces().begin(), Layout_t::DealFaces().end());
    for (size_t k = 1; k < list.size(); ++k) std::swap(list[k], list[static_cast<size_t>(plat::CrtRand()) % (k + 1)]);
    return list;
}

// Two layers whose peeling passes all hold an even number of tiles, so every
// deal of it leaves no tile over.
std::string EvenPassLayout() {
    std::vector<TileLine> tiles;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 6; ++c) tiles.push_back({0, 2 * r, 2 * c});
    }
    for (int r = 1; r < 3; ++r) {
        for (int c = 1; c < 5; ++c) tiles.push_back({1, 2 * r, 2 * c});
    }
    return LayoutText(tiles);
}

TEST(LayoutDeal, DealFaceTable) {
    const auto& faces = Layout_t::DealFaces();
    struct Entry {
        int position;
        int face;
    };
    const Entry entries[] = {{0, 1},    {3, 1},    {4, 2},    {107, 27}, {108, 28}, {111, 31},
                             {112, 32}, {127, 35}, {128, 36}, {131, 39}, {132, 40}, {143, 42}};
    for (const Entry& e : entries) EXPECT_EQ(faces[static_cast<size_t>(e.position)], e.face) << e.position;
    std::vector<int> list = {9};
    auto layout = std::make_unique<Layout_t>();
    layout->FillFaceList(list);
    EXPECT_EQ(list.size(), 144u);
}

TEST(LayoutDeal, TwoFreeTilesGetOneFaceAndMakeAPair) {
    auto layout = LoadText(LayoutText({{0, 0, 0}, {0, 0, 4}}));
    plat::CrtSrand(5);
    layout->Deal(true);
    EXPECT_GT(layout->Cell(0).face, 0);
    EXPECT_EQ(layout->Cell(0).face, layout->Cell(1).face);
    EXPECT_EQ(layout->tiles[1].cells[3].face, layout->Cell(1).face);
    ASSERT_EQ(layout->availablePairs.size(), 1u);
    EXPECT_EQ(layout->playableTileCount, 2);
}

TEST(LayoutDeal, OddPassLeavesATileOverWithTheNextFace) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        auto layout = LoadText(LayoutText({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}}));
        const std::vector<int> list = ShuffledDealFaces(seed);
        plat::CrtSrand(seed);
        layout->Deal(false);
        std::map<int, int> count;
        for (int f : Faces(*layout)) ++count[f];
        // The pass's pair took entry 0, the left-over entry 1.
        EXPECT_EQ(count[list[0]] + (list[0] == list[1] ? 0 : count[list[1]]), 3);
        EXPECT_GE(count[list[0]], 2);
    }
}

TEST(LayoutDeal, RetriesOnlyWhenAsked) {
    // A stack of two: each pass frees one tile, both are left over and paired with
    // one face, and the lower one is covered, so no pair is ever available. Every
    // attempt uses the next entry of the face list.
    const std::string text = LayoutText({{0, 0, 4}, {1, 0, 4}});
    unsigned seed = 1;
    std::vector<int> list = ShuffledDealFaces(seed);
    while (list[0] == list[10]) list = ShuffledDealFaces(++seed);

    auto once = LoadText(text);
    plat::CrtSrand(seed);
    once->Deal(false);
    EXPECT_EQ(once->Cell(0).face, list[0]);
    EXPECT_EQ(once->Cell(1).face, list[0]);
    EXPECT_TRUE(once->availablePairs.empty());

    auto retried = LoadText(text);
    plat::CrtSrand(seed);
    retried->Deal(true);
    EXPECT_EQ(retried->Cell(0).face, list[10]);  // eleven attempts
    EXPECT_TRUE(retried->availablePairs.empty());
}

TEST(LayoutDeal, ResetsTheComboState) {
    auto layout = LoadText(LayoutText({{0, 0, 0}, {0, 0, 4}}));
    layout->comboCount = 3;
    layout->comboBonusActive = true;
    layout->tickCount = 40;
    layout->Deal(true);
    EXPECT_EQ(layout->comboCount, 0);
    EXPECT_FALSE(layout->comboBonusActive);
    EXPECT_EQ(layout->lastRemovalTick, 40);
}

TEST(LayoutDeal, SpecialTilesArePeeledButNotDealt) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    // A swap tool at column 0, then three ordinary tiles in the row.
    auto layout = LoadText(LayoutText({{0, 0, 0, 1}, {0, 0, 2}, {0, 0, 4}, {0, 0, 6}}), &sets);
    const int toolFace = layout->Cell(0).face;
    EXPECT_EQ(toolFace, 44);
    for (unsigned seed = 1; seed <= 10; ++seed) {
        plat::CrtSrand(seed);
        layout->Deal(true);
        EXPECT_EQ(layout->Cell(0).face, toolFace);
        EXPECT_EQ(layout->Cell(0).kind, 1);
        EXPECT_EQ(layout->Cell(0).group, sets.sets[0].GetGroup(43));
        for (int i = 1; i < 4; ++i) {
            EXPECT_GE(layout->Cell(i).face, 1);
            EXPECT_LE(layout->Cell(i).face, 42);
        }
    }
}

TEST(LayoutDeal, SameSeedSameDeal) {
    auto a = LoadText(ClassicLayoutText());
    auto b = LoadText(ClassicLayoutText());
    plat::CrtSrand(1234);
    a->Deal(true);
    plat::CrtSrand(1234);
    b->Deal(true);
    EXPECT_EQ(Faces(*a), Faces(*b));
    EXPECT_EQ(a->availablePairs, b->availablePairs);
    plat::CrtSrand(1235);
    b->Deal(true);
    EXPECT_NE(Faces(*a), Faces(*b));
}

TEST(LayoutDeal, InvariantsOverManySeeds) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = LoadText(ClassicLayoutText(), &sets);
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        plat::CrtSrand(seed);
        layout->Deal(true);
        std::map<int, int> count;
        for (int i = 0; i < layout->itemCount; ++i) {
            const Velm::LayoutCell_t& cell = layout->Cell(i);
            ASSERT_GE(cell.face, 1);
            ASSERT_LE(cell.face, 42);
            ASSERT_EQ(cell.group, sets.sets[0].GetGroup(cell.face - 1));
            ++count[cell.face];
        }
        for (const auto& entry : count) EXPECT_EQ(entry.second % 2, 0) << "face " << entry.first;
        EXPECT_FALSE(layout->availablePairs.empty());
        EXPECT_EQ(layout->playableTileCount, 144);
        for (const auto& p : layout->availablePairs) EXPECT_TRUE(layout->CanRemovePair(p.first, p.second));
    }
}

TEST(LayoutDeal, DealWithoutLeftOversClearsByPlayingItsPasses) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    const std::string text = EvenPassLayout();
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        auto layout = LoadText(text, &sets);
        plat::CrtSrand(seed);
        layout->Deal(true);
        EXPECT_EQ(PlayPassesInOrder(*layout), PassResult::Cleared);
    }
}

// A tile lying on another beside two free tiles: the first pass peels three tiles, one of
// which waits on the board for the tile below. The top tile never waits, as it lies on a
// tile: it and the tile below would make a pair that cannot be taken.
TEST(LayoutDeal, ALeftOverPairNeverLiesOneTileOnTheOther) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = LoadText(LayoutText({{0, 0, 0}, {1, 0, 0}, {0, 0, 4}, {0, 0, 8}}), &sets);
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        plat::CrtSrand(seed);
        layout->Deal(true);
        ASSERT_EQ(layout->GetDealtPairs().size(), 2u);
        for (const std::pair<int, int>& pair : layout->GetDealtPairs()) {
            EXPECT_FALSE(std::min(pair.first, pair.second) == 0 && std::max(pair.first, pair.second) == 1);
        }
        EXPECT_TRUE(PlayDealtPairs(*layout));
    }
}

// Three lone tiles beside a stack of two and a stack of three: the first pass peels five
// tiles, and the tile it leaves over for the next pass is a lone one, which holds no tile
// back. Left over on a stack, it would keep the rest of the stack waiting until the passes
// could not go on, and the board would be paired one pair at a time instead, the higher
// tiles with the lone ones, so that the tiles free at the start could hold a single pair.
// Paired in its passes, the first pass's other four tiles make two pairs free at the start.
TEST(LayoutDeal, AnOddFirstPassKeepsItsPairsFreeAtTheStart) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = LoadText(
            LayoutText({{0, 0, 0}, {0, 0, 4}, {0, 0, 8}, {0, 0, 12}, {1, 0, 12}, {0, 0, 16}, {1, 0, 16}, {2, 0, 16}}),
            &sets);
    for (unsigned seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        plat::CrtSrand(seed);
        layout->Deal(false);
        EXPECT_GE(layout->availablePairs.size(), 2u);
        EXPECT_TRUE(PlayDealtPairs(*layout));
    }
}

// Small boards that can be cleared by pairs, each of a shape the peeling passes meet: a
// tile that an odd pass leaves over must wait on the board for a partner of a later pass,
// and a stack taller than the passes can pair must be dealt one pair at a time, each of
// its tiles with a tile beside it. Every deal of each is cleared by its own pairs at its
// first attempt, with no retry.
TEST(LayoutDeal, EverySeededDealOfABoardThatCanBeClearedIsClearedByItsPairs) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    struct Case {
        const char* name;
        std::vector<TileLine> tiles;
    };
    const Case cases[] = {
            // Passes of three and three: the lone tile waits for the middle of the stack of three.
            {"stacks of two and three beside one", {{0, 0, 0}, {0, 0, 4}, {1, 0, 4}, {0, 0, 8}, {1, 0, 8}, {2, 0, 8}}},
            // The first pass is five; each tile of the stack needs a lone tile of its own.
            {"stack of four beside four",
             {{0, 0, 0}, {0, 0, 4}, {0, 0, 10}, {1, 0, 10}, {2, 0, 10}, {3, 0, 10}, {0, 0, 16}, {0, 0, 20}}},
            // A wall of three under a bridge tile, beside a stack of three and one tile.
            {"bridge over a wall",
             {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {1, 0, 1}, {0, 0, 10}, {1, 0, 10}, {2, 0, 10}, {0, 0, 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = LoadText(LayoutText(c.tiles), &sets);
        for (unsigned seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(seed);
            plat::CrtSrand(seed);
            layout->Deal(false);
            ASSERT_EQ(layout->GetDealtPairs().size() * 2, c.tiles.size());
            EXPECT_TRUE(PlayDealtPairs(*layout));
        }
    }
}

// A tile of a paired kind goes only with a partner that is free at the same time. Here one
// lies on the ordinary tile X and its partner under the ordinary tile Y, which lies under the
// ordinary tile T; three free ordinary tiles beside them. Peeled one tile at a time, X and Y
// would come free together and make a pair; but X stays covered until Y has gone with
// another tile, so X and Y must never be dealt as a pair. Every seeded deal of each kind is
// cleared by its own pairs, played as a player can (the two special tiles as a pair once both
// are free).
TEST(LayoutDeal, TilesOfPairedKindsGoOnlyWithAFreePartner) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    for (int type : {7, 8}) {
        sets.sets[0].groups.emplace_back();
        sets.sets[0].groups.back().type = type;
    }
    for (int kind : {Layout_t::kFixedFace, Layout_t::kCollection, Layout_t::kFirstLinked}) {
        SCOPED_TRACE(kind);
        // X and the special tile on it; the special tile under Y and T; three free tiles.
        auto layout = LoadText(LayoutText({{0, 0, 0},
                                           {1, 0, 0, kind},
                                           {0, 0, 6, kind},
                                           {1, 0, 6},
                                           {2, 0, 6},
                                           {0, 0, 12},
                                           {0, 0, 18},
                                           {0, 0, 24}}),
                               &sets);
        for (unsigned seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(seed);
            plat::CrtSrand(seed);
            layout->Deal(true);
            ASSERT_EQ(layout->GetDealtPairs().size(), 3u);
            EXPECT_TRUE(PlayDealtPairs(*layout));
            EXPECT_TRUE(TakeOffDealtPairsInOrder(*layout));
        }
    }
}

// A board that no deal can make clearable (a stack of four beside two tiles) is still dealt
// in full, after a search that ends: every tile gets a face, two of one face.
TEST(LayoutDeal, ABoardThatCannotBeClearedIsStillDealtInFull) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = LoadText(LayoutText({{0, 0, 0}, {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {0, 0, 8}}), &sets);
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        plat::CrtSrand(seed);
        layout->Deal(true);
        ASSERT_EQ(layout->GetDealtPairs().size(), 3u);
        for (const std::pair<int, int>& pair : layout->GetDealtPairs()) {
            EXPECT_GE(layout->Cell(pair.first).face, 1);
            EXPECT_EQ(layout->Cell(pair.first).face, layout->Cell(pair.second).face);
        }
        EXPECT_FALSE(PlayDealtPairs(*layout));
    }
}

// A board a level of a shipped stage file plays, and the mode it plays it in.
struct ShippedBoard {
    std::string layout;
    int gameType;
    bool operator==(const ShippedBoard& other) const { return layout == other.layout && gameType == other.gameType; }
};

// The modes whose deal is the peeling deal with its promise: the usual game, the memory
// game (free from above is enough there), the logical pairs (partner faces) and the rivers
// (each pair joined by a short route when it is taken).
std::unique_ptr<Layout_t> MakeModeLayout(int gameType) {
    switch (gameType) {
        case Velm::GameUsual: return std::make_unique<Layout_t>();
        case Velm::GameMemory: return std::make_unique<Velm::LayoutMemory_t>();
        case Velm::GameLogicalPair: return std::make_unique<Velm::LayoutLogicPair_t>();
        case Velm::Game4Rivers: return std::make_unique<Velm::Layout4Rivers_t>();
        default: return nullptr;
    }
}

// Small boards of the rivers, whose peeling passes pair tiles that no short route joins when
// their turn comes (the ends of an inner row, with the rows above and below in the way):
// every seeded deal of each is still taken off pair by pair in its order, each pair free from
// above and joined by a route of at most three segments when it is taken.
TEST(LayoutDeal, EveryRiversDealIsTakenOffInItsOrderAlongShortRoutes) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto rectangle = [](int rows, int columns, int layer) {
        std::vector<TileLine> tiles;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) tiles.push_back({layer, 2 * r + 2 * layer, 2 * c + 2 * layer});
        }
        return tiles;
    };
    struct Case {
        const char* name;
        std::vector<TileLine> tiles;
    };
    std::vector<TileLine> twoLayers = rectangle(5, 6, 0);
    for (const TileLine& t : rectangle(3, 4, 1)) twoLayers.push_back(t);
    const Case cases[] = {
            {"five rows of six", rectangle(5, 6, 0)},
            {"three rows of four on five rows of six", twoLayers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Layout_t> layout = MakeModeLayout(Velm::Game4Rivers);
        layout->SetTileSets(&sets);
        layout->Init();
        ASSERT_TRUE(layout->LoadFromText(LayoutText(c.tiles), "rivers")) << layout->GetLoadError();
        std::vector<unsigned> outOfOrder;
        for (unsigned seed = 1; seed <= 200; ++seed) {
            plat::CrtSrand(seed);
            layout->Deal(true);
            ASSERT_EQ(layout->GetDealtPairs().size() * 2, c.tiles.size());
            if (!TakeOffDealtPairsInOrder(*layout)) outOfOrder.push_back(seed);
        }
        EXPECT_TRUE(outOfOrder.empty()) << outOfOrder.size() << " deals get stuck, the first of seed "
                                        << outOfOrder.front();
    }
}

// Every board that every stage file of the built content plays in a mode of the peeling
// deal: the folder is listed, so a stage file or a board added later is read as well.
std::vector<ShippedBoard> ShippedPeelingBoards(std::vector<std::string>* stageFiles) {
    std::vector<ShippedBoard> boards;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(VELM_CONTENT_DIR) + "/stages")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path());
        EXPECT_TRUE(in.good()) << entry.path();
        ShippedBoard level{"", -1};
        auto endLevel = [&] {
            if (!level.layout.empty() && MakeModeLayout(level.gameType) != nullptr &&
                std::find(boards.begin(), boards.end(), level) == boards.end())
                boards.push_back(level);
            level = {"", -1};
        };
        bool hasLevels = false;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("[", 0) == 0) endLevel();
            if (line.rfind("Layout=", 0) == 0) {
                level.layout = line.substr(7);
                hasLevels = true;
            }
            if (line.rfind("Type=", 0) == 0) level.gameType = std::atoi(line.c_str() + 5);
        }
        endLevel();
        if (hasLevels) stageFiles->push_back(entry.path().filename().string());
    }
    return boards;
}

// Every deal of every board the shipped levels play in a mode of the peeling deal can be
// finished: each of 1,000 seeded deals of each (every tenth under a sanitizer) is cleared by playing its own pairs, by the
// mode's own rules (in the rivers with their routes), as they come free, and by taking them
// off in the order the deal gives them; tools, hint tiles, fixed faces, collection and
// linked tiles go as a player clears them, and a board with collection tiles is cleared
// when the last of them goes.
TEST(LayoutDeal, EverySeededDealOfEveryShippedBoardCanBeFinished) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    sets.sets.push_back(MakeLogicTileSet(40));  // the last set, which the logical pairs use
    // The faces of linked tiles, as the shipped sets have them: the ends (type 7), the links (8).
    for (FakeTileSet& set : sets.sets) {
        for (int type : {7, 8}) {
            set.groups.emplace_back();
            set.groups.back().type = type;
        }
    }
    std::vector<std::string> stageFiles;
    const std::vector<ShippedBoard> boards = ShippedPeelingBoards(&stageFiles);
    // The free-play pages and the adventure's stages alike.
    for (const char* stageFile : {"simple1.txt", "simple4.txt", "stage1.txt", "stage2.txt"})
        EXPECT_NE(std::find(stageFiles.begin(), stageFiles.end(), stageFile), stageFiles.end()) << stageFile;
    for (const ShippedBoard& expected :
         {ShippedBoard{"classic.lay", Velm::GameUsual}, ShippedBoard{"crab.lay", Velm::GameUsual},
          ShippedBoard{"rivers.lay", Velm::Game4Rivers}, ShippedBoard{"hourglass.lay", Velm::Game4Rivers}})
        EXPECT_NE(std::find(boards.begin(), boards.end(), expected), boards.end()) << expected.layout;
    for (int gameType : {Velm::GameUsual, Velm::GameMemory, Velm::GameLogicalPair, Velm::Game4Rivers}) {
        EXPECT_TRUE(std::any_of(boards.begin(), boards.end(),
                                [gameType](const ShippedBoard& b) { return b.gameType == gameType; }))
                << "mode " << gameType;
    }
    for (const ShippedBoard& board : boards) {
        SCOPED_TRACE(board.layout + " in mode " + std::to_string(board.gameType));
        std::ifstream in(std::string(VELM_CONTENT_DIR) + "/layouts/" + board.layout, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::unique_ptr<Layout_t> layout = MakeModeLayout(board.gameType);
        layout->SetTileSets(&sets);
        layout->Init();
        ASSERT_TRUE(layout->LoadFromText(text, board.layout)) << layout->GetLoadError();
        std::vector<unsigned> unfinished;
        std::vector<unsigned> outOfOrder;
        for (unsigned seed = 1; seed <= 1000; seed += velmtest::kSweepStride) {
            plat::CrtSrand(seed);
            layout->Deal(true);
            int ordinary = 0;
            for (int i = 0; i < layout->itemCount; ++i) ordinary += layout->Cell(i).kind == Layout_t::kOrdinary ? 1 : 0;
            ASSERT_EQ(static_cast<int>(layout->GetDealtPairs().size()) * 2, ordinary);
            if (!PlayDealtPairs(*layout)) unfinished.push_back(seed);
            if (!TakeOffDealtPairsInOrder(*layout)) outOfOrder.push_back(seed);
        }
        EXPECT_TRUE(unfinished.empty()) << unfinished.size() << " deals cannot be finished, the first of seed "
                                        << unfinished.front();
        EXPECT_TRUE(outOfOrder.empty()) << outOfOrder.size()
                                        << " deals cannot be taken off in their order, the first of seed "
                                        << outOfOrder.front();
    }
}

TEST(LayoutDeal, CollectFreeOrdinaryTilesAppendsInIndexOrder) {
    auto layout = LoadText(LayoutText({{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 4, 0, 6}, {1, 0, 2}}));
    std::vector<int> list = {99};
    EXPECT_TRUE(layout->CollectFreeOrdinaryTiles(list));
    EXPECT_EQ(list, (std::vector<int>{99, 0, 2, 4}));
    EXPECT_TRUE(layout->IsUncovered(4));
    EXPECT_TRUE(layout->IsUncovered(0));  // half covered only
}

}  // namespace
