// The report window on a client's server directory: paging through the
// preview, printing to PDF, the notices when nothing can be drawn, the
// report file written and opened again, and closing with unsaved changes.

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "data/gui/PrinterSetup.h"
#include "data/settings/Globals.h"
#include "data/settings/StartupGlobals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "data/views/FilterNavigation.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ViewClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "views/reports/PrtImage.h"
#include "views/reports/ReportPainter.h"
#include "views/lists/CrossTabForm.h"
#include "controls/edits/QuorListBox.h"
#include "views/lists/DataPropForm.h"
#include "views/lists/ViewFileKind.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QPointer>
#include <QPrinter>

#include <memory>
#include <QProgressBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QScopeGuard>
#include <QSet>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// Returns standard output alone. A program that is missing or does not start gives an empty text,
// which then fails the caller's comparison instead of stopping the test here.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kest::test::kPatientMs);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Pixels of the page in the maroon of a discussed or overdue line.
int maroonPixels(const QImage& page)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor colour = page.pixelColor(x, y);
            // Dark red such as (128, 0, 0) counts. Black fails on red, white fails on green and
            // blue, and so do the pale edges of smoothed letters.
            count += colour.red() > 90 && colour.green() < 70 && colour.blue() < 70 ? 1 : 0;
        }
    }
    return count;
}

// Without a match the captured text is empty and the count is 0, so a missing or broken PDF never
// looks like one with pages.
int pdfPages(const QString& pdf)
{
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString pdfPageText(const QString& pdf, int page)
{
    // The same number as first and last page limits the text to that page, and the final "-" sends
    // it to standard output. The layout option keeps a record's cells on one line, which idsOnPage
    // relies on.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// The IDs that begin the record lines of a page's text.
QSet<int> idsOnPage(const QString& text)
{
    QSet<int> ids;
    // A number counts when blanks and a letter follow it, as an ID is followed by its title. A
    // footer such as "Page 1 of 3" begins with a letter and is passed over.
    const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+[A-Za-z]"));
    for (const QString& l : text.split(u'\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch()) {
            ids.insert(m.captured(1).toInt());
        }
    }
    return ids;
}

// Both ends are included: range(21, 25) holds five IDs.
QSet<int> range(int first, int last)
{
    QSet<int> ids;
    for (int i = first; i <= last; ++i) {
        ids.insert(i);
    }
    return ids;
}

// A printer writing a PDF file at Path.
std::unique_ptr<QPrinter> pdfPrinter(const QString& path)
{
    // Setting up the printer does not yet create the file. The tests of refused printouts rely on
    // this when they check that no file exists.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    return printer;
}

class ReportWindow : public ViewClientFixture {
protected:
    // The 25 requests are the base of the page sums in these tests: 3 pages at 10 lines, 5 at 5
    // and 13 at 2.
    explicit ReportWindow(ServerKind kind = ServerKind::Shared) : ViewClientFixture(25, kind) {}
    void SetUp() override
    {
        SKIP_WITHOUT_SERVER(client_);
        ViewClientFixture::SetUp();
        // Sorting and filters are set before the view is opened, so its first read is already in
        // ID order.
        view_.Sorts = {fld_ID};
        view_.Filters.BindDataSet(&view_);
        view_.SetSortOrFilter(true);
        view_.SetActive(true);
        // ID and title only: the page's digits are then the IDs and the tokens.
        for (int f = 0; f < view_.FieldCount(); ++f) {
            TField* field = view_.Fields(f);
            field->SetVisible(field->FieldName() == fld_ID || field->FieldName() == fld_Title);
        }
        // Stops here if the fixture's data differs, before the page counts fail for a less obvious
        // reason.
        ASSERT_EQ(view_.RecNum(), 25);
    }
    void TearDown() override
    {
        for (QPointer<TPrtImage>& w : windows_) {
            // The guarded pointer is null for a window that a test closed and that has been
            // deleted.
            if (w) {
                // A window with a changed view would ask about saving, so the mark is cleared
                // first. The windows go before the base class takes down the client they work on.
                w->View().SetViewChanged(false);
                delete w.data();
            }
        }
        ViewClientFixture::TearDown();
    }
    TPrtImage* open()
    {
        // The third argument is a button to let up, here none. The last one asks for a window;
        // with false the report is printed without one.
        TPrtImage* w = kest::views::ShowReportDesigner(view_, QStringLiteral("Requests by ID"), nullptr, true, true);
        // Recorded before the caller checks it, so that a window is also deleted when a later
        // assertion ends the test.
        windows_.append(w);
        return w;
    }
    // A report of the view's crosstab, shown in the crosstab window it
    // returns; null (and a failure) when the crosstab did not build.
    TPrtImage* openCrosstabReport(QPointer<TCrossTabForm>& crosstab)
    {
        // The crosstab window is handed back through the parameter and is not in windows_, so the
        // calling test has to delete it.
        crosstab = CreateCrosstabWindow();
        crosstab->ShowCrosstab(view_, nullptr);
        if (!crosstab->Crosstab.Active()) {
            ADD_FAILURE() << crosstab->Crosstab.BuildError.toStdString();
            return nullptr;
        }
        // The report is opened over the crosstab's own table, so its records are the crosstab's
        // rows and not the 25 requests.
        TPrtImage* w = kest::views::ShowReportDesigner(crosstab->Crosstab, QStringLiteral("Owners"), nullptr, true, true);
        windows_.append(w);
        return w;
    }
    // Row spacing that gives exactly Lines record lines a page.
    static void linesAPage(TPrtImage& w, int Lines)
    {
        // Wider rows mean fewer lines, so the spacing grows from 0.05 inch in steps of 0.005, up
        // to 3.045, until the count is no longer above the target. Small steps keep it from
        // jumping past the number wanted.
        for (int step = 0; step < 600; ++step) {
            w.Settings.RowSpacing = QString::number(0.05 + step * 0.005);
            w.Refresh();
            if (w.Logic.LinesPerPage() <= Lines) {
                break;
            }
        }
        // Fails when the count began below the target or skipped it. The assertion leaves this
        // helper alone; the calling test goes on.
        ASSERT_EQ(w.Logic.LinesPerPage(), Lines);
    }
    // Guarded pointers, because a window may be gone before TearDown comes to it.
    QList<QPointer<TPrtImage>> windows_;
};

TEST_F(ReportWindow, PagesGoLastThenPriorAndOrientationReturnsToPageOne)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_FALSE(w->PageImage().isNull());
    // 25 records at 10 lines give three pages, the last with five.
    linesAPage(*w, 10);
    EXPECT_EQ(w->Logic.PageCount(), 3);
    EXPECT_EQ(w->Logic.PageNumber(), 1);
    EXPECT_FALSE(w->btnFirst->isEnabled());
    EXPECT_FALSE(w->BtnPrior->isEnabled());
    EXPECT_TRUE(w->BtnNext->isEnabled());

    // From the last page Prior has to land on page 2, which begins at record 10 counted from 0.
    w->LastPage();
    EXPECT_EQ(w->Logic.PageNumber(), 3);
    EXPECT_EQ(w->Logic.PageStartRecord(3), 20);
    EXPECT_FALSE(w->BtnNext->isEnabled());
    EXPECT_FALSE(w->BtnLast->isEnabled());
    EXPECT_EQ(w->PageInfo->text(), QStringLiteral(" Page: 3 of 3"));
    w->PriorPage();
    EXPECT_EQ(w->Logic.PageNumber(), 2);
    EXPECT_EQ(w->Logic.PageStartRecord(2), 10);

    // Zoom and justification keep the page; orientation starts again.
    w->SetFitMode(true);
    w->SetCenter(false);
    EXPECT_EQ(w->Logic.PageNumber(), 2);
    w->SetPortrait(false);
    EXPECT_EQ(w->Logic.PageNumber(), 1);
    // A landscape page is wider than it is high, so this shows that the preview was drawn again
    // and not just the page number reset.
    EXPECT_GT(w->PageImage().width(), w->PageImage().height());
}

TEST_F(ReportWindow, PrintsEveryPageToPdfWithItsRecordsAndTokens)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    linesAPage(*w, 10);
    // Set after the line count was fixed and without a Refresh: the printout takes the settings as
    // they are now and must still hold 10 records a page.
    w->Settings.HeadFoot.Footer.Blocks[1].Lines = {QStringLiteral("Page <$page#> of <$#ofpages>")};
    w->Settings.HeadFoot.Header.Blocks[0].Lines = {QStringLiteral("<$username>")};
    // Gives the user name token a known value to look for on the pages.
    programState().LoginInfo.FullName = QStringLiteral("Ann Lee");
    const QString pdf = file(QStringLiteral("report.pdf"));
    const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(pdf);
    QPrinter& printer = *pdfOut;
    ScriptedBoxes boxes;
    // Answers the closing message. The script is in place before printing, because the box comes
    // up inside PrintReport.
    boxes.answer(IdOk);
    ASSERT_TRUE(w->PrintReport(printer));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Report Printed"));

    ASSERT_EQ(pdfPages(pdf), 3);
    // What three pages of 10, 10 and 5 records hold. Comparing whole sets finds a record that is
    // missing as well as one that slipped to a neighbouring page.
    const QSet<int> expected[] = {range(1, 10), range(11, 20), range(21, 25)};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfPageText(pdf, page);
        EXPECT_EQ(idsOnPage(text), expected[page - 1]) << text.toStdString();
        // pdftotext closes up the blanks round each value.
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page\\s+%1\\s+of\\s+3").arg(page))));
        EXPECT_TRUE(text.contains(QStringLiteral("Ann Lee")));
        EXPECT_TRUE(text.contains(QStringLiteral("Requests by ID")));
    }
}

