// SQL browse mode on PostgreSQL: pages of records by ID or from the key
// list, moves by ID, the single-record query, and positions kept by index
// values for text IDs.

#include "data/views/FilterNavigation.h"
#include "data/views/FilterQuery.h"
#include "tests/data/FilterTableFixture.h"

#include "data/views/FilterTable.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/pg/PgConnection.h"
#include "platform/pg/PgDriver.h"
#include "platform/sys/Exceptions.h"

#include <QAtomicInteger>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kest::test {
namespace {

// Each test gets a fresh Items table of eleven records, IDs 90 to 100. A test that changes the
// rows made here must recheck the expected pages and positions below, since they are written out
// as numbers.
class FilterBrowsePg : public FilterTableFixture {
protected:
    FilterBrowsePg() : FilterTableFixture(DbDriver::PostgreSql) {}
    void SetUp() override
    {
        FilterTableFixture::SetUp();
        // A skip in the base SetUp leaves only that function, so without this check the rows would
        // still be made in a skipped test.
        if (IsSkipped()) {
            return;
        }
        // ID, Name, Checked, Qty, Price.
        QList<QVariantList> rows;
        for (int id = 90; id <= 100; ++id) {
            // Qty is 10 at ID 90 and 0 at ID 100, so an order by Qty is the exact reverse of the
            // order by ID. The names sort as text, which puts n100 before n90.
            rows.append({id, QStringLiteral("n%1").arg(id), 0, 100 - id, 1.5});
        }
        makeItems(rows);
    }
};

// Reads the records the page query really fetched, to be held against the ID list in BrowseIDs. It
// leaves the query at its end.
QList<int> pageIds(TFilterTable& t)
{
    QList<int> ids;
    for (t.BrowseQuery->First(); !t.BrowseQuery->Eof(); t.BrowseQuery->Next()) {
        ids << t.BrowseQuery->FieldByName("ID")->AsInteger();
    }
    return ids;
}

// For views with an integer ID only: toInt makes 0 of a text such as "n90".
QList<int> ints(const QVariantList& values)
{
    QList<int> numbers;
    for (const QVariant& v : values) {
        numbers << v.toInt();
    }
    return numbers;
}

void openItems(TFilterTable& t)
{
    t.SetDatabaseName("Work");
    t.SetTableName("Items");
    t.SetActive(true);
}

TEST_F(FilterBrowsePg, PagesByIdBothWaysWithinTheRange)
{
    // The start ID belongs to the page: from 94 forward, four records are 94 to 97. BrowseID ends
    // on the last ID read, here 97, and an empty page leaves it where it was, as 91 in the last
    // case. From 99 backwards within 92 to 95 the page begins at 95 and has four of the five
    // records asked for.
    struct Case {
        const char* name;
        int from;
        int count;
        bool forward;
        QString range;
        QList<int> page;
        int browseIdAfter;
    } cases[] = {
        {"first page", 0, 4, true, "", {90, 91, 92, 93}, 93},
        {"next page from the last ID shown", 94, 4, true, "", {94, 95, 96, 97}, 97},
        {"short page at the end", 98, 4, true, "", {98, 99, 100}, 100},
        {"backwards", 100, 3, false, "", {100, 99, 98}, 98},
        {"backwards within a range", 99, 5, false, "ID=92=95", {95, 94, 93, 92}, 92},
        {"nothing before the range", 91, 5, false, "ID=92=95", {}, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        openItems(t);
        if (!c.range.isEmpty()) {
            t.Range = QStringList{c.range};
            t.SetRangeActive(true);
        }
        t.SetUseQuery(true);
        t.BrowseID = c.from;
        t.LoadBrowsePage(c.count, c.forward);
        EXPECT_EQ(ints(t.BrowseIDs), c.page);
        if (!c.page.isEmpty()) {
            EXPECT_EQ(pageIds(t), c.page);
        }
        EXPECT_EQ(t.BrowseID, c.browseIdAfter);
    }
}

TEST_F(FilterBrowsePg, PageFromTheKeyListFollowsListPos)
{
    TFilterTable t;
    t.Sorts = QStringList{"Qty"};  // Qty falls as ID rises: entries run 100 down to 90
    openItems(t);
    t.SetSortOrFilter(true);
    t.SetUseQuery(true);
    ASSERT_EQ(t.KeyList.size(), 11u);
    // ListPos counts from 0, so 3 is the fourth entry, ID 97. Five records take positions 3 to 7,
    // and ListPos stays on the last of them, ID 93.
    t.ListPos = 3;
    t.LoadBrowsePage(5, true);
    EXPECT_EQ(ints(t.BrowseIDs), (QList<int>{97, 96, 95, 94, 93}));
    EXPECT_EQ(t.ListPos, 7);
    EXPECT_EQ(pageIds(t).size(), 5);
    // A page backwards begins with the current entry too: positions 7, 6 and 5 are IDs 93, 94 and
    // 95.
    t.LoadBrowsePage(3, false);
    EXPECT_EQ(ints(t.BrowseIDs), (QList<int>{93, 94, 95}));
    EXPECT_EQ(t.ListPos, 5);
}

TEST_F(FilterBrowsePg, MovesByIdAndNavigation)
{
    // The two ends differ. Three back from 91 passes 90 and gives 0, a position before the first
    // record, while five on from 99 stops at 100, the last record.
    struct Case {
        const char* name;
        int from;
        int distance;
        int expected;
    } cases[] = {
        {"three down", 100, -3, 97},
        {"past the first record", 91, -3, 0},
        {"two up", 95, 2, 97},
        {"past the last record stays on it", 99, 5, 100},
    };
    TFilterTable t;
    openItems(t);
    t.SetUseQuery(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.BrowseID = c.from;
        MoveRecBy(t, c.distance);
        EXPECT_EQ(t.BrowseID, c.expected);
    }
    FirstRec(t);
    EXPECT_TRUE(AtBof(t));
    LastRec(t);
    EXPECT_EQ(t.BrowseID, 100);
    EXPECT_TRUE(AtEof(t));
    // One step back from 100 leaves the position at 99, which the bookmark then keeps. FirstRec
    // moves away from it, so that only the bookmark can bring 99 back.
    PriorRec(t);
    EXPECT_FALSE(AtEof(t));

    std::unique_ptr<TFilterBookMarkRec> mark;
    GetFilterBookmark(t, mark);
    FirstRec(t);
    EXPECT_TRUE(GotoFilterBookmark(t, *mark));
    EXPECT_EQ(t.BrowseID, 99);
}

// A view ordered by an index that is not the ID's, and one whose ID is a
// text: pages and moves go in the index's order, and the positions are IDs
// of the ID field's type (a text for a text ID).
TEST_F(FilterBrowsePg, PagesAndMovesFollowTheViewsIndexAndTheIdsType)
{
    struct Case {
        const char* name;
        const char* index;   // the view's index fields
        const char* id;      // its ID field; empty: the first
        // By Qty the page ends at 97, and two back in index order is 99, a higher ID; the last
        // record is 90 with Qty 10. By name the text order compares character by character, so
        // n100 comes first and n99 last, and two back from n92 is n90.
        QVariantList page;   // the first page of four
        QVariant afterMove;  // the browse position moved two back from the page's end
        QVariant last;       // LastRec's position
    } cases[] = {
        {"by quantity, falling as the ID rises", "Qty", "", {100, 99, 98, 97}, 99, 90},
        {"by name, the ID", "Name", "Name", {"n100", "n90", "n91", "n92"}, "n90", "n99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        t.SetDatabaseName("Work");
        t.SetTableName("Items");
        t.SetIndexFieldNames(QString::fromLatin1(c.index));
        t.SetIDFieldName(QString::fromLatin1(c.id));
        t.SetActive(true);
        t.SetUseQuery(true);
        t.LoadBrowsePageAt(0, 4);
        // Compared as variants, without ints(), because the IDs of the second case are texts.
        EXPECT_EQ(t.BrowseIDs, c.page);
        EXPECT_EQ(t.BrowseID, c.page.last());
        MoveRecBy(t, -2);
        EXPECT_EQ(t.BrowseID, c.afterMove);
        LastRec(t);
        EXPECT_EQ(t.BrowseID, c.last);
        EXPECT_TRUE(AtEof(t));
        // Twenty is more than the eleven records, so the move ends before the first one, and the
        // next step forward must land on the first record, not on the second.
        MoveRecBy(t, -20);
        EXPECT_TRUE(AtBof(t)) << "moved back past the first";
        NextRec(t);
        EXPECT_EQ(t.BrowseID, c.page.first());
    }
}

TEST_F(FilterBrowsePg, SingleRecordQuery)
{
    TFilterTable t;
    openItems(t);
    t.FieldByName("Price")->SetVisible(false);
    t.OpenRecordQuery("95");
    ASSERT_EQ(pageIds(t), QList<int>{95});
    EXPECT_EQ(t.BrowseQuery->FieldByName("Name")->AsString(), "n95");
    EXPECT_EQ(t.BrowseQuery->FindField("Price"), nullptr) << "hidden fields are not read";
    EXPECT_EQ(t.BrowseQuery->Table, &t);
    // The ID is given as text and must convert as a whole to the field's integer type: "9x" raises
    // an error and is not read as 9.
    EXPECT_THROW(t.OpenRecordQuery("9x"), EConvertError);
}

TEST_F(FilterBrowsePg, TextIdTableFindsItsPlaceByIndexValues)
{
    // A bookmark of this view is found again by the values of its index fields, and three are the
    // most it can use. With four, taking the bookmark still works and the error comes from going
    // to it, which is why only that call stands in the try block.
    struct Case {
        const char* name;
        QString indexFields;
        bool tooMany;
    } cases[] = {
        {"one index field", "Code", false},
        {"three index fields", "Grp;Sub;Code", false},
        {"four index fields", "Grp;Sub;Part;Code", true},
    };
    TTable make;
    make.SetDatabaseName("Work");
    make.SetTableName("Parts");
    make.FieldDefs().Add("Code", ftString, 10);
    make.FieldDefs().Add("Grp", ftString, 10);
    make.FieldDefs().Add("Sub", ftString, 10);
    make.FieldDefs().Add("Part", ftString, 10);
    make.IndexDefs().Add(QString(), "Code", ixPrimary | ixUnique);
    make.CreateTable();
    make.Open();
    for (const char* code : {"a1", "b2", "c3"}) {
        make.Append();
        make.FieldByName("Code")->SetValue(QString(code));
        // The digit of the code makes the group, so "b2" gets "g2". Sub and Part are the same in
        // all three records, and an order by group is also the order by code.
        make.FieldByName("Grp")->SetValue(QString("g") + code[1]);
        make.FieldByName("Sub")->SetValue(QString("s"));
        make.FieldByName("Part")->SetValue(QString("p"));
        make.Post();
    }
    make.Close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        t.SetDatabaseName("Work");
        t.SetTableName("Parts");
        t.SetIndexFieldNames(c.indexFields);
        t.SetActive(true);
        ASSERT_TRUE(t.Locate("Code", QString("b2"), TLocateOptions()));
        std::unique_ptr<TFilterBookMarkRec> mark;
        GetFilterBookmark(t, mark);
        // Moves off "b2" to the first record, so that finding it again is the bookmark's doing.
        t.First();
        if (c.tooMany) {
            try {
                (void)GotoFilterBookmark(t, *mark);
                ADD_FAILURE() << "no error";
            } catch (const ELogicError& e) {
                EXPECT_EQ(e.Message, "Too many fields in index");
            }
            continue;
        }
        EXPECT_TRUE(GotoFilterBookmark(t, *mark));
        EXPECT_EQ(t.FieldByName("Code")->AsString(), "b2");
    }
}

} // namespace
} // namespace kest::test
