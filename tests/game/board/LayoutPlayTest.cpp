// Play of the usual game through mouse input: each scenario plays an input
// script into a loaded board and compares the listener's event log and the play
// state afterwards.

#include "game/board/GameType.h"
#include "game/board/Layout.h"
#include "game/board/LayoutMemory.h"
#include "platform/CrtRand.h"
#include "tests/game/board/BoardPlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace boardtest;
using Velm::Layout_t;

namespace {

// The scenario board, one layer plus one tile on layer 1:
//   0, 1   free, face 5          2, 3   free, face 7
//   4 5 6  a row of three: 4 and 6 free (faces 9, 11), 5 (face 9) blocked at both sides
//   7      face 11, covered by 8 (face 13, layer 1)
//   9 swap tool, 10 change tool, 11 remover, 12 hint tile
//   13     fixed-face tile (kind 3)        14     free, face 13
const std::vector<TileLine> kPlayBoard = {
        {0, 0, 0}, {0, 0, 4},     {0, 0, 8},     {0, 0, 12},    {0, 4, 2},      {0, 4, 4},     {0, 4, 6},  {0, 8, 2},
        {1, 8, 2}, {0, 12, 0, 1}, {0, 12, 4, 2}, {0, 12, 8, 4}, {0, 12, 12, 5}, {0, 16, 0, 3}, {0, 16, 4},
};
// Faces by tile index for kPlayBoard, giving the pairs 0-1 (5), 2-3 (7), 4-5 (9), 6-7 (11) and
// 8-14 (13). Tiles 9 to 13 are not listed and keep the face they were loaded with.
const std::vector<std::pair<int, int>> kPlayFaces = {{0, 5}, {1, 5},  {2, 7},  {3, 7},  {4, 9},
                                                     {5, 9}, {6, 11}, {7, 11}, {8, 13}, {14, 13}};

// Linked tiles in a row: ends 0 and 3 (kind 7), links 1 and 2 (kind 8); an
// ordinary pair 4, 5 below.
const std::vector<TileLine> kRowLinkBoard = {{0, 0, 0, 7}, {0, 0, 2, 8}, {0, 0, 4, 8},
                                             {0, 0, 6, 7}, {0, 4, 0},    {0, 4, 4}};
// Linked tiles in a column at column 0: ends 0 and 3, links 1 and 2.
const std::vector<TileLine> kColumnLinkBoard = {{0, 0, 0, 7}, {0, 2, 0, 8}, {0, 4, 0, 8}, {0, 6, 0, 7}};
// Only the ordinary pair 4, 5 gets a face; the ends and links keep their loaded faces, which the
// history records as kLinkEndFace and kLinkFace.
const std::vector<std::pair<int, int>> kLinkFaces = {{4, 5}, {5, 5}};

// sets, visuals and events are declared before layout, so they are built first and destroyed after
// it, while the layout still holds pointers to them.
struct Fixture {
    FakeTileSets sets = PlayTileSets();
    RecVisuals visuals;
    EventLog events;
    std::unique_ptr<Layout_t> layout = std::make_unique<Layout_t>();

