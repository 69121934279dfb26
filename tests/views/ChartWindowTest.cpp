// The chart window on a client's server directory: charting a view and a
// crosstab, chart files written and opened again, exports, closing with
// changes, and the Chart Properties dialog driving the window.

#include "client/app/WindowMessages.h"
#include "controls/bars/KestStatusPanel.h"
#include "controls/combos/QuorIncCombo.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/views/FilterNavigation.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ViewClientFixture.h"
#include "views/charts/ChartForm.h"
#include "views/charts/GraphProps.h"
#include "views/lists/CrossTabForm.h"
#include "views/lists/DataPropForm.h"
#include "tests/support/Patience.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <gif_lib.h>
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// A file that cannot be opened reads as empty, so a missing export fails the content check of its
// test instead of stopping the run.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives the lines of one section as key=value in the order the memo returns them, which lets a
// test compare order as well as content. A file that cannot be read yields no lines.
QStringList sectionOf(const QString& path, const QString& section)
{
    TIniMemo memo;
    memo.SetText(QString::fromUtf8(readAll(path)));
    QStringList values;
    memo.ReadSectionValues(section, values);
    return values;
}

// Builds the scripted answer to a Save As dialog. The path and index are captured by value because
// the step runs later, when the dialog opens. In these tests index 1 is the chart file and 2 to 6
// are csv, bmp, svg, pdf and gif.
ScriptedDialogs::Step saveAs(const QString& path, int filterIndex)
{
    return [path, filterIndex](QDialog& d) {
        // The cast is to a reference, so another kind of dialog turning up here throws
        // std::bad_cast rather than being answered by mistake.
        auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
        dialog.SetFilterIndex(filterIndex);
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    };
}

// Looks at every third pixel both ways, about a ninth of the picture, so the result is a lower
// bound on the real number of colours. A blank picture gives 1 and a null image 0, both below what
// the tests ask for.
int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            colours.insert(image.pixel(x, y));
        }
    }
    return int(colours.size());
}

// Gives each test an open view with records and remembers the chart windows it opens. Windows are
// held by QPointer because some tests close them themselves, and TearDown must tell those from the
// ones still alive.
class ChartWindow : public ViewClientFixture {
protected:
    void SetUp() override
    {
        ViewClientFixture::SetUp();
        view_.SetActive(true);
        // An empty view would leave nothing to chart, so the fixture stops here instead of letting
        // later checks fail for an unclear reason.
        ASSERT_GT(view_.RecNum(), 0);
    }
    void TearDown() override
    {
        // A Data Properties dialog left open goes before the chart windows, while the window it
        // belongs to still exists, and is set to discard its edits first.
        if (TDataPropForm* dialog = ::DataPropForm()) {
            dialog->Logic.CloseMode = TDataPropLogic::cmDiscard;
            delete dialog;
        }
        for (QPointer<TChartForm>& form : windows_) {
            if (form) {
                // Both change flags are cleared before the window goes, so changes a test left
                // behind are not pending when it is destroyed.
                form->Logic.SettingsChanged = false;
                form->Crosstab.SetViewChanged(false);
                delete form.data();
            }
        }
        // Windows that closed themselves go while their client still runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ViewClientFixture::TearDown();
    }
    // Registers a window for TearDown and hands it back. A null or a widget of another type
    // becomes a null entry, which TearDown skips, so the result of a failed open can be passed in
    // before it is checked.
    TChartForm* track(QWidget* widget)
    {
        auto* form = qobject_cast<TChartForm*>(widget);
        windows_.append(form);
        return form;
    }
    TChartForm* showChart() { return track(ShowChartWindow(nullptr, view_)); }

    QList<QPointer<TChartForm>> windows_;
};

