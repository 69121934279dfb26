// Save As in every window that offers a list of file types, named both ways
// a user names a file: a bare name under a chosen type, and a name typed
// with another type's extension under the type the dialog starts with. The
// file written is named for what it holds, and the window's caption and its
// next Save As follow the window's own file.

#include "JourneyClient.h"

#include "controls/dialogs/QuorSavedlg.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/charts/ChartForm.h"
#include "views/reports/PrtImage.h"
#include "views/templates/PrintViewForm.h"
#include "tests/support/Patience.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QTemporaryDir>

namespace kest::test {
namespace {

// The kinds of file a save may produce, told apart by their bytes in notA and never by their
// extension. ChartFile, ListFile, CrosstabFile and ReportFile are the windows' own formats; the
// rest are exports. A new kind needs a case in notA, otherwise ok stays false and every such file
// is refused.
enum class Content { ChartFile, ListFile, CrosstabFile, ReportFile, Csv, Text, Rtf, Html, Bitmap, Svg, Pdf, Gif };

// Why Bytes are not a file of What; empty when they are.
QString notA(Content what, const QByteArray& bytes)
{
    const auto has = [&](const char* text) { return bytes.contains(text); };
    // The four own formats are section files that open with a bracket, so this one test separates
    // them from every export. The cases below then look for the sections that tell the four apart.
    const bool settings = bytes.startsWith("[");
    bool ok = false;
    switch (what) {
    case Content::ChartFile:
        ok = settings && has("[Chart]") && has("ChartType=");
        break;
    case Content::ListFile:
        // A list is recognised partly by what it lacks: TableName= alone would not rule out the
        // other three own formats, so their sections must be absent.
        ok = settings && has("TableName=") && !has("[Crosstab]") && !has("[Chart]") && !has("[Report]");
        break;
    case Content::CrosstabFile:
        // The chart section is excluded here because a chart file that also carried a crosstab
        // section would otherwise pass as a crosstab.
        ok = settings && has("[Crosstab]") && has("RowField=") && !has("[Chart]");
        break;
    case Content::ReportFile:
        ok = settings && has("[Report]");
        break;
    case Content::Csv:
        // The first line must hold at least two quoted fields side by side, so a single quoted
        // word does not count as CSV.
        ok = bytes.startsWith("\"") && bytes.left(bytes.indexOf('\n')).contains("\",\"");
        break;
    case Content::Text:
        // Plain text has no signature, so it is whatever is not blank and does not look like one
        // of the own formats, RTF, CSV or HTML. An empty file fails.
        ok = !bytes.trimmed().isEmpty() && !settings && !bytes.startsWith("{\\rtf") && !bytes.startsWith("\"") &&
             !bytes.toLower().contains("<html");
        break;
    case Content::Rtf:
        ok = bytes.startsWith("{\\rtf");
        break;
    case Content::Html:
        ok = bytes.toLower().contains("<html");
        break;
    case Content::Bitmap:
        ok = bytes.startsWith("BM");
        break;
    case Content::Svg:
        ok = bytes.contains("<svg");
        break;
    case Content::Pdf:
        ok = bytes.startsWith("%PDF-");
        break;
    case Content::Gif:
        ok = bytes.startsWith("GIF89a") || bytes.startsWith("GIF87a");
        break;
    }
    // Percent-encoding keeps the first 40 bytes of a binary file printable in the failure message,
    // while the listed characters stay readable. The fixed prefix makes the result non-empty even
    // for an empty file, so callers can take an empty string to mean success.
    return ok ? QString() : QStringLiteral("it starts ") + QString::fromLatin1(bytes.left(40).toPercentEncoding(" [],=\"<>{}"));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    // A file that is missing or cannot be opened reads as empty, which notA refuses for every
    // kind, so a save that wrote nothing is reported and not passed over.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One Save As: the type chosen (from 1), the name typed, the file that
// must be written and what it holds; Own: it is the window's own file.
struct SaveCase {
    // Handed unchanged to SetFilterIndex. In the tables below, type 1 is the window's own format
    // wherever a bare name is typed under it.
    int chosen;
    const char* typed;
    // The expected name, extension included. A bare name takes the chosen type's extension, as {2,
    // "pie"} gives pie.csv; a typed extension wins over the chosen type, as {3, "y.qkc"} still
    // gives y.qkc.
    const char* file;
    Content content;
    // True makes saveEachWay expect the caption to take the file's name; false makes it expect the
    // caption to stay as it was.
    bool own;
};

// Finds the menu by its visible text; null when the bar has no File entry.
QMenu* fileMenu(QMainWindow& window)
{
    for (QAction* menu : window.menuBar()->actions()) {
        // Menu texts may carry an ampersand for the shortcut key, so "&File" must match too.
        // text() returns a copy, so the action itself is not altered.
        if (menu->text().remove(u'&') == QStringLiteral("File")) {
            return menu->menu();
        }
    }
    return nullptr;
}

// File > Item of Window, with the save dialog answered by Step.
void inSaveDialog(QMainWindow& window, const QString& item, const std::function<int(TQuorSavedlg&)>& step)
{
    ScriptedDialogs dialogs;
    // The answer is queued before the click, as the dialog opens while the click is being handled.
    // The cast to a reference throws if some other dialog appears, so a step never runs on the
    // wrong one.
    dialogs.then([&](QDialog& d) { return step(dynamic_cast<TQuorSavedlg&>(d)); });
    QMenu* file = fileMenu(window);
    ASSERT_NE(file, nullptr);
    clickMenuItem(*file, item);
    // Exactly one dialog: none would mean that the step and the checks inside it never ran.
    EXPECT_EQ(dialogs.shownCount(), 1);
}

// Runs Cases through Window's Save As into Folder, each in a folder of its
// own, checking the file written, its content and the window's caption.
// Caption is the window's caption while it has no file of its own; a file
// of its own names it. Gives the last own file written.
QString saveEachWay(QMainWindow& window, const QString& item, const QString& folder, const QList<SaveCase>& cases,
                    bool captionFollows = true)
{
    QString own;
    int n = 0;
    for (const SaveCase& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(QStringLiteral("type %1, typed %2").arg(c.chosen).arg(typed).toStdString());
        // A fresh folder per case (case1, case2 and so on) means the listing below shows just what
        // this save wrote, and a name used twice, such as x.csv, cannot meet an earlier file.
        const QDir dir(folder + QStringLiteral("/case%1").arg(++n));
        EXPECT_TRUE(QDir().mkpath(dir.path()));
        // Read anew for each case, since a save of the window's own file changes the caption that
        // later cases start from.
        const QString before = window.windowTitle();
        inSaveDialog(window, item, [&](TQuorSavedlg& dialog) {
            dialog.SetFilterIndex(c.chosen);
            // The full path puts the file in this case's folder, whichever folder the dialog
            // opened on.
            dialog.selectFile(dir.filePath(typed));
            return int(QDialog::Accepted);
        });
        // One file, named for what it holds.
        EXPECT_EQ(dir.entryList(QDir::Files), QStringList{QString::fromUtf8(c.file)});
        const QString written = dir.filePath(QString::fromUtf8(c.file));
        const QString why = notA(c.content, bytesOf(written));
        EXPECT_TRUE(why.isEmpty()) << c.file << ": " << why.toStdString();
        if (!captionFollows) {
            EXPECT_EQ(window.windowTitle(), before);
        } else if (c.own) {
            own = written;
            // The caption carries the name without its last extension: pie.qkc gives "pie".
            const QString name = QFileInfo(written).completeBaseName();
            // The name must stand alone or be followed by a space, so that "pie" is not satisfied
            // by a caption beginning "pieces".
            EXPECT_TRUE(window.windowTitle() == name || window.windowTitle().startsWith(name + u' '))
                << window.windowTitle().toStdString();
        } else {
            EXPECT_EQ(window.windowTitle(), before) << "an export is a copy: the window keeps its name";
        }
    }
    // Each own save replaces the one before, so the last wins; for the chart that is case12/y.qkc.
    // Empty when no case is marked as own.
    return own;
}

// The next Save As offers the window's own file: the dialog opens on it.
void nextSaveAsOffers(QMainWindow& window, const QString& own)
{
    inSaveDialog(window, QStringLiteral("Save As..."), [&](TQuorSavedlg& dialog) {
        // The own type is offered again even when the last own file was saved with another type
        // chosen, as y.qkc was under type 3.
        EXPECT_EQ(dialog.FilterIndex(), 1);
        EXPECT_EQ(dialog.selectedFiles().value(0), own);
        // Cancelling leaves the folder and the window's file as they were.
        return int(QDialog::Rejected);
    });
}

// Gives each test its own client, main window and temporary folder. Message boxes are answered by
// script and gathered, and any that appeared fails the test at the end.
class SaveAsJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client_.available());
        main_ = client_.start();
        ASSERT_NE(main_, nullptr);
        ASSERT_TRUE(folder_.isValid());
        // An unexpected box is answered No so the test can go on; TearDown then reports it.
        boxes_.setDefaultAnswer(IdNo);
    }
    void TearDown() override
    {
        // Every save went through: no box said otherwise.
        for (const MessageBoxRequest& box : boxes_.shown()) {
            // A non-fatal failure, so all the boxes are listed and not just the first.
            ADD_FAILURE() << box.caption.toStdString() << ": " << box.text.toStdString();
        }
    }

