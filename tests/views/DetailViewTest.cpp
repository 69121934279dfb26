// The detail view on a client's server directory: saving by kind without a
// dialog, the large-report question, the template fallbacks, printing to a
// PDF and opening through a private temporary file.

#include "client/app/StartupConfig.h"
#include "controls/edits/QuorRichEdit.h"
#include "data/gui/PrinterSetup.h"
#include "data/services/ShownText.h"
#include "data/settings/Globals.h"
#include "data/tables/KestDB.h"
#include "data/views/Crosstab.h"
#include "data/views/FilterTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/sys/AtomicFile.h"
#include "platform/sys/Seams.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/TestSeams.h"
#include "views/templates/HtmlViewLimits.h"
#include "views/templates/LongRuns.h"
#include "views/templates/PrintViewForm.h"

#include "controls/bars/QuorStatus.h"
#include "controls/bars/SpeedBtn.h"
#include "tests/support/Patience.h"

#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTextBlock>
#include <QAbstractTextDocumentLayout>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <optional>

namespace kest::test {
namespace {

// A file that can't be opened reads as a null string, which the content checks can't tell from an
// empty file. Tests that care whether a file was written ask QFile::exists instead.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Each test gets its own client and a view of the log table standing on request 3. The program
// state, client state and printer are reached through functions outside the fixture, so what a
// test changes there outlives its fixture object.
class DetailView : public ::testing::Test {
protected:
    // The number is how many requests the client is created with. The default lets the TEST_F
    // classes construct the fixture without arguments, while LargeDetailView passes its own
    // number.
    explicit DetailView(int requests = 5) : client_(requests) {}
    void SetUp() override
    {
        client_.start();
        // The template choice is program state that several tests below change and leave changed,
        // so each test starts again from the defaults.
        programState().TemplateInfo = TemplateInfoType();
        view_.SetDatabaseName(LogDatabaseName);
        view_.SetTableName(tblLog);
        view_.SetActive(true);
        ASSERT_TRUE(view_.Locate(fld_ID, 3, {}));
        title3_ = view_.FieldByName(fld_Title)->AsString();
        // A string contains the empty string, so with an empty title the many contains(title3_)
        // checks below would pass on any output.
        ASSERT_FALSE(title3_.isEmpty());
    }
    void TearDown() override { view_.Close(); }

    QString file(const QString& name) const { return client_.folder() + u'/' + name; }

    // Writes the title straight into the table, past the field's length, as
    // another tool could, and reopens the view on it.
    void setTitleOfRequest3(const QString& Title)
    {
        // The view is closed during the update and reopened after it, so it reads the new title.
        // It does not go back to request 3, which callers don't need because they pass the key or
        // render all records. title3_ keeps the old title.
        view_.Close();
        TQuery update;
        update.SetDatabaseName(LogDatabaseName);
        update.SetSQL(QStringLiteral("UPDATE %1 SET %2 = :T WHERE %3 = 3").arg(tblLog, fld_Title, fld_ID));
        // Bound as a parameter, the title needs no quoting whatever characters it holds.
        update.ParamByName(QStringLiteral("T")).SetAsString(Title);
        update.ExecSQL();
        view_.SetActive(true);
    }

