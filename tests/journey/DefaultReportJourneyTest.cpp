// The report a user gets from the main window's tab as it comes: every one
// of the tab's default columns is on the page, and printing it says nothing
// of a report too wide.

#include "JourneyClient.h"

#include "controls/bars/SpeedBtn.h"
#include "views/reports/PrtImage.h"
#include "views/reports/ReportPainter.h"

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QFileDialog>
#include <QFileInfo>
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

TEST(DefaultReport, TheDefaultColumnsFitThePageAndPrint)
{
    JourneyClient client(40);
    ASSERT_TRUE(client.available());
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
    ASSERT_EQ(visible, 8) << "the tab's default columns";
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
    EXPECT_TRUE(QFileInfo(file).size() > 0);
    delete report;
}

} // namespace
} // namespace kest::test