// A view as a window first shows it, without sorts or conditions: the
// printout walks the table itself, on the shared directory and in SQL mode
// alike, each page going on from the page before.
class ReportWindowOnEachServer : public ReportWindow, public ::testing::WithParamInterface<ServerKind> {
protected:
    // The parameter can already be read in the constructor, where the base class needs the server
    // kind to build its client.
    ReportWindowOnEachServer() : ReportWindow(GetParam()) {}
};

TEST_P(ReportWindowOnEachServer, AnUnsortedViewPrintsEveryRecordOnce)
{
    // Undoes the sorted set-up of the base fixture. The view is closed while its sorts and its way
    // of reading are changed, and then opened anew.
    view_.Close();
    view_.Sorts.clear();
    view_.SetSortOrFilter(false);
    // Lets the view read by query when the program runs in SQL mode and from the table otherwise.
    view_.SetUseQuery(programState().SQLMode);
    view_.SetActive(true);
    // The test means something only for a view without sort or filter, so this is checked before
    // anything is printed.
    ASSERT_FALSE(view_.SortOrFilter());
    ASSERT_EQ(view_.RecNum(), 25);
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    linesAPage(*w, 10);
    const QString pdf = file(QStringLiteral("unsorted.pdf"));
    const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(pdf);
    QPrinter& printer = *pdfOut;
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    ASSERT_TRUE(w->PrintReport(printer));
    ASSERT_EQ(pdfPages(pdf), 3);
    // The sets do not overlap: a page that began again at the first record, or skipped some on the
    // way, would differ.
    const QSet<int> expected[] = {range(1, 10), range(11, 20), range(21, 25)};
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const QString text = pdfPageText(pdf, page);
        EXPECT_EQ(idsOnPage(text), expected[page - 1]) << text.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, ReportWindowOnEachServer, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

TEST_F(ReportWindow, LongPrintoutsAskAndNoPrintsNothing)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    // Two lines a page give 12 full pages and one with a single record, 13 in all, which is above
    // the ten that print unasked.
    linesAPage(*w, 2);
    EXPECT_EQ(w->Logic.PageCount(), 13);
    const QString pdf = file(QStringLiteral("long.pdf"));
    const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(pdf);
    QPrinter& printer = *pdfOut;
    ScriptedBoxes boxes;
    boxes.answer(IdNo);
    EXPECT_FALSE(w->PrintReport(printer));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Confirm Print"));
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("This report requires 13 Pages.\rPrint report?"));
    // The question comes before the printer is started, so a refusal leaves no empty file behind.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ReportWindow, SaysWhyInsteadOfDrawingNothing)
{
    // No record line fits: the preview says so and shows no page.
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    // A top margin this deep leaves no height for even one line on the page.
    w->Settings.TopMargin = QStringLiteral("10.9");
    w->Refresh();
    // Less than zero is allowed too, since the room left can be negative.
    EXPECT_LE(w->Logic.LinesPerPage(), 0);
    EXPECT_TRUE(w->PageImage().isNull());
    EXPECT_FALSE(w->PreviewNotice().isEmpty());
    EXPECT_EQ(w->PrintImage->text(), w->PreviewNotice());
    EXPECT_FALSE(w->BtnNext->isEnabled());
    {
        // The printer and its scripted box end with this block, so the answers for the empty view
        // below start afresh.
        const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(file(QStringLiteral("none.pdf")));
        QPrinter& printer = *pdfOut;
        ScriptedBoxes boxes;
        boxes.answer(IdOk);
        EXPECT_FALSE(w->PrintReport(printer));
        ASSERT_EQ(boxes.shown().size(), 1);
        // The printout gives the reason in a box, where the preview shows its notice in place of
        // the page.
        EXPECT_EQ(boxes.shown().at(0).text, TReportLogic::NoRoomText());
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("none.pdf"))));
    }

    // An empty view: the notice (once) naming the filters, and no page.
    view_.Close();
    view_.Filters.AddValue(fld_Title, QStringLiteral("no such title at all"));
    view_.SetSortOrFilter(true);
    view_.SetActive(true);
    ASSERT_EQ(view_.RecNum(), 0);
    // Ready before the window opens, because the empty notice already appears during open().
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    TPrtImage* empty = open();
    ASSERT_NE(empty, nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Empty Report"));
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("The filters applied result in an empty report."));
    EXPECT_TRUE(empty->PageImage().isNull());
    EXPECT_EQ(empty->PreviewNotice(), boxes.shown().at(0).text);
    // Neither turning the page nor drawing again may repeat the box; the preview's own text goes
    // on giving the reason.
    empty->NextPage();
    empty->Refresh();
    EXPECT_EQ(boxes.shown().size(), 1) << "the notice shows once until the filters change";
}

