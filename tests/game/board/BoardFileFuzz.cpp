// Fuzz target: arbitrary bytes as a board file. Every board that loads is put to the content
// checks of the layout tool (CheckLayoutKinds, and CheckToolTilesFree in each of the seven game
// modes), then dealt and played in one game mode, chosen by the input, the way the play screen
// drives the board: clicks on tiles (pairs, tools and their targets, hint tiles), the end of
// every tool's animation, undo, shuffle, hints, dropped tools and update ticks, until the board
// is cleared or the moves run out. The moves follow a generator seeded from the input, so an
// input always plays the same game. Seeded with the game's board files.
//
// Time per input: one mode is played, and its moves and shuffles (each deals again) are capped.
// A deal of the logical pairs searches pair by pair on a board its passes cannot finish, most
// of a second on the larger boards under the fuzzer's instrumentation: an input deals in one
// mode, not in all seven, and the logical pairs' mode does not shuffle. The rivers mode plays
// flat boards only, as the game's rivers levels are: its deal on a board of several layers
// searches routes pair by pair, some 60 ms in the game's build but seconds under the fuzzer's
// instrumentation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/board/BoardVisuals.h"
#include "game/board/GameType.h"
#include "game/board/GlobalLayouts.h"
#include "game/board/Layout.h"
#include "game/board/LayoutFile.h"
#include "game/board/LayoutKinds.h"
#include "game/board/LayoutListener.h"
#include "platform/CrtRand.h"
#include "tests/game/board/BoardPlaySupport.h"
#include "tests/game/board/BoardTestSupport.h"

