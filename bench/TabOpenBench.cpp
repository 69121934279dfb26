// Times opening the main window's two tabs on the demo database as the
// program opens one: Open Requests (the priority index, ranged from the
// empty value to "Z") and All Requests (the whole table in ID order). The
// view is made and opened, its first screen of 40 rows read (counting no
// further than the screen, as the list does before it shows them), then
// its whole count taken; the window is busy for all of it. On the shared
// directory the table's own pages; in SQL mode (KEST_BENCH_PG or
// KEST_TEST_PG) the browse query's. Beside it, plain SQLite or libpq doing
// the same work (the count, then the screen's rows by LIMIT) and the count
// alone, a plain count(*) with the same WHERE: opening a tab should cost
// little more than its count. Every run of either side checks, before its
// time counts, the count against the plain count and the screen's IDs
// against the range's first 40, read once whole.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "RatioMain.h"
#include "ServerChoice.h"
#include "ShownColumns.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/RecordReader.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using kest::bench::demo;
using kest::bench::demoPg;
using kest::bench::skipWithoutServer;
using kest::bench::sqlMode;

constexpr int kScreen = 40;

enum Tab { OpenRequests, AllRequests };

Tab tabOf(const benchmark::State& state)
{
    return Tab(state.range(0));
}

// The tab's view, opened as the program opens it from the new server
// directory's tab profile.
std::unique_ptr<TFilterTable> openTab(Tab tab, bool sql)
{
    auto t = std::make_unique<TFilterTable>();
    t->SetDatabaseName(sql ? "BenchPg" : "Bench");
    t->SetTableName(tblLog);
    if (tab == OpenRequests) {
        t->SetIndexName(idx_PRI_IDX);
        t->Range = QStringList{fld_PRIORITY + QStringLiteral("==Z")};
        t->SetRangeActive(true);
    }
    t->SetActive(true);
    t->SetUseQuery(sql);
    return t;
}

// The plain statements' WHERE (with its leading space; none for All
// Requests) and ORDER BY: the index's order, blanks lowest, text without
// regard to case.
QString plainWhere(Tab tab, bool sql)
{
    if (tab == AllRequests) {
        return QString();
    }
    const QString caseless = sql ? QStringLiteral(" COLLATE nocase") : QStringLiteral(" COLLATE NOCASE");
    return QStringLiteral(" WHERE (%1%2 <= 'Z' OR %1 IS NULL)").arg(fld_PRIORITY, caseless);
}

QString plainOrder(Tab tab, bool sql)
{
    // Every column's nulls where the index keeps them (lowest), so that the
    // server reads the index in order rather than sorting the range.
    const QString nulls = sql ? QStringLiteral(" NULLS FIRST") : QString();
    if (tab == AllRequests) {
        return fld_ID + nulls;
    }
    const QString caseless = sql ? QStringLiteral(" COLLATE nocase") : QStringLiteral(" COLLATE NOCASE");
    return QStringLiteral("%1%2%3, %4%3").arg(fld_PRIORITY, caseless, nulls, fld_ID);
}

// The count as a careful program asks it: a range that lets its blanks in
// as two reads of the index (the texts up to Z, then the nulls), which
// each stay inside the index, where one WHERE with an OR filters a scan.
QString plainCount(Tab tab, bool sql)
{
    if (tab == AllRequests) {
        return QStringLiteral("SELECT count(*) FROM %1").arg(tblLog);
    }
    const QString caseless = sql ? QStringLiteral(" COLLATE nocase") : QStringLiteral(" COLLATE NOCASE");
    return QStringLiteral("SELECT (SELECT count(*) FROM %1 WHERE %2%3 <= 'Z') + (SELECT count(*) FROM %1 WHERE %2 IS NULL)")
        .arg(tblLog, fld_PRIORITY, caseless);
}

// The columns the list shows, the ID's first: what the plain screen reads.
const kest::bench::ShownColumns& shown()
{
    static const kest::bench::ShownColumns s = kest::bench::shownColumns(*openTab(OpenRequests, false));
    return s;
}

QString plainScreen(Tab tab, bool sql)
{
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
        .arg(shown().columns.join(QStringLiteral(", ")), tblLog, plainWhere(tab, sql), plainOrder(tab, sql))
        .arg(kScreen);
}

