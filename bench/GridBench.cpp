// Times the record list over the demo database of 100,000 work requests, an
// 800x600 grid shown offscreen and painted after every step: binding it and
// showing the first screen, going to the last record, 50 page-downs from the
// top, and sorting by the owner column. Beside each, plain SQLite reads the
// rows that screen shows (the same columns in the same order, by keyset or
// LIMIT) and turns every cell into its text; the ratios grid / plain are
// printed at the end.

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/views/RecordReader.h"
#include "data/views/FilterTable.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kPageDowns = 50;

using Fixture = kest::bench::DemoDatabase;

Fixture& fx()
{
    static Fixture f;
    return f;
}

// The work-request table in a shown grid of 800x600.
struct Screen {
    TFilterTable table;
    TDataSource source;
    QWidget window;
    TFilterDBGrid* grid = nullptr;

    Screen()
    {
        fx();
        table.SetDatabaseName("Bench");
        table.SetTableName(tblLog);
        table.SetActive(true);
        source.SetDataSet(&table);
        window.resize(800, 600);
        grid = new TFilterDBGrid(&window);
        grid->resize(800, 600);
        grid->SetOptions(grid->Options() | gridButtonsActive);
        window.show();
    }

    void bind()
    {
        grid->SetDatasource(&source);
        paint();
    }

    // Paints the screen now: the rows shown are read here.
    void paint() { window.repaint(); }
};

// The columns the grid shows, in its order, and the rows of one screen.
struct Layout {
    QString columns;
    int rowsPerPage = 0;
};

const Layout& layout()
{
    static const Layout l = [] {
        Screen s;
        s.bind();
        Layout out;
        QStringList names;
        TRecordReader reader(s.table, s.grid->Display);
        for (TField* f : reader.VisibleFields()) {
            names << f->FieldName();
        }
        out.columns = names.join(", ");
        out.rowsPerPage = s.grid->RowsPerPage();
        return out;
    }();
    return l;
}

sqlite3_stmt* prepare(const QString& sql)
{
    const std::string text = sql.toStdString();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(fx().plain, text.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", text.c_str(), sqlite3_errmsg(fx().plain));
        std::abort();
    }
    return s;
}

// Every column of the row into the text its cell shows, as the grid keeps
// it: floating-point numbers as "%3.1f" (empty for 0), the rest as text.
QStringList readCells(sqlite3_stmt* s)
{
    QStringList cells;
    const int n = sqlite3_column_count(s);
    cells.reserve(n);
    for (int c = 0; c < n; ++c) {
        switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
            cells.append(QString::number(sqlite3_column_int64(s, c)));
            break;
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(s, c);
            cells.append(v == 0.0 ? QString() : QString::asprintf("%*.*f", 3, 1, v));
            break;
        }
        case SQLITE_TEXT:
            cells.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                           sqlite3_column_bytes(s, c)));
            break;
        default:
            cells.append(QString());
            break;
        }
    }
    return cells;
}

// Reads up to Count rows of the statement and returns the ID (first column)
// of the last row read, or 0 when none was read.
qint64 readScreen(sqlite3_stmt* s, int Count)
{
    qint64 last = 0;
    for (int i = 0; i < Count && sqlite3_step(s) == SQLITE_ROW; ++i) {
        last = sqlite3_column_int64(s, 0);
        benchmark::DoNotOptimize(readCells(s));
    }
    sqlite3_reset(s);
    return last;
}

// The grid needs the size of the view for its scroll bar.
void countRows(sqlite3_stmt* count)
{
    sqlite3_step(count);
    benchmark::DoNotOptimize(sqlite3_column_int64(count, 0));
    sqlite3_reset(count);
}

QString idOrder()
{
    return QString(" ORDER BY %1").arg(fld_ID);
}

// ---- bind + first screen

void Grid_BindFirstScreen(benchmark::State& state)
{
    layout();
    Screen s;
    for (auto _ : state) {
        state.PauseTiming();
        s.grid->SetDatasource(nullptr);
        state.ResumeTiming();
        s.bind();
    }
    state.counters["rows"] = s.grid->RowsPerPage();
}