    // Declared first and so destroyed last, after the boxes and the folder. The windows a test
    // opens are deleted in its body, while the client still lives.
    JourneyClient client_{12};
    TPevForm* main_ = nullptr;
    QTemporaryDir folder_;
    ScriptedBoxes boxes_;
};

TEST_F(SaveAsJourney, AChartIsSavedAsTheTypeItsNameOrItsChosenTypeSays)
{
    // The pointer turns null if the window is destroyed on its own, which makes the later delete
    // harmless.
    QPointer<TChartForm> chart = openByButton<TChartForm>(*main_, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    // The chart is drawn from its crosstab, so a failed build is reported here with its own
    // message before any save is tried.
    ASSERT_TRUE(chart->Crosstab.Active()) << chart->Crosstab.BuildError.toStdString();
    // Exports come first, while the window has no file of its own, to show that none of them
    // renames it. The own saves come last, and the final one is what the next Save As must offer.
    const QString own = saveEachWay(*chart, QStringLiteral("Save As..."), folder_.path(),
                                    {
                                        {2, "pie", "pie.csv", Content::Csv, false},
                                        {3, "pie", "pie.bmp", Content::Bitmap, false},
                                        {4, "pie", "pie.svg", Content::Svg, false},
                                        {5, "pie", "pie.pdf", Content::Pdf, false},
                                        {6, "pie", "pie.gif", Content::Gif, false},
                                        {1, "x.csv", "x.csv", Content::Csv, false},
                                        {1, "x.bmp", "x.bmp", Content::Bitmap, false},
                                        {1, "x.svg", "x.svg", Content::Svg, false},
                                        {1, "x.pdf", "x.pdf", Content::Pdf, false},
                                        {1, "x.gif", "x.gif", Content::Gif, false},
                                        {1, "pie", "pie.qkc", Content::ChartFile, true},
                                        {3, "y.qkc", "y.qkc", Content::ChartFile, true},
                                    });
    nextSaveAsOffers(*chart, own);
    delete chart;
}

TEST_F(SaveAsJourney, AListIsSavedAsTheTypeItsNameOrItsChosenTypeSays)
{
    QPointer<TCrossTabForm> list = openByButton<TCrossTabForm>(*main_, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    // A typed .html is kept as it stands, though type 5 adds .htm to a bare name; both must hold
    // HTML.
    const QString own = saveEachWay(*list, QStringLiteral("Save As..."), folder_.path(),
                                    {
                                        {2, "sqllist", "sqllist.csv", Content::Csv, false},
                                        {3, "sqllist", "sqllist.txt", Content::Text, false},
                                        {4, "sqllist", "sqllist.rtf", Content::Rtf, false},
                                        {5, "sqllist", "sqllist.htm", Content::Html, false},
                                        {1, "x.csv", "x.csv", Content::Csv, false},
                                        {1, "x.txt", "x.txt", Content::Text, false},
                                        {1, "x.rtf", "x.rtf", Content::Rtf, false},
                                        {1, "x.html", "x.html", Content::Html, false},
                                        {1, "sqllist", "sqllist.qkl", Content::ListFile, true},
                                        {2, "y.qkl", "y.qkl", Content::ListFile, true},
                                    });
    nextSaveAsOffers(*list, own);
    delete list;
}

TEST_F(SaveAsJourney, ACrosstabIsSavedAsTheTypeItsNameOrItsChosenTypeSays)
{
    QPointer<TCrossTabForm> crosstab = openByButton<TCrossTabForm>(*main_, QStringLiteral("CrosstabButton"));
    ASSERT_NE(crosstab, nullptr);
    // The crosstab's cases reach only types 1 to 3, so HTML is type 3 here and not 5 as for the
    // list.
    const QString own = saveEachWay(*crosstab, QStringLiteral("Save As..."), folder_.path(),
                                    {
                                        {2, "sum", "sum.csv", Content::Csv, false},
                                        {3, "sum", "sum.htm", Content::Html, false},
                                        {1, "x.csv", "x.csv", Content::Csv, false},
                                        {1, "x.htm", "x.htm", Content::Html, false},
                                        {1, "sum", "sum.qkx", Content::CrosstabFile, true},
                                        {3, "y.qkx", "y.qkx", Content::CrosstabFile, true},
                                    });
    nextSaveAsOffers(*crosstab, own);
    delete crosstab;
}

TEST_F(SaveAsJourney, AReportIsSavedAsTheTypeItsNameOrItsChosenTypeSays)
{
    QPointer<TPrtImage> report = openByButton<TPrtImage>(*main_, QStringLiteral("ReportDesignButton"));
    ASSERT_NE(report, nullptr);
    // The last case types y.qkr with the CSV type chosen: the report's own extension must win and
    // the file must hold a report, not CSV.
    const QString own = saveEachWay(*report, QStringLiteral("Save As..."), folder_.path(),
                                    {
                                        {2, "weekly", "weekly.csv", Content::Csv, false},
                                        {3, "weekly", "weekly.htm", Content::Html, false},
                                        {1, "x.csv", "x.csv", Content::Csv, false},
                                        {1, "x.html", "x.html", Content::Html, false},
                                        {1, "weekly", "weekly.qkr", Content::ReportFile, true},
                                        {2, "y.qkr", "y.qkr", Content::ReportFile, true},
                                    });
    nextSaveAsOffers(*report, own);
    delete report;
}

// The main window saves its tab's view: a list file or an export, its own
// caption untouched.
TEST_F(SaveAsJourney, TheMainWindowSavesItsViewAsTheTypeItsNameOrItsChosenTypeSays)
{
    (void)saveEachWay(*main_, QStringLiteral("Save As..."), folder_.path(),
                      {
                          {2, "tab", "tab.csv", Content::Csv, false},
                          {5, "tab", "tab.htm", Content::Html, false},
                          {1, "x.txt", "x.txt", Content::Text, false},
                          {1, "tab", "tab.qkl", Content::ListFile, false},
                          {4, "y.qkl", "y.qkl", Content::ListFile, false},
                      },
                      false);
}

// The detail view saves the document its template makes, of the one type
// the template gives: any name ends in that type's extension.
TEST_F(SaveAsJourney, TheDetailViewSavesTheDocumentUnderItsTemplatesExtension)
{
    QPointer<TPrintViewForm> view = openByAction<TPrintViewForm>(*main_, QStringLiteral("ViewAllDetail1"));
    ASSERT_NE(view, nullptr);
    // The document may be ready only some time after the window opens, and its extension and
    // content are judged from it. The wait also ends if the window goes away, which the next line
    // tells apart from success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view == nullptr || !view->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    ASSERT_NE(view, nullptr);
    // Lower case lets the comparisons below, and the expected file names, ignore how the template
    // spells its extension.
    const QString ext = view->PrintDetail1.TemplateExtension().toLower();
    // Both htm and html count as HTML; any extension other than these and rtf is checked as plain
    // text.
    const Content content = ext == QStringLiteral("rtf") ? Content::Rtf
                            : ext.startsWith(QStringLiteral("htm")) ? Content::Html
                                                                    : Content::Text;
    // A foreign extension is kept as part of the name, not obeyed: with an rtf template,
    // "detail.csv" becomes detail.csv.rtf and holds RTF.
    const struct {
        const char* typed;
        QString file;
    } cases[] = {
        {"detail", QStringLiteral("detail.") + ext},
        {"detail.csv", QStringLiteral("detail.csv.") + ext},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QDir dir(folder_.path() + QStringLiteral("/case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        // Made anew for each case, so one answer is queued for one save.
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            dynamic_cast<TQuorSavedlg&>(d).selectFile(dir.filePath(QString::fromUtf8(c.typed)));
            return int(QDialog::Accepted);
        });
        // This save starts from the window's button and not from a File menu, so inSaveDialog
        // cannot serve here.
        QTest::mouseClick(view->SaveBtn, Qt::LeftButton);
        EXPECT_EQ(dialogs.shownCount(), 1);
        EXPECT_EQ(dir.entryList(QDir::Files), QStringList{c.file});
        const QString why = notA(content, bytesOf(dir.filePath(c.file)));
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    }
    delete view;
}

} // namespace
} // namespace kest::test
