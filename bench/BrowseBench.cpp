// Times the jumps of the open requests' list (the first tab: the priority
// index, ranged from the empty value to "Z") on the demo database: Ctrl+End
// (the last screen of 40 rows read and the view put on the last row),
// Ctrl+Home (the first screen, the first row) and the scroll bar dragged to
// 75 % and to 50 % (the screen there, the view on its first row), each from
// a view that has read nothing yet but knows its count, as the list does
// before the user jumps. On the shared directory the table's own pages; in SQL mode
// (KEST_BENCH_PG or KEST_TEST_PG) the browse query's. Beside each, plain
// SQLite or libpq doing the same work as a careful program: the shared
// directory's screen in one statement, as the engine reads it there; SQL
// mode's in the same two parts as the engine, the screen's IDs by LIMIT and
// OFFSET from the nearer end of the range (reversed from the end), then
// their rows by ID, both in one read-only snapshot so that the IDs and the
// rows agree. Every run of either side checks, before its time counts,
// that it read the 40 rows at the position (against the range's IDs in
// order, read once whole) and, for the view, stands on the row asked for.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "RatioMain.h"
#include "ServerChoice.h"
#include "ShownColumns.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/views/FilterTable.h"
#include "data/views/RecordReader.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using kest::bench::demo;
using kest::bench::demoPg;
using kest::bench::skipWithoutServer;
using kest::bench::sqlMode;

constexpr int kScreen = 40;

// The open requests as the program opens the first tab.
std::unique_ptr<TFilterTable> openRequests(bool sql)
{
    if (sql) {
        demoPg();
    } else {
        demo();
    }
    auto t = std::make_unique<TFilterTable>();
    t->SetDatabaseName(sql ? "BenchPg" : "Bench");
    t->SetTableName(tblLog);
    t->SetIndexName(idx_PRI_IDX);
    t->Range = QStringList{fld_PRIORITY + QStringLiteral("==Z")};
    t->SetRangeActive(true);
    t->SetActive(true);
    t->SetUseQuery(sql);
    return t;
}

// Where a jump goes: 0 Ctrl+Home, 1 Ctrl+End, 2 and 3 the scroll bar at
// 75 % and at 50 % (as far from either end as a row can be).
enum Jump { Home, End, At75, At50 };

// The first row of the screen a jump shows in a view of Count rows.
qint64 screenTop(Jump jump, qint64 count)
{
    switch (jump) {
    case Home:
        return 0;
    case End:
        return std::max<qint64>(0, count - kScreen);
    case At75:
        return count * 3 / 4;
    case At50:
        return count / 2;
    }
    return 0;
}

// The row the view stands on after the jump.
qint64 standsOn(Jump jump, qint64 count)
{
    return jump == End ? count - 1 : screenTop(jump, count);
}

// The columns the list shows, the ID's first: what the plain side reads.
const kest::bench::ShownColumns& shown()
{
    static const kest::bench::ShownColumns s = kest::bench::shownColumns(*openRequests(false));
    return s;
}

// The range's condition and the index's order (blanks lowest, text
// without regard to case), forwards or backwards from the last row.
QString plainRange(bool sql)
{
    const QString caseless = sql ? QStringLiteral(" COLLATE nocase") : QStringLiteral(" COLLATE NOCASE");
    return QStringLiteral("(%1%2 <= 'Z' OR %1 IS NULL)").arg(fld_PRIORITY, caseless);
}

QString plainOrder(bool sql, bool reverse)
{
    const QString caseless = sql ? QStringLiteral(" COLLATE nocase") : QStringLiteral(" COLLATE NOCASE");
    // Every column's nulls where the index keeps them (lowest), so that the
    // server reads the index in order rather than sorting the range.
    const QString nulls = sql ? (reverse ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST")) : QString();
    return reverse ? QStringLiteral("%1%2 DESC%3, %4 DESC%3").arg(fld_PRIORITY, caseless, nulls, fld_ID)
                   : QStringLiteral("%1%2%3, %4%3").arg(fld_PRIORITY, caseless, nulls, fld_ID);
}

// The plain statement of a screen from the nearer end: Reverse reads
// backwards from the last row. PostgreSQL's $1 / SQLite's ?1 is the OFFSET.
// Columns are what it reads: the list's, or the ID alone.
QString plainScreen(bool sql, bool reverse, const QString& columns)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT %5 OFFSET %6")
        .arg(columns, tblLog, plainRange(sql), plainOrder(sql, reverse))
        .arg(kScreen)
        .arg(sql ? QStringLiteral("$1") : QStringLiteral("?1"));
}

// The number of open requests, as the list knows it before a jump.
qint64 openCount(bool sql)
{
    static qint64 counts[2] = {-1, -1};
    qint64& n = counts[sql ? 1 : 0];
    if (n < 0) {
        n = openRequests(sql)->RecNum();
    }
    return n;
}

// Where a plain screen read starts: the offset from the nearer end.
struct PlainStart {
    bool reverse;
    qint64 offset;
};

