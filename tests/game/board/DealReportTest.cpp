#include "game/board/Layout.h"
#include "platform/CrtRand.h"
#include "tests/game/board/BoardSolver.h"
#include "tests/game/board/BoardTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace boardtest;

namespace {

// How many of 1,000 seeded deals of the classic 144-tile layout a small solver proves
// solvable, printed. The solver's proofs are real (every removal goes through
// CanRemovePair). The deals are seeded, so the figure is fixed (604 today); the lower
// bound leaves room for changes of the solver and fails when the deal stops pairing
// tiles that are free together.
TEST(DealReport, ClassicLayoutSolvableDeals) {
    FakeTileSets sets;
    sets.sets.push_back(MakeStandardTileSet());
    auto layout = std::make_unique<TestLayout>();
    layout->SetTileSets(&sets);
    layout->Init();
    ASSERT_TRUE(layout->LoadFromText(ClassicLayoutText(), "classic"));

    constexpr int kDeals = 1000;
    SimpleSolver solver(400);
    int proven = 0;
    int passesClear = 0;
    for (unsigned seed = 1; seed <= kDeals; ++seed) {
        plat::CrtSrand(seed);
        layout->Deal(true);
        if (solver.Solve(*layout)) ++proven;
        ASSERT_EQ(layout->CountActiveTiles(), 144);  // the solver puts every tile back
        if (PlayPassesInOrder(*layout) == PassResult::Cleared) ++passesClear;
        layout->RebuildGrid();
        for (int i = 0; i < layout->itemCount; ++i) layout->Cell(i).active = true;
        layout->RebuildGrid();
    }
    std::printf(
            "classic layout: %d of %d seeded deals proven solvable by a simple solver; "
            "%d cleared by playing the deal's passes in order\n",
            proven, kDeals, passesClear);
    RecordProperty("ProvenSolvable", proven);
    EXPECT_GE(proven, 550);
    EXPECT_LE(proven, kDeals);
}

}  // namespace
