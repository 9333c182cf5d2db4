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
// drawn with and without each of them differs where it should). On a board of the swap game,
// the tiles that fly to regroup show their own pictures all the way.
//
// The boards are the shipped ones (ToolTilePlayer.h): each test plays the free-play level that
// ships its board.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/anim/LineMoveObj.h"
#include "game/board/LayoutSwapColl.h"
#include "game/board/effects/BoardEffectResources.h"
#include "game/board/effects/EffectChange3One.h"
#include "game/board/effects/EffectRemover.h"
#include "game/board/effects/EffectSinus.h"
#include "game/board/effects/HintEffect.h"
#include "graphics/MemoryImage.h"
#include "tests/game/run/ToolTilePlayer.h"

namespace {

using namespace tooltest;

// The sounds the board's effects play (the tiles' appearing) on their way to the engine.
class EffectSoundRecorder : public BoardSoundPlayer {
public:
    explicit EffectSoundRecorder(BoardSoundPlayer& engine) : mEngine(engine) {}
    int Play(const std::string& name) override {
        const int handle = mEngine.Play(name);
        played.push_back({name, handle});
        return handle;
    }
    bool IsPlaying(int handle) override { return mEngine.IsPlaying(handle); }
    std::vector<std::pair<std::string, int>> played;

private:
    BoardSoundPlayer& mEngine;
};

class ToolTiles : public ::testing::Test {
protected:
    void SetUp() override {
        if (!runtest::HaveContent()) GTEST_SKIP() << "no generated content in " << runtest::ContentFolder();
        SetBoardSoundPlayer(&mEffectSounds);
    }
    void TearDown() override { SetBoardSoundPlayer(nullptr); }
    void Play(const ShippedBoard& board, const std::function<void(Player&)>& body) {
        const RunResult result = PlayTheBoard(runtest::ContentFolder(), board, body);
        EXPECT_TRUE(result.shipped) << "no level of the simple game plays " << board.layout;
        EXPECT_FALSE(result.timedOut) << "the run hung";
        EXPECT_TRUE(result.completed) << "the player's script did not come to its end";
        EXPECT_EQ(result.exitCode, 0);
        // The board's tiles came in with their sound, and it played.
        const auto appear = std::find_if(mEffectSounds.played.begin(), mEffectSounds.played.end(),
                                         [](const auto& sound) { return sound.first == "collappear"; });
        ASSERT_NE(appear, mEffectSounds.played.end()) << "the tiles appeared without their sound";
        EXPECT_NE(appear->second, 0) << "the tiles' appearing sound \"collappear\" did not start";
    }

private:
    EffectSoundRecorder mEffectSounds{GetBoardSoundPlayer()};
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

// ---- The swap game's regrouping flights --------------------------------------------------------

// One regrouping flight as drawn now: the frame with it and without it (every other flight left
// out of both) differ exactly by the flying tile's own picture, whole, where the mover stands,
// laid over the frame without it as the mover lays its sheet (added, or blended by alpha).
void ExpectRegroupingFlightShowsItsTile(Player& p, LineMoveObj* mover, int tile, const std::vector<LineMoveObj*>& all) {
    auto* picture = dynamic_cast<Velm::MemoryImage*>(p.Tile(tile).group->GetSpriteImage());
    ASSERT_NE(picture, nullptr) << "tile " << tile << " has no picture";
    for (LineMoveObj* flight : all)
        ASSERT_TRUE(flight->drawLayer == 0 && !flight->HasArrived()) << "a flight ended too soon";
    std::vector<uint32_t> sprite;
    int left = 0, top = 0;
    bool additive = false;
    const auto hideOthers = [&] {
        for (LineMoveObj* other : all)
            if (other != mover) other->drawLayer = 2;
    };
    const auto showAll = [&] {
        for (LineMoveObj* other : all) other->drawLayer = 0;
    };
    const Frame with = p.DrawWithout(
            [&] {
                hideOthers();
                const uint32_t* bits = picture->GetBits();
                sprite.assign(bits, bits + static_cast<size_t>(picture->width) * picture->height);
                const Velm::Point origin = p.Board().GetAbsPos();
                left = origin.x + static_cast<int>(std::floor(mover->x - picture->width / 2));
                top = origin.y + static_cast<int>(std::floor(mover->y - picture->height / 2));
                additive = mover->additive;
            },
            showAll);
    const Frame without = p.DrawWithout(
            [&] {
                hideOthers();
                mover->drawLayer = 2;
            },
            showAll);
    ASSERT_FALSE(with.pixels.empty()) << "no frame could be read";
    // Every pixel of the picture is compared; those the picture visibly changes are counted, so
    // that a picture lost on its ground cannot pass for drawn.
    int opaque = 0, visible = 0, wrong = 0, outside = 0;
    std::string first;
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            const uint32_t f = with.pixels[static_cast<size_t>(y) * with.width + x];
            const uint32_t b = without.pixels[static_cast<size_t>(y) * with.width + x];
            const int sx = x - left, sy = y - top;
            const bool inPicture = sx >= 0 && sy >= 0 && sx < picture->width && sy < picture->height;
            const uint32_t s = inPicture ? sprite[static_cast<size_t>(sy) * picture->width + sx] : 0;
            const int alpha = static_cast<int>(s >> 24);
            if (alpha == 0) {
                if ((f & 0xFFFFFF) != (b & 0xFFFFFF)) ++outside;
                continue;
            }
            ++opaque;
            bool differs = false, changes = false;
            for (int shift : {0, 8, 16}) {
                const int under = static_cast<int>(b >> shift & 0xFF), over = static_cast<int>(s >> shift & 0xFF);
                const int expected = additive ? std::min(255, under + over * alpha / 255)
                                              : (under * (255 - alpha) + over * alpha) / 255;
                differs = differs || std::abs(static_cast<int>(f >> shift & 0xFF) - expected) > 4;
                changes = changes || std::abs(expected - under) > 8;
            }
            visible += changes ? 1 : 0;
            if (!differs) continue;
            if (++wrong == 1) {
                std::ostringstream at;
                at << "(" << sx << ", " << sy << ") of the picture: " << std::hex << (f & 0xFFFFFF) << " drawn over "
                   << (b & 0xFFFFFF) << " for the picture's " << s;
                first = at.str();
            }
        }
    }
    EXPECT_GE(opaque, picture->width * picture->height / 2) << "tile " << tile << "'s picture is mostly clear";
    EXPECT_GE(visible, opaque / 4) << "tile " << tile << "'s picture hardly shows on its ground";
    EXPECT_EQ(wrong, 0) << "of " << opaque << " pixels, the flight of tile " << tile << " does not draw its picture at "
                        << wrong << "; the first: " << first;
    EXPECT_EQ(outside, 0) << "the flight of tile " << tile << " draws " << outside << " pixels outside its picture";
}