// The plain side of a jump: the row count the scroll bar needs, then the
// screen the statement selects.
void countAndReadScreen(benchmark::State& state, const QString& screenSql)
{
    const Layout& l = layout();
    sqlite3_stmt* count = prepare(QString("SELECT COUNT(*) FROM %1").arg(tblLog));
    sqlite3_stmt* s = prepare(screenSql);
    for (auto _ : state) {
        countRows(count);
        readScreen(s, l.rowsPerPage);
    }
    sqlite3_finalize(s);
    sqlite3_finalize(count);
}

void Plain_BindFirstScreen(benchmark::State& state)
{
    const Layout& l = layout();
    countAndReadScreen(state, QString("SELECT %1 FROM %2%3 LIMIT %4").arg(l.columns, tblLog, idOrder()).arg(l.rowsPerPage));
}

// ---- go to the last record

void Grid_GotoLast(benchmark::State& state)
{
    layout();
    Screen s;
    s.bind();
    for (auto _ : state) {
        s.grid->GotoLast();
        s.paint();
    }
}

void Plain_GotoLast(benchmark::State& state)
{
    const Layout& l = layout();
    countAndReadScreen(state, QString("SELECT %1 FROM %2 ORDER BY %3 DESC LIMIT %4")
                                  .arg(l.columns, tblLog, fld_ID)
                                  .arg(l.rowsPerPage));
}

// ---- 50 page-downs from the top

void Grid_PageDown50(benchmark::State& state)
{
    layout();
    Screen s;
    s.bind();
    for (auto _ : state) {
        state.PauseTiming();
        s.grid->GotoFirst();
        s.paint();
        state.ResumeTiming();
        for (int i = 0; i < kPageDowns; ++i) {
            s.grid->PageDown();
            s.paint();
        }
    }
    state.counters["top"] = s.grid->TopRow();
}

// Each page starts at the last row of the one before, as the grid's pages do.
void Plain_PageDown50(benchmark::State& state)
{
    const Layout& l = layout();
    sqlite3_stmt* first = prepare(QString("SELECT %1 FROM %2%3 LIMIT %4").arg(l.columns, tblLog, idOrder()).arg(l.rowsPerPage));
    sqlite3_stmt* next = prepare(QString("SELECT %1 FROM %2 WHERE %3 >= ?%4 LIMIT %5")
                                     .arg(l.columns, tblLog, fld_ID, idOrder())
                                     .arg(l.rowsPerPage));
    for (auto _ : state) {
        state.PauseTiming();
        qint64 last = readScreen(first, l.rowsPerPage);
        state.ResumeTiming();
        for (int i = 0; i < kPageDowns; ++i) {
            sqlite3_bind_int64(next, 1, last);
            last = readScreen(next, l.rowsPerPage);
        }
    }
    sqlite3_finalize(next);
    sqlite3_finalize(first);
}

// ---- sort by the owner column and show the top screen

void Grid_SortTopScreen(benchmark::State& state)
{
    layout();
    Screen s;
    s.bind();
    for (auto _ : state) {
        s.table.Sorts = {fld_OWNER};
        s.grid->ApplySortsAndFilters();
        s.paint();
    }
    state.counters["records"] = double(s.table.KeyList.size());
}

void Plain_SortTopScreen(benchmark::State& state)
{
    const Layout& l = layout();
    countAndReadScreen(state, QString("SELECT %1 FROM %2 ORDER BY %3 COLLATE NOCASE, %4 LIMIT %5")
                                  .arg(l.columns, tblLog, fld_OWNER, fld_ID)
                                  .arg(l.rowsPerPage));
}

BENCHMARK(Grid_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_SortTopScreen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    return kest::bench::runWithRatios<QApplication>(argc, argv, "grid", {
        {"BindFirstScreen", "Grid_BindFirstScreen", "Plain_BindFirstScreen"},
        {"GotoLast", "Grid_GotoLast", "Plain_GotoLast"},
        {"PageDown50", "Grid_PageDown50", "Plain_PageDown50"},
        {"SortTopScreen", "Grid_SortTopScreen", "Plain_SortTopScreen"},
    });
}
