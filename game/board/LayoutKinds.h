#pragma once

// The tile kinds of a layout file, counted and checked: whether a player can clear the tiles
// of other kinds than ordinary that a layout holds, and take its tool and hint tiles.

#include <map>
#include <string>

#include "game/board/LayoutFile.h"

namespace Velm {

// The name of a tile kind as the checks print it: "ordinary", "swap", "change", "fixed",
// "remover", "hint", "collection", "link end" (7) and "link" (8), "kind <n>" above.
std::string LayoutKindName(int kind);

// The number of tiles of each kind in the layout (kind -> count).
std::map<int, int> CountLayoutKinds(const LayoutFileData& data);

// "swap 1, hint 1": the kinds other than ordinary and their counts, in kind order; "plain"
// when there are none.
std::string DescribeLayoutKinds(const LayoutFileData& data);

// Why a player could not clear the layout's tiles, or empty: an odd number of ordinary
// tiles (the deal pairs them), of fixed faces or of collection tiles (they go in pairs of
// one face); a link (kind 7 ends, kind 8 links) whose ends are not exactly two tiles on one
// layer and row with every tile listed between them a link and every link listed between
// them; links without ends; a kind above 8, which no tile set has a face for.
std::string CheckLayoutKinds(const LayoutFileData& data);

// Why a player could not take the tool and hint tiles (swap, change, remover, hint) of a
// layout as LoadLayoutFile reads and checks it when a level of the game type (GameType)
// starts on it, or empty: each of them must be free then by the mode's own rules, as the
// mode's board has it once the layout is loaded (free to click, IsTileFree, and not drawn
// as blocked, IsTileBlocked, which in the layer modes also keeps to the layer in play).
// Names every such tile by its index and place. Tiles the mode turns into ordinary ones on
// loading (the logical pairs' change and remover tools) are not tool tiles there.
std::string CheckToolTilesFree(const LayoutFileData& data, int gameType);

}  // namespace Velm
