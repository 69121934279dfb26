/*
 * Gives each test a schema of its own on the PostgreSQL server that KEST_TEST_PG names. SetUp
 * makes the schema and opens it as "Work"; the tables are made through that alias, so SetUp must
 * have run first. Further connections share the schema under other aliases. TearDown closes the
 * fixture's own connection before it drops the schema with all its tables.
 */
#include "PgItemsFixture.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <unistd.h>

namespace kest::test {

void PgItemsFixture::SetUp()
{
    server_ = QString::fromLocal8Bit(qgetenv("KEST_TEST_PG"));
    if (server_.isEmpty()) {
        // This returns from this function only, so a derived SetUp must check HasFatalFailure
        // before it makes tables.
        GTEST_FAIL() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
    }
    db::pg::registerDriver();
    static QAtomicInteger<int> counter;
    schema_ = QStringLiteral("kf_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
    db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
    db_ = connect(QStringLiteral("Work"));
}

void PgItemsFixture::TearDown()
{
    db_.reset();
    if (!schema_.isEmpty() && !server_.isEmpty()) {
        db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
    }
}

void PgItemsFixture::createItems(const QList<QVariantList>& rows)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(QStringLiteral("Items"));
    t.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    t.FieldDefs().Add(QStringLiteral("Name"), ftString, 20);
    t.FieldDefs().Add(QStringLiteral("Price"), ftFloat);
    t.FieldDefs().Add(QStringLiteral("Qty"), ftInteger);
    t.IndexDefs().Add(QString(), QStringLiteral("ID"), ixPrimary | ixUnique);
    t.CreateTable();
    t.Open();
    for (const QVariantList& row : rows) {
        t.Append();
        for (int i = 0; i < row.size(); ++i) {
            t.Fields(i)->SetValue(row[i]);
        }
        t.Post();
    }
}

void PgItemsFixture::createChangeTable()
{
    TTable chg;
    chg.SetDatabaseName(QStringLiteral("Work"));
    chg.SetTableName(QStringLiteral("Chg"));
    chg.FieldDefs().Add(QStringLiteral("ID"), ftInteger);
    chg.FieldDefs().Add(QStringLiteral("Stamp"), ftInteger);
    chg.IndexDefs().Add(QString(), QStringLiteral("Stamp"), ixPrimary | ixUnique);
    chg.CreateTable();
}

std::unique_ptr<TDatabase> PgItemsFixture::connect(const QString& alias)
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(alias);
    db->SetDriverName(QStringLiteral("POSTGRESQL"));
    // Each part of the connection string becomes one parameter with its key in capitals:
    // "port=5432" gives "PORT=5432". Only the first equals sign divides, so a value may contain
    // more of them, but a value with a space would be torn apart.
    for (const QString& part : server_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        db->Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
    }
    db->Params() << QStringLiteral("SCHEMA=") + schema_;
    db->Open();
    return db;
}

} // namespace kest::test
