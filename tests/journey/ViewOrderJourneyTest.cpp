// The rows of a view come in the same order on either kind of server: a
// tab without a sort in the order of its index (the open requests by
// priority), a sorted tab by its sort; a list file on People, whose key is
// a text, opens and moves from row to row as it does on the shared
// directory.

#include "JourneyClient.h"

#include <QPointer>

namespace kest::test {
namespace {

class ViewOrder : public ::testing::TestWithParam<ServerKind> {};

TEST_P(ViewOrder, ATabShowsItsIndexOrderWithoutASortAndItsSortWithOne)
{
    JourneyClient client(120, GetParam());
    if (!client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const auto openRequestsBy = [&client](const QString& order) {
        return client.column([order] {
            // A blank value is inside the range and sorts before every other.
            return QStringLiteral("select %1 from %2 where coalesce(%3, '') < 'Z' order by %4 is not null, %4, %1")
                .arg(fld_ID, tblLog, fld_PRIORITY, order);
        });
    };
    // The tab's view has the priority index and no sort.
    const QStringList byPriority = openRequestsBy(fld_PRIORITY);
    ASSERT_GT(byPriority.size(), 20);
    ASSERT_NE(byPriority, openRequestsBy(fld_ID)) << "the demo's priorities must not follow the IDs";
    EXPECT_EQ(shownColumn(*main->Grid, fld_ID), byPriority);

    clickHeader(*main->Grid, fld_OWNER);
    ASSERT_EQ(main->CurrentView()->Sorts, QStringList{fld_OWNER});
    EXPECT_EQ(shownColumn(*main->Grid, fld_ID), openRequestsBy(fld_OWNER));
}

TEST_P(ViewOrder, AListOnPeopleWithItsTextKeyOpensAndMovesRowByRow)
{
    JourneyClient client(5, GetParam());
    if (!client.available()) {
        GTEST_SKIP() << "no PostgreSQL test server";
    }
    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    const QString file = client.fixture().folder() + QStringLiteral("/people.qkl");
    writeFile(file, QStringLiteral("[Table]\r\nTableName=%1\r\nDatabaseName=%2\r\n[Fields]\r\n%3=1=User\r\n%4=1=Group\r\n")
                        .arg(tblPeople, LogDatabaseName, fld_Name, fld_Perm));
    ScriptedBoxes boxes;
    QPointer<TCrossTabForm> list = openViewFile(*main, file);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(boxes.shown().isEmpty()) << boxes.shown().value(0).text.toStdString();

    // People in the order of their key, the user's name.
    const QStringList people = client.column([] { return QStringLiteral("select %1 from %2 order by %1").arg(fld_Name, tblPeople); });
    ASSERT_GE(people.size(), 3);
    EXPECT_EQ(shownColumn(*list->Grid, fld_Name), people);

    QAbstractItemView* rows = list->Grid->InnerGrid();
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_Down);
    QTest::keyClick(rows, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(list->Grid->GetRow(), 2);
    QTest::keyClick(rows, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(list->Grid->GetRow(), people.size() - 1);
    EXPECT_EQ(list->Grid->GetCell(columnOf(*list->Grid, fld_Name), int(people.size()) - 1), people.last());
    delete list.data();
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, ViewOrder, ::testing::Values(ServerKind::Shared, ServerKind::Sql), serverKindName);

} // namespace
} // namespace kest::test
