// The report a user gets from the main window's tab as it comes: every one
// of the tab's default columns is on the page, and printing it says nothing
// of a report too wide.

#include "JourneyClient.h"

#include "controls/bars/SpeedBtn.h"
#include "data/tables/KestDB.h"
#include "views/reports/PrtImage.h"
#include "views/reports/ReportPainter.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace kest::test {
namespace {

TPrtImage* reportWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* report = qobject_cast<TPrtImage*>(w); report != nullptr && report->isVisible()) {
            return report;
        }
    }
    return nullptr;
}

QStringList captions(const ScriptedBoxes& boxes)
{
    QStringList out;
    for (const auto& box : boxes.shown()) {
        out << box.caption;
    }
    return out;
}

// The IDs that begin the record lines of the printout, page after page.
QStringList printedIds(const QString& pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    QStringList ids;
    const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+\\p{L}"));
    for (const QString& l : QString::fromUtf8(text.readAllStandardOutput()).split(u'\n')) {
        if (const QRegularExpressionMatch m = line.match(l); m.hasMatch()) {
            ids << m.captured(1);
        }
    }
    return ids;
}

class DefaultReport : public ::testing::TestWithParam<ServerKind> {};

// More requests than a report's walk looks notes up for at once, so the
// printout crosses several such batches.
TEST_P(DefaultReport, TheDefaultColumnsFitThePageAndPrintWhatTheTabShows)
{
    JourneyClient client(150, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    clickTab(*main->NoteBook, main->NoteBook->GetTabRect(1));

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(1);
    auto* design = main->findChild<TSpeedBtn*>(QStringLiteral("ReportDesignButton"));
    ASSERT_NE(design, nullptr);
    QTest::mouseClick(design, Qt::LeftButton);
    TPrtImage* report = reportWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(captions(boxes), QStringList());
    int visible = 0;
    for (int f = 0; f < report->View().FieldCount(); ++f) {
        visible += report->View().Fields(f)->Visible() ? 1 : 0;
    }
    ASSERT_EQ(visible, DefaultLogColumns().size()) << "the tab's default columns";
    ASSERT_NE(report->Painter(), nullptr);
    EXPECT_EQ(report->Painter()->ColumnField.size(), visible);

    // Printed (to a file, there being no printer), it says only that it printed.
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        dynamic_cast<QFileDialog&>(d).selectFile(file);
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(report->Print1->isEnabled());
    report->Print1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(captions(boxes), QStringList{QStringLiteral("Report Printed")});
    // Every request the tab shows, in its order, one line each.
    const QStringList shown = shownColumn(*main->Grid, fld_ID);
    ASSERT_GT(shown.size(), 100);
    EXPECT_EQ(printedIds(file), shown);
    delete report;
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, DefaultReport, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
