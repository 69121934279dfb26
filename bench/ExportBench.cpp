// Times Save As CSV of every work request of the demo database
// (KEST_BENCH_REQUESTS, 100,000 by default): the view prepared as the
// program prepares its work requests (its calculated fields, the discussion
// marker among them, which looks up each discussed request's note), its
// default columns and the marker written by the program's CSV export.
// Beside it, Plain_Csv: plain SQLite reading the same columns, with the
// discussion note's author joined in, and writing the same rows as CSV.
// Run it at several sizes to see how each side grows.

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/windows/AppUtils.h"
#include "data/windows/FieldRoutines.h"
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

QStringList exportedColumns()
{
    return {fld_ID, fld_Title, fld_STATUS, fld_PRIORITY, fld_OWNER, fld_Project, fld_Req_Type, fld_OPEN_DATE};
}

// The program's side: a view over the work requests that its helper
// prepares, the default columns and the discussion marker visible.
struct Program {
    TTable lookup;
    TTable relate;
    std::unique_ptr<TMyAppUtils> utils;
    TFilterTable view;

    Program()
    {
        LogDatabaseName = fx().db->DatabaseName();
        lookup.SetDatabaseName(LogDatabaseName);
        lookup.SetTableName(tblLog);
        relate.SetDatabaseName(LogDatabaseName);
        relate.SetTableName(tblLogRel);
        utils = std::make_unique<TMyAppUtils>(nullptr, &lookup, &relate);
        view.SetDatabaseName(LogDatabaseName);
        view.SetTableName(tblLog);
        view.BeforeOpen = [this](TDataSet& ds) {
            utils->PrepareDataSet(ds);
            const QStringList shown = exportedColumns();
            for (int i = 0; i < ds.FieldCount(); ++i) {
                TField* f = ds.Fields(i);
                f->SetVisible(shown.contains(f->FieldName(), Qt::CaseInsensitive) ||
                              f->FieldName().compare(fld_Discuss, Qt::CaseInsensitive) == 0);
            }
        };
        view.SetActive(true);
    }
};

void Ours_Csv(benchmark::State& state)
{
    Program program;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("requests.csv"));
    for (auto _ : state) {
        if (!ExportCSVFile(program.view, path)) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["rows"] = program.view.RecNum();
}

void csvField(std::FILE* out, const unsigned char* text, bool quote)
{
    if (text == nullptr) {
        return;
    }
    if (!quote) {
        std::fputs(reinterpret_cast<const char*>(text), out);
        return;
    }
    std::fputc('"', out);
    for (const unsigned char* c = text; *c != 0; ++c) {
        if (*c == '"') {
            std::fputc('"', out);
        }
        std::fputc(*c, out);
    }
    std::fputc('"', out);
}

void Plain_Csv(benchmark::State& state)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("plain.csv")).toLocal8Bit();
    QStringList columns;
    for (const QString& c : exportedColumns()) {
        columns << QStringLiteral("l.") + c;
    }
    // The marker: whether the request's discussion note exists.
    const QString sql = QStringLiteral("SELECT %1, n.%2 IS NOT NULL FROM %3 l LEFT JOIN %4 n ON n.%5 = l.%5 "
                                       "AND n.%6 = l.%7 AND l.%7 < 0 ORDER BY l.%5")
                            .arg(columns.join(u','), fld_COMMENT_ID, tblLog, tblLogCmt, fld_ID, fld_COMMENT_ID,
                                 fld_Discuss_Cmt);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) {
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
                csvField(out, sqlite3_column_text(stmt, c), type == SQLITE_TEXT);
            }
            std::fputc('\n', out);
            ++rows;
        }
        sqlite3_reset(stmt);
        std::fclose(out);
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = rows;
}

BENCHMARK(Ours_Csv)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Csv)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios(argc, argv, "engine",
                                      {{"Save As CSV, every request", "Ours_Csv", "Plain_Csv"}});
}