// A statement's result, cleared when it goes; aborts the run when the
// statement failed.
struct PgResult {
    PGresult* r;
    PgResult(PGresult* result, ExecStatusType wanted) : r(result)
    {
        if (PQresultStatus(r) != wanted) {
            std::fprintf(stderr, "%s\n", PQerrorMessage(demoPg().plain));
            std::abort();
        }
    }
    ~PgResult() { PQclear(r); }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
};

sqlite3_stmt* prepareSqlite(const QString& text)
{
    sqlite3_stmt* s = nullptr;
    const QByteArray sql = text.toUtf8();
    if (sqlite3_prepare_v2(demo().plain, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(demo().plain));
        std::abort();
    }
    return s;
}

// The plain sides' statements, prepared once per tab and server.
struct PlainStatements {
    sqlite3_stmt* count = nullptr;
    sqlite3_stmt* screen = nullptr;
    std::string countName, screenName;   // PostgreSQL's prepared statements
};

PlainStatements& plainStatements(Tab tab, bool sql)
{
    static PlainStatements statements[2][2];
    PlainStatements& p = statements[tab][sql ? 1 : 0];
    if (sql && p.countName.empty()) {
        p.countName = "count" + std::to_string(tab);
        p.screenName = "screen" + std::to_string(tab);
        PgResult(PQprepare(demoPg().plain, p.countName.c_str(), plainCount(tab, true).toUtf8().constData(), 0, nullptr),
                 PGRES_COMMAND_OK);
        PgResult(PQprepare(demoPg().plain, p.screenName.c_str(), plainScreen(tab, true).toUtf8().constData(), 0, nullptr),
                 PGRES_COMMAND_OK);
    } else if (!sql && p.count == nullptr) {
        p.count = prepareSqlite(plainCount(tab, false));
        p.screen = prepareSqlite(plainScreen(tab, false));
    }
    return p;
}

qint64 plainCountOnly(Tab tab, bool sql)
{
    PlainStatements& p = plainStatements(tab, sql);
    if (sql) {
        const PgResult r(PQexecPrepared(demoPg().plain, p.countName.c_str(), 0, nullptr, nullptr, nullptr, 0),
                         PGRES_TUPLES_OK);
        return QByteArray(PQgetvalue(r.r, 0, 0)).toLongLong();
    }
    sqlite3_step(p.count);
    const qint64 n = sqlite3_column_int64(p.count, 0);
    sqlite3_reset(p.count);
    return n;
}

// The first screen's IDs, every column of its rows read into Qt values.
QList<qint64> plainFirstScreen(Tab tab, bool sql)
{
    PlainStatements& p = plainStatements(tab, sql);
    QList<qint64> ids;
    if (sql) {
        const PgResult r(PQexecPrepared(demoPg().plain, p.screenName.c_str(), 0, nullptr, nullptr, nullptr, 0),
                         PGRES_TUPLES_OK);
        for (int row = 0; row < PQntuples(r.r); ++row) {
            for (int col = 0; col < PQnfields(r.r); ++col) {
                benchmark::DoNotOptimize(
                    QVariant(QString::fromUtf8(PQgetvalue(r.r, row, col), PQgetlength(r.r, row, col))));
            }
            ids << QByteArray(PQgetvalue(r.r, row, 0)).toLongLong();
        }
        return ids;
    }
    while (sqlite3_step(p.screen) == SQLITE_ROW) {
        kest::bench::readPlainRow(p.screen);
        ids << sqlite3_column_int64(p.screen, 0);
    }
    sqlite3_reset(p.screen);
    return ids;
}

// What every run is checked against, read once outside the timing: the
// tab's count and its first screen's IDs.
struct Expected {
    qint64 count = -1;
    QList<qint64> screen;
};

const Expected& expected(Tab tab, bool sql)
{
    static Expected all[2][2];
    Expected& e = all[tab][sql ? 1 : 0];
    if (e.count < 0) {
        const QString text = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
                                 .arg(fld_ID, tblLog, plainWhere(tab, sql), plainOrder(tab, sql));
        QList<qint64> ids;
        if (sql) {
            const PgResult r(PQexec(demoPg().plain, text.toUtf8().constData()), PGRES_TUPLES_OK);
            for (int row = 0; row < PQntuples(r.r); ++row) {
                ids << QByteArray(PQgetvalue(r.r, row, 0)).toLongLong();
            }
        } else {
            sqlite3_stmt* s = prepareSqlite(text);
            while (sqlite3_step(s) == SQLITE_ROW) {
                ids << sqlite3_column_int64(s, 0);
            }
            sqlite3_finalize(s);
        }
        e.count = ids.size();
        e.screen = ids.mid(0, kScreen);
    }
    return e;
}