// The swap game's regrouping flights (started by the board itself, as nothing in play starts
// them: every neighbour of a tile taken off, the tile flies to a place beside other tiles):
// early, half-way and late in its flight, each flying tile shows its own picture.
void PlayRegroupingFlights(Player& p) {
    auto* layout = dynamic_cast<Velm::LayoutSwapColl_t*>(&p.Layout());
    ASSERT_NE(layout, nullptr) << "the level does not play the swap game";
    int flights = 0;
    p.Driver().OnLoop([&] {
        for (int alone = 0; alone < layout->itemCount && flights == 0; ++alone) {
            const std::vector<int> neighbours = layout->CollectNeighbours(alone);
            if (!layout->Cell(alone).active || neighbours.empty()) continue;
            for (int n : neighbours) layout->RemoveTile(n, 0, false, true);
            layout->RebuildGrid();
            flights = layout->StartRegroupFlights();
        }
    });
    ASSERT_GT(flights, 0) << "no tile flies to regroup";
    std::vector<LineMoveObj*> movers;
    for (int i = 0; i < p.Board().listB.Count(); ++i)
        if (auto* mover = dynamic_cast<LineMoveObj*>(p.Board().listB.At(i))) movers.push_back(mover);
    ASSERT_EQ(static_cast<int>(movers.size()), flights) << "not one mover per flight";
    for (int passed : {2, 12, 10}) {
        ASSERT_TRUE(p.Driver().Pass(passed));
        for (LineMoveObj* mover : movers) {
            const int record = mover->userValue;
            ASSERT_TRUE(record >= 0 && record < static_cast<int>(layout->flights.size()));
            SCOPED_TRACE("flight " + std::to_string(record) + ", update " + std::to_string(p.Run().GetUpdateCount()));
            ExpectRegroupingFlightShowsItsTile(p, mover, layout->flights[static_cast<size_t>(record)].tile, movers);
        }
    }
    ASSERT_TRUE(p.Driver().WaitUntil("the flights to arrive", [&] { return !layout->IsOperationPending(); }));
}

TEST_F(ToolTiles, RegroupingFlightsShowTheirTilesPictures) { Play({"garden.lay"}, PlayRegroupingFlights); }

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

