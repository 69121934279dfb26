// Change polling between programs: saves made by other processes on the
// shared database are each reported once to the polling program, also
// while two of them save at the same time.

#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Holds a scratch database with forty items, an empty change table and an open view that polls it.
// Members are destroyed in reverse order, so the view goes before the change table it points to,
// and the folder goes last.
class ChangePolling : public ::testing::Test {
protected:
    ChangePolling()
    {
        db_.SetDatabaseName(QStringLiteral("Work"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        TTable items;
        items.SetDatabaseName(QStringLiteral("Work"));
        items.SetTableName(QStringLiteral("Items"));
        items.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
        items.FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
        items.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
        items.CreateTable();
        items.Open();
        for (int id = 1; id <= 40; ++id) {
            items.Append();
            items.Fields(0)->SetValue(id);
            items.Fields(1)->SetValue(0);
            items.Post();
        }
        items.Close();
        TTable chg;
        chg.SetDatabaseName(QStringLiteral("Work"));
        chg.SetTableName(QStringLiteral("Chg"));
        chg.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        chg.FieldDefs().Add(QStringLiteral("Stamp"), ftInteger);
        // The unique key on Stamp means two programs that both work out the same highest + 1
        // cannot both keep it.
        chg.IndexDefs().Add(QString(), QStringLiteral("Stamp"), ixPrimary | ixUnique);
        chg.CreateTable();
        changes_.SetDatabaseName(QStringLiteral("Work"));
        changes_.SetTableName(QStringLiteral("Chg"));
        view_.SetDatabaseName(QStringLiteral("Work"));
        view_.SetTableName(QStringLiteral("Items"));
        view_.ChangeTable = &changes_;
        view_.ChangeFieldName = QStringLiteral("Stamp");
        view_.SetActive(true);
    }

    void startPeer(QProcess& p, const QList<int>& ids)
    {
        // The peer takes the directory as its first argument and every later one as an ID to save,
        // in this order.
        QStringList args{folder_.path()};
        for (int id : ids) {
            args << QString::number(id);
        }
        p.start(QStringLiteral(KEST_CHANGE_PEER), args);
    }
    static void finish(QProcess& p)
    {
        // waitForFinished returns false for a process that has already ended, so only a running
        // one is waited for.
        if (p.state() != QProcess::NotRunning) {
            ASSERT_TRUE(p.waitForFinished(60000));
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    kest::test::TempFolder folder_;
    TDatabase db_;
    TTable changes_;
    TFilterTable view_;
};

TEST_F(ChangePolling, OtherProgramsSavesAreReportedOnceEach)
{
    TChangeMark mark;
    QList<int> ids;
    // Polling the empty change table first shows that a new mark reports nothing.
    view_.GetChangedIDs(ids, mark);
    ASSERT_TRUE(ids.isEmpty());

    QProcess one;
    startPeer(one, {2, 3, 2});
    finish(one);
    view_.GetChangedIDs(ids, mark);
    // Saving 2, 3 and 2 again writes stamps 1, 2 and 3: item 2 is listed once though saved twice,
    // and the mark ends at the highest stamp.
    EXPECT_EQ(ids, (QList<int>{2, 3}));
    EXPECT_EQ(mark.LastChange, 3);

    // Two programs saving while the poll runs between their saves.
    QList<int> even, odd;
    for (int id = 1; id <= 40; ++id) {
        (id % 2 == 0 ? even : odd) << id;
    }
    QProcess a, b;
    startPeer(a, even);
    startPeer(b, odd);
    // Cleared only here, so the list gathers the results of all the polls that follow.
    ids.clear();
    while (a.state() != QProcess::NotRunning || b.state() != QProcess::NotRunning) {
        view_.GetChangedIDs(ids, mark);
        // Each wait lasts at most 5 ms, which paces the polling while the peers go on saving.
        a.waitForFinished(5);
        b.waitForFinished(5);
    }
    finish(a);
    finish(b);
    // Picks up saves committed after the loop's last poll. The two peers' saves interleave
    // unpredictably, hence the sort before comparing.
    view_.GetChangedIDs(ids, mark);
    std::sort(ids.begin(), ids.end());
    QList<int> all;
    for (int id = 1; id <= 40; ++id) {
        all << id;
    }
    EXPECT_EQ(ids, all);
    // The 3 earlier saves plus 40 new ones, each with its own stamp.
    EXPECT_EQ(mark.LastChange, 43);
    ids.clear();
    view_.GetChangedIDs(ids, mark);
    EXPECT_TRUE(ids.isEmpty());
}

} // namespace
