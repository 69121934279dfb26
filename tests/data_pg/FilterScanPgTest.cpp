// A filtered table on PostgreSQL: the server tests what it can, memory the
// rest, and the view is walked through the key list.

#include "data/views/FilterNavigation.h"
#include "tests/data/FilterTableFixture.h"

#include "data/views/FilterTable.h"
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

class FilterScanPgTest : public FilterTableFixture {
protected:
    FilterScanPgTest() : FilterTableFixture(DbDriver::PostgreSql) {}
    void SetUp() override
    {
        FilterTableFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // ID, Name, Checked, Qty, Price.
        makeItems({
            {1, "banana", 0, 3, 2.5}, {2, "kiwi", 0, 30, 2.5}, {3, "plum", 0, 5, 1.0},
            {4, "Apple", 0, 7, 9.0},  {5, "fig", 0, 8, 2.5},   {6, "pear", 0, 100, 3.0},
        });
    }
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
    auto other = openAgain("Other");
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
