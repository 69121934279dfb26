/*
 * Gives each test a fresh schema on the test server and removes it afterwards. SetUp creates the
 * schema before it opens the connection in c_, and the further connections and database objects a
 * test asks for are pointed at the same schema_. With no test server configured SetUp skips the
 * test before schema_ is set, which TearDown takes as nothing to drop.
 */
#include "PgFixture.h"

#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <unistd.h>

namespace kest::test {

void PgFixture::SetUp()
{
    if (testServer().isEmpty()) {
        GTEST_SKIP() << "KEST_TEST_PG is not set: run the tests through scripts/test.sh, "
                        "or eval \"$(bash scripts/test-servers.sh)\" first";
    }
    static QAtomicInteger<int> counter;
    // The process id keeps parallel processes apart and the counter the tests within one: process
    // 4321 uses kt_4321_0, then kt_4321_1.
    schema_ = QStringLiteral("kt_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    // Process ids come round again, so a schema left by an earlier run may have this name; it is
    // dropped first.
    connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
    c_ = connect();
}

void PgFixture::TearDown()
{
    // The connection closes before its schema is dropped, so it cannot hold a lock the drop would
    // wait for.
    c_.reset();
    if (!schema_.isEmpty() && !testServer().isEmpty()) {
        connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    }
}

std::unique_ptr<db::PgConnection> PgFixture::connect() const
{
    return connectToTestServer(QStringLiteral("options='-c search_path=%1'").arg(schema_));
}

std::unique_ptr<TDatabase> PgFixture::database(const QString& alias, const QStringList& extraParams) const
{
    // An unregistered driver name is refused, so this comes before SetDriverName.
    db::pg::registerDriver();
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(alias);
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    // A case's own parameters come last: a short timeout it is about wins.
    db->Params() << testServerParams() << QStringLiteral("SCHEMA=") + schema_ << extraParams;
    db->Open();
    return db;
}

void PgFixture::createReqTable(const QString& alias, const QList<int>& ids, const QString& memo) const
{
    TTable t;
    t.SetDatabaseName(alias);
    t.SetTableName(QStringLiteral("Req"));
    t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("Memo"), ftString, 40);
    t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary);
    t.CreateTable();
    t.Open();
    for (int id : ids) {
        t.Append();
        t.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        t.FieldByName(QStringLiteral("Memo"))->SetAsString(memo);
        t.Post();
    }
}

void PgFixture::killConnection(qint64 pid)
{
    // The request and the wait both run on c_, so pid must belong to another connection.
    ASSERT_TRUE(scalar(QStringLiteral("SELECT pg_terminate_backend(?::int4)"), {pid}).toBool());
    // The server ends the backend a moment later; wait until it is gone.
    ASSERT_TRUE(waitOnTestServer([&] {
        return scalar(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = ?::int4"), {pid}).toInt() == 0;
    })) << "the terminated session is still there";
}

QVariant PgFixture::scalar(const QString& sql, const QVariantList& values)
{
    auto r = db::run(*c_, sql, values);
    // No row gives an invalid QVariant, which reads as 0 or an empty string.
    return r.row ? r.stmt->value(0, ftUnknown) : QVariant();
}

} // namespace kest::test
