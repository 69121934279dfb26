// Times printing a report of every work request of the demo database
// (KEST_BENCH_REQUESTS, 100,000 by default) the way the program prints one
// from a window's view: the view prepared as the program prepares its work
// requests (its calculated fields, the discussion marker and the overdue
// flag among them, which colour a line), its default columns, handed to the
// report window without the designer (Print), which copies the view, reads
// every record to measure the columns and prints every page to a PDF file
// (the program's printer on a system without one). The file dialog and the
// boxes ("Confirm Print", "Report Printed") are answered as a user would.
//
// Beside it, Plain_Report: plain SQLite reading the same columns, with the
// discussion note joined in and the overdue rule in SQL, keeping the texts,
// measuring the columns (each distinct text of a column once, its width
// kept, as the engine keeps it), and drawing every cell of the same pages
// with QPainter into a PDF of the same page size (header title, column
// titles, ruled lines, maroon lines for overdue or discussed requests).
//
// Each run's PDF is checked before its time counts, on both sides, through
// pdftotext: every column title on the first page, and one line for each
// request, from the first request's number to the last's. A view that shows
// other columns, or a printout without its lines, fails the run.
//
// With a PostgreSQL server (KEST_BENCH_PG or KEST_TEST_PG) the same report
// in SQL mode (Ours_ReportPg), against libpq reading the same rows and
// drawing the same pages (Plain_ReportPg). Run at several sizes to see how
// each side grows; KEST_BENCH_REPORT_PDF names a file to keep the engine's
// last printout in (to compare its text before and after a change), the
// SQL-mode one in that name with ".pg.pdf" added.

#include "DemoDatabase.h"
#include "OutputCheck.h"
#include "PgDemoDatabase.h"
#include "ProgramView.h"
#include "RatioMain.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterTable.h"
#include "data/routines/AppUtils.h"
#include "platform/db/BulkLoad.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/sys/Seams.h"
#include "platform/ui/Dialogs.h"
#include "views/reports/PrtImage.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

// The requests a report prints a line for: how many, the first and the last
// number, in the order of their numbers.
struct Requests {
    qint64 count = 0;
    qint64 first = 0;
    qint64 last = 0;
};

const Requests& requests()
{
    static const Requests r = [] {
        Requests got;
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(fx().plain,
                           QStringLiteral("SELECT COUNT(*), MIN(%1), MAX(%1) FROM %2").arg(fld_ID, tblLog).toUtf8().constData(),
                           -1, &s, nullptr);
        sqlite3_step(s);
        got = {sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2)};
        sqlite3_finalize(s);
        return got;
    }();
    return r;
}

// Checks a run's printout outside the timing.
bool checked(benchmark::State& state, const QString& Path, const QStringList& Titles)
{
    return kest::bench::checked(state, [&] {
        const Requests& r = requests();
        return kest::bench::reportPdfWrong(Path, Titles, r.count, r.first, r.last);
    });
}

// The window's view as the main window has it: its default columns shown.
struct Program : kest::bench::ProgramView {
    explicit Program(bool Sql) : ProgramView(fx(), Sql, [columns = demoColumns()](const QString& field) {
        return columns.contains(field, Qt::CaseInsensitive);
    })
    {
    }

    // The titles of the columns shown.
    QStringList titles()
    {
        QStringList shown;
        for (int i = 0; i < view.FieldCount(); ++i) {
            if (view.Fields(i)->Visible()) {
                shown << view.Fields(i)->DisplayLabel();
            }
        }
        return shown;
    }
};

// Answers the Print command's file dialog with Path and every box with
// Yes (or OK), counting the pages the "Confirm Print" box names.
struct Answers {
    explicit Answers(const QString& Path)
    {
        kest::setDialogRunner([Path](QDialog& d) {
            dynamic_cast<QFileDialog&>(d).selectFile(Path);
            return int(QDialog::Accepted);
        });
        kest::setMessageBoxHandler([this](const kest::MessageBoxRequest& r) {
            captions << r.caption;
            return r.buttons == kest::BoxButtons::Ok ? int(kest::IdOk) : int(kest::IdYes);
        });
    }
    ~Answers()
    {
        kest::setDialogRunner({});
        kest::setMessageBoxHandler({});
    }
    QStringList captions;
};

