// Record counts kept for a while, other clients' changes found by polling
// the change table, and changed records brought into a sorted view.

#include "FilterTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "data/routines/DBIUtils.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

namespace kest::test {
namespace {

// Runs its tests on each database driver with three items and an empty change table. Edits through
// the connection "Other" reach the view under test only when it polls or refreshes, as they would
// from another program.
class FilterCount : public DriverFilterTableFixture {
protected:
    void SetUp() override
    {
        DriverFilterTableFixture::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before the database is used.
        if (IsSkipped()) {
            return;
        }
        makeItems({{1, "pear", 0, 3}, {2, "apple", 0, 5}, {3, "fig", 0, 7}});
        // The stamp is the key: each change has its own number, while the same ID may appear many
        // times.
        createTable("Chg", {{"ID", ftInteger}, {"Stamp", ftInteger}}, {{"", "Stamp", ixPrimary | ixUnique}});
        // A second connection to the same database: another user's program.
        other_ = openAgain(QStringLiteral("Other"));
        changes_.SetDatabaseName(QStringLiteral("Work"));
        changes_.SetTableName(QStringLiteral("Chg"));
    }

    // The other user saves record ID: the record and its change row in one transaction.
    void saveElsewhere(int id, const QString& name)
    {
        db::TransactionGuard guard(*other_);
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Other"));
        q.SetSQL(QStringLiteral("update Items set Name = :n where ID = :id"));
        q.ParamByName(QStringLiteral("n")).SetValue(name);
        q.ParamByName(QStringLiteral("id")).SetValue(id);
        q.ExecSQL();
        // Takes the highest stamp plus one, and 1 on an empty table, so saves made through here
        // leave no holes in the numbering.
        q.SetSQL(QStringLiteral("insert into Chg (ID, Stamp) select :id, coalesce(max(Stamp), 0) + 1 from Chg"));
        // The new statement has its own parameters, so the ID is set again.
        q.ParamByName(QStringLiteral("id")).SetValue(id);
        q.ExecSQL();
        // Commits after both statements, so that a poll never sees a change row whose record is
        // still the old one.
        guard.commit();
    }

    // Has to stay alive as long as queries name "Other".
    std::unique_ptr<TDatabase> other_;
    TTable changes_;
};
KEST_ON_EVERY_DRIVER(FilterCount);

TEST_P(FilterCount, CountIsKeptThirtySecondsButZeroNever)
{
    FakeClock clock;
    TFilterTable t;
    openView(t);
    ASSERT_EQ(t.GetRecordCount(), 3);
    t.Append();
    t.FieldByName("ID")->SetValue(4);
    t.Post();
    struct Step {
        const char* name;
        // Seconds added to the clock, not a time since the start: 10 and then 21 make 31.
        qint64 advance;
        int expected;
    } steps[] = {
        {"10 s later: the kept count", 10, 3},
        {"31 s after counting: counted again", 21, 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        clock.advanceSeconds(s.advance);
        EXPECT_EQ(t.GetRecordCount(), s.expected);
    }
    t.ClearCountCache();
    EXPECT_EQ(t.CachedCount, 0);
    EXPECT_FALSE(t.CountTime.isValid());

    // An empty view is counted on every call.
    t.Range = QStringList{QStringLiteral("ID=50=60")};
    t.SetRangeActive(true);
    EXPECT_EQ(t.GetRecordCount(), 0);
    t.Append();
    t.FieldByName("ID")->SetValue(55);
    t.Post();
    // One second would be well within the time a count is kept, so finding the new record shows
    // that the zero was not.
    clock.advanceSeconds(1);
    EXPECT_EQ(t.GetRecordCount(), 1);
}

TEST_P(FilterCount, CountRecordsOfAViewCountsTheView)
{
    // Items 1..3 from the fixture; the range keeps 2..5, the condition Qty <= 10.
    TTable items;
    items.SetDatabaseName(QStringLiteral("Work"));
    items.SetTableName(QStringLiteral("Items"));
    items.Open();
    // Record 5 lies in the range but has Qty 40, and record 6 passes the condition but lies
    // outside the range. Each of the two limits therefore has a record that only it removes.
    for (const QVariantList& row : QList<QVariantList>{{4, "kiwi", 0, 9}, {5, "plum", 0, 40}, {6, "lime", 0, 1}}) {
        items.Append();
        for (int i = 0; i < row.size(); ++i) {
            items.Fields(i)->SetValue(row[i]);
        }
        items.Post();
    }
    const struct {
        const char* name;
        bool sortOrFilter;
        int expected;
    } cases[] = {
        {"sort/filter mode: the records passing range and condition", true, 3},  // 2, 3, 4
        {"otherwise: the records within the range", false, 4},                  // 2, 3, 4, 5
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable t;
        t.Range = {QStringLiteral("ID=2=5")};
        t.SetRangeActive(true);
        t.Filters.AddRange(QStringLiteral("Qty"), QStringLiteral("0"), QStringLiteral("10"));
        t.SetSortOrFilter(c.sortOrFilter);
        openView(t);
        // Checks the view's own number of records first, so that a wrong CountRecords is told
        // apart from a wrong view.
        ASSERT_EQ(t.RecNum(), c.expected);
        EXPECT_EQ(CountRecords(t, QStringLiteral("Items"), QStringLiteral("ID"), 1), c.expected);
    }
}

TEST_P(FilterCount, PollFindsAnotherUsersEditsOnceEach)
{
    TFilterTable t;
    // The view holds a pointer; changes_ belongs to the fixture and outlives the view.
    t.ChangeTable = &changes_;
    t.ChangeFieldName = QStringLiteral("Stamp");
    openView(t);
    saveElsewhere(1, "before first poll");

    TChangeMark mark;
    QList<int> ids;
    t.GetChangedIDs(ids, mark);
    // What happened before the first poll is taken as known: stamp 1 is remembered, its record is
    // not reported.
    EXPECT_TRUE(ids.isEmpty()) << "the first poll only marks";
    EXPECT_EQ(mark.LastChange, 1);

    // These saves get stamps 2, 3 and 4. Record 2 is changed twice and is still reported once,
    // while the mark moves on to 4.
    saveElsewhere(2, "one");
    saveElsewhere(3, "two");
    saveElsewhere(2, "three");
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, (QList<int>{2, 3}));
    EXPECT_EQ(mark.LastChange, 4);
    EXPECT_TRUE(mark.Gaps.isEmpty());

    ids.clear();
    t.GetChangedIDs(ids, mark);
    EXPECT_TRUE(ids.isEmpty()) << "a change is reported once";
}

TEST_P(FilterCount, SkippedStampIsFoundWhenItCommitsLater)
{
    // Stamp 2's save has not committed when stamp 3's row is read.
    FakeClock clock;
    TFilterTable t;
    t.ChangeTable = &changes_;
    t.ChangeFieldName = QStringLiteral("Stamp");
    openView(t);
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Other"));
    // Writes the stamp it is told to, since saveElsewhere always takes the next number and could
    // not leave a hole.
    auto addRow = [&q](int id, int stamp) {
        q.SetSQL(QStringLiteral("insert into Chg (ID, Stamp) values (:id, :s)"));
        q.ParamByName(QStringLiteral("id")).SetValue(id);
        q.ParamByName(QStringLiteral("s")).SetValue(stamp);
        q.ExecSQL();
    };
    addRow(1, 1);
    TChangeMark mark;
    QList<int> ids;
    t.GetChangedIDs(ids, mark);
    addRow(3, 3);
    // The mark goes from 1 to 3, and the missing stamp 2 is kept as a gap.
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, QList<int>{3});
    ASSERT_EQ(mark.Gaps.size(), 1);

