#include "game/board/LayoutKinds.h"

#include <gtest/gtest.h>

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

}  // namespace
