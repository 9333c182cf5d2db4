#pragma once

// Playing a shipped board through the real program, for the tool tile tests: the game on the
// virtual clock with its sounds and drawn frames in reach, a player's script (BoardDriver.h)
// that clicks tiles and buttons through the window's input queue and waits for what the board
// shows, the board's state as the tests compare it, and one run from the start of the
// program to the level that plays the board (the free-play level of that board copied into
// the list's first slot, so that the list's Play starts it). A run's trace holds its screen
// switches and every change of the board, with the update each came at.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/DisplaySetup.h"
#include "game/board/Layout.h"
#include "game/board/screen/BoardWidjet.h"
#include "game/shell/ProfileManager.h"
#include "game/shell/StageCatalogue.h"
#include "game/shell/TextTable.h"
#include "graphics/DDImage.h"
#include "graphics/DDInterface.h"
#include "platform/SyntheticInput.h"
#include "tests/game/run/BoardDriver.h"
#include "tests/game/run/PlayerScripts.h"
#include "tests/game/run/RunSupport.h"
#include "widgets/HyperlinkWidget.h"
#include "widgets/WidgetManager.h"

namespace tooltest {

using runtest::BoardDriver;
using runtest::PlayerRun;
using runtest::RunHome;
using Velm::BoardWidjet_t;
using Velm::Layout_t;
using Velm::LayoutCell_t;

// ---- The real game, with what a test needs to see of it ----------------------------------

// A frame as drawn into the drawing surface: XRGB pixels.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

class ToolRun : public PlayerRun {
public:
    struct PlayedSound {
        std::string name;
        int handle;
    };

    int PlaySound(const std::string& name, bool asBase) override {
        const int handle = PlayerRun::PlaySound(name, asBase);
        sounds.push_back({name, handle});
        return handle;
    }

    // The whole screen drawn now, as the next frame would show it. Main loop's thread.
    Frame DrawnFrame() {
        Frame frame;
        if (mDDInterface == nullptr || mWidgetManager == nullptr) return frame;
        mWidgetManager->MarkAllDirty();
        mWidgetManager->DrawScreen();
        Velm::MemoryImage* screen = mDDInterface->GetScreenImage();
        if (screen == nullptr) return frame;
        auto* surfaceImage = dynamic_cast<Velm::DDImage*>(screen);
        if (surfaceImage != nullptr && surfaceImage->mSurface) {
            // A copy sharing the surface, so that the screen image keeps its own state.
            Velm::DDInterface* display = surfaceImage->mDDInterface;
            Velm::CritSectLock lock(display->GetLock());
            Velm::DDImage copy(display);
            copy.SetSurface(surfaceImage->mSurface);
            const uint32_t* bits = copy.GetBits();
            if (bits != nullptr) {
                frame.width = copy.width;
                frame.height = copy.height;
                frame.pixels.assign(bits, bits + static_cast<size_t>(copy.width) * copy.height);
            }
            copy.ReleaseSurface();
        } else if (const uint32_t* bits = screen->GetBits()) {
            frame.width = screen->width;
            frame.height = screen->height;
            frame.pixels.assign(bits, bits + static_cast<size_t>(screen->width) * screen->height);
        }
        return frame;
    }

    std::vector<PlayedSound> sounds;
};

// Where two frames differ (by more than a rounding step in some channel).
struct Difference {
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1;
    bool Inside(int x0, int y0, int x1, int y1) const {
        return count > 0 && left >= x0 && top >= y0 && right <= x1 && bottom <= y1;
    }
    std::string Describe() const {
        std::ostringstream out;
        out << count << " pixels";
        if (count > 0) out << " from (" << left << ", " << top << ") to (" << right << ", " << bottom << ")";
        return out.str();
    }
};

inline Difference Compare(const Frame& a, const Frame& b) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.empty()) return d;
    d.left = a.width;
    d.top = a.height;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const uint32_t p = a.pixels[static_cast<size_t>(y) * a.width + x];
            const uint32_t q = b.pixels[static_cast<size_t>(y) * a.width + x];
            int most = 0;
            for (int shift : {0, 8, 16})
                most = std::max(most, std::abs(int(p >> shift & 0xFF) - int(q >> shift & 0xFF)));
            if (most <= 8) continue;
            ++d.count;
            d.left = std::min(d.left, x);
            d.top = std::min(d.top, y);
            d.right = std::max(d.right, x);
            d.bottom = std::max(d.bottom, y);
        }
    }
    return d;
}