    // Declared before view_ and so destroyed after it: members go in reverse order, and the view
    // is gone before the client whose tables it reads.
    ClientFixture client_;
    TFilterTable view_;
    QString title3_;
};

TEST_F(DetailView, SaveWritesTheTemplateOfTheFilesKindWithoutADialog)
{
    struct Case {
        const char* file;
        const char* marker;
    };
    // The title would be found in a file of any kind. The marker at the very start is what shows
    // that the suffix chose the template: plain text, HTML or RTF.
    for (const Case& c : {Case{"out.txt", "Work Request\n"}, Case{"out.htm", "<html>"}, Case{"out.rtf", "{\\rtf1"}}) {
        SCOPED_TRACE(c.file);
        // Saving gives back no form, so there is no window for the caller to delete.
        EXPECT_EQ(ShowDetailView(view_, QStringLiteral("3"), file(QLatin1String(c.file)), paSave, 1, {},
                                 QStringLiteral("Request 3")),
                  nullptr);
        const QString text = readAll(file(QLatin1String(c.file)));
        EXPECT_TRUE(text.startsWith(QLatin1String(c.marker))) << text.toStdString();
        EXPECT_TRUE(text.contains(title3_));
    }
}

TEST_F(DetailView, ListsRenderAsATableThroughTheServersListTemplate)
{
    TFilterTable statuses;
    statuses.SetDatabaseName(LogDatabaseName);
    statuses.SetTableName(tblStatus);
    statuses.SetActive(true);
    const QString out = file(QStringLiteral("list.htm"));
    // The empty key asks for all rows of the table instead of one record.
    ShowDetailView(statuses, QString(), out, paSave, 1, {}, QStringLiteral("States"));
    statuses.Close();
    const QString text = readAll(out);
    EXPECT_TRUE(text.contains(QStringLiteral("<h3>\nStates\n</h3>"))) << text.toStdString();
    for (const kest::tools::StateValue& state : kest::tools::defaultStates()) {
        // The closing tags tie the name to the end of a table cell, so the same word elsewhere in
        // the page does not count.
        EXPECT_TRUE(text.contains(state.Name + QStringLiteral("</font></TD>"))) << state.Name.toStdString();
    }
    // A list has no links or anchors, unlike the report of all requests, which has an anchor for
    // each record (see LargeDetailView).
    EXPECT_FALSE(text.contains(QStringLiteral("<a ")));
}

TEST_F(DetailView, CrosstabsRenderTheirRowsAsAList)
{
    TCrosstab crosstab;
    crosstab.SourceDataSet().SetDatabaseName(LogDatabaseName);
    crosstab.SourceDataSet().SetTableName(tblLog);
    crosstab.SourceDataSet().SetActive(true);
    crosstab.RowFieldName = fld_STATUS;
    crosstab.ColumnFieldName = fld_PRIORITY;
    ASSERT_TRUE(crosstab.Build()) << crosstab.BuildError.toStdString();
    QStringList rows;
    // This loop leaves the crosstab behind its last row. The report must still list all the rows,
    // so it can't start from the current position.
    for (crosstab.First(); !crosstab.Eof(); crosstab.Next()) {
        rows.append(crosstab.Fields(0)->DisplayText());
    }
    // Without rows the loop at the end would check nothing and the test would pass.
    ASSERT_FALSE(rows.isEmpty());
    const QString out = file(QStringLiteral("crosstab.htm"));
    ShowDetailView(crosstab, QString(), out, paSave, 0, {}, QStringLiteral("By state"));
    const QString text = readAll(out);
    EXPECT_TRUE(text.contains(QStringLiteral("<h3>\nBy state\n</h3>"))) << text.toStdString();
    for (const QString& row : rows) {
        // With the bracket before and the tags after it, the label must be the whole text of the
        // cell, so a label that is only the end of a longer one does not match.
        EXPECT_TRUE(text.contains(u'>' + row + QStringLiteral("</font></TD>"))) << row.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("<a ")));
}

// One record more than the 200 that are reported without a question, so deleting a single record
// reaches the other side of the limit.
class LargeDetailView : public DetailView {
protected:
    LargeDetailView() : DetailView(201) {}
};

TEST_F(LargeDetailView, MoreThanTwoHundredRecordsAskFirst)
{
    ScriptedBoxes boxes;
    // Two answers for three reports: No for the first, Yes for the second. The third must not ask,
    // so the number of boxes stays at 2.
    boxes.answer(IdNo).answer(IdYes);
    const QString out = file(QStringLiteral("all.htm"));
    ShowDetailView(view_, QString(), out, paSave, 1, {}, QStringLiteral("All"));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Large Report"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("You have selected 201 Records.\r\rDo you wish to continue?"));
    // The question comes before any output: after No there isn't even an empty file.
    EXPECT_FALSE(QFile::exists(out));

    ShowDetailView(view_, QString(), out, paSave, 1, {}, QStringLiteral("All"));
    EXPECT_EQ(boxes.shown().size(), 2);
    // The detail part has one such anchor for each record, so their number is the number of
    // records rendered.
    EXPECT_EQ(readAll(out).count(QStringLiteral("<a name=\"log.Det.")), 201);

    // One fewer: no question.
    ASSERT_TRUE(view_.Locate(fld_ID, 201, {}));
    // Delete acts on the current record, hence the Locate just before it. 201 less one is 200,
    // exactly the limit, which still passes without a question. The report goes to the same file,
    // and a count of 200 instead of 401 also shows that the file is replaced and not appended to.
    view_.Delete();
    ShowDetailView(view_, QString(), out, paSave, 1, {}, QStringLiteral("All"));
    EXPECT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(readAll(out).count(QStringLiteral("<a name=\"log.Det.")), 200);
}

TEST_F(DetailView, ShowFallsBackToTheDefaultTemplateAndSwitchesDisplays)
{
    // No template has this name, so the form has to choose another one. The list must then show
    // the one it really used.
    programState().TemplateInfo.PrintTemplate = QStringLiteral("Missing.htm");
    QPointer<TPrintViewForm> form =
        ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, 1, {}, QStringLiteral("Request 3"));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Request 3 - Detail"));
    // ShowDetailView returns before the document is rendered. The wait keeps the event loop
    // running until there is output. Other tests call TimerShowInfo themselves and need no wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    EXPECT_EQ(form->TemplateList->currentText(), QStringLiteral("Default.htm"));
    EXPECT_TRUE(form->ShowsHtml());
    EXPECT_TRUE(form->HTMLViewer->toPlainText().contains(title3_));
    EXPECT_EQ(form->EditBtn, nullptr);

