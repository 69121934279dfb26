// Times Save As CSV of every work request of the demo database
// (KEST_BENCH_REQUESTS, 100,000 by default): the view prepared as the
// program prepares its work requests (its calculated fields, the discussion
// marker among them, which looks up each discussed request's note), its
// default columns and the marker written by the program's CSV export.
// Beside it, Plain_Csv: plain SQLite reading the same columns, with the
// discussion note joined in (whether the request has it), and writing the
// same rows as CSV, nine fields a line, in one statement.
//
// Each run's file is checked before its time counts, on both sides: one
// record per request (the engine's with its header line besides) of nine
// fields each. A view that shows other columns fails the run.
//
// With a PostgreSQL server (KEST_BENCH_PG or KEST_TEST_PG) the same export
// in SQL mode (Ours_CsvPg, the view in its SQL browse mode),
// against libpq running the same query and writing the same rows as CSV
// (Plain_CsvPg), and against the server writing the same query's CSV
// itself, as psql's \copy has it do (Plain_CopyPg: COPY (the query) TO
// STDOUT in CSV, written to a file as it arrives). Run it at several sizes to see how each side grows;
// KEST_BENCH_CSV names a file to keep the engine's last export in (the
// SQL-mode one with ".pg.csv" added), to compare before and after a change.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "ProgramView.h"
#include "RatioMain.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "data/routines/FieldRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

using Fixture = kest::bench::DemoDatabase;

Fixture& fx()
{
    static Fixture f;
    return f;
}

kest::bench::PgNotes& pgNotes()
{
    static kest::bench::PgNotes p(fx());
    return p;
}

// The default columns by the demo file's names: the fixture is made first,
// as it gives the dictionary those names.
QStringList demoColumns()
{
    fx();
    return DefaultLogColumns();
}

// The fields of every line: the default columns and the discussion marker.
constexpr int kFields = 9;

// The requests of the demo database.
qint64 requestCount()
{
    static const qint64 n = [] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(fx().plain, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tblLog).toUtf8().constData(), -1, &s,
                           nullptr);
        sqlite3_step(s);
        const qint64 count = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
        return count;
    }();
    return n;
}

// The program's side: the default columns and the discussion marker shown.
struct Program : kest::bench::ProgramView {
    explicit Program(bool Sql) : ProgramView(fx(), Sql, [columns = demoColumns()](const QString& field) {
        return columns.contains(field, Qt::CaseInsensitive) || field.compare(fld_Discuss, Qt::CaseInsensitive) == 0;
    })
    {
    }
};

// Checks a run's file outside the timing.
bool checked(benchmark::State& state, const QString& Path, bool Header)
{
    return kest::bench::checked(state, [&] { return kest::bench::csvWrong(Path, requestCount(), kFields, Header); });
}

void runOurs(benchmark::State& state, bool Sql)
{
    if (Sql && !pgNotes().pg.active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    Program program(Sql);
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("KEST_BENCH_CSV");
    const QString path = kept.isEmpty() ? dir.filePath(QStringLiteral("requests.csv"))
                         : Sql          ? kept + QStringLiteral(".pg.csv")
                                        : kept;
    for (auto _ : state) {
        if (!ExportCSVFile(program.view, path)) {
            state.SkipWithError("the export failed");
            return;
        }
        if (!checked(state, path, true)) {
            return;
        }
    }
    // The requests each run's file was checked to hold. Asking the view
    // would count its range once more, with the scroll bar's anchors: work
    // the export does not do, which a measure of the whole process (its
    // CPU, the server's) would take for the export's.
    state.counters["rows"] = double(requestCount());
}

void Ours_Csv(benchmark::State& state)
{
    runOurs(state, false);
}

void Ours_CsvPg(benchmark::State& state)
{
    runOurs(state, true);
}

void csvField(std::FILE* out, const char* text, bool quote)
{
    if (text == nullptr) {
        return;
    }
    if (!quote) {
        std::fputs(text, out);
        return;
    }
    std::fputc('"', out);
    for (const char* c = text; *c != 0; ++c) {
        if (*c == '"') {
            std::fputc('"', out);
        }
        std::fputc(*c, out);
    }
    std::fputc('"', out);
}

// The columns and the marker (whether the request's discussion note
// exists, 1 or 0), in ID order.
QString plainSql()
{
    QStringList columns;
    for (const QString& c : demoColumns()) {
        columns << QStringLiteral("l.") + c;
    }
    return QStringLiteral("SELECT %1, CASE WHEN n.%2 IS NOT NULL THEN 1 ELSE 0 END FROM %3 l LEFT JOIN %4 n "
                          "ON n.%5 = l.%5 AND n.%6 = l.%7 AND l.%7 < 0 ORDER BY l.%5")
        .arg(columns.join(u','), fld_COMMENT_ID, tblLog, tblLogCmt, fld_ID, fld_COMMENT_ID, fld_Discuss_Cmt);
}

void Plain_Csv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.csv"));
    const QByteArray path = file.toLocal8Bit();
    const QByteArray sql = plainSql().toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(fx().plain));
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        std::FILE* out = std::fopen(path.constData(), "w");
        rows = 0;
        const int n = sqlite3_column_count(stmt);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                if (c > 0) {
                    std::fputc(',', out);
                }
                const int type = sqlite3_column_type(stmt, c);
                csvField(out, reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)), type == SQLITE_TEXT);
            }
            std::fputc('\n', out);
            ++rows;
        }
        sqlite3_reset(stmt);
        std::fclose(out);
        if (!checked(state, file, false)) {
            break;
        }
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = rows;
}