TEST_F(ReportWindow, ReportFilesOpenAgainAndExportsNeverBecomeTheName)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    w->Settings.LeftMargin = QStringLiteral("1.25");
    w->Settings.ColLines = false;
    w->Settings.HeadFoot.Footer.Blocks[2].Lines = {QStringLiteral("<$file>")};

    // Save As CSV: the export is written, the report stays untitled.
    {
        ScriptedDialogs dialogs;
        const QString csv = file(QStringLiteral("rows.csv"));
        // Stands in for the user. Filter 2 is the CSV export, and the value returned is what the
        // dialog's caller sees as its result.
        dialogs.then([csv](QDialog& d) {
            auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
            dialog.SetFilterIndex(2);
            dialog.selectFile(csv);
            return int(QDialog::Accepted);
        });
        // True asks for the dialog as Save As does. The export succeeds, yet the name stays empty
        // because no report file was written.
        EXPECT_TRUE(w->SaveClick(true));
        EXPECT_TRUE(QFile::exists(csv));
        EXPECT_TRUE(w->Logic.CurrentFile.isEmpty());
    }

    const QString qkr = file(QStringLiteral("weekly.qkr"));
    // Writes straight to the path without a dialog, and a success makes that path the report's
    // name.
    ASSERT_TRUE(w->WriteReportFile(qkr));
    EXPECT_EQ(w->Logic.CurrentFile, qkr);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("weekly"))) << w->windowTitle().toStdString();
    // No temporary file may be left beside the finished one.
    EXPECT_FALSE(QDir(client_.folder()).entryList(QDir::Files).join(u' ').contains(QStringLiteral(".tmp")));

    // Through the client's open-file routine, as the Open commands reach it.
    auto* again = qobject_cast<TPrtImage*>(kest::views::OpenViewFileNamed(qkr));
    // Appended even if null, which TearDown skips. The cast gives null when the file opened as
    // another kind of window.
    windows_.append(again);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Logic.CurrentFile, qkr);
    EXPECT_EQ(again->View().RecNum(), 25);
    EXPECT_EQ(again->View().Sorts, view_.Sorts);
    EXPECT_EQ(again->Settings.InchTexts(), w->Settings.InchTexts());
    EXPECT_FALSE(again->Settings.ColLines);
    // The title given at opening is stored as a line of the middle header block, so it comes back
    // from the file.
    EXPECT_EQ(again->Settings.HeadFoot.Header.Blocks[1].Lines, QStringList{QStringLiteral("Requests by ID")});
    // The token gives the file name without its folder and puts a blank on either side.
    EXPECT_EQ(again->Settings.HeadFoot.ExpandTokens(QStringLiteral("<$file>")), QStringLiteral(" weekly.qkr "));
    EXPECT_FALSE(again->PageImage().isNull());

    // A file that is not a report: refused, no window.
    const QString bad = file(QStringLiteral("bad.qkr"));
    QFile out(bad);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // A well-formed section that names a table which does not exist, so the file can be read but
    // no view can be opened from it.
    out.write("[Table]\r\nTableName=NoSuchTable\r\n");
    // Closed so that the text has left the buffer before the file is opened as a report.
    out.close();
    ScriptedBoxes boxes;
    // A default answer, since the number of boxes on this path is not fixed; the check looks at
    // the last one.
    boxes.setDefaultAnswer(IdOk);
    EXPECT_EQ(kest::views::OpenReportFileWindow(bad), nullptr);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("Cannot Open File"));
}

TEST_F(ReportWindow, AFailedOrCancelledSaveOnCloseKeepsTheWindow)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    const QString qkr = file(QStringLiteral("kept.qkr"));
    // With a file name in place, the save on closing goes straight to this file and no file dialog
    // comes between.
    ASSERT_TRUE(w->WriteReportFile(qkr));
    QFile saved(qkr);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The bytes of the good file, to compare after the failed save.
    const QByteArray before = saved.readAll();
    saved.close();

    // Marks the view as changed without sorting anything, which is enough to make closing ask.
    w->View().SortChanged = true;
    ASSERT_TRUE(w->View().GetViewChanged());
    {
        // Yes, but the write fails: the window stays, the old file is whole.
        ScriptedBoxes boxes;
        // Yes goes to the question about saving, OK to the error message that follows the failed
        // write.
        boxes.answer(IdYes).answer(IdOk);
        // Holds until the end of the block. A report file is longer than 64 bytes, so the write
        // breaks off before it is complete.
        FileSizeLimit limit(64);
        EXPECT_FALSE(w->close());
        ASSERT_EQ(boxes.shown().size(), 2);
        EXPECT_EQ(boxes.shown().at(1).caption, QStringLiteral("Cannot Save Report"));
    }
    EXPECT_TRUE(w->isVisible());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The old file may be replaced only once the new one is complete; writing over it directly
    // would leave it cut short here.
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    // The changes still count as unsaved, so the next attempt to close asks again.
    EXPECT_TRUE(w->View().GetViewChanged());
    {
        ScriptedBoxes boxes;
        boxes.answer(IdCancel);
        EXPECT_FALSE(w->close());
    }
    EXPECT_TRUE(w->isVisible());
    {
        ScriptedBoxes boxes;
        // No closes the window without saving, even though the view is still changed.
        boxes.answer(IdNo);
        EXPECT_TRUE(w->close());
    }
}

