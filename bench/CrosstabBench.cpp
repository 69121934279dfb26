// Times a crosstab of the demo database of 100,000 work requests (owner by
// status, count) beside plain SQLite running the same GROUP BY on the same
// file, and prints the crosstab / plain ratio. With a PostgreSQL server
// (KEST_BENCH_PG or KEST_TEST_PG) the same in SQL mode against libpq.

#include "DemoDatabase.h"
#include "PgDemoDatabase.h"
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

kest::bench::PgDemoDatabase& pg()
{
    static kest::bench::PgDemoDatabase p(fx());
    return p;
}

QString groupBy()
{
    return QString("SELECT %1, %2, COUNT(*) FROM %3 GROUP BY %1, %2").arg(fld_OWNER, fld_STATUS, tblLog);
}

// The crosstab of the database named by the benchmark's argument:
// 0 the shared-directory one, 1 the SQL-mode copy.
void Crosstab_OwnerByStatus(benchmark::State& state)
{
    fx();
    if (state.range(0) == 1 && !pg().active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    TCrosstab x;
    x.SetOptions(0);
    x.SourceDataSet().SetDatabaseName(state.range(0) == 1 ? "BenchPg" : "Bench");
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
    fx(); // first: it gives the dictionary the demo file's column names
    const std::string sql = groupBy().toStdString();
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

// The same through libpq, prepared, on the SQL-mode copy.
void Plain_GroupByPg(benchmark::State& state)
{
    if (!pg().active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    PGresult* p = PQprepare(pg().plain, "groups", groupBy().toUtf8().constData(), 0, nullptr);
    PQclear(p);
    int groups = 0;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(pg().plain, "groups", 0, nullptr, nullptr, nullptr, 0);
        groups = PQntuples(r);
        for (int i = 0; i < groups; ++i) {
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, i, 0)));
            benchmark::DoNotOptimize(QString::fromUtf8(PQgetvalue(r, i, 1)));
            benchmark::DoNotOptimize(QByteArray(PQgetvalue(r, i, 2)).toLongLong());
        }
        PQclear(r);
    }
    state.counters["groups"] = groups;
}

BENCHMARK(Crosstab_OwnerByStatus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_GroupBy)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_GroupByPg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "crosstab", {
        {"owner by status, count", "Crosstab_OwnerByStatus/0", "Plain_GroupBy"},
        {"same, SQL mode", "Crosstab_OwnerByStatus/1", "Plain_GroupByPg"},
    });
}
