// The bonus tiles of the shipped boards played in the real game, as a player plays them: the
// program runs its real loop on the virtual clock, headless on the generated content, and the
// player's script clicks through the window's input queue (a new player, Free Play, the level
// list's Play, then the tiles). For each kind of tile the script takes the free tool tile,
// clicks its targets and checks the board: the swap tool exchanges two faces, the change tool
// gives every tile matching its second target the face of its first, the remover takes away
// every ordinary tile matching its target, a hint tile is consumed with its move in the
// history and the tiles it shows, linked tiles go with their ends, and the board counts as
// cleared once its last collection tile is gone. Undo brings each move back; the score and
// the "Moves available" and "Tiles left" labels agree with the board after every step, the
// sounds of each tool are played, and the tool's ring, sparks and movers are drawn (the frame
// drawn with and without each of them differs where it should).
//
// The boards are the shipped ones: the free-play level that plays the board is copied into
// the list's first slot, so that the list's Play starts it. A road with the swap tool is also
// kept as a demo (demos/tools.dmo, with its trace of switches and board changes in
// demos/tools.switches) that must play back the same; after a change that moves that road on
// purpose (the boards, the deal, a new product version), record it again with
//   VELM_RECORD_DEMOS=1 ctest -R test_game_tool_tiles

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/DisplaySetup.h"
#include "game/board/Layout.h"
#include "game/board/effects/EffectChange3One.h"
#include "game/board/effects/EffectRemover.h"
#include "game/board/effects/EffectSinus.h"
#include "game/board/effects/HintEffect.h"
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