TEST_F(ReportWindow, CellTextsFollowThePrecision)
{
    TField* effort = view_.FieldByName(fld_Est_Effort);
    ASSERT_EQ(effort->DataType(), ftFloat);
    view_.First();
    // The record is put in edit mode so that values can be set in the field, and the Cancel below
    // drops them, leaving the data as it was.
    view_.Edit();
    struct Case {
        int precision;
        double value;
        const char* text;
    };
    // At 1, 2 and 4 the precision is the number of decimals, so 12.5 becomes "12.50" and 3.14159
    // rounds to "3.1416". At 15 the number is shown as it is, and 5 gives "3.1". Zero leaves the
    // cell empty in both rows that try it.
    const Case cases[] = {
        {15, 12.5, "12.5"}, {2, 12.5, "12.50"}, {4, 3.14159, "3.1416"}, {5, 3.14159, "3.1"},
        {2, 0.0, ""},       {15, 0.0, ""},      {1, 7, "7.0"},
    };
    for (const Case& c : cases) {
        effort->SetPrecision(c.precision);
        effort->SetAsFloat(c.value);
        EXPECT_EQ(TReportPainter::CellText(*effort), QLatin1String(c.text)) << c.precision << " " << c.value;
    }
    view_.Cancel();
    // A field that is not a number is shown with its own display text.
    EXPECT_EQ(TReportPainter::CellText(*view_.FieldByName(fld_Title)), view_.FieldByName(fld_Title)->DisplayText());
}

TEST_F(ReportWindow, ColumnsStartAtTheMarginCentreOrAreLeftOutAndTheWindowFitsThemAll)
{
    TReportSettings settings;
    TReportPainter painter(view_, settings);
    // Only the resolution of this tiny image matters: 3780 dots per metre is about 96 to the inch,
    // so a page of 816 by 1056 is 8.5 by 11 inches.
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(3780);
    device.setDotsPerMeterY(3780);
    TPageMetrics metrics;
    metrics.PageWidth = 816;
    metrics.PageHeight = 1056;
    // The order matters: the metrics hold the fonts and spacings the columns are measured with,
    // and the layout places the widths measured.
    CalcPageMetrics(settings, metrics, &device);
    painter.MeasureColumns(metrics, &device);

    settings.CenterReport = false;
    // The result is the number of columns left out, so 0 means that both fit.
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 0);
    ASSERT_EQ(painter.ColumnField.size(), 2);
    EXPECT_EQ(painter.BoxLeft, metrics.LeftMargin);
    // Text begins half a column space inside the box, which keeps it off the frame line.
    EXPECT_EQ(painter.ColumnX.at(0), metrics.LeftMargin + metrics.HalfColSpacing);

    settings.CenterReport = true;
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 0);
    // BoxRight is the last pixel inside the box, hence the added 1.
    const int width = painter.BoxRight - painter.BoxLeft + 1;
    EXPECT_EQ(painter.BoxLeft, (metrics.PageWidth - width) / 2) << "centred on the page, not between the margins";

    // A page too narrow for the title column: it is left out and counted;
    // narrower still, no column at all.
    const int idEnd = painter.ColumnX.at(1) - painter.ColumnX.at(0);
    // Room for the ID column and 20 pixels more, which is too little for the title column. The
    // result becomes 1 and the ID column stays.
    metrics.PageWidth = metrics.LeftMargin + metrics.HalfColSpacing + idEnd + 20 + metrics.RightMargin;
    settings.CenterReport = false;
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 1);
    EXPECT_EQ(painter.ColumnField.size(), 1);
    // Five pixels between the margins hold neither column, so both are counted and the list is
    // empty.
    metrics.PageWidth = metrics.LeftMargin + metrics.RightMargin + 5;
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 2);
    EXPECT_TRUE(painter.ColumnField.isEmpty());

    // What the painter needs for them all, the window gives it: the page
    // is drawn smaller, with every column, and nothing is cut or told.
    metrics.PageWidth = painter.WidthNeeded(metrics, &device);
    // Proves that the width asked for is enough, and the next step that it is the least: one pixel
    // less costs a column.
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 0);
    metrics.PageWidth -= 1;
    EXPECT_EQ(painter.LayoutColumns(metrics, &device), 1);
    ScriptedBoxes boxes;
    // Answers whatever comes up. The captions are compared afterwards, so an unexpected notice
    // shows as a difference.
    boxes.setDefaultAnswer(IdOk);
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    // Margins of 3.6 inches on both sides take up 7.2 inches and leave a narrow strip for two
    // columns.
    w->Settings.LeftMargin = QStringLiteral("3.6");
    w->Settings.RightMargin = QStringLiteral("3.6");
    w->Refresh();
    w->NextPage();
    EXPECT_EQ(w->Painter()->ColumnField.size(), 2);
    const QString pdf = file(QStringLiteral("narrow.pdf"));
    const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(pdf);
    ASSERT_TRUE(w->PrintReport(*pdfOut));
    QStringList captions;
    for (const MessageBoxRequest& box : boxes.shown()) {
        captions << box.caption;
    }
    // The closing message is the single box, so no notice about columns left out came before it.
    EXPECT_EQ(captions, QStringList{QStringLiteral("Report Printed")});
    const QString text = pdfPageText(pdf, 1);
    // The title column's heading on paper shows that the printout, like the preview, was made
    // smaller and lost no column.
    EXPECT_TRUE(text.contains(view_.FieldByName(fld_Title)->DisplayLabel())) << text.toStdString();
}

