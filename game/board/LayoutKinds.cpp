/*
 * Checks layout files for tile kinds a player could not clear, and names and counts those kinds.
 * Counting walks the file's tiles into a kind-ordered map that the description and
 * CheckLayoutKinds both read. CheckToolTilesFree instead builds the mode's own board through
 * StartBoard, which applies the layout in a constructor. It then asks that board whether each tool
 * and hint tile is free and unblocked.
 */
#include "game/board/LayoutKinds.h"

#include <memory>
#include <vector>

#include "game/board/GameType.h"
#include "game/board/Layout.h"
#include "game/board/Layout4Rivers.h"
#include "game/board/LayoutDifferentPair.h"
#include "game/board/LayoutLogicPair.h"
#include "game/board/LayoutMemory.h"
#include "game/board/LayoutOneColl.h"
#include "game/board/LayoutSwapColl.h"

namespace Velm {

namespace {

// The ends of a link and the links between them.
constexpr int kLinkEndKind = Layout_t::kFirstLinked;
// Any kind above this one fails CheckLayoutKinds.
constexpr int kLinkKind = Layout_t::kFirstLinked + 1;

// The board of a mode as a level of that mode starts on a layout: loaded as the mode loads it.
template <typename Mode>
class StartingBoard : public Mode {
public:
    // ApplyLayout sits in the dependent base, so it needs this->; the board then stands as a fresh
    // level of that mode would.
    explicit StartingBoard(const LayoutFileData& data) { this->ApplyLayout(data); }
};

std::unique_ptr<Layout_t> StartBoard(int gameType, const LayoutFileData& data) {
    switch (gameType) {
        case GameSwapColl: return std::make_unique<StartingBoard<LayoutSwapColl_t>>(data);
        case GameOneColl: return std::make_unique<StartingBoard<LayoutOneColl_t>>(data);
        case GameMemory: return std::make_unique<StartingBoard<LayoutMemory_t>>(data);
        case GameLogicalPair: return std::make_unique<StartingBoard<LayoutLogicPair_t>>(data);
        case GameOneUnPairColl: return std::make_unique<StartingBoard<LayoutDifferentPair_t>>(data);
        case Game4Rivers: return std::make_unique<StartingBoard<Layout4Rivers_t>>(data);
        // Any other game type is checked against the base layout's rules.
        default: return std::make_unique<StartingBoard<Layout_t>>(data);
    }
}

}  // namespace

std::string LayoutKindName(int kind) {
    static const char* const kNames[] = {"ordinary", "swap",       "change",   "fixed", "remover",
                                         "hint",     "collection", "link end", "link"};
    // Kinds 0 to 8 index the table; any other value prints as its number, so 12 gives "kind 12".
    if (kind >= 0 && kind < static_cast<int>(sizeof kNames / sizeof kNames[0])) return kNames[kind];
    return "kind " + std::to_string(kind);
}

std::map<int, int> CountLayoutKinds(const LayoutFileData& data) {
    std::map<int, int> counts;
    // The map keeps kinds in ascending order, which fixes the order of the description text.
    for (const LayoutFileTile& tile : data.tiles) ++counts[tile.kind];
    return counts;
}

std::string DescribeLayoutKinds(const LayoutFileData& data) {
    std::string text;
    for (const auto& [kind, count] : CountLayoutKinds(data)) {
        // Ordinary tiles are left out, so a layout of only ordinary tiles reads "plain".
        if (kind == 0) continue;
        text += (text.empty() ? "" : ", ") + LayoutKindName(kind) + " " + std::to_string(count);
    }
    return text.empty() ? "plain" : text;
}

std::string CheckLayoutKinds(const LayoutFileData& data) {
    std::map<int, int> counts = CountLayoutKinds(data);
    for (int kind : {Layout_t::kOrdinary, Layout_t::kFixedFace, Layout_t::kCollection}) {
        // An absent kind reads as 0 and passes, while three collection tiles fail.
        if (counts[kind] % 2 != 0)
            return "an odd number of " + LayoutKindName(kind) + " tiles (" + std::to_string(counts[kind]) + ")";
    }
    // The map is ordered, so its last key is the largest kind present.
    if (!counts.empty() && counts.rbegin()->first > kLinkKind)
        return "a tile of " + LayoutKindName(counts.rbegin()->first) + ", which no tile set has a face for";
    std::vector<int> ends;
    std::vector<int> links;
    for (size_t i = 0; i < data.tiles.size(); ++i) {
        if (data.tiles[i].kind == kLinkEndKind) ends.push_back(static_cast<int>(i));
        if (data.tiles[i].kind == kLinkKind) links.push_back(static_cast<int>(i));
    }
    // A layout with no link tiles at all passes.
    if (ends.empty() && links.empty()) return "";
    if (ends.size() != 2) return "a link needs exactly two end tiles, not " + std::to_string(ends.size());
    const LayoutFileTile& left = data.tiles[static_cast<size_t>(ends[0])];
    const LayoutFileTile& right = data.tiles[static_cast<size_t>(ends[1])];
    if (left.layer != right.layer || left.row != right.row)
        return "the two ends of the link lie on different layers or rows";
    // The board takes the links with the ends when the tiles listed between the ends are all
    // links: the file lists the left end, the links, then the right end.
    if (left.column >= right.column) return "the link's left end is not listed first";
    // Example: ends listed at 10 and 14 need exactly three links, the first of them at 11.
    if (static_cast<int>(links.size()) != ends[1] - ends[0] - 1 || (!links.empty() && links.front() != ends[0] + 1))
        return "the tiles listed between the link's ends are not all its links";
    for (int i : links) {
        const LayoutFileTile& link = data.tiles[static_cast<size_t>(i)];
        // Every link shares the ends' layer and row and lies strictly between their columns.
        if (link.layer != left.layer || link.row != left.row || link.column <= left.column ||
            link.column >= right.column)
            return "link tile " + std::to_string(i) + " does not lie between the ends";
    }
    return "";
}

std::string CheckToolTilesFree(const LayoutFileData& data, int gameType) {
    const std::unique_ptr<Layout_t> board = StartBoard(gameType, data);
    std::string problems;
    for (int i = 0; i < board->GetItemCount(); ++i) {
        const LayoutCell_t& cell = board->Cell(i);
        if (cell.kind != Layout_t::kSwapTool && cell.kind != Layout_t::kChangeTool &&
            cell.kind != Layout_t::kRemoverTool && cell.kind != Layout_t::kHintTile)
            continue;
        // A tile passes only when it is free to click and not drawn as blocked; in the layer mode,
        // blocked means off the layer in play.
        if (board->IsTileFree(i) && !board->IsTileBlocked(nullptr, i)) continue;
        // Each problem names the kind, index, layer, row and column, joined with "; ".
        problems += (problems.empty() ? "" : "; ") + LayoutKindName(cell.kind) + " tile " + std::to_string(i) +
                    " (layer " + std::to_string(cell.layer) + ", row " + std::to_string(cell.row) + ", column " +
                    std::to_string(cell.column) + ")";
    }
    if (problems.empty()) return "";
    return "not free when a level of mode " + std::to_string(gameType) + " starts: " + problems;
}

}  // namespace Velm
