// Walking a filtered table's view: moves at both ends, records deleted by
// another program since the scan, long walks that read records ahead,
// bookmarks, and the plain-table fallback.

#include "FilterTableFixture.h"

#include "data/views/FilterNavigation.h"
#include "platform/db/Query.h"

namespace kest::test {
namespace {

class FilterNavigationTest : public DriverFilterTableFixture {
protected:
    void SetUp() override
    {
        DriverFilterTableFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The view sorts by Name descending letters; ID order differs from view order.
        makeItems({{1, "e"}, {2, "c"}, {3, "a"}, {4, "d"}, {5, "b"}});
        view_.Sorts = {"Name"};
        view_.SetSortOrFilter(true);
        openView(view_);
    }

    int currentId() { return view_.FieldByName("ID")->AsInteger(); }

    // Deletes a record through a second connection, as another program would.
    void deleteElsewhere(int id)
    {
        const auto other = openAgain(QStringLiteral("Other"));
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Other"));
        q.SetSQL(QStringLiteral("DELETE FROM Items WHERE ID = :id"));
        q.ParamByName("id").SetValue(id);
        q.ExecSQL();
    }

    TFilterTable view_;
};

KEST_ON_EVERY_DRIVER(FilterNavigationTest);

TEST_P(FilterNavigationTest, MovesFollowTheViewAndStopAtBothEnds)
{
    struct Step {
        const char* name;
        std::function<void(TFilterTable&)> move;
        int listPos;
        int id;
        bool bof, eof;
    };
    const Step steps[] = {
        {"first", FirstRec, -1, 3, true, false},
        {"next", NextRec, 1, 5, false, false},
        {"next", NextRec, 2, 2, false, false},
        {"prior", PriorRec, 1, 5, false, false},
        {"prior", PriorRec, 0, 3, false, false},
        {"prior at 0 leaves the view", PriorRec, -1, 3, true, false},
        {"prior before the start does nothing", PriorRec, -1, 3, true, false},
        {"last", LastRec, 4, 1, false, false},
        {"next past the end stays on the last", NextRec, 5, 1, false, true},
        {"next at the end stays", NextRec, 5, 1, false, true},
        {"back by two", [](TFilterTable& t) { MoveRecBy(t, -2); }, 3, 4, false, false},
        {"forward beyond the end is clamped", [](TFilterTable& t) { MoveRecBy(t, 10); }, 4, 1, false, false},
        {"back beyond the start is clamped", [](TFilterTable& t) { MoveRecBy(t, -10); }, 0, 3, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.move(view_);
        EXPECT_EQ(view_.ListPos, s.listPos);
        EXPECT_EQ(currentId(), s.id);
        EXPECT_EQ(AtBof(view_), s.bof);
        EXPECT_EQ(AtEof(view_), s.eof);
        EXPECT_EQ(FilterRecNo(view_), s.listPos + 1);
    }
}

TEST_P(FilterNavigationTest, AWalkVisitsEveryRecordOnce)
{
    QList<int> ids;
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
        ids << currentId();
    }
    EXPECT_EQ(ids, (QList<int>{3, 5, 2, 4, 1}));
}

TEST_P(FilterNavigationTest, RecordsDeletedByAnotherProgramAreSkippedAndDropped)
{
    deleteElsewhere(5);   // view position 1
    deleteElsewhere(1);   // the last one
    QList<int> ids;
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
        ids << currentId();
    }
    EXPECT_EQ(ids, (QList<int>{3, 2, 4}));
    EXPECT_EQ(keyIds(view_), (QList<int>{3, 2, 4}));
    EXPECT_EQ(view_.RecNum(), 3);

    deleteElsewhere(2);
    LastRec(view_);
    PriorRec(view_);   // 2 is gone: backwards to 3
    EXPECT_EQ(currentId(), 3);
    EXPECT_EQ(view_.ListPos, 0);
    EXPECT_EQ(keyIds(view_), (QList<int>{3, 4}));
}

TEST_P(FilterNavigationTest, BookmarksRestoreTheViewPosition)
{
    FirstRec(view_);
    NextRec(view_);
    NextRec(view_);
    std::unique_ptr<TFilterBookMarkRec> mark;
    GetFilterBookmark(view_, mark);
    ASSERT_NE(mark, nullptr);
    LastRec(view_);
    EXPECT_TRUE(GotoFilterBookmark(view_, *mark));
    EXPECT_EQ(view_.ListPos, 2);
    EXPECT_EQ(currentId(), 2);
    FreeFilterBookmark(view_, mark);
    EXPECT_EQ(mark, nullptr);

    // Without sort/filter mode the data set's own bookmark is used.
    TFilterTable plain;
    openView(plain);
    ASSERT_TRUE(plain.Locate("ID", 4, {}));
    GetFilterBookmark(plain, mark);
    plain.First();
    EXPECT_TRUE(GotoFilterBookmark(plain, *mark));
    EXPECT_EQ(plain.FieldByName("ID")->AsInteger(), 4);
    deleteElsewhere(4);
    plain.Refresh();
    EXPECT_FALSE(GotoFilterBookmark(plain, *mark));
}

TEST_P(FilterNavigationTest, WithoutSortOrFilterTheTableMovesItself)
{
    TFilterTable plain;
    openView(plain);
    FirstRec(plain);
    EXPECT_TRUE(AtBof(plain));
    NextRec(plain);
    EXPECT_EQ(plain.FieldByName("ID")->AsInteger(), 2);
    MoveRecBy(plain, 2);
    EXPECT_EQ(FilterRecNo(plain), 4);
    LastRec(plain);
    NextRec(plain);
    EXPECT_TRUE(AtEof(plain));
    EXPECT_EQ(plain.RecNum(), 5);
}

TEST_P(FilterNavigationTest, AProgressWalkReportsItsSteps)
{
    QStringList events;
    view_.OnPercentStart = [&events](TFilterTable& t) { events << "start" + QString::number(t.ProgressCount); };
    view_.OnPercentChange = [&events](TFilterTable& t) { events << QString::number(t.ProgressCount); };
    view_.OnPercentStop = [&events](TFilterTable&) { events << "stop"; };
    view_.SetScanning(true);
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
    }
    EXPECT_EQ(events, (QStringList{"start0", "1", "2", "3", "4", "5", "stop"}));
    EXPECT_FALSE(view_.Scanning());
}

