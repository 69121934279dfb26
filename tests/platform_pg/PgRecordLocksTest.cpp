// Record locks kept by the server die with the connection that took them,
// and a connection ended under a table object gives a clear engine error,
// then works again; nothing of the interrupted edit is kept.

#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Table.h"

using namespace kest::db;
using kest::test::PgFixture;
using kest::test::engineCode;

namespace {

class PgRecordLocksTest : public PgFixture {
protected:
    void SetUp() override
    {
        PgFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        mine_ = database(QStringLiteral("Mine"));
        theirs_ = database(QStringLiteral("Theirs"));
        createReqTable(QStringLiteral("Mine"), {1, 2}, QStringLiteral("first"));
    }
    void TearDown() override
    {
        theirs_.reset();
        mine_.reset();
        PgFixture::TearDown();
    }
    std::unique_ptr<TTable> table(const QString& alias)
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(alias);
        t->SetTableName(QStringLiteral("Req"));
        t->Open();
        return t;
    }
    // The server process of the other program's connection, from the lock holders.
    qint64 theirPid(TTable& t)
    {
        for (const LockHolder& h : t.LockHolders()) {
            if (h.locks > 0) {
                return h.pid;
            }
        }
        return 0;
    }

    std::unique_ptr<TDatabase> mine_;
    std::unique_ptr<TDatabase> theirs_;
};

} // namespace

TEST_F(PgRecordLocksTest, LockGoesWithTheConnectionAndTheEditorHearsSoClearly)
{
    auto theirs = table(QStringLiteral("Theirs"));
    auto mine = table(QStringLiteral("Mine"));
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("never kept"));
    EXPECT_EQ(engineCode([&] { mine->Edit(); }), errc::RecordLocked);
    const qint64 pid = theirPid(*mine);
    ASSERT_NE(pid, 0);

    killConnection(pid);
    // The lock died with the connection: at once, no timeout involved.
    mine->Edit();
    mine->Cancel();

    // The editor's post meets the lost connection: an I/O error, not a hang
    // or a silent success; the record is still being edited.
    EXPECT_EQ(engineCode([&] { theirs->Post(); }), errc::IOError);
    EXPECT_EQ(theirs->State(), dsEdit);
    theirs->Cancel();
    // The next operation connects anew.
    theirs->Refresh();
    EXPECT_EQ(theirs->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("first"));
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("second"));
    theirs->Post();
    mine->Refresh();
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("second"));
}

TEST_F(PgRecordLocksTest, TransactionLostWithTheConnectionKeepsNothing)
{
    auto theirs = table(QStringLiteral("Theirs"));
    auto mine = table(QStringLiteral("Mine"));
    // Their own server process, not one of another test's running alongside.
    const qint64 pid = run(theirs_->connection(), QStringLiteral("SELECT pg_backend_pid()")).stmt->int64(0);
    theirs_->StartTransaction();
    theirs->Edit();
    theirs->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("half"));
    theirs->Post();
    killConnection(pid);
    EXPECT_EQ(engineCode([&] { theirs_->Commit(); }), errc::IOError);
    theirs_->Rollback();
    mine->Refresh();
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("first"));
    theirs->Refresh();
    EXPECT_EQ(theirs->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("first"));
}

TEST_F(PgRecordLocksTest, PostReleasesTheLockOnlyWhenItsCommitStands)
{
    auto theirs = table(QStringLiteral("Theirs"));
    auto mine = table(QStringLiteral("Mine"));
    const auto idleWatch = [&] { return run(mine_->connection(), QStringLiteral("SHOW idle_session_timeout")).stmt->value(0, ftString).toString(); };

    // Refused by the check: another program wrote the row behind the lock.
    // Nothing is written, and the lock and the edit stay.
    mine->Edit();
    EXPECT_NE(idleWatch(), QStringLiteral("0"));
    run(theirs_->connection(), QStringLiteral("UPDATE Req SET Memo = 'behind' WHERE ID = 1"));
    mine->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("mine"));
    EXPECT_EQ(engineCode([&] { mine->Post(); }), errc::ChangedByOtherUser);
    EXPECT_EQ(mine->State(), dsEdit);
    EXPECT_EQ(engineCode([&] { theirs->Edit(); }), errc::RecordLocked);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Memo FROM Req WHERE ID = 1")).toString(), QStringLiteral("behind"));
    mine->Cancel();

    // Refused by the server: the key repeats another record's.
    mine->Edit();
    mine->FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    EXPECT_EQ(engineCode([&] { mine->Post(); }), errc::KeyViolation);
    EXPECT_EQ(engineCode([&] { theirs->Edit(); }), errc::RecordLocked);

    // Kept: the other program may edit the row at once and reads what was
    // written, and the server's silence watch is off again.
    mine->FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    mine->FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("mine"));
    mine->Post();
    EXPECT_EQ(idleWatch(), QStringLiteral("0"));
    theirs->Refresh();
    theirs->Edit();
    EXPECT_EQ(theirs->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("mine"));
    theirs->Cancel();
}

