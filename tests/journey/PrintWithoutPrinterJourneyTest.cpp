// Every Print command of the client on a machine without a printer (the
// offscreen platform has none): each offers a PDF file under "No Installed
// Printers (PDF)" and writes there what its window shows; the offer
// cancelled writes nothing and says nothing more.

#include "DetailJourney.h"
#include "LookupJourney.h"

#include "client/detail/ChangeInfoForm.h"
#include "client/dialogs/ViewMemoForm.h"
#include "client/lookups/LookupForm.h"
#include "controls/dialogs/PrintJob.h"
#include "controls/edits/KestDBMemo.h"
#include "controls/edits/QuorRichEdit.h"
#include "data/gui/PrinterSetup.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/PdfFile.h"
#include "tests/support/TestSeams.h"
#include "views/charts/ChartForm.h"
#include "tests/support/Patience.h"
#include "views/reports/PrtImage.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <QTextTable>
#include <optional>

namespace kest::test::printing {
namespace {

constexpr int RequestCount = 12;

// Titles that sort against the IDs: request 12 comes first by title.
QString titleOf(int id)
{
    return QStringLiteral("Request titled ") + QChar(u'A' + (RequestCount - id));
}

// What one Print command gave: the offers of a file and their caption, the
// boxes that followed, and the PDF file written.
struct Printout {
    int offers = 0;
    QString offerCaption;
    QStringList boxes;
    int pages = 0;
    QString text;
};

// Runs Print with the PDF offer answered by Pdf (cancelled when empty),
// under a file size limit of Limit bytes when one is given.
Printout printTo(const QString& pdf, const std::function<void()>& print, rlim_t limit = 0)
{
    Printout out;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        ++out.offers;
        out.offerCaption = d.windowTitle();
        if (pdf.isEmpty()) {
            return int(QDialog::Rejected);
        }
        dynamic_cast<TQuorSavedlg&>(d).selectFile(pdf);
        return int(QDialog::Accepted);
    });
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    {
        std::optional<FileSizeLimit> limited;
        if (limit > 0) {
            limited.emplace(limit);
        }
        print();
        QApplication::processEvents();
    }
    for (const MessageBoxRequest& box : boxes.shown()) {
        out.boxes << box.caption + QStringLiteral(": ") + box.text;
    }
    if (!pdf.isEmpty()) {
        out.pages = pdfPageCount(pdf);
        out.text = pdfText(pdf);
    }
    return out;
}

// A click on row Row of the grid, in its second column.
void clickRow(TFilterDBGrid& grid, int row)
{
    TMyStringGrid& rows = *grid.InnerGrid();
    QTest::mouseClick(rows.viewport(), Qt::LeftButton, {},
                      QPoint(rows.columnViewportPosition(1) + 5, rows.rowViewportPosition(row) + 3));
    QApplication::processEvents();
}

// pdftotext breaks lines where the page does: words are compared, not lines.
QString words(const QString& text)
{
    return text.simplified();
}

class PrintWithoutPrinter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrinterNeedsFile(Printer())) {
            GTEST_SKIP() << "this system has a printer";
        }
        ASSERT_TRUE(client_.available());
        for (int id = 1; id <= RequestCount; ++id) {
            client_.exec(
                [] {
                    return QStringLiteral("update %1 set %2 = :title, %3 = null, %4 = null where %5 = :id")
                        .arg(tblLog, fld_Title, fld_CLOSE_DATE, fld_CLOSED_BY, fld_ID);
                },
                {{QStringLiteral("title"), titleOf(id)}, {QStringLiteral("id"), id}});
        }
        main_ = client_.start();
        ASSERT_NE(main_, nullptr);
    }
    QString pdf(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    JourneyClient client_{RequestCount};
    TPevForm* main_ = nullptr;
    QTemporaryDir folder_;
};

