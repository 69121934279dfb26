// A tab of more requests than its first count takes in, as its user meets
// it: the first screen comes first, then the status bar counts every
// request of the tab and the list reaches the last of them.

#include "DetailJourney.h"

#include "controls/bars/KestStatusPanel.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/combos/KestComboEdit.h"
#include "controls/edits/KestDBEdit.h"

#include <QTest>

namespace kest::test {
namespace {

class LargeTab : public ::testing::TestWithParam<ServerKind> {};

TEST_P(LargeTab, TheStatusBarCountsEveryRequestAndTheListReachesTheLast)
{
    JourneyClient client(3000, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // The first tab holds the open requests, in the order of their priority.
    const QStringList open = client.openRequestIds();
    ASSERT_GT(open.size(), 1000) << "the tab must hold more rows than a first screen counts";
    QApplication::processEvents();

    EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), QString::number(open.size()) + QStringLiteral(" Records"));
    QAbstractItemView* rows = main->Grid->InnerGrid();
    EXPECT_EQ(rows->model()->rowCount(), open.size());
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(main->Grid->GetRow(), open.size() - 1);
    EXPECT_EQ(main->Grid->GetCell(columnOf(*main->Grid, fld_ID), open.size() - 1), open.last());
}

// Saves in the detail window that take the request out of the tab, bring it
// back and leave it where it is: after each the status bar holds the tab's
// exact count, which the program keeps from its own saves.
TEST_P(LargeTab, TheStatusBarCountsTheTabExactlyAfterEachSave)
{
    JourneyClient client(1200, GetParam());
    SKIP_WITHOUT_SERVER(client);
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const auto openRequests = [&client] {
        return client.column([] { return QStringLiteral("select count(*) from %1 where coalesce(%2, '') < 'Z'").arg(tblLog, fld_PRIORITY); })
                   .value(0) +
               QStringLiteral(" Records");
    };
    const auto settle = [main] { settleMainWindow(*main); };
    settle();
    ASSERT_EQ(main->StatusPanel->CountPanel()->Text(), openRequests());
    TProbForm* detail = openRow(*main, 0);
    ASSERT_NE(detail, nullptr);
    const QString id = detail->TabLog.FieldByName(fld_ID)->AsString();

    const struct {
        const char* name;
        TKestDBEdit* TProbForm::*edit;
        TKestDBComboEdit* TProbForm::*combo;
        QString text;
        int change;   // to the tab's count
    } cases[] = {
        {"closed: out of the tab", nullptr, &TProbForm::Log_PRIORITY, QStringLiteral("Z-Closed"), -1},
        {"retitled while closed", &TProbForm::Log_TITLE, nullptr, QStringLiteral("Still closed"), 0},
        {"open again: back in the tab", nullptr, &TProbForm::Log_PRIORITY, QStringLiteral("2-High"), 1},
        {"retitled while open", &TProbForm::Log_TITLE, nullptr, QStringLiteral("Open and retitled"), 0},
    };
    int shown = main->StatusPanel->CountPanel()->Text().section(u' ', 0, 0).toInt();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(detail->EditButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::Edit);
        QWidget* editor = c.edit != nullptr ? static_cast<QWidget*>(detail->*c.edit) : detail->*c.combo;
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, c.text);
        QTest::keyClick(editor, Qt::Key_Tab);
        QTest::mouseClick(detail->SaveButton, Qt::LeftButton);
        ASSERT_EQ(detail->Mode(), TProbMode::View);
        settle();
        shown += c.change;
        EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), openRequests());
        EXPECT_EQ(main->StatusPanel->CountPanel()->Text(), QString::number(shown) + QStringLiteral(" Records"));
    }
    EXPECT_EQ(client.column([] { return QStringLiteral("select %1 from %2 where %3 = :id").arg(fld_Title, tblLog, fld_ID); },
                            {{QStringLiteral("id"), id}}),
              QStringList{QStringLiteral("Open and retitled")});
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, LargeTab, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
