// A crosstab of a view on PostgreSQL: the server reads only the view's
// records (range and the conditions it can test), memory tests the rest.

#include "PgItemsFixture.h"

#include "data/views/Crosstab.h"
#include "platform/db/Field.h"

#include <gtest/gtest.h>

namespace kest::test {
namespace {

class CrosstabPgTest : public PgItemsFixture {
protected:
    void SetUp() override
    {
        PgItemsFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        createItems({
            {1, "banana", 2.5, 3}, {2, "kiwi", 2.5, 30}, {3, "plum", 1.0, 5},
            {4, "Apple", 9.0, 7},  {5, "fig", 2.5, 8},   {6, "pear", 3.0, 100},
            {7, "kiwi", 3.0, 40},  {8, "banana", 1.0, 60},
        });
    }

    // Row key -> (column label -> cell) of the whole result.
    static QMap<QString, QMap<QString, QVariant>> cells(TCrosstab& x)
    {
        QMap<QString, QMap<QString, QVariant>> all;
        for (x.First(); !x.Eof(); x.Next()) {
            for (int i = 1; i < x.FieldCount(); ++i) {
                if (!x.Fields(i)->Calculated() && !x.Fields(i)->IsNull()) {
                    all[x.Fields(0)->AsString()][x.Fields(i)->DisplayLabel()] = x.Fields(i)->Value();
                }
            }
        }
        return all;
    }
};

TEST_F(CrosstabPgTest, SummarisesOnlyTheViewsRecords)
{
    TCrosstab x;
    x.SetOptions(0);
    TFilterTable& src = x.SourceDataSet();
    src.SetDatabaseName("Work");
    src.SetTableName("Items");
    // Qty from 1 to 50 as a range; (Name has "an" OR Price shows "2.5"),
    // where the price test runs in memory only.
    src.Range = {"Qty=1=50"};
    src.SetRangeActive(true);
    src.Filters.AddValue("Name", "an");
    src.Filters.AddOrValue("Price", "2.5")->MatchWhole = true;
    src.SetActive(true);
    x.RowFieldName = "Name";
    x.ColumnFieldName = "Price";

    const struct {
        XTabSummaryType type;
        QMap<QString, QMap<QString, QVariant>> expected;
    } cases[] = {
        {xtCount, {{"banana", {{"2.5", 1}}}, {"fig", {{"2.5", 1}}}, {"kiwi", {{"2.5", 1}}}}},
        {xtSum, {{"banana", {{"2.5", 3}}}, {"fig", {{"2.5", 8}}}, {"kiwi", {{"2.5", 30}}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.type));
        x.SummaryType = c.type;
        x.SummaryFieldName = c.type == xtCount ? QString() : QStringLiteral("Qty");
        ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
        EXPECT_EQ(x.SourceCount, 3);
        EXPECT_EQ(cells(x), c.expected);
    }

    // Without the conditions the range alone decides: kiwi at 3.0 (Qty 40) counts.
    src.Filters.FreeItems();
    x.SummaryType = xtCount;
    ASSERT_TRUE(x.Build()) << x.BuildError.toStdString();
    EXPECT_EQ(x.SourceCount, 6);
    EXPECT_EQ(cells(x)["kiwi"], (QMap<QString, QVariant>{{"2.5", 1}, {"3", 1}}));
}

} // namespace
} // namespace kest::test
