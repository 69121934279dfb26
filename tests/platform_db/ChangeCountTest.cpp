// Which writes a table-changed watcher hears of: every committed write to
// the table by another connection, whatever path it took (table objects,
// SQL statements, catalogue changes, rebuilds), and nothing that rolled
// back, touched nothing or went to another table. A connection's own
// writes are no news to it, however its transactions end.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/TableChangeWatcher.h"
#include "platform/db/Savepoint.h"
#include "platform/db/TableRestructure.h"

#include <sqlite3.h>

using namespace kest::test;
using namespace kest::db;

namespace {

class ChangeCount : public ScratchDatabase {
protected:
    explicit ChangeCount(JournalMode journal = JournalMode::WriteAhead) : ScratchDatabase(DbDriver::Standard, journal)
    {
        other_.SetDatabaseName("Other");
        other_.SetDirectory(folder_.path());
        other_.Open();
    }
    void makeTable(const QString& name)
    {
        createTable(name, {{"ID", ftInteger, 0, true}, {"Qty", ftInteger}}, {{"", "ID", ixPrimary}});
        fill(name, {{1, 10}, {2, 20}});
    }
    // Runs SQL on the other connection.
    void exec(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName("Other");
        q.SetSQL(sql);
        q.ExecSQL();
    }
    TTable& otherTable(const QString& name)
    {
        auto t = std::make_unique<TTable>();
        t->SetDatabaseName("Other");
        t->SetTableName(name);
        others_.push_back(std::move(t));
        return *others_.back();
    }

    TDatabase other_;
    std::vector<std::unique_ptr<TTable>> others_;
};

TEST_F(ChangeCount, WatcherHearsEveryCommittedWriteOfAnotherConnection)
{
    struct Case {
        const char* name;
        std::function<void(const QString& table)> write;
        bool heard;
    };
    const QList<Case> cases{
        {"post through a table object",
         [&](const QString& t) {
             TTable& o = otherTable(t);
             o.Open();
             o.Edit();
             o.FieldByName("Qty")->SetAsInteger(5);
             o.Post();
             o.Close();
         },
         true},
        {"SQL insert", [&](const QString& t) { exec("INSERT INTO " + t + " (ID, Qty) VALUES (3, 30)"); }, true},
        {"SQL update", [&](const QString& t) { exec("update " + t + " SET Qty = 0 WHERE ID = 1"); }, true},
        {"SQL delete", [&](const QString& t) { exec("DELETE FROM " + t + " WHERE ID = 2"); }, true},
        {"SQL update of no row", [&](const QString& t) { exec("UPDATE " + t + " SET Qty = 0 WHERE ID = 99"); }, false},
        {"SQL read", [&](const QString& t) { exec("SELECT * FROM " + t); }, false},
        {"emptied", [&](const QString& t) { otherTable(t).EmptyTable(); }, true},
        {"index added", [&](const QString& t) { otherTable(t).AddIndex("ByQty", "Qty", {}); }, true},
        {"deleted and made again",
         [&](const QString& t) {
             TTable& o = otherTable(t);
             o.DeleteTable();
             o.FieldDefs().Add("ID", ftInteger);
             o.CreateTable();
         },
         true},
        {"rebuilt", [&](const QString& t) { EXPECT_TRUE(restructureTable(other_, t, {})); }, true},
        {"rolled back",
         [&](const QString& t) {
             other_.StartTransaction();
             exec("DELETE FROM " + t);
             other_.Rollback();
         },
         false},
        {"another table written", [&](const QString&) { exec("DELETE FROM Elsewhere"); }, false},
    };
    makeTable("Elsewhere");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString table = QString("T%1").arg(++n);
        makeTable(table);
        TableChangeWatcher watcher(*db_, table, 0);
        c.write(table);
        EXPECT_EQ(watcher.poll(), c.heard);
        EXPECT_FALSE(watcher.poll());
    }
}

