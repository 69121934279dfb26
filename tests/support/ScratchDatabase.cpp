/*
 * Builds a throwaway database for each fixture object and works on it through the data layer's own
 * table objects. The constructor makes the database or schema and sets db_, or leaves it null when
 * no server is named, which SetUp turns into a skip. The table helpers reach the database by its
 * alias, so it has to be open under that alias first. Tables handed out by table() and open() are
 * kept in tables_ until the destructor frees them, then the connection, and drops the schema last.
 */
#include "ScratchDatabase.h"

#include "platform/db/DBErrors.h"
#include "platform/db/Field.h"
#include "platform/db/JournalMode.h"
#include "platform/db/TransactionGuard.h"

#include <QAtomicInteger>
#include <optional>
#include <unistd.h>

namespace kest::test {

std::string driverName(const ::testing::TestParamInfo<DbDriver>& info)
{
    return info.param == DbDriver::Standard ? "Standard" : "PostgreSql";
}

void PrintTo(DbDriver driver, std::ostream* os)
{
    *os << (driver == DbDriver::Standard ? "Standard" : "PostgreSql");
}

ScratchDatabase::ScratchDatabase(DbDriver driver, kest::db::JournalMode journal) : driver_(driver)
{
    if (driver_ == DbDriver::PostgreSql) {
        // GoogleTest's skip macro returns from the function it is used in and so does not fit a
        // constructor; the null db_ carries the news to SetUp.
        if (testServer().isEmpty()) {
            return;
        }
        static QAtomicInteger<int> counter;
        // The process id keeps test binaries running side by side apart, and the counter keeps the
        // fixtures of one process apart: process 4711 makes ks_4711_0, then ks_4711_1. The drop
        // before the create matters when a process id comes round again and an earlier run left
        // its schema behind.
        schema_ = QStringLiteral("ks_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
    }
    if (driver_ == DbDriver::Standard) {
        // Opening never makes a database file: the scratch one is made here.
        db_ = std::make_unique<TDatabase>();
        db_->SetDatabaseName(QStringLiteral("Work"));
        db_->SetDirectory(folder_.path());
        db_->CreateDatabase(journal);
    } else {
        db_ = openAgain(QStringLiteral("Work"));
    }
}

void ScratchDatabase::SetUp()
{
    if (!db_) {
        GTEST_SKIP() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
    }
}

ScratchDatabase::~ScratchDatabase()
{
    // Tables go before the database they are attached to, and the schema is dropped only once the
    // fixture's own connection is gone.
    tables_.clear();
    db_.reset();
    if (!schema_.isEmpty()) {
        // An exception that left a destructor would end the whole test run.
        try {
            connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        } catch (...) {
            // The cluster goes away with the test run anyway.
        }
    }
}

std::unique_ptr<TDatabase> ScratchDatabase::openAgain(const QString& alias) const
{
    auto db = std::make_unique<TDatabase>();
    db->SetDatabaseName(alias);
    if (driver_ == DbDriver::Standard) {
        db->SetDirectory(folder_.path());
    } else {
        pointAtTestServer(*db, schema_);
    }
    db->Open();
    return db;
}

void insertRow(const QString& Alias, const QString& Table, const QList<std::pair<QString, QVariant>>& Values)
{
    TTable t;
    t.SetDatabaseName(Alias);
    t.SetTableName(Table);
    t.Open();
    t.Append();
    for (const auto& [name, value] : Values) {
        t.FieldByName(name)->SetValue(value);
    }
    t.Post();
}

void makeTable(const QString& Alias, const QString& Name, const QList<TableField>& Fields, const QList<TableIndex>& Indexes)
{
    TTable t;
    t.SetDatabaseName(Alias);
    t.SetTableName(Name);
    for (const TableField& f : Fields) {
        t.FieldDefs().Add(f.name, f.type, f.size, f.required);
    }
    for (const TableIndex& i : Indexes) {
        t.IndexDefs().Add(i.name, i.fields, i.options);
    }
    t.CreateTable();
}

void ScratchDatabase::createTable(const QString& name, const QList<Field>& fields, const QList<Index>& indexes)
{
    makeTable(QStringLiteral("Work"), name, fields, indexes);
}

void ScratchDatabase::fill(const QString& name, const QList<QVariantList>& rows)
{
    TTable t;
    t.SetDatabaseName(QStringLiteral("Work"));
    t.SetTableName(name);
    t.Open();
    // Inside a case's own transaction the rows are part of it.
    std::optional<kest::db::TransactionGuard> transaction;
    // A transaction begun here is also committed here; one the case began is left for the case to
    // finish.
    if (!db_->InTransaction()) {
        transaction.emplace(*db_);
    }
    for (const QVariantList& row : rows) {
        t.Append();
        // Values go by position, so a row of two sets fields 0 and 1 and leaves the later ones
        // unset; a row must not be longer than the table's field list.
        for (int i = 0; i < row.size(); ++i) {
            t.Fields(i)->SetValue(row[i]);
        }
        t.Post();
    }
    if (transaction) {
        transaction->commit();
    }
}

TTable& ScratchDatabase::table(const QString& name, const QString& database)
{
    // Each table is held by pointer, so references handed out earlier stay valid when the vector
    // grows.
    tables_.push_back(std::make_unique<TTable>());
    TTable& t = *tables_.back();
    t.SetDatabaseName(database);
    t.SetTableName(name);
    return t;
}

TTable& ScratchDatabase::open(const QString& name, const QString& indexName)
{
    TTable& t = table(name);
    t.SetIndexName(indexName);
    t.Open();
    return t;
}

void expectEngineError(int code, const std::function<void()>& fn)
{
    // An exception of another type is not caught here and passes on to the caller.
    try {
        fn();
        ADD_FAILURE() << "expected EDBEngineError " << code << ", nothing was thrown";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), code) << e.Message.toStdString();
    }
}

QStringList column(TDataSet& ds, const QString& field)
{
    QStringList out;
    // Moves the data set's own cursor and leaves it at the end, so a caller that needs a certain
    // record must seek it again.
    for (ds.First(); !ds.Eof(); ds.Next()) {
        out.append(ds.FieldByName(field)->AsString());
    }
    return out;
}

} // namespace kest::test
