// Times the record list over the demo database (KEST_BENCH_REQUESTS work
// requests, 100,000 by default) in an 800x600 window shown offscreen and
// painted (grabbed) after every step: binding it and showing the first
// screen, going to the last record, 50 page-downs from the top, and sorting
// by the owner column (and, for the data work, by the title). The table is
// prepared as the program prepares its work requests, in small: a
// calculated field (the days a request is open), "Yes"/"No" on small
// integers and the target's text handler; the plain contenders compute the
// same in their SQL. Beside it:
// - Reader_*: the data work behind each step (the view's rows read and
//   turned into cell texts, no widgets), against Plain_*: plain SQLite
//   reading the rows each screen shows (the sort against a plain query that
//   sorts every key first, as the list must to scroll anywhere, and against
//   PlainLimit_: one sorted query cut to the screen, the least work a plain
//   program can do for the top screen alone);
// - Lazy_*: a QTableView over a lazy row-cache model (a COUNT at bind,
//   256-row chunks read on demand into a small LRU);
// - SqlModel_*: a QTableView over QSqlQueryModel, which fetches every row
//   to reach the last one.
// After the timings each contender runs the four steps once more in a
// process of its own (this program, with --memory=<contender>), which
// reports its peak resident memory.

#include "DemoDatabase.h"
#include "RatioMain.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/routines/AppUtils.h"
#include "data/routines/FieldRoutines.h"
#include "data/views/FilterTable.h"
#include "data/views/RecordReader.h"
#include "data/views/ViewRows.h"
#include "data/tables/KestDB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kPageDowns = 50;

using Fixture = kest::bench::DemoDatabase;

Fixture& fx()
{
    static Fixture f;
    return f;
}

// The moment the open days are counted to, for ours and plain alike.
const QDateTime kNow(QDate(2024, 6, 1), QTime(12, 0));

// Opens the work-request table with a shown calculated field and the
// program's text handlers (small integers, the target).
void openLogTable(TFilterTable& t)
{
    fx();
    t.SetDatabaseName("Bench");
    t.SetTableName(tblLog);
    TField* days = AddCalcField(t, fld_Days_Open, ftInteger, 0);
    days->SetVisible(true);
    // The fields bound once, as the program's calculation binds them.
    t.OnCalcFields = [days, open = t.FieldByName(fld_OPEN_DATE), close = t.FieldByName(fld_CLOSE_DATE)](TDataSet&) {
        if (!open->IsNull()) {
            const QDateTime until = close->IsNull() ? kNow : close->AsDateTime();
            days->SetAsInteger(int(open->AsDateTime().daysTo(until)));
        }
    };
    TMyAppUtils::SetYesNoText(t);
    t.FieldByName(fld_Target)->OnGetText = [](TField& f, QString& text, bool) { text = TMyAppUtils::TargetText(f); };
    t.SetActive(true);
}

// What plain SQL selects for a column of the list: the same texts the
// calculated field and the text handlers give.
QString plainColumn(const TField& f)
{
    if (f.FieldName() == fld_Days_Open) {
        return QString("CAST(julianday(date(COALESCE(%1, '%2'))) - julianday(date(%3)) AS INTEGER)")
            .arg(fld_CLOSE_DATE, kNow.toString(Qt::ISODate), fld_OPEN_DATE);
    }
    if (f.FieldName() == fld_Target) {
        return QString("COALESCE(%1, %2)").arg(fld_Target_Date, fld_Target);
    }
    if (f.DataType() == ftSmallint) {
        return QString("CASE WHEN %1 <> 0 THEN 'Yes' ELSE 'No' END").arg(f.FieldName());
    }
    return f.FieldName();
}

// The work-request table in a shown grid of 800x600.
struct Screen {
    TFilterTable table;
    TDataSource source;
    QWidget window;
    TFilterDBGrid* grid = nullptr;