TEST_F(ReportWindow, CrosstabReportsSaveAndOpenAsCrosstabs)
{
    QPointer<TCrossTabForm> crosstab;
    TPrtImage* w = openCrosstabReport(crosstab);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->IsCrosstab());
    // The report's rows are compared with the crosstab window's, since their number comes from the
    // data and is not fixed here.
    EXPECT_EQ(w->View().RecNum(), crosstab->Crosstab.RecNum());
    EXPECT_FALSE(w->PageImage().isNull());

    const QString qkr = file(QStringLiteral("owners.qkr"));
    ASSERT_TRUE(w->WriteReportFile(qkr));
    QFile saved(qkr);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    TIniMemo memo;
    // The file is read as plain settings text, to check the crosstab mark and the title apart from
    // the program's own way of opening it.
    memo.SetText(QString::fromUtf8(saved.readAll()));
    EXPECT_TRUE(IsCrosstabFile(memo));
    EXPECT_EQ(memo.ReadString(QStringLiteral("Report"), QStringLiteral("Header.Section.1.Line0")), QStringLiteral("Owners"));

    auto* again = qobject_cast<TPrtImage*>(kest::views::OpenReportFileWindow(qkr));
    windows_.append(again);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->IsCrosstab());
    // Opening the file builds the crosstab again from what was saved, and it must come to as many
    // rows as the first.
    EXPECT_EQ(again->View().RecNum(), crosstab->Crosstab.RecNum());
    EXPECT_FALSE(again->PageImage().isNull());
    // The mark is cleared so that the crosstab window goes without a question about saving. It is
    // deleted before the two reports, which stay until TearDown.
    crosstab->View().SetViewChanged(false);
    delete crosstab.data();
}

TEST_F(ReportWindow, MeasuringTheColumnsShowsTheReadingBarAndHidesItAfter)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    struct Seen {
        bool inProgress;
        QString text;
        int maximum;
        int position;
    };
    QList<Seen> seen;
    // The window's own handler is kept: the wrapper calls it, and it is put back at the end.
    TFilterTable::NotifyEvent change = w->View().OnPercentChange;
    ASSERT_TRUE(change);
    w->View().OnPercentChange = [&](TFilterTable& table) {
        // The original runs first, so the state noted is that after the bar has moved for this
        // record.
        change(table);
        QProgressBar* bar = w->StatusPanel->ProgressBar();
        // A missing bar is noted as -1, which the check for 25 then reports instead of a crash.
        seen.append({w->StatusPanel->InProgress(), w->StatusPanel->LastText(), bar ? bar->maximum() : -1,
                     w->Progress().Position()});
    };
    w->Refresh();
    // One call for each record, with the position running from 1 to 25.
    ASSERT_EQ(seen.size(), 25);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.inProgress);
        EXPECT_EQ(s.text, QStringLiteral("Reading..."));
        EXPECT_EQ(s.maximum, 25);
    }
    EXPECT_EQ(seen.first().position, 1);
    EXPECT_EQ(seen.last().position, 25);
    EXPECT_FALSE(w->StatusPanel->InProgress());
    EXPECT_FALSE(w->Progress().Shown());
    EXPECT_FALSE(w->PageImage().isNull());

    // Another zoom re-measures the widest texts kept: no records are read.
    seen.clear();
    // The zoom changes the fonts and so the widths, but the kept texts are enough to work them
    // out. A call here would mean that the records were walked again.
    w->SetFitMode(true);
    EXPECT_TRUE(seen.isEmpty());

    // A read that fails half-way takes the bar away with it.
    w->View().OnPercentChange = [&](TFilterTable& table) {
        change(table);
        // Breaks off at the tenth of 25 records, while the bar is showing. The error must reach
        // the caller, and the bar must be cleared on its way out.
        if (table.ProgressCount == 10) {
            throw EDatabaseError(QStringLiteral("The disk went away."));
        }
    };
    EXPECT_THROW(w->Refresh(), EDatabaseError);
    EXPECT_FALSE(w->StatusPanel->InProgress());
    EXPECT_FALSE(w->Progress().Shown());
    // The wrapper refers to local variables of this test, while the window lives until TearDown,
    // so it must not stay in place.
    w->View().OnPercentChange = change;
}

TEST_F(ReportWindow, RefreshingACrosstabReportReadsItsSourceAgain)
{
    QPointer<TCrossTabForm> crosstab;
    TPrtImage* w = openCrosstabReport(crosstab);
    ASSERT_NE(w, nullptr);
    const int rows = w->View().RecNum();
    // Which view each read went over, and the bar's end when it stopped.
    QStringList reads;
    TFilterTable::NotifyEvent stop = w->View().OnPercentStop;
    // The position is noted before the original handler runs, since that one ends the progress
    // display.
    w->View().OnPercentStop = [&](TFilterTable& table) {
        reads << QStringLiteral("%1 of %2").arg(w->Progress().Position()).arg(w->Progress().Maximum());
        stop(table);
    };
    // Another zoom reads nothing; the Refresh command rebuilds the crosstab
    // over the source's 25 records, then measures its rows.
    w->SetFitMode(true);
    EXPECT_TRUE(reads.isEmpty());
    // Goes through the menu command, unlike the direct Refresh() calls elsewhere, because the
    // command is what rebuilds the crosstab.
    w->Refresh1->trigger();
    EXPECT_TRUE(reads.contains(QStringLiteral("25 of 25"))) << reads.join(u',').toStdString();
    // The last read is over the crosstab's own rows and runs to its end. Both places take the same
    // number, so 4 rows would read "4 of 4".
    EXPECT_EQ(reads.last(), QStringLiteral("%1 of %1").arg(rows)) << reads.join(u',').toStdString();
    EXPECT_FALSE(w->StatusPanel->InProgress());
    EXPECT_EQ(w->View().RecNum(), rows);
    EXPECT_FALSE(w->PageImage().isNull());
    crosstab->View().SetViewChanged(false);
    delete crosstab.data();
}

TEST_F(ReportWindow, AClickOnThePageSwitchesBetweenFullSizeAndTheWholePage)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    // Smaller than the page at full size, so showing the whole page needs a zoom below 100.
    w->resize(500, 400);
    ASSERT_FALSE(w->FitMode());
    const QSize full = w->PageImage().size();
    QTest::mouseClick(w->PrintImage, Qt::LeftButton);
    EXPECT_TRUE(w->FitMode());
    EXPECT_LT(w->Zoom(), 100);
    EXPECT_LT(w->PageImage().height(), full.height());
    QTest::mouseClick(w->PrintImage, Qt::LeftButton);
    EXPECT_FALSE(w->FitMode());
    // The second click brings back exactly the first size and not one near it.
    EXPECT_EQ(w->PageImage().size(), full);
}