TEST_F(PgRecordLocksTest, EditOfARowDeletedMeanwhileHoldsNoLock)
{
    auto mine = table(QStringLiteral("Mine"));
    run(theirs_->connection(), QStringLiteral("DELETE FROM Req WHERE ID = 1"));
    EXPECT_EQ(engineCode([&] { mine->Edit(); }), errc::RecordDeleted);
    EXPECT_EQ(mine->State(), dsBrowse);
    for (const LockHolder& h : mine->LockHolders()) {
        EXPECT_EQ(h.locks, 0) << h.user.toStdString();
    }
}

TEST_F(PgRecordLocksTest, OpenThatIsRefusedOrFailsAfterItsUseWentAheadHoldsNoUse)
{
    // The use goes to the server with the first page's read; an exclusive
    // open meets theirs, or its read fails behind a taken use, and keeps nothing.
    const auto exclusive = [](const QString& alias) {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName(alias);
        t->SetTableName(QStringLiteral("Req"));
        t->SetExclusive(true);
        return t;
    };
    auto theirs = table(QStringLiteral("Theirs"));
    auto mine = exclusive(QStringLiteral("Mine"));
    EXPECT_EQ(engineCode([&] { mine->Open(); }), errc::TableBusy);
    EXPECT_FALSE(mine->Active());
    theirs.reset();

    // Their transaction holds the table against reads; my read gives up.
    theirs_->StartTransaction();
    run(theirs_->connection(), QStringLiteral("LOCK TABLE Req IN ACCESS EXCLUSIVE MODE"));
    run(mine_->connection(), QStringLiteral("SET lock_timeout = 200"));
    EXPECT_NE(engineCode([&] { mine->Open(); }), 0);
    EXPECT_FALSE(mine->Active());
    theirs_->Rollback();
    run(mine_->connection(), QStringLiteral("SET lock_timeout = 0"));

    auto theirsAlone = exclusive(QStringLiteral("Theirs"));
    theirsAlone->Open();
    EXPECT_EQ(engineCode([&] { table(QStringLiteral("Mine")); }), errc::TableBusy);
    theirsAlone.reset();
    mine->Open();
    EXPECT_EQ(mine->FieldByName(QStringLiteral("Memo"))->AsString(), QStringLiteral("first"));
}

// The name another program shows for a lock holder or a connected user is
// the user's name whole, whatever letters it holds: the server keeps only
// printable ASCII in a connection's name, and "@" parts user from host.
TEST_F(PgRecordLocksTest, AUserNameOfAnyLettersReachesTheOthersWhole)
{
    auto theirs = table(QStringLiteral("Theirs"));
    auto mine = table(QStringLiteral("Mine"));
    for (const QString& name : {QStringLiteral("Jörg"), QStringLiteral("ann@example.org"), QStringLiteral("100% sure"),
                                QStringLiteral("Σωκράτης 李"), QStringLiteral("plain")}) {
        SCOPED_TRACE(name.toStdString());
        setProgramUserName(name);
        theirs->Edit();
        QStringList holders;
        for (const LockHolder& h : mine->LockHolders()) {
            if (h.locks > 0) {
                holders << h.user;
            }
        }
        EXPECT_EQ(holders, QStringList{name});
        theirs->Cancel();
        QStringList users;
        for (const SessionInfo& s : mine_->ConnectedSessions()) {
            users << s.user;
        }
        EXPECT_TRUE(users.contains(name)) << users.join(u'|').toStdString();
    }
    setProgramUserName(QString());
}