TEST_F(PrintWithoutPrinter, PrintWorkRequestPrintsTheRowSelectedAfterASort)
{
    TCrossTabForm* list = openByButton(*main_, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    clickHeader(*list->Grid, fld_Title);
    const QStringList ids = shownColumn(*list->Grid, fld_ID);
    ASSERT_GE(ids.size(), 5);
    ASSERT_LT(titleOf(ids.first().toInt()), titleOf(ids.at(1).toInt())) << "the list is sorted by title";
    clickRow(*list->Grid, 4);
    const QString chosen = titleOf(ids.at(4).toInt());

    const Printout fromMenu =
        printTo(pdf("list.pdf"), [&] { list->findChild<QAction*>(QStringLiteral("PrintDetail1"))->trigger(); });
    EXPECT_EQ(fromMenu.offers, 1);
    EXPECT_EQ(fromMenu.offerCaption, QStringLiteral("No Installed Printers (PDF)"));
    EXPECT_TRUE(fromMenu.boxes.isEmpty()) << fromMenu.boxes.join(u'\n').toStdString();
    EXPECT_GE(fromMenu.pages, 1);
    EXPECT_TRUE(words(fromMenu.text).contains(chosen)) << fromMenu.text.toStdString();
    EXPECT_FALSE(words(fromMenu.text).contains(titleOf(ids.first().toInt()))) << "not the first row's request";

    // The main window's pop-up Print, on its own sorted tab.
    clickTab(*main_->NoteBook, main_->NoteBook->GetTabRect(1));
    clickHeader(*main_->Grid, fld_Title);
    const QStringList mainIds = shownColumn(*main_->Grid, fld_ID);
    ASSERT_GE(mainIds.size(), 7);
    clickRow(*main_->Grid, 6);
    emit main_->PopupOpen->aboutToShow();
    const Printout fromPopup =
        printTo(pdf("main.pdf"), [&] { main_->findChild<QAction*>(QStringLiteral("PrintDetail2"))->trigger(); });
    EXPECT_EQ(fromPopup.offers, 1);
    EXPECT_TRUE(fromPopup.boxes.isEmpty()) << fromPopup.boxes.join(u'\n').toStdString();
    EXPECT_TRUE(words(fromPopup.text).contains(titleOf(mainIds.at(6).toInt()))) << fromPopup.text.toStdString();
    list->View().SetViewChanged(false);
    delete list;
}

// The Print of every other window that prints: each its PDF, none a box
// but the report's own "Report Printed".
TEST_F(PrintWithoutPrinter, EveryWindowsPrintOffersAPdfFileAndWritesWhatItShows)
{
    TProbForm* detail = openActiveRequest(*main_, QStringLiteral("5"));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->ChangeButton, Qt::LeftButton);
    TChangeInfoForm* history = ChangeInfoForm();
    ASSERT_NE(history, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !history->RichEdit->toPlainText().isEmpty(); }));
    const QString historyFirstLine = history->RichEdit->toPlainText().section(u'\n', 0, 0).simplified();
    const QString description = detail->Log_DESCRIPT->toPlainText().simplified().section(u' ', 0, 3);
    ASSERT_FALSE(description.isEmpty());

    const struct {
        const char* command;
        std::function<void()> print;
        QString shows;          // what the page must hold
        QStringList boxes;
    } commands[] = {
        {"the request window's Print (Ctrl+P)",
         [&] {
             detail->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
             QTest::keyClick(detail, Qt::Key_P, Qt::ControlModifier);
         },
         titleOf(5), {}},
        {"the change history's Print", [&] { QTest::mouseClick(history->PrintBtn, Qt::LeftButton); },
         historyFirstLine, {}},
        {"the memo window's Print",
         [&] {
             QTest::mouseDClick(detail->Log_DESCRIPT->viewport(), Qt::LeftButton);
             QApplication::processEvents();
             ASSERT_NE(detail->MemoViewers[0], nullptr);
             QTest::mouseClick(detail->MemoViewers[0]->PrintButton, Qt::LeftButton);
         },
         description, {}},
        {"the chart window's Print",
         [&] {
             auto* chart = openByButton<TChartForm>(*main_, QStringLiteral("ChartButton"));
             ASSERT_NE(chart, nullptr);
             QTest::mouseClick(chart->PrintButton, Qt::LeftButton);
         },
         QString(), {}},
        {"the main window's Print Default Report",
         [&] { QTest::mouseClick(main_->findChild<TSpeedBtn*>(QStringLiteral("PrintButton")), Qt::LeftButton); },
         QString(), {QStringLiteral("Report Printed: Report Printed")}},
        {"the lookup editor's Print",
         [&] {
             QPointer<TLookupForm> people = peopleEditorOn(QStringLiteral("TESTER"));
             ASSERT_NE(people, nullptr);
             QTest::mouseClick(people->PrintButton, Qt::LeftButton);
         },
         QStringLiteral("TESTER"), {}},
    };
    int n = 0;
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const Printout out = printTo(pdf("p%1.pdf").arg(++n), c.print);
        EXPECT_EQ(out.offers, 1);
        EXPECT_EQ(out.offerCaption, QStringLiteral("No Installed Printers (PDF)"));
        EXPECT_EQ(out.boxes, c.boxes);
        EXPECT_GE(out.pages, 1);
        EXPECT_TRUE(words(out.text).contains(c.shows)) << out.text.left(500).toStdString();
    }
    EXPECT_TRUE(Printer().outputFileName().isEmpty()) << "the program's printer keeps no file";

    // Cancelled, the offer writes nothing and nothing more is said.
    const Printout cancelled = printTo(QString(), [&] {
        detail->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
        QTest::keyClick(detail, Qt::Key_P, Qt::ControlModifier);
    });
    EXPECT_EQ(cancelled.offers, 1);
    EXPECT_TRUE(cancelled.boxes.isEmpty()) << cancelled.boxes.join(u'\n').toStdString();
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), n) << "no file but those printed";
}