    form->TemplateList->setCurrentIndex(form->TemplateList->findText(QStringLiteral("Default.rtf")));
    // QComboBox emits activated only when a user chooses an entry, not on setCurrentIndex. The
    // test emits it itself, so that the form renders with the new template.
    emit form->TemplateList->activated(form->TemplateList->currentIndex());
    EXPECT_FALSE(form->ShowsHtml());
    EXPECT_TRUE(form->RichEdit1->toPlainText().contains(title3_));

    form->CopyToClipboard();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(title3_));
    // The form outlives the call that made it, and the test ends it here, before TearDown closes
    // the view. The QPointer becomes null by itself and is used again below.
    delete form.data();

    // The information layout renders through the built-in template.
    form = ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, 2, {}, QStringLiteral("Request 3"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    // An empty file name marks the built-in template. With no file to choose, the panel with the
    // template list stays hidden.
    EXPECT_TRUE(form->PrintDetail1.TemplateFile.isEmpty());
    EXPECT_FALSE(form->TemplatePanel->isVisible());
    EXPECT_TRUE(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Request 3")));
    delete form.data();
}

// A title far longer than a line, without a blank (an encoded blob pasted in
// elsewhere), is shown whole in each kind of document with places to break
// in it, and copied and saved exactly as it is.
TEST_F(DetailView, ALongRunWithoutABlankIsShownCutAndCopiedAndSavedWhole)
{
    // 20,003 characters without a blank. The END at the tail lets a text that lost only its last
    // characters fail the search for the whole title.
    const QString title = QString(20000, u'x') + QStringLiteral("END");
    setTitleOfRequest3(title);
    const QString runBreak{QChar(kest::views::RunBreak)};
    // Layout 1 takes the named template, one round for each kind of file. Layout 2 needs no
    // template name and shows its text in the rich edit.
    struct Case {
        const char* name;
        QString templateName;
        int layout;
        bool html;
    } cases[] = {
        {"HTML", QStringLiteral("Default.htm"), 1, true},
        {"RTF", QStringLiteral("Default.rtf"), 1, false},
        {"plain text", QStringLiteral("Default.txt"), 1, false},
        {"built-in RTF", QString(), 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        programState().TemplateInfo.PrintTemplate = c.templateName;
        QPointer<TPrintViewForm> form =
            ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, c.layout, {}, QStringLiteral("Request 3"));
        ASSERT_NE(form, nullptr);
        // Renders at once instead of waiting for the event loop, and returns whether there was
        // something to show.
        ASSERT_TRUE(form->TimerShowInfo());
        EXPECT_EQ(form->ShowsHtml(), c.html);
        // The two viewers hold the document apart from each other, so the text has to come from
        // the one that shows it.
        const QString shown = c.html ? form->HTMLViewer->toPlainText() : form->RichEdit1->toPlainText();
        EXPECT_TRUE(shown.contains(runBreak));
        // Shown cut after what a window shows of a one-line value.
        EXPECT_TRUE(QString(shown).remove(runBreak).contains(kest::CutText(title, kest::ShownValueLength)));
        // The places to break are taken out of a copy first, because QString::remove changes the
        // string itself. Left in, they would interrupt the title, and this check would pass even
        // if nothing had been cut.
        EXPECT_FALSE(QString(shown).remove(runBreak).contains(title));
        // OutputText is the rendered document before it is cut and given places to break. Copying
        // and saving must match it and not what the viewer shows.
        EXPECT_TRUE(form->OutputText().contains(title));
        EXPECT_FALSE(form->OutputText().contains(runBreak));

        form->CopyToClipboard();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.contains(title));
        EXPECT_FALSE(copied.contains(runBreak));
        const QString saved = file(QStringLiteral("long.out"));
        ASSERT_TRUE(form->Save(saved));
        // Each round saves to the same path, so the comparison also fails if the file of the round
        // before is still there.
        EXPECT_EQ(readAll(saved), form->OutputText());
        delete form.data();
    }
}

