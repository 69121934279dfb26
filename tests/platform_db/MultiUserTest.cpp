// Several programs on one database: record locks seen across processes, a
// killed program's locks and session gone at once, stale clean-up that
// spares the living, other programs' commits after Refresh, and the busy
// wait that ends in a clear error.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"
#include "tests/support/ChildProcess.h"

#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/SqliteConnection.h"
#include "platform/db/TableChangeWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <cstring>

using namespace kest::test;
using namespace kest::db;

namespace {

class MultiUser : public ScratchDatabase {
protected:
    explicit MultiUser(JournalMode journal = JournalMode::WriteAhead) : ScratchDatabase(DbDriver::Standard, journal)
    {
        createTable("Req", {{"ID", ftInteger, 0, true}, {"Qty", ftInteger}}, {{"", "ID", ixPrimary}});
        QList<QVariantList> rows;
        for (int i = 1; i <= 300; ++i) {
            rows.append({i, i * 10});
        }
        fill("Req", rows);
    }
    QString dir() const { return folder_.path(); }
    QStringList editArgs(int id) const { return {"edit", dir(), "Req", QString::number(id)}; }
    static QList<int> lockCounts(TTable& t)
    {
        QList<int> counts;
        for (const LockHolder& h : t.LockHolders()) {
            counts.append(h.locks);
        }
        return counts;
    }
};

TEST_F(MultiUser, RecordEditedElsewhereIsRefusedNamingTheUserUntilPosted)
{
    Peer peer(editArgs(1));
    ASSERT_TRUE(peer.expect("editing"));
    TTable& t = open("Req");
    try {
        t.Edit();
        FAIL() << "edit of a record locked by another program succeeded";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::RecordLocked);
        EXPECT_TRUE(e.Message.contains("User: " + networkUserName())) << e.Message.toStdString();
    }
    EXPECT_EQ(t.State(), dsBrowse);
    const QList<LockHolder> holders = t.LockHolders();
    ASSERT_EQ(holders.size(), 2);
    EXPECT_EQ(holders[0].pid, peer.pid());
    EXPECT_EQ(holders[0].locks, 1);
    EXPECT_EQ(holders[1].locks, 0); // this table: open, no lock

    peer.send("post 5");
    ASSERT_TRUE(peer.expect("posted"));
    t.Edit();
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 5);
    t.Cancel();
}

TEST_F(MultiUser, KilledEditorsLockGoesAtOnce)
{
    Peer peer(editArgs(1));
    ASSERT_TRUE(peer.expect("editing"));
    TTable& t = open("Req");
    expectEngineError(errc::RecordLocked, [&] { t.Edit(); });
    peer.killHard();
    t.Edit();
    EXPECT_EQ(lockCounts(t), QList<int>({1})) << "the dead program is still listed";
    t.Cancel();
}

TEST_F(MultiUser, LockHoldersCountEachProgramsLocks)
{
    TempFolder control;
    Peer one(editArgs(1));
    Peer none({"session", dir(), control.path(), "Req"});
    Peer gone(editArgs(4));
    ASSERT_TRUE(one.expect("editing"));
    ASSERT_TRUE(none.expect("ready"));
    ASSERT_TRUE(gone.expect("editing"));
    gone.killHard();
    TTable& t = open("Req");
    TTable& other = open("Req");
    t.Locate("ID", 2, {});
    t.Edit();
    other.Locate("ID", 3, {});
    other.Edit();
    TTable& deleter = open("Req");
    deleter.Last();
    deleter.Delete(); // takes a lock and gives it back

    const QList<LockHolder> holders = t.LockHolders();
    ASSERT_EQ(lockCounts(t), QList<int>({2, 1, 0}));
    EXPECT_EQ(holders[0].pid, QCoreApplication::applicationPid());
    EXPECT_EQ(holders[1].pid, one.pid());
    EXPECT_EQ(holders[2].pid, none.pid());
    EXPECT_EQ(holders[2].user, networkUserName());
}

TEST_F(MultiUser, ExclusiveOpenFailsWhileAnotherProgramHasTheTable)
{
    TempFolder control;
    auto user = std::make_unique<Peer>(QStringList{"session", dir(), control.path(), "Req"});
    ASSERT_TRUE(user->expect("ready"));
    TTable& t = open("Req");
    t.Close();
    t.SetExclusive(true);
    try {
        t.Open();
        FAIL() << "exclusive open while another program has the table open";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::TableBusy);
        EXPECT_TRUE(e.Message.contains("User: " + networkUserName())) << e.Message.toStdString();
    }
    EXPECT_FALSE(t.Active());
    user->killHard();
    t.Open();

    Peer refused({"update", dir(), "Req", "1", "5"});
    EXPECT_EQ(refused.finish(), 1) << "another program opened a table held exclusively";
    t.Close();
    Peer allowed({"update", dir(), "Req", "1", "5"});
    EXPECT_EQ(allowed.finish(), 0);
}

