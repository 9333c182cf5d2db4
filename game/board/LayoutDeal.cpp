#include "game/board/BoardRandom.h"
#include "game/board/Layout.h"
#include "platform/CrtRand.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <set>

namespace Velm {

bool Layout_t::CollectFreeOrdinaryTiles(std::vector<int>& list) const {
    const size_t before = list.size();
    for (int i = 0; i < itemCount; ++i) {
        const LayoutCell_t& cell = Cell(i);
        if (cell.active && cell.kind == kOrdinary && IsFreeUsual(i)) list.push_back(i);
    }
    return list.size() > before;
}

bool Layout_t::IsUncovered(int tile) const {
    if (!IsUsedTile(tile)) return true;
    const LayoutCell_t& cell = Cell(tile);
    if (cell.layer + 1 >= std::min(layerCount, kLayers)) return true;
    const int above = cell.layer + 1;
    return !(IsOccupied(above, cell.row, cell.column) && IsOccupied(above, cell.row, cell.column + 1) &&
             IsOccupied(above, cell.row + 1, cell.column) && IsOccupied(above, cell.row + 1, cell.column + 1));
}

void Layout_t::Deal(bool retryUntilPairs) {
    std::vector<int> faceList;
    FillFaceList(faceList);
    RandomShuffle(faceList);
    DealByPeeling(faceList, false, retryUntilPairs);
}

void Layout_t::DealByPeeling(const std::vector<int>& faceList, bool partnerFaces, bool retryUntilPairs) {
    comboCount = 0;
    comboBonusActive = false;
    lastRemovalTick = tickCount;
    DropTileEffects();
    ForgetFaceFamilies();
    mDealError.clear();
    mDealtPairs.clear();
    if (faceList.empty()) {
        mDealError = "no faces to deal";
        return;
    }

    // The dealing works on the board itself and puts it back from these copies:
    // only the grid, the activity and the kind of the tiles change meanwhile.
    unsigned char savedGrid[kLayers][kRows][kColumns];
    std::memcpy(savedGrid, grid, sizeof(grid));
    bool savedActive[kMaxTiles];
    int savedKind[kMaxTiles];
    for (int i = 0; i < itemCount; ++i) {
        savedActive[i] = Cell(i).active;
        savedKind[i] = Cell(i).kind;
    }
    auto restore = [&] {
        std::memcpy(grid, savedGrid, sizeof(grid));
        for (int i = 0; i < itemCount; ++i) {
            Cell(i).active = savedActive[i];
            Cell(i).kind = savedKind[i];
        }
    };
    // Every tile takes part in the peeling; only ordinary tiles get faces.
    auto workingBoard = [&] {
        restore();
        for (int i = 0; i < itemCount; ++i) {
            if (Cell(i).active) Cell(i).kind = kOrdinary;
        }
    };

    std::vector<std::pair<int, int>> dealtPairs;
    int single = -1;
    int searchSteps = kPairSearchSteps;
    int attempt = 0;
    unsigned cursor = 0;
    auto nextFace = [&] { return faceList[cursor % faceList.size()]; };
    const int secondOffset = partnerFaces ? 1 : 0;

    for (;;) {
        // The pairs come out in an order in which they can be taken off: each pair's two tiles
        // are free together, and may go together by the mode's rule, once the pairs before
        // it are gone. The passes keep the deal's usual shape; a board they cannot finish is
        // paired one pair at a time instead, and only a board that cannot be finished at all
        // gets the pairs of the passes and their left-over tiles.
        workingBoard();
        bool finishable = PairInPeelingPasses(savedKind, dealtPairs, single);
        if (finishable) {
            // The passes pair tiles by the usual free rule alone; a mode whose pairs must
            // also be allowed to go together keeps them only when they can all be taken
            // off by its rule, in the order in which they are taken. The usual order of
            // the passes is such an order and stays as it is.
            workingBoard();
            std::vector<std::pair<int, int>> takenOrder;
            finishable = CanTakeOffDealtPairs(dealtPairs, savedKind, &takenOrder);
            if (finishable) dealtPairs = std::move(takenOrder);
        }
        if (!finishable) {
            workingBoard();
            finishable = PairOneAtATime(savedKind, searchSteps, dealtPairs, single);
        }
        if (!finishable) {
            workingBoard();
            PairWithLeftOvers(savedKind, dealtPairs, single);
            restore();
            finishable = CanTakeOffDealtPairs(dealtPairs, savedKind);
        }
        restore();
        for (const std::pair<int, int>& pair : dealtPairs) {
            const int face = nextFace();
            SetTileFace(pair.first, face);
            SetTileFace(pair.second, face + secondOffset);
            ++cursor;
        }
        // A last single tile of an odd count gets a face without a partner.
        if (single >= 0) SetTileFace(single, nextFace());
        FindAvailablePairs();
        playableTileCount = CountPlayableTiles();
        ++attempt;
        if (attempt > 10 || !retryUntilPairs || (!availablePairs.empty() && finishable)) break;
    }
    mDealtPairs = std::move(dealtPairs);
    RefreshSpecialTiles();
}

bool Layout_t::CoversATile(int tile) const {
    const LayoutCell_t& cell = Cell(tile);
    const int below = cell.layer - 1;
    return IsOccupied(below, cell.row, cell.column) || IsOccupied(below, cell.row, cell.column + 1) ||
           IsOccupied(below, cell.row + 1, cell.column) || IsOccupied(below, cell.row + 1, cell.column + 1);
}

void Layout_t::TakeOffWorkingBoard(int tile) {
    Cell(tile).active = false;
    MarkGrid(tile, 0);
}

void Layout_t::PutBackOnWorkingBoard(int tile) {
    Cell(tile).active = true;
    MarkGrid(tile, 1);
}

bool Layout_t::CollectPeelingPass(const int* ownKinds, std::vector<int>& freeTiles, std::vector<int>& chosen) {
    freeTiles.clear();
    if (!CollectFreeOrdinaryTiles(freeTiles)) return false;
    RandomShuffle(freeTiles);
    chosen.clear();
    for (int t : freeTiles) {
        if (ownKinds[t] == kOrdinary) chosen.push_back(t);
    }
    return true;
}

int Layout_t::CountWorkingOrdinaryTiles(const int* ownKinds) const {
    int count = 0;
    for (int i = 0; i < itemCount; ++i) {
        if (Cell(i).active && ownKinds[i] == kOrdinary) ++count;
    }
    return count;
}

bool Layout_t::PairInPeelingPasses(const int* ownKinds, std::vector<std::pair<int, int>>& pairs, int& single) {
    pairs.clear();
    single = -1;
    std::vector<int> freeTiles;
    std::vector<int> chosen;
    int waiting = -1;  // the tile an odd pass left over, still on the board
    while (CollectPeelingPass(ownKinds, freeTiles, chosen)) {
        // Only the waiting tile is free: every tile still there waits for it to go.
        if (freeTiles.size() == 1 && freeTiles.front() == waiting) break;
        // An odd pass leaves one tile on the board for the next one, where it is still free and
        // pairs with a tile of that pass. The tile waiting from the pass before is not left over
        // again, and a tile with nothing under it is preferred: it holds no tile back, so the
        // board can always be peeled further without it.
        int leftOver = -1;
        if (chosen.size() % 2 != 0) {
            size_t pick = chosen.size();
            for (size_t k = chosen.size(); k-- > 0;) {
                if (chosen[k] == waiting) continue;
                if (pick == chosen.size()) pick = k;
                if (!CoversATile(chosen[k])) {
                    pick = k;
                    break;
                }
            }
            // Nothing but the waiting tile and tools: it waits on.
            if (pick == chosen.size()) pick = 0;
            leftOver = chosen[pick];
            chosen.erase(chosen.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        for (size_t j = 0; j + 1 < chosen.size(); j += 2) pairs.emplace_back(chosen[j], chosen[j + 1]);
        for (int t : freeTiles) {
            if (t != leftOver) TakeOffWorkingBoard(t);
        }
        waiting = leftOver;
    }
    if (waiting >= 0) TakeOffWorkingBoard(waiting);
    if (CountWorkingOrdinaryTiles(ownKinds) > 0) return false;
    single = waiting;
    return true;
}

namespace {

// The active tiles of a working board, as the key of a board already searched.
std::vector<unsigned long long> ActiveKey(const Layout_t& layout) {
    std::vector<unsigned long long> key(static_cast<size_t>(layout.itemCount + 63) / 64, 0);
    for (int i = 0; i < layout.itemCount; ++i) {
        if (layout.Cell(i).active) key[static_cast<size_t>(i / 64)] |= 1ull << (i % 64);
    }
    return key;
}

}  // namespace

bool Layout_t::PairOneAtATime(const int* ownKinds, int& budget, std::vector<std::pair<int, int>>& pairs, int& single) {
    pairs.clear();
    single = -1;
    // One step of the search: the tiles taken off on entering it (free tools and links), the
    // free tiles whose pairs are tried there, the pair (first, second) of them tried last,
    // and whether that pair is off the board. The pairs go first by first, then by second,
    // and a pair that may not go together is passed over when its turn comes.
    struct Step {
        std::vector<int> takenOff;
        std::vector<int> tiles;
        size_t first = 0;
        size_t second = 0;
        bool holding = false;
    };
    // The step's next pair to try, on the board of the step; false when none is left or the
    // budget is spent. A pair passed over takes a step of the budget, as its check costs
    // about as much as a board.
    auto nextPair = [this, &budget](Step& step, std::pair<int, int>& pair) {
        while (step.first < step.tiles.size()) {
            if (++step.second >= step.tiles.size()) {
                step.second = ++step.first;
                continue;
            }
            pair = {step.tiles[step.first], step.tiles[step.second]};
            if (MayGoTogetherInDeal(pair.first, pair.second)) return true;
            if (--budget < 0) return false;
        }
        return false;
    };
    std::vector<Step> steps;
    std::set<std::vector<unsigned long long>> searched;  // boards that cannot be finished

    // Enters the board as it lies: true when it is finished, otherwise a new step with the
    // pairs to try there (none when the board is a dead end, was searched before or the
    // search has run out of steps).
    auto enter = [&]() -> bool {
        steps.emplace_back();
        Step& step = steps.back();
        TakeOffFreeSpecialTiles(ownKinds, &step.takenOff);
        const int left = CountWorkingOrdinaryTiles(ownKinds);
        if (left < 2) {
            for (int i = 0; i < itemCount && left == 1; ++i) {
                if (Cell(i).active && ownKinds[i] == kOrdinary) single = i;
            }
            return true;
        }
        if (--budget < 0 || searched.count(ActiveKey(*this)) != 0) return false;
        CollectDealFreeTiles(step.tiles);
        // A tile of another kind still on the board waits for its partner; it is not dealt.
        step.tiles.erase(std::remove_if(step.tiles.begin(), step.tiles.end(),
                                        [ownKinds](int t) { return ownKinds[t] != kOrdinary; }),
                         step.tiles.end());
        RandomShuffle(step.tiles);
        // Higher tiles first: they hold the most tiles back.
        std::stable_sort(step.tiles.begin(), step.tiles.end(),
                         [this](int a, int b) { return Cell(a).layer > Cell(b).layer; });
        return false;
    };

    if (enter()) return true;
    while (!steps.empty() && budget >= 0) {
        Step& step = steps.back();
        if (step.holding) {
            // The pair tried last led nowhere: it goes back on the board.
            PutBackOnWorkingBoard(pairs.back().first);
            PutBackOnWorkingBoard(pairs.back().second);
            pairs.pop_back();
            step.holding = false;
        }
        std::pair<int, int> pair;
        if (!nextPair(step, pair)) {
            if (budget < 0) break;
            searched.insert(ActiveKey(*this));
            for (int t : step.takenOff) PutBackOnWorkingBoard(t);
            steps.pop_back();
            continue;
        }
        step.holding = true;
        TakeOffWorkingBoard(pair.first);
        TakeOffWorkingBoard(pair.second);
        pairs.push_back(pair);
        if (enter()) return true;
    }
    // Out of steps, or no way to finish: the caller lays the board out again.
    pairs.clear();
    single = -1;
    return false;
}

void Layout_t::PairWithLeftOvers(const int* ownKinds, std::vector<std::pair<int, int>>& pairs, int& single) {
    pairs.clear();
    single = -1;
    std::vector<int> freeTiles;
    std::vector<int> chosen;
    std::vector<int> leftOvers;
    while (CollectPeelingPass(ownKinds, freeTiles, chosen)) {
        if (chosen.size() % 2 != 0) {
            leftOvers.push_back(chosen.back());
            chosen.pop_back();
        }
        for (size_t j = 0; j + 1 < chosen.size(); j += 2) pairs.emplace_back(chosen[j], chosen[j + 1]);
        for (int t : freeTiles) TakeOffWorkingBoard(t);
    }
    // Left-overs are paired across passes, without the guarantee of the passes.
    for (size_t i = 0; i + 1 < leftOvers.size(); i += 2) pairs.emplace_back(leftOvers[i], leftOvers[i + 1]);
    if (leftOvers.size() % 2 != 0) single = leftOvers.back();
}

bool Layout_t::CanTakeOffDealtPairs(const std::vector<std::pair<int, int>>& pairs, const int* ownKinds,
                                    std::vector<std::pair<int, int>>* takenOrder) {
    std::vector<bool> taken(pairs.size(), false);
    std::vector<std::pair<int, int>> order;
    size_t left = pairs.size();
    // Tools, fixed faces, collection tiles and links go as soon as they can, before every
    // pair, so a pair that the ones before it free is taken in its turn.
    bool toolsToCheck = true;
    auto takeOffFreeTools = [&] {
        if (toolsToCheck) TakeOffFreeSpecialTiles(ownKinds, nullptr);
        toolsToCheck = false;
    };
    for (bool progress = true; progress && left > 0;) {
        progress = false;
        for (size_t k = 0; k < pairs.size(); ++k) {
            if (taken[k]) continue;
            takeOffFreeTools();
            const std::pair<int, int>& pair = pairs[k];
            if (!IsFreeInDeal(pair.first) || !IsFreeInDeal(pair.second) ||
                !MayGoTogetherInDeal(pair.first, pair.second))
                continue;
            TakeOffWorkingBoard(pair.first);
            TakeOffWorkingBoard(pair.second);
            order.push_back(pair);
            taken[k] = true;
            toolsToCheck = true;
            --left;
            progress = true;
        }
    }
    if (left != 0) return false;
    if (takenOrder != nullptr) *takenOrder = std::move(order);
    return true;
}

bool Layout_t::IsPairedSpecialKind(int kind) {
    return kind == kFixedFace || kind == kCollection || kind >= kFirstLinked;
}

void Layout_t::TakeOffFreeSpecialTiles(const int* ownKinds, std::vector<int>* takenOff) {
    auto takeOff = [&](int tile) {
        TakeOffWorkingBoard(tile);
        if (takenOff != nullptr) takenOff->push_back(tile);
    };
    auto anyActiveOfKind = [&](int kind) {
        for (int i = 0; i < itemCount; ++i) {
            if (Cell(i).active && ownKinds[i] == kind) return true;
        }
        return false;
    };
    for (bool tookOff = true; tookOff;) {
        tookOff = false;
        // A tool or a hint tile goes alone: the player takes it, and the tool can always
        // be spent without harm (two tiles of one face swapped or changed).
        for (int i = 0; i < itemCount; ++i) {
            if (Cell(i).active && ownKinds[i] != kOrdinary && !IsPairedSpecialKind(ownKinds[i]) && IsFreeInDeal(i)) {
                takeOff(i);
                tookOff = true;
            }
        }
        // Fixed faces, collection tiles and link ends go as a pair of one kind, both free,
        // matching and allowed to go together by the mode's rules.
        for (int a = 0; a < itemCount; ++a) {
            if (!Cell(a).active || !IsPairedSpecialKind(ownKinds[a]) || !IsFreeInDeal(a)) continue;
            for (int b = a + 1; b < itemCount; ++b) {
                if (!Cell(b).active || ownKinds[b] != ownKinds[a] || !IsFreeInDeal(b) || !TilesMatch(a, b, false) ||
                    !MayGoTogetherInDeal(a, b))
                    continue;
                const int kind = ownKinds[a];
                takeOff(a);
                takeOff(b);
                tookOff = true;
                // The pair that leaves no tile of its kind takes the links between its ends
                // with it, as the pair removal does; the link test reads the tiles' own kinds.
                if (!anyActiveOfKind(kind)) {
                    for (int i = 0; i < itemCount; ++i) Cell(i).kind = ownKinds[i];
                    const bool intact = IsLinkIntact(a, kind, true, false);
                    for (int i = 0; i < itemCount; ++i) {
                        if (Cell(i).active) Cell(i).kind = kOrdinary;
                    }
                    if (intact) {
                        for (int i = 0; i < itemCount; ++i) {
                            if (Cell(i).active && ownKinds[i] == kind + 1) takeOff(i);
                        }
                    }
                }
                break;
            }
        }
    }
}

bool Layout_t::CollectDealFreeTiles(std::vector<int>& list) const {
    const size_t before = list.size();
    for (int i = 0; i < itemCount; ++i) {
        if (Cell(i).active && Cell(i).kind == kOrdinary && IsFreeInDeal(i)) list.push_back(i);
    }
    return list.size() > before;
}

void Layout_t::ForgetShuffleAnims() {
    for (LayoutTile_t& tile : tiles) tile.cells[0].shuffleAnim = nullptr;
    shuffleAnims.clear();
}

void Layout_t::StopShuffle() {
    ForgetShuffleAnims();
    shuffleMode = kShuffleNone;
    shuffleMidpointDone = false;
}

void Layout_t::StartShuffle() {
    if (IsOperationPending()) return;
    shuffleMidpointDone = false;
    shuffleMode = kShuffleDeal;
    ForgetShuffleAnims();
    const int n = CountNonCollectionTiles();
    if (n > 0) {
        shuffleAnims.push_back(Visuals().MakeShuffleAnim());
        for (int k = 1; k < n; ++k) shuffleAnims.push_back(shuffleAnims.front()->Clone());
    }
    size_t next = 0;
    for (int i = 0; i < itemCount && next < shuffleAnims.size(); ++i) {
        LayoutCell_t& cell = Cell(i);
        if (!cell.active || cell.kind != kOrdinary || !IsUncovered(i)) continue;
        BoardAnim* anim = shuffleAnims[next++].get();
        anim->SetPosition(cell.x + 5.0f, cell.y - 5.0f);
        anim->SetSpin(1);
        anim->Start();
        cell.shuffleAnim = anim;
    }
}

bool Layout_t::StartRebalance() {
    rebalanceList.clear();
    std::vector<int> facesSeen;
    for (int a = 0; a < itemCount; ++a) {
        const LayoutCell_t& cell = Cell(a);
        if (!cell.active || cell.kind == kCollection) continue;
        bool seen = false;
        for (int face : facesSeen) {
            if (FacesMatch(face, cell.face)) {
                seen = true;
                break;
            }
        }
        if (seen) continue;
        int classSize = 1;
        for (int b = 0; b < itemCount; ++b) {
            if (b != a && Cell(b).active && Cell(b).kind != kCollection && TilesMatch(a, b, false)) ++classSize;
        }
        if (classSize % 2 != 0) {
            rebalanceList.push_back(a);
            facesSeen.push_back(cell.face);
        }
    }
    if (rebalanceList.size() < 2 || rebalanceList.size() % 2 != 0) return false;

    shuffleMidpointDone = false;
    shuffleMode = kShuffleRebalance;
    ForgetShuffleAnims();
    shuffleAnims.push_back(Visuals().MakeShuffleAnim());
    for (size_t k = 1; k < rebalanceList.size(); ++k) shuffleAnims.push_back(shuffleAnims.front()->Clone());
    bool started = false;
    for (size_t k = 0; k < rebalanceList.size(); ++k) {
        const int t = rebalanceList[k];
        if (!IsUncovered(t)) continue;
        LayoutCell_t& cell = Cell(t);
        BoardAnim* anim = shuffleAnims[k].get();
        anim->SetPosition(cell.x + 5.0f, cell.y - 5.0f);
        anim->SetSpin(1);
        anim->Start();
        cell.shuffleAnim = anim;
        started = true;
    }
    return started;
}

void Layout_t::ReshufflePairs() {
    if (history.empty()) return;
    for (size_t k = 0; k + 1 < rebalanceList.size(); k += 2) {
        const int a = rebalanceList[k];
        const int b = rebalanceList[k + 1];
        if (!IsUsedTile(a) || !IsUsedTile(b)) continue;
        int index = plat::CrtRand() * kDealFaceCount / plat::kCrtRandMax;
        if (index >= kDealFaceCount) index = 0;
        const int face = mDealFaces[static_cast<size_t>(index)];
        for (int t : {a, b}) {
            LayoutMove_t move;
            move.tile = t;
            move.face = Cell(t).face;
            move.action = LayoutMove_t::kRemoved;
            history.back().push_back(move);
            currentMove.push_back(move);
        }
        SetTileFace(a, face);
        SetTileFace(b, face);
        Listener().OnPairReshuffled(&Cell(a), &Cell(b));
    }
    rebalanceList.clear();
    FindAvailablePairs();
}

void Layout_t::DealAsAMove() {
    std::vector<int> facesBefore(static_cast<size_t>(itemCount));
    for (int i = 0; i < itemCount; ++i) facesBefore[static_cast<size_t>(i)] = Cell(i).face;
    Deal(true);
    currentMove.clear();
    for (int i = 0; i < itemCount; ++i) {
        const int before = facesBefore[static_cast<size_t>(i)];
        if (Cell(i).face == before) continue;
        LayoutMove_t record;
        record.tile = i;
        record.face = before;
        record.action = LayoutMove_t::kDealt;
        currentMove.push_back(record);
    }
    // A deal that changed no face (a refused one) leaves nothing to take back.
    if (!currentMove.empty()) history.push_back(currentMove);
}

void Layout_t::AdvanceShuffle() {
    if (shuffleMode == kShuffleNone && shuffleAnims.empty()) return;
    const bool changesFaces = shuffleMode != kShuffleNone;
    bool running = false;
    for (int i = 0; i < itemCount; ++i) {
        LayoutCell_t& cell = Cell(i);
        if (!cell.active || cell.shuffleAnim == nullptr) continue;
        if (changesFaces && !shuffleMidpointDone &&
            cell.shuffleAnim->GetFrameIndex() == cell.shuffleAnim->GetFrameCount() / 2) {
            shuffleMidpointDone = true;
            if (shuffleMode == kShuffleDeal)
                DealAsAMove();
            else if (shuffleMode == kShuffleRebalance)
                ReshufflePairs();
            Listener().OnShuffleFacesChanged();
            // The listener may have started another animation or dropped this one.
            if (cell.shuffleAnim == nullptr) continue;
        }
        cell.shuffleAnim->Advance();
        if (cell.shuffleAnim->IsDone())
            cell.shuffleAnim = nullptr;
        else
            running = true;
    }
    if (running) return;
    if (!changesFaces) {
        ForgetShuffleAnims();
        return;
    }
    if (!shuffleMidpointDone && !rebalanceList.empty() && rebalanceList.size() % 2 == 0) {
        ReshufflePairs();
        Listener().OnShuffleFacesChanged();
    }
    shuffleMode = kShuffleNone;
    Listener().OnShuffleFinished();
}

}  // namespace Velm
