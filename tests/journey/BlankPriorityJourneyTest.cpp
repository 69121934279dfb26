// Requests whose priority is blank, as sites come to hold them (cleared in
// the detail window it is stored as null; another program may write an
// empty text), on either kind of server: the open requests and every record
// set list each of their requests once, the blank ones first as the
// priority index orders them, down to the last row that Ctrl+End reaches,
// and the tab's Save As CSV holds the same rows in the same order.

#include "JourneyClient.h"

#include "controls/bars/KestStatusPanel.h"

#include <QSet>
#include <QTemporaryDir>
#include <algorithm>

namespace kest::test {
namespace {

class BlankPriority : public ::testing::TestWithParam<ServerKind> {};

QStringList repeated(const QStringList& ids)
{
    QStringList twice;
    QSet<QString> seen;
    for (const QString& id : ids) {
        if (seen.contains(id)) {
            twice << id;
        }
        seen.insert(id);
    }
    return twice;
}

// What the user sees of the current tab and gets from its Save As CSV:
// the rows in the grid, the count in the status bar, the row Ctrl+End
// reaches and the rows read again from the end upwards.
void expectTab(TPevForm& main, const QStringList& expected, const QString& folder, const QString& what)
{
    SCOPED_TRACE(what.toStdString());
    TFilterDBGrid& grid = *main.Grid;
    const int idColumn = columnOf(grid, fld_ID);
    ASSERT_GE(idColumn, 0);
    const QStringList shown = shownColumn(grid, fld_ID);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(repeated(shown), QStringList()) << "requests shown twice";
    EXPECT_EQ(main.StatusPanel->CountPanel()->Text(), QString::number(expected.size()) + QStringLiteral(" Records"));

    QAbstractItemView* rows = grid.InnerGrid();
    rows->setFocus();
    QTest::keyClick(rows, Qt::Key_End, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(grid.GetRow(), expected.size() - 1);
    EXPECT_EQ(grid.GetCell(idColumn, int(expected.size()) - 1), expected.last()) << "the last row Ctrl+End reaches";
    QStringList upwards;
    for (int r = int(expected.size()) - 1; r >= 0; --r) {
        upwards.prepend(grid.GetCell(idColumn, r));
    }
    EXPECT_EQ(upwards, expected) << "read from the end";
    QTest::keyClick(rows, Qt::Key_Home, Qt::ControlModifier);
    QApplication::processEvents();

    const QString csv = folder + QStringLiteral("/tab.csv");
    QFile::remove(csv);
    ASSERT_NO_FATAL_FAILURE(saveAs(main, 2, csv));
    EXPECT_EQ(csvIds(csv, main.CurrentView()->FieldByName(fld_ID)->DisplayLabel()), shown) << "the tab's CSV";
}

TEST_P(BlankPriority, TheOpenRequestsAndEveryRecordSetListEachRequestOnceBlanksFirst)
{
    JourneyClient client(160, GetParam());
    SKIP_WITHOUT_SERVER(client);
    const QStringList open = client.column([] {
        return QStringLiteral("select %1 from %2 where %3 < 'Z' order by %1").arg(fld_ID, tblLog, fld_PRIORITY);
    });
    ASSERT_GT(open.size(), 40);
    // Blank priorities, the last open request's among them (the last row of
    // the index before), and people whose record sets hold blanks and values.
    // The dictionary's names are read inside the statements (see JourneyClient::exec).
    const auto set = [&client](const QString* field, const QString& value, const QStringList& ids) {
        client.exec([field, value, ids] {
            return QStringLiteral("update %1 set %2 = %3 where %4 in (%5)")
                .arg(tblLog, *field, value, fld_ID, ids.join(u','));
        });
    };
    set(&fld_PRIORITY, QStringLiteral("NULL"), {open[3], open[17], open[30], open.last()});
    set(&fld_PRIORITY, QStringLiteral("''"), {open[9], open[24]});
    set(&fld_OWNER, QStringLiteral("'TESTER'"), {open[3], open[9], open[12], open[13], open.last()});
    set(&fld_CO_OWNER, QStringLiteral("'TESTER'"), {open[17], open[20], open[24]});
    set(&fld_CLOSED_BY, QStringLiteral("'TESTER'"), {open[30], open[31]});

    TPevForm* main = client.start();
    ASSERT_NE(main, nullptr);
    QTemporaryDir folder;
    // The priority index's order: null, then empty, then the values.
    const auto openWhere = [&client](const QString* person) {
        return client.column([person] {
            return QStringLiteral(
                       "select %1 from %2 where (%3 is null or %3 < 'Z')%4 order by case when %3 is null then 0 "
                       "when %3 = '' then 1 else 2 end, %3, %1")
                .arg(fld_ID, tblLog, fld_PRIORITY,
                     person != nullptr ? QStringLiteral(" and %1 = 'TESTER'").arg(*person) : QString());
        });
    };
    const QStringList openRequests = openWhere(nullptr);
    // The site's own blank request leads with the nulls set here.
    QList<int> nulls{open[3].toInt(), open[17].toInt(), open[30].toInt(), open.last().toInt()};
    if (client.odd().blankFields > 0) {
        nulls << client.odd().blankFields;
    }
    std::sort(nulls.begin(), nulls.end());
    QStringList blanksFirst;
    for (const int id : nulls) {
        blanksFirst << QString::number(id);
    }
    blanksFirst << open[9] << open[24];
    ASSERT_EQ(openRequests.mid(0, blanksFirst.size()), blanksFirst);
    expectTab(*main, openRequests, folder.path(), QStringLiteral("Open Requests"));

    const struct {
        const char* name;
        const QString* person; // the field that names the logged-in user; none: every open request
    } recordSets[] = {
        {"Owner Records", &fld_OWNER},
        {"Co-owner Records", &fld_CO_OWNER},
        {"Closed By Records", &fld_CLOSED_BY},
        {"All Open Records", nullptr},
    };
    for (int s = 0; s < int(std::size(recordSets)); ++s) {
        ASSERT_NO_FATAL_FAILURE(chooseRecordSet(*main, s));
        const QStringList expected = openWhere(recordSets[s].person);
        ASSERT_GE(expected.size(), 2);
        expectTab(*main, expected, folder.path(), QString::fromLatin1(recordSets[s].name));
    }
    ASSERT_NO_FATAL_FAILURE(chooseRecordSet(*main, 4));
    expectTab(*main, client.column([] { return QStringLiteral("select %1 from %2 order by %1").arg(fld_ID, tblLog); }),
              folder.path(), QStringLiteral("All Records"));
}

INSTANTIATE_TEST_SUITE_P(OnEachServer, BlankPriority, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
