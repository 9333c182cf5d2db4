// A recorded road with a bonus tool: a player takes a pair, swaps two tiles with the swap tool
// of a shipped board and undoes the swap, while the game records a demo; played back (at
// normal speed and fast-forward) the demo makes the same screen switches and the same board
// changes at the same updates. One such demo is kept (demos/tools.dmo, with its trace in
// demos/tools.switches) that a later build must still play the same way; after a change that
// moves that road on purpose (the boards, the deal, a new product version), record it again with
//   VELM_RECORD_DEMOS=1 ctest -R test_game_tool_road

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/run/ToolTilePlayer.h"

namespace {

using namespace tooltest;

class ToolRoad : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    }
};

// The road of the kept tool demo: a pair, the swap tool on two tiles, and the swap undone.
void SwapRoad(Player& p) {
    ASSERT_TRUE(p.TakeAPair());
    const int tool = FreeToolTile(p, Layout_t::kSwapTool);
    ASSERT_GE(tool, 0) << "the board has no free swap tool tile";
    int a = -1, b = -1;
    ASSERT_TRUE(TwoTargets(p, &a, &b));
    ASSERT_TRUE(TakeTheTool(p, tool, Layout_t::kToolSwap));
    ASSERT_TRUE(p.Click(a));
    ASSERT_TRUE(p.Driver().WaitUntil("the first tile to swap to be chosen", [&] { return p.Layout().selected == a; }));
    ASSERT_TRUE(p.Click(b));
    ASSERT_TRUE(p.Driver().WaitUntil("the swap to start", [&] { return !p.Tile(tool).active; }));
    ASSERT_TRUE(p.Settle("the swap to end"));
    const size_t history = p.Layout().history.size();
    ASSERT_TRUE(p.Press(BoardWidjet_t::kUndo, "Undo"));
    ASSERT_TRUE(p.Driver().WaitUntil("the undo", [&] { return p.Layout().history.size() == history - 1; }));
    ASSERT_TRUE(p.Driver().Pass(20));
}

std::string KeptToolDemo() { return runtest::FixtureFolder() + "/tools.dmo"; }
std::string KeptToolTrace() { return runtest::FixtureFolder() + "/tools.switches"; }

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The product version text a demo file was recorded by.
std::string RecordedVersion(const std::string& bytes) {
    if (bytes.size() < 14) return std::string();
    const size_t length = static_cast<uint8_t>(bytes[12]) | (static_cast<size_t>(static_cast<uint8_t>(bytes[13])) << 8);
    return bytes.substr(14, length);
}

const ShippedBoard kToolRoadBoard{"butterfly.lay"};

// Recorded now and played back now, at normal speed and fast-forward: the same screens, the
// same board changes at the same updates. VELM_RECORD_DEMOS=1 keeps the recording as the kept
// tool demo (after a change that moves the road on purpose).
TEST_F(ToolRoad, PlaysBackTheSameAsItWasRecorded) {
    const RunHome folder;
    const std::string demo = folder.Root() + "/tools.dmo";
    const RunResult recorded =
            PlayTheBoard(runtest::ContentFolder(), kToolRoadBoard, SwapRoad, "-record \"-demofile=" + demo + "\"");
    ASSERT_FALSE(recorded.timedOut);
    ASSERT_TRUE(recorded.completed) << "the road did not come to its end:\n" << Joined(recorded.trace);
    ASSERT_EQ(recorded.exitCode, 0);
    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        const RunResult played = PlayTheBoard(runtest::ContentFolder(), kToolRoadBoard, SwapRoad,
                                              "-play \"-demofile=" + demo + "\"", fastForward);
        EXPECT_FALSE(played.timedOut);
        EXPECT_EQ(played.exitCode, 0);
        EXPECT_EQ(played.trace, recorded.trace);
    }
    if (std::getenv("VELM_RECORD_DEMOS") != nullptr) {
        runtest::WriteBytes(KeptToolDemo(), runtest::ReadBytes(demo));
        runtest::WriteBytes(KeptToolTrace(), Joined(recorded.trace));
    }
}

// The kept tool demo, recorded by an earlier build, plays the same on this one, at normal
// speed and fast-forward.
TEST_F(ToolRoad, KeptDemoStillPlays) {
    const std::string bytes = runtest::ReadBytes(KeptToolDemo());
    ASSERT_FALSE(bytes.empty()) << KeptToolDemo() << " is missing: record it with VELM_RECORD_DEMOS=1";
    std::string current;
    {
        const RunHome home;
        PlayerRun app;
        current = app.GetProductVersion(std::string());
    }
    ASSERT_EQ(RecordedVersion(bytes), current) << KeptToolDemo()
                                               << " was recorded by another version: record it again "
                                                  "with VELM_RECORD_DEMOS=1";
    std::vector<std::string> kept;
    std::istringstream in(runtest::ReadBytes(KeptToolTrace()));
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) kept.push_back(line);
    ASSERT_FALSE(kept.empty()) << KeptToolTrace() << " is missing";
    for (const bool fastForward : {false, true}) {
        SCOPED_TRACE(fastForward ? "fast-forward" : "normal speed");
        const RunResult played = PlayTheBoard(runtest::ContentFolder(), kToolRoadBoard, SwapRoad,
                                              "-play \"-demofile=" + KeptToolDemo() + "\"", fastForward);
        EXPECT_FALSE(played.timedOut);
        EXPECT_EQ(played.exitCode, 0);
        EXPECT_EQ(played.trace, kept) << "the kept tool demo plays another road; after a change that moves it on "
                                         "purpose, record it again with VELM_RECORD_DEMOS=1";
    }
}

}  // namespace
