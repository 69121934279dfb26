/*
 * Gives each test a database of its own: a file in a scratch folder, or a fresh schema on the
 * PostgreSQL test server. The constructor connects it under the alias Work, and the table helpers
 * find it through that alias. Tables they open stay owned by the fixture until it is destroyed.
 */
#include "DbFixture.h"

#include "platform/db/Field.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <stdexcept>
#include <unistd.h>

namespace kest::test {

DbFixture::DbFixture(DbDriver driver, kest::db::JournalMode journal) : driver_(driver)
{
    if (driver_ == DbDriver::PostgreSql) {
        if (testServer().isEmpty()) {
            throw std::runtime_error("KEST_TEST_PG is not set: run the tests through scripts/test.sh, "
                                     "or eval \"$(bash scripts/test-servers.sh)\" first");
        }
        kest::db::pg::registerDriver();
        // The process id separates test programs running side by side, the counter separates
        // fixtures within one, as in kd_4711_0 and kd_4711_1.
        static QAtomicInteger<int> counter;
        schema_ = QStringLiteral("kd_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        kest::db::PgConnection admin(testServer());
        admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
    }
    // Only the file has to be created; the schema already exists by now, so opening is enough and
    // the journal mode goes unused.
    if (driver_ == DbDriver::Standard) {
        db_ = configured(QStringLiteral("Work"));
        db_->CreateDatabase(journal);
    } else {
        db_ = openAgain(QStringLiteral("Work"));
    }
}

DbFixture::~DbFixture()
{
    // Tables go before the database they use, and the schema is dropped only after both.
    tables_.clear();
    db_.reset();
    if (!schema_.isEmpty()) {
        try {
            kest::db::PgConnection admin(testServer());
            admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        } catch (...) {
            // The cluster goes away with the test run anyway.
        }
    }
}

std::unique_ptr<TDatabase> DbFixture::openAgain(const QString& alias) const
{
    auto db = configured(alias);
    db->Open();
    return db;
}

std::unique_ptr<TDatabase> DbFixture::configured(const QString& alias) const
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(alias);
    if (driver_ == DbDriver::Standard) {
        db->SetDirectory(folder_.path());
    } else {
        pointAtTestServer(*db, schema_);
    }
    return db;
}

void DbFixture::createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes)
{
    makeTable(QStringLiteral("Work"), name, fields, indexes);
}

TTable& DbFixture::open(const QString& name, const QString& indexName)
{
    auto t = std::make_unique<TTable>();
    t->SetDatabaseName(QStringLiteral("Work"));
    t->SetTableName(name);
    t->SetIndexName(indexName);
    t->Open();
    // The table object itself does not move here, so returned references stay valid as more tables
    // are opened.
    tables_.push_back(std::move(t));
    return *tables_.back();
}

void DbFixture::fill(const QString& name, const QList<QVariantList>& rows)
{
    TTable& t = open(name);
    for (const QVariantList& row : rows) {
        t.Append();
        // Values are matched to fields by position, so each row must follow the declared field
        // order.
        for (int i = 0; i < row.size(); ++i) {
            t.Fields(i)->SetValue(row[i]);
        }
        t.Post();
    }
    t.Close();
}

} // namespace kest::test