// An HTML document the text document would take minutes over (its time
// grows with the nesting, doubles with each nested table, and each picture
// walks its paragraph) is shown as the text it is, and the status bar says
// why; an ordinary one, a long table among them, as HTML.
TEST_F(DetailView, AnHtmlDocumentBeyondTheViewersBudgetIsShownAsTextAndSaysWhy)
{
    const auto repeated = [](const QString& part, int times) {
        QString out;
        for (int i = 0; i < times; ++i) {
            out += part;
        }
        return out;
    };
    // The first three bodies each exceed the budget in another way: depth, nested tables, pictures
    // in one paragraph. If the work doubles with each table, 20 of them cost about a million times
    // as much as one (2 to the power of 20). The last two bodies must stay HTML.
    struct Case {
        const char* name;
        QString body;
        bool asText;
    } cases[] = {
        {"200,000 nested div, one a line", repeated(QStringLiteral("<div>\n"), 200000), true},
        {"20 nested tables", repeated(QStringLiteral("<table><tr><td>"), 20), true},
        {"2,000 pictures in one paragraph", repeated(QStringLiteral("<img src=\"a.png\">"), 2000), true},
        {"an ordinary letter", repeated(QStringLiteral("<p><b>Note</b> <a href=\"#x\">link</a></p>\n"), 50), false},
        // A long flat table was once counted as nested as deep as it is long.
        {"a table of 3,000 rows",
         QStringLiteral("<table>\n") + repeated(QStringLiteral("<tr><th>a</th><td>b</td></tr>\n"), 3000)
             + QStringLiteral("</table>\n"),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The shape stands between the start and end marks of the log table, next to a title
        // field. With the key of one request it is rendered once, and the title shows that the
        // record was filled in.
        const QString html = QStringLiteral("<html><body>\n[%1!Start]\n").arg(tblLog) + c.body
            + QStringLiteral("<p>[%1]</p>\n[%2!End]\n</body></html>\n").arg(fld_Title, tblLog);
        // The template has to be in the client's template folder before the form looks for it.
        // Each round writes over the one before.
        kest::writeFileAtomically(QDir(clientState().PrintTemplateDir).filePath(QStringLiteral("Shape.htm")),
                                  html.toUtf8());
        programState().TemplateInfo.PrintTemplate = QStringLiteral("Shape.htm");
        QPointer<TPrintViewForm> form =
            ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, 1, {}, QStringLiteral("Request 3"));
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(form->TimerShowInfo());
        // This holds in both cases: the HTML viewer also shows a document that is too costly, only
        // as text. What differs is what the viewer holds.
        ASSERT_TRUE(form->ShowsHtml());
        const QString shown = form->HTMLViewer->toPlainText();
        EXPECT_TRUE(shown.contains(title3_));
        // Laid out as HTML, the tags are gone from the plain text. Shown as text they are still
        // there, so a single angle bracket tells the two apart.
        EXPECT_EQ(shown.contains(u'<'), c.asText);
        // For an ordinary document the last text is empty, so the loading message must be gone as
        // well.
        EXPECT_EQ(form->StatusPanel->LastText(), c.asText ? kest::views::HtmlAsTextNotice() : QString());
        delete form.data();
    }
}

