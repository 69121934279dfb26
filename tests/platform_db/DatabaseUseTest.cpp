// A whole database in use by several programs: the users it has, an
// exclusive hold that keeps the others out (and is kept out by them), and
// the compaction that needs the database alone.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"

#include "platform/db/Compact.h"
#include "platform/db/Driver.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Session.h"
#include "platform/db/TransactionGuard.h"

#include <QCoreApplication>
#include <algorithm>

using namespace kest::test;
using namespace kest::db;

namespace {

class DatabaseUse : public ScratchDatabase {
protected:
    DatabaseUse()
    {
        createTable("Big", {{"ID", ftInteger, 0, true}, {"Text", ftMemo}}, {{"", "ID", ixPrimary}});
        createTable("Keep", {{"ID", ftInteger, 0, true}}, {{"", "ID", ixPrimary}});
        QList<QVariantList> rows;
        for (int i = 1; i <= 100; ++i) {
            rows.append({i, QString(4000, QChar('a' + i % 26))});
        }
        fill("Big", rows);
        fill("Keep", {{1}, {2}, {3}});
    }
    QString dir() const { return folder_.path(); }
    QStringList sessionArgs() const { return {"session", dir(), dir()}; }
    qint64 pragma(const QString& name)
    {
        auto r = run(db_->connection(), "PRAGMA " + name);
        return r.stmt->int64(0);
    }
};

TEST_F(DatabaseUse, CompactDropsFreePagesAndKeepsTheRows)
{
    run(db_->connection(), "DELETE FROM Big WHERE ID > 10");
    ASSERT_GT(pragma("freelist_count"), 0);
    compactDatabase(*db_);
    EXPECT_EQ(pragma("freelist_count"), 0);
    EXPECT_EQ(column(open("Keep"), "ID"), QStringList({"1", "2", "3"}));
    EXPECT_EQ(open("Big").RecordCount(), 10);
}

TEST_F(DatabaseUse, AnotherProgramWithTheDatabaseOpenRefusesCompactUntilItIsGone)
{
    Peer peer(sessionArgs());
    ASSERT_TRUE(peer.expect("ready"));
    const QList<LockHolder> users = databaseUsers(dir());
    ASSERT_EQ(users.size(), 2);
    EXPECT_TRUE(std::any_of(users.begin(), users.end(), [&](const LockHolder& h) { return h.pid == peer.pid(); }));

    try {
        compactDatabase(*db_);
        FAIL() << "compacted while another program had the database open";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::TableBusy);
        EXPECT_TRUE(e.Message.contains("User: " + networkUserName())) << e.Message.toStdString();
    }
    expectEngineError(errc::TableBusy, [&] { ExclusiveDatabase alone(*db_); });

    // A killed program holds nothing.
    peer.killHard();
    EXPECT_EQ(databaseUsers(dir()).size(), 1);
    compactDatabase(*db_);
    ExclusiveDatabase alone(*db_);
}

// A session registers its session file in one control directory only; the
// programs connected to a database are those with that database open,
// wherever they registered.
TEST_F(DatabaseUse, ConnectedSessionsAreTheProgramsWithThatDatabaseOpen)
{
    TempFolder otherDir;
    TDatabase second;
    second.SetDatabaseName("Second");
    second.SetDirectory(otherDir.path());
    second.CreateDatabase(kest::db::JournalMode::WriteAhead);
    const auto pids = [](TDatabase& db) {
        QList<qint64> out;
        for (const SessionInfo& s : db.ConnectedSessions()) {
            out.append(s.pid);
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const qint64 me = QCoreApplication::applicationPid();
    EXPECT_EQ(pids(second), QList<qint64>({me}));

    // Registered in this database's directory, but using only the second one.
    Peer peer({"session", otherDir.path(), dir()});
    ASSERT_TRUE(peer.expect("ready"));
    EXPECT_EQ(pids(*db_), QList<qint64>({me}));
    QList<qint64> both{me, peer.pid()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(pids(second), both);
    const QList<SessionInfo> sessions = second.ConnectedSessions();
    EXPECT_TRUE(std::all_of(sessions.begin(), sessions.end(), [](const SessionInfo& s) {
        return s.user == networkUserName() && !s.host.isEmpty();
    }));

    peer.killHard();
    EXPECT_EQ(pids(second), QList<qint64>({me}));
}

TEST_F(DatabaseUse, ClosingADatabaseEndsItsUse)
{
    TSession other;
    TDatabase theirs(&other);
    theirs.SetDirectory(dir());
    theirs.Open();
    expectEngineError(errc::TableBusy, [&] { compactDatabase(*db_); });

    // Closed but not destroyed: the database no longer counts as in use.
    theirs.Close();
    compactDatabase(*db_);
    theirs.Open();
    expectEngineError(errc::TableBusy, [&] { compactDatabase(*db_); });
}

TEST_F(DatabaseUse, ExclusiveHoldKeepsOtherProgramsOutUntilReleased)
{
    {
        ExclusiveDatabase alone(*db_);
        Peer refused(sessionArgs());
        EXPECT_EQ(refused.finish(), 1);
        EXPECT_TRUE(refused.errors().contains("Database is in use by another program"));
        // This program's own tables still open.
        EXPECT_EQ(open("Keep").RecordCount(), 3);
    }
    Peer admitted(sessionArgs());
    EXPECT_TRUE(admitted.expect("ready"));
}

TEST_F(DatabaseUse, CompactInsideATransactionIsRefused)
{
    TransactionGuard tx(*db_);
    expectEngineError(errc::EngineError, [&] { compactDatabase(*db_); });
}

} // namespace
