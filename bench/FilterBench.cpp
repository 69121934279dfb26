// Times a filtered view on the demo database of 100,000 work requests (a
// scan with a two-field sort and three conditions, the first screen of 40
// records after it, stepping through 1,000 records) beside plain SQLite
// running SELECT ... WHERE ... ORDER BY for the same rows, and prints
// view / plain ratios. With a PostgreSQL server (KEST_BENCH_PG or
// KEST_TEST_PG) the same view in SQL mode against libpq (prepared, LIMIT
// where a screen is read). The first screen and the steps of the view come
// after its scan, so fair pairs stand beside them: the scan and first
// screen (Scan+First40) against a plain program doing the same whole read
// (every matching row's keys read in the view's order, then the first 40
// rows read by those keys, in one read transaction; the plain First40 reads
// 40 rows that an index may give without reading the others), and in SQL
// mode the view's steps against plain reads of rows by keys already known.
// Scan+First40 checks on both sides, before its time counts, that the
// count of matching rows and the first 40 keys are those of the plain query.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "RatioMain.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "data/tables/KestDB.h"
#include "data/views/SqlDialect.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>
#include <memory>

namespace {

struct Fixture : kest::bench::DemoDatabase {
    kest::SqlWhere where;     // the view's conditions, as the plain side runs them
    std::string select;       // the plain statement of the view (all fields)
    std::string selectKeys;   // the same with only the fields the scan reads
    // The same three in SQL mode ($n parameters), the first with LIMIT 40.
    kest::SqlWhere pgWhere;
    std::string pgFirst, pgNext, pgKeys;
};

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

// The database of a View_ benchmark's argument: 0 the shared-directory
// one, 1 its SQL-mode copy.
const char* databaseOf(const benchmark::State& state)
{
    return state.range(0) == 1 ? "BenchPg" : "Bench";
}

// True (and the benchmark skipped) for an SQL-mode one without a server.
bool skipWithoutServer(benchmark::State& state, bool sqlMode)
{
    if (sqlMode && !pg().active()) {
        state.SkipWithError("no PostgreSQL server named");
        return true;
    }
    return false;
}

// The view: open requests of priorities 1 to 3 with an estimate of at
// least one unit, sorted by owner and priority.
void setUpView(TFilterTable& t, const char* database = "Bench")
{
    fx();
    t.SetDatabaseName(database);
    t.SetTableName(tblLog);
    t.Sorts = {fld_OWNER, fld_PRIORITY};
    t.Filters.AddRange(fld_PRIORITY, "1", "3");
    TFilteritem* open = t.Filters.AddValue(fld_STATUS, "Closed");
    open->MatchWhole = true;
    open->MatchNot = true;
    t.Filters.AddRange(fld_Est_Effort, "1", "");
    t.SetActive(true);
}

void prepareStatements()
{
    Fixture& f = fx();
    if (!f.select.empty()) {
        return;
    }
    TFilterTable t;
    setUpView(t);
    t.Filters.GetWhereSQL(f.where, kest::sqliteDialect());
    const QString where = f.where.positionalText();
    const QString order = QString(" ORDER BY %1 COLLATE NOCASE, %2 COLLATE NOCASE, %3").arg(fld_OWNER, fld_PRIORITY, fld_ID);
    const QString fields = QString("%1, %2, %3, %4, %5").arg(fld_ID, fld_OWNER, fld_PRIORITY, fld_STATUS, fld_Est_Effort);
    f.select = QString("SELECT * FROM %1 WHERE %2%3").arg(tblLog, where, order).toStdString();
    f.selectKeys = QString("SELECT %1 FROM %2 WHERE %3%4").arg(fields, tblLog, where, order).toStdString();
    if (pg().active()) {
        TFilterTable p;
        setUpView(p, "BenchPg");
        p.Filters.GetWhereSQL(f.pgWhere, kest::postgresDialect());
        QString w = f.pgWhere.text;
        for (qsizetype i = f.pgWhere.values.size(); i >= 1; --i) {
            w.replace(QStringLiteral(":%1%2").arg(f.pgWhere.prefix).arg(i), QStringLiteral("$%1").arg(i));
        }
        // Text sorts without regard to case, as the view sorts.
        const auto sortKey = [&p](const QString& name) {
            return name + (p.FieldByName(name)->DataType() == ftString ? QStringLiteral(" COLLATE nocase") : QString());
        };
        const QString pgOrder = QString(" ORDER BY %1, %2, %3").arg(sortKey(fld_OWNER), sortKey(fld_PRIORITY), fld_ID);
        f.pgFirst = QString("SELECT * FROM %1 WHERE %2%3 LIMIT 40").arg(tblLog, w, pgOrder).toStdString();
        f.pgNext = QString("SELECT * FROM %1 WHERE %2%3 LIMIT 1001").arg(tblLog, w, pgOrder).toStdString();
        f.pgKeys = QString("SELECT %1 FROM %2 WHERE %3%4").arg(fields, tblLog, w, pgOrder).toStdString();
    }
}

// The view's condition values as libpq parameters: the texts, and
// pointers into them that live as long as the texts do.
struct PgParams {
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    PgParams()
    {
        for (const QVariant& v : fx().pgWhere.values) {
            texts.push_back(v.toString().toUtf8());
        }
        for (const QByteArray& t : texts) {
            values.push_back(t.constData());
        }
    }
};

// Runs a plain SQL-mode statement of the view (prepared once under its
// name) and reads every column of every row into Qt values.
void runPg(const char* name, const std::string& sql)
{
    prepareStatements();
    static std::map<std::string, bool> prepared;
    PGconn* c = pg().plain;
    if (!prepared[name]) {
        PQclear(PQprepare(c, name, sql.c_str(), 0, nullptr));
        prepared[name] = true;
    }
    const PgParams params;
    PGresult* r = PQexecPrepared(c, name, int(params.values.size()), params.values.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), PQerrorMessage(c));
        std::abort();
    }
    for (int row = 0; row < PQntuples(r); ++row) {
        for (int col = 0; col < PQnfields(r); ++col) {
            benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col))));
        }
    }
    PQclear(r);
}