// Whether a column of this type is written as a quoted text: anything but
// numbers and truth values (PostgreSQL's type numbers of those).
bool quotedPg(Oid type)
{
    switch (type) {
    case 16:     // bool
    case 20:     // int8
    case 21:     // int2
    case 23:     // int4
    case 700:    // float4
    case 701:    // float8
    case 1700:   // numeric
        return false;
    default:
        return true;
    }
}

void Plain_CsvPg(benchmark::State& state)
{
    if (!pgNotes().pg.active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    PGconn* c = pgNotes().pg.plain;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plain.csv"));
    const QByteArray path = file.toLocal8Bit();
    PQclear(PQprepare(c, "csv", plainSql().toUtf8().constData(), 0, nullptr));
    int rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(c, "csv", 0, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQerrorMessage(c));
            PQclear(r);
            return;
        }
        std::FILE* out = std::fopen(path.constData(), "w");
        const int n = PQnfields(r);
        std::vector<bool> quote;
        for (int col = 0; col < n; ++col) {
            quote.push_back(quotedPg(PQftype(r, col)));
        }
        rows = PQntuples(r);
        for (int i = 0; i < rows; ++i) {
            for (int col = 0; col < n; ++col) {
                if (col > 0) {
                    std::fputc(',', out);
                }
                csvField(out, PQgetisnull(r, i, col) ? nullptr : PQgetvalue(r, i, col), quote[size_t(col)]);
            }
            std::fputc('\n', out);
        }
        std::fclose(out);
        PQclear(r);
        if (!checked(state, file, false)) {
            return;
        }
    }
    state.counters["rows"] = rows;
}

void Plain_CopyPg(benchmark::State& state)
{
    if (!pgNotes().pg.active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    PGconn* c = pgNotes().pg.plain;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("copy.csv"));
    const QByteArray copy = QStringLiteral("COPY (%1) TO STDOUT (FORMAT csv)").arg(plainSql()).toUtf8();
    for (auto _ : state) {
        PGresult* r = PQexec(c, copy.constData());
        const bool copying = PQresultStatus(r) == PGRES_COPY_OUT;
        PQclear(r);
        if (!copying) {
            state.SkipWithError(PQerrorMessage(c));
            return;
        }
        std::FILE* out = std::fopen(file.toLocal8Bit().constData(), "w");
        char* buffer = nullptr;
        for (int n; (n = PQgetCopyData(c, &buffer, 0)) > 0;) {
            std::fwrite(buffer, 1, size_t(n), out);
            PQfreemem(buffer);
        }
        std::fclose(out);
        while ((r = PQgetResult(c)) != nullptr) {
            PQclear(r);
        }
        if (!checked(state, file, false)) {
            return;
        }
    }
}

BENCHMARK(Ours_Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_CsvPg)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_CsvPg)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_CopyPg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine",
                                      {{"Save As CSV, SQLite", "Ours_Csv", "Plain_Csv"},
                                       {"Save As CSV, SQL mode", "Ours_CsvPg", "Plain_CsvPg"},
                                       {"SQL mode against COPY", "Ours_CsvPg", "Plain_CopyPg"}});
}
