// The user leaves the program (File > Exit, or the main window's close)
// with a list and a chart open and a request retitled but not saved, then
// answers Cancel to "Save Work Request": the program stays open as it was,
// the list and the chart still there and the request still in Edit with
// what was typed. On both servers.

#include "DetailJourney.h"
#include "TypingJourney.h"

#include "views/charts/ChartForm.h"

#include <QMenuBar>

namespace kest::test {
namespace {

struct ExitCase {
    ServerKind server;
    bool fileExit; // File > Exit; else the title bar's close
};

std::string exitCaseName(const ::testing::TestParamInfo<ExitCase>& info)
{
    return std::string(info.param.server == ServerKind::Sql ? "Sql" : "Shared")
        + (info.param.fileExit ? "FileExit" : "TitleBar");
}

class ExitWithUnsavedEdit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ExitWithUnsavedEdit, CancelKeepsEveryWindowAsItWas)
{
    JourneyClient client(10, GetParam().server);
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    TCrossTabForm* list = openByButton(*main, QStringLiteral("ListButton"));
    ASSERT_NE(list, nullptr);
    auto* chart = openByButton<TChartForm>(*main, QStringLiteral("ChartButton"));
    ASSERT_NE(chart, nullptr);
    // A row other than the first, opened after the views.
    TProbForm* detail = openRow(*main, 3);
    ASSERT_NE(detail, nullptr);
    QTest::mouseClick(detail->EditButton, Qt::LeftButton);
    ASSERT_EQ(detail->Mode(), TProbMode::Edit);
    const QString typed = QStringLiteral("Retitled, then the program closed");
    typeOver(*detail->Log_TITLE, typed);

    {
        ScriptedBoxes boxes;
        boxes.answer(IdCancel);
        if (GetParam().fileExit) {
            QMenu* file = main->findChild<QMenu*>(QStringLiteral("File1"));
            ASSERT_NE(file, nullptr);
            clickMenuItem(*file, QStringLiteral("Exit"));
        } else {
            EXPECT_FALSE(main->close());
        }
        QStringList captions;
        for (const auto& box : boxes.shown()) {
            captions << box.caption;
        }
        EXPECT_TRUE(captions.contains(QStringLiteral("Save Work Request"))) << captions.join(u'|').toStdString();
    }
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(list->isVisible()) << "the list window closed before the request window was asked";
    EXPECT_TRUE(chart->isVisible()) << "the chart window closed before the request window was asked";
    EXPECT_TRUE(detail->isVisible());
    EXPECT_EQ(detail->Mode(), TProbMode::Edit);
    EXPECT_EQ(detail->Log_TITLE->text(), typed);

    {
        ScriptedBoxes boxes;
        boxes.answer(IdNo);
        EXPECT_TRUE(detail->close());
    }
    client.stop();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ExitWithUnsavedEdit,
                         ::testing::Values(ExitCase{ServerKind::Shared, true}, ExitCase{ServerKind::Shared, false},
                                           ExitCase{ServerKind::Sql, true}, ExitCase{ServerKind::Sql, false}),
                         exitCaseName);

} // namespace
} // namespace kest::test