namespace {

// Moves and shuffles a mode plays at most (no shuffle in the logical pairs' mode), and ticks a
// shuffle may take.
constexpr int kMoves = 120;
constexpr int kShuffles = 1;
constexpr int kShuffleTicks = 4 * Velm::NullBoardVisuals::kNullAnimFrames;
constexpr int kModes = 7;

// The notification the play screen needs to end the tile flights of a move.
struct FlightListener : Velm::LayoutListener {
    int flights = 0;
    void OnTilesMoved(const std::vector<Velm::LayoutFlight_t>* moved) override {
        flights = moved != nullptr ? static_cast<int>(moved->size()) : 0;
    }
};

// The choice of moves: a linear congruential generator seeded from the input.
struct Moves {
    uint32_t state;
    int Next(int bound) {
        state = state * 1664525u + 1013904223u;
        return bound > 0 ? static_cast<int>((state >> 8) % static_cast<uint32_t>(bound)) : 0;
    }
};

// The play screen's end of a tool's or a mode's animation.
void FinishPending(Velm::Layout_t& layout, const FlightListener& listener) {
    switch (layout.pendingOperation) {
        case Velm::Layout_t::kPendingSwap: layout.ApplySwap(); break;
        case Velm::Layout_t::kPendingRemover: {
            const std::vector<int> targets = layout.removerTargets;
            for (int tile : targets) {
                if (tile >= 0 && tile < layout.GetItemCount()) layout.RemoveTile(tile, 0, true, true);
            }
            layout.FinishRemoverBonus();
            break;
        }
        case Velm::Layout_t::kPendingChange: layout.ResolveGroups(); break;
        case Velm::Layout_t::kPendingFlights:
            for (int i = 0; i < listener.flights; ++i) layout.OnTileMoveFinished(i);
            break;
        default: break;
    }
}

// A click on the tile at its centre, or at the middle of a quarter of its hit rectangle when a
// tile in front covers the centre; on whatever lies there when every one is covered.
void ClickTile(Velm::Layout_t& layout, int tile) {
    const Velm::LayoutCell_t& cell = layout.Cell(tile);
    const int* rect = layout.positions[cell.layer][cell.row][cell.column];
    const int w = Velm::Layout_t::kHitWidth, h = Velm::Layout_t::kHitHeight;
    const int points[5][2] = {{static_cast<int>(cell.x), static_cast<int>(cell.y)},
                              {rect[0] + w / 4, rect[1] + h / 4},
                              {rect[0] + 3 * w / 4, rect[1] + h / 4},
                              {rect[0] + w / 4, rect[1] + 3 * h / 4},
                              {rect[0] + 3 * w / 4, rect[1] + 3 * h / 4}};
    int k = 0;
    while (k < 4 && layout.HitTest(points[k][0], points[k][1]) != tile) ++k;
    layout.HandleMouseMove(points[k][0], points[k][1]);
    layout.HandleClick(points[k][0], points[k][1]);
}

void Play(Velm::Layout_t& layout, FlightListener& listener, Moves& moves, int maxShuffles) {
    int shuffles = 0;
    for (int move = 0; move < kMoves && !layout.IsCleared(); ++move) {
        switch (moves.Next(10)) {
            case 0:
            case 1:
            case 2:
            case 3:
                if (!layout.availablePairs.empty()) {
                    const std::pair<int, int> pair = layout.availablePairs[static_cast<size_t>(
                            moves.Next(static_cast<int>(layout.availablePairs.size())))];
                    ClickTile(layout, pair.first);
                    ClickTile(layout, pair.second);
                    break;
                }
                [[fallthrough]];
            case 4:
            case 5: ClickTile(layout, moves.Next(layout.GetItemCount())); break;
            case 6: layout.Undo(); break;
            case 7:
                if (shuffles < maxShuffles && layout.CanShuffle()) {
                    ++shuffles;
                    layout.StartShuffle();
                    for (int tick = 0; tick < kShuffleTicks && layout.shuffleMode != Velm::Layout_t::kShuffleNone;
                         ++tick)
                        layout.Update();
                }
                break;
            case 8:
                if (layout.NextHint()) {
                    layout.SelectedPartner();
                    layout.HintTile(false);
                    layout.HintTile(true);
                }
                layout.DropTool();
                break;
            default:
                for (int tick = moves.Next(300); tick >= 0; --tick) layout.Update();
                layout.Draw(nullptr);
                break;
        }
        FinishPending(layout, listener);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static boardtest::FakeTileSets* sets = [] {
        auto* made = new boardtest::FakeTileSets(boardtest::PlayTileSets());
        made->sets.push_back(boardtest::MakeLogicTileSet(42));  // the logical pairs' set is the last
        for (int mode = 0; mode < kModes; ++mode) {
            Velm::Layout_t& layout = Velm::LayoutForGameType(mode);
            layout.SetTileSets(made);
            layout.Init();
        }
        return made;
    }();
    (void)sets;
    const std::string text(reinterpret_cast<const char*>(data), size);
    uint32_t seed = 2166136261u;
    for (unsigned char c : text) seed = (seed ^ c) * 16777619u;

    Velm::LayoutFileData file;
    std::string error;
    if (Velm::ParseLayoutText(text.data(), text.size(), "fuzz.lay", file, error)) {
        Velm::DescribeLayoutKinds(file);
        Velm::CheckLayoutKinds(file);
        for (int mode = 0; mode < kModes; ++mode) Velm::CheckToolTilesFree(file, mode);
    }

    const int mode = static_cast<int>(seed % kModes);
    Velm::Layout_t& layout = Velm::LayoutForGameType(mode);
    FlightListener listener;
    layout.SetListener(&listener);
    plat::CrtSrand(seed);
    Moves moves{seed};
    if (layout.LoadFromText(text, "fuzz.lay") && (mode != Velm::Game4Rivers || layout.HighestActiveLayer() == 0)) {
        layout.Deal(true);
        if (layout.GetDealError().empty()) {
            layout.toolMode = Velm::Layout_t::kNoTool;
            layout.FindAvailablePairs();
            Play(layout, listener, moves, mode == Velm::GameLogicalPair ? 0 : kShuffles);
        }
    }
    layout.SetListener(nullptr);
    return 0;
}