TEST_F(ReportWindow, WithoutAPrinterPrintWritesThePdfFileChosen)
{
    // With a real printer installed the file dialog would not come up and paper would be used, so
    // the test is left out there.
    if (Printer().outputFormat() != QPrinter::PdfFormat) {
        GTEST_SKIP() << "this system has a printer";
    }
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    linesAPage(*w, 10);
    EXPECT_TRUE(w->PrinterInfo->text().startsWith(QStringLiteral("No Installed Printers")));
    const QString pdf = file(QStringLiteral("printed.pdf"));
    ScriptedDialogs dialogs;
    dialogs.then([pdf](QDialog& d) {
        // The file chosen in this dialog takes the place of the printer.
        dynamic_cast<TQuorSavedlg&>(d).selectFile(pdf);
        return int(QDialog::Accepted);
    });
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    w->PrintClick();
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Report Printed"));
    EXPECT_EQ(pdfPages(pdf), 3);
    // The shared printer is used by later printouts too; a file name left in it would send them to
    // this file.
    EXPECT_TRUE(Printer().outputFileName().isEmpty()) << "the program's printer is left as it was";

    // Cancelled: nothing printed, nothing asked.
    ScriptedDialogs cancel;
    cancel.then([](QDialog&) { return int(QDialog::Rejected); });
    w->PrintClick();
    // The earlier message is still the only one: cancelling brings neither a result nor an error.
    EXPECT_EQ(boxes.shown().size(), 1);
}

TEST_F(ReportWindow, TheSystemsFormatIsTheDefaultAndKeepsTheTitle)
{
    ASSERT_TRUE(programState().SystemSettings);
    // Written before the report opens, because a new report takes its format from the system's
    // [Report] section. The -3 is there to show that these values are checked as those of a report
    // file are.
    programState().SystemSettings->WriteString(QStringLiteral("Report"), QStringLiteral("TopMargin"),
                                               QStringLiteral("1"));
    programState().SystemSettings->WriteString(QStringLiteral("Report"), QStringLiteral("LeftMargin"),
                                               QStringLiteral("-3"));
    programState().SystemSettings->WriteString(QStringLiteral("Report"), QStringLiteral("Footer.Section.1.LineCount"),
                                               QStringLiteral("1"));
    programState().SystemSettings->WriteString(QStringLiteral("Report"), QStringLiteral("Footer.Section.1.Line0"),
                                               QStringLiteral("Page <$page#>"));
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Settings.TopMargin, QStringLiteral("1"));
    EXPECT_EQ(w->Settings.LeftMargin, QStringLiteral(".75")) << "a bad value falls back to its default";
    EXPECT_EQ(w->Settings.HeadFoot.Footer.Blocks[1].Lines, QStringList{QStringLiteral("Page <$page#>")});
    // The title comes from the caller and is set over the format, so the system's section does not
    // wipe it out.
    EXPECT_EQ(w->Settings.HeadFoot.Header.Blocks[1].Lines, QStringList{QStringLiteral("Requests by ID")});

    // Two changes for DefaultFormat to undo: the margin goes from 2 back to the system's 1, and
    // the cleared footer line returns.
    w->Settings.TopMargin = QStringLiteral("2");
    w->Settings.HeadFoot.Footer.Blocks[1].Lines.clear();
    w->DefaultFormat();
    EXPECT_EQ(w->Settings.TopMargin, QStringLiteral("1"));
    EXPECT_EQ(w->Settings.HeadFoot.Footer.Blocks[1].Lines, QStringList{QStringLiteral("Page <$page#>")});
    // The title is no part of the default format and has to outlast the reset.
    EXPECT_EQ(w->Settings.HeadFoot.Header.Blocks[1].Lines, QStringList{QStringLiteral("Requests by ID")});
    EXPECT_FALSE(w->PageImage().isNull());
}

TEST_F(ReportWindow, APrintOnlyReportPrintsWithoutAWindowAndSaysSo)
{
    if (Printer().outputFormat() != QPrinter::PdfFormat) {
        GTEST_SKIP() << "this system has a printer";
    }
    const QString pdf = file(QStringLiteral("printonly.pdf"));
    ScriptedDialogs dialogs;
    dialogs.then([pdf](QDialog& d) {
        dynamic_cast<TQuorSavedlg&>(d).selectFile(pdf);
        return int(QDialog::Accepted);
    });
    ScriptedBoxes boxes;
    // One answer for one message: without a window, the closing box is how the user learns that
    // the printing is done.
    boxes.answer(IdOk);
    QWidget bar;
    // Belongs to the bar, which deletes it at the end of the test.
    auto* button = new TSpeedBtn(&bar);
    // With false as the last argument the result is null even on success, so a caller cannot take
    // null for a failure here.
    EXPECT_EQ(kest::views::ShowReportDesigner(view_, QStringLiteral("Requests by ID"), button, true, false), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Report Printed"));
    EXPECT_EQ(boxes.shown().at(0).text, QStringLiteral("Report Printed"));
    // The row spacing was not fixed in this test, so the exact number of pages is left open.
    EXPECT_GE(pdfPages(pdf), 1);
    EXPECT_TRUE(pdfPageText(pdf, 1).contains(QStringLiteral("Requests by ID")));
    EXPECT_FALSE(button->Down()) << "the caller's button is let up";
    // The report may use a window object while printing. It must be gone by now and not just
    // hidden, so all top-level widgets are searched.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<TPrtImage*>(w), nullptr) << "no report window is left";
    }
}