TEST_F(MultiUser, StaleCleanUpLeavesLiveProgramsAlone)
{
    TempFolder control;
    Peer live({"edit", dir(), "Req", "1", control.path()});
    Peer doomed({"edit", dir(), "Req", "2", control.path()});
    ASSERT_TRUE(live.expect("editing"));
    ASSERT_TRUE(doomed.expect("editing"));
    EXPECT_EQ(liveSessions(control.path()).size(), 2);
    doomed.killHard();

    const QList<SessionInfo> sessions = liveSessions(control.path());
    ASSERT_EQ(sessions.size(), 1);
    EXPECT_EQ(sessions[0].pid, live.pid());
    EXPECT_EQ(sessions[0].user, networkUserName());
    EXPECT_EQ(removeStaleSessions(control.path()), 1);
    // The dead program used the table and the database.
    EXPECT_EQ(removeStaleLocks(dir()), 2);
    EXPECT_EQ(QDir(control.path() + "/kest-sessions").entryList(QDir::Files).size(), 1);
    EXPECT_EQ(removeStaleSessions(control.path()), 0);

    // The live program's session and record lock are untouched.
    EXPECT_EQ(liveSessions(control.path()).size(), 1);
    TTable& t = open("Req");
    expectEngineError(errc::RecordLocked, [&] { t.Edit(); });
    t.Next();
    t.Edit();
    t.Cancel();
    live.send("post 77");
    EXPECT_TRUE(live.expect("posted"));
}

TEST_F(MultiUser, SessionRegistersInTheControlDirectoryForItsLife)
{
    TempFolder control;
    QString file;
    {
        TSession session;
        session.SetNetFileDir(control.path());
        TDatabase db(&session);
        db.SetDatabaseName("Mine");
        db.SetDirectory(dir());
        db.Open();
        EXPECT_EQ(session.ControlDir(), control.path());
        const QList<SessionInfo> sessions = liveSessions(control.path());
        ASSERT_EQ(sessions.size(), 1);
        EXPECT_EQ(sessions[0].pid, QCoreApplication::applicationPid());
        file = sessions[0].fileName;
        // A live session of this very process is not stale either.
        EXPECT_EQ(removeStaleSessions(control.path()), 0);
        EXPECT_TRUE(QFile::exists(file));
    }
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(MultiUser, RefreshShowsAnotherProgramsCommit)
{
    TTable& t = open("Req");
    for (int i = 0; i < 5; ++i) {
        t.Next(); // part-way through the rows, a read under way
    }
    Peer writer({"update", dir(), "Req", "6", "4242"});
    ASSERT_EQ(writer.finish(), 0);
    t.Refresh();
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 6);
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 4242);
}

TEST_F(MultiUser, TableChangedNoticeComesOnlyForOtherProgramsWrites)
{
    createTable("Other", {{"ID", ftInteger}});
    TableChangeWatcher watcher(*db_, "Req", 0);
    int notices = 0;
    watcher.OnTableChanged = [&] { ++notices; };
    EXPECT_FALSE(watcher.poll());

    TTable& t = open("Req");
    t.Edit();
    t.FieldByName("Qty")->SetAsInteger(1);
    t.Post();
    t.Delete();
    fill("Other", {{1}});
    EXPECT_FALSE(watcher.poll()) << "own writes, and another table's, are no news";

    Peer writer({"update", dir(), "Req", "6", "4242"});
    ASSERT_EQ(writer.finish(), 0);
    t.Edit(); // an own write in the same interval does not hide theirs
    t.FieldByName("Qty")->SetAsInteger(2);
    t.Post();
    EXPECT_TRUE(watcher.poll());
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(watcher.poll());
}