// ---- The board as the test reads it ----------------------------------------------------------

struct TileState {
    bool active;
    int face;
    bool operator==(const TileState& o) const { return active == o.active && face == o.face; }
};
using BoardState = std::vector<TileState>;

inline BoardState Snapshot(const Layout_t& layout) {
    BoardState state;
    for (int i = 0; i < layout.itemCount; ++i) state.push_back({layout.Cell(i).active, layout.Cell(i).face});
    return state;
}

// The tiles whose state differs, for a failure message.
inline std::string Changes(const BoardState& expected, const BoardState& actual) {
    std::ostringstream out;
    if (expected.size() != actual.size()) return "the board has another number of tiles";
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == actual[i]) continue;
        out << " tile " << i << ": expected " << (expected[i].active ? "on" : "off") << " face " << expected[i].face
            << ", is " << (actual[i].active ? "on" : "off") << " face " << actual[i].face << ";";
    }
    return out.str();
}

// The script's view of the played board: clicks through the window, waits and checks.
class Player {
public:
    explicit Player(BoardDriver& driver) : mDriver(driver) {}

    ToolRun& Run() { return static_cast<ToolRun&>(mDriver.Run()); }
    BoardDriver& Driver() { return mDriver; }
    BoardWidjet_t& Board() { return *mBoard; }
    Layout_t& Layout() { return *mBoard->CurrentLayout(); }
    LayoutCell_t& Tile(int i) { return Layout().Cell(i); }

    // From the start of the program to the level's board, ready for clicks: a new player, Free
    // Play, the list's Play.
    bool ReachTheBoard() {
        runtest::ScriptedPlayer roads(false);
        const bool reached = mDriver.WaitUntil(
                "the level's board to be played",
                [&] {
                    auto* board = dynamic_cast<BoardWidjet_t*>(Run().GetScreen(Velm::GameScreenId::Board));
                    if (Run().Shown(Velm::GameScreenId::Board) && board != nullptr &&
                        board->boardState == BoardWidjet_t::kStatePlaying && board->openDialogs == 0 &&
                        Run().GetDialog(Velm::BoardDialogId::kLevelName) == nullptr) {
                        mBoard = board;
                        return true;
                    }
                    mDriver.OnLoop([&] { roads(Run()); });
                    return false;
                },
                20000);
        // The labels show the board from the first playing update on.
        return reached && mDriver.Pass(2);
    }

    // A point of the window at which the tile is the one hit: its centre when nothing above
    // covers it there, else another point of its hit rectangle. False when it cannot be hit.
    bool PointOf(int tile, int* x, int* y) {
        Layout_t& layout = Layout();
        const LayoutCell_t& cell = layout.Cell(tile);
        const Velm::Point origin = mBoard->GetAbsPos();
        std::vector<std::pair<int, int>> points = {{static_cast<int>(cell.x), static_cast<int>(cell.y)}};
        const int* rect = layout.positions[cell.layer][cell.row][cell.column];
        for (int dy = 4; dy < Layout_t::kHitHeight; dy += 6)
            for (int dx = 4; dx < Layout_t::kHitWidth; dx += 6) points.push_back({rect[0] + dx, rect[1] + dy});
        for (const auto& [px, py] : points) {
            if (layout.HitTest(px, py) != tile) continue;
            *x = origin.x + px;
            *y = origin.y + py;
            return true;
        }
        return false;
    }
    bool Clickable(int tile) {
        int x, y;
        return Tile(tile).active && PointOf(tile, &x, &y);
    }

