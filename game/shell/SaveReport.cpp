/*
 * Keeps one state per save kind: whether the last save failed, and whether that kind's first
 * failure was already reported.
 */
#include "game/shell/SaveReport.h"

bool SaveReport_t::Record(Kind kind, bool ok, const std::string& failure) {
    State& state = mStates[kind];
    state.lastFailed = !ok;
    // A success clears the stored failure text.
    state.failure = ok ? std::string() : failure;
    if (ok || state.told) return false;
    state.told = true;
    return true;
}

bool SaveReport_t::AnyLastFailed() const {
    for (const State& state : mStates) {
        if (state.lastFailed) return true;
    }
    return false;
}