    Screen()
    {
        openLogTable(table);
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

    // Paints the screen now, into a picture: the rows shown are read here.
    void paint() { benchmark::DoNotOptimize(window.grab()); }
};

// The columns the grid shows, in its order (as plain SQL selects them),
// and the rows of one screen.
struct Layout {
    QString columns;
    QStringList labels;
    QStringList names;
    int ownerColumn = 0;
    int rowsPerPage = 0;
};

const Layout& layout()
{
    static const Layout l = [] {
        Screen s;
        s.bind();
        Layout out;
        QStringList columns;
        TRecordReader reader(s.table, s.grid->Display);
        for (TField* f : reader.VisibleFields()) {
            if (f->FieldName().compare(fld_OWNER, Qt::CaseInsensitive) == 0) {
                out.ownerColumn = int(out.names.size());
            }
            out.names << f->FieldName();
            columns << plainColumn(*f);
            out.labels << f->DisplayLabel();
        }
        out.columns = columns.join(", ");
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

// Sorts every key on Field first, as the list does, then reads the top
// screen by ID; gives the screen's IDs.
std::vector<qint64> plainSortedTopScreen(benchmark::State& state, const QString& Field)
{
    const Layout& l = layout();
    sqlite3_stmt* count = prepare(QString("SELECT COUNT(*) FROM %1").arg(tblLog));
    sqlite3_stmt* keys = prepare(QString("SELECT %1 FROM %2 ORDER BY %3 COLLATE NOCASE, %1").arg(fld_ID, tblLog, Field));
    sqlite3_stmt* row = prepare(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(l.columns, tblLog, fld_ID));
    std::vector<qint64> ids;
    for (auto _ : state) {
        countRows(count);
        ids.clear();
        while (sqlite3_step(keys) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(keys, 0));
        }
        sqlite3_reset(keys);
        for (int i = 0; i < l.rowsPerPage && i < int(ids.size()); ++i) {
            sqlite3_bind_int64(row, 1, ids[size_t(i)]);
            readScreen(row, 1);
        }
    }
    sqlite3_finalize(row);
    sqlite3_finalize(keys);
    sqlite3_finalize(count);
    ids.resize(std::min(ids.size(), size_t(l.rowsPerPage)));
    return ids;
}

void Plain_SortTopScreen(benchmark::State& state)
{
    plainSortedTopScreen(state, fld_OWNER);
}

// The strongest plain program for this screen alone: the count and one
// sorted query cut to the screen (it has no order of all keys to scroll by).
void PlainLimit_SortTopScreen(benchmark::State& state)
{
    const Layout& l = layout();
    sqlite3_stmt* count = prepare(QString("SELECT COUNT(*) FROM %1").arg(tblLog));
    sqlite3_stmt* top = prepare(QString("SELECT %1 FROM %2 ORDER BY %3 COLLATE NOCASE, %4 LIMIT %5")
                                    .arg(l.columns, tblLog, fld_OWNER, fld_ID)
                                    .arg(l.rowsPerPage));
    for (auto _ : state) {
        countRows(count);
        readScreen(top, l.rowsPerPage);
    }
    sqlite3_finalize(top);
    sqlite3_finalize(count);
}

// ---- the data work behind each step: the view's rows without widgets

struct Rows {
    TFilterTable table;
    TRowDisplay display;
    TViewRows rows{display};

    Rows()
    {
        layout();
        openLogTable(table);
    }

    // As the grid does: the screen in one read, then its rows one by one.
    void readScreen(int top)
    {
        const int end = std::min(rows.Count(), top + layout().rowsPerPage);
        rows.Fetch(top, end - top);
        for (int r = top; r < end; ++r) {
            benchmark::DoNotOptimize(rows.RowAt(r));
        }
    }
};

void Reader_BindFirstScreen(benchmark::State& state)
{
    Rows r;
    for (auto _ : state) {
        state.PauseTiming();
        r.rows.SetTable(nullptr);
        state.ResumeTiming();
        r.rows.SetTable(&r.table);
        r.readScreen(0);
    }
}

void Reader_GotoLast(benchmark::State& state)
{
    Rows r;
    r.rows.SetTable(&r.table);
    for (auto _ : state) {
        r.rows.Reload();
        r.readScreen(std::max(0, r.rows.Count() - layout().rowsPerPage));
    }
}

void Reader_PageDown50(benchmark::State& state)
{
    Rows r;
    r.rows.SetTable(&r.table);
    const int step = layout().rowsPerPage - 1;
    for (auto _ : state) {
        state.PauseTiming();
        r.rows.Reload();
        r.readScreen(0);
        state.ResumeTiming();
        for (int i = 1; i <= kPageDowns; ++i) {
            r.readScreen(i * step);
        }
    }
}

void Reader_SortTopScreen(benchmark::State& state)
{
    Rows r;
    r.rows.SetTable(&r.table);
    for (auto _ : state) {
        r.table.Sorts = {fld_OWNER};
        r.table.SetSortOrFilter(true);
        r.rows.Reload();
        r.readScreen(0);
    }
}

// ---- sort by the title (a text of its own on every request) and show the
// top screen with the view's count: the view's key list against plain
// SQLite reading every key in the same order (case folded as the view's
// collation folds the demo's ASCII titles), then the screen's rows by ID.
// Both sides' first screens must hold the same requests.

std::vector<qint64>& titleScreenIds(bool plain)
{
    static std::vector<qint64> ids[2];
    return ids[plain ? 1 : 0];
}

void checkTitleScreens(benchmark::State& state)
{
    const std::vector<qint64>& ours = titleScreenIds(false);
    const std::vector<qint64>& plain = titleScreenIds(true);
    if (!ours.empty() && !plain.empty() && ours != plain) {
        state.SkipWithError("the view's first screen by title is not plain SQLite's");
    }
}

void Reader_SortTitleTopScreen(benchmark::State& state)
{
    Rows r;
    r.rows.SetTable(&r.table);
    for (auto _ : state) {
        r.table.Sorts = {fld_Title};
        r.table.SetSortOrFilter(true);
        r.rows.Reload();
        r.readScreen(0);
        benchmark::DoNotOptimize(r.rows.Count());
    }
    std::vector<qint64>& ids = titleScreenIds(false);
    ids.clear();
    for (int i = 0; i < layout().rowsPerPage && i < int(r.table.KeyList.size()); ++i) {
        ids.push_back(r.table.KeyList.id(size_t(i)));
    }
    checkTitleScreens(state);
}

void Plain_SortTitleTopScreen(benchmark::State& state)
{
    titleScreenIds(true) = plainSortedTopScreen(state, fld_Title);
    checkTitleScreens(state);
}

// ---- a QTableView over a lazy row-cache model

// A COUNT at bind (and at every new order), rows read in chunks of 256 by
// LIMIT and OFFSET when shown, the 8 most recently used chunks kept.
class LazyRowModel : public QAbstractTableModel {
public:
    static constexpr int kChunk = 256;
    static constexpr size_t kChunks = 8;

    LazyRowModel() { setOrder(fld_ID); }
    ~LazyRowModel() override { sqlite3_finalize(read_); }

    void setOrder(const QString& orderBy)
    {
        beginResetModel();
        chunks_.clear();
        uses_.clear();
        sqlite3_finalize(read_);
        read_ = prepare(QString("SELECT %1 FROM %2 ORDER BY %3 LIMIT %4 OFFSET ?").arg(layout().columns, tblLog, orderBy).arg(kChunk));
        sqlite3_stmt* count = prepare(QString("SELECT COUNT(*) FROM %1").arg(tblLog));
        sqlite3_step(count);
        rows_ = int(sqlite3_column_int64(count, 0));
        sqlite3_finalize(count);
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(layout().labels.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid()) {
            return QVariant();
        }
        const std::vector<QStringList>& chunk = chunkOf(index.row());
        const size_t at = size_t(index.row() % kChunk);
        return at < chunk.size() ? chunk[at].value(index.column()) : QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
            return layout().labels.value(section);
        }
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    void sort(int column, Qt::SortOrder) override
    {
        setOrder(QString("%1 COLLATE NOCASE, %2").arg(layout().names.value(column), fld_ID));
    }

private:
    const std::vector<QStringList>& chunkOf(int row) const
    {
        const int c = row / kChunk;
        auto it = chunks_.find(c);
        if (it != chunks_.end()) {
            uses_.remove(c);
            uses_.push_front(c);
            return it->second;
        }
        if (chunks_.size() >= kChunks) {
            chunks_.erase(uses_.back());
            uses_.pop_back();
        }
        std::vector<QStringList> rows;
        sqlite3_bind_int64(read_, 1, qint64(c) * kChunk);
        while (sqlite3_step(read_) == SQLITE_ROW) {
            rows.push_back(readCells(read_));
        }
        sqlite3_reset(read_);
        uses_.push_front(c);
        return chunks_.emplace(c, std::move(rows)).first->second;
    }

    sqlite3_stmt* read_ = nullptr;
    int rows_ = 0;
    mutable std::unordered_map<int, std::vector<QStringList>> chunks_;
    mutable std::list<int> uses_;
};

// A table view in an 800x600 window, with the grid's font and row height.
struct ViewScreen {
    QWidget window;
    QTableView* view = nullptr;

    ViewScreen()
    {
        window.resize(800, 600);
        view = new QTableView(&window);
        view->resize(800, 600);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSize(8);
        view->setFont(f);
        view->verticalHeader()->hide();
        view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 3);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        window.show();
    }
    void paint() { benchmark::DoNotOptimize(window.grab()); }
    void pageDown()
    {
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        view->setCurrentIndex(view->model()->index(view->rowAt(0), 0));
    }
    void gotoLast()
    {
        view->scrollToBottom();
        view->setCurrentIndex(view->model()->index(view->model()->rowCount() - 1, 0));
    }
};

void Lazy_BindFirstScreen(benchmark::State& state)
{
    layout();
    ViewScreen s;
    for (auto _ : state) {
        state.PauseTiming();
        s.view->setModel(nullptr);
        auto model = std::make_unique<LazyRowModel>();
        state.ResumeTiming();
        // The model counts at bind, here inside the timing as the grid does.
        model->setOrder(fld_ID);
        s.view->setModel(model.get());
        s.paint();
        state.PauseTiming();
        s.view->setModel(nullptr);
        model.reset();
        state.ResumeTiming();
    }
}

void Lazy_GotoLast(benchmark::State& state)
{
    layout();
    ViewScreen s;
    LazyRowModel model;
    s.view->setModel(&model);
    s.paint();
    for (auto _ : state) {
        state.PauseTiming();
        model.setOrder(fld_ID);
        s.view->scrollToTop();
        state.ResumeTiming();
        s.gotoLast();
        s.paint();
    }
}

void Lazy_PageDown50(benchmark::State& state)
{
    layout();
    ViewScreen s;
    LazyRowModel model;
    s.view->setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        model.setOrder(fld_ID);
        s.view->scrollToTop();
        s.paint();
        state.ResumeTiming();
        for (int i = 0; i < kPageDowns; ++i) {
            s.pageDown();
            s.paint();
        }
    }
}