sqlite3_stmt* prepare(const std::string& sql)
{
    prepareStatements();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(fx().plain));
        std::abort();
    }
    int i = 1;
    for (const QVariant& v : fx().where.values) {
        if (v.typeId() == QMetaType::QString) {
            sqlite3_bind_text(s, i++, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(s, i++, v.toDouble());
        } else {
            sqlite3_bind_int64(s, i++, v.toLongLong());
        }
    }
    return s;
}

void readRecord(TDataSet& t)
{
    for (int i = 0; i < t.FieldCount(); ++i) {
        benchmark::DoNotOptimize(t.Fields(i)->Value());
    }
}

// The matching rows' count and the first 40 keys in the view's order.
struct Screen {
    qint64 count = 0;
    QList<qint64> ids;
    bool operator==(const Screen&) const = default;
};

void pgExec(const char* sql)
{
    PQclear(PQexec(pg().plain, sql));
}

// The screen as the plain query gives it, read once outside the timing.
const Screen& expectedScreen(bool sqlMode)
{
    static Screen screens[2];
    Screen& s = screens[sqlMode ? 1 : 0];
    if (s.count > 0) {
        return s;
    }
    prepareStatements();
    if (sqlMode) {
        const PgParams params;
        PGresult* r = PQexecParams(pg().plain, fx().pgKeys.c_str(), int(params.values.size()), nullptr, params.values.data(),
                                   nullptr, nullptr, 0);
        s.count = PQntuples(r);
        for (int i = 0; i < PQntuples(r) && i < 40; ++i) {
            s.ids.append(QByteArray(PQgetvalue(r, i, 0)).toLongLong());
        }
        PQclear(r);
    } else {
        sqlite3_stmt* keys = prepare(fx().selectKeys);
        while (sqlite3_step(keys) == SQLITE_ROW) {
            if (s.ids.size() < 40) {
                s.ids.append(sqlite3_column_int64(keys, 0));
            }
            ++s.count;
        }
        sqlite3_finalize(keys);
    }
    return s;
}

// Checks what a timed run read against the plain query's screen.
bool checkScreen(benchmark::State& state, const Screen& Read, bool sqlMode)
{
    return kest::bench::checked(state, [&] {
        const Screen& wanted = expectedScreen(sqlMode);
        return Read == wanted ? QString()
                              : QString("read %1 rows, first keys %2..., where %3, %4... were wanted")
                                    .arg(Read.count)
                                    .arg(Read.ids.value(0))
                                    .arg(wanted.count)
                                    .arg(wanted.ids.value(0));
    });
}

// ---- the scan: every matching record, sorted

void View_Scan(benchmark::State& state)
{
    fx();
    if (skipWithoutServer(state, state.range(0) == 1)) {
        return;
    }
    TFilterTable t;
    setUpView(t, databaseOf(state));
    for (auto _ : state) {
        t.Scan();
    }
    state.counters["records"] = double(t.KeyList.size());
}