// A file that cannot be written (its folder is not there) is named in the
// "Cannot Print" box, by the report window as by every other window, so
// the user knows to choose another.
TEST_F(PrintWithoutPrinter, AFileThatCannotBeWrittenIsNamed)
{
    const QString unwritable = folder_.filePath(QStringLiteral("no such folder/out.pdf"));
    const struct {
        const char* command;
        std::function<void()> print;
    } commands[] = {
        {"the report window's Print",
         [&] {
             auto* report = openByButton<TPrtImage>(*main_, QStringLiteral("ReportDesignButton"));
             ASSERT_NE(report, nullptr);
             report->Print1->trigger();
         }},
        {"the main window's Print Default Report",
         [&] { QTest::mouseClick(main_->findChild<TSpeedBtn*>(QStringLiteral("PrintButton")), Qt::LeftButton); }},
        {"the change history's Print",
         [&] {
             TProbForm* detail = openActiveRequest(*main_, QStringLiteral("5"));
             ASSERT_NE(detail, nullptr);
             QTest::mouseClick(detail->ChangeButton, Qt::LeftButton);
             ASSERT_NE(ChangeInfoForm(), nullptr);
             QTest::mouseClick(ChangeInfoForm()->PrintBtn, Qt::LeftButton);
         }},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.command);
        const Printout out = printTo(unwritable, c.print);
        EXPECT_EQ(out.offers, 1);
        ASSERT_EQ(out.boxes.size(), 1) << out.boxes.join(u'\n').toStdString();
        EXPECT_TRUE(out.boxes.first().startsWith(QStringLiteral("Cannot Print: "))) << out.boxes.first().toStdString();
        // The save dialog may put the folder it shows before a path whose
        // folder is missing: the name the user typed is what must be told.
        EXPECT_TRUE(out.boxes.first().contains(QStringLiteral("no such folder/out.pdf\": ")))
            << out.boxes.first().toStdString();
        EXPECT_TRUE(out.boxes.first().contains(QStringLiteral("No such file or directory")))
            << out.boxes.first().toStdString();
        EXPECT_FALSE(QFile::exists(unwritable));
    }
    EXPECT_TRUE(Printer().outputFileName().isEmpty()) << "the program's printer keeps no file";
}

// The same on either server, for what the paper must hold whole.
class PrintOnEachServer : public ::testing::TestWithParam<ServerKind> {
protected:
    void SetUp() override
    {
        if (!PrinterNeedsFile(Printer())) {
            GTEST_SKIP() << "this system has a printer";
        }
        SKIP_WITHOUT_SERVER(client_);
        main_ = client_.start();
        ASSERT_NE(main_, nullptr);
    }
    QString pdf(const QString& name) const { return folder_.filePath(name); }