// The list of every request gives a long run (here a title) a column at
// least one run wide: squeezed to a character or two, a 1 MB title became
// so many lines that its layout took minutes.
TEST_F(DetailView, TheListOfAllRequestsBreaksALongRunOnlyAtItsPlacesToBreak)
{
    const QString title = QString(20000, u'x') + QStringLiteral("END");
    setTitleOfRequest3(title);
    programState().TemplateInfo = TemplateInfoType();
    QPointer<TPrintViewForm> form =
        ShowDetailView(view_, QString(), QString(), paShow, 1, {}, QStringLiteral("Requests"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->TimerShowInfo());
    ASSERT_TRUE(form->ShowsHtml());
    // A narrow window squeezes the columns. The grab that follows renders the form, though it was
    // not shown, so that the viewer takes its new width before the lines are examined.
    form->resize(400, 300);
    (void)form->grab();
    const QTextDocument* document = form->HTMLViewer->document();
    int titleLines = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // The title, shown cut.
        const QString text = block.text();
        // Only the cut title starts with the run and ends with the dots of the cut. Headings,
        // labels and other values are passed over.
        if (!text.startsWith(QStringLiteral("xxx")) || !text.endsWith(QStringLiteral("..."))) {
            continue;
        }
        // Lays the document out as far as the block.
        (void)document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        // With a single line the loop below would have nothing to check.
        ASSERT_GT(layout->lineCount(), 1);
        // The last line is left out because it ends where the block ends and not at a place to
        // break.
        for (int i = 0; i + 1 < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // textStart counts from the start of the block, so it is an index into the block's
            // text. The last character of a line must be the inserted break or a blank. An x there
            // would mean that the run was broken in between.
            const QChar last = text.at(line.textStart() + line.textLength() - 1);
            ASSERT_TRUE(last.unicode() == kest::views::RunBreak || last.isSpace()) << "line " << i;
        }
        ++titleLines;
    }
    // The list's cell and the request's detail.
    EXPECT_EQ(titleLines, 2);
    delete form.data();
}

// Laying out an HTML document lets no event through, for seconds when it is
// long: "Loading..." is on the screen before it starts, not after it ends.
TEST_F(DetailView, TheStatusBarShowsLoadingBeforeAnHtmlDocumentIsLaidOut)
{
    programState().TemplateInfo = TemplateInfoType();
    QPointer<TPrintViewForm> form =
        ShowDetailView(view_, QString(), QString(), paShow, 1, {}, QStringLiteral("Requests"));
    ASSERT_NE(form, nullptr);
    // A hidden widget gets no paint events, so the form has to be visible for the filter to see
    // any.
    form->show();
    struct LoadingPainted : QObject {
        TQuorStatus* Bar = nullptr;
        bool Painted = false;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            // The text is read at the moment of painting. Setting the message without a repaint
            // before the layout is not enough.
            if (Event->type() == QEvent::Paint && Bar->LastText() == QStringLiteral("Loading...")) {
                Painted = true;
            }
            // The filter only watches: false passes the event on, and the bar still paints itself.
            return false;
        }
    } watch;
    watch.Bar = form->StatusPanel;
    form->StatusPanel->installEventFilter(&watch);
    // Empty until the document first changes. That tells "not painted in time" (false) from "the
    // document never changed" (no value).
    std::optional<bool> paintedBeforeLayout;
    QObject::connect(form->HTMLViewer->document(), &QTextDocument::contentsChanged, form, [&] {
        // The signal comes more than once, and only the first change tells the order. By a later
        // one the bar may have been painted anyway.
        if (!paintedBeforeLayout) {
            paintedBeforeLayout = watch.Painted;
        }
    });
    ASSERT_TRUE(form->TimerShowInfo());
    ASSERT_TRUE(form->ShowsHtml());
    form->StatusPanel->removeEventFilter(&watch);
    // Reading an empty optional is undefined, so this must stop the test before the value is used.
    ASSERT_TRUE(paintedBeforeLayout.has_value());
    EXPECT_TRUE(*paintedBeforeLayout);
    delete form.data();
}

