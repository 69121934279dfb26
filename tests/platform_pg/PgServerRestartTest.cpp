// A server restarted under an open database: the next call fails with a
// clear engine error, the one after reconnects, and a transaction that was
// open when the server went away leaves nothing behind.
//
// The test makes a server of its own, so restarting it disturbs no other
// test running against the shared one.

#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"
#include "tests/support/TestServer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One throwaway PostgreSQL server for this test.
class OwnServer {
public:
    OwnServer()
    {
        const QString out = script({});
        folder_ = exported(out, QStringLiteral("KEST_TEST_SERVERS"));
        conninfo_ = exported(out, QStringLiteral("KEST_TEST_PG"));
    }
    ~OwnServer()
    {
        if (!folder_.isEmpty()) {
            script({QStringLiteral("stop"), folder_});
        }
    }
    void restart() { script({QStringLiteral("restart"), folder_}); }
    const QString& conninfo() const { return conninfo_; }
    // What the server has logged so far (its warnings among it).
    QString log() const
    {
        QFile f(folder_ + QStringLiteral("/pg.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    static QString script(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("bash"), QStringList{QStringLiteral(KEST_TEST_SERVERS_SCRIPT)} + args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            throw std::runtime_error("test server script failed: " + p.readAllStandardError().toStdString());
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    static QString exported(const QString& out, const QString& name)
    {
        const auto m = QRegularExpression(QStringLiteral("export %1='([^']*)'").arg(name)).match(out);
        if (!m.hasMatch()) {
            throw std::runtime_error("no " + name.toStdString() + " from the test server script");
        }
        return m.captured(1);
    }

    QString folder_;
    QString conninfo_;
};

QStringList ids(TTable& t)
{
    QStringList result;
    for (t.First(); !t.Eof(); t.Next()) {
        result.append(t.FieldByName(QStringLiteral("ID"))->AsString());
    }
    return result;
}

void connectTo(TDatabase& db, const QString& alias, const OwnServer& server)
{
    db.SetDatabaseName(alias);
    db.SetDriverName(QStringLiteral("POSTGRESQL"));
    db.Params() = kest::test::testServerParams(server.conninfo());
    db.Open();
}

} // namespace

// The record and table locks of the lost connection died with it: the
// program forgets them rather than releasing them on the new connection,
// where they would draw warnings or free locks taken since.
TEST(PgServerRestart, NextCallFailsClearlyThenReconnectsAndNothingHalfWrittenStays)
{
    OwnServer server;
    kest::db::pg::registerDriver();
    TDatabase db;
    connectTo(db, QStringLiteral("Restarted"), server);

    TTable t;
    t.SetDatabaseName(QStringLiteral("Restarted"));
    t.SetTableName(QStringLiteral("Items"));
    t.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
    t.IndexDefs().Add(QString(), QStringLiteral("ID"), TIndexOptions() | ixPrimary);
    t.CreateTable();
    t.Open();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(1);
    t.Post();

    TTable editor;
    editor.SetDatabaseName(QStringLiteral("Restarted"));
    editor.SetTableName(QStringLiteral("Items"));
    editor.Open();
    editor.Edit(); // holds the lock of record 1 across the restart

    db.StartTransaction();
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(2);
    t.Post();
    server.restart();

    try {
        db.Commit();
        FAIL() << "a commit on a restarted server was reported as done";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::IOError) << e.Message.toStdString();
        EXPECT_FALSE(e.Message.isEmpty());
    }
    db.Rollback();

    // The next work reconnects; the row of the lost transaction is not there.
    t.Close();
    t.Open();
    EXPECT_EQ(ids(t), QStringList{QStringLiteral("1")});
    t.Append();
    t.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    t.Post();
    t.Refresh();
    EXPECT_EQ(ids(t), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));

    // Record 1 is free now, for this program as for any other; the editor
    // that lost its lock must not free the one taken on the new connection.
    t.First();
    t.Edit();
    editor.Cancel();
    TDatabase other;
    connectTo(other, QStringLiteral("Other"), server);
    TTable theirs;
    theirs.SetDatabaseName(QStringLiteral("Other"));
    theirs.SetTableName(QStringLiteral("Items"));
    theirs.Open();
    try {
        theirs.Edit();
        ADD_FAILURE() << "another program edited the record this one has in edit";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::RecordLocked) << e.Message.toStdString();
    }
    t.Cancel();
    theirs.Edit();
    theirs.Cancel();
    editor.Close();
    t.Close();
    EXPECT_FALSE(server.log().contains(QStringLiteral("you don't own a lock"))) << server.log().toStdString();
}
