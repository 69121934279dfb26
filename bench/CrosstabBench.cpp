// Times a crosstab of the demo database of 100,000 work requests (owner by
// status, count) beside plain SQLite running the same GROUP BY on the same
// file, and prints the crosstab / plain ratio.

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "data/views/Crosstab.h"
#include "data/tables/KestDB.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

using Fixture = kest::bench::DemoDatabase;

Fixture& fx()
{
    static Fixture f;
    return f;
}

void Crosstab_OwnerByStatus(benchmark::State& state)
{
    fx();
    TCrosstab x;
    x.SetOptions(0);
    x.SourceDataSet().SetDatabaseName("Bench");
    x.SourceDataSet().SetTableName(tblLog);
    x.SourceDataSet().SetActive(true);
    x.RowFieldName = fld_OWNER;
    x.ColumnFieldName = fld_STATUS;
    for (auto _ : state) {
        if (!x.Build()) {
            state.SkipWithError(x.BuildError.toUtf8().constData());
            break;
        }
    }
    state.counters["records"] = x.SourceCount;
    state.counters["rows"] = x.RecordCount();
}

// The same summary as rows of (owner, status, count), read into the Qt
// values a program would keep.
void Plain_GroupBy(benchmark::State& state)
{
    const std::string sql = QString("SELECT %1, %2, COUNT(*) FROM %3 GROUP BY %1, %2")
                                .arg(fld_OWNER, fld_STATUS, tblLog)
                                .toStdString();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(fx().plain));
        std::abort();
    }
    int groups = 0;
    for (auto _ : state) {
        groups = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0))));
            benchmark::DoNotOptimize(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1))));
            benchmark::DoNotOptimize(sqlite3_column_int64(s, 2));
            ++groups;
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    state.counters["groups"] = groups;
}

BENCHMARK(Crosstab_OwnerByStatus)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_GroupBy)->Unit(benchmark::kMillisecond);


} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "crosstab", {{"owner by status, count", "Crosstab_OwnerByStatus", "Plain_GroupBy"}});
}
