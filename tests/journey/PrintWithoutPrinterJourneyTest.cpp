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
#include "tests/support/PdfFile.h"
#include "tests/support/TestSeams.h"
#include "views/charts/ChartForm.h"
#include "tests/support/Patience.h"
#include "views/reports/PrtImage.h"

#include <QPrinter>
#include <QTemporaryDir>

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

// Runs Print with the PDF offer answered by Pdf (cancelled when empty).
Printout printTo(const QString& pdf, const std::function<void()>& print)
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
    print();
    QApplication::processEvents();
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
        EXPECT_TRUE(out.boxes.first().contains(QStringLiteral("no such folder/out.pdf\" could not be written.")))
            << out.boxes.first().toStdString();
        EXPECT_FALSE(QFile::exists(unwritable));
    }
    EXPECT_TRUE(Printer().outputFileName().isEmpty()) << "the program's printer keeps no file";
}

} // namespace
} // namespace kest::test::printing