TEST_F(ChartWindow, ChartsTheCrosstabOfAViewWithoutItsTotals)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->Crosstab.Active()) << form->Crosstab.BuildError.toStdString();
    TCrosstab& crosstab = form->Crosstab;
    ASSERT_NE(crosstab.FindField(QStringLiteral("Totals")), nullptr);
    const int rows = crosstab.RecNum();
    // Two fields carry no points: the row label and the Totals column. A crosstab of six fields,
    // for example, gives four points in each series.
    const int valueColumns = crosstab.FieldCount() - 2;
    ASSERT_GT(rows, 1);
    EXPECT_TRUE(form->windowTitle().startsWith(QLatin1String("Untitled Chart"))) << form->windowTitle().toStdString();

    // By rows: a series per row, the last row of the crosstab's view first.
    const TChartPlan& byRows = form->Plan();
    ASSERT_EQ(byRows.Series.size(), rows);
    // Fields(0) reads the current record, so the crosstab has to stand on its last row before its
    // label is compared with the first series.
    LastRec(crosstab);
    EXPECT_EQ(byRows.Series.first().Title, crosstab.Fields(0)->DisplayText());
    for (const TChartSeriesData& series : byRows.Series) {
        ASSERT_EQ(series.Points.size(), valueColumns);
        for (const TChartPoint& point : series.Points) {
            EXPECT_NE(point.Label, QStringLiteral("Totals"));
        }
    }
    // The rows come sorted by their totals.
    EXPECT_EQ(crosstab.Sorts, QStringList{QStringLiteral("Totals")});

    // Charting by columns swaps the two counts: one series for each value column, with one point
    // for each row. The two menu items have to follow, with just one of them checked.
    form->ByCols();
    EXPECT_EQ(form->Plan().Series.size(), valueColumns);
    EXPECT_EQ(form->Plan().Series.first().Points.size(), rows);
    EXPECT_TRUE(form->ByColumns1->isChecked());
    EXPECT_FALSE(form->ByRows1->isChecked());

    form->resize(640, 420);
    // The pie comes last on purpose: the check after the loop relies on the window still being a
    // pie, whose plan holds a single series. More than four sampled colours shows that something
    // was drawn on the background.
    for (int type : {ckArea, ckBar, ckColumn, ckLine, ckPie}) {
        form->SetChartType(type);
        EXPECT_GT(distinctColours(form->ChartImage()), 4) << type;
    }
    EXPECT_EQ(form->Plan().Series.size(), 1);
}

TEST_F(ChartWindow, AverageCellsAreChartedAsTheirRealValues)
{
    TTable log;
    log.SetDatabaseName(LogDatabaseName);
    log.SetTableName(tblLog);
    log.Open();
    // Each record gets the same estimate, so the average of any group must be 2.6 however the
    // records are spread. The value is not whole, so a chart that rounded its cells would show 3
    // and fail.
    for (log.First(); !log.Eof(); log.Next()) {
        log.Edit();
        log.FieldByName(fld_Est_Effort)->SetAsFloat(2.6);
        log.Post();
    }
    log.Close();

    TCrosstab crosstab;
    crosstab.RowFieldName = fld_OWNER;
    crosstab.ColumnFieldName = fld_PRIORITY;
    crosstab.SummaryFieldName = fld_Est_Effort;
    crosstab.SummaryType = xtAverage;
    crosstab.TotalsColumn = QStringLiteral("Totals");
    // The hook is set before Open below, because it prepares the data set at the moment of
    // opening.
    crosstab.SourceDataSet().BeforeOpen = [this](TDataSet& ds) { utils_->PrepareDataSet(ds); };
    crosstab.SourceDataSet().SetDatabaseName(LogDatabaseName);
    crosstab.SourceDataSet().SetTableName(tblLog);
    crosstab.SourceDataSet().Open();
    ASSERT_TRUE(crosstab.Build()) << crosstab.BuildError.toStdString();

    TChartForm* form = track(ShowChartWindow(nullptr, crosstab));
    ASSERT_TRUE(form->Crosstab.Active());
    // An average has no totals column: every field after the row label is charted.
    EXPECT_EQ(form->Plan().Series.first().Points.size(), form->Crosstab.FieldCount() - 1);
    // Pairs of owner and priority without records chart as 0 and are skipped in the loop. The
    // counter proves that at least one real average was compared, so the test cannot pass on zeros
    // alone.
    int filled = 0;
    for (const TChartSeriesData& series : form->Plan().Series) {
        for (const TChartPoint& point : series.Points) {
            if (point.Value != 0) {
                EXPECT_DOUBLE_EQ(point.Value, 2.6) << point.Label.toStdString();
                ++filled;
            }
        }
    }
    EXPECT_GT(filled, 0);
    EXPECT_TRUE(form->windowTitle().contains(QLatin1String("Average"))) << form->windowTitle().toStdString();
    // This crosstab was built by the test and not by the window, so the test deletes its result
    // table itself.
    crosstab.DeleteResultTable();
}

