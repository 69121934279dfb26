// Times Quick Find on the demo database (KEST_BENCH_REQUESTS work requests,
// 100,000 by default) as the Find dialog runs it: the record set "All
// Records", the work-request text fields the dialog searches (memos
// included), the text searched in all of them, and the result opened as the
// list window opens it, up to the list holding its count and its first
// screen of 40 rows. Beside it, Plain_Find: plain SQLite counting the
// requests with SELECT COUNT(*) ... WHERE f1 LIKE ? OR ... fN LIKE ? and
// reading the first 40 rows of the same WHERE in the list's order (by ID).
// With a PostgreSQL server (KEST_BENCH_PG or KEST_TEST_PG) the same in SQL
// mode against libpq (prepared; the same two statements with ILIKE).
// The benchmark's argument picks the text: 0 one that about an eighth of the
// requests hold (in the title and the description), 1 one that none holds.

#include "DemoDatabase.h"
#include "PgDemoDatabase.h"
#include "RatioMain.h"
#include "client/app/RecordSets.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/RowDisplay.h"
#include "data/views/ViewRows.h"
#include "data/windows/AppUtils.h"
#include "data/windows/CheckedOpen.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "views/lists/QuickFind.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kScreen = 40;
constexpr int kAllRecords = 4;

const char* const kTexts[] = {"Too Slow", "no request holds this"};

struct Fixture : kest::bench::DemoDatabase {
    QStringList fields;   // the searched fields, as the dialog finds them
};

Fixture& fx()
{
    static Fixture f;
    return f;
}

// The work requests in SQL mode with the tables the list's rows read
// beside them (the notes and the relations).
kest::bench::PgDemoDatabase& pg()
{
    static kest::bench::PgDemoDatabase p(fx());
    static const bool copied = [] {
        if (p.active()) {
            p.copyTable(tblLogCmt);
            p.copyTable(tblLogRel);
        }
        return true;
    }();
    (void)copied;
    return p;
}

// The fields the dialog searches with both memo boxes ticked: those of the
// work-request table opened as the dialog opens it without a main window.
const QStringList& searchedFields()
{
    Fixture& f = fx();
    if (f.fields.isEmpty()) {
        TTable log;
        log.SetDatabaseName(f.db->DatabaseName());
        log.SetTableName(tblLog);
        log.Open();
        TMyAppUtils::ApplyLogFieldVisibility(log);
        f.fields = kest::views::QuickFindFields(log, true, true);
    }
    return f.fields;
}

// The program's side: the dialog's view and the list window's view and rows.
struct Program {
    TTable lookup;
    TTable relate;
    std::unique_ptr<TMyAppUtils> utils;

    explicit Program(const QString& database)
    {
        LogDatabaseName = database;
        lookup.SetDatabaseName(database);
        lookup.SetTableName(tblLog);
        relate.SetDatabaseName(database);
        relate.SetTableName(tblLogRel);
        utils = std::make_unique<TMyAppUtils>(nullptr, &lookup, &relate);
    }

    // One search: the dialog's FindButtonClick and the list window's
    // ShowList, up to the count and the first screen's rows.
    int find(const QString& database, const QString& text)
    {
        TFilterTable tab;
        tab.SetDatabaseName(database);
        tab.SetTableName(tblLog);
        ApplyRecordSet(tab, kAllRecords);
        kest::views::ApplyQuickFind(tab, searchedFields(), text);
        tab.BeforeOpen = [this](TDataSet& ds) { utils->PrepareDataSet(ds); };
        TFilterTable list;
        list.AssignTable(tab);
        if (!OpenTableChecked(list)) {
            std::abort();
        }
        TRowDisplay display;
        TViewRows rows(display);
        rows.SetTable(&list);
        const int end = std::min(rows.Count(), kScreen);
        rows.Fetch(0, end);
        for (int r = 0; r < end; ++r) {
            benchmark::DoNotOptimize(rows.RowAt(r));
        }
        return rows.Count();
    }
};

bool skipWithoutServer(benchmark::State& state, bool sqlMode)
{
    if (sqlMode && !pg().active()) {
        state.SkipWithError("no PostgreSQL server named");
        return true;
    }
    return false;
}