    // The crosstab of All Requests with its first row's total chosen, and
    // the detail view of that cell (its requests, a table of many columns).
    TPrintViewForm* cellDetail()
    {
        crosstab_ = openAllRequestsCrosstab(*main_);
        if (crosstab_ == nullptr) {
            return nullptr;
        }
        TFilterDBGrid& grid = *crosstab_->Grid;
        const int totals = columnOf(grid, crosstab_->Crosstab.TotalsColumn);
        EXPECT_GE(totals, 0);
        TMyStringGrid& cells = *grid.InnerGrid();
        QTest::mouseClick(cells.viewport(), Qt::LeftButton, {},
                          QPoint(cells.columnViewportPosition(totals) + 5, cells.rowViewportPosition(0) + 3));
        QApplication::processEvents();
        return detailView([this] { crosstab_->findChild<QAction*>(QStringLiteral("ViewDetail1"))->trigger(); });
    }

    void TearDown() override
    {
        if (crosstab_ != nullptr) {
            crosstab_->View().SetViewChanged(false);
            delete crosstab_;
        }
    }

    JourneyClient client_{RequestCount, GetParam()};
    TPevForm* main_ = nullptr;
    QTemporaryDir folder_;
    QPointer<TCrossTabForm> crosstab_;
};

// The headings of the first table of a detail view's document.
QStringList tableHeadings(TPrintViewForm& view)
{
    QTextDocument& document = *view.HTMLViewer->document();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (QTextTable* table = QTextCursor(block).currentTable()) {
            QStringList headings;
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(0, c);
                QTextCursor text(cell.firstCursorPosition());
                text.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
                headings << text.selectedText().simplified();
            }
            return headings;
        }
    }
    return {};
}

// Every window's Print to a file that cannot be written whole (a full
// disk, as a file size limit makes it, and a link to a device that takes
// no byte): "Cannot Print" names the file and the system's reason, and no
// file is left that is not whole.
TEST_P(PrintOnEachServer, AFileThatCannotBeWrittenWholeIsToldWithItsReasonAndNoneIsLeft)
{
    TProbForm* detail = openActiveRequest(*main_, QStringLiteral("5"));
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->ChangeButton, Qt::LeftButton);
    TChangeInfoForm* history = ChangeInfoForm();
    ASSERT_NE(history, nullptr);
    QTest::mouseDClick(detail->Log_DESCRIPT->viewport(), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_NE(detail->MemoViewers[0], nullptr);
    auto* chart = openByButton<TChartForm>(*main_, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    auto* report = openByButton<TPrtImage>(*main_, QStringLiteral("ReportDesignButton"));
    ASSERT_NE(report, nullptr);
    QPointer<TLookupForm> people = peopleEditorOn(QStringLiteral("TESTER"));
    ASSERT_NE(people, nullptr);
    TPrintViewForm* cell = cellDetail();
    ASSERT_NE(cell, nullptr);
    TCrossTabForm* list = openByButton(*main_, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);

    const struct {
        const char* command;
        std::function<void()> print;
    } commands[] = {
        {"the request window's Print (Ctrl+P)",
         [&] {
             detail->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(detail, kest::test::kPatientMs));
             QTest::keyClick(detail, Qt::Key_P, Qt::ControlModifier);
         }},
        {"the change history's Print", [&] { QTest::mouseClick(history->PrintBtn, Qt::LeftButton); }},
        {"the memo window's Print", [&] { QTest::mouseClick(detail->MemoViewers[0]->PrintButton, Qt::LeftButton); }},
        {"the chart window's Print", [&] { QTest::mouseClick(chart->PrintButton, Qt::LeftButton); }},
        {"the report window's Print", [&] { report->Print1->trigger(); }},
        {"the main window's Print Default Report",
         [&] { QTest::mouseClick(main_->findChild<TSpeedBtn*>(QStringLiteral("PrintButton")), Qt::LeftButton); }},
        {"the lookup editor's Print", [&] { QTest::mouseClick(people->PrintButton, Qt::LeftButton); }},
        {"a crosstab cell's detail view's Print", [&] { QTest::mouseClick(cell->PrintBtn, Qt::LeftButton); }},
        {"the list window's Print Default Report",
         [&] { list->findChild<QAction*>(QStringLiteral("PrintReport1"))->trigger(); }},
        {"the list window's Print Work Request",
         [&] { list->findChild<QAction*>(QStringLiteral("PrintDetail1"))->trigger(); }},
    };
    const struct {
        const char* name;
        rlim_t limit;           // a file size limit; 0: a link to /dev/full
        const char* reason;
    } disks[] = {
        {"a full disk", 4096, "File too large"},
        {"a full device", 0, "No space left on device"},
    };
    int n = 0;
    for (const auto& disk : disks) {
        for (const auto& c : commands) {
            SCOPED_TRACE(std::string(c.command) + " to " + disk.name);
            const QString file = pdf(QStringLiteral("p%1.pdf").arg(++n));
            if (disk.limit == 0) {
                ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
            }
            const Printout out = printTo(file, c.print, disk.limit);
            EXPECT_EQ(out.offers, 1);
            ASSERT_EQ(out.boxes.size(), 1) << out.boxes.join(u'\n').toStdString();
            EXPECT_TRUE(out.boxes.first().startsWith(QStringLiteral("Cannot Print: "))) << out.boxes.first().toStdString();
            EXPECT_TRUE(out.boxes.first().contains(file)) << out.boxes.first().toStdString();
            EXPECT_TRUE(out.boxes.first().contains(QString::fromUtf8(disk.reason))) << out.boxes.first().toStdString();
            if (disk.limit == 0) {
                EXPECT_EQ(QFileInfo(file).symLinkTarget(), QStringLiteral("/dev/full")) << "the link stays";
            } else {
                EXPECT_FALSE(QFile::exists(file)) << "no file but a whole one";
            }
        }
    }
    EXPECT_TRUE(QDir(folder_.path()).entryList(QDir::Hidden | QDir::Files).filter(QStringLiteral(".tmp")).isEmpty());
    EXPECT_TRUE(Printer().outputFileName().isEmpty()) << "the program's printer keeps no file";
    list->View().SetViewChanged(false);
    delete list;
}