    // A left click on the tile through the window.
    bool Click(int tile) {
        int x, y;
        if (!PointOf(tile, &x, &y)) {
            ADD_FAILURE() << "tile " << tile << " cannot be clicked: other tiles cover it";
            return false;
        }
        mDriver.OnLoop([&] { Run().ClickAt(x, y); });
        return true;
    }
    // A click on one of the board's buttons through the window, once it can be pressed.
    bool Press(int id, const std::string& what) {
        Velm::Widget* button = nullptr;
        if (!mDriver.WaitUntil(what + " to be enabled", [&] {
                button = runtest::FindButton(mBoard, id);
                return button != nullptr;
            }))
            return false;
        bool clicked = false;
        mDriver.OnLoop([&] { clicked = Run().Click(button); });
        return clicked;
    }

    // The tiles of a kind on the board that a player can click (some point of each is not
    // covered by a tile above).
    std::vector<int> ClickableTiles(int kind) {
        std::vector<int> found;
        for (int i = 0; i < Layout().itemCount; ++i)
            if (Tile(i).kind == kind && Tile(i).active && Clickable(i)) found.push_back(i);
        return found;
    }

    // The points of a pair whose first tile is `tile`: twice its class's value, and the combo
    // bonus's when the pair started it (the bonus was not on before it).
    int PairPoints(int tile, bool bonusBefore) {
        return 2 * mBoard->ClassValue(&Tile(tile)) + (!bonusBefore && Layout().comboBonusActive ? 100 : 0);
    }

    int Score() {
        const Progress_t* record = ProfileManager_t::Instance()->GetCurrentProgress();
        return record != nullptr ? record->gameScore : -1;
    }

    // The labels say what the board holds: the pairs it offers now and the tiles left to play.
    void ExpectLabelsAgree(const std::string& when) {
        int playable = 0;
        for (int i = 0; i < Layout().itemCount; ++i) {
            const LayoutCell_t& cell = Tile(i);
            if (cell.active && (cell.kind == Layout_t::kOrdinary || cell.kind == Layout_t::kCollection)) ++playable;
        }
        TextTable_t* texts = TextTable_t::Instance();
        ASSERT_NE(mBoard->matchesLbl, nullptr);
        ASSERT_NE(mBoard->tilesRemainingLbl, nullptr);
        EXPECT_EQ(mBoard->matchesLbl->mLabel,
                  texts->Lookup("Matches") + " " + std::to_string(Layout().availablePairs.size()))
                << when;
        EXPECT_EQ(mBoard->tilesRemainingLbl->mLabel, texts->Lookup("TilesRemaining") + " " + std::to_string(playable))
                << when;
    }

    // Whether the game has played the named sound since `from` (an index into the sounds), and
    // the engine started it.
    void ExpectSounds(size_t from, const std::vector<std::string>& names, const std::string& when) {
        std::vector<std::string> played;
        for (size_t i = from; i < Run().sounds.size(); ++i) played.push_back(Run().sounds[i].name);
        size_t at = 0;
        for (const std::string& name : names) {
            auto found = std::find(played.begin() + static_cast<long>(at), played.end(), name);
            if (found == played.end()) {
                std::string all;
                for (const std::string& p : played) all += " " + p;
                ADD_FAILURE() << when << ": sound \"" << name << "\" was not played in order; played:" << all;
                return;
            }
            const size_t index = from + static_cast<size_t>(found - played.begin());
            EXPECT_NE(Run().sounds[index].handle, 0) << when << ": sound \"" << name << "\" did not start";
            at = static_cast<size_t>(found - played.begin()) + 1;
        }
    }

