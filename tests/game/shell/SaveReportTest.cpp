/*
 * Replays sequences of save outcomes on a fresh SaveReport_t and checks what it answers after
 * every step. Record must return true only for a kind's first failure in a run, even when that
 * kind later succeeds. LastFailed and LastFailure must follow that kind's most recent save.
 * AnyLastFailed, checked at the end, must be true when some kind's last save failed.
 */
#include "game/shell/SaveReport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Step {
    SaveReport_t::Kind kind;
    bool ok;
    bool told;  // what Record answers
};

// The player hears of each kind's first failure once a run; the kind's last save alone
// tells how the run ends.
TEST(SaveReportTest, EachKindIsToldOnceAndItsLastSaveCounts) {
    using K = SaveReport_t;
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool anyLastFailed;
    };
    const Case kCases[] = {
            {"nothing saved", {}, false},
            {"saves that worked", {{K::kPlayers, true, false}, {K::kScores, true, false}}, false},
            {"one failure", {{K::kPlayers, false, true}}, true},
            {"told once per kind",
             {{K::kPlayers, false, true},
              {K::kPlayers, false, false},
              {K::kScores, false, true},
              {K::kSettings, false, true},
              {K::kPlayers, false, false}},
             true},
            {"a later save that worked", {{K::kPlayers, false, true}, {K::kPlayers, true, false}}, false},
            {"not told again after a success",
             {{K::kSettings, false, true}, {K::kSettings, true, false}, {K::kSettings, false, false}},
             true},
            {"another kind still failed",
             {{K::kScores, false, true}, {K::kPlayers, false, true}, {K::kPlayers, true, false}},
             true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new report for each case, so no kind counts as already told from an earlier case.
        SaveReport_t report;
        for (const Step& step : c.steps) {
            // Successful saves pass an empty text, and LastFailure is expected to give back
            // exactly the text passed, the empty one included.
            const std::string failure = step.ok ? "" : "cannot write 'x.dat': No space left on device";
            EXPECT_EQ(report.Record(step.kind, step.ok, failure), step.told);
            EXPECT_EQ(report.LastFailed(step.kind), !step.ok);
            EXPECT_EQ(report.LastFailure(step.kind), failure);
        }
        // In "another kind still failed", kPlayers recovered but the only kScores save failed, so
        // the answer stays true.
        EXPECT_EQ(report.AnyLastFailed(), c.anyLastFailed);
    }
}

}  // namespace
