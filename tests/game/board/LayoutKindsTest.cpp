#include "game/board/LayoutKinds.h"

#include "game/board/GameType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A layout of one row of tiles side by side on layer 0, with the given kinds in file order.
Velm::LayoutFileData Row(const std::vector<int>& kinds) {
    Velm::LayoutFileData data;
    for (size_t i = 0; i < kinds.size(); ++i) {
        Velm::LayoutFileTile tile;
        tile.column = 2 * static_cast<int>(i);
        tile.kind = kinds[i];
        data.tiles.push_back(tile);
    }
    data.itemCount = static_cast<int>(kinds.size());
    return data;
}

TEST(LayoutKinds, CountsAndDescribesTheKinds) {
    const Velm::LayoutFileData data = Row({0, 1, 0, 5, 5, 7, 8, 7, 0, 0});
    const std::map<int, int> counts = Velm::CountLayoutKinds(data);
    EXPECT_EQ(counts.at(0), 4);
    EXPECT_EQ(counts.at(5), 2);
    EXPECT_EQ(Velm::DescribeLayoutKinds(data), "swap 1, hint 2, link end 2, link 1");
    EXPECT_EQ(Velm::DescribeLayoutKinds(Row({0, 0})), "plain");
}

// What a player could not clear is refused with its reason; what he can is accepted.
TEST(LayoutKinds, RefusesWhatAPlayerCannotClear) {
    struct Case {
        const char* name;
        Velm::LayoutFileData data;
        const char* problem;  // a part of the reason, "" when accepted
    };
    Velm::LayoutFileData twoRows = Row({7, 8, 0, 0, 7});
    twoRows.tiles[4].row = 2;
    Velm::LayoutFileData rightFirst = Row({7, 8, 7, 0, 0});
    std::swap(rightFirst.tiles[0].column, rightFirst.tiles[2].column);
    const Case cases[] = {
            {"plain", Row({0, 0, 0, 0}), ""},
            {"tools alone", Row({1, 2, 4, 5, 0, 0}), ""},
            {"fixed faces and coins in pairs", Row({3, 3, 6, 6, 0, 0}), ""},
            {"a link of two ends and two links", Row({0, 7, 8, 8, 7, 0}), ""},
            {"two ends side by side", Row({7, 7}), ""},
            {"an odd number of ordinary tiles", Row({0, 0, 0, 5}), "odd number of ordinary"},
            {"a fixed face alone", Row({3, 0, 0}), "odd number of fixed"},
            {"three coins", Row({6, 6, 6, 0, 0}), "odd number of collection"},
            {"a kind without a face", Row({9, 9}), "kind 9"},
            {"a link with one end", Row({7, 8, 0, 0}), "exactly two end"},
            {"links without ends", Row({8, 8}), "exactly two end"},
            {"a link with an ordinary tile between its ends", Row({7, 8, 0, 7, 0}), "not all its links"},
            {"a link tile listed after the ends", Row({7, 7, 8, 0, 0}), "not all its links"},
            {"ends on two rows", twoRows, "different layers or rows"},
            {"the right end listed first", rightFirst, "left end is not listed first"},
    };
    for (const Case& c : cases) {
        const std::string problem = Velm::CheckLayoutKinds(c.data);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
        }
    }
}

// A board of whole tiles (x, y: half a tile is one cell, so a tile's anchor is 2x, 2y) with the
// counts the file would give it.
struct Placed {
    int layer, x, y, kind;
};
Velm::LayoutFileData Board(const std::vector<Placed>& tiles) {
    Velm::LayoutFileData data;
    for (const Placed& p : tiles) {
        Velm::LayoutFileTile tile;
        tile.layer = p.layer;
        tile.row = 2 * p.y;
        tile.column = 2 * p.x;
        tile.kind = p.kind;
        data.tiles.push_back(tile);
        data.layerCount = std::max(data.layerCount, p.layer + 1);
        data.rowCount = std::max(data.rowCount, tile.row + 2);
        data.colCount = std::max(data.colCount, tile.column + 2);
    }
    data.itemCount = static_cast<int>(tiles.size());
    return data;
}

// A tool or hint tile must be free when its level starts, by the rules of the level's mode;
// one that is not is refused, named by its index and place.
TEST(LayoutKinds, RefusesToolAndHintTilesNotFreeWhenTheLevelStarts) {
    enum { kSwap = 1, kChange = 2, kRemover = 4, kHint = 5 };
    // Three in a row with the kind in the middle, and a tile lying on the row's first tile.
    auto between = [](int kind) { return Board({{0, 0, 0, 0}, {0, 1, 0, kind}, {0, 2, 0, 0}, {1, 0, 0, 0}}); };
    // A row of two with the kind at its end, under a tile of the layer above.
    auto covered = [](int kind) { return Board({{0, 0, 0, 0}, {0, 1, 0, kind}, {1, 1, 0, 0}, {1, 3, 0, 0}}); };
    struct Case {
        const char* name;
        Velm::LayoutFileData data;
        int mode;
        const char* problem;  // a part of the reason, "" when accepted
    };
    const Case cases[] = {
            {"a hint tile at a row's open end", Board({{0, 0, 0, 0}, {0, 1, 0, kHint}}), Velm::GameUsual, ""},
            {"a hint tile covered from above", covered(kHint), Velm::GameUsual,
             "hint tile 1 (layer 0, row 0, column 2)"},
            {"a swap tool blocked on both long sides", between(kSwap), Velm::GameUsual,
             "swap tile 1 (layer 0, row 0, column 2)"},
            {"a remover tool covered, in the logical pairs", covered(kRemover), Velm::GameLogicalPair, ""},
            {"a hint tile covered, in the logical pairs", covered(kHint), Velm::GameLogicalPair, "hint tile 1"},
            {"a change tool between two tiles, in the rivers", between(kChange), Velm::Game4Rivers, ""},
            {"a change tool covered, in the rivers", covered(kChange), Velm::Game4Rivers, "change tile 1"},
            {"a swap tool between two tiles, in the swap game", between(kSwap), Velm::GameSwapColl, ""},
            {"a hint tile below the layer in play", between(kHint), Velm::GameOneUnPairColl, "hint tile 1"},
            {"two blocked tool tiles named both",
             Board({{0, 0, 0, kHint}, {0, 1, 0, kRemover}, {0, 2, 0, kSwap}, {0, 3, 0, 0}}), Velm::GameUsual,
             "remover tile 1 (layer 0, row 0, column 2); swap tile 2 (layer 0, row 0, column 4)"},
    };
    for (const Case& c : cases) {
        const std::string problem = Velm::CheckToolTilesFree(c.data, c.mode);
        if (std::string(c.problem).empty()) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.name << ": " << problem;
            EXPECT_NE(problem.find("mode " + std::to_string(c.mode)), std::string::npos) << c.name << ": " << problem;
        }
    }
}

}  // namespace
