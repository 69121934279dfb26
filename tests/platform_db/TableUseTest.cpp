// How a program's use of tables shows to others: one use file per session
// and database names every table its objects have open and the rows they
// hold, follows each open, lock and close, and a killed program's
// registrations count for nothing and are removed by a clean-up that
// leaves the living alone.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"

#include "platform/db/LockFiles.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QDir>

using namespace kest::test;
using namespace kest::db;

namespace {

class TableUse : public ScratchDatabase {
protected:
    TableUse()
    {
        for (const char* name : {"Req", "Other"}) {
            createTable(name, {{"ID", ftInteger, 0, true}, {"Qty", ftInteger}}, {{"", "ID", ixPrimary}});
            fill(name, {{1, 10}, {2, 20}, {3, 30}});
        }
    }
    QString dir() const { return folder_.path(); }
    // The sessions' table use files of the database.
    int useFiles() const { return int(QDir(dir() + "/kest-locks").entryList({"*.use"}, QDir::Files).size()); }
    // Each program using the table, as (pid, locks).
    QList<QPair<qint64, int>> holders(const QString& table) const
    {
        QList<QPair<qint64, int>> out;
        for (const LockHolder& h : lockHolders(dir(), table)) {
            out.append({h.pid, h.locks});
        }
        return out;
    }
    static qint64 self() { return QCoreApplication::applicationPid(); }
};

TEST_F(TableUse, SessionKeepsOneFileThatFollowsEveryOpenLockAndClose)
{
    TTable& first = open("Req");
    TTable& second = open("Req");
    TTable& other = open("Other");
    second.Locate("ID", 2, {});
    second.Edit();
    EXPECT_EQ(useFiles(), 1);
    EXPECT_EQ(holders("Req"), (QList<QPair<qint64, int>>{{self(), 1}}));
    EXPECT_EQ(holders("Other"), (QList<QPair<qint64, int>>{{self(), 0}}));

    second.Cancel();
    EXPECT_EQ(holders("Req"), (QList<QPair<qint64, int>>{{self(), 0}}));
    second.Close();
    EXPECT_EQ(holders("Req"), (QList<QPair<qint64, int>>{{self(), 0}})) << "one object still has the table open";
    first.Close();
    EXPECT_TRUE(holders("Req").isEmpty());
    EXPECT_EQ(holders("Other"), (QList<QPair<qint64, int>>{{self(), 0}}));
    other.Close();
    EXPECT_TRUE(holders("Other").isEmpty());
    EXPECT_EQ(useFiles(), 1);

    TempFolder control;
    Peer peer({"session", dir(), control.path(), "Req"});
    ASSERT_TRUE(peer.expect("ready"));
    EXPECT_EQ(useFiles(), 2);
    EXPECT_EQ(holders("Req"), (QList<QPair<qint64, int>>{{peer.pid(), 0}}));
}

TEST_F(TableUse, KilledProgramsRegistrationsCountForNothingAndCleanUpSparesTheLiving)
{
    TempFolder control;
    Peer live({"edit", dir(), "Req", "1", control.path()});
    Peer doomed({"edit", dir(), "Req", "2", control.path()});
    ASSERT_TRUE(live.expect("editing"));
    ASSERT_TRUE(doomed.expect("editing"));
    TTable& mine = open("Req");
    mine.Locate("ID", 3, {});
    mine.Edit();
    ASSERT_EQ(holders("Req").size(), 3);
    doomed.killHard();

    const QList<QPair<qint64, int>> living{{live.pid(), 1}, {self(), 1}};
    auto sorted = [](QList<QPair<qint64, int>> l) {
        std::sort(l.begin(), l.end());
        return l;
    };
    EXPECT_EQ(sorted(holders("Req")), sorted(living)) << "the dead program is still listed";
    // Its table use file and its database use go; nothing of the living does.
    EXPECT_EQ(removeStaleLocks(dir()), 2);
    EXPECT_EQ(removeStaleLocks(dir()), 0);
    EXPECT_EQ(useFiles(), 2);
    EXPECT_EQ(sorted(holders("Req")), sorted(living));
    EXPECT_EQ(databaseUsers(dir()).size(), 2);

    // Its record lock went with it; the others' stay.
    mine.Cancel();
    mine.Locate("ID", 2, {});
    mine.Edit();
    mine.Cancel();
    mine.First();
    expectEngineError(errc::RecordLocked, [&] { mine.Edit(); });
}

} // namespace
