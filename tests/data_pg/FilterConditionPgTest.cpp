// The WHERE text of every condition in the shared table, run with its bound
// values on PostgreSQL over a copy of the fixture table, selects exactly the
// rows the condition list accepts in memory.

#include "tests/data/FilterCases.h"

#include "data/views/SqlDialect.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/pg/PgConnection.h"
#include "tests/support/TestSeams.h"
#include "tests/support/TestServer.h"

#include <QAtomicInteger>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kest::test {
namespace {

namespace fc = filtercases;

class FilterConditionPgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = testServer();
        if (server_.isEmpty()) {
            GTEST_SKIP() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
        }
        static QAtomicInteger<int> counter;
        // The process ID keeps parallel runs apart and the counter the cases of one run, as in
        // kf_4711_0 and kf_4711_1.
        schema_ = QStringLiteral("kf_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        // Process IDs come round again, so a schema left by a run that never reached TearDown is
        // dropped first.
        connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
        // With this search path the plain name Req means the table in this case's own schema.
        pg_ = connectToTestServer(QStringLiteral("options='-c search_path=%1'").arg(schema_));

        // The memory side binds to a shared-directory table of the same rows.
        db_.SetDatabaseName(QStringLiteral("Work"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        table_.SetDatabaseName(QStringLiteral("Work"));
        table_.SetTableName(QStringLiteral("Req"));
        const TFieldDefs defs = fc::fields();
        QStringList columns;
        QStringList marks;
        for (int i = 0; i < defs.Count(); ++i) {
            table_.FieldDefs().Add(defs.Items(i).Name(), defs.Items(i).DataType(), defs.Items(i).Size());
            // Both tables take their columns from the same definitions in the same order. The
            // INSERT below names no columns and has one mark for each, so a row must give a value
            // for every field in that order.
            columns << defs.Items(i).Name() + QLatin1Char(' ') + pg_->sqlType(defs.Items(i));
            marks << QStringLiteral("?");
        }
        pg_->exec(QStringLiteral("CREATE TABLE Req (%1)").arg(columns.join(", ")));
        table_.CreateTable();
        table_.Open();
        for (const QVariantList& row : fc::rows()) {
            table_.Append();
            for (int i = 0; i < row.size(); ++i) {
                table_.Fields(i)->SetValue(row[i]);
            }
            table_.Post();
            db::run(*pg_, QStringLiteral("INSERT INTO Req VALUES (%1)").arg(marks.join(", ")), row);
        }
    }

    void TearDown() override
    {
        // Dropping the table needs an exclusive lock, so the link that worked on it is closed
        // first.
        pg_.reset();
        // TearDown also runs after a skipped SetUp, when both names are still empty.
        if (!schema_.isEmpty() && !server_.isEmpty()) {
            connectToTestServer()->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        }
    }

    QString server_;
    QString schema_;
    std::unique_ptr<db::PgConnection> pg_;
    // Members are destroyed in reverse order, so the folder must stand before the database and the
    // table that use it.
    TempFolder folder_;
    TDatabase db_;
    TTable table_;
};

TEST_F(FilterConditionPgTest, MemoryAndPostgresSelectTheSameRows)
{
    for (const fc::Case& c : fc::cases()) {
        SCOPED_TRACE(c.name);
        TFilterList list;
        c.build(list);
        list.BindDataSet(&table_);
        QList<int> memory;
        // The lists are compared in order, so this walk must meet the records by ID, as the
        // query's ORDER BY does.
        for (table_.First(); !table_.Eof(); table_.Next()) {
            if (list.Matches()) {
                memory << table_.FieldByName("ID")->AsInteger();
            }
        }
        SqlWhere where;
        list.GetWhereSQL(where, postgresDialect());
        QList<int> server;
        // The text follows WHERE directly and so must not be empty; its marks take where.values in
        // order.
        auto r = db::run(*pg_, QStringLiteral("SELECT ID FROM Req WHERE ") + where.positionalText() + " ORDER BY ID",
                         where.values);
        // The run already stands on the first row, if there is one, so step() is called only after
        // that row was read.
        for (bool row = r.row; row; row = r.stmt->step()) {
            server << r.stmt->value(0, ftInteger).toInt();
        }
        EXPECT_EQ(memory, server) << where.text.toStdString();
    }
}

} // namespace
} // namespace kest::test