void Plain_Scan(benchmark::State& state)
{
    sqlite3_stmt* s = prepare(fx().selectKeys);
    for (auto _ : state) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            kest::bench::readPlainRow(s);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- the first screen after the scan

// The first 40 records of the view; with Scan, after the scan that a
// change of the view runs, as a user meets it.
void firstScreen(benchmark::State& state, bool Scan)
{
    if (skipWithoutServer(state, state.range(0) == 1)) {
        return;
    }
    TFilterTable t;
    setUpView(t, databaseOf(state));
    t.SetSortOrFilter(true);
    Screen screen;
    for (auto _ : state) {
        if (Scan) {
            t.Scan();
        }
        screen = {qint64(t.KeyList.size()), {}};
        FirstRec(t);
        for (int i = 0; i < 40; ++i) {
            readRecord(t);
            screen.ids.append(t.FieldByName(fld_ID)->AsInteger());
            NextRec(t);
        }
        if (Scan && !checkScreen(state, screen, state.range(0) == 1)) {
            break;
        }
    }
}

void View_First40(benchmark::State& state)
{
    firstScreen(state, false);
}

void Plain_First40(benchmark::State& state)
{
    sqlite3_stmt* s = prepare(fx().select);
    for (auto _ : state) {
        for (int i = 0; i < 40 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            kest::bench::readPlainRow(s);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- 1,000 records forward

void View_Next1000(benchmark::State& state)
{
    if (skipWithoutServer(state, state.range(0) == 1)) {
        return;
    }
    TFilterTable t;
    setUpView(t, databaseOf(state));
    t.SetSortOrFilter(true);
    for (auto _ : state) {
        FirstRec(t);
        for (int i = 0; i < 1000; ++i) {
            NextRec(t);
            readRecord(t);
        }
    }
}

void Plain_Next1000(benchmark::State& state)
{
    sqlite3_stmt* s = prepare(fx().select);
    for (auto _ : state) {
        sqlite3_step(s);
        for (int i = 0; i < 1000 && sqlite3_step(s) == SQLITE_ROW; ++i) {
            kest::bench::readPlainRow(s);
        }
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
}

// ---- the first screen with the scan before it, as a user meets it after
// changing the view; the plain side sorts every matching row too.

void View_ScanFirst40(benchmark::State& state)
{
    firstScreen(state, true);
}

// The plain scan and first screen: every matching row's keys in the view's
// order (counted, the first 40 kept), then those 40 rows by their keys.
void Plain_ScanFirst40(benchmark::State& state)
{
    sqlite3_stmt* keys = prepare(fx().selectKeys);
    sqlite3_stmt* row = nullptr;
    sqlite3_prepare_v2(fx().plain, QString("SELECT * FROM %1 WHERE %2 = ?").arg(tblLog, fld_ID).toUtf8().constData(), -1,
                       &row, nullptr);
    Screen screen;
    for (auto _ : state) {
        sqlite3_exec(fx().plain, "BEGIN", nullptr, nullptr, nullptr);
        screen = {};
        while (sqlite3_step(keys) == SQLITE_ROW) {
            kest::bench::readPlainRow(keys);
            if (screen.ids.size() < 40) {
                screen.ids.append(sqlite3_column_int64(keys, 0));
            }
            ++screen.count;
        }
        sqlite3_reset(keys);
        for (const qint64 id : screen.ids) {
            sqlite3_bind_int64(row, 1, id);
            if (sqlite3_step(row) == SQLITE_ROW) {
                kest::bench::readPlainRow(row);
            }
            sqlite3_reset(row);
        }
        sqlite3_exec(fx().plain, "COMMIT", nullptr, nullptr, nullptr);
        if (!checkScreen(state, screen, false)) {
            break;
        }
    }
    sqlite3_finalize(row);
    sqlite3_finalize(keys);
}

void Plain_ScanFirst40Pg(benchmark::State& state)
{
    if (skipWithoutServer(state, true)) {
        return;
    }
    prepareStatements();
    PGconn* c = pg().plain;
    PQclear(PQprepare(c, "scanKeys", fx().pgKeys.c_str(), 0, nullptr));
    PQclear(PQprepare(c, "screenRows", QString("SELECT * FROM %1 WHERE %2 = ANY($1::int[])").arg(tblLog, fld_ID).toUtf8().constData(),
                      1, nullptr));
    Screen screen;
    for (auto _ : state) {
        const PgParams params;
        pgExec("BEGIN ISOLATION LEVEL REPEATABLE READ");
        PGresult* r = PQexecPrepared(c, "scanKeys", int(params.values.size()), params.values.data(), nullptr, nullptr, 0);
        screen = {};
        screen.count = PQntuples(r);
        QByteArray ids = "{";
        for (int i = 0; i < PQntuples(r); ++i) {
            for (int col = 0; col < PQnfields(r); ++col) {
                benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, i, col), PQgetlength(r, i, col))));
            }
            if (i < 40) {
                screen.ids.append(QByteArray(PQgetvalue(r, i, 0)).toLongLong());
                ids += (i > 0 ? "," : "") + QByteArray(PQgetvalue(r, i, 0));
            }
        }
        ids += "}";
        PQclear(r);
        const char* param = ids.constData();
        r = PQexecPrepared(c, "screenRows", 1, &param, nullptr, nullptr, 0);
        for (int i = 0; i < PQntuples(r); ++i) {
            for (int col = 0; col < PQnfields(r); ++col) {
                benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, i, col), PQgetlength(r, i, col))));
            }
        }
        PQclear(r);
        pgExec("COMMIT");
        if (!checkScreen(state, screen, true)) {
            break;
        }
    }
}