TEST_F(ChartWindow, ChartFilesWriteTheSectionInOrderAndOpenAgain)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->Crosstab.Active());
    // A fresh chart writes ChartType=2 and LabelPosition=16, so a line chart at -12 shows that the
    // changed values reach the file and not the defaults.
    form->SetChartType(ckLine);
    form->SetStacked(csStacked100);
    form->SetLabelPosition(-12);
    form->ByCols();
    // The colours are chosen to show the byte order in the file, red lowest and blue highest. Red
    // 255 is written as 255, green 128 as 128 * 256 = 32768, and blue 255 as 255 * 65536 =
    // 16711680.
    form->ChangeSettings([](TChartSettings& s) {
        s.Gradient = true;
        s.GradientStart = QColor(255, 0, 0);
        s.GradientEnd = QColor(0, 0, 255);
        s.GradientDirection = gdLeftRight;
        s.TitleFont.Font = QFont(QStringLiteral("Liberation Serif"), 12);
        s.TitleFont.Font.setItalic(true);
        s.TitleFont.Color = QColor(0, 128, 0);
    });
    EXPECT_TRUE(form->Save1->isEnabled());
    // A successful write clears the changed flag, disables Save and makes the file the window's
    // own, so the title starts with the name without its extension.
    ASSERT_TRUE(form->WriteChartFile(file("owners.qkc")));
    EXPECT_FALSE(form->Logic.SettingsChanged);
    EXPECT_FALSE(form->Save1->isEnabled());
    EXPECT_TRUE(form->windowTitle().startsWith(QLatin1String("owners Chart"))) << form->windowTitle().toStdString();

    // The whole section in its exact order. True is written as -1 and false as 0, and enumerated
    // settings as their numbers, such as 3 for the line chart and 2 for the left to right
    // gradient.
    const QStringList golden{
        "ChartType=3",         "Chart3D=-1",          "Percent3D=15",         "Portrait=0",
        "ByRows=0",            "Markers=0",          "Legend=-1",             "Stacked=3",
        "PieCircle=0",         "LineStairs=0",       "LinePoints=0",         "3DPoints=0",
        "Title.FontName=Liberation Serif",           "Title.FontColor=32768", "Title.FontSize=12",
        "Title.FontBold=0",    "Title.FontItalic=-1", "BarStyle=0",           "LabelPosition=-12",
        "LabelBorder=-1",       "LabelTrans=0",       "LabelArrow=-1",         "AxisVisible=-1",
        "ShowFrame=-1",         "HorzLines=-1",        "VertLines=0",          "Gradient=-1",
        "GradientStart=255",   "GradientEnd=16711680", "GradientDirection=2",
        "Label.FontName=Liberation Sans",            "Label.FontColor=0",    "Label.FontSize=8",
        "Label.FontBold=0",    "Label.FontItalic=0"};
    // Each list is joined into one text of many lines, so a failure shows which setting differs or
    // is out of place.
    EXPECT_EQ(sectionOf(file("owners.qkc"), "Chart").join(u'\n').toStdString(), golden.join(u'\n').toStdString());
    EXPECT_FALSE(sectionOf(file("owners.qkc"), "Crosstab").isEmpty());

    TChartForm* reopened = track(kest::views::OpenViewFileNamed(file("owners.qkc")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Logic.ChartFileName, file("owners.qkc"));
    EXPECT_FALSE(reopened->Logic.SettingsChanged);
    const TChartSettings& s = reopened->Logic.Settings;
    EXPECT_EQ(s.ChartType, ckLine);
    EXPECT_FALSE(s.ByRows);
    EXPECT_EQ(s.GradientDirection, gdLeftRight);
    EXPECT_EQ(s.GradientEnd, QColor(0, 0, 255));
    EXPECT_EQ(s.TitleFont.Font.family(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(reopened->Crosstab.TitleLines, form->Crosstab.TitleLines);
    EXPECT_EQ(reopened->Plan().Series.size(), form->Plan().Series.size());
    // Writing the reopened chart must give the same two sections again. A setting lost or altered
    // while reading would show here even if no check above names it.
    ASSERT_TRUE(reopened->WriteChartFile(file("again.qkc")));
    EXPECT_EQ(sectionOf(file("again.qkc"), "Chart").join(u'\n').toStdString(), golden.join(u'\n').toStdString());
    EXPECT_EQ(sectionOf(file("again.qkc"), "Crosstab"), sectionOf(file("owners.qkc"), "Crosstab"));
}

TEST_F(ChartWindow, BrokenChartFilesAreRefusedAndBadValuesFallBack)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->WriteChartFile(file("good.qkc")));
    // The odd file is a good one with two values changed. Both replacements need a fresh chart to
    // write exactly ChartType=2 and LabelPosition=16, so a new default has to be followed here.
    QString text = QString::fromUtf8(readAll(file("good.qkc")));
    text.replace(QStringLiteral("ChartType=2"), QStringLiteral("ChartType=12"));
    text.replace(QStringLiteral("LabelPosition=16"), QStringLiteral("LabelPosition=999"));
    QFile bad(file("odd.qkc"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write(text.toUtf8());
    bad.close();
    TChartForm* odd = track(kest::views::OpenViewFileNamed(file("odd.qkc")));
    ASSERT_NE(odd, nullptr);
    // Type 12 and position 999 are outside what the chart accepts. The file still opens, and each
    // bad value alone falls back, to a column chart and to 16.
    EXPECT_EQ(odd->Logic.Settings.ChartType, ckColumn);
    EXPECT_EQ(odd->Logic.Settings.LabelPosition, 16);

    QFile corrupt(file("corrupt.qkc"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // The sections are well formed but name a table that does not exist, so the crosstab cannot be
    // built. Unlike a bad setting, this refuses the whole file.
    corrupt.write("[Crosstab]\r\nRowField=_OWNER\r\nColField=_PRIORITY\r\n"
                  "[Crosstab_SourceTable]\r\nTableName=NoSuchTable\r\n[Chart]\r\nChartType=2\r\nByRows=1\r\n");
    corrupt.close();
    // The scripted boxes must be in place before the file is opened, since the refusal shows a
    // message that has to be answered.
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    EXPECT_EQ(kest::views::OpenViewFileNamed(file("corrupt.qkc")), nullptr);
    ASSERT_FALSE(boxes.shown().isEmpty());
    EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("Cannot Open File"));
    EXPECT_EQ(boxes.shown().last().text, QStringLiteral("Corrupt Chart File. \r\r") + file("corrupt.qkc"));
}

TEST_F(ChartWindow, ExportsAreWrittenButNeverBecomeTheChartsFile)
{
    TChartForm* form = showChart();
    form->resize(600, 400);
    // Turning the markers on leaves an unsaved change. The loop below checks that this flag
    // outlives each export, because an export does not save the chart's settings.
    form->SetMarkers(true);
    ASSERT_TRUE(form->Logic.SettingsChanged);
    QApplication::clipboard()->setText(QStringLiteral("the user's"));
    struct Case {
        const char* name;
        int index;
    };
    // The number picks the format in the Save As dialog. Index 1, the chart file itself, is left
    // out here and used at the end of the test.
    for (const Case& c : {Case{"chart.csv", 2}, Case{"chart.bmp", 3}, Case{"chart.svg", 4}, Case{"chart.pdf", 5},
                          Case{"chart.gif", 6}}) {
        ScriptedDialogs dialogs;
        dialogs.then(saveAs(file(QLatin1String(c.name)), c.index));
        EXPECT_TRUE(form->SaveClick(true)) << c.name;
        EXPECT_TRUE(form->Logic.ChartFileName.isEmpty()) << c.name;
        EXPECT_TRUE(form->Logic.SettingsChanged) << c.name;
    }
    // Field 0 is the row label, so field 1 is the first value column, and its heading must appear
    // in the csv text.
    EXPECT_TRUE(readAll(file("chart.csv")).contains(form->Crosstab.Fields(1)->DisplayLabel().toUtf8()));
    EXPECT_GT(distinctColours(QImage(file("chart.bmp"))), 4);
    EXPECT_TRUE(QSvgRenderer(file("chart.svg")).isValid());
    EXPECT_TRUE(readAll(file("chart.pdf")).startsWith("%PDF"));

    int error = 0;
    GifFileType* gif = DGifOpenFileName(file("chart.gif").toLocal8Bit().constData(), &error);
    ASSERT_NE(gif, nullptr);
    // The images and their extension blocks are filled in by DGifSlurp, so it has to succeed
    // before anything below reads them.
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 1);
    QStringList comments;
    // giflib attaches an extension block to the image that follows it, so a comment written ahead
    // of the frame is found on the image and not on the file.
    for (const SavedImage* image = gif->SavedImages; image < gif->SavedImages + gif->ImageCount; ++image) {
        for (int i = 0; i < image->ExtensionBlockCount; ++i) {
            if (image->ExtensionBlocks[i].Function == COMMENT_EXT_FUNC_CODE) {
                // The bytes of a block are not ended by a zero, so the length has to come from
                // ByteCount.
                comments.append(QString::fromUtf8(reinterpret_cast<const char*>(image->ExtensionBlocks[i].Bytes),
                                                  image->ExtensionBlocks[i].ByteCount));
            }
        }
    }
    DGifCloseFile(gif, &error);
    EXPECT_EQ(comments, QStringList{form->Crosstab.TitleLines.value(0)});
    // The picture is rendered straight into the file.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("the user's"));

    // Printing puts the chart on one landscape page.
    QPrinter printer(QPrinter::HighResolution);
    // Printing goes to a PDF file, so the test needs no printer and can count the pages
    // afterwards.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file("printed.pdf"));
    EXPECT_TRUE(form->PrintChart(printer));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    const QByteArray printed = readAll(file("printed.pdf"));
    EXPECT_TRUE(printed.startsWith("%PDF"));
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file("printed.pdf")});
    ASSERT_TRUE(pdfinfo.waitForFinished(kest::test::kPatientMs));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // The line break after the 1 belongs to the pattern. Without it a count of 10 or 12 pages
    // would match as well.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();

    // The next Save asks again, and a chart file then becomes the window's.
    ScriptedDialogs dialogs;
    dialogs.then(saveAs(file("chart.qkc"), 1));
    // No export gave the window a file name, so even a plain Save has to ask for one. Had an
    // export been adopted, the dialog would not be shown and the count below would be 0.
    ASSERT_TRUE(form->SaveClick(false));
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(form->Logic.ChartFileName, file("chart.qkc"));
}