void Lazy_SortTopScreen(benchmark::State& state)
{
    const Layout& l = layout();
    ViewScreen s;
    LazyRowModel model;
    s.view->setModel(&model);
    s.paint();
    for (auto _ : state) {
        model.sort(l.ownerColumn, Qt::AscendingOrder);
        s.paint();
    }
}

// ---- a QTableView over QSqlQueryModel

QSqlDatabase& sqlDatabase()
{
    static QSqlDatabase db = [] {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        d.setDatabaseName(fx().file());
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!d.open()) {
            std::fprintf(stderr, "QSQLITE: cannot open %s\n", qPrintable(fx().file()));
            std::abort();
        }
        return d;
    }();
    return db;
}

void setSqlOrder(QSqlQueryModel& model, const QString& orderBy)
{
    model.setQuery(QSqlQuery(QString("SELECT %1 FROM %2 ORDER BY %3").arg(layout().columns, tblLog, orderBy), sqlDatabase()));
}

void fetchAll(QSqlQueryModel& model)
{
    while (model.canFetchMore()) {
        model.fetchMore();
    }
}

void SqlModel_BindFirstScreen(benchmark::State& state)
{
    layout();
    ViewScreen s;
    for (auto _ : state) {
        QSqlQueryModel model;
        setSqlOrder(model, fld_ID);
        s.view->setModel(&model);
        s.paint();
        s.view->setModel(nullptr);
    }
}