QString openFault(qint64 count, const QList<qint64>& screen, const Expected& wanted)
{
    if (count != wanted.count) {
        return QStringLiteral("counted %1 where the range holds %2").arg(count).arg(wanted.count);
    }
    if (screen != wanted.screen) {
        return QStringLiteral("the first screen has %1 rows from %2, where %3 from %4 were wanted")
            .arg(screen.size())
            .arg(screen.value(0))
            .arg(wanted.screen.size())
            .arg(wanted.screen.value(0));
    }
    return QString();
}

double msSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// ---- the view: opened, its first screen read, then counted; the
// counters split the time into the first screen and the count.

void View_Open(benchmark::State& state)
{
    if (skipWithoutServer(state)) {
        return;
    }
    const Tab tab = tabOf(state);
    const bool sql = sqlMode(state);
    const Expected& wanted = expected(tab, sql);
    TRowDisplay display;
    double screenMs = 0;
    double countMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TFilterTable> t = openTab(tab, sql);
        TRecordReader reader(*t, display);
        const std::vector<TGridRow> rows = reader.ReadRows(0, kScreen);
        const auto shownAt = std::chrono::steady_clock::now();
        const qint64 count = t->RecNum();
        countMs += msSince(shownAt);
        screenMs += std::chrono::duration<double, std::milli>(shownAt - start).count();
        const bool right = kest::bench::checked(state, [&] {
            QList<qint64> ids;
            for (const TGridRow& r : rows) {
                ids << r.Cells.value(shown().idCell).toLongLong();
            }
            return openFault(count, ids, wanted);
        });
        if (!right) {
            break;
        }
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["screen_ms"] = screenMs / runs;
    state.counters["count_ms"] = countMs / runs;
    state.counters["rows"] = double(wanted.count);
}

// The same work in plain SQL: the count, then (Screen) the first screen;
// the count alone is what opening the tab should cost.
void runPlain(benchmark::State& state, bool Screen)
{
    if (skipWithoutServer(state)) {
        return;
    }
    const Tab tab = tabOf(state);
    const bool sql = sqlMode(state);
    const Expected& wanted = expected(tab, sql);
    for (auto _ : state) {
        const qint64 count = plainCountOnly(tab, sql);
        const QList<qint64> ids = Screen ? plainFirstScreen(tab, sql) : wanted.screen;
        if (!kest::bench::checked(state, [&] { return openFault(count, ids, wanted); })) {
            break;
        }
    }
}

void Plain_Open(benchmark::State& state)
{
    runPlain(state, true);
}

void Plain_Count(benchmark::State& state)
{
    runPlain(state, false);
}

// Arguments: the tab (Open Requests, All Requests) and the server (0 the
// shared directory, 1 SQL mode).
void tabs(benchmark::internal::Benchmark* b)
{
    for (const int server : {0, 1}) {
        for (const int tab : {OpenRequests, AllRequests}) {
            b->Args({tab, server});
        }
    }
    // The server's work is not the program's CPU time: runs are as many as
    // the wall-clock time allows.
    b->UseRealTime();
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(View_Open)->Apply(tabs);
BENCHMARK(Plain_Open)->Apply(tabs);
BENCHMARK(Plain_Count)->Apply(tabs);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "view",
                                      {
                                          {"Open Requests", "View_Open/0/0/real_time", "Plain_Open/0/0/real_time"},
                                          {"Open Requests count", "View_Open/0/0/real_time", "Plain_Count/0/0/real_time"},
                                          {"All Requests", "View_Open/1/0/real_time", "Plain_Open/1/0/real_time"},
                                          {"All Requests count", "View_Open/1/0/real_time", "Plain_Count/1/0/real_time"},
                                          {"Open Requests, SQL mode", "View_Open/0/1/real_time", "Plain_Open/0/1/real_time"},
                                          {"Open Requests count, SQL mode", "View_Open/0/1/real_time", "Plain_Count/0/1/real_time"},
                                          {"All Requests, SQL mode", "View_Open/1/1/real_time", "Plain_Open/1/1/real_time"},
                                          {"All Requests count, SQL mode", "View_Open/1/1/real_time", "Plain_Count/1/1/real_time"},
                                      });
}
