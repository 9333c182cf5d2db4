#pragma once

#include <string>

// What became of the saves of one run, by what they keep: the players (the list and the
// current player's file), the score table and the settings. The first failure of each kind in
// a run is the one the player is told about; the last save of each kind tells how the run
// ends: when that one failed, something the player did is not on disk.
class SaveReport_t {
public:
    enum Kind { kPlayers, kScores, kSettings, kKindCount };

    // Records the outcome of one save of a kind: ok, or the failure (the file and the
    // system's reason). True for the kind's first failure of the run: the player is told then,
    // and not again for that kind.
    bool Record(Kind kind, bool ok, const std::string& failure);
    // The kind's last recorded save failed; with its failure text.
    bool LastFailed(Kind kind) const { return mStates[kind].lastFailed; }
    const std::string& LastFailure(Kind kind) const { return mStates[kind].failure; }
    // The last save of some kind failed.
    bool AnyLastFailed() const;

private:
    struct State {
        bool told = false;
        bool lastFailed = false;
        std::string failure;
    };
    State mStates[kKindCount];
};