    addRow(2, 2);
    ids.clear();
    // Stamp 2 is below the last change already seen, so looking only for higher stamps would miss
    // it; the remembered gap is what finds it.
    t.GetChangedIDs(ids, mark);
    EXPECT_EQ(ids, QList<int>{2});
    EXPECT_TRUE(mark.Gaps.isEmpty());

    // A stamp that never turns up (its save rolled back) is given up after a while.
    addRow(3, 5);
    t.GetChangedIDs(ids, mark);
    ASSERT_EQ(mark.Gaps.size(), 1);
    clock.advanceSeconds(601);
    t.GetChangedIDs(ids, mark);
    EXPECT_TRUE(mark.Gaps.isEmpty());
}

TEST_P(FilterCount, RefreshRecordsMovesEntersAndDropsAndKeepsTheCurrentRecord)
{
    TFilterTable t;
    t.Sorts = QStringList{QStringLiteral("Name")};
    t.Filters.AddRange(QStringLiteral("Qty"), QStringLiteral("0"), QStringLiteral("10"));
    openView(t);
    t.SetSortOrFilter(true);
    ASSERT_EQ(keyIds(t), (QList<int>{2, 3, 1}));  // apple, fig, pear
    // Makes the last record current, so that the refresh below has to shift its position.
    LastRec(t);                                     // pear is current
    ASSERT_EQ(t.FieldByName("ID")->AsInteger(), 1);

    TQuery q;
    q.SetDatabaseName(QStringLiteral("Other"));
    q.SetSQL(QStringLiteral("update Items set Name = 'zucchini' where ID = 2"));
    q.ExecSQL();
    q.SetSQL(QStringLiteral("update Items set Qty = 99 where ID = 3"));
    q.ExecSQL();
    q.SetSQL(QStringLiteral("insert into Items (ID, Name, Qty) values (9, 'banana', 1)"));
    q.ExecSQL();

    // The changes wrote no change rows, so the IDs are passed in directly. Record 2 moves behind
    // pear, record 3 leaves with Qty 99 and record 9 enters with Qty 1.
    EXPECT_TRUE(t.RefreshRecords({2, 3, 9}));
    EXPECT_EQ(keyIds(t), (QList<int>{9, 1, 2}));  // banana, pear, zucchini; fig fails the condition
    EXPECT_EQ(t.RecNum(), 3);
    // The position counts from 0: pear moves from 2 to 1 because one record left ahead of it, one
    // moved behind it and one entered before it.
    EXPECT_EQ(t.ListPos, 1);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 1) << "the current record stays current";

    q.SetSQL(QStringLiteral("delete from Items where ID = 9"));
    q.ExecSQL();
    // A record that no longer exists is taken out of the view, and the refresh still reports
    // success.
    EXPECT_TRUE(t.RefreshRecord(9));
    EXPECT_EQ(keyIds(t), (QList<int>{1, 2}));
}

} // namespace
} // namespace kest::test