TEST_F(DetailView, PrintsToAPdfAndOpensAPrivateCopy)
{
    const QString pdf = file(QStringLiteral("detail.pdf"));
    Printer().setOutputFormat(QPrinter::PdfFormat);
    Printer().setOutputFileName(pdf);
    // Read after the switch to PDF, so that the comparison below shows only what printing does to
    // the margins. Printing may change them while it runs but has to put them back.
    const QMarginsF margins = Printer().pageLayout().margins(QPageLayout::Inch);
    programState().TemplateInfo.PrintTemplate = QStringLiteral("Default.rtf");
    ShowDetailView(view_, QStringLiteral("3"), QString(), paPrint, 1, {}, QStringLiteral("Request 3"));
    // An empty name turns off printing to a file, so the shared printer no longer points at this
    // PDF.
    Printer().setOutputFileName(QString());
    EXPECT_EQ(Printer().pageLayout().margins(QPageLayout::Inch), margins);
    // The opened copy below takes its kind from this template, which is why its suffix is expected
    // to be htm.
    programState().TemplateInfo.PrintTemplate = QStringLiteral("Default.htm");
    EXPECT_EQ(Printer().docName(), QStringLiteral("Request 3"));
    QProcess text;
    // The tool pdftotext has to be installed. The dash sends the text to standard output, where
    // the test reads it.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(kest::test::kPatientMs));
    // The page may wrap the title where the table has a blank, so runs of white space count as one
    // blank on both sides.
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).simplified().contains(title3_.simplified()));

    DocumentOpenRecorder opened;
    // The proposed name tries to leave the folder. The copy must drop that part: "../Req 3"
    // becomes a file in the client's temporary folder whose name starts with "Req 3-".
    ShowDetailView(view_, QStringLiteral("3"), QStringLiteral("../Req 3"), paOpen, 1, {}, QStringLiteral("Request 3"));
    ASSERT_EQ(opened.opened().size(), 1);
    const QFileInfo info(opened.opened()[0]);
    EXPECT_EQ(info.absolutePath(), QFileInfo(clientState().TempDir).absoluteFilePath());
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("Req 3-")));
    EXPECT_EQ(info.suffix(), QStringLiteral("htm"));
    EXPECT_TRUE(readAll(info.filePath()).contains(title3_));
}

TEST_F(DetailView, EmptyViewsAndMissingRecordsRenderNothing)
{
    ScriptedBoxes boxes;
    // No request has the number 999, so the range leaves a view that is open but empty.
    view_.SetRange({QVariant(999)}, {QVariant(999)});
    EXPECT_EQ(ShowDetailView(view_, QString(), QString(), paShow, 1, {}, QStringLiteral("None")), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Empty Report"));
    EXPECT_EQ(boxes.shown()[0].text, QStringLiteral("There is no data to report."));
    // Without this the view would still be empty, and the second half would not test a missing key
    // among existing records.
    view_.CancelRange();

    const QString out = file(QStringLiteral("none.txt"));
    ShowDetailView(view_, QStringLiteral("999"), out, paSave, 1, {}, QStringLiteral("Request 999"));
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[1].caption, QStringLiteral("Not Found"));
    EXPECT_EQ(boxes.shown()[1].text, QStringLiteral("Cannot access record: 999"));
    EXPECT_FALSE(QFile::exists(out));
}