TEST_F(ChartWindow, AFailedSaveKeepsTheChangedFlagsAndTheName)
{
    TChartForm* form = showChart();
    form->SetMarkers(true);
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    // The folder does not exist, so the file cannot be created. The call must report this in one
    // box and return false, leaving the chart as unsaved as it was.
    EXPECT_FALSE(form->WriteChartFile(file("no such folder/owners.qkc")));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Cannot Save Chart"));
    EXPECT_EQ(boxes.shown().first().text,
              QStringLiteral("Unable to write Chart file: ") + file("no such folder/owners.qkc"));
    EXPECT_TRUE(form->Logic.SettingsChanged);
    EXPECT_TRUE(form->Logic.ChartFileName.isEmpty());
    EXPECT_TRUE(form->Save1->isEnabled());
}

TEST_F(ChartWindow, ClosingWithChangesAsksAndStaysOpenUnlessSavedOrDropped)
{
    // One way through the closing question: the answer to the box, the answer to Save As where one
    // is expected, and whether the window goes.
    struct Case {
        const char* name;
        int answer;
        ScriptedDialogs::Step dialog;
        bool closes;
    };
    // Yes alone is not enough to close, since cancelling Save As keeps the window open. Choosing
    // an export does let it close, although an export never becomes the chart's file.
    const Case cases[] = {
        {"Cancel", IdCancel, nullptr, false},
        {"Yes, Save As cancelled", IdYes, [](QDialog&) { return int(QDialog::Rejected); }, false},
        {"Yes, saved", IdYes, saveAs(file("kept.qkc"), 1), true},
        {"Yes, export chosen", IdYes, saveAs(file("kept.gif"), 6), true},
        {"No", IdNo, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<TChartForm> form = showChart();
        form->SetMarkers(true);
        ASSERT_TRUE(form->Logic.SettingsChanged);
        ScriptedBoxes boxes;
        boxes.answer(c.answer);
        ScriptedDialogs dialogs;
        // The Cancel and No rows have no step, so nothing is scripted for them and no Save As
        // dialog is expected.
        if (c.dialog) {
            dialogs.then(c.dialog);
        }
        EXPECT_EQ(form->close(), c.closes);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Save Chart"));
        // A closed window is deleted through a posted event, and no event loop runs here to
        // deliver it. Without this call the pointer below would still be set after a successful
        // close.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.closes);
    }
    EXPECT_TRUE(QFile::exists(file("kept.qkc")));

    // A chart nobody changed closes without a question.
    QPointer<TChartForm> fresh = showChart();
    ScriptedBoxes boxes;
    EXPECT_TRUE(fresh->close());
    EXPECT_TRUE(boxes.shown().isEmpty());
}

TEST_F(ChartWindow, WindowMessagesAboutTheViewRebuildAShownChart)
{
    TChartForm* form = showChart();
    struct Case {
        int code;
        bool rebuilds;
    };
    // A rebuild sets the changed flag, so the flag is cleared before each message and read as the
    // sign that one took place. A change of records alone must not rebuild the chart.
    for (const Case& c : {Case{anColumns, true}, Case{anSort, true}, Case{anCrosstab, true}, Case{anFilter, true},
                          Case{anRules, true}, Case{anRecordsChanged, false}}) {
        form->Logic.SettingsChanged = false;
        form->WMAppNotify(c.code);
        EXPECT_EQ(form->Logic.SettingsChanged, c.rebuilds) << c.code;
        EXPECT_TRUE(form->Crosstab.Active()) << c.code;
    }
    form->hide();
    form->Logic.SettingsChanged = false;
    // The filter message rebuilt the chart while it was shown, so the flag staying clear here is
    // due to the window being hidden.
    form->WMAppNotify(anFilter);
    EXPECT_FALSE(form->Logic.SettingsChanged);
}

TEST_F(ChartWindow, ThePropertiesDialogChangesTheChartAtOnce)
{
    TChartForm* form = showChart();
    form->SetChartType(ckColumn);
    form->SetBarStyle(bsCylinder);
    form->SetStacked(csSideBySide);
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    ScriptedDialogs dialogs;
    // The step runs inside PropertiesButtonClick, while the dialog is open. That is why it can
    // check the window's settings after each click, before the dialog is accepted.
    dialogs.then([&](QDialog& d) {
        auto& props = dynamic_cast<TGraphProps&>(d);
        props.FillControls();
        EXPECT_EQ(props.BarOptions->currentText(), QStringLiteral("Cylinder"));
        EXPECT_TRUE(props.StackRadios[csSideBySide]->isChecked());

        // A cylinder is at least 5 deep; above 100 is refused; letters do nothing.
        props.PercentEdit->setText(QStringLiteral("3"));
        // QLineEdit sends textEdited only for typing and not for setText, so the test sends the
        // signal itself to reach the dialog's handler.
        emit props.PercentEdit->textEdited(props.PercentEdit->text());
        EXPECT_EQ(props.PercentEdit->text(), QStringLiteral("5"));
        EXPECT_EQ(form->Logic.Settings.Percent3D, 5);
        for (const char* typed : {"150", "abc"}) {
            props.PercentEdit->setText(QLatin1String(typed));
            emit props.PercentEdit->textEdited(props.PercentEdit->text());
            EXPECT_EQ(form->Logic.Settings.Percent3D, 5) << typed;
        }
        // Three texts were entered but one box is expected, for 150. Raising 3 to 5 and ignoring
        // letters both happen without a message.
        EXPECT_EQ(boxes.shown().size(), 1);

        // Side by side does not exist for areas.
        props.TypeButtons[ckArea]->click();
        EXPECT_EQ(form->Logic.Settings.ChartType, ckArea);
        EXPECT_TRUE(props.StackRadios[csNone]->isChecked());
        EXPECT_EQ(form->Logic.Settings.Stacked, csNone);
        EXPECT_FALSE(props.StackRadios[csSideBySide]->isEnabled());
        // isVisibleTo asks whether the control would show inside the dialog, so the answer does
        // not depend on the dialog itself being on screen.
        EXPECT_TRUE(props.StackOptions->isVisibleTo(&props));
        EXPECT_FALSE(props.BarOptions->isVisibleTo(&props));

        props.AxisCheck->click();
        EXPECT_FALSE(form->Logic.Settings.AxisVisible);
        EXPECT_FALSE(props.HorzCheck->isEnabled());
        EXPECT_FALSE(props.VertCheck->isEnabled());
        props.TypeButtons[ckPie]->click();
        for (QWidget* w : {static_cast<QWidget*>(props.AxisCheck), static_cast<QWidget*>(props.HorzCheck),
                           static_cast<QWidget*>(props.VertCheck), static_cast<QWidget*>(props.FrameCheck)}) {
            EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        }

        // The fill choice "Top" is the file's top-to-bottom direction.
        props.GradientCheck->click();
        EXPECT_TRUE(props.GradFillOption->isEnabled());
        // The position of a radio button is not the number in the file: button 1 sets gdTopBottom,
        // which is written as GradientDirection=0 at the end of the test.
        props.FillRadios[1]->click();
        EXPECT_EQ(form->Logic.Settings.GradientDirection, gdTopBottom);
        return int(QDialog::Accepted);
    });
    // The setters above have already marked the chart as changed. Clearing the flag here means
    // that finding it set afterwards is the dialog's doing.
    form->Logic.SettingsChanged = false;
    form->PropertiesButtonClick();
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_TRUE(form->Logic.SettingsChanged);
    EXPECT_TRUE(form->isEnabled());
    ASSERT_TRUE(form->WriteChartFile(file("props.qkc")));
    EXPECT_TRUE(sectionOf(file("props.qkc"), "Chart").contains(QStringLiteral("GradientDirection=0")));
}

TEST_F(ChartWindow, DataPropertiesEditTheChartsCrosstabAndTheChartIsReadAgain)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->Crosstab.Active()) << form->Crosstab.BuildError.toStdString();
    ASSERT_TRUE(form->Table1->isEnabled());
    ASSERT_TRUE(form->TableButton->isEnabled());

    // Menu, tool button and popup each open the dialog at their page; the
    // chart's dialog has no Sorts or Columns page.
    struct Case {
        const char* name;
        std::function<void()> open;
        int page;
    };
    // The dialog is not closed between the rows, so the later ones also check that a request moves
    // to its own page whatever page was shown before.
    for (const Case& c : {Case{"Filter...", [form] { form->Filter1->trigger(); }, TDataPropLogic::FilterPage},
                          Case{"Recs", [form] { form->RecsButton->Click(); }, TDataPropLogic::RecPage},
                          Case{"popup", [form] { form->PopupDataProperties1->trigger(); }, TDataPropLogic::TabDefPage}}) {
        c.open();
        TDataPropForm* dialog = ::DataPropForm();
        ASSERT_NE(dialog, nullptr) << c.name;
        EXPECT_EQ(dialog->OwnerForm.data(), form) << c.name;
        EXPECT_EQ(dialog->NoteBook->currentIndex(), c.page) << c.name;
    }
    TDataPropForm* dialog = ::DataPropForm();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data Properties - Chart"));
    EXPECT_FALSE(dialog->NoteBook->isTabVisible(TDataPropLogic::SortPage));
    EXPECT_FALSE(dialog->NoteBook->isTabVisible(TDataPropLogic::ColsPage));

    // Another column field: the crosstab is built again and the chart read
    // from it, its columns now the status values.
    const QString status = form->TabSource().FieldByName(fld_STATUS)->DisplayLabel();
    // The combo lists fields by their display labels, so the status field is looked up by its
    // label and not by its field name.
    dialog->ColCombo->SetItemIndex(dialog->ColCombo->Items().indexOf(status));
    // The handler is called directly in place of a user's choice, and it has to run before Apply,
    // which is enabled once a change is noticed.
    dialog->CrossComboChange();
    ASSERT_TRUE(dialog->ApplyButton->isEnabled());
    form->Logic.SettingsChanged = false;
    dialog->ApplyChanges();
    EXPECT_EQ(form->Crosstab.ColumnFieldName, fld_STATUS);
    ASSERT_TRUE(form->Crosstab.Active());
    EXPECT_TRUE(form->Logic.SettingsChanged);
    EXPECT_EQ(form->Plan().LabelAxisTitle, status);
    ASSERT_FALSE(form->Plan().Series.isEmpty());
    // The crosstab is read afresh for its column count, so the plan is compared with the rebuilt
    // table and not with a fixed number of status values.
    EXPECT_EQ(form->Plan().Series.first().Points.size(), ReadChartTable(form->Crosstab).Columns.size());
    EXPECT_TRUE(form->SaveButton->isEnabled());

    // Refresh makes every field of the crosstab new: the open dialog lists those.
    form->RefreshCrosstab();
    ASSERT_FALSE(dialog->Logic.ShownColumns().isEmpty());
    // Compares field pointers and not names, because a dialog still holding the fields from before
    // the refresh would show the same names.
    EXPECT_EQ(dialog->Logic.ShownColumns()[0].Field, form->Crosstab.Fields(0));

    // Closing the window closes the dialog it owns.
    dialog->show();
    // Both flags are cleared so that closing asks no question, as this test has no scripted box to
    // answer one.
    form->Logic.SettingsChanged = false;
    form->Crosstab.SetViewChanged(false);
    form->close();
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ChartWindow, ReadingTheSourceShowsItsProgressAndHidesItAfter)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->Crosstab.Active());
    ASSERT_GT(form->TabSource().RecNum(), 1);
    // What the status panel and the progress show at one notice. It is recorded during the read
    // because the bar is hidden again by the time RefreshCrosstab returns.
    struct Seen {
        bool inProgress;
        QString text;
        int maximum;
        int position;
    };
    QList<Seen> seen;
    TFilterTable::NotifyEvent change = form->Crosstab.OnPercentChange;
    ASSERT_TRUE(change);
    form->Crosstab.OnPercentChange = [&](TFilterTable& table) {
        // The window's own handler runs first, so the snapshot shows the panel after this notice
        // has moved it. A missing bar is recorded as a maximum of -1, which no record count
        // equals.
        change(table);
        QProgressBar* bar = form->StatusPanel->ProgressBar();
        seen.append({form->StatusPanel->InProgress(), form->StatusPanel->LastText(), bar ? bar->maximum() : -1,
                     form->Progress().Position()});
    };
    // Both ways of reading: grouped by the server, and record by record
    // when a condition is tested on each row.
    for (bool filtered : {false, true}) {
        seen.clear();
        if (filtered) {
            // The range is wide and is there to put a condition on each row, which forces the
            // reading record by record. It is added in the second pass only, after the grouped
            // read has been checked.
            form->TabSource().Filters.AddRange(fld_ID, QStringLiteral("0"), QStringLiteral("99999999"));
        }
        // Counted after the filter is added, so the bar's maximum is compared with the records
        // this pass really reads.
        const int records = form->TabSource().RecNum();
        form->RefreshCrosstab();
        ASSERT_FALSE(seen.isEmpty()) << filtered;
        for (const Seen& s : seen) {
            EXPECT_TRUE(s.inProgress) << filtered;
            EXPECT_EQ(s.text, QStringLiteral("Reading...")) << filtered;
            EXPECT_EQ(s.maximum, records) << filtered;
        }
        // The bar ends full: every record read was counted.
        EXPECT_EQ(seen.last().position, records) << filtered;
        EXPECT_FALSE(form->StatusPanel->InProgress()) << filtered;
        EXPECT_FALSE(form->StatusPanel->ProgressBar()->isVisible()) << filtered;
        EXPECT_FALSE(form->Progress().Shown()) << filtered;
    }
}

