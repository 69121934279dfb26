// A tab of more requests than its first count takes in, as its user meets
// it: the first screen comes first, then the status bar counts every
// request of the tab and the list reaches the last of them.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"

#include <QTest>

namespace kest::test {
namespace {

class LargeTab : public ::testing::TestWithParam<ServerKind> {};

TEST_P(LargeTab, TheStatusBarCountsEveryRequestAndTheListReachesTheLast)
{
    JourneyClient client(3000, GetParam());
    if (!client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    // The first tab holds the open requests, in the order of their priority
    // (on a database server, pages of the tab are read in the order of
    // their IDs).
    const bool sql = GetParam() == ServerKind::Sql;
    const QStringList open = client.column([sql] {
        return QStringLiteral("select %1 from %2 where %3 < 'Z' order by %4")
            .arg(fld_ID, tblLog, fld_PRIORITY, sql ? fld_ID : fld_PRIORITY + QStringLiteral(", ") + fld_ID);
    });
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

INSTANTIATE_TEST_SUITE_P(OnEachServer, LargeTab, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