    // The move's state has settled: no tool or tool move under way, the effects of removals gone
    // and the labels updated.
    bool Settle(const std::string& what) {
        return mDriver.WaitUntil(what, [&] {
            return Layout().toolMode == Layout_t::kNoTool && !Layout().IsOperationPending() && Board().listA.IsEmpty();
        }) && mDriver.Pass(2);
    }

    // Clicks the two tiles of a pair and waits for the pair's move and its effects to end.
    bool ClickPair(int a, int b) {
        Layout_t& layout = Layout();
        const size_t history = layout.history.size();
        if (!Click(a) ||
            !mDriver.WaitUntil("the pair's first tile to be selected", [&] { return layout.selected == a; }))
            return false;
        if (!Click(b) || !mDriver.WaitUntil("the pair to go", [&] { return layout.history.size() == history + 1; }))
            return false;
        return Settle("the pair's removal to end");
    }

    // Takes the first pair the board offers whose tiles can be clicked, none of them of the
    // kind `spare`; false with none.
    bool TakeAPair(int* first = nullptr, int* second = nullptr, int spare = -1) {
        for (const std::pair<int, int>& pair : Layout().availablePairs) {
            const int a = pair.first, b = pair.second;
            if (Tile(a).kind == spare || Tile(b).kind == spare || !Clickable(a) || !Clickable(b)) continue;
            if (first != nullptr) *first = a;
            if (second != nullptr) *second = b;
            return ClickPair(a, b);
        }
        ADD_FAILURE() << "the board offers no pair whose tiles can be clicked";
        return false;
    }

    // One step of clearing the board towards buried tiles. Tool tiles are taken off as they
    // come free (a hint tile used; a tool used on two tiles of one face, which changes no face,
    // or the remover on any tile), then the next pair of the deal's order (taken in turn, its
    // pairs clear the board once the tools are gone), else any pair offered that holds no tile
    // of the kind `spare`. False when nothing can be taken.
    bool TakeTheNextPair(int spare = -1) {
        Layout_t& layout = Layout();
        const size_t history = layout.history.size();
        for (int kind : {Layout_t::kHintTile, Layout_t::kRemoverTool, Layout_t::kSwapTool, Layout_t::kChangeTool}) {
            for (int tool : ClickableTiles(kind)) {
                if (!layout.IsTileFree(tool)) continue;
                if (!Click(tool)) return false;
                if (kind != Layout_t::kHintTile) {
                    if (!mDriver.WaitUntil("the tool to be taken", [&] { return layout.bonusTile == tool; }))
                        return false;
                    // The remover takes one target; the others two, of one face where there are.
                    const std::vector<int> tiles = ClickableTiles(Layout_t::kOrdinary);
                    std::vector<int> targets;
                    for (int tile : tiles)
                        if (targets.empty() || Tile(tile).face == Tile(targets[0]).face) targets.push_back(tile);
                    if (targets.size() < 2 && tiles.size() >= 2) targets = {tiles[0], tiles[1]};
                    targets.resize(std::min<size_t>(targets.size(), kind == Layout_t::kRemoverTool ? 1 : 2));
                    for (int target : targets) {
                        if (!Click(target) || !mDriver.Pass(3)) return false;
                    }
                }
                return mDriver.WaitUntil("the tool tile to go", [&] { return layout.history.size() == history + 1; }) &&
                       Settle("the tool's move to end");
            }
        }
        for (const std::pair<int, int>& pair : layout.GetDealtPairs()) {
            const int a = pair.first, b = pair.second;
            if (!Tile(a).active || !Tile(b).active) continue;
            if (layout.IsTileFree(a) && layout.IsTileFree(b) && layout.TilesMatch(a, b, false) && Clickable(a) &&
                Clickable(b))
                return ClickPair(a, b);
        }
        return TakeAPair(nullptr, nullptr, spare);
    }

