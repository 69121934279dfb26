// Times Quick Find on the demo database (KEST_BENCH_REQUESTS work requests,
// 100,000 by default) as the Find dialog runs it: the record set "All
// Records", the work-request text fields the dialog searches (memos
// included), the text searched in all of them, and the result opened as the
// list window opens it, up to the list holding its count and its first
// screen of 40 rows. Beside it, Plain_Find: plain SQLite reading once, in
// one read transaction, the IDs of the requests that match (SELECT ID ...
// WHERE f1 LIKE ? OR ... fN LIKE ? ORDER BY ID), counting them and keeping
// the first 40, then reading those 40 rows by their IDs: one pass over the
// table whether anything matches or not, as the view's scan makes one.
// With a PostgreSQL server (KEST_BENCH_PG or KEST_TEST_PG) the same in SQL
// mode against libpq (prepared, with ILIKE, in one repeatable-read
// transaction; the 40 rows in one statement by their IDs).
// Every run's count and screen are checked before its time counts: the
// count as SELECT COUNT(*) of the same WHERE gives it (read once, untimed),
// and as many rows read as the screen holds.
// The benchmark's argument picks the text: 0 one that about an eighth of the
// requests hold (in the title and the description), 1 one that none holds.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "RatioMain.h"
#include "client/app/RecordSets.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/views/RowDisplay.h"
#include "data/views/ViewRows.h"
#include "data/routines/AppUtils.h"
#include "data/routines/CheckedOpen.h"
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
    int find(const QString& database, const QString& text, int& shown)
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
        shown = 0;
        for (int r = 0; r < end; ++r) {
            benchmark::DoNotOptimize(rows.RowAt(r));
            ++shown;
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

QString plainWhere(const QString& like);

// The requests that hold a text, counted once by plain SQLite outside the timing.
int expectedFound(int text)
{
    static int found[2] = {-1, -1};
    if (found[text] < 0) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(fx().plain,
                           QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                               .arg(tblLog, plainWhere(QStringLiteral("LIKE")))
                               .toUtf8()
                               .constData(),
                           -1, &s, nullptr);
        const QByteArray pattern = "%" + QByteArray(kTexts[text]) + "%";
        sqlite3_bind_text(s, 1, pattern.constData(), -1, SQLITE_STATIC);
        sqlite3_step(s);
        found[text] = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
    }
    return found[text];
}

// Checks a run's count and the rows of its screen, outside the timing.
bool checkFound(benchmark::State& state, int Found, int ScreenRows)
{
    return kest::bench::checked(state, [&] {
        const int wanted = expectedFound(int(state.range(0)));
        return Found == wanted && ScreenRows == std::min(wanted, kScreen)
            ? QString()
            : QStringLiteral("found %1 with %2 rows shown where %3 were wanted").arg(Found).arg(ScreenRows).arg(wanted);
    });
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
        int shown = 0;
        count = program.find(database, text, shown);
        if (!checkFound(state, count, shown)) {
            break;
        }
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
    sqlite3_stmt* ids = preparePlain(QStringLiteral("SELECT %3 FROM %1 WHERE %2 ORDER BY %3").arg(tblLog, where, fld_ID));
    sqlite3_stmt* row = preparePlain(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(tblLog, fld_ID));
    const QByteArray pattern = "%" + QByteArray(kTexts[state.range(0)]) + "%";
    int found = 0;
    for (auto _ : state) {
        // One read transaction for the count and the screen, as a careful program takes.
        sqlite3_exec(fx().plain, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_bind_text(ids, 1, pattern.constData(), -1, SQLITE_STATIC);
        found = 0;
        std::vector<qint64> screen;
        while (sqlite3_step(ids) == SQLITE_ROW) {
            if (screen.size() < size_t(kScreen)) {
                screen.push_back(sqlite3_column_int64(ids, 0));
            }
            ++found;
        }
        sqlite3_reset(ids);
        int shown = 0;
        for (const qint64 id : screen) {
            sqlite3_bind_int64(row, 1, id);
            if (sqlite3_step(row) == SQLITE_ROW) {
                kest::bench::readPlainRow(row);
                ++shown;
            }
            sqlite3_reset(row);
        }
        sqlite3_exec(fx().plain, "COMMIT", nullptr, nullptr, nullptr);
        if (!checkFound(state, found, shown)) {
            break;
        }
    }
    sqlite3_finalize(ids);
    sqlite3_finalize(row);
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
    const QString idsSql = QStringLiteral("SELECT %3 FROM %1 WHERE %2 ORDER BY %3").arg(tblLog, where, fld_ID);
    const QString rowsSql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ANY($1::int[]) ORDER BY %2").arg(tblLog, fld_ID);
    const QByteArray pattern = "%" + QByteArray(kTexts[state.range(0)]) + "%";
    PGconn* c = pg().plain;
    int found = 0;
    for (auto _ : state) {
        PQclear(PQexec(c, "BEGIN ISOLATION LEVEL REPEATABLE READ"));
        PGresult* n = execPrepared("ids", idsSql, pattern.constData());
        found = PQntuples(n);
        QByteArray screen = "{";
        for (int i = 0; i < found && i < kScreen; ++i) {
            screen += (i > 0 ? "," : "") + QByteArray(PQgetvalue(n, i, 0));
        }
        screen += "}";
        PQclear(n);
        int shown = 0;
        if (found > 0) {
            PGresult* r = execPrepared("rows", rowsSql, screen.constData());
            shown = PQntuples(r);
            for (int row = 0; row < shown; ++row) {
                for (int col = 0; col < PQnfields(r); ++col) {
                    benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col))));
                }
            }
            PQclear(r);
        }
        PQclear(PQexec(c, "COMMIT"));
        if (!checkFound(state, found, shown)) {
            break;
        }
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