// Paper holds every column the window shows: a crosstab cell's detail view
// (a table wider than the page) and a list window showing every column
// print every column's heading.
TEST_P(PrintOnEachServer, PaperHoldsEveryColumnTheWindowShows)
{
    TPrintViewForm* cell = cellDetail();
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->ShowsHtml());
    const QStringList headings = tableHeadings(*cell);
    ASSERT_GE(headings.size(), 8) << headings.join(u'|').toStdString();
    ASSERT_TRUE(headings.contains(QStringLiteral("Nxt Action"))) << headings.join(u'|').toStdString();
    const Printout detail = printTo(pdf(QStringLiteral("cell.pdf")), [&] { QTest::mouseClick(cell->PrintBtn, Qt::LeftButton); });
    EXPECT_TRUE(detail.boxes.isEmpty()) << detail.boxes.join(u'\n').toStdString();
    // A heading may wrap in its column, and pdftotext reads a table's lines
    // across its columns: each word of a heading is looked for.
    const QStringList printed = detail.text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString& heading : headings) {
        for (const QString& word : heading.split(u' ', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(printed.contains(word)) << word.toStdString() << " of " << heading.toStdString() << " in "
                                                << detail.text.toStdString();
        }
    }

    showAllColumns(*main_);
    TCrossTabForm* list = openByButton(*main_, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    QStringList labels;
    for (int f = 0; f < list->View().FieldCount(); ++f) {
        if (list->View().Fields(f)->Visible()) {
            labels << list->View().Fields(f)->DisplayLabel();
        }
    }
    ASSERT_GE(labels.size(), 20);
    const Printout report = printTo(pdf(QStringLiteral("list.pdf")),
                                    [&] { list->findChild<QAction*>(QStringLiteral("PrintReport1"))->trigger(); });
    EXPECT_EQ(report.boxes, QStringList{QStringLiteral("Report Printed: Report Printed")});
    for (const QString& label : labels) {
        EXPECT_TRUE(words(report.text).contains(label)) << label.toStdString() << " in " << report.text.toStdString();
    }
    list->View().SetViewChanged(false);
    delete list;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, PrintOnEachServer, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test::printing
