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

} // namespace

TEST(PgServerRestart, NextCallFailsClearlyThenReconnectsAndNothingHalfWrittenStays)
{
    OwnServer server;
    kest::db::pg::registerDriver();
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Restarted"));
    db.SetDriverName(QStringLiteral("POSTGRESQL"));
    for (const QString& part : server.conninfo().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        db.Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
    }
    db.Open();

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
}