// A lookup table's rows come as a query that reads only the columns that may
// be shown. The view renders that query's rows (after the caller's query is
// gone) and never reads the table's other columns.
TEST_F(DetailView, QueriesShowTheirOwnColumnsOfTheKeysRowOrOfAllRows)
{
    TTable people;
    people.SetDatabaseName(LogDatabaseName);
    people.SetTableName(tblPeople);
    people.Open();
    QStringList names;
    for (people.First(); !people.Eof(); people.Next()) {
        people.Edit();
        const QString name = people.FieldByName(fld_Name)->AsString();
        people.FieldByName(fld_Email)->SetAsString(name.toLower() + QStringLiteral("@example.org"));
        // This value and the settings below share the word "secret", so one search finds either of
        // them in a document. Neither column is in the query.
        people.FieldByName(fld_Password_Hash)->SetAsString(QStringLiteral("secret-hash"));
        people.FieldByName(fld_Settings)->SetAsString(QStringLiteral("secret-settings"));
        people.Post();
        names.append(name);
    }
    people.Close();
    // The key is the last name, and the first name's address must not be shown. With a single
    // person the two would be the same.
    ASSERT_GE(names.size(), 2);
    const QString key = names.last();
    // What the lookup editor hands on: the key first, labels of the table's own.
    auto lookupRows = [](const QString& Key) {
        auto query = std::make_unique<TQuery>();
        query->SetDatabaseName(LogDatabaseName);
        // An empty key leaves out the condition and reads all rows. With a key both sides are
        // compared in lower case, so "Ann" also finds "ANN". The placeholder for the name column
        // occurs more than once, and arg fills in each occurrence.
        query->SetSQL(QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %1")
                          .arg(fld_Name, fld_Email, tblPeople,
                               Key.isEmpty() ? QString() : QStringLiteral(" WHERE LOWER(%1) = :keyvalue").arg(fld_Name)));
        if (!Key.isEmpty()) {
            query->ParamByName(QStringLiteral("keyvalue")).SetAsString(Key.toLower());
        }
        query->Open();
        // This label is not the column's own. Finding it in the document shows that the form took
        // over the query's labels with its rows.
        query->FieldByName(fld_Email)->SetDisplayLabel(QStringLiteral("Mail Address"));
        return query;
    };

    QPointer<TPrintViewForm> form;
    {
        // The query is destroyed at the end of this block, and the form renders only during the
        // wait that follows. It has to keep the rows and labels for itself.
        const auto rows = lookupRows(key);
        form = ShowDetailView(*rows, key, QString(), paShow, 2, {}, QStringLiteral("People: ") + key);
    }
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->PrintDetail1.Output.isEmpty(); }, kest::test::kPatientMs));
    const QString shown = form->RichEdit1->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("People: ") + key)) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Mail Address"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(key.toLower() + QStringLiteral("@example.org"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(names.first().toLower() + QStringLiteral("@example.org"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("secret"))) << shown.toStdString();
    delete form.data();

    struct Case {
        const char* name;
        QString key;
        QStringList mails; // every row's address the document shows
    };
    QStringList all;
    for (const QString& name : names) {
        all.append(name.toLower() + QStringLiteral("@example.org"));
    }
    const Case cases[] = {
        {"one row", key, {key.toLower() + QStringLiteral("@example.org")}},
        {"all rows", QString(), all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = file(QStringLiteral("people-%1.txt").arg(c.key.isEmpty() ? QStringLiteral("all") : c.key));
        // The temporary query lives until the end of this statement. Saving is finished by then,
        // as the file is read right after it.
        ShowDetailView(*lookupRows(c.key), c.key, out, paSave, 0, {}, QStringLiteral("People"));
        const QString text = readAll(out);
        for (const QString& mail : all) {
            // Comparing the two answers checks both directions: for one row the other addresses
            // must be absent, for all rows each must be there.
            EXPECT_EQ(text.contains(mail), c.mails.contains(mail)) << mail.toStdString() << "\n" << text.toStdString();
        }
        // A file that was not written reads as empty and would pass the search for "secret" below.
        EXPECT_FALSE(text.isEmpty());
        EXPECT_FALSE(text.contains(QStringLiteral("secret"))) << text.toStdString();
    }
}

// A template folder without templates: the print layout says where it looked
// and renders nothing; the information layout needs no template file.
TEST_F(DetailView, AnEmptyTemplateFolderIsReportedAndNothingRenders)
{
    ScriptedBoxes boxes;
    const QString folder = client_.folder() + QStringLiteral("/no-templates");
    ASSERT_TRUE(QDir().mkpath(folder));
    // The folder is client state outside the fixture, so the last line of the test puts it back.
    const QString saved = clientState().PrintTemplateDir;
    clientState().PrintTemplateDir = folder;
    QPointer<TPrintViewForm> form =
        ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, 1, {}, QStringLiteral("Request 3"));
    ASSERT_NE(form, nullptr);
    // The form itself is still made. The lack of templates shows only when it renders, which
    // reports it and returns false.
    EXPECT_FALSE(form->TimerShowInfo());
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown()[0].caption, QStringLiteral("Not Found"));
    EXPECT_TRUE(boxes.shown()[0].text.startsWith(
        QStringLiteral("Cannot find any print templates in the template directory:\r") + folder))
        << boxes.shown()[0].text.toStdString();
    EXPECT_TRUE(form->PrintDetail1.Output.isEmpty());
    delete form.data();

    // The template folder is still the empty one here, so this layout can't have read a template
    // from it.
    form = ShowDetailView(view_, QStringLiteral("3"), QString(), paShow, 2, {}, QStringLiteral("Request 3"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->TimerShowInfo());
    EXPECT_TRUE(form->RichEdit1->toPlainText().startsWith(QStringLiteral("Request 3")));
    delete form.data();
    clientState().PrintTemplateDir = saved;
}

} // namespace
} // namespace kest::test