// Eight programs append and edit records in one table at once; one of them
// is killed part-way in the second round.
TEST_F(MultiUser, ConcurrentWritersLoseNothing)
{
    createTable("Load", {{"Tag", ftString, 8}, {"N", ftInteger}, {"Qty", ftInteger}});
    const int perWriter = 500;
    for (const bool killOne : {false, true}) {
        SCOPED_TRACE(killOne ? "one writer killed" : "all writers finish");
        const QString round = killOne ? "k" : "w";
        std::vector<std::unique_ptr<Peer>> writers;
        for (int i = 0; i < 8; ++i) {
            writers.push_back(std::make_unique<Peer>(
                QStringList{"stress", dir(), "Load", round + QString::number(i), QString::number(perWriter)}));
        }
        if (killOne) {
            // Eight writers share one lock: on a busy machine the first
            // hundred records of one of them can take a while.
            ASSERT_TRUE(writers[0]->expect("progress 100"));
            writers[0]->killHard();
        }
        for (size_t i = killOne ? 1 : 0; i < writers.size(); ++i) {
            EXPECT_EQ(writers[i]->finish(), 0) << "writer " << i;
        }
        for (int i = 0; i < 8; ++i) {
            auto r = run(db_->connection(), "SELECT count(*), count(DISTINCT N), sum(Qty) FROM Load WHERE Tag = ?",
                         {round + QString::number(i)});
            ASSERT_TRUE(r.row);
            const qint64 rows = r.stmt->int64(0);
            if (killOne && i == 0) {
                EXPECT_GE(rows, 100);
                EXPECT_LE(rows, perWriter);
                EXPECT_GE(r.stmt->int64(2), rows - 1); // at most the record in flight unedited
            } else {
                EXPECT_EQ(rows, perWriter) << "writer " << i;
                EXPECT_EQ(r.stmt->int64(1), perWriter) << "writer " << i;
                EXPECT_EQ(r.stmt->int64(2), perWriter) << "lost update, writer " << i;
            }
        }
        auto check = run(db_->connection(), "PRAGMA integrity_check");
        ASSERT_TRUE(check.row);
        EXPECT_EQ(check.stmt->value(0, ftString).toString(), "ok");
    }
    // The killed writer's record lock is gone with it.
    TTable& t = open("Load");
    t.Last();
    t.Edit();
    t.Cancel();
}

