// Several users on one database, on every driver: a record in edit elsewhere
// is refused naming the holder until it is posted, a killed holder's lock goes
// at once, the lock holders are listed, and a failed table rebuild leaves the
// table as it was. With the standard driver the other user is the peer
// program; the peer cannot reach a server, so there a second connection of
// this process stands in for it, and "killed" means its server session is
// terminated under it.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/TableRestructure.h"
#include "platform/pg/PgConnection.h"

#include <QCoreApplication>
#include <QThread>

using namespace kest::test;
using namespace kest::db;

namespace {

// The server session of a database on the server.
qint64 backendPid(const QString& alias)
{
    TQuery q;
    q.SetDatabaseName(alias);
    q.SetSQL("SELECT pg_backend_pid()");
    q.Open();
    return q.Fields(0)->AsInteger();
}

// Another user editing one record of Req until told to post or killed.
class OtherEditor {
public:
    virtual ~OtherEditor() = default;
    virtual void post(int qty) = 0;
    virtual void kill() = 0;
};

class PeerEditor : public OtherEditor {
public:
    PeerEditor(const QString& dir, int id) : peer_({"edit", dir, "Req", QString::number(id)})
    {
        EXPECT_TRUE(peer_.expect("editing"));
    }
    void post(int qty) override
    {
        peer_.send("post " + QByteArray::number(qty));
        EXPECT_TRUE(peer_.expect("posted"));
    }
    void kill() override { peer_.killHard(); }

private:
    Peer peer_;
};

class ConnectionEditor : public OtherEditor {
public:
    ConnectionEditor(std::unique_ptr<TDatabase> db, int id) : db_(std::move(db))
    {
        backend_ = backendPid(db_->DatabaseName());
        table_.SetDatabaseName(db_->DatabaseName());
        table_.SetTableName("Req");
        table_.Open();
        EXPECT_TRUE(table_.Locate("ID", id, {}));
        table_.Edit();
    }
    void post(int qty) override
    {
        table_.FieldByName("Qty")->SetAsInteger(qty);
        table_.Post();
    }
    void kill() override
    {
        const auto admin = kest::test::connectToTestServer();
        admin->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend_));
        // The server ends the session (and with it its locks) shortly after
        // the call returns; wait until it is gone, as a dead process would be.
        EXPECT_TRUE(kest::test::waitOnTestServer([&] {
            auto r = admin->prepare(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = %1").arg(backend_));
            return r->step() && r->int64(0) == 0;
        })) << "the terminated session is still there";
    }

private:
    std::unique_ptr<TDatabase> db_;
    TTable table_;
    qint64 backend_ = 0;
};

class ServerMultiUser : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        createTable("Req", {{"ID", ftInteger, 0, true}, {"Qty", ftInteger}}, {{"", "ID", ixPrimary}});
        fill("Req", {{1, 10}, {2, 20}, {3, 30}});
    }
    std::unique_ptr<OtherEditor> otherEdits(int id)
    {
        if (isStandard()) {
            return std::make_unique<PeerEditor>(folder_.path(), id);
        }
        return std::make_unique<ConnectionEditor>(openAgain("Other"), id);
    }
    static QList<int> lockCounts(TTable& t)
    {
        QList<int> counts;
        for (const LockHolder& h : t.LockHolders()) {
            counts.append(h.locks);
        }
        return counts;
    }
};

TEST_P(ServerMultiUser, RecordEditedElsewhereIsRefusedNamingTheUserUntilPosted)
{
    auto other = otherEdits(1);
    TTable& t = open("Req");
    try {
        t.Edit();
        FAIL() << "edit of a record locked by another user succeeded";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::RecordLocked);
        EXPECT_TRUE(e.Message.contains("User: " + networkUserName())) << e.Message.toStdString();
    }
    EXPECT_EQ(t.State(), dsBrowse);
    // The holder first; this table open with no lock after it.
    const QList<LockHolder> holders = t.LockHolders();
    EXPECT_EQ(lockCounts(t), QList<int>({1, 0}));
    for (const LockHolder& h : holders) {
        EXPECT_EQ(h.user, networkUserName());
    }

    // Another record is free meanwhile.
    t.Next();
    t.Edit();
    t.Cancel();
    t.First();

    other->post(5);
    t.Edit();
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 5);
    t.Cancel();
}

TEST_P(ServerMultiUser, KilledEditorsLockGoesAtOnce)
{
    auto other = otherEdits(1);
    TTable& t = open("Req");
    expectEngineError(errc::RecordLocked, [&] { t.Edit(); });
    other->kill();
    t.Edit();
    EXPECT_EQ(lockCounts(t), QList<int>({1})) << "the dead user is still listed";
    t.FieldByName("Qty")->SetAsInteger(7);
    t.Post();
    EXPECT_EQ(column(t, "Qty"), QStringList({"7", "20", "30"}));
}

TEST_P(ServerMultiUser, LockHoldersCountEachUsersLocks)
{
    auto other = otherEdits(3);
    TTable& t = open("Req");
    TTable& second = open("Req");
    t.Edit();
    second.Locate("ID", 2, {});
    second.Edit();
    const QList<LockHolder> holders = t.LockHolders();
    EXPECT_EQ(lockCounts(t), QList<int>({2, 1}));
    // A holder's process: the program on files, its server session on a
    // server (the server does not know the client's process).
    ASSERT_FALSE(holders.isEmpty());
    EXPECT_EQ(holders[0].pid, isStandard() ? QCoreApplication::applicationPid() : backendPid("Work"));
    // Locks of two table objects of one program never let each other in.
    TTable& third = open("Req");
    expectEngineError(errc::RecordLocked, [&] { third.Edit(); });
    t.Cancel();
    second.Cancel();
    EXPECT_EQ(lockCounts(t), QList<int>({1, 0}));
}

TEST_P(ServerMultiUser, RebuildWhoseHookThrowsAtRecordThreeLeavesTheTable)
{
    auto rows = [&] {
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL("SELECT ID, Qty FROM Req ORDER BY ID");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            out.append(q.Fields(0)->AsString() + "|" + q.Fields(1)->AsString());
        }
        return out;
    };
    const QStringList before = rows();
    const TFieldDefs fieldsBefore = db_->catalogue().table("Req")->fields;
    QStringList tablesBefore;
    db_->GetTableNames(tablesBefore);

    TableRestructure r;
    r.fields = TFieldDefs();
    r.fields->Add("ID", ftInteger, 0, true);
    r.fields->Add("Qty", ftInteger);
    r.fields->Add("Note", ftString, 10);
    r.onRecord = [](RebuildRecord& rec) {
        if (rec.number() == 3) {
            throw EDBEngineError(errc::EngineError, "hook failed");
        }
        rec.setValue("Qty", 999);
    };
    expectEngineError(errc::EngineError, [&] { (void)restructureTable(*db_, "Req", r); });

    EXPECT_FALSE(db_->InTransaction());
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(db_->catalogue().table("Req")->fields == fieldsBefore);
    QStringList tablesAfter;
    db_->GetTableNames(tablesAfter);
    EXPECT_EQ(tablesAfter, tablesBefore) << "a half-built copy was left behind";
    // Not left taken: another user edits the table as before.
    auto other = otherEdits(2);
    other->post(21);
    TTable& t = open("Req");
    t.Edit();
    t.Cancel();
    EXPECT_EQ(column(t, "Qty"), QStringList({"10", "21", "30"}));
}

KEST_ON_EVERY_DRIVER(ServerMultiUser);

} // namespace