TEST_F(ReportWindow, PriorAndNextPageOnWhileHeld)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    // Five pages leave room for several repeats in both directions before an end is reached.
    linesAPage(*w, 5);
    ASSERT_EQ(w->Logic.PageCount(), 5);
    // The press is sent to a button of a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kest::test::kPatientMs));
    const QPoint inside(5, 5);
    QTest::mousePress(w->BtnNext, Qt::LeftButton, {}, inside);
    // A single step leads from page 1 to page 2, so page 3 can be reached only if the held button
    // repeats.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->Logic.PageNumber() >= 3; }, kest::test::kPatientMs)) << "held Next repeats";
    QTest::mouseRelease(w->BtnNext, Qt::LeftButton, {}, inside);
    const int reached = w->Logic.PageNumber();
    QTest::mousePress(w->BtnPrior, Qt::LeftButton, {}, inside);
    // Again two steps, more than one press gives. Since at least page 3 was reached, two pages
    // back still exist.
    EXPECT_TRUE(QTest::qWaitFor([w, reached] { return w->Logic.PageNumber() <= reached - 2; }, kest::test::kPatientMs))
        << "held Prior repeats";
    QTest::mouseRelease(w->BtnPrior, Qt::LeftButton, {}, inside);

    // First and Last go once.
    EXPECT_EQ(w->btnFirst->RepeatInterval(), 0);
    EXPECT_EQ(w->BtnLast->RepeatInterval(), 0);
}

TEST_F(ReportWindow, DataPropertiesChangesAreReadIntoTheReport)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    linesAPage(*w, 10);
    // Leaves page 1, so that the return to it after Apply can be seen.
    w->LastPage();
    ASSERT_GT(w->Logic.PageNumber(), 1);
    // Opens Data Properties for this report; the form is shared, so its owner is checked before it
    // is used.
    w->Sort1->trigger();
    TDataPropForm* props = DataPropForm();
    ASSERT_NE(props, nullptr);
    ASSERT_EQ(props->OwnerForm.data(), w);
    // Empties the sort list first, so that the title replaces the ID and is not added after it.
    props->ClearClick();
    const QString label = w->View().FieldByName(fld_Title)->DisplayLabel();
    const QList<QListWidgetItem*> found = props->FieldList->findItems(label, Qt::MatchExactly);
    // The label must name a single field, or the wrong one might be picked.
    ASSERT_EQ(found.size(), 1);
    props->FieldList->setCurrentItem(found.first());
    props->AddClick();
    ASSERT_TRUE(props->ApplyButton->isEnabled());
    props->ApplyButton->click();

    EXPECT_EQ(w->View().Sorts, QStringList{fld_Title});
    EXPECT_EQ(view_.Sorts, QStringList{fld_ID}) << "the caller's view is left alone";
    EXPECT_EQ(w->Logic.PageNumber(), 1) << "the report starts again on page 1";
    EXPECT_TRUE(w->Save1->isEnabled()) << "the changed view can be saved";
    // The report's pages follow the new order.
    QStringList byId;
    // The ID order is read first, while the view is still sorted by it.
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
        byId << view_.FieldByName(fld_ID)->AsString();
    }
    // The fixture's view is sorted by title only now, after the check that Apply left it alone. It
    // then gives the order the printout should have.
    view_.Sorts = {fld_Title};
    view_.SetSortOrFilter(true);
    QStringList expected;
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
        expected << view_.FieldByName(fld_ID)->AsString();
    }
    // If both orders were the same, an ignored sort would pass unnoticed.
    ASSERT_NE(expected, byId) << "the titles must sort differently from the IDs";
    const QString pdf = file(QStringLiteral("sorted.pdf"));
    const std::unique_ptr<QPrinter> pdfOut = pdfPrinter(pdf);
    QPrinter& printer = *pdfOut;
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    ASSERT_TRUE(w->PrintReport(printer));
    // A list and not a set, because here the order of the records is what is tested.
    QStringList printed;
    const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+[A-Za-z]"));
    for (int page = 1; page <= 3; ++page) {
        for (const QString& l : pdfPageText(pdf, page).split(u'\n')) {
            if (const QRegularExpressionMatch m = line.match(l); m.hasMatch()) {
                printed << m.captured(1);
            }
        }
    }
    EXPECT_EQ(printed, expected);
    // Set before hiding, so that the form goes in discard mode and the sort just tested is not
    // carried further.
    props->Logic.CloseMode = TDataPropLogic::cmDiscard;
    props->hide();
}

TEST_F(ReportWindow, SendMailsTheReportsRecordsThroughTheDetailView)
{
    TPrtImage* w = open();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->Send1->isEnabled());
    const int mailType = programState().MailInfo.MailType;
    // Type 0 turns mail off, so the command reaches the sending code but ends with a message and
    // sends nothing.
    programState().MailInfo.MailType = 0;
    ScriptedBoxes boxes;
    boxes.answer(IdOk);
    w->Send1->trigger();
    // Put back before the first assertion, since a failed one would leave the test and keep mail
    // off for those that follow.
    programState().MailInfo.MailType = mailType;
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().at(0).caption, QStringLiteral("Mail Disabled"));
}