void SqlModel_GotoLast(benchmark::State& state)
{
    layout();
    ViewScreen s;
    QSqlQueryModel model;
    s.view->setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        setSqlOrder(model, fld_ID);
        s.view->scrollToTop();
        state.ResumeTiming();
        fetchAll(model);
        s.gotoLast();
        s.paint();
    }
}

void SqlModel_PageDown50(benchmark::State& state)
{
    layout();
    ViewScreen s;
    QSqlQueryModel model;
    s.view->setModel(&model);
    for (auto _ : state) {
        state.PauseTiming();
        setSqlOrder(model, fld_ID);
        s.view->scrollToTop();
        s.paint();
        state.ResumeTiming();
        for (int i = 0; i < kPageDowns; ++i) {
            s.pageDown();
            s.paint();
        }
    }
}

void SqlModel_SortTopScreen(benchmark::State& state)
{
    layout();
    ViewScreen s;
    QSqlQueryModel model;
    s.view->setModel(&model);
    for (auto _ : state) {
        setSqlOrder(model, QString("%1 COLLATE NOCASE, %2").arg(fld_OWNER, fld_ID));
        s.paint();
    }
}

BENCHMARK(Grid_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Reader_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Lazy_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlModel_BindFirstScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Reader_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(Lazy_GotoLast)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlModel_GotoLast)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(Grid_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Reader_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Lazy_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlModel_PageDown50)->Unit(benchmark::kMillisecond);
BENCHMARK(Grid_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Reader_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainLimit_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Lazy_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(SqlModel_SortTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Reader_SortTitleTopScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_SortTitleTopScreen)->Unit(benchmark::kMillisecond);

// ---- peak memory, one contender per process

double residentMB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double peakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// The four steps once, painted, by one contender; prints its memory.
int runMemoryChild(const QString& contender)
{
    const Layout& l = layout();
    const double start = residentMB();
    if (contender == "grid") {
        Screen s;
        s.bind();
        s.grid->GotoLast();
        s.paint();
        s.grid->GotoFirst();
        for (int i = 0; i < kPageDowns; ++i) {
            s.grid->PageDown();
            s.paint();
        }
        s.table.Sorts = {fld_OWNER};
        s.grid->ApplySortsAndFilters();
        s.paint();
    } else if (contender == "lazy") {
        ViewScreen s;
        LazyRowModel model;
        s.view->setModel(&model);
        s.paint();
        s.gotoLast();
        s.paint();
        s.view->scrollToTop();
        for (int i = 0; i < kPageDowns; ++i) {
            s.pageDown();
            s.paint();
        }
        model.sort(l.ownerColumn, Qt::AscendingOrder);
        s.paint();
    } else {
        ViewScreen s;
        QSqlQueryModel model;
        setSqlOrder(model, fld_ID);
        s.view->setModel(&model);
        s.paint();
        fetchAll(model);
        s.gotoLast();
        s.paint();
        s.view->scrollToTop();
        for (int i = 0; i < kPageDowns; ++i) {
            s.pageDown();
            s.paint();
        }
        setSqlOrder(model, QString("%1 COLLATE NOCASE, %2").arg(fld_OWNER, fld_ID));
        s.paint();
    }
    std::printf("%.1f %.1f\n", peakMB(), start);
    return 0;
}

void reportMemory(const char* self)
{
    qputenv("KEST_BENCH_SERVER", fx().server.toUtf8());
    std::printf("\n%-12s %14s %14s\n", "memory", "peak MB", "at start MB");
    for (const char* contender : {"grid", "lazy", "sqlmodel"}) {
        const std::string cmd = std::string(self) + " --memory=" + contender;
        double peak = 0, start = 0;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            if (std::fscanf(p, "%lf %lf", &peak, &start) != 2) {
                peak = start = 0;
            }
            pclose(p);
        }
        std::printf("%-12s %14.1f %14.1f\n", contender, peak, start);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--memory=")) {
            kest::settleTimeZone();
            QApplication app(argc, argv);
            return runMemoryChild(arg.mid(9));
        }
    }
    std::printf("work requests: %d\n", kest::bench::demoRequests());
    const int rc = kest::bench::runWithRatios<QApplication>(argc, argv, "ours", {
        {"data: BindFirstScreen", "Reader_BindFirstScreen", "Plain_BindFirstScreen"},
        {"data: GotoLast", "Reader_GotoLast", "Plain_GotoLast"},
        {"data: PageDown50", "Reader_PageDown50", "Plain_PageDown50"},
        {"data: SortTopScreen", "Reader_SortTopScreen", "Plain_SortTopScreen"},
        {"data: SortTop, LIMIT", "Reader_SortTopScreen", "PlainLimit_SortTopScreen"},
        {"data: SortTitleTop", "Reader_SortTitleTopScreen", "Plain_SortTitleTopScreen"},
        {"vs lazy: BindFirstScreen", "Grid_BindFirstScreen", "Lazy_BindFirstScreen"},
        {"vs lazy: GotoLast", "Grid_GotoLast", "Lazy_GotoLast"},
        {"vs lazy: PageDown50", "Grid_PageDown50", "Lazy_PageDown50"},
        {"vs lazy: SortTopScreen", "Grid_SortTopScreen", "Lazy_SortTopScreen"},
        {"vs sqlmodel: BindFirst", "Grid_BindFirstScreen", "SqlModel_BindFirstScreen"},
        {"vs sqlmodel: GotoLast", "Grid_GotoLast", "SqlModel_GotoLast/iterations:2"},
        {"vs sqlmodel: PageDown50", "Grid_PageDown50", "SqlModel_PageDown50"},
        {"vs sqlmodel: SortTop", "Grid_SortTopScreen", "SqlModel_SortTopScreen"},
    });
    reportMemory(argv[0]);
    return rc;
}