void runOurs(benchmark::State& state, bool Sql)
{
    if (Sql && !pgNotes().pg.active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    Program program(Sql);
    QTemporaryDir dir;
    const QString kept = qEnvironmentVariable("KEST_BENCH_REPORT_PDF");
    const QString path = kept.isEmpty()  ? dir.filePath(QStringLiteral("report.pdf"))
                         : Sql           ? kept + QStringLiteral(".pg.pdf")
                                         : kept;
    Answers answers(path);
    const QStringList titles = program.titles();
    if (titles.size() != demoColumns().size()) {
        kest::bench::failCheck(state, QStringLiteral("the view shows %1 columns: %2").arg(titles.size()).arg(titles.join(u',')));
        return;
    }
    for (auto _ : state) {
        answers.captions.clear();
        QFile::remove(path);
        (void)kest::views::ShowReportDesigner(program.view, QStringLiteral("Work Requests"), nullptr, true, false);
        if (!answers.captions.contains(QStringLiteral("Report Printed")) || !QFile::exists(path)) {
            static std::string why;
            why = ("the report did not print: " + answers.captions.join(u',')).toStdString();
            state.SkipWithError(why.c_str());
            return;
        }
        if (!checked(state, path, titles)) {
            return;
        }
    }
    state.counters["rows"] = program.view.RecNum();
    state.counters["bytes"] = double(QFile(path).size());
}

void Ours_Report(benchmark::State& state)
{
    runOurs(state, false);
}

void Ours_ReportPg(benchmark::State& state)
{
    runOurs(state, true);
}

// ---------------------------------------------------------------- plain side

// One request's line: its texts, and whether it prints maroon.
struct PlainRow {
    QStringList texts;
    bool marked = false;
};

// Measures the column widths over every row and draws every page of Rows
// into a PDF at Path, with the program's default report format (margins of
// .5 and .75 inches, spacing of .1, Arial 8, the title in 12 points).
void drawPlainReport(const std::vector<PlainRow>& Rows, const QStringList& Titles, const QString& Path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Path);
    printer.setPageSize(Printer().pageLayout().pageSize());
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    const int ppi = printer.resolution();
    const auto inches = [ppi](double in) { return int(in * ppi + 0.5); };
    const QRect paper = printer.pageLayout().fullRectPixels(ppi);
    // The lines are centred between the side margins of .75 inches.
    const int top = inches(.5), bottom = inches(.5), left = inches(.75);
    const int spacing = inches(.1), rowSpacing = inches(.1);
    QFont lineFont(QStringLiteral("Arial"), 8);
    QFont titleFont = lineFont;
    titleFont.setBold(true);
    QFont headFont = titleFont;
    headFont.setPointSize(12);
    const QFontMetrics lines(lineFont, &printer);
    const QFontMetrics titles(titleFont, &printer);
    const QFontMetrics head(headFont, &printer);
    const int lineHeight = lines.height() + rowSpacing;

    const qsizetype columns = Titles.size();
    std::vector<int> widths(columns);
    for (qsizetype c = 0; c < columns; ++c) {
        widths[c] = std::max(titles.horizontalAdvance(Titles.at(c)), 3 * lines.horizontalAdvance(u'X')) + spacing;
    }
    // Texts repeat down a column: each distinct one is measured once and
    // its width kept.
    std::vector<QHash<QString, int>> measured(static_cast<size_t>(columns));
    for (const PlainRow& row : Rows) {
        for (qsizetype c = 0; c < columns; ++c) {
            QHash<QString, int>& known = measured[size_t(c)];
            auto width = known.constFind(row.texts.at(c));
            if (width == known.constEnd()) {
                width = known.insert(row.texts.at(c), lines.horizontalAdvance(row.texts.at(c)));
            }
            widths[c] = std::max(widths[c], width.value() + spacing);
        }
    }
    const int headHeight = head.height();
    const int perPage = std::max(1, (paper.height() - top - headHeight - 2 * lineHeight - bottom) / lineHeight);
    int boxRight = left + spacing / 2;
    for (int w : widths) {
        boxRight += w;
    }
    const int shift = (paper.width() - (boxRight - left + 1)) / 2 - left;
    const int boxLeft = left + shift;
    boxRight += shift;

    QPainter p(&printer);
    const size_t pages = (Rows.size() + perPage - 1) / perPage;
    for (size_t page = 0; page < pages; ++page) {
        if (page > 0) {
            printer.newPage();
        }
        p.setPen(Qt::black);
        p.setFont(headFont);
        p.drawText(QRect(0, top, paper.width(), headHeight), Qt::AlignHCenter, QStringLiteral("Work Requests"));
        const int boxTop = top + headHeight;
        int y = boxTop + rowSpacing;
        p.drawLine(boxLeft, boxTop, boxRight, boxTop);
        p.setFont(titleFont);
        int x = boxLeft + spacing / 2;
        for (qsizetype c = 0; c < columns; ++c) {
            p.drawText(x, y + titles.ascent(), Titles.at(c));
            x += widths[c];
        }
        y += lineHeight;
        p.drawLine(boxLeft, y, boxRight, y);
        y += rowSpacing;
        p.setFont(lineFont);
        int boxBottom = y;
        const size_t end = std::min(Rows.size(), (page + 1) * perPage);
        for (size_t r = page * perPage; r < end; ++r) {
            p.setPen(Rows[r].marked ? QColor(128, 0, 0) : QColor(Qt::black));
            x = boxLeft + spacing / 2;
            for (qsizetype c = 0; c < columns; ++c) {
                p.drawText(x, y + lines.ascent(), Rows[r].texts.at(c));
                x += widths[c];
            }
            p.setPen(Qt::black);
            y += lineHeight;
            boxBottom = y - rowSpacing / 2;
            p.drawLine(boxLeft, boxBottom, boxRight, boxBottom);
        }
        p.drawLine(boxLeft, boxTop, boxLeft, boxBottom);
        p.drawLine(boxRight, boxTop, boxRight, boxBottom);
        x = boxLeft + spacing / 2;
        for (qsizetype c = 0; c + 1 < columns; ++c) {
            x += widths[c];
            p.drawLine(x - spacing / 2, boxTop, x - spacing / 2, boxBottom);
        }
    }
    p.end();
}

