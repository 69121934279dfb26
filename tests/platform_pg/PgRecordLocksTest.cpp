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
        TTable t;
        t.SetDatabaseName(QStringLiteral("Mine"));
        t.SetTableName(QStringLiteral("Req"));
        t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        t.FieldDefs().Add(QStringLiteral("Memo"), ftString, 40);
        t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary);
        t.CreateTable();
        t.Open();
        for (int id : {1, 2}) {
            t.Append();
            t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            t.FieldByName(QStringLiteral("Memo"))->SetAsString(QStringLiteral("first"));
            t.Post();
        }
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