PlainStart plainStart(Jump jump, qint64 count)
{
    const qint64 top = screenTop(jump, count);
    const qint64 rows = std::min<qint64>(kScreen, count - top);
    const qint64 after = count - top - rows;
    return after < top ? PlainStart{true, after} : PlainStart{false, top};
}

// ---- the plain sides: one statement, prepared once, every column of the
// screen's rows read into Qt values; the IDs in screen order.

QList<qint64> plainSqliteScreen(Jump jump)
{
    static sqlite3_stmt* statements[2] = {nullptr, nullptr};
    const PlainStart start = plainStart(jump, openCount(false));
    sqlite3_stmt*& s = statements[start.reverse ? 1 : 0];
    if (s == nullptr) {
        const QByteArray sql = plainScreen(false, start.reverse, shown().columns.join(QStringLiteral(", "))).toUtf8();
        if (sqlite3_prepare_v2(demo().plain, sql.constData(), -1, &s, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql.constData(), sqlite3_errmsg(demo().plain));
            std::abort();
        }
    }
    sqlite3_bind_int64(s, 1, start.offset);
    QList<qint64> ids;
    while (sqlite3_step(s) == SQLITE_ROW) {
        kest::bench::readPlainRow(s);
        ids << sqlite3_column_int64(s, 0);
    }
    sqlite3_reset(s);
    if (start.reverse) {
        std::reverse(ids.begin(), ids.end());
    }
    return ids;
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

void preparePg(const char* name, const QString& sql, int params)
{
    PgResult(PQprepare(demoPg().plain, name, sql.toUtf8().constData(), params, nullptr), PGRES_COMMAND_OK);
}

QList<qint64> plainPgScreen(Jump jump)
{
    static bool prepared = false;
    PGconn* c = demoPg().plain;
    if (!prepared) {
        preparePg("keysOn", plainScreen(true, false, fld_ID), 1);
        preparePg("keysBack", plainScreen(true, true, fld_ID), 1);
        preparePg("rows",
                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ANY($1::bigint[]) ORDER BY %4")
                      .arg(shown().columns.join(QStringLiteral(", ")), tblLog, fld_ID, plainOrder(true, false)),
                  1);
        prepared = true;
    }
    const PlainStart start = plainStart(jump, openCount(true));
    // The IDs and their rows from one snapshot: a request written between
    // the two reads would otherwise show where it no longer is.
    PgResult(PQexec(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), PGRES_COMMAND_OK);
    QList<qint64> keys;
    {
        const QByteArray offset = QByteArray::number(start.offset);
        const char* values[] = {offset.constData()};
        const PgResult r(PQexecPrepared(c, start.reverse ? "keysBack" : "keysOn", 1, values, nullptr, nullptr, 0),
                         PGRES_TUPLES_OK);
        for (int row = 0; row < PQntuples(r.r); ++row) {
            keys << QByteArray(PQgetvalue(r.r, row, 0)).toLongLong();
        }
    }
    QList<qint64> ids;
    if (!keys.isEmpty()) {
        QByteArray list = "{";
        for (const qint64 k : keys) {
            list += QByteArray::number(k) + ',';
        }
        list.back() = '}';
        const char* values[] = {list.constData()};
        const PgResult r(PQexecPrepared(c, "rows", 1, values, nullptr, nullptr, 0), PGRES_TUPLES_OK);
        for (int row = 0; row < PQntuples(r.r); ++row) {
            for (int col = 0; col < PQnfields(r.r); ++col) {
                benchmark::DoNotOptimize(
                    QVariant(QString::fromUtf8(PQgetvalue(r.r, row, col), PQgetlength(r.r, row, col))));
            }
            ids << QByteArray(PQgetvalue(r.r, row, 0)).toLongLong();
        }
    }
    PgResult(PQexec(c, "COMMIT"), PGRES_COMMAND_OK);
    return ids;
}

// The range's IDs in order, read whole once outside the timing: what every
// screen is checked against.
const QList<qint64>& rangeIds(bool sql)
{
    static QList<qint64> lists[2];
    QList<qint64>& ids = lists[sql ? 1 : 0];
    if (!ids.isEmpty()) {
        return ids;
    }
    const QString text = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                             .arg(fld_ID, tblLog, plainRange(sql), plainOrder(sql, false));
    if (sql) {
        const PgResult r(PQexec(demoPg().plain, text.toUtf8().constData()), PGRES_TUPLES_OK);
        ids.reserve(PQntuples(r.r));
        for (int row = 0; row < PQntuples(r.r); ++row) {
            ids << QByteArray(PQgetvalue(r.r, row, 0)).toLongLong();
        }
    } else {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(demo().plain, text.toUtf8().constData(), -1, &s, nullptr);
        while (s != nullptr && sqlite3_step(s) == SQLITE_ROW) {
            ids << sqlite3_column_int64(s, 0);
        }
        sqlite3_finalize(s);
    }
    return ids;
}

// The screen's IDs at the jump's position, from the range read whole.
QList<qint64> expectedScreen(Jump jump, bool sql)
{
    const QList<qint64>& all = rangeIds(sql);
    return all.mid(screenTop(jump, all.size()), kScreen);
}

// What is wrong with a screen read at the jump (nothing when it is right).
QString screenFault(const QList<qint64>& ids, const QList<qint64>& wanted)
{
    if (ids == wanted) {
        return QString();
    }
    return QStringLiteral("read %1 rows from %2, where %3 from %4 were wanted")
        .arg(ids.size())
        .arg(ids.value(0))
        .arg(wanted.size())
        .arg(wanted.value(0));
}

// ---- the view: a new one for each jump (its pages and the places they
// found are gone), its count known, then the jump.

// The jumps of one repetition, each on a view of its own. The views are
// opened and counted before the timing starts, all at once: counting
// inside the loop with the timer paused did not count against the minimum
// time, so the run went on adding iterations (and counts) long after its
// timed part was done, and a large range took hours.
constexpr int kFreshViews = 5;

void View_Jump(benchmark::State& state)
{
    if (skipWithoutServer(state)) {
        return;
    }
    const Jump jump = Jump(state.range(0));
    const bool sql = sqlMode(state);
    const qint64 count = openCount(sql);
    const qint64 top = screenTop(jump, count);
    const qint64 on = standsOn(jump, count);
    const QList<qint64> wanted = expectedScreen(jump, sql);
    if (count != rangeIds(sql).size() || wanted.size() != std::min<qint64>(kScreen, count - top)) {
        state.SkipWithError("the view's count is not the range's");
        return;
    }
    TRowDisplay display;
    struct Fresh {
        std::unique_ptr<TFilterTable> view;
        std::unique_ptr<TRecordReader> reader;
    };
    std::vector<Fresh> fresh;
    for (benchmark::IterationCount i = 0; i < state.max_iterations; ++i) {
        Fresh f{openRequests(sql), nullptr};
        if (f.view->RecNum() != count) {
            state.SkipWithError("a view's count is not the range's");
            return;
        }
        f.reader = std::make_unique<TRecordReader>(*f.view, display);
        fresh.push_back(std::move(f));
    }
    auto next = fresh.begin();
    for (auto _ : state) {
        TFilterTable& t = *next->view;
        const std::vector<TGridRow> rows = next->reader->ReadRows(int(top), kScreen);
        const bool placed = GotoViewRow(t, int(on));
        ++next;
        const bool right = kest::bench::checked(state, [&] {
            QList<qint64> ids;
            for (const TGridRow& r : rows) {
                ids << r.Cells.value(shown().idCell).toLongLong();
            }
            const qint64 at = sql ? t.BrowseID.toLongLong() : t.FieldByName(fld_ID)->AsInteger();
            const qint64 wantedAt = jump == End ? wanted.last() : wanted.first();
            if (const QString fault = screenFault(ids, wanted); !fault.isEmpty()) {
                return fault;
            }
            return placed && at == wantedAt ? QString() : QStringLiteral("stands on %1, not %2").arg(at).arg(wantedAt);
        });
        if (!right) {
            break;
        }
    }
    state.counters["rows"] = double(count);
}

void Plain_Jump(benchmark::State& state)
{
    if (skipWithoutServer(state)) {
        return;
    }
    const Jump jump = Jump(state.range(0));
    const bool sql = sqlMode(state);
    const QList<qint64> wanted = expectedScreen(jump, sql);
    for (auto _ : state) {
        const QList<qint64> ids = sql ? plainPgScreen(jump) : plainSqliteScreen(jump);
        if (!kest::bench::checked(state, [&] { return screenFault(ids, wanted); })) {
            break;
        }
    }
}

// Arguments: the jump (Home, End, At75, At50) and the server (0 the shared directory, 1 SQL mode).
void jumps(benchmark::internal::Benchmark* b)
{
    for (const int server : {0, 1}) {
        for (const int jump : {Home, End, At75, At50}) {
            b->Args({jump, server});
        }
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(View_Jump)->Apply(jumps)->Iterations(kFreshViews);
BENCHMARK(Plain_Jump)->Apply(jumps);

// A view jump's benchmark name: its fixed iterations are part of it.
std::string viewJump(const char* Args)
{
    return "View_Jump/" + std::string(Args) + "/iterations:" + std::to_string(kFreshViews);
}

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "view",
                                      {
                                          {"Ctrl+Home", viewJump("0/0"), "Plain_Jump/0/0"},
                                          {"Ctrl+End", viewJump("1/0"), "Plain_Jump/1/0"},
                                          {"Scroll bar 75%", viewJump("2/0"), "Plain_Jump/2/0"},
                                          {"Scroll bar 50%", viewJump("3/0"), "Plain_Jump/3/0"},
                                          {"Ctrl+Home, SQL mode", viewJump("0/1"), "Plain_Jump/0/1"},
                                          {"Ctrl+End, SQL mode", viewJump("1/1"), "Plain_Jump/1/1"},
                                          {"Scroll bar 75%, SQL mode", viewJump("2/1"), "Plain_Jump/2/1"},
                                          {"Scroll bar 50%, SQL mode", viewJump("3/1"), "Plain_Jump/3/1"},
                                      });
}