    // What Undo takes back for the last move: the class value of every tile of its records
    // (gold and higher classes cost nothing), the score staying at 0 or above.
    int ScoreAfterUndo(int before) {
        int charge = 0;
        for (const Velm::LayoutMove_t& record : Layout().history.back()) {
            const int group = Layout().GroupNumberOfFace(record.face);
            if (group >= 0 && group <= 2) charge += FaceValue(record.face);
        }
        return std::max(0, before - charge);
    }
    int FaceValue(int face) {
        const Velm::BonusSettings& bonus = Run().GetBonusSettings();
        switch (Layout().GroupNumberOfFace(face)) {
            case 0: return bonus.bonusSimple;
            case 1: return bonus.bonusFlower;
            case 2: return bonus.bonusSeason;
            default: return bonus.bonusGold;
        }
    }

    // Presses Undo and checks that the board, the score and the labels are back as `before`.
    void UndoAndExpect(const BoardState& before, const std::string& what) {
        const size_t history = Layout().history.size();
        const int expectedScore = ScoreAfterUndo(Score());
        const size_t sounds = Run().sounds.size();
        if (!Press(BoardWidjet_t::kUndo, "Undo") ||
            !mDriver.WaitUntil("the undo of " + what, [&] { return Layout().history.size() == history - 1; }) ||
            !Settle("the undo to settle"))
            return;
        const BoardState after = Snapshot(Layout());
        EXPECT_TRUE(after == before) << "undo of " << what << " left the board changed:" << Changes(before, after);
        EXPECT_EQ(Score(), expectedScore) << "undo of " << what;
        ExpectSounds(sounds, {"undo"}, "undo of " + what);
        ExpectLabelsAgree("after the undo of " + what);
    }

    // Draws the frame now, on the loop's thread, with `hide` done before and `show` after.
    Frame DrawWithout(const std::function<void()>& hide, const std::function<void()>& show) {
        Frame frame;
        mDriver.OnLoop([&] {
            if (hide) hide();
            frame = Run().DrawnFrame();
            if (show) show();
        });
        return frame;
    }

private:
    BoardDriver& mDriver;
    BoardWidjet_t* mBoard = nullptr;
};

// ---- The runs -----------------------------------------------------------------------------

// The shipped board that holds a kind of tile, by its layout file.
struct ShippedBoard {
    std::string layout;
};

// The level of the simple game's pages that plays the board (else the adventure's level that
// does), copied whole (its game type, time and name come with it) into the first slot of the
// first page, so that the list's Play starts it. False when no shipped level plays the board.
inline bool PutTheBoardFirst(PlayerRun& run, const ShippedBoard& board) {
    HighScoreTable_t::Instance()->SetDefaults();
    StageCatalogue_t* stages = run.GetSimpleStages();
    if (stages->stages.empty() || stages->stages[0]->games0.empty()) return false;
    const StageLevel_t* shipped = nullptr;
    for (const StageCatalogue_t* catalogue : {stages, run.GetAdventureStages()}) {
        if (catalogue == nullptr) continue;
        for (const auto& stage : catalogue->stages)
            for (const auto& level : stage->games0)
                if (shipped == nullptr && level->layout == board.layout) shipped = level.get();
    }
    if (shipped == nullptr) return false;
    *stages->stages[0]->games0[0] = StageLevel_t(*shipped);
    return true;
}