// The columns' texts as a report shows them: dates and times as the program shows them.
QString plainText(const char* text, int length, bool date)
{
    QString s = QString::fromUtf8(text, length);
    if (date && !s.isEmpty()) {
        const QDateTime d = QDateTime::fromString(s.left(19), Qt::ISODate);
        return d.isValid() ? QLocale::c().toString(d, QStringLiteral("M/d/yyyy h:mm:ss AP")) : s;
    }
    return s;
}

// The plain statement: the columns, and whether the line is marked: the
// request has its discussion note, or is open and due (its next action, or
// else its target date) by today.
QString plainSql(const QString& Today, bool Postgres)
{
    QStringList columns;
    for (const QString& c : demoColumns()) {
        columns << QStringLiteral("l.") + c;
    }
    const QString textOf = Postgres ? QStringLiteral("CAST(%1 AS text)") : QStringLiteral("%1");
    const QString due = QStringLiteral("COALESCE(%1, %2)")
                            .arg(textOf.arg(QStringLiteral("l.") + fld_Nxt_Action), textOf.arg(QStringLiteral("l.") + fld_Target_Date));
    return QStringLiteral("SELECT %1, (n.%2 IS NOT NULL OR (l.%3 IS NULL AND %4 <= '%5')) FROM %6 l LEFT JOIN %7 n "
                          "ON n.%8 = l.%8 AND n.%2 = l.%9 AND l.%9 < 0 ORDER BY l.%8")
        .arg(columns.join(u','), fld_COMMENT_ID, fld_CLOSE_DATE, due, Today, tblLog, tblLogCmt, fld_ID,
             fld_Discuss_Cmt);
}

void Plain_Report(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.pdf"));
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    const QByteArray sql = plainSql(today, false).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(fx().plain, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
        state.SkipWithError(sqlite3_errmsg(fx().plain));
        return;
    }
    const QStringList titles = demoColumns();
    const int dateColumn = int(titles.indexOf(fld_OPEN_DATE));
    size_t rows = 0;
    for (auto _ : state) {
        std::vector<PlainRow> lines;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            PlainRow row;
            for (int c = 0; c < titles.size(); ++c) {
                row.texts << plainText(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                                       sqlite3_column_bytes(stmt, c), c == dateColumn);
            }
            row.marked = sqlite3_column_int(stmt, int(titles.size())) != 0;
            lines.push_back(std::move(row));
        }
        sqlite3_reset(stmt);
        drawPlainReport(lines, titles, path);
        rows = lines.size();
        if (!checked(state, path, titles)) {
            break;
        }
    }
    sqlite3_finalize(stmt);
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(QFile(path).size());
}

void Plain_ReportPg(benchmark::State& state)
{
    if (!pgNotes().pg.active()) {
        state.SkipWithError("no PostgreSQL server named");
        return;
    }
    PGconn* c = pgNotes().pg.plain;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.pdf"));
    const QString today = QDate::currentDate().toString(Qt::ISODate) + QStringLiteral(" 00:00:00");
    PQclear(PQprepare(c, "report", plainSql(today, true).toUtf8().constData(), 0, nullptr));
    const QStringList titles = demoColumns();
    const int dateColumn = int(titles.indexOf(fld_OPEN_DATE));
    size_t rows = 0;
    for (auto _ : state) {
        PGresult* r = PQexecPrepared(c, "report", 0, nullptr, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            state.SkipWithError(PQerrorMessage(c));
            PQclear(r);
            return;
        }
        std::vector<PlainRow> lines;
        lines.reserve(PQntuples(r));
        for (int i = 0; i < PQntuples(r); ++i) {
            PlainRow row;
            for (int col = 0; col < titles.size(); ++col) {
                row.texts << plainText(PQgetvalue(r, i, col), PQgetlength(r, i, col), col == dateColumn);
            }
            row.marked = PQgetvalue(r, i, int(titles.size()))[0] == 't';
            lines.push_back(std::move(row));
        }
        PQclear(r);
        drawPlainReport(lines, titles, path);
        rows = lines.size();
        if (!checked(state, path, titles)) {
            return;
        }
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(QFile(path).size());
}

BENCHMARK(Ours_Report)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_Report)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_ReportPg)->Unit(benchmark::kMillisecond);
BENCHMARK(Plain_ReportPg)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return kest::bench::runWithRatios<QApplication>(argc, argv, "engine",
                                                    {{"Print report, SQLite", "Ours_Report", "Plain_Report"},
                                                     {"Print report, SQL mode", "Ours_ReportPg", "Plain_ReportPg"}});
}