// Stars (fixed faces) or padlocks (the ends of a link) left for last: the player takes every
// other pair, and the tools as they come free, but never that pair. The board offers it all
// along; when no other pair is left it is the one move: "Moves available" counts it, no "No
// more moves" comes, and Hint shows it. Taking it (the padlocks with their chain) brings the
// moves back, or clears the board.
void PlaySpecialPairLast(Player& p, int kind) {
    std::vector<int> special;
    for (int i = 0; i < p.Layout().itemCount; ++i)
        if (p.Tile(i).kind == kind) special.push_back(i);
    ASSERT_EQ(special.size(), 2u) << "the board has no pair of tiles of kind " << kind;
    const auto isThePair = [&](const std::pair<int, int>& pair) {
        return std::minmax(pair.first, pair.second) == std::minmax(special[0], special[1]);
    };
    const auto offered = [&] {
        const auto& pairs = p.Layout().availablePairs;
        return std::any_of(pairs.begin(), pairs.end(), isThePair);
    };
    const auto somethingElseToTake = [&] {
        for (const std::pair<int, int>& pair : p.Layout().availablePairs)
            if (!isThePair(pair) && p.Clickable(pair.first) && p.Clickable(pair.second)) return true;
        for (int tool : {Layout_t::kHintTile, Layout_t::kRemoverTool, Layout_t::kSwapTool, Layout_t::kChangeTool})
            if (FreeToolTile(p, tool) >= 0) return true;
        return false;
    };
    const auto expectNoNoMoves = [&](const std::string& when) {
        for (const ToolRun::PlayedSound& sound : p.Run().sounds) EXPECT_NE(sound.name, "nomoremoves") << when;
        EXPECT_EQ(p.Run().GetDialog(Velm::BoardDialogId::kNoMoves), nullptr) << when;
    };

    int moves = 0;
    while (somethingElseToTake()) {
        ASSERT_TRUE(offered()) << "the free pair is not offered after " << moves << " moves";
        ASSERT_TRUE(p.TakeTheNextPair(kind));
        ++moves;
    }
    EXPECT_GE(moves, 10) << "the game ended early";
    ASSERT_TRUE(p.Driver().Pass(5));
    ASSERT_EQ(p.Layout().availablePairs.size(), 1u);
    EXPECT_TRUE(offered());
    expectNoNoMoves("with only the pair left");
    p.ExpectLabelsAgree("with only the pair left");

    const size_t sounds = p.Run().sounds.size();
    ASSERT_TRUE(p.Press(BoardWidjet_t::kHint, "Hint"));
    ASSERT_TRUE(p.Driver().WaitUntil("the hint's markers", [&] { return p.Board().listD.Count() > 0; }));
    p.ExpectSounds(sounds, {"Hint"}, "Hint pressed");
    std::set<std::pair<int, int>> marked, expected;
    for (int i = 0; i < p.Board().listD.Count(); ++i) {
        auto* marker = dynamic_cast<HintEffect*>(p.Board().listD.At(i));
        ASSERT_NE(marker, nullptr);
        marked.insert({static_cast<int>(marker->anims[0].x), static_cast<int>(marker->anims[0].y)});
    }
    for (int tile : special)
        expected.insert({static_cast<int>(p.Tile(tile).x + 5), static_cast<int>(p.Tile(tile).y - 5)});
    EXPECT_EQ(marked, expected) << "Hint does not show the pair";

    ASSERT_TRUE(p.ClickPair(special[0], special[1]));
    for (int i = 0; i < p.Layout().itemCount; ++i) {
        const bool goes = p.Tile(i).kind == kind || (kind >= Layout_t::kFirstLinked && p.Tile(i).kind == kind + 1);
        if (goes) {
            EXPECT_FALSE(p.Tile(i).active) << "tile " << i << " of kind " << p.Tile(i).kind << " stays";
        }
    }
    EXPECT_TRUE(p.Board().boardCleared || !p.Layout().availablePairs.empty()) << "no move after the pair";
    expectNoNoMoves("after the pair");
}

TEST_F(ToolTiles, StarsLeftForLastAreStillAMove) {
    Play({"fortress.lay"}, [](Player& p) { PlaySpecialPairLast(p, Layout_t::kFixedFace); });
}
TEST_F(ToolTiles, PadlocksLeftForLastAreStillAMove) {
    Play({"crab.lay"}, [](Player& p) { PlaySpecialPairLast(p, Layout_t::kFirstLinked); });
}

// A face class with an odd number of tiles, for a failure message; empty when every matching
// class of the ordinary tiles on the board is even.
std::string OddClasses(Player& p) {
    std::vector<std::pair<int, int>> classes;  // a face of the class, its tile count
    for (int i = 0; i < p.Layout().itemCount; ++i) {
        const LayoutCell_t& cell = p.Tile(i);
        if (!cell.active || cell.kind != Layout_t::kOrdinary) continue;
        auto found = std::find_if(classes.begin(), classes.end(), [&](const std::pair<int, int>& c) {
            return p.Layout().FacesMatch(c.first, cell.face);
        });
        if (found == classes.end())
            classes.emplace_back(cell.face, 1);
        else
            ++found->second;
    }
    std::string odd;
    for (const auto& [face, count] : classes)
        if (count % 2 != 0) odd += " face " + std::to_string(face) + ": " + std::to_string(count) + " tiles;";
    return odd;
}