namespace {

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

Difference Compare(const Frame& a, const Frame& b) {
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

BoardState Snapshot(const Layout_t& layout) {
    BoardState state;
    for (int i = 0; i < layout.itemCount; ++i) state.push_back({layout.Cell(i).active, layout.Cell(i).face});
    return state;
}

// The tiles whose state differs, for a failure message.
std::string Changes(const BoardState& expected, const BoardState& actual) {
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

    // The free ordinary tiles, as a player would pick them (clickable ones only).
    std::vector<int> ClickableTiles(int kind) {
        std::vector<int> found;
        for (int i = 0; i < Layout().itemCount; ++i)
            if (Tile(i).kind == kind && Tile(i).active && Clickable(i)) found.push_back(i);
        return found;
    }
    int FirstTileOfKind(int kind) {
        for (int i = 0; i < Layout().itemCount; ++i)
            if (Tile(i).kind == kind && Tile(i).active) return i;
        return -1;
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

    // Takes the first pair the board offers whose tiles can be clicked; false with none.
    bool TakeAPair(int* first = nullptr, int* second = nullptr) {
        for (const std::pair<int, int>& pair : Layout().availablePairs) {
            const int a = pair.first, b = pair.second;
            if (!Clickable(a) || !Clickable(b)) continue;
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
    // pairs clear the board once the tools are gone), else any pair offered. False when nothing
    // can be taken.
    bool TakeTheNextPair() {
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
        return TakeAPair();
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

// The level of the simple game's pages that plays the board, copied whole (its game type,
// time and name come with it) into the first slot of the first page, so that the list's Play
// starts it. False when no shipped level plays the board.
bool PutTheBoardFirst(PlayerRun& run, const ShippedBoard& board) {
    HighScoreTable_t::Instance()->SetDefaults();
    StageCatalogue_t* stages = run.GetSimpleStages();
    if (stages->stages.empty() || stages->stages[0]->games0.empty()) return false;
    const StageLevel_t* shipped = nullptr;
    for (const auto& stage : stages->stages)
        for (const auto& level : stage->games0)
            if (shipped == nullptr && level->layout == board.layout) shipped = level.get();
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

RunResult PlayTheBoard(const std::string& content, const ShippedBoard& board, const std::function<void(Player&)>& body,
                       const std::string& options = std::string(), bool fastForward = false) {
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

class ToolTiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
    }
    void Play(const ShippedBoard& board, const std::function<void(Player&)>& body) {
        const RunResult result = PlayTheBoard(runtest::ContentFolder(), board, body);
        EXPECT_TRUE(result.shipped) << "no level of the simple game plays " << board.layout;
        EXPECT_FALSE(result.timedOut) << "the run hung";
        EXPECT_TRUE(result.completed) << "the player's script did not come to its end";
        EXPECT_EQ(result.exitCode, 0);
    }
};

// ---- The tools' pictures --------------------------------------------------------------------

// The tool ring is drawn around the tool tile: the frame with and without it differ, and only
// about the tile.
void ExpectRingDrawn(Player& p, int tool) {
    BoardWidjet_t& board = p.Board();
    ASSERT_NE(board.toolRing, nullptr) << "the tool has no ring";
    const Frame with = p.DrawWithout(nullptr, nullptr);
    int layer = 0;
    const Frame without = p.DrawWithout(
            [&] {
                layer = board.toolRing->layer;
                board.toolRing->layer = -1;
            },
            [&] { board.toolRing->layer = layer; });
    ASSERT_FALSE(with.pixels.empty()) << "no frame could be read";
    const Difference d = Compare(with, without);
    const int cx = static_cast<int>(p.Tile(tool).x) + 5, cy = static_cast<int>(p.Tile(tool).y) - 5;
    EXPECT_GE(d.count, 30) << "the ring is not drawn: " << d.Describe();
    EXPECT_TRUE(d.Inside(cx - 160, cy - 160, cx + 160, cy + 160))
            << "the ring is drawn away from the tool tile at (" << cx << ", " << cy << "): " << d.Describe();
}

// The area a flight from one tile to another may draw in: both tiles, the arc's bow (a third
// of the distance at most) and the sparks' spread about the mover.
Difference FlightArea(const LayoutCell_t& from, const std::vector<const LayoutCell_t*>& to) {
    Difference area;
    area.count = 1;
    area.left = area.right = static_cast<int>(from.x);
    area.top = area.bottom = static_cast<int>(from.y);
    int longest = 0;
    for (const LayoutCell_t* tile : to) {
        area.left = std::min(area.left, static_cast<int>(tile->x));
        area.right = std::max(area.right, static_cast<int>(tile->x));
        area.top = std::min(area.top, static_cast<int>(tile->y));
        area.bottom = std::max(area.bottom, static_cast<int>(tile->y));
        const float dx = tile->x - from.x, dy = tile->y - from.y;
        longest = std::max(longest, static_cast<int>(std::sqrt(dx * dx + dy * dy)));
    }
    const int margin = longest / 3 + 90;
    area.left -= margin;
    area.top -= margin;
    area.right += margin;
    area.bottom += margin;
    return area;
}

void ExpectInside(const Difference& d, const Difference& area, const std::string& what) {
    EXPECT_TRUE(d.Inside(area.left, area.top, area.right, area.bottom))
            << what << " drawn outside the flight's area (" << area.left << ", " << area.top << ") to (" << area.right
            << ", " << area.bottom << "): " << d.Describe();
}

// The swap's two flights on their way: each mover shows its tile's picture and trails sparks.
void ExpectSwapFlightDrawn(Player& p, int a, int b) {
    BoardWidjet_t& board = p.Board();
    std::vector<EffectSinus*> flights;
    for (int i = 0; i < board.listA.Count(); ++i)
        if (auto* flight = dynamic_cast<EffectSinus*>(board.listA.At(i))) flights.push_back(flight);
    ASSERT_EQ(flights.size(), 2u) << "the swap does not fly both tiles";
    for (EffectSinus* flight : flights)
        ASSERT_TRUE(flight->mover != nullptr && !flight->mover->HasArrived()) << "a flight ended too soon";
    std::vector<std::vector<std::unique_ptr<Velm::Particle>>> kept(flights.size());
    const auto swapSparks = [&] {
        for (size_t i = 0; i < flights.size(); ++i) kept[i].swap(flights[i]->sparks);
    };
    const Frame all = p.DrawWithout(nullptr, nullptr);
    const Frame noSparks = p.DrawWithout(swapSparks, swapSparks);
    const Frame none = p.DrawWithout(
            [&] {
                for (EffectSinus* f : flights) f->drawLayer = 2;
            },
            [&] {
                for (EffectSinus* f : flights) f->drawLayer = 0;
            });
    ASSERT_FALSE(all.pixels.empty()) << "no frame could be read";
    const Difference area = FlightArea(p.Tile(a), {&p.Tile(b)});
    const Difference sparks = Compare(all, noSparks);
    EXPECT_GE(sparks.count, 5) << "the swap's sparks are not drawn: " << sparks.Describe();
    ExpectInside(sparks, area, "the swap's sparks are");
    const Difference movers = Compare(noSparks, none);
    EXPECT_GE(movers.count, 200) << "the swap's movers are not drawn: " << movers.Describe();
    ExpectInside(movers, area, "the swap's movers are");
}

// Two ordinary tiles a player can click whose faces do not match; false when the board has
// none. With `plain`, the second is of the plain class (it matches by equal face only).
bool TwoTargets(Player& p, int* a, int* b, bool plain = false) {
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
int FreeToolTile(Player& p, int kind) {
    for (int tile : p.ClickableTiles(kind))
        if (p.Layout().IsTileFree(tile)) return tile;
    return -1;
}

// A pair first, so that the score has points an undo can take back.
void TakeAPairFirst(Player& p) {
    const int score = p.Score();
    const bool bonus = p.Layout().comboBonusActive;
    int a = -1, b = -1;
    ASSERT_TRUE(p.TakeAPair(&a, &b));
    EXPECT_FALSE(p.Tile(a).active);
    EXPECT_FALSE(p.Tile(b).active);
    EXPECT_EQ(p.Score(), score + p.PairPoints(a, bonus)) << "a pair's points";
    p.ExpectLabelsAgree("after a pair");
}

// Clicks a tool tile and waits for its tool to be taken up.
bool TakeTheTool(Player& p, int tool, int toolMode) {
    return p.Click(tool) && p.Driver().WaitUntil("the tool to be taken", [&] {
        return p.Layout().toolMode == toolMode && p.Layout().bonusTile == tool && p.Board().toolRing != nullptr;
    });
}

// The swap tool: the two chosen tiles fly to each other's place and exchange faces; the tool
// tile goes. Undo gives both their faces back and the tool tile returns.
void PlaySwap(Player& p) {
    TakeAPairFirst(p);
    const int tool = FreeToolTile(p, Layout_t::kSwapTool);
    ASSERT_GE(tool, 0) << "the board has no free swap tool tile";
    int a = -1, b = -1;
    ASSERT_TRUE(TwoTargets(p, &a, &b)) << "no two tiles of different faces to swap";
    const BoardState before = Snapshot(p.Layout());
    const int score = p.Score();
    const size_t history = p.Layout().history.size();
    const size_t sounds = p.Run().sounds.size();

    ASSERT_TRUE(TakeTheTool(p, tool, Layout_t::kToolSwap));
    ExpectRingDrawn(p, tool);
    p.ExpectSounds(sounds, {"swap"}, "the swap tool taken");
    ASSERT_TRUE(p.Click(a));
    ASSERT_TRUE(p.Driver().WaitUntil("the first tile to swap to be chosen", [&] { return p.Layout().selected == a; }));
    ASSERT_TRUE(p.Click(b));
    ASSERT_TRUE(p.Driver().WaitUntil("the swap to start", [&] { return !p.Tile(tool).active; }));
    EXPECT_EQ(p.Board().toolRing, nullptr) << "the ring stays after the tool was used";
    p.ExpectSounds(sounds, {"swap", "swapbonus"}, "the swap tool used");
    ASSERT_TRUE(p.Driver().Pass(20));
    ExpectSwapFlightDrawn(p, a, b);
    ASSERT_TRUE(p.Settle("the swap to end"));

    BoardState expected = before;
    expected[static_cast<size_t>(tool)].active = false;
    std::swap(expected[static_cast<size_t>(a)].face, expected[static_cast<size_t>(b)].face);
    const BoardState after = Snapshot(p.Layout());
    EXPECT_TRUE(after == expected) << "the swap did not exchange the two faces alone:" << Changes(expected, after);
    EXPECT_EQ(p.Layout().history.size(), history + 1);
    EXPECT_EQ(p.Score(), score) << "a swap earns nothing";
    p.ExpectSounds(sounds, {"swap", "swapbonus", "SwapDone"}, "the swap ended");
    p.ExpectLabelsAgree("after the swap");

    p.UndoAndExpect(before, "the swap");
}

TEST_F(ToolTiles, SwapExchangesTwoFaces) { Play({"butterfly.lay"}, PlaySwap); }

// The change tool: every tile whose face matches the second chosen tile's takes the face of
// the first (the second tile itself included); the tool tile goes. Undo gives the faces back
// and the tool tile returns.
void PlayChange(Player& p) {
    TakeAPairFirst(p);
    const int tool = FreeToolTile(p, Layout_t::kChangeTool);
    ASSERT_GE(tool, 0) << "the board has no free change tool tile";
    int source = -1, target = -1;
    ASSERT_TRUE(TwoTargets(p, &source, &target, true)) << "no two tiles of different faces to change";
    const BoardState before = Snapshot(p.Layout());
    const int score = p.Score();
    const size_t history = p.Layout().history.size();
    const size_t sounds = p.Run().sounds.size();
    const int sourceFace = p.Tile(source).face, targetFace = p.Tile(target).face;

    ASSERT_TRUE(TakeTheTool(p, tool, Layout_t::kToolChange));
    ExpectRingDrawn(p, tool);
    p.ExpectSounds(sounds, {"change"}, "the change tool taken");
    ASSERT_TRUE(p.Click(source));
    ASSERT_TRUE(p.Driver().WaitUntil("the face to change to be chosen", [&] { return p.Layout().selected == source; }));
    ASSERT_TRUE(p.Click(target));
    ASSERT_TRUE(p.Driver().WaitUntil("the change", [&] { return !p.Tile(tool).active; }));
    EXPECT_EQ(p.Board().toolRing, nullptr) << "the ring stays after the tool was used";
    ASSERT_TRUE(p.Settle("the change's flashes to end"));

    // A face of the plain class matches equal faces only.
    BoardState expected = before;
    expected[static_cast<size_t>(tool)].active = false;
    int changed = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (static_cast<int>(i) == source || !expected[i].active || expected[i].face != targetFace) continue;
        expected[i].face = sourceFace;
        ++changed;
    }
    ASSERT_GE(changed, 1);
    const BoardState after = Snapshot(p.Layout());
    EXPECT_TRUE(after == expected) << "the change did not give face " << sourceFace << " to every tile of face "
                                   << targetFace << ":" << Changes(expected, after);
    EXPECT_EQ(p.Layout().history.size(), history + 1);
    EXPECT_EQ(p.Score(), score) << "a change earns nothing";
    p.ExpectSounds(sounds, {"change", "changebonus"}, "the change tool used");
    p.ExpectLabelsAgree("after the change");

    p.UndoAndExpect(before, "the change");
}

// The remover's sparks fly from the tool tile to its targets (its movers themselves are
// invisible: the sparks show their way).
void ExpectRemoverFlightDrawn(Player& p, int tool, const std::vector<int>& targets) {
    BoardWidjet_t& board = p.Board();
    EffectRemover* flight = nullptr;
    for (int i = 0; i < board.listA.Count(); ++i)
        if (auto* remover = dynamic_cast<EffectRemover*>(board.listA.At(i))) flight = remover;
    ASSERT_NE(flight, nullptr) << "the remover does not fly";
    ASSERT_EQ(flight->movers.size(), targets.size()) << "not one mover per target";
    ASSERT_FALSE(flight->allArrived) << "the remover's movers arrived too soon";
    const Frame all = p.DrawWithout(nullptr, nullptr);
    const Frame none = p.DrawWithout([&] { flight->drawLayer = 2; }, [&] { flight->drawLayer = 0; });
    ASSERT_FALSE(all.pixels.empty()) << "no frame could be read";
    std::vector<const LayoutCell_t*> to;
    for (int target : targets) to.push_back(&p.Tile(target));
    const Difference sparks = Compare(all, none);
    EXPECT_GE(sparks.count, 5) << "the remover's sparks are not drawn: " << sparks.Describe();
    ExpectInside(sparks, FlightArea(p.Tile(tool), to), "the remover's sparks are");
}

// The remover: every ordinary tile whose face matches the chosen tile's is taken away, one
// mover flying to each; the tool tile goes. Undo brings them all back.
void PlayRemover(Player& p) {
    TakeAPairFirst(p);
    const int tool = FreeToolTile(p, Layout_t::kRemoverTool);
    ASSERT_GE(tool, 0) << "the board has no free remover tile";
    // A target of the plain class (it matches equal faces only) with another tile of its face.
    int target = -1;
    std::vector<int> targets;
    for (int tile : p.ClickableTiles(Layout_t::kOrdinary)) {
        if (p.Layout().GroupNumberOfFace(p.Tile(tile).face) != 0) continue;
        targets.clear();
        for (int i = 0; i < p.Layout().itemCount; ++i) {
            const LayoutCell_t& cell = p.Tile(i);
            if (cell.active && cell.kind == Layout_t::kOrdinary && cell.face == p.Tile(tile).face) targets.push_back(i);
        }
        if (targets.size() >= 2) {
            target = tile;
            break;
        }
    }
    ASSERT_GE(target, 0) << "no tile a remover could take with others";
    const BoardState before = Snapshot(p.Layout());
    const int score = p.Score();
    const size_t history = p.Layout().history.size();
    const size_t sounds = p.Run().sounds.size();

    ASSERT_TRUE(TakeTheTool(p, tool, Layout_t::kToolRemover));
    ExpectRingDrawn(p, tool);
    p.ExpectSounds(sounds, {"swap"}, "the remover taken");
    ASSERT_TRUE(p.Click(target));
    ASSERT_TRUE(p.Driver().WaitUntil("the remover to start", [&] { return !p.Tile(tool).active; }));
    EXPECT_EQ(p.Board().toolRing, nullptr) << "the ring stays after the tool was used";
    p.ExpectSounds(sounds, {"swap", "remover"}, "the remover used");
    ASSERT_TRUE(p.Driver().Pass(30));
    ExpectRemoverFlightDrawn(p, tool, targets);
    ASSERT_TRUE(p.Settle("the remover to end"));

    BoardState expected = before;
    expected[static_cast<size_t>(tool)].active = false;
    for (int tile : targets) expected[static_cast<size_t>(tile)].active = false;
    const BoardState after = Snapshot(p.Layout());
    EXPECT_TRUE(after == expected) << "the remover did not take exactly the tiles of face " << p.Tile(target).face
                                   << ":" << Changes(expected, after);
    EXPECT_EQ(p.Layout().history.size(), history + 1);
    EXPECT_EQ(p.Score(), score) << "the remover earns nothing";
    p.ExpectLabelsAgree("after the remover");

    p.UndoAndExpect(before, "the remover");
}

// A hint tile: the click takes it away at once, its move in the history, and for the hint time
// every selection shows the selected tile's partners. Undo brings it back and ends the time.
void PlayHint(Player& p) {
    TakeAPairFirst(p);
    const int hint = FreeToolTile(p, Layout_t::kHintTile);
    ASSERT_GE(hint, 0) << "the board has no free hint tile";
    const BoardState before = Snapshot(p.Layout());
    const int score = p.Score();
    const size_t history = p.Layout().history.size();
    const size_t sounds = p.Run().sounds.size();

    ASSERT_TRUE(p.Click(hint));
    ASSERT_TRUE(p.Driver().WaitUntil("the hint tile to be used", [&] { return !p.Tile(hint).active; }));
    EXPECT_GT(p.Board().hintTicks, 0) << "the hint time did not start";
    ASSERT_EQ(p.Layout().history.size(), history + 1) << "the hint tile's move is not in the history";
    const Velm::LayoutMoveList& move = p.Layout().history.back();
    ASSERT_EQ(move.size(), 1u);
    EXPECT_EQ(move[0].tile, hint);
    EXPECT_EQ(move[0].action, Velm::LayoutMove_t::kHintUsed);
    BoardState expected = before;
    expected[static_cast<size_t>(hint)].active = false;
    EXPECT_TRUE(Snapshot(p.Layout()) == expected) << Changes(expected, Snapshot(p.Layout()));
    p.ExpectSounds(sounds, {"SelectColl"}, "the hint tile clicked");

    // A tile of an offered pair selected: the markers show it and each tile that pairs with it.
    ASSERT_FALSE(p.Layout().availablePairs.empty());
    int chosen = -1;
    for (const auto& [a, b] : p.Layout().availablePairs) {
        if (p.Clickable(a)) {
            chosen = a;
            break;
        }
    }
    ASSERT_GE(chosen, 0) << "no tile of an offered pair can be clicked";
    std::set<int> shown = {chosen};
    for (const auto& [a, b] : p.Layout().availablePairs) {
        if (a == chosen) shown.insert(b);
        if (b == chosen) shown.insert(a);
    }
    ASSERT_TRUE(p.Driver().Pass(2));
    ASSERT_TRUE(p.Click(chosen));
    ASSERT_TRUE(p.Driver().WaitUntil("the markers of the hint time",
                                     [&] { return p.Layout().selected == chosen && p.Board().listD.Count() > 0; }));
    std::set<std::pair<int, int>> marked;
    for (int i = 0; i < p.Board().listD.Count(); ++i) {
        auto* marker = dynamic_cast<HintEffect*>(p.Board().listD.At(i));
        ASSERT_NE(marker, nullptr);
        marked.insert({static_cast<int>(marker->anims[0].x), static_cast<int>(marker->anims[0].y)});
    }
    std::set<std::pair<int, int>> partners;
    for (int tile : shown)
        partners.insert({static_cast<int>(p.Tile(tile).x + 5), static_cast<int>(p.Tile(tile).y - 5)});
    EXPECT_EQ(marked, partners) << "the hint time does not mark the selected tile and its partners";
    EXPECT_GE(partners.size(), 2u) << "no pair shown";
    EXPECT_EQ(p.Score(), score);
    p.ExpectLabelsAgree("in the hint time");

    p.UndoAndExpect(before, "the hint tile");
    EXPECT_EQ(p.Board().hintTicks, 0) << "undo did not end the hint time";
    EXPECT_EQ(p.Board().listD.Count(), 0) << "the hint markers stay after the undo";
}

// Linked tiles: the pair of a link's two ends takes every link tile between them with it.
// Undo brings the ends and the links back.
void PlayLinked(Player& p) {
    // The ends: a kind from the first linked kind on held by exactly two tiles, with links.
    int kind = -1;
    std::vector<int> ends, links;
    for (int k = Layout_t::kFirstLinked; k < 20 && kind < 0; ++k) {
        ends.clear();
        links.clear();
        for (int i = 0; i < p.Layout().itemCount; ++i) {
            if (p.Tile(i).kind == k) ends.push_back(i);
            if (p.Tile(i).kind == k + 1) links.push_back(i);
        }
        if (ends.size() == 2 && !links.empty()) kind = k;
    }
    ASSERT_GE(kind, 0) << "the board has no linked tiles";
    for (int end : ends) ASSERT_TRUE(p.Clickable(end) && p.Layout().IsTileFree(end)) << "end " << end << " is not free";
    const BoardState before = Snapshot(p.Layout());
    const int score = p.Score();
    const size_t history = p.Layout().history.size();
    const size_t sounds = p.Run().sounds.size();
    const bool bonus = p.Layout().comboBonusActive;

    ASSERT_TRUE(p.Click(ends[0]));
    ASSERT_TRUE(p.Driver().WaitUntil("the first end to be selected", [&] { return p.Layout().selected == ends[0]; }));
    ASSERT_TRUE(p.Click(ends[1]));
    ASSERT_TRUE(p.Driver().WaitUntil("the ends to go", [&] { return p.Layout().history.size() == history + 1; }));
    ASSERT_TRUE(p.Settle("the ends' removal to end"));
    BoardState expected = before;
    for (int tile : ends) expected[static_cast<size_t>(tile)].active = false;
    for (int tile : links) expected[static_cast<size_t>(tile)].active = false;
    const BoardState after = Snapshot(p.Layout());
    EXPECT_TRUE(after == expected) << "the links did not go with their ends:" << Changes(expected, after);
    EXPECT_EQ(p.Score(), score + p.PairPoints(ends[0], bonus)) << "the ends' points";
    p.ExpectSounds(sounds, {"SelectColl", "RemoveColl"}, "the ends removed");
    p.ExpectLabelsAgree("after the linked tiles");

    p.UndoAndExpect(before, "the linked tiles");
}

// Collection tiles: they pair only with each other, and the board counts as cleared when the
// last of them goes, ordinary tiles left or not. Undo of a collection pair before the last
// brings it back; the last one wins the level, which no undo takes back.
void PlayCollection(Player& p) {
    const auto collectionLeft = [&] {
        int left = 0;
        for (int i = 0; i < p.Layout().itemCount; ++i)
            if (p.Tile(i).active && p.Tile(i).kind == Layout_t::kCollection) ++left;
        return left;
    };
    ASSERT_GE(collectionLeft(), 2) << "the board has no collection tiles";
    while (collectionLeft() > 0) {
        // A collection pair the board offers, or a step of clearing the board to free one.
        int a = -1, b = -1;
        for (const std::pair<int, int>& pair : p.Layout().availablePairs) {
            const int x = pair.first, y = pair.second;
            if (p.Tile(x).kind != Layout_t::kCollection && p.Tile(y).kind != Layout_t::kCollection) continue;
            EXPECT_TRUE(p.Tile(x).kind == Layout_t::kCollection && p.Tile(y).kind == Layout_t::kCollection)
                    << "a collection tile is offered with a tile of another kind";
            if (!p.Clickable(x) || !p.Clickable(y)) continue;
            a = x;
            b = y;
            break;
        }
        if (a < 0) {
            ASSERT_TRUE(p.TakeTheNextPair()) << "the collection tiles could not be freed";
            continue;
        }
        const bool last = collectionLeft() == 2;
        const BoardState before = Snapshot(p.Layout());
        const int score = p.Score();
        const size_t history = p.Layout().history.size();
        const size_t sounds = p.Run().sounds.size();
        const bool bonus = p.Layout().comboBonusActive;
        ASSERT_TRUE(p.Click(a));
        ASSERT_TRUE(
                p.Driver().WaitUntil("the collection tile to be selected", [&] { return p.Layout().selected == a; }));
        ASSERT_TRUE(p.Click(b));
        ASSERT_TRUE(p.Driver().WaitUntil("the collection pair to go",
                                         [&] { return p.Layout().history.size() == history + 1; }));
        EXPECT_EQ(p.Score(), score + p.PairPoints(a, bonus)) << "a collection pair's points";
        if (!last) {
            EXPECT_FALSE(p.Board().boardCleared) << "the board is cleared with collection tiles left";
            ASSERT_TRUE(p.Settle("the collection pair's removal to end"));
            p.ExpectLabelsAgree("after a collection pair");
            p.UndoAndExpect(before, "a collection pair");
            ASSERT_TRUE(p.ClickPair(a, b));
            continue;
        }
        EXPECT_TRUE(p.Board().boardCleared) << "the board is not cleared when its last collection tile goes";
        EXPECT_GT(p.Layout().CountNonCollectionTiles(), 0) << "the board had nothing but collection tiles";
        // The win stands: Undo is not offered, and a click on it changes nothing.
        ASSERT_TRUE(p.Driver().Pass(2));
        ASSERT_NE(p.Board().undoButton, nullptr);
        EXPECT_TRUE(p.Board().undoButton->mDisabled) << "Undo is offered on a won board";
        const Velm::Point at = p.Board().undoButton->GetAbsPos();
        const int x = at.x + p.Board().undoButton->mWidth / 2, y = at.y + p.Board().undoButton->mHeight / 2;
        p.Driver().OnLoop([&] { p.Run().ClickAt(x, y); });
        ASSERT_TRUE(p.Driver().Pass(10));
        EXPECT_EQ(collectionLeft(), 0) << "a click on Undo took the won board back";
        ASSERT_TRUE(p.Driver().WaitUntil("the level to be complete", [&] { return p.Board().levelCompleted; }));
        p.ExpectSounds(sounds, {"RemoveColl", "LevelComplete"}, "the last collection pair");
    }
}

TEST_F(ToolTiles, ChangeGivesEveryMatchingTileTheFace) { Play({"fortress.lay"}, PlayChange); }
TEST_F(ToolTiles, RemoverTakesEveryMatchingTile) { Play({"classic.lay"}, PlayRemover); }
TEST_F(ToolTiles, HintTileIsConsumedAndShowsPartners) { Play({"pyramid.lay"}, PlayHint); }
TEST_F(ToolTiles, LinkedTilesGoWithTheirEnds) { Play({"crab.lay"}, PlayLinked); }
TEST_F(ToolTiles, BoardIsClearedWithItsLastCollectionTile) { Play({"bridge.lay"}, PlayCollection); }

// ---- A recorded road that uses a tool -----------------------------------------------------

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
TEST_F(ToolTiles, ARoadWithAToolPlaysBackTheSame) {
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
TEST_F(ToolTiles, TheKeptToolDemoStillPlays) {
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