    // The order matters. The collaborators are set before Init, loading follows Init, faces are
    // applied to the loaded tiles, and FindAvailablePairs runs last so the pair list reflects the
    // final faces.
    explicit Fixture(const std::vector<TileLine>& board, const std::vector<std::pair<int, int>>& faces = {}) {
        layout->SetTileSets(&sets);
        layout->SetVisuals(&visuals);
        layout->SetListener(&events);
        layout->Init();
        EXPECT_TRUE(layout->LoadFromText(LayoutText(board), "play")) << layout->GetLoadError();
        // Entries are applied in order, so a later entry for the same tile wins. Play relies on
        // this when it appends a scenario's overrides after the defaults.
        for (const std::pair<int, int>& face : faces) layout->SetTileFace(face.first, face.second);
        layout->FindAvailablePairs();
        NameSprites(*layout);
    }
};

// faceOverrides are applied after the default faces, and script is read by RunScript. logHover
// decides whether hover events enter the log. state is compared with DescribeState, and facesAfter
// lists tile-face pairs checked after the script.
struct Scenario {
    const char* name;
    const std::vector<TileLine>* board;
    std::vector<std::pair<int, int>> faceOverrides;
    const char* script;
    bool logHover;
    std::vector<std::string> events;
    const char* state;
    std::vector<std::pair<int, int>> facesAfter;
};

// Builds a fresh fixture per scenario, so no state leaks from one scenario to the next.
void Play(const Scenario& scenario, const std::vector<std::pair<int, int>>& faces) {
    SCOPED_TRACE(scenario.name);
    std::vector<std::pair<int, int>> all = faces;
    // Appending after the defaults makes an override win. For example {{0, 28}, {1, 30}} replaces
    // face 5 on tiles 0 and 1.
    all.insert(all.end(), scenario.faceOverrides.begin(), scenario.faceOverrides.end());
    Fixture f(*scenario.board, all);
    f.events.logHover = scenario.logHover;
    RunScript(*f.layout, f.events, scenario.script);
    EXPECT_EQ(f.events.events, scenario.events);
    // The state line gives, among others, the selected and hovered tile, the tool in hand, the
    // history length and the tiles gone. After "pair 0 1" it reads hist=1 and gone=0,1.
    EXPECT_EQ(DescribeState(*f.layout), scenario.state);
    for (const std::pair<int, int>& face : scenario.facesAfter) {
        EXPECT_EQ(f.layout->Cell(face.first).face, face.second) << "tile " << face.first;
    }
}

using E = std::vector<std::string>;

// Tile 5 lies between 4 and 6 and is blocked at both sides, while tile 7 lies under tile 8;
// neither is hovered in play. Once the swap tool is in hand (tool=1), both are hovered, and tool
// tile 10 is not.
TEST(LayoutPlay, HoverScenarios) {
    // clang-format off
    const Scenario scenarios[] = {
            {"a free tile is hovered", &kPlayBoard, {}, "hover 0", true, E{"hover(0)"},
             "sel=-1 hov=0 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"moving over the same tile reports nothing new", &kPlayBoard, {}, "hover 0; hover 0", true,
             E{"hover(0)", "hover(-)"}, "sel=-1 hov=0 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a tile blocked at both sides is not hovered", &kPlayBoard, {}, "hover 5", true, E{"hover(-)"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a covered tile is not hovered", &kPlayBoard, {}, "hover 7", true, E{"hover(-)"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"moving off the board clears the hover", &kPlayBoard, {}, "hover 0; away", true,
             E{"hover(0)", "hover(-)"}, "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"with a tool, blocked ordinary tiles are hovered and tool tiles are not", &kPlayBoard, {},
             "hover 9; click; hover 5; hover 7; hover 10", true,
             E{"hover(9)", "select(9)", "tool(1,9)", "->unused", "hover(5)", "hover(7)", "hover(-)"},
             "sel=-1 hov=-1 tool=1 bonus=9 hist=0 pending=0 gone=", {}},
    };
    // clang-format on
    for (const Scenario& s : scenarios) Play(s, kPlayFaces);
}

// A click on a tile blocked at both sides logs "invalid" before "rejected" and keeps the earlier
// selection. A covered tile or empty space only logs "rejected". A tool tile clears the selection,
// and the hint tile is used up on the spot (hist=1, gone=12).
TEST(LayoutPlay, SelectionScenarios) {
    // clang-format off
    const Scenario scenarios[] = {
            {"a click selects a free tile", &kPlayBoard, {}, "hover 0; click", true,
             E{"hover(0)", "select(0)", "->used"}, "sel=0 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"clicking the selected tile again keeps it selected", &kPlayBoard, {}, "hover 0; click; hover 0; click",
             true, E{"hover(0)", "select(0)", "->used", "hover(0)", "select(0)", "->used"},
             "sel=0 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a free tile that does not match replaces the selection", &kPlayBoard, {}, "hover 0; click; hover 2; click",
             true, E{"hover(0)", "select(0)", "->used", "hover(2)", "rejected", "select(2)", "->used"},
             "sel=2 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a matching pair is removed", &kPlayBoard, {}, "pair 0 1", true,
             E{"hover(0)", "select(0)", "->used", "hover(1)", "pair(0)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1", {}},
            {"faces of one family match", &kPlayBoard, {{0, 28}, {1, 30}}, "pair 1 0", false,
             E{"select(1)", "->used", "pair(1)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1", {}},
            {"a tile blocked at both sides: invalid, then rejected; the selection stays", &kPlayBoard, {},
             "hover 4; click; hover 5; click", true,
             E{"hover(4)", "select(4)", "->used", "hover(-)", "invalid", "rejected", "->unused"},
             "sel=4 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a click on nothing is rejected", &kPlayBoard, {}, "away; click", true, E{"hover(-)", "rejected", "->unused"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a click on a covered tile is rejected without the invalid sound", &kPlayBoard, {}, "hover 7; click", true,
             E{"hover(-)", "rejected", "->unused"}, "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"a tool tile clicked with a selection clears it", &kPlayBoard, {}, "hover 0; click; hover 12; click", true,
             E{"hover(0)", "select(0)", "->used", "hover(12)", "rejected", "select(12)", "tool(4,12)", "->unused"},
             "sel=-1 hov=-1 tool=0 bonus=12 hist=1 pending=0 gone=12", {}},
            {"a fixed-face tile is selected and matched by face", &kPlayBoard, {{13, 5}}, "pair 13 0", false,
             E{"select(13)", "->used", "pair(13)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,13", {}},
    };
    // clang-format on
    for (const Scenario& s : scenarios) Play(s, kPlayFaces);
}

// The tool codes in tool(code, tile) match the tile kinds: 1 swap, 2 change, 3 remover, 4 hint. A
// swap stays pending (pending=1) until "apply", and a remover (pending=2) until "remove-targets".
// In the meantime clicks, undo and drop do nothing.
TEST(LayoutPlay, BonusToolScenarios) {
    // clang-format off
    const Scenario scenarios[] = {
            {"the hint tile is consumed by its click, which the board does not use", &kPlayBoard, {}, "hover 12; click",
             true, E{"hover(12)", "select(12)", "tool(4,12)", "->unused"},
             "sel=-1 hov=-1 tool=0 bonus=12 hist=1 pending=0 gone=12", {}},
            {"undo brings the hint tile back and ends the hint time", &kPlayBoard, {}, "hover 12; click; undo", false,
             E{"select(12)", "tool(4,12)", "->unused", "toolEnd(4,12)", "undo->true"},
             "sel=-1 hov=-1 tool=0 bonus=12 hist=0 pending=0 gone=", {}},
            {"the swap tool exchanges two faces, a blocked tile included", &kPlayBoard, {},
             "hover 9; click; hover 0; click; hover 5; click; apply", false,
             E{"select(9)", "tool(1,9)", "->unused", "swapTarget", "select(0)", "->used", "swapUsed(0,5;9)", "->used",
               "swapApplied"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=9", {{0, 9}, {5, 5}, {9, kSwapFace}}},
            {"while a swap is pending, clicks, undo, shuffle and drop do nothing", &kPlayBoard, {},
             "hover 9; click; hover 0; click; hover 2; click; pair 1 3; undo; drop; shuffle", false,
             E{"select(9)", "tool(1,9)", "->unused", "swapTarget", "select(0)", "->used", "swapUsed(0,2;9)", "->used",
               "->unused", "->unused", "undo->false", "drop->false"},
             "sel=-1 hov=3 tool=1 bonus=-1 hist=0 pending=1 gone=9", {{0, 5}, {2, 7}}},
            {"once the swap is applied it can be undone", &kPlayBoard, {},
             "hover 9; click; hover 0; click; hover 2; click; apply; undo", false,
             E{"select(9)", "tool(1,9)", "->unused", "swapTarget", "select(0)", "->used", "swapUsed(0,2;9)", "->used",
               "swapApplied", "undo->true"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {{0, 5}, {2, 7}}},
            {"the change tool gives the first tile's face to every match of the second", &kPlayBoard, {},
             "hover 10; click; hover 0; click; hover 2; click", false,
             E{"select(10)", "tool(2,10)", "->unused", "changeTarget", "select(0)", "->used", "changeUsed(2 3;10)",
               "changeApplied", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=10", {{0, 5}, {1, 5}, {2, 5}, {3, 5}}},
            {"a change between equal faces changes nothing but uses the tool", &kPlayBoard, {},
             "hover 10; click; hover 0; click; hover 1; click", false,
             E{"select(10)", "tool(2,10)", "->unused", "changeTarget", "select(0)", "->used", "changeUsed(1;10)",
               "changeApplied", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=10", {{0, 5}, {1, 5}}},
            {"the remover takes every ordinary tile of the face, no tile of another kind", &kPlayBoard, {{13, 9}},
             "hover 11; click; hover 4; click; remove-targets", false,
             E{"select(11)", "tool(3,11)", "->unused", "removerUsed(4 5;11)", "->used", "removerApplied"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=4,5,11", {}},
            {"while the remover flies, clicks, undo and drop do nothing", &kPlayBoard, {},
             "hover 11; click; hover 4; click; pair 0 1; undo; drop", false,
             E{"select(11)", "tool(3,11)", "->unused", "removerUsed(4 5;11)", "->used", "->unused", "->unused",
               "undo->false", "drop->false"},
             "sel=-1 hov=1 tool=3 bonus=-1 hist=0 pending=2 gone=11", {}},
            {"a right click drops a tool that was not used", &kPlayBoard, {}, "hover 9; click; hover 0; click; drop",
             false, E{"select(9)", "tool(1,9)", "->unused", "swapTarget", "select(0)", "->used", "drop->true"},
             "sel=0 hov=0 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"after a drop the board plays normally", &kPlayBoard, {}, "hover 11; click; drop; pair 0 1", false,
             E{"select(11)", "tool(3,11)", "->unused", "drop->true", "select(0)", "->used", "pair(0)", "changed",
               "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1", {}},
    };
    // clang-format on
    for (const Scenario& s : scenarios) Play(s, kPlayFaces);
}

// "take" removes a tile before the pair is played. A row or column whose links are all still
// present loses its links along with its ends and logs "links". A missing link leaves the rest in
// place.
TEST(LayoutPlay, LinkedTileScenarios) {
    // clang-format off
    const Scenario scenarios[] = {
            {"removing both ends of a row removes its links", &kRowLinkBoard, {}, "pair 0 3", false,
             E{"select(0)", "->used", "pair(0)", "links", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1,2,3", {}},
            {"a link gone before breaks the row: the other link stays", &kRowLinkBoard, {}, "take 1; pair 3 0", false,
             E{"select(3)", "->used", "pair(3)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1,3", {}},
            {"undo brings the ends and the links back", &kRowLinkBoard, {}, "pair 0 3; undo", false,
             E{"select(0)", "->used", "pair(0)", "links", "changed", "->used", "undo->true"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=0 pending=0 gone=", {}},
            {"an ordinary pair leaves the links alone", &kRowLinkBoard, {}, "pair 4 5", false,
             E{"select(4)", "->used", "pair(4)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=4,5", {}},
            {"removing both ends of a column removes its links", &kColumnLinkBoard, {}, "pair 3 0", false,
             E{"select(3)", "->used", "pair(3)", "links", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,1,2,3", {}},
            {"a gap in the column keeps the links", &kColumnLinkBoard, {}, "take 2; pair 0 3", false,
             E{"select(0)", "->used", "pair(0)", "changed", "->used"},
             "sel=-1 hov=-1 tool=0 bonus=-1 hist=1 pending=0 gone=0,2,3", {}},
    };
    // clang-format on
    for (const Scenario& s : scenarios) Play(s, kLinkFaces);
}

TEST(LayoutPlay, LinkRecordsAndSingleEnds) {
    Fixture f(kRowLinkBoard, kLinkFaces);
    RunScript(*f.layout, f.events, "pair 0 3");
    ASSERT_EQ(f.layout->history.size(), 1u);
    const Velm::LayoutMoveList& move = f.layout->history.back();
    // One move with four records: the ends 0 and 3 with action 0, then the links 1 and 2 with
    // action 1. The ends carry kLinkEndFace and the links kLinkFace.
    ASSERT_EQ(move.size(), 4u);
    const int tiles[] = {0, 3, 1, 2};
    const int actions[] = {0, 0, 1, 1};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(move[k].tile, tiles[k]);
        EXPECT_EQ(move[k].action, actions[k]);
    }
    EXPECT_EQ(move[0].face, kLinkEndFace);
    EXPECT_EQ(move[2].face, kLinkFace);

    // A kind with one end only has no link.
    Fixture single({{0, 0, 0, 7}, {0, 0, 2, 8}, {0, 4, 0}});
    // A kind with a single end is never intact, whatever the third argument.
    EXPECT_FALSE(single.layout->IsLinkIntact(0, 7, true, false));
    EXPECT_FALSE(single.layout->IsLinkIntact(0, 7, false, false));
    // Both ends gone with requireEnds: not intact.
    Fixture row(kRowLinkBoard, kLinkFaces);
    // The fourth argument asks for both ends to be present. Once both ends are removed, the link
    // is intact only without it (710).
    EXPECT_TRUE(row.layout->IsLinkIntact(0, 7, false, true));
    row.layout->RemoveTile(0, 0, false, true);
    row.layout->RemoveTile(3, 0, false, true);
    EXPECT_FALSE(row.layout->IsLinkIntact(0, 7, false, true));
    EXPECT_TRUE(row.layout->IsLinkIntact(0, 7, false, false));
}

// --- The pairs offered after a move ----------------------------------------------------

// The pairs with the lower tile first, sorted: the order of the offered list is shuffled.
std::vector<std::pair<int, int>> SortedPairs(const std::vector<std::pair<int, int>>& pairs) {
    // Puts each pair lower tile first and sorts the list, so (3, 1), (0, 2) and (2, 0), (1, 3)
    // both give (0, 2), (1, 3).
    std::vector<std::pair<int, int>> sorted;
    for (const std::pair<int, int>& p : pairs)
        sorted.emplace_back(std::min(p.first, p.second), std::max(p.first, p.second));
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

// The pairs a fresh search finds on the board as it lies, sorted; the board's own list and
// hint cursor stay as they were.
std::vector<std::pair<int, int>> FreshPairs(Layout_t& layout) {
    // The board's list and hint cursor are saved before the search overwrites availablePairs. They
    // are put back afterwards, so the check at 802 still sees what the move itself left.
    const std::vector<std::pair<int, int>> offered = layout.availablePairs;
    const int cursor = layout.hintCursor;
    layout.FindAvailablePairs();
    std::vector<std::pair<int, int>> found = SortedPairs(layout.availablePairs);
    layout.availablePairs = offered;
    layout.hintCursor = cursor;
    return found;
}

// Each kind of move, made through the board's input (with the play screen's step that ends a
// swap or a remover), and its undo leave the board offering the pairs of the board as it then
// lies, which the counter shows, the Hint button marks and the end-of-moves check reads. Every
// board is built so that the move and its undo change those pairs.
TEST(LayoutPlay, EveryMoveAndItsUndoOfferThePairsOfTheBoardAfterIt) {
    // Tile kinds as the layout file numbers them.
    enum { kSwap = 1, kChange = 2, kStar = 3, kRemover = 4, kHint = 5, kPadlock = 7, kChain = 8 };
    struct Case {
        const char* why;
        int mode;
        std::vector<TileLine> tiles;
        std::vector<int> faces;  // one per tile; 0 keeps a special tile's face
        const char* move;        // a script (RunScript); an undo follows it
    };
    // Tiles four columns apart lie free side by side; a tile on layer 1 covers the one below it.
    // clang-format off
    const Case cases[] = {
            {"a pair uncovers one of another", Velm::GameUsual,
             {{0, 0, 0}, {1, 0, 4}, {0, 0, 4}, {0, 0, 8}}, {5, 5, 6, 6}, "pair 0 1"},
            {"a star pair uncovers one of a pair", Velm::GameUsual,
             {{0, 0, 0, kStar}, {1, 0, 4, kStar}, {0, 0, 4}, {0, 0, 8}}, {0, 0, 6, 6}, "pair 0 1"},
            {"the padlocks, their chain with them, uncover one of a pair", Velm::GameUsual,
             {{1, 0, 0, kPadlock}, {1, 0, 2, kChain}, {1, 0, 4, kPadlock}, {0, 0, 0}, {0, 4, 0}}, {0, 0, 0, 6, 6},
             "pair 0 2"},
            {"a swap with a covered tile makes a pair", Velm::GameUsual,
             {{0, 0, 0, kSwap}, {0, 0, 4}, {0, 0, 8}, {0, 4, 0}, {1, 4, 0}}, {0, 5, 6, 5, 7},
             "hover 0; click; hover 2; click; hover 3; click; apply"},
            {"a change makes a pair", Velm::GameUsual,
             {{0, 0, 0, kChange}, {0, 0, 4}, {0, 0, 8}}, {0, 5, 6}, "hover 0; click; hover 1; click; hover 2; click"},
            {"a remover uncovers one of a pair", Velm::GameUsual,
             {{0, 0, 0, kRemover}, {0, 0, 4}, {0, 0, 8}, {1, 0, 8}, {0, 4, 0}}, {0, 5, 5, 7, 8},
             "hover 0; click; hover 3; click; remove-targets"},
            {"a hint tile uncovers one of a pair", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 4, kHint}}, {5, 5, 0}, "hover 2; click"},
            {"a shuffle deals the two free tiles a pair", Velm::GameUsual,
             {{0, 0, 0}, {0, 0, 4}, {1, 0, 0}, {1, 0, 4}}, {5, 6, 6, 5}, "shuffle; tick 10"},
            {"memory: a turn uncovers one of a pair", Velm::GameMemory,
             {{0, 0, 4}, {1, 0, 4}, {0, 0, 8}, {0, 0, 12}}, {6, 5, 5, 6}, "pair 1 2; tick 50"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeTileSets sets = PlayTileSets();
        RecVisuals visuals;
        EventLog events;
        std::unique_ptr<Layout_t> layout;
        // The memory mode needs its own subclass, which is reached through the base pointer like
        // the usual game.
        if (c.mode == Velm::GameMemory)
            layout = std::make_unique<Velm::LayoutMemory_t>();
        else
            layout = std::make_unique<Layout_t>();
        layout->SetTileSets(&sets);
        layout->SetVisuals(&visuals);
        layout->SetListener(&events);
        layout->Init();
        ASSERT_TRUE(layout->LoadFromText(LayoutText(c.tiles), "offered")) << layout->GetLoadError();
        for (size_t i = 0; i < c.faces.size(); ++i) layout->SetTileFace(static_cast<int>(i), c.faces[i]);
        // A fixed seed makes the random parts repeatable: the shuffle's deal and the order of the
        // offered list.
        plat::CrtSrand(5);
        layout->FindAvailablePairs();
        // The move runs first, then its undo, each checked against a fresh search of the board it
        // leaves behind.
        for (const char* step : {c.move, "undo"}) {
            SCOPED_TRACE(step);
            const std::vector<std::pair<int, int>> before = FreshPairs(*layout);
            const size_t moves = layout->history.size();
            RunScript(*layout, events, step);
            // Every script must finish its move. The swap ends with "apply", the remover with
            // "remove-targets", the memory turn with "tick 50" and the shuffle with "tick 10".
            ASSERT_FALSE(layout->IsOperationPending());
            // A move adds one history entry and an undo takes one away; any other count means the
            // script made no move.
            ASSERT_EQ(layout->history.size(), std::string(step) == "undo" ? moves - 1 : moves + 1) << "no move made";
            const std::vector<std::pair<int, int>> after = FreshPairs(*layout);
            // Each board is built so the step changes the pairs. Otherwise the comparison at 802
            // could pass with a stale list.
            ASSERT_NE(after, before) << "the move changed no pair";
            // The board's own list, sorted, must equal the pairs a fresh search finds.
            EXPECT_EQ(SortedPairs(layout->availablePairs), after);
        }
    }
}

// --- Combos -------------------------------------------------------------------------

// Sixteen free tiles in a 4 by 4 grid; tiles 2k and 2k + 1 share face k + 1.
std::vector<TileLine> ComboBoard() {
    std::vector<TileLine> tiles;
    for (int r = 0; r < 4; ++r) {
        // Tile r * 4 + c lies on layer 0 at row 4r, column 4c; for example tile 6 is at row 4,
        // column 8.
        for (int c = 0; c < 4; ++c) tiles.push_back({0, 4 * r, 4 * c});
    }
    return tiles;
}

// A removal within 249 ticks of the one before raises comboCount, and a gap of 250 drops it to 0.
// Reaching 3 starts the bonus with the events combo(2,3), combo(3,5) and comboBonus(5). During the
// bonus a slow removal lowers the count. The bonus ends on the update after the count reaches 0,
// or after 3000 ticks.
TEST(LayoutPlay, ComboTiming) {
    struct Case {
        const char* name;
        std::vector<int> ticksBefore;  // ticks before each removal
        std::vector<int> counts;       // comboCount after each removal
        std::vector<std::string> events;
        bool bonusAtEnd;
    };
    const E started = {"combo(2,3)", "combo(3,5)", "comboBonus(5)"};
    // clang-format off
    const Case cases[] = {
            {"quick removals build a combo and start the bonus", {249, 249, 249}, {1, 2, 3}, started, true},
            {"a removal 250 ticks after the one before counts from 0", {0, 250}, {1, 0}, {}, false},
            {"during the bonus a slow removal still counts down", {0, 0, 0, 1000}, {1, 2, 3, 2}, started, true},
            {"the bonus ends on the tick after the count reaches 0", {0, 0, 0, 0, 0, 0, 1}, {1, 2, 3, 2, 1, 0, 1},
             started, false},
            {"the bonus times out after 3000 ticks", {0, 0, 0, 3000}, {1, 2, 3, 0}, started, false},
            {"one tick before the time out the bonus still counts", {0, 0, 0, 2999}, {1, 2, 3, 2}, started, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<int, int>> faces;
        // Tile t gets face t / 2 + 1, so tiles 4 and 5 both get face 3.
        for (int t = 0; t < 16; ++t) faces.emplace_back(t, t / 2 + 1);
        Fixture f(ComboBoard(), faces);
        f.events.logHover = false;
        std::vector<int> counts;
        for (size_t k = 0; k < c.ticksBefore.size(); ++k) {
            // Removal k waits the case's ticks, then removes tiles 2k and 2k + 1.
            RunScript(*f.layout, f.events,
                      "tick " + std::to_string(c.ticksBefore[k]) + "; pair " + std::to_string(2 * k) + " " +
                              std::to_string(2 * k + 1));
            counts.push_back(f.layout->comboCount);
            if (f.layout->comboBonusActive) {
                // The bonus hint blinks on the first available pair, and only there.
                ASSERT_FALSE(f.layout->availablePairs.empty());
                const std::pair<int, int> hint = f.layout->availablePairs.front();
                for (int t = 0; t < 16; ++t) {
                    const bool onHint = t == hint.first || t == hint.second;
                    // A non-null effect marks the blinking hint; only the two tiles of the first
                    // offered pair may carry one.
                    EXPECT_EQ(f.layout->Cell(t).effect != nullptr, onHint) << "removal " << k << " tile " << t;
                }
            }
        }
        E comboEvents;
        for (const std::string& e : f.events.events) {
            // Keeps only the events whose names start with "combo", which covers comboBonus too.
            if (e.rfind("combo", 0) == 0) comboEvents.push_back(e);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(comboEvents, c.events);
        // One more update lets the end-of-bonus check run before bonusAtEnd is compared.
        f.layout->Update();
        EXPECT_EQ(f.layout->comboBonusActive, c.bonusAtEnd);
    }
}

TEST(LayoutPlay, ComboBonusHintLastsWithTheTimer) {
    std::vector<std::pair<int, int>> faces;
    for (int t = 0; t < 16; ++t) faces.emplace_back(t, t / 2 + 1);
    Fixture f(ComboBoard(), faces);
    RunScript(*f.layout, f.events, "pair 0 1; pair 2 3; pair 4 5");
    ASSERT_TRUE(f.layout->comboBonusActive);
    // Three quick pairs start the bonus with its full 3000 ticks.
    EXPECT_EQ(f.layout->comboBonusTimer, 3000);
    // Made at each hint tile's pivot, for timer / 100 cycles.
    const std::pair<int, int> hint = f.layout->availablePairs.front();
    // One hint is made per tile of the first offered pair, at the tile's pivot, running for 3000 /
    // 100 = 30 cycles.
    ASSERT_EQ(f.visuals.hintsMade.size(), 2u);
    const Velm::LayoutCell_t& a = f.layout->Cell(hint.first);
    EXPECT_EQ(f.visuals.hintsMade[0],
              "hint@" + std::to_string(static_cast<int>(a.x)) + "," + std::to_string(static_cast<int>(a.y)) + "x30");
    // A removal during the bonus moves the hint; the old one is deleted.
    f.visuals.log.clear();
    RunScript(*f.layout, f.events, "tick 10; pair 6 7");
    EXPECT_EQ(f.layout->comboCount, 2);
    EXPECT_EQ(f.visuals.hintsMade.size(), 4u);
    // Ten ticks later the timer stands at 2990, and 2990 / 100 in integer division gives 29
    // cycles. The two new hints bring the count to 4.
    EXPECT_EQ(f.visuals.hintsMade[2].substr(f.visuals.hintsMade[2].size() - 3), "x29");
}

TEST(LayoutPlay, DealAndResetCountersStartTheComboWindow) {
    std::vector<std::pair<int, int>> faces;
    for (int t = 0; t < 16; ++t) faces.emplace_back(t, t / 2 + 1);
    Fixture f(ComboBoard(), faces);
    RunScript(*f.layout, f.events, "tick 300");
    // ResetCounters restarts the combo window at the current tick. A removal 249 ticks later still
    // counts 1, although the board has run 549 ticks.
    f.layout->ResetCounters();
    RunScript(*f.layout, f.events, "tick 249; pair 0 1");
    EXPECT_EQ(f.layout->comboCount, 1);
    RunScript(*f.layout, f.events, "tick 260");
    f.layout->comboCount = 1;
    f.layout->Deal(false);
    EXPECT_EQ(f.layout->comboCount, 0);
    // A deal also clears the count and opens a new window at the current tick.
    EXPECT_EQ(f.layout->lastRemovalTick, f.layout->tickCount);
}

// --- Queries ------------------------------------------------------------------------------

TEST(LayoutPlay, HitTestPrefersHigherLayersAndUsesTheLargerRectangle) {
    Fixture f(kPlayBoard, kPlayFaces);
    // positions[layer][row][column] gives the screen corner of tile 0. The hit rectangle reaches
    // 57 pixels right and 68 down, so offsets 58 and 69 miss.
    const int* rect = f.layout->positions[0][0][0];
    EXPECT_EQ(f.layout->HitTest(rect[0], rect[1]), 0);
    EXPECT_EQ(f.layout->HitTest(rect[0] + 57, rect[1] + 68), 0);
    EXPECT_EQ(f.layout->HitTest(rect[0] + 58, rect[1] + 10), -1);  // 58 .. 95 is the gap before tile 1
    EXPECT_EQ(f.layout->HitTest(rect[0] + 10, rect[1] + 69), -1);
    EXPECT_EQ(f.layout->HitTest(rect[0] - 1, rect[1]), -1);
    // Tile 8 on layer 1 covers tile 7 except a strip at its left.
    const Velm::LayoutCell_t& covered = f.layout->Cell(7);
    // At tile 7's anchor, tile 8 on layer 1 wins because higher layers are tested first. A point
    // two pixels in from tile 7's corner lies outside tile 8 and hits tile 7.
    EXPECT_EQ(f.layout->HitTest(static_cast<int>(covered.x), static_cast<int>(covered.y)), 8);
    const int* low = f.layout->positions[0][8][2];
    EXPECT_EQ(f.layout->HitTest(low[0] + 2, low[1] + 30), 7);
    // A removed tile is not hit.
    f.layout->RemoveTile(8, 0, false, true);
    // With tile 8 removed, the same point now hits tile 7 below it.
    EXPECT_EQ(f.layout->HitTest(static_cast<int>(covered.x), static_cast<int>(covered.y)), 7);
    EXPECT_EQ(f.layout->HitTest(kAwayX, kAwayY), -1);
}

TEST(LayoutPlay, HintQueries) {
    Fixture f(kPlayBoard, kPlayFaces);
    f.layout->availablePairs = {{0, 1}, {2, 3}};
    // No tile is shown before the first NextHint.
    EXPECT_EQ(f.layout->HintTile(false), nullptr);
    const int expected[] = {0, 2, 0};
    // NextHint steps through the list and wraps after the last pair: 0, 2, then 0 again.
    // HintTile(true) gives the second tile of the shown pair.
    for (int shown : expected) {
        ASSERT_TRUE(f.layout->NextHint());
        EXPECT_EQ(f.layout->HintTile(false), &f.layout->Cell(shown));
        EXPECT_EQ(f.layout->HintTile(true), &f.layout->Cell(shown + 1));
    }
    f.layout->availablePairs.clear();
    EXPECT_FALSE(f.layout->NextHint());

    // Partners of the selection: the selected tile, then matching tiles of the
    // available pairs, each once.
    f.layout->SetTileFace(14, 5);
    f.layout->availablePairs = {{2, 3}, {1, 14}, {0, 1}};
    std::vector<Velm::LayoutCell_t*> partners;
    f.layout->CollectSelectedPartners(partners);
    EXPECT_TRUE(partners.empty());
    EXPECT_EQ(f.layout->SelectedPartner(), nullptr);
    f.layout->selected = 0;
    f.layout->CollectSelectedPartners(partners);
    EXPECT_EQ(TileList(&partners), "0 1 14");
    // The first partner other than the selected tile. Tile 4 is in no offered pair, so it has
    // none.
    EXPECT_EQ(f.layout->SelectedPartner(), &f.layout->Cell(1));
    f.layout->selected = 4;
    EXPECT_EQ(f.layout->SelectedPartner(), nullptr);

    // Tiles of the last move.
    EXPECT_EQ(f.layout->LastMoveTile(0), nullptr);
    // The list set by hand above is rebuilt from the board before the pair is played.
    f.layout->FindAvailablePairs();
    RunScript(*f.layout, f.events, "pair 2 3");
    EXPECT_EQ(f.layout->LastMoveTile(0), &f.layout->Cell(2));
    EXPECT_EQ(f.layout->LastMoveTile(1), &f.layout->Cell(3));
    EXPECT_EQ(f.layout->LastMoveTile(2), nullptr);
    // Indices outside the last move's two records give null, as does an empty history at 957.
    EXPECT_EQ(f.layout->LastMoveTile(-1), nullptr);
}

TEST(LayoutPlay, SelectionMarkerFollowsTheSelectionInTheHoverPhase) {
    Fixture f(kPlayBoard, kPlayFaces);
    // The markers are the recording animations of the test visuals, so their position and frame
    // can be read.
    auto* hover = static_cast<RecAnim*>(f.layout->hoverMarker.get());
    auto* selection = static_cast<RecAnim*>(f.layout->selectionMarker.get());
    RunScript(*f.layout, f.events, "hover 13; tick 3");
    EXPECT_FLOAT_EQ(hover->x, f.layout->Cell(13).x);
    EXPECT_EQ(hover->frame, 3);
    RunScript(*f.layout, f.events, "click");
    EXPECT_EQ(f.layout->selected, 13);
    EXPECT_FLOAT_EQ(selection->x, f.layout->Cell(13).x);
    EXPECT_FLOAT_EQ(selection->y, f.layout->Cell(13).y);
    // The click moves the selection marker to the hovered tile and keeps the hover marker's frame
    // (3 after three ticks).
    EXPECT_EQ(selection->frame, 3);
    // A tool tile does not move the marker.
    RunScript(*f.layout, f.events, "hover 9; click");
    // A click on tool tile 9 takes the tool but leaves the marker on tile 13.
    EXPECT_FLOAT_EQ(selection->x, f.layout->Cell(13).x);
}

TEST(LayoutPlay, WithoutListenerClicksSelectNothing) {
    Fixture f(kPlayBoard, kPlayFaces);
    f.layout->SetListener(nullptr);
    EventLog unused;
    // Without a listener, a click on the swap tool takes nothing (toolMode stays 0), and nothing
    // reaches the old event log.
    RunScript(*f.layout, unused, "hover 9; click; hover 0; click");
    EXPECT_EQ(f.layout->toolMode, 0);
    EXPECT_TRUE(f.events.events.empty());
}

TEST(LayoutPlay, AQuietListenerAndAnUninitialisedLayoutPlayWithoutHarm) {
    // A listener that overrides nothing takes every call of a whole game.
    Fixture f(kPlayBoard, kPlayFaces);
    Velm::LayoutListener quiet;
    f.layout->SetListener(&quiet);
    EventLog unused;
    RunScript(*f.layout, unused,
              "pair 0 1; hover 12; click; hover 9; click; hover 2; click; hover 3; click; apply; "
              "hover 10; click; hover 4; click; hover 6; click; hover 11; click; hover 8; click; remove-targets; "
              "tick 30; undo; undo; undo; undo; undo; undo");
    // Six undos take back the three moves made by the script: a pair, a swap and a change. The
    // hint and remover clicks in between do not add to the count.
    EXPECT_TRUE(f.layout->history.empty());
    f.layout->Draw(nullptr);

    // Without Init there are no markers, no blocked picture and no screen
    // positions: input, drawing and ticks still do no harm.
    FakeTileSets sets = PlayTileSets();
    auto bare = std::make_unique<Layout_t>();
    bare->SetTileSets(&sets);
    ASSERT_TRUE(bare->LoadFromText(LayoutText(kPlayBoard), "bare"));
    bare->showBlocked = true;
    bare->SetListener(&unused);
    // x runs 0, 7, ..., 119, giving 18 passes with one Update each, so tickCount ends at 18.
    for (int x = 0; x < 120; x += 7) {
        bare->HandleMouseMove(x, x);
        bare->HandleClick(x, x);
        bare->Update();
    }
    bare->Draw(nullptr);
    EXPECT_EQ(bare->tickCount, 18);
}

TEST(LayoutPlay, RemoverWithoutTargetIsRefused) {
    // Undealt tiles (face 0) match nothing, so the remover would have nothing to
    // take: the click is refused, the tool stays and nothing is pending.
    Fixture f(kPlayBoard);
    f.events.logHover = false;
    RunScript(*f.layout, f.events, "hover 11; click; hover 0; click");
    EXPECT_EQ(f.events.events, (E{"select(11)", "tool(3,11)", "->unused", "rejected", "->unused"}));
    EXPECT_EQ(DescribeState(*f.layout), "sel=-1 hov=0 tool=3 bonus=11 hist=0 pending=0 gone=");
    // The refused click records nothing in the move being built.
    EXPECT_TRUE(f.layout->currentMove.empty());
}

TEST(LayoutPlay, ApplyAndFinishWithoutPendingToolDoNothing) {
    Fixture f(kPlayBoard, kPlayFaces);
    // The swap targets are set by hand while no swap is pending. ApplySwap must leave face 5 on
    // tile 0, and neither call may add history or events.
    f.layout->swapFirst = 0;
    f.layout->swapSecond = 2;
    f.layout->ApplySwap();
    f.layout->FinishRemoverBonus();
    EXPECT_TRUE(f.layout->history.empty());
    EXPECT_EQ(f.layout->Cell(0).face, 5);
    EXPECT_TRUE(f.events.events.empty());
}

TEST(LayoutPlay, CanUndoAndCanShuffleFollowToolsAndPendingMoves) {
    Fixture f(kPlayBoard, kPlayFaces);
    // Undo needs a history entry, and neither undo nor shuffle is allowed while a tool is in hand.
    EXPECT_FALSE(f.layout->CanUndo()) << "nothing to take back yet";
    EXPECT_TRUE(f.layout->CanShuffle());
    RunScript(*f.layout, f.events, "hover 9; click");
    EXPECT_FALSE(f.layout->CanUndo());
    EXPECT_FALSE(f.layout->CanShuffle());
    RunScript(*f.layout, f.events, "hover 0; click; hover 2; click");
    EXPECT_TRUE(f.layout->IsOperationPending());
    RunScript(*f.layout, f.events, "apply");
    // The applied swap is now in the history, so undo is allowed again.
    EXPECT_TRUE(f.layout->CanUndo());
    RunScript(*f.layout, f.events, "hover 10; click");
    EXPECT_FALSE(f.layout->CanUndo()) << "a tool is taken";
    EXPECT_TRUE(f.layout->DropTool());
    // Dropping the unused change tool makes undo possible again.
    EXPECT_TRUE(f.layout->CanUndo());
    f.layout->StartShuffle();
    EXPECT_FALSE(f.layout->CanShuffle());  // a shuffle runs
}

}  // namespace
