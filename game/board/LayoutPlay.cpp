/*
 * Turns the mouse into play on the layout: the hit test finds the topmost active tile under the
 * point, hover and click pick and remove pairs or drive the swap, change, remover and hint tools,
 * and the hint functions step through availablePairs. A swap or remover click records its move in
 * currentMove and sets pendingOperation; until ApplySwap or FinishRemoverBonus pushes that move
 * onto history and clears the flag, clicks and DropTool are refused. Each finished move is
 * followed by FindAvailablePairs so the pairs offered match the new board. The listener hears of
 * hover, selection and tool changes.
 */
#include "game/board/Layout.h"

#include <algorithm>

namespace Velm {

// --- Hit test and hover --------------------------------------------------------

int Layout_t::HitTest(int x, int y) const {
    auto inside = [&](int layer, int row, int column) {
        // The neighbour checks below ask for row or column minus one, which is negative at the
        // board's edge and never a hit.
        if (row < 0 || column < 0) return false;
        const int* rect = positions[layer][row][column];
        return x >= rect[0] && x < rect[0] + kHitWidth && y >= rect[1] && y < rect[1] + kHitHeight;
    };
    // The counts are clamped so a layout that declares more layers, rows or columns than the
    // arrays hold is never read past them.
    const int layers = std::min(layerCount, kLayers);
    const int rows = std::min(rowCount, kRows);
    const int columns = std::min(colCount, kColumns);
    // Higher layers first; on a layer, cells row by row from the top left, so the
    // tiles are tried in the order of their anchor cells.
    // The rectangles of one row of cells share their y (the layer shifts whole
    // rows), so rows whose tiles cannot reach the point are skipped at once.
    auto rowReaches = [&](int layer, int row) {
        if (row < 0) return false;
        const int top = positions[layer][row][0][1];
        return y >= top && y < top + kHitHeight;
    };
    for (int layer = layers - 1; layer >= 0; --layer) {
        for (int r = 0; r < rows; ++r) {
            // A tile anchored one row up reaches into this row, so a row is skipped only when
            // neither it nor the row above covers y.
            if (!rowReaches(layer, r) && !rowReaches(layer, r - 1)) continue;
            for (int c = 0; c < columns; ++c) {
                if (grid[layer][r][c] == 0) continue;
                // The cell's tile has its anchor here or one cell up or left: skip
                // the search when the point lies in none of those hit rectangles.
                if (!inside(layer, r, c) && !inside(layer, r, c - 1) && !inside(layer, r - 1, c) &&
                    !inside(layer, r - 1, c - 1)) {
                    continue;
                }
                // The occupied cell may belong to a tile anchored elsewhere; the final test uses
                // that anchor's own rectangle, not this cell's.
                const int tile = FindTileAt(layer, r, c);
                // Inactive tiles are passed over, so the search falls through to lower layers.
                if (tile < 0 || !Cell(tile).active) continue;
                const LayoutCell_t& anchor = Cell(tile);
                if (anchor.layer < 0 || anchor.layer >= kLayers || anchor.row < 0 || anchor.row > kRows ||
                    anchor.column < 0 || anchor.column > kColumns) {
                    continue;
                }
                const int* rect = positions[anchor.layer][anchor.row][anchor.column];
                if (x >= rect[0] && x < rect[0] + kHitWidth && y >= rect[1] && y < rect[1] + kHitHeight) return tile;
            }
        }
    }
    return -1;
}

bool Layout_t::CanHover(int tile) {
    // With a tool active only ordinary tiles can be chosen, free or not.
    if (toolMode != kNoTool) return Cell(tile).kind == kOrdinary;
    // Without a tool a tile must be free by the usual rule: open from above and on one side.
    return IsFreeUsual(tile);
}

void Layout_t::HandleMouseMove(int x, int y) {
    const int previous = hovered;
    // hitTile keeps the raw hit even when hovering is refused; ReportInvalidClick reads it on the
    // next click.
    hovered = hitTile = HitTest(x, y);
    if (hovered >= 0 && !CanHover(hovered)) hovered = -1;
    AnnounceHover(previous);
}

void Layout_t::AnnounceHover(int previous) {
    // The marker restarts only when the hovered tile changes; when it is unchanged or there is
    // none, the listener is told nullptr.
    if (hovered >= 0 && hovered != previous) {
        LayoutCell_t& cell = Cell(hovered);
        if (hoverMarker) {
            hoverMarker->SetPosition(cell.x, cell.y);
            hoverMarker->Start();
        }
        Listener().OnHoverChanged(&cell);
    } else {
        Listener().OnHoverChanged(nullptr);
    }
}

// --- Clicks ----------------------------------------------------------------------

void Layout_t::ReportInvalidClick() {
    // Only a tile open from above but closed on both sides counts as an invalid click; a covered
    // tile, or any click with a tool, is passed over.
    if (toolMode == kNoTool && IsActiveTile(hitTile) && IsFreeFromAbove(hitTile) && !IsSideFree(hitTile)) {
        Listener().OnInvalidClick();
    }
}

bool Layout_t::HandleClick(int /*x*/, int /*y*/) {
    // The recorded move of a swap or remover is not in the history yet: nothing
    // may touch the board until the play screen has applied it.
    if (IsOperationPending()) return false;
    // A tile taken away since the last mouse move is not there to click.
    if (hovered >= 0 && !IsActiveTile(hovered)) hovered = -1;
    if (selected >= 0 && !IsActiveTile(selected)) selected = -1;

    ReportInvalidClick();

    // A second click on another tile: either a pair, or the second target of a swap or change.
    if (selected >= 0 && hovered >= 0 && selected != hovered) {
        switch (toolMode) {
            case kToolSwap: {
                if (bonusTile < 0) return false;
                const int tool = bonusTile;
                swapFirst = selected;
                swapSecond = hovered;
                currentMove.clear();
                // The faces are recorded before anything changes, so the move holds the board as
                // it was; the tool leaves at once, while the exchange waits for ApplySwap.
                RecordFace(tool, LayoutMove_t::kRemoved, true);
                RecordFace(selected, LayoutMove_t::kRemoved, true);
                RecordFace(hovered, LayoutMove_t::kRemoved, true);
                RemoveTile(tool, LayoutMove_t::kRemoved, true, true);
                // From here IsOperationPending refuses clicks until ApplySwap clears this.
                pendingOperation = kPendingSwap;
                // Hidden before the notification, so a listener that applies the
                // swap at once leaves both pictures shown.
                for (int t : {swapFirst, swapSecond}) {
                    if (Cell(t).sprite) Cell(t).sprite->SetHidden(true);
                }
                // All selections end, so nothing points at a tile the swap is about to change.
                hovered = selected = hitTile = hintCursor = bonusTile = -1;
                Listener().OnSwapBonusUsed(&Cell(swapFirst), &Cell(swapSecond), &Cell(tool));
                return true;
            }
            case kToolChange:
                if (bonusTile < 0) return false;
                ApplyChangeBonus(0);
                return true;
            case kNoTool:
                // No pair: the listener is told, and the break lets the switch below treat this
                // click as a fresh first click, selecting the hovered tile if it is free.
                if (CanRemovePair(hovered, selected)) {
                    RemoveSelectedPair();
                    return true;
                }
                Listener().OnClickRejected();
                break;
            default: break;
        }
    }

    switch (toolMode) {
        case kNoTool: {
            // A click on empty space or a blocked tile is rejected and selects nothing.
            if (hovered < 0 || !IsTileFree(hovered)) {
                Listener().OnClickRejected();
                return false;
            }
            const int kind = Cell(hovered).kind;
            if (kind == kSwapTool || kind == kChangeTool || kind == kRemoverTool || kind == kHintTile) {
                currentMove.clear();
                if (kind == kHintTile) {
                    // The hint tile is spent at once as a move of its own; the later
                    // SelectHoveredTile leaves the tool mode unchanged for it.
                    RemoveTile(hovered, LayoutMove_t::kHintUsed, true, true);
                    history.push_back(currentMove);
                    // The tile gone may free others: the pairs offered, and those the hint
                    // time shows, are the board's without it.
                    FindAvailablePairs();
                }
                selected = hovered;
                SelectHoveredTile();
                // Neither tile stays selected after a tool is taken up; false tells the caller no
                // tile is now selected.
                hovered = selected = -1;
                return false;
            }
            selected = hovered;
            hovered = -1;
            SelectHoveredTile();
            return true;
        }
        case kToolSwap:
        case kToolChange: {
            // With no tool tile on record the click does nothing.
            if (hovered < 0 || bonusTile < 0) return false;
            // A click on the tool tile itself puts the tool down and returns to normal play.
            if (hovered == bonusTile) {
                Listener().OnBonusModeEnded(toolMode, &Cell(bonusTile));
                toolMode = kNoTool;
                bonusTile = -1;
                return true;
            }
            if (toolMode == kToolSwap)
                Listener().OnSwapTargetChosen();
            else
                Listener().OnChangeTargetChosen();
            // The first target is selected; the second click then goes through the swap or change
            // case above.
            selected = hovered;
            SelectHoveredTile();
            return true;
        }
        case kToolRemover: {
            if (hovered < 0 || bonusTile < 0) return false;
            const int tool = bonusTile;
            if (hovered == tool) {
                Listener().OnBonusModeEnded(kToolRemover, &Cell(tool));
                toolMode = kNoTool;
                bonusTile = -1;
                return true;
            }
            std::vector<LayoutCell_t*> targets;
            std::vector<int> targetIndices;
            const int face = Cell(hovered).face;
            for (int i = 0; i < itemCount; ++i) {
                const LayoutCell_t& cell = Cell(i);
                // Every active ordinary tile whose face FacesMatch accepts against the clicked
                // face is a target; the clicked tile is among them when it is ordinary.
                if (cell.active && cell.kind == kOrdinary && FacesMatch(cell.face, face)) {
                    targets.push_back(&Cell(i));
                    targetIndices.push_back(i);
                }
            }
            // A remover with nothing to take would leave the board waiting for
            // an end that never comes: the click is refused and the tool stays.
            if (targets.empty()) {
                Listener().OnClickRejected();
                return false;
            }
            // Kept until FinishRemoverBonus, which clears it once the listener has finished the
            // removal.
            removerTargets = targetIndices;
            currentMove.clear();
            RecordFace(tool, LayoutMove_t::kRemoved, true);
            RemoveTile(tool, LayoutMove_t::kRemoved, true, true);
            pendingOperation = kPendingRemover;
            hovered = selected = hitTile = bonusTile = hintCursor = -1;
            Listener().OnRemoverBonusUsed(&targets, &Cell(tool));
            return true;
        }
        default: return false;
    }
}

void Layout_t::SelectHoveredTile() {
    // Without a listener nothing happens: neither the marker nor the tool mode nor bonusTile
    // changes.
    if (listener == nullptr) return;
    if (selected < 0) {
        listener->OnSelectionChanged(nullptr);
        return;
    }
    LayoutCell_t& cell = Cell(selected);
    const int kind = cell.kind;
    const bool toolTile = kind == kSwapTool || kind == kChangeTool || kind == kRemoverTool || kind == kHintTile;
    // Every tile that stays selected gets the marker (fixed-face and linked tiles
    // too, or the marker would be drawn where it last stood).
    if (!toolTile && selectionMarker) {
        selectionMarker->SetPosition(cell.x, cell.y);
        selectionMarker->Start();
        // Copying the hover marker's phase keeps the two markers animating in step.
        if (hoverMarker) selectionMarker->CopyPhaseFrom(*hoverMarker);
    }
    listener->OnSelectionChanged(&cell);
    if (!toolTile) return;

    // A hint tile reports kToolNumberHint; the three tool kinds report their own mode.
    int tool = kToolNumberHint;
    bonusTile = selected;
    switch (kind) {
        case kSwapTool: tool = toolMode = kToolSwap; break;
        case kChangeTool: tool = toolMode = kToolChange; break;
        case kRemoverTool: tool = toolMode = kToolRemover; break;
        default: break;  // the hint tile leaves the tool mode as it is
    }
    // The tool tile does not stay selected, so a later click starts with no selection.
    hovered = selected = -1;
    Listener().OnBonusTileActivated(tool, &cell);
}

// --- Tools -------------------------------------------------------------------------

void Layout_t::ApplySwap() {
    if (pendingOperation != kPendingSwap) return;
    // If either tile has gone meanwhile the faces stay as they were, but the move still joins the
    // history and the mode ends.
    if (IsUsedTile(swapFirst) && IsUsedTile(swapSecond)) {
        const int faceFirst = Cell(swapFirst).face;
        const int faceSecond = Cell(swapSecond).face;
        SetTileFace(swapFirst, faceSecond);
        SetTileFace(swapSecond, faceFirst);
        for (int t : {swapFirst, swapSecond}) {
            if (Cell(t).sprite) Cell(t).sprite->SetHidden(false);
        }
    }
    history.push_back(currentMove);
    FindAvailablePairs();
    toolMode = kNoTool;
    pendingOperation = kNothingPending;
    // The tiles hidden at the click are shown again with their exchanged faces.
    UpdateVisibility();
    Listener().OnSwapApplied();
}

int Layout_t::RecordChange(std::vector<LayoutCell_t*>& changed) {
    // The tool, the source (selected) and the target (hovered) must all still be active; otherwise
    // -1, and ApplyChangeBonus does nothing.
    if (!IsActiveTile(bonusTile) || !IsActiveTile(selected) || !IsActiveTile(hovered)) return -1;
    const int tool = bonusTile;
    const int sourceFace = Cell(selected).face;
    const int targetFace = Cell(hovered).face;
    currentMove.clear();
    RecordFace(tool, LayoutMove_t::kRemoved, true);
    // With selected face 7 and hovered face 12, every active tile except the selected one whose
    // face FacesMatch accepts against 12, hovered included, takes face 7; each old face is
    // recorded first.
    for (int i = 0; i < itemCount; ++i) {
        LayoutCell_t& cell = Cell(i);
        if (!cell.active || i == selected || !FacesMatch(cell.face, targetFace)) continue;
        changed.push_back(&cell);
        RecordFace(i, LayoutMove_t::kRemoved, true);
        SetTileFace(i, sourceFace);
    }
    // The tool is removed after the faces change, so its removal follows them in currentMove.
    RemoveTile(tool, LayoutMove_t::kRemoved, true, true);
    return tool;
}

void Layout_t::ApplyChangeBonus(int /*unused*/) {
    std::vector<LayoutCell_t*> changed;
    const int tool = RecordChange(changed);
    if (tool < 0) return;
    // The listener hears of the change before the move joins the history.
    Listener().OnChangeBonusUsed(&changed, &Cell(tool));
    history.push_back(currentMove);
    hovered = selected = hitTile = bonusTile = hintCursor = -1;
    FindAvailablePairs();
    toolMode = kNoTool;
    Listener().OnChangeApplied();
}

void Layout_t::FinishRemoverBonus() {
    // Called from outside; it does nothing unless a remover click set the pending flag.
    if (pendingOperation != kPendingRemover) return;
    removerTargets.clear();
    history.push_back(currentMove);
    FindAvailablePairs();
    toolMode = kNoTool;
    pendingOperation = kNothingPending;
    UpdateVisibility();
    Listener().OnRemoverApplied();
}

bool Layout_t::DropTool() {
    // A recorded swap or remover must finish first, or its move would never reach the history.
    if (IsOperationPending()) return false;
    toolMode = kNoTool;
    bonusTile = -1;
    return true;
}

bool Layout_t::CanShuffle() const {
    // Shuffling is refused with a tool taken up, during a pending operation, in the kShuffleDeal
    // mode, or when no tile outside the collection kind is left.
    return toolMode == kNoTool && !IsOperationPending() && shuffleMode != kShuffleDeal && CountNonCollectionTiles() > 0;
}

// --- Hints -------------------------------------------------------------------------

void Layout_t::CollectSelectedPartners(std::vector<LayoutCell_t*>& out) {
    // The selected tile goes first, then each distinct tile from availablePairs that matches it.
    if (!IsUsedTile(selected)) return;
    const size_t first = out.size();
    out.push_back(&Cell(selected));
    for (const std::pair<int, int>& pair : availablePairs) {
        for (int t : {pair.first, pair.second}) {
            if (!TilesMatch(t, selected, false)) continue;
            // The selected tile matches itself; this check, over only the entries added by this
            // call, keeps it and repeated tiles out.
            if (std::find(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(), &Cell(t)) != out.end()) continue;
            out.push_back(&Cell(t));
        }
    }
}

LayoutCell_t* Layout_t::SelectedPartner() {
    if (selected < 0) return nullptr;
    // The first pair in the shuffled order gives the partner, so which partner shows can differ
    // after each search.
    for (const std::pair<int, int>& pair : availablePairs) {
        if (pair.first == selected) return &Cell(pair.second);
        if (pair.second == selected) return &Cell(pair.first);
    }
    return nullptr;
}

bool Layout_t::NextHint() {
    if (availablePairs.empty()) return false;
    // Wraps round the list: with 3 pairs the cursor goes -1, 0, 1, 2, 0.
    hintCursor = (hintCursor + 1) % static_cast<int>(availablePairs.size());
    return true;
}

LayoutCell_t* Layout_t::HintTile(bool second) {
    // -1 after a new search, or a cursor past a shrunken list, shows no hint.
    if (hintCursor < 0 || hintCursor >= static_cast<int>(availablePairs.size())) return nullptr;
    const std::pair<int, int>& pair = availablePairs[static_cast<size_t>(hintCursor)];
    return &Cell(second ? pair.second : pair.first);
}

LayoutCell_t* Layout_t::LastMoveTile(int k) {
    // k indexes the records of the newest move in the history; tile -1 or past kMaxTiles gives
    // nullptr.
    if (history.empty() || k < 0 || k >= static_cast<int>(history.back().size())) return nullptr;
    const int tile = history.back()[static_cast<size_t>(k)].tile;
    if (tile < 0 || tile >= kMaxTiles) return nullptr;
    return &Cell(tile);
}

}  // namespace Velm
