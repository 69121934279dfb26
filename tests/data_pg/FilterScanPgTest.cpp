// A filtered table on PostgreSQL: the server tests what it can, memory the
// rest, and the view is walked through the key list.

#include "data/FilterNavigation.h"
#include "data/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"

#include <QAtomicInteger>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kest::test {
namespace {

class FilterScanPgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = QString::fromLocal8Bit(qgetenv("KEST_TEST_PG"));
        if (server_.isEmpty()) {
            GTEST_FAIL() << "KEST_TEST_PG is not set: eval \"$(bash scripts/test-servers.sh)\" first";
        }
        db::pg::registerDriver();
        static QAtomicInteger<int> counter;
        schema_ = QStringLiteral("kv_%1_%2").arg(getpid()).arg(counter.fetchAndAddRelaxed(1));
        db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema_));
        db_ = connect(QStringLiteral("Work"));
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
        const QList<QVariantList> rows = {
            {1, "banana", 2.5, 3}, {2, "kiwi", 2.5, 30}, {3, "plum", 1.0, 5},
            {4, "Apple", 9.0, 7},  {5, "fig", 2.5, 8},   {6, "pear", 3.0, 100},
        };
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
    }

    void TearDown() override
    {
        db_.reset();
        if (!schema_.isEmpty() && !server_.isEmpty()) {
            db::PgConnection(server_).exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema_));
        }
    }

    std::unique_ptr<TDatabase> connect(const QString& alias)
    {
        auto db = std::make_unique<TDatabase>();
        db->SetDatabaseName(alias);
        db->SetDriverName(QStringLiteral("POSTGRESQL"));
        for (const QString& part : server_.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            db->Params() << part.section(QLatin1Char('='), 0, 0).toUpper() + QLatin1Char('=') + part.section(QLatin1Char('='), 1);
        }
        db->Params() << QStringLiteral("SCHEMA=") + schema_;
        db->Open();
        return db;
    }

    QString server_;
    QString schema_;
    std::unique_ptr<TDatabase> db_;
};

TEST_F(FilterScanPgTest, ServerAndMemoryTogetherChooseTheRecords)
{
    TFilterTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Items");
    t.Sorts = {"Qty"};
    // (Name has "an" OR Price shows "2.5") AND Qty from 1 to 50. The price
    // test runs in memory only, as an alternative to one the server runs:
    // memory needs the name too, though no sort or memory test names it.
    t.Filters.AddValue("Name", "an");
    t.Filters.AddOrValue("Price", "2.5")->MatchWhole = true;
    t.Filters.AddRange("Qty", "1", "50");
    t.SetSortOrFilter(true);
    t.SetActive(true);
    QString local;
    t.Filters.GetLocalFieldNames(local);
    EXPECT_EQ(local, "price");

    QList<int> ids;
    for (FirstRec(t); !AtEof(t); NextRec(t)) {
        ids << t.FieldByName("ID")->AsInteger();
    }
    EXPECT_EQ(ids, (QList<int>{1, 5, 2}));

    // A record deleted by another client is skipped and dropped.
    auto other = connect("Other");
    TQuery q;
    q.SetDatabaseName("Other");
    q.SetSQL("DELETE FROM Items WHERE ID = :id");
    q.ParamByName("id").SetValue(5);
    q.ExecSQL();
    ids.clear();
    for (FirstRec(t); !AtEof(t); NextRec(t)) {
        ids << t.FieldByName("ID")->AsInteger();
    }
    EXPECT_EQ(ids, (QList<int>{1, 2}));
    EXPECT_EQ(t.RecNum(), 2);
}

} // namespace
} // namespace kest::test
