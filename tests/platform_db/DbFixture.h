#pragma once
// A scratch database under the alias "Work" (a temporary folder, or with
// the PostgreSQL driver a schema of its own on the test server named by
// KEST_TEST_PG), and helpers to make tables and to check engine error codes.

#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace kest::test {

class DbFixture : public ::testing::Test {
protected:
    // The standard driver's database is made in the journal mode given (a
    // write-ahead log by default, as on any local disk).
    explicit DbFixture(DbDriver driver = DbDriver::Standard,
                       kest::db::JournalMode journal = kest::db::JournalMode::WriteAhead);
    ~DbFixture() override;

    using Field = TableField;
    using Index = TableIndex;
    void createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes = {});
    // A new open table object on "Work" (owned by the fixture).
    TTable& open(const QString& name, const QString& indexName = QString());
    // Appends rows of values in field order.
    void fill(const QString& name, const QList<QVariantList>& rows);

    // A further database on the same data under another alias (a second
    // program's view of it: its own connection, its own locks).
    std::unique_ptr<TDatabase> openAgain(const QString& alias) const;
    // Such a database, not opened yet.
    std::unique_ptr<TDatabase> configured(const QString& alias) const;

    DbDriver driver_;
    TempFolder folder_;
    QString schema_;    // PostgreSQL: the scratch schema
    std::unique_ptr<TDatabase> db_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

// The same cases over every driver: derive, write TEST_P, and instantiate
// with KEST_ON_EVERY_DRIVER(Suite).
class DriverFixture : public DbFixture, public ::testing::WithParamInterface<DbDriver> {
protected:
    DriverFixture() : DbFixture(GetParam()) {}
    bool isStandard() const { return driver_ == DbDriver::Standard; }
};

} // namespace kest::test