// A line of the run's trace for every change of what the board holds (its moves, tool,
// pending tool move, tiles and score), with the update it came at: a demo played back must
// make the same changes at the same updates.
class BoardWatch {
public:
    void operator()(PlayerRun& run) {
        auto* board = dynamic_cast<BoardWidjet_t*>(run.GetScreen(Velm::GameScreenId::Board));
        if (board == nullptr || !run.Shown(Velm::GameScreenId::Board)) return;
        const Layout_t* layout = board->CurrentLayout();
        uint64_t hash = 0xcbf29ce484222325ull;
        for (const TileState& tile : Snapshot(*layout))
            hash = (hash ^ static_cast<uint64_t>(tile.face * 2 + (tile.active ? 1 : 0))) * 0x100000001b3ull;
        const Progress_t* record = ProfileManager_t::Instance()->GetCurrentProgress();
        std::ostringstream state;
        state << "moves " << layout->history.size() << " tool " << layout->toolMode << " pending "
              << layout->pendingOperation << " tiles " << std::hex << hash << std::dec << " score "
              << (record != nullptr ? record->gameScore : -1);
        if (state.str() == mLast) return;
        mLast = state.str();
        run.trace.push_back(std::to_string(run.GetUpdateCount()) + ": " + mLast);
    }

private:
    std::string mLast;
};

// One run of the game in a fresh home with a new player and the board under test in the
// list's first slot. Live (or recorded into a demo, with options "-record ..."), `body` is the
// player's script, and the window is closed when it has ended; played from a demo, the demo
// gives the input back. The trace holds the screen switches and the board's changes.
struct RunResult {
    bool shipped = false;  // a shipped level plays the board
    int exitCode = -1;
    bool completed = false;
    bool timedOut = false;
    std::vector<std::string> trace;
};

inline RunResult PlayTheBoard(const std::string& content, const ShippedBoard& board,
                              const std::function<void(Player&)>& body, const std::string& options = std::string(),
                              bool fastForward = false) {
    const RunHome home(content);
    runtest::Watchdog watchdog(600, "a played board");
    RunResult result;
    BoardDriver driver([&](BoardDriver& d) {
        Player player(d);
        if (!player.ReachTheBoard()) return;
        body(player);
        // Done: the window is closed, as a player closes it.
        d.OnLoop([&] { plat::SynthesizeWindowEvent(*d.Run().GetMainWindow(), plat::SyntheticWindowEvent::Close); });
    });
    {
        ToolRun run;
        BoardWatch watch;
        run.afterLoading = [&board, &result, fastForward](PlayerRun& r) {
            result.shipped = PutTheBoardFirst(r, board);
            if (fastForward) r.FastForwardToTheEnd();
        };
        run.everyUpdate = [&watch](PlayerRun& r) {
            runtest::CloseLevelComplete(r);
            watch(r);
        };
        run.script = [&driver](PlayerRun& r) { driver(r); };
        result.exitCode = run.Run(options, 5 * 60 * 1000);
        driver.Stop();
        result.timedOut = run.timedOut;
        result.trace = run.trace;
    }
    result.completed = driver.Completed();
    return result;
}

// Two ordinary tiles a player can click whose faces do not match; false when the board has
// none. With `plain`, the second is of the plain class (it matches by equal face only).
inline bool TwoTargets(Player& p, int* a, int* b, bool plain = false) {
    const std::vector<int> tiles = p.ClickableTiles(Layout_t::kOrdinary);
    for (int first : tiles) {
        for (int second : tiles) {
            if (first == second || p.Layout().FacesMatch(p.Tile(first).face, p.Tile(second).face)) continue;
            if (plain && p.Layout().GroupNumberOfFace(p.Tile(second).face) != 0) continue;
            *a = first;
            *b = second;
            return true;
        }
    }
    return false;
}

// The free tool tile of a kind on the board, as the player clicks it.
inline int FreeToolTile(Player& p, int kind) {
    for (int tile : p.ClickableTiles(kind))
        if (p.Layout().IsTileFree(tile)) return tile;
    return -1;
}

// Clicks a tool tile and waits for its tool to be taken up.
inline bool TakeTheTool(Player& p, int tool, int toolMode) {
    return p.Click(tool) && p.Driver().WaitUntil("the tool to be taken", [&] {
        return p.Layout().toolMode == toolMode && p.Layout().bonusTile == tool && p.Board().toolRing != nullptr;
    });
}

}  // namespace tooltest
