#pragma once
// The shared main of the comparison benchmarks: runs every registered
// benchmark, then prints each pair's times and the ratio ours / plain (of
// the medians when the runs are repeated, --benchmark_repetitions=N).
// App is the application object the run lives in: QCoreApplication, or
// QApplication for benchmarks that show widgets. The pairs also go into the
// run's context as "ratio_pairs" (label|ours|plain, separated by ';'), so a
// tool reading the JSON output (--benchmark_out) knows every pair the run
// owes and can tell a missing one.

#include "platform/sys/TimeZone.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kest::bench {

struct RatioRow {
    std::string label;
    std::string ours;    // benchmark name of our code
    std::string plain;   // benchmark name of the plain database code
};

template <class App = QCoreApplication>
int runWithRatios(int argc, char** argv, const char* oursHeader, const std::vector<RatioRow>& rows)
{
    // Keeps each run's time per iteration for the ratio table.
    class RatioReporter : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override
        {
            ConsoleReporter::ReportRuns(runs);
            for (const Run& r : runs) {
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        std::map<std::string, double> times;
    };

    kest::settleTimeZone();
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::string pairs;
    for (const RatioRow& row : rows) {
        pairs += (pairs.empty() ? "" : ";") + row.label + '|' + row.ours + '|' + row.plain;
    }
    benchmark::AddCustomContext("ratio_pairs", pairs);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The labels' column as wide as the longest, so that the figures line up.
    int width = 24;
    for (const RatioRow& row : rows) {
        width = std::max(width, int(row.label.size()));
    }
    std::printf("\n%-*s %14s %14s %8s\n", width, "operation", oursHeader, "plain", "ratio");
    const auto timeOf = [&reporter](const std::string& name) {
        const auto median = reporter.times.find(name + "_median");
        return median != reporter.times.end() ? median->second : reporter.times[name];
    };
    for (const RatioRow& row : rows) {
        const double o = timeOf(row.ours);
        const double p = timeOf(row.plain);
        if (p > 0) {
            std::printf("%-*s %14.3f %14.3f %8.2f\n", width, row.label.c_str(), o, p, o / p);
        }
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace kest::bench
