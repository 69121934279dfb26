// A report of a crosstab whose crosstab can no longer be built: refreshed
// after the requests gained more priorities than a crosstab has columns,
// it says why, as the crosstab window does, instead of calling the report
// empty.

#include "JourneyClient.h"

#include "controls/dialogs/ErrorForm.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"
#include "views/lists/CrossTabForm.h"
#include "views/reports/PrtImage.h"

#include <QApplication>

namespace kest::test {
namespace {

TEST(CrosstabReportJourney, ARefreshThatCannotBuildTheCrosstabSaysWhy)
{
    constexpr int Requests = 300;
    JourneyClient client(Requests);
    ASSERT_TRUE(client.available());
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    auto* crosstab = openAllRequestsCrosstab(*main);
    ASSERT_NE(crosstab, nullptr);
    auto* report = openByButton<TPrtImage>(*crosstab, QStringLiteral("ReportButton"));
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->IsCrosstab());
    ASSERT_GT(report->View().RecNum(), 0);

    // Each request gets a priority of its own: one column each, more than
    // a crosstab can hold.
    client.exec([] { return QStringLiteral("update %1 set %2 = 'P' || %3").arg(tblLog, fld_PRIORITY, fld_ID); });

    QString caption;
    QString message;
    ScriptedDialogs dialogs;
    dialogs.then([&](QDialog& d) {
        if (auto* box = qobject_cast<TErrorForm*>(&d)) {
            caption = box->windowTitle();
            message = box->Message();
        }
        return int(QDialog::Accepted);
    });
    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    QTest::mouseClick(report->RefreshButton, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(caption, QStringLiteral("Cannot Create Crosstab"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("Maximum of 255 columns exceeded."))) << message.toStdString();
    for (const MessageBoxRequest& box : boxes.shown()) {
        ADD_FAILURE() << "also shown: " << box.caption.toStdString() << ": " << box.text.toStdString();
    }
    EXPECT_TRUE(report->PreviewNotice().contains(QStringLiteral("Maximum of 255 columns exceeded.")))
        << report->PreviewNotice().toStdString();
    EXPECT_TRUE(report->isEnabled());

    report->View().SetViewChanged(false);
    delete report;
    crosstab->View().SetViewChanged(false);
    delete crosstab;
}

} // namespace
} // namespace kest::test