// The change tool, then Shuffle, then Undo twice: the shuffle is a move of its own. The first
// Undo gives back the faces of before the shuffle, at no cost (the shuffle earned nothing);
// the second those of before the change, with the tool tile, at the change's cost. Every face
// class holds an even number of tiles throughout.
void PlayChangeThenShuffle(Player& p) {
    TakeAPairFirst(p);
    const int tool = FreeToolTile(p, Layout_t::kChangeTool);
    ASSERT_GE(tool, 0) << "the board has no free change tool tile";
    int source = -1, target = -1;
    ASSERT_TRUE(TwoTargets(p, &source, &target, true)) << "no two tiles of different faces to change";
    EXPECT_EQ(OddClasses(p), "") << "as dealt";
    const BoardState beforeTool = Snapshot(p.Layout());
    const size_t history = p.Layout().history.size();

    ASSERT_TRUE(TakeTheTool(p, tool, Layout_t::kToolChange));
    ASSERT_TRUE(p.Click(source));
    ASSERT_TRUE(p.Driver().WaitUntil("the face to change to be chosen", [&] { return p.Layout().selected == source; }));
    ASSERT_TRUE(p.Click(target));
    ASSERT_TRUE(p.Driver().WaitUntil("the change", [&] { return !p.Tile(tool).active; }));
    ASSERT_TRUE(p.Settle("the change's flashes to end"));
    ASSERT_EQ(p.Layout().history.size(), history + 1);
    EXPECT_EQ(OddClasses(p), "") << "after the change";
    const BoardState afterTool = Snapshot(p.Layout());

    const size_t sounds = p.Run().sounds.size();
    ASSERT_TRUE(p.Press(BoardWidjet_t::kShuffle, "Shuffle"));
    ASSERT_TRUE(p.Driver().WaitUntil("the shuffle to start",
                                     [&] { return p.Layout().shuffleMode == Layout_t::kShuffleDeal; }));
    ASSERT_TRUE(p.Driver().WaitUntil("the shuffle to end", [&] {
        return p.Layout().shuffleMode == Layout_t::kShuffleNone && p.Layout().shuffleAnims.empty();
    }));
    ASSERT_TRUE(p.Settle("the shuffle to settle"));
    p.ExpectSounds(sounds, {"Shuffle"}, "Shuffle pressed");
    const BoardState afterShuffle = Snapshot(p.Layout());
    EXPECT_FALSE(afterShuffle == afterTool) << "the shuffle changed no face";
    EXPECT_EQ(p.Layout().history.size(), history + 2) << "the shuffle is not a move of the history";
    EXPECT_EQ(OddClasses(p), "") << "after the shuffle";
    p.ExpectLabelsAgree("after the shuffle");

    const int score = p.Score();
    const size_t moves = p.Layout().history.size();
    ASSERT_TRUE(p.Press(BoardWidjet_t::kUndo, "Undo"));
    ASSERT_TRUE(
            p.Driver().WaitUntil("the undo after the shuffle", [&] { return p.Layout().history.size() == moves - 1; }));
    ASSERT_TRUE(p.Settle("the undo to settle"));
    EXPECT_TRUE(Snapshot(p.Layout()) == afterTool) << "undo of the shuffle did not give back the faces of before it:"
                                                   << Changes(afterTool, Snapshot(p.Layout()));
    EXPECT_EQ(OddClasses(p), "") << "after undoing the shuffle";
    EXPECT_EQ(p.Score(), score) << "undoing the shuffle cost points";
    p.ExpectLabelsAgree("after undoing the shuffle");

    ASSERT_EQ(p.Layout().history.size(), history + 1);
    p.UndoAndExpect(beforeTool, "the change");
    EXPECT_EQ(OddClasses(p), "") << "after undoing the change";
}

TEST_F(ToolTiles, ChangeGivesEveryMatchingTileTheFace) { Play({"fortress.lay"}, PlayChange); }
TEST_F(ToolTiles, ShuffleAfterAChangeIsUndoneOnItsOwn) { Play({"fortress.lay"}, PlayChangeThenShuffle); }
TEST_F(ToolTiles, RemoverTakesEveryMatchingTile) { Play({"classic.lay"}, PlayRemover); }
TEST_F(ToolTiles, HintTileIsConsumedAndShowsPartners) { Play({"pyramid.lay"}, PlayHint); }
TEST_F(ToolTiles, LinkedTilesGoWithTheirEnds) { Play({"crab.lay"}, PlayLinked); }
TEST_F(ToolTiles, BoardIsClearedWithItsLastCollectionTile) { Play({"bridge.lay"}, PlayCollection); }

}  // namespace