// A walk forward reads the records ahead in growing batches (16, then 32,
// ...); these views are long enough to cross several batches.
class LongWalkTest : public DriverFilterTableFixture {
protected:
    void SetUp() override
    {
        DriverFilterTableFixture::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Names run opposite to IDs, so the view walks IDs 60 down to 1.
        QList<QVariantList> rows;
        for (int id = 1; id <= 60; ++id) {
            rows.append({id, QString::number(1000 - id), 0, id});
        }
        makeItems(rows);
        view_.Sorts = {"Name"};
        view_.SetSortOrFilter(true);
        openView(view_);
    }

    int current(const char* field) { return view_.FieldByName(field)->AsInteger(); }

    void runElsewhere(const QString& sql)
    {
        const auto other = openAgain(QStringLiteral("Other"));
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Other"));
        q.SetSQL(sql);
        q.ExecSQL();
    }

    TFilterTable view_;
};

KEST_ON_EVERY_DRIVER(LongWalkTest);

TEST_P(LongWalkTest, RecordsGoneBeforeTheWalkAreDroppedInEveryBatch)
{
    // View positions 0, 15, 16 and 47: the first batch's ends, the second's start, the third.
    runElsewhere(QStringLiteral("DELETE FROM Items WHERE ID IN (60, 45, 44, 13)"));
    QList<int> walked;
    for (FirstRec(view_); !AtEof(view_); NextRec(view_)) {
        walked << current("ID");
    }
    QList<int> expected;
    for (int id = 60; id >= 1; --id) {
        if (id != 60 && id != 45 && id != 44 && id != 13) {
            expected << id;
        }
    }
    EXPECT_EQ(walked, expected);
    EXPECT_EQ(keyIds(view_), expected);
}

TEST_P(LongWalkTest, AJumpOrASaveReadsTheRecordsAgain)
{
    FirstRec(view_);   // reads ahead the first 16 entries: IDs 60 to 45
    NextRec(view_);

    // Another program changes a record read ahead; a jump reads afresh.
    runElsewhere(QStringLiteral("UPDATE Items SET Qty = 500 WHERE ID = 50"));
    MoveRecBy(view_, 9);
    EXPECT_EQ(current("ID"), 50);
    EXPECT_EQ(current("Qty"), 500);

    // A save through this program's database drops what was read ahead.
    TTable items;
    items.SetDatabaseName(QStringLiteral("Work"));
    items.SetTableName(QStringLiteral("Items"));
    items.Open();
    ASSERT_TRUE(items.Locate(QStringLiteral("ID"), 48, {}));
    items.Edit();
    items.FieldByName("Qty")->SetValue(480);
    items.Post();
    NextRec(view_);
    NextRec(view_);
    EXPECT_EQ(current("ID"), 48);
    EXPECT_EQ(current("Qty"), 480);
}

} // namespace
} // namespace kest::test

namespace kest::test {
namespace {

// A table whose ID is a text: entries keep the values of the ID and the
// further index fields, so values holding "," still find their record.
TEST(FilterNavigationTextKeys, KeyValuesWithCommasFindTheirRecords)
{
    TempFolder folder;
    TDatabase db;
    db.SetDatabaseName("Work");
    db.SetDirectory(folder.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Codes");
    t.FieldDefs().Add("Code", ftString, 10);
    t.FieldDefs().Add("Part", ftString, 10);
    t.FieldDefs().Add("Label", ftString, 10);
    t.IndexDefs().Add(QString(), "Code;Part", ixPrimary | ixUnique);
    t.CreateTable();
    t.Open();
    const QList<QStringList> rows = {{"a,b", "1", "z"}, {"a", "b,1", "y"}, {"a", "b", "x"}, {"c", "", "x"}};
    for (const QStringList& r : rows) {
        t.Append();
        for (int i = 0; i < 3; ++i) {
            t.Fields(i)->SetAsString(r[i]);
        }
        t.Post();
    }
    TFilterTable view;
    view.SetDatabaseName("Work");
    view.SetTableName("Codes");
    view.SetIDFieldName("Code");
    view.Sorts = {"Label"};
    view.SetSortOrFilter(true);
    view.SetActive(true);
    EXPECT_EQ(view.KeyTextSize, 0);
    QStringList seen;
    for (FirstRec(view); !AtEof(view); NextRec(view)) {
        seen << view.FieldByName("Code")->AsString() + "|" + view.FieldByName("Part")->AsString();
    }
    EXPECT_EQ(seen, (QStringList{"a|b", "c|", "a|b,1", "a,b|1"}));
    QString key;
    view.KeyAt(3, key);
    EXPECT_EQ(key, "a,b,1");
}

} // namespace
} // namespace kest::test
