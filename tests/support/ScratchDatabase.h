#pragma once
// A scratch database under the alias "Work" for the tests of the data layer
// and the controls, on either driver: a temporary folder with the standard
// driver, or a schema of its own on the test server named by KEST_TEST_PG
// with PostgreSQL (such cases are skipped when KEST_TEST_PG is not set).
// Helpers make tables, fill them and check engine error codes.

#include "platform/db/Database.h"
#include "platform/db/JournalMode.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TestServer.h"

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace kest::test {

enum class DbDriver { Standard, PostgreSql };

std::string driverName(const ::testing::TestParamInfo<DbDriver>& info);
void PrintTo(DbDriver driver, std::ostream* os);

// The same cases over every driver: derive from a fixture that takes the
// parameter, write TEST_P, and instantiate with KEST_ON_EVERY_DRIVER(Suite).
#define KEST_ON_EVERY_DRIVER(Suite)                                                                                   \
    INSTANTIATE_TEST_SUITE_P(Drivers, Suite, ::testing::Values(::kest::test::DbDriver::Standard,                     \
                                                               ::kest::test::DbDriver::PostgreSql),                  \
                             ::kest::test::driverName)

// A field and an index of a table a test makes.
struct TableField {
    QString name;
    TFieldType type;
    int size = 0;
    bool required = false;
};
struct TableIndex {
    QString name;
    QString fields;
    TIndexOptions options;
};
// Makes the table Name on the open database Alias.
void makeTable(const QString& Alias, const QString& Name, const QList<TableField>& Fields,
               const QList<TableIndex>& Indexes = {});
// Appends one row to the table of the database alias, field by field
// (fields not named stay null).
void insertRow(const QString& Alias, const QString& Table, const QList<std::pair<QString, QVariant>>& Values);

class ScratchDatabase : public ::testing::Test {
protected:
    // Opens "Work" at once, unless it is to be on PostgreSQL and there is
    // no test server: then SetUp skips the case. A fixture that may run on
    // PostgreSQL makes its tables in its own SetUp, after calling this one
    // and returning when IsSkipped(). The standard driver's database is
    // made in the journal mode given (a write-ahead log, as on a local disk,
    // unless a case is about the other mode).
    explicit ScratchDatabase(DbDriver driver = DbDriver::Standard,
                             kest::db::JournalMode journal = kest::db::JournalMode::WriteAhead);
    ~ScratchDatabase() override;
    void SetUp() override;

    using Field = TableField;
    using Index = TableIndex;
    bool isStandard() const { return driver_ == DbDriver::Standard; }
    void createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes = {});
    // Appends rows of values in field order, in one transaction (or in the
    // one already running on "Work").
    void fill(const QString& name, const QList<QVariantList>& rows);
    // A table object on Database, closed, owned by the fixture (it outlives
    // the case's own objects and goes before the database does).
    TTable& table(const QString& name, const QString& database = QStringLiteral("Work"));
    // Such a table on "Work", opened on the index named (the primary one when empty).
    TTable& open(const QString& name, const QString& indexName = QString());
    // A further database on the same data under another alias (a second
    // program's view of it: its own connection, its own locks).
    std::unique_ptr<TDatabase> openAgain(const QString& alias) const;

    DbDriver driver_;
    TempFolder folder_;
    QString schema_;  // PostgreSQL: the scratch schema
    std::unique_ptr<TDatabase> db_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

// The same cases on every driver: derive, write TEST_P, and instantiate with
// KEST_ON_EVERY_DRIVER(Suite).
class DriverScratchDatabase : public ScratchDatabase, public ::testing::WithParamInterface<DbDriver> {
protected:
    DriverScratchDatabase() : ScratchDatabase(GetParam()) {}
};

// Runs fn; fails unless it throws EDBEngineError with that code.
void expectEngineError(int code, const std::function<void()>& fn);
// The values of one field over the records in the current order.
QStringList column(TDataSet& ds, const QString& field);

} // namespace kest::test