TEST_F(ChartWindow, AReadThatFailsHalfWayTakesTheProgressAway)
{
    TChartForm* form = showChart();
    ASSERT_TRUE(form->Crosstab.Active());
    TFilterTable::NotifyEvent change = form->Crosstab.OnPercentChange;
    // The normal handler runs before the throw, so the failure strikes in the middle of a read
    // with the progress already moving.
    form->Crosstab.OnPercentChange = [&](TFilterTable& table) {
        change(table);
        throw EDatabaseError(QStringLiteral("The disk went away."));
    };
    // When the failure is shown the bar is gone; after it, the hourglass.
    bool stillReading = true;
    ScriptedDialogs dialogs;
    // Samples the panel at the moment the error dialog is up. The flag starts as true, so it turns
    // false only if the dialog came and the bar was already gone.
    dialogs.then([&](QDialog&) {
        stillReading = form->StatusPanel->InProgress();
        return int(QDialog::Accepted);
    });
    form->RefreshCrosstab();
    ASSERT_EQ(dialogs.shownCount(), 1);
    EXPECT_FALSE(stillReading);
    EXPECT_FALSE(form->Progress().Shown());
    // A null override cursor means the hourglass was taken back although the read ended in an
    // exception.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // The replacement handler throws at each notice and refers to a local of this test, while the
    // window lives on until TearDown, so the original is put back.
    form->Crosstab.OnPercentChange = change;
}

TEST_F(ChartWindow, HelpSaysItIsNotInstalledAndTheStandardMenusAreThere)
{
    TChartForm* form = showChart();
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    // The window is made active before F1 is sent, so the key reaches it as it would from a user.
    form->activateWindow();
    QTest::keyClick(form, Qt::Key_F1);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown().first().text, QStringLiteral("Help is not installed."));
    // The menus are looked up by object name at any depth below the window, so these names must
    // stay as they are even if the visible captions change.
    for (const char* menu : {"Tools1", "Window", "Help1"}) {
        EXPECT_NE(form->findChild<QMenu*>(QLatin1String(menu)), nullptr) << menu;
    }
    EXPECT_NE(form->findChild<QAction*>(QStringLiteral("About1")), nullptr);
}

} // namespace
} // namespace kest::test