void findOurs(benchmark::State& state, bool sqlMode)
{
    fx();
    if (skipWithoutServer(state, sqlMode)) {
        return;
    }
    const QString database = sqlMode ? QStringLiteral("BenchPg") : fx().db->DatabaseName();
    Program program(database);
    const QString text = QString::fromUtf8(kTexts[state.range(0)]);
    int count = 0;
    for (auto _ : state) {
        count = program.find(database, text);
    }
    state.counters["found"] = count;
    state.counters["fields"] = double(searchedFields().size());
}

void Ours_Find(benchmark::State& state)
{
    findOurs(state, false);
}

void Ours_FindPg(benchmark::State& state)
{
    findOurs(state, true);
}

// ---- plain SQLite

// The WHERE of the plain statements: every searched field LIKE the one pattern.
QString plainWhere(const QString& like)
{
    QStringList terms;
    for (const QString& name : searchedFields()) {
        terms << name + QLatin1Char(' ') + like + QStringLiteral(" ?1");
    }
    return terms.join(QStringLiteral(" OR "));
}


sqlite3_stmt* preparePlain(const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), sqlite3_errmsg(fx().plain));
        std::abort();
    }
    return s;
}

void Plain_Find(benchmark::State& state)
{
    fx();
    const QString where = plainWhere(QStringLiteral("LIKE"));
    sqlite3_stmt* count = preparePlain(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tblLog, where));
    sqlite3_stmt* first = preparePlain(
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT %4").arg(tblLog, where, fld_ID).arg(kScreen));
    const QByteArray pattern = "%" + QByteArray(kTexts[state.range(0)]) + "%";
    int found = 0;
    for (auto _ : state) {
        // One read transaction for both, as a careful program takes.
        sqlite3_exec(fx().plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(count, 1, pattern.constData(), -1, SQLITE_STATIC);
        sqlite3_step(count);
        found = sqlite3_column_int(count, 0);
        sqlite3_reset(count);
        sqlite3_bind_text(first, 1, pattern.constData(), -1, SQLITE_STATIC);
        while (sqlite3_step(first) == SQLITE_ROW) {
            kest::bench::readPlainRow(first);
        }
        sqlite3_reset(first);
        sqlite3_exec(fx().plain, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(count);
    sqlite3_finalize(first);
    state.counters["found"] = found;
}

// ---- plain libpq

PGresult* execPrepared(const char* name, const QString& sql, const char* param)
{
    PGconn* c = pg().plain;
    static std::vector<std::string> prepared;
    if (std::find(prepared.begin(), prepared.end(), name) == prepared.end()) {
        PQclear(PQprepare(c, name, sql.toUtf8().constData(), 1, nullptr));
        prepared.emplace_back(name);
    }
    PGresult* r = PQexecPrepared(c, name, 1, &param, nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql), PQerrorMessage(c));
        std::abort();
    }
    return r;
}

void Plain_FindPg(benchmark::State& state)
{
    fx();
    if (skipWithoutServer(state, true)) {
        return;
    }
    QString where = plainWhere(QStringLiteral("ILIKE"));
    where.replace(QStringLiteral("?1"), QStringLiteral("$1"));
    const QString countSql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(tblLog, where);
    const QString firstSql =
        QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3 LIMIT %4").arg(tblLog, where, fld_ID).arg(kScreen);
    const QByteArray pattern = "%" + QByteArray(kTexts[state.range(0)]) + "%";
    int found = 0;
    for (auto _ : state) {
        PGresult* n = execPrepared("count", countSql, pattern.constData());
        found = std::atoi(PQgetvalue(n, 0, 0));
        PQclear(n);
        PGresult* r = execPrepared("first", firstSql, pattern.constData());
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int col = 0; col < PQnfields(r); ++col) {
                benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col))));
            }
        }
        PQclear(r);
    }
    state.counters["found"] = found;
}

BENCHMARK(Ours_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Find)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_FindPg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_FindPg)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine", {
        {"Find, an eighth found", "Ours_Find/0", "Plain_Find/0"},
        {"Find, none found", "Ours_Find/1", "Plain_Find/1"},
        {"Find, SQL mode, 1/8", "Ours_FindPg/0", "Plain_FindPg/0"},
        {"Find, SQL mode, none", "Ours_FindPg/1", "Plain_FindPg/1"},
    });
}