TEST_F(MultiUser, BackupCopiesTheWholeDatabaseOrCancels)
{
    auto* sqlite = dynamic_cast<SqliteConnection*>(&db_->connection());
    ASSERT_NE(sqlite, nullptr);
    TempFolder copies;
    const QString target = copies.file("kestdata.sqlite");
    TTable& t = open("Req");
    t.Next(); // a read under way does not stop the copy

    QList<int> seen;
    ASSERT_TRUE(sqlite->backupTo(target, [&](int p) { seen.append(p); return true; }));
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.back(), 100);
    TDatabase copy;
    copy.SetDatabaseName("Copy");
    copy.SetDirectory(copies.path());
    auto r = run(copy.connection(), "SELECT count(*), sum(Qty) FROM Req");
    ASSERT_TRUE(r.row);
    EXPECT_EQ(r.stmt->int64(0), 300);
    EXPECT_EQ(r.stmt->int64(1), 451500);
    r.stmt.reset();
    copy.Close();

    // A cancelled copy leaves the older one as it was.
    QFile made(target);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray before = made.readAll();
    made.close();
    EXPECT_FALSE(sqlite->backupTo(target, [](int) { return false; }));
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), before);
    EXPECT_EQ(QDir(copies.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kestdata.sqlite"});
}

namespace {

// Arguments: database directory, copy, size limit in bytes. Prints why the
// copy failed.
KEST_TEST_CHILD(limitedBackup)
{
    TDatabase db;
    db.SetDatabaseName("Limited");
    db.SetDirectory(args[0]);
    db.Open();
    auto* sqlite = dynamic_cast<SqliteConnection*>(&db.connection());
    limitFileSize(args[2].toLongLong());
    try {
        return sqlite->backupTo(args[1], {}) ? 0 : 2;
    } catch (const Exception& e) {
        std::printf("%s\n", qPrintable(e.Message));
        return 1;
    }
}

} // namespace

// File writes under a file-size limit: a database copy that does not fit
// leaves the older copy whole and says why.
TEST_F(MultiUser, BackupUnderAFileSizeLimitLeavesTheOlderCopyWholeAndReports)
{
    TempFolder copies;
    const QString target = copies.file("kestdata.sqlite");
    auto* sqlite = dynamic_cast<SqliteConnection*>(&db_->connection());
    ASSERT_TRUE(sqlite->backupTo(target, {}));
    QFile made(target);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    const QByteArray before = made.readAll();
    made.close();

    for (const char* limit : {"0", "4096"}) {
        SCOPED_TRACE(limit);
        const ChildResult r = runChild("limitedBackup", {dir(), target, limit});
        EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
        EXPECT_TRUE(r.output.contains(QString::fromLocal8Bit(std::strerror(EFBIG))) && r.output.contains(target))
            << r.output.toStdString();
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        EXPECT_TRUE(made.readAll() == before);
        made.close();
        EXPECT_EQ(QDir(copies.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kestdata.sqlite"});
    }
}

TEST_F(MultiUser, WriterWaitsBrieflyThenGetsTableBusy)
{
    auto* sqlite = dynamic_cast<SqliteConnection*>(&db_->connection());
    ASSERT_NE(sqlite, nullptr);
    EXPECT_EQ(sqlite->journalMode(), "wal"); // as the fixture made it

    TDatabase blocker;
    blocker.SetDatabaseName("Blocker");
    blocker.SetDirectory(dir());
    blocker.StartTransaction();
    blocker.connection().exec("UPDATE Req SET Qty = 0 WHERE ID = 300");

    TTable& t = open("Req");
    t.Edit();
    t.FieldByName("Qty")->SetAsInteger(1);
    QElapsedTimer waited;
    waited.start();
    expectEngineError(errc::TableBusy, [&] { t.Post(); });
    EXPECT_GE(waited.elapsed(), SqliteConnection::kBusyWaitMs - 100);
    EXPECT_EQ(t.State(), dsEdit);
    blocker.Rollback();
    t.Post();
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 1);
}

// On a network filesystem the file keeps a rollback journal, where an open
// read would stop every other program's writes: a cursor part-way through a
// table must not hold one between calls.
class MultiUserOnNetworkDisk : public MultiUser {
protected:
    MultiUserOnNetworkDisk() : MultiUser(JournalMode::Rollback)
    {
        tables_.clear();
        db_->Close();
        SqliteConnection::setNetworkProbe([](const QString&) { return true; });
        db_->Open();
    }
    ~MultiUserOnNetworkDisk() override { SqliteConnection::setNetworkProbe(nullptr); }
};

TEST_F(MultiUserOnNetworkDisk, BrowsingDoesNotBlockOtherProgramsWrites)
{
    auto* sqlite = dynamic_cast<SqliteConnection*>(&db_->connection());
    ASSERT_NE(sqlite, nullptr);
    EXPECT_EQ(sqlite->journalMode(), "delete");

    TTable& t = open("Req");
    for (int i = 0; i < 5; ++i) {
        t.Next();
    }
    Peer writer({"--network", "update", dir(), "Req", "6", "4242"});
    ASSERT_EQ(writer.finish(), 0) << "a browsing cursor blocked another program's write";
    t.Refresh();
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 4242);

    // Rows read in batches still come in order, both ways.
    QList<int> forward, backward;
    for (t.First(); !t.Eof(); t.Next()) {
        forward.append(t.FieldByName("ID")->AsInteger());
    }
    for (t.Last(); !t.Bof(); t.Prior()) {
        backward.prepend(t.FieldByName("ID")->AsInteger());
    }
    ASSERT_EQ(forward.size(), 300);
    EXPECT_EQ(forward.front(), 1);
    EXPECT_EQ(forward.back(), 300);
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end()));
    EXPECT_EQ(backward, forward);
}

// A cancel whose re-read fails (another program holds the whole file with
// a rollback journal) still ends the edit and lets go of the record; nothing
// later stores the cancelled values.
TEST_F(MultiUserOnNetworkDisk, FailedCancelStillEndsTheEditAndNothingPostsItLater)
{
    TTable& t = open("Req");
    ASSERT_TRUE(t.Locate("ID", 6, {}));
    t.Edit();
    t.FieldByName("Qty")->SetAsInteger(999);

    TDatabase blocker;
    blocker.SetDatabaseName("Blocker");
    blocker.SetDirectory(dir());
    blocker.connection().exec("BEGIN EXCLUSIVE");
    expectEngineError(errc::TableBusy, [&] { t.Cancel(); });
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_FALSE(t.Modified());
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 60);
    blocker.connection().exec("ROLLBACK");

    // The record's lock went with the edit: another program edits it now.
    {
        Peer other({"--network", "edit", dir(), "Req", "6"});
        ASSERT_TRUE(other.expect("editing"));
    }
    t.Refresh();
    t.Next();
    t.Prior();
    EXPECT_EQ(t.State(), dsBrowse);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 6);
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 60);
    auto stored = run(db_->connection(), "SELECT Qty FROM Req WHERE ID = 6");
    ASSERT_TRUE(stored.row);
    EXPECT_EQ(stored.stmt->int64(0), 60);
}

} // namespace
