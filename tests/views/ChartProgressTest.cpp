// The chart window's "Reading..." progress: when the bar shows, its range
// and where it stands, through the start, change and stop events a
// crosstab's read fires (a record walk fires start and stop twice).

#include "views/charts/ChartProgress.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One call on the progress and the state wanted right after it. A row holds all four answers, so a
// call that moves something it should leave alone fails too.
struct Step {
    const char* name;
    std::function<bool(TChartProgress&)> act;
    bool acted;      // what the call answered (Start always acts)
    bool shown;
    int maximum;
    int position;
};

// Start gives no answer to compare, so this wrapper reports true and lets it stand in the same
// table as Change and Stop.
bool start(TChartProgress& p, int count)
{
    p.Start(count);
    return true;
}

TEST(ChartProgress, FollowsARead)
{
    // The rows share one progress and build on each other, so their order matters. After a start
    // over 25, Change(40) is held at 25, and the next start puts the position back to 0. A stop
    // hides the bar and clears the position but leaves the maximum at 25.
    const std::vector<Step> steps = {
        {"a change before any start moves nothing", [](auto& p) { return p.Change(3); }, false, false, 0, 0},
        {"a stop before any start changes nothing", [](auto& p) { return p.Stop(); }, false, false, 0, 0},
        {"start over 25 records", [](auto& p) { return start(p, 25); }, true, true, 25, 0},
        {"10 read", [](auto& p) { return p.Change(10); }, true, true, 25, 10},
        {"the same count again does not move", [](auto& p) { return p.Change(10); }, false, true, 25, 10},
        {"records added meanwhile stop at the end", [](auto& p) { return p.Change(40); }, true, true, 25, 25},
        {"a second start (the walk's own) begins again", [](auto& p) { return start(p, 25); }, true, true, 25, 0},
        {"the walk's stop ends the read", [](auto& p) { return p.Stop(); }, true, false, 25, 0},
        {"the build's later stop is nothing more", [](auto& p) { return p.Stop(); }, false, false, 25, 0},
        {"changes after the end move nothing", [](auto& p) { return p.Change(5); }, false, false, 25, 0},
        {"an empty source", [](auto& p) { return start(p, 0); }, true, true, 0, 0},
        {"has nothing to move to", [](auto& p) { return p.Change(1); }, false, true, 0, 0},
        {"a count that is not known reads as empty", [](auto& p) { return start(p, -1); }, true, true, 0, 0},
    };
    TChartProgress progress;
    for (const Step& s : steps) {
        // The call has to come first, since the three checks below read the state it leaves
        // behind.
        EXPECT_EQ(s.act(progress), s.acted) << s.name;
        EXPECT_EQ(progress.Shown(), s.shown) << s.name;
        EXPECT_EQ(progress.Maximum(), s.maximum) << s.name;
        EXPECT_EQ(progress.Position(), s.position) << s.name;
    }
    EXPECT_EQ(TChartProgress::Caption(), QStringLiteral("Reading..."));
}

} // namespace