TEST_F(ChangeCount, OwnWritesAreNoNewsAndARolledBackOneDoesNotHideAnothers)
{
    makeTable("Req");
    TableChangeWatcher watcher(*db_, "Req", 0);
    TQuery own;
    own.SetDatabaseName("Work");
    own.SetSQL("UPDATE Req SET Qty = 1");
    own.ExecSQL();
    EXPECT_FALSE(watcher.poll());

    // An own write that rolls back, and another connection's write, in one
    // interval: the notice must still come.
    db_->StartTransaction();
    own.ExecSQL();
    db_->Rollback();
    exec("UPDATE Req SET Qty = 2");
    EXPECT_TRUE(watcher.poll());

    // A rolled-back own write inside a savepoint of a committed transaction.
    db_->StartTransaction();
    {
        TTable& t = open("Req");
        t.Edit();
        t.FieldByName("Qty")->SetAsInteger(3);
        t.Post();
    }
    db_->Rollback();
    exec("UPDATE Req SET Qty = 4");
    EXPECT_TRUE(watcher.poll());
}

TEST_F(ChangeCount, FreshDatabaseIsWatchedWithoutErrors)
{
    // The counters' table comes with the database, before any change.
    TQuery q;
    q.SetDatabaseName("Work");
    q.SetSQL("SELECT COUNT(*) FROM kest_changes");
    q.Open();
    EXPECT_EQ(q.Fields(0)->AsInteger(), 0);
    q.Close();

    makeTable("Req");
    TableChangeWatcher watcher(*db_, "Req", 0);
    EXPECT_FALSE(watcher.poll());
    exec("UPDATE Req SET Qty = 1");
    EXPECT_TRUE(watcher.poll());
}

TEST_F(ChangeCount, BumpUndoneBySavepointIsNotTakenForOwn)
{
    makeTable("Req");
    TableChangeWatcher watcher(*db_, "Req", 0);
    Connection& c = db_->connection();
    // A transaction with one write undone by its savepoint and one kept.
    const auto write = [&] {
        db_->StartTransaction();
        {
            Savepoint undone(c);
            run(c, "UPDATE Req SET Qty = 7");
            c.noteTableChange("Req");
        }
        {
            Savepoint kept(c);
            run(c, "UPDATE Req SET Qty = 8");
            c.noteTableChange("Req");
            kept.commit();
        }
        db_->Commit();
    };
    write();
    EXPECT_FALSE(watcher.poll()) << "the committed own write is news";
    write();
    exec("UPDATE Req SET Qty = 9");
    EXPECT_TRUE(watcher.poll()) << "the undone bump hid another connection's write";
}

// With a rollback journal another program's open read makes a commit wait,
// and after the busy wait fail; the transaction stays open.
class ChangeCountOnRollbackJournal : public ChangeCount {
protected:
    ChangeCountOnRollbackJournal() : ChangeCount(JournalMode::Rollback) {}
    // Holds a read open on the file, as another program browsing would.
    void holdRead(const QString& table)
    {
        ASSERT_EQ(sqlite3_open_v2((folder_.path() + "/kestdata.sqlite").toUtf8().constData(), &reader_,
                                  SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_prepare_v2(reader_, ("SELECT * FROM " + table).toUtf8().constData(), -1, &read_, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(read_), SQLITE_ROW);
    }
    void releaseRead()
    {
        sqlite3_finalize(read_);
        sqlite3_close_v2(reader_);
        read_ = nullptr;
        reader_ = nullptr;
    }
    ~ChangeCountOnRollbackJournal() override { releaseRead(); }

    sqlite3* reader_ = nullptr;
    sqlite3_stmt* read_ = nullptr;
};

TEST_F(ChangeCountOnRollbackJournal, FailedCommitCountsOwnBumpOnlyWhenItCommitsAfterAll)
{
    struct Case {
        const char* name;
        bool retry; // commit again once the read ends, else roll back
    };
    int n = 0;
    for (const Case& c : {Case{"rolled back after the failed commit", false}, Case{"committed on the retry", true}}) {
        SCOPED_TRACE(c.name);
        const QString table = QString("T%1").arg(++n);
        makeTable(table);
        TableChangeWatcher watcher(*db_, table, 0);
        db_->StartTransaction();
        TQuery own;
        own.SetDatabaseName("Work");
        own.SetSQL("UPDATE " + table + " SET Qty = 5");
        own.ExecSQL();
        holdRead(table);
        expectEngineError(errc::TableBusy, [&] { db_->Commit(); });
        ASSERT_TRUE(db_->InTransaction());
        releaseRead();
        if (c.retry) {
            db_->Commit();
            EXPECT_FALSE(watcher.poll()) << "the own write was taken for another's";
        } else {
            db_->Rollback();
        }
        exec("UPDATE " + table + " SET Qty = 6");
        EXPECT_TRUE(watcher.poll()) << "another connection's write was missed";
    }
}

} // namespace