TEST(ReportLineColour, OverdueOrToBeDiscussedIsMarked)
{
    // A fixed time of nine in the morning, so that the rows do not depend on the day the test
    // runs.
    const QDateTime now(QDate(2026, 12, 14), QTime(9, 0));
    const QDate today = now.date();
    struct Case {
        const char* name;
        QVariant due;
        QVariant discuss;
        bool marked;
    };
    // A line is marked when its due time has passed or when it is to be discussed. Due today at
    // 0:00 is before nine and marked, due today at ten is not yet. The discuss value of 1 marks a
    // line due tomorrow and one without a due date; empty values mark nothing.
    const Case cases[] = {
        {"due today, no time", QDateTime(today, QTime(0, 0)), 0, true},
        {"due yesterday afternoon", QDateTime(today.addDays(-1), QTime(15, 0)), 0, true},
        {"due today at ten", QDateTime(today, QTime(10, 0)), 0, false},
        {"due tomorrow", QDateTime(today.addDays(1), QTime(0, 0)), 0, false},
        {"due tomorrow, to discuss", QDateTime(today.addDays(1), QTime(0, 0)), 1, true},
        {"no due date, to discuss", QVariant(), 1, true},
        {"nothing", QVariant(), QVariant(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TReportPainter::LineMarked(c.due, c.discuss, now), c.marked) << c.name;
    }
}

TEST_F(ReportWindow, MeasuringLooksUpNotesForShownTextsOnlyAndPrintingStillColoursDiscussedLines)
{
    // The measuring walk leaves out the note lookups that only colour a
    // line; a shown text that comes from a note is measured all the same,
    // and the printing afterwards marks the discussed requests.
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    // Two fields whose shown text comes from notes, each tried as the one column beside the ID.
    const QString noteFields[] = {fld_DISCUSS_BY, fld_Flag_Names};
    for (const QString& noteField : noteFields) {
        SCOPED_TRACE(noteField.toStdString());
        ASSERT_NE(view_.FindField(noteField), nullptr);
        for (int f = 0; f < view_.FieldCount(); ++f) {
            TField* field = view_.Fields(f);
            field->SetVisible(field->FieldName() == fld_ID || field->FieldName() == noteField);
        }
        QImage page(816, 400, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        page.fill(Qt::white);
        TReportSettings settings;
        settings.CenterReport = false;
        TPageMetrics metrics;
        metrics.PageWidth = page.width();
        metrics.PageHeight = page.height();
        // Enough colours for the maroon; with 2 the lines are not coloured.
        metrics.NumColors = 16;
        CalcPageMetrics(settings, metrics, &page);

        // The note column's width from its texts as a plain walk works them out.
        const QFontMetrics lines(metrics.LineFont, &page);
        const QFontMetrics titles(metrics.TitleFont, &page);
        // A column is never narrower than three letters X in the line font, whatever its texts.
        const int threeX = 3 * lines.horizontalAdvance(QStringLiteral("X"));
        const auto widthOf = [&](const QString& text) {
            return std::max(lines.horizontalAdvance(text), threeX) + metrics.ColSpacing;
        };
        // A short title, so that the column is as wide as its widest text.
        TField* shown = view_.FieldByName(noteField);
        const QString title = shown->DisplayLabel();
        // Gives the field its title back at the end of this round, also when an assertion leaves
        // the test early.
        const auto restoreTitle = qScopeGuard([&] { shown->SetDisplayLabel(title); });
        shown->SetDisplayLabel(QStringLiteral("N"));
        // The heading has its own font, so the least width is the larger of the cell minimum and
        // the title's width, both with the column spacing.
        const int least
            = std::max(widthOf(QStringLiteral("N")), titles.horizontalAdvance(QStringLiteral("N")) + metrics.ColSpacing);
        int want = least;
        int withText = 0;
        int discussed = -1;
        int index = 0;
        for (view_.First(); !view_.Eof(); view_.Next(), ++index) {
            const QString text = TReportPainter::CellText(*view_.FieldByName(noteField));
            withText += text.isEmpty() ? 0 : 1;
            // An empty cell is measured as one X, which the minimum of three covers.
            want = std::max(want, widthOf(text.isEmpty() ? QStringLiteral("X") : text));
            // Keeps the place of the first request to discuss, counted from 0; -1 means none was
            // found.
            if (discussed < 0 && view_.FieldByName(fld_Discuss)->AsInteger() == 1) {
                discussed = index;
            }
        }
        ASSERT_GT(withText, 0) << "the fixture has notes to show";
        // Without a text wider than the minimum, the width would be right even if the notes had
        // not been looked up.
        ASSERT_GT(want, least) << "a note's text is wider than an empty cell";
        ASSERT_GE(discussed, 0) << "the fixture has a request to discuss";

        TReportPainter painter(view_, settings);
        painter.MeasureColumns(metrics, &page);
        ASSERT_EQ(painter.LayoutColumns(metrics, &page), 0);
        // Two columns give three positions: the start of each and the end of the last. The third
        // less the second is therefore the note column's width.
        ASSERT_EQ(painter.ColumnX.size(), 3);
        EXPECT_EQ(painter.ColumnX.at(2) - painter.ColumnX.at(1), want);

        // One line a page makes page numbers and records match, so a single record can be drawn
        // alone.
        painter.LinesPerPage = 1;
        {
            QPainter p(&page);
            // The place counts from 0 and pages from 1, hence the added 1; 25 is the page count at
            // one line each. The result is the number of lines drawn.
            EXPECT_EQ(painter.DrawPage(p, metrics, discussed + 1, 25, false), 1);
        }
        // Read after the block above has ended the painting. The other record lines are not on
        // this page, so any maroon belongs to the discussed request.
        const int reddish = maroonPixels(page);
        EXPECT_GT(reddish, 0) << "the discussed request's line is maroon";
    }
}

TEST_F(ReportWindow, OverdueLinesPrintMaroonThroughTheDictionaryFields)
{
    FakeClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    // The first record not to be discussed; its due date follows its next action.
    int index = 0;
    // A request to discuss is maroon whatever its date, so it could not show what the due date
    // does.
    for (view_.First(); !view_.Eof() && view_.FieldByName(fld_Discuss)->AsInteger() == 1; view_.Next()) {
        ++index;
    }
    ASSERT_FALSE(view_.Eof());
    struct Case {
        const char* name;
        QDate nextAction;
        int colours;
        bool maroon;
    };
    // The clock stands at December 14, so the 13th is overdue and the 15th is not. The third row
    // repeats the overdue date with 2 colours, where the mark must not be drawn.
    const Case cases[] = {
        {"overdue", QDate(2026, 12, 13), 16, true},
        {"due tomorrow", QDate(2026, 12, 15), 16, false},
        {"overdue on a black-and-white device", QDate(2026, 12, 13), 2, false},
    };
    TReportSettings settings;
    TReportPainter painter(view_, settings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_.First();
        // The record is found again by its place for each row, as the drawing before it has moved
        // the view.
        view_.MoveBy(index);
        view_.Edit();
        view_.FieldByName(fld_Nxt_Action)->SetAsDateTime(QDateTime(c.nextAction, QTime(0, 0)));
        // Stored before drawing, because the page is drawn from the view's records and the due
        // date follows from this field.
        view_.Post();

        QImage page(816, 400, QImage::Format_RGB32);
        page.setDotsPerMeterX(3780);
        page.setDotsPerMeterY(3780);
        // A new white page for each row, so that maroon from the row before is not counted.
        page.fill(Qt::white);
        TPageMetrics metrics;
        metrics.PageWidth = page.width();
        metrics.PageHeight = page.height();
        metrics.NumColors = c.colours;
        CalcPageMetrics(settings, metrics, &page);
        painter.MeasureColumns(metrics, &page);
        (void)painter.LayoutColumns(metrics, &page);
        painter.LinesPerPage = 1;
        {
            QPainter p(&page);
            EXPECT_EQ(painter.DrawPage(p, metrics, index + 1, 25, false), 1);
        }
        const int reddish = maroonPixels(page);
        // Whether there is any maroon is compared, not how much, since the number of pixels
        // depends on the fonts.
        EXPECT_EQ(reddish > 0, c.maroon) << reddish;
    }
}

} // namespace
} // namespace kest::test