// ---- SQL mode with the order of keys already known, as the view has it
// after its scan: the rows of the first 40 (or 1,001) keys by one query.

void runPgKeyed(benchmark::State& state, int count)
{
    if (skipWithoutServer(state, true)) {
        return;
    }
    prepareStatements();
    PGconn* c = pg().plain;
    // The keys once, outside the timing, as the view's scan is.
    const PgParams params;
    PGresult* keys = PQexecParams(c, fx().pgKeys.c_str(), int(params.values.size()), nullptr, params.values.data(),
                                  nullptr, nullptr, 0);
    QByteArray ids = "{";
    for (int row = 0; row < PQntuples(keys) && row < count; ++row) {
        ids += (row > 0 ? "," : "") + QByteArray(PQgetvalue(keys, row, 0));
    }
    ids += "}";
    PQclear(keys);
    const std::string name = "keyed" + std::to_string(count);
    PQclear(PQprepare(c, name.c_str(), QString("SELECT * FROM %1 WHERE %2 = ANY($1::int[])").arg(tblLog, fld_ID).toUtf8().constData(),
                      1, nullptr));
    const char* param = ids.constData();
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(c, name.c_str(), 1, &param, nullptr, nullptr, 0);
        for (int row = 0; row < PQntuples(r); ++row) {
            for (int col = 0; col < PQnfields(r); ++col) {
                benchmark::DoNotOptimize(QVariant(QString::fromUtf8(PQgetvalue(r, row, col), PQgetlength(r, row, col))));
            }
        }
        PQclear(r);
    }
}

void Plain_KeyedFirst40Pg(benchmark::State& state)
{
    runPgKeyed(state, 40);
}

void Plain_KeyedNext1000Pg(benchmark::State& state)
{
    runPgKeyed(state, 1001);
}

void Plain_ScanPg(benchmark::State& state)
{
    if (skipWithoutServer(state, true)) {
        return;
    }
    for (auto _ : state) {
        runPg("scan", fx().pgKeys);
    }
}

void Plain_First40Pg(benchmark::State& state)
{
    if (skipWithoutServer(state, true)) {
        return;
    }
    for (auto _ : state) {
        runPg("first", fx().pgFirst);
    }
}

void Plain_Next1000Pg(benchmark::State& state)
{
    if (skipWithoutServer(state, true)) {
        return;
    }
    for (auto _ : state) {
        runPg("next", fx().pgNext);
    }
}

BENCHMARK(View_Scan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Scan)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_ScanPg)->Unit(benchmark::kMillisecond);
BENCHMARK(View_First40)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_First40)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_First40Pg)->Unit(benchmark::kMillisecond);
BENCHMARK(View_Next1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Next1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Next1000Pg)->Unit(benchmark::kMillisecond);
BENCHMARK(View_ScanFirst40)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_ScanFirst40)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_ScanFirst40Pg)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_KeyedFirst40Pg)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_KeyedNext1000Pg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "view", {
        {"Scan", "View_Scan/0", "Plain_Scan"},
        {"First40", "View_First40/0", "Plain_First40"},
        {"Next1000", "View_Next1000/0", "Plain_Next1000"},
        {"Scan, SQL mode", "View_Scan/1", "Plain_ScanPg"},
        {"First40, SQL mode", "View_First40/1", "Plain_First40Pg"},
        {"Next1000, SQL mode", "View_Next1000/1", "Plain_Next1000Pg"},
        // Fair pairs: both sides read every matching row's keys in order,
        // then the first 40 rows.
        {"Scan+First40", "View_ScanFirst40/0", "Plain_ScanFirst40"},
        {"Scan+First40, SQL mode", "View_ScanFirst40/1", "Plain_ScanFirst40Pg"},
        {"First40 by keys, SQL mode", "View_First40/1", "Plain_KeyedFirst40Pg"},
        {"Next1000 by keys, SQL mode", "View_Next1000/1", "Plain_KeyedNext1000Pg"},
    });
}
