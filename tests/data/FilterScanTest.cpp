// The scan of a filtered table: which records enter the key list, in what
// order, and what the scan tells its listeners.

#include "FilterTableFixture.h"

#include "data/services/DataSeams.h"
#include "data/services/GeneralUtils.h"
#include "data/services/MsgBox.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

namespace kest::test {
namespace {

// Runs scans of filtered tables over a fresh Items table on each database driver and checks the
// key list, events, trace lines and errors that come out. A test fills Items with makeItems and
// sets Sorts, Filters or Range on a TFilterTable. The scan then comes from opening the table with
// sort/filter mode on, from switching that mode on while it is open, or from Scan, RefreshView or
// Reapply; keyIds reads the result back in view order. The trace sink and the calculated-field
// hooks are shared by the whole program, so a test that sets them clears them again before the
// locals they capture go away.
class FilterScanTest : public DriverFilterTableFixture {};

KEST_ON_EVERY_DRIVER(FilterScanTest);

// Records 1 and 6 differ only in Checked and in the case of Name, so wherever those do not decide,
// 1 must come before 6.
TEST_P(FilterScanTest, SortKeysAreTypedAndTiesKeepIdOrder)
{
    // The date texts are written in the system's own date format, so that the scan can read them
    // as dates on whatever machine runs the test.
    const QString fmt = kest::systemDateFormat();
    const QString d1 = QDate(1999, 2, 1).toString(fmt);
    const QString d2 = QDate(1998, 10, 1).toString(fmt);
    const QString d3 = QDate(2000, 1, 15).toString(fmt);
    const QDateTime t0(QDate(2026, 1, 1), QTime(8, 0));
    makeItems({
        {1, "beta", 0, 5, 2.5, 10.0, t0, d1},
        {2, "Alpha", 1, -40000, -5.0, 9.5, t0.addDays(-3), d2},
        {3, "beta", 1, 7, 0.0, 100.0, t0.addSecs(60), d3},
        {4, "a,b", 0, -32768, -1.0, 1.25, QVariant(), "none"},
        {5, "alpha", 0, 100000, 100000000.5, -2.0, t0, QVariant()},
        {6, "Beta", 1, 5, 2.5, 10.0, t0, d1},
    });
    struct Row {
        const char* name;
        QStringList sorts;
        QList<int> ids;
    };
    // The expected orders tell typed keys from text keys. Cost as text would put 100 before 9.5;
    // as numbers 9.5 (ID 2) comes before 10 (1 and 6) and 100 (3). With two fields Checked groups
    // first: 2, 6, 3 have Qty -40000, 5, 7, then 4, 1, 5 have -32768, 5, 100000.
    const Row rows[] = {
        {"text ignores case, ties by ID", {"Name"}, {4, 2, 5, 1, 3, 6}},
        {"check field: checked first", {"Checked"}, {2, 3, 6, 1, 4, 5}},
        {"integers below -32767", {"Qty"}, {2, 4, 1, 6, 3, 5}},
        {"floats as numbers", {"Price"}, {2, 4, 3, 1, 6, 5}},
        {"currency as numbers", {"Cost"}, {5, 4, 2, 1, 6, 3}},
        {"date-times, nulls first", {"Due"}, {4, 2, 1, 5, 6, 3}},
        {"date texts by date, others after", {"DText"}, {5, 2, 1, 6, 3, 4}},
        {"two fields", {"Checked", "Qty"}, {2, 6, 3, 4, 1, 5}},
        {"no sort fields: index order", {}, {1, 2, 3, 4, 5, 6}},
    };
    // Without conditions the keys are read straight from the query's
    // columns; a condition that every record passes makes the scan read
    // them through the query's fields. Both give the same order.
    for (const bool condition : {false, true}) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.name);
            SCOPED_TRACE(condition ? "through the fields" : "straight from the columns");
            TFilterTable t;
            t.Sorts = r.sorts;
            // DText is a string field; naming it here is what makes it sort by date. 1 October
            // 1998 then precedes 1 February 1999 whatever the text looks like, and "none", which
            // is no date, goes behind the dates.
            t.DateFields = {"DText"};
            if (condition) {
                // A lower bound of 1 with an open upper end lets IDs 1 to 6 through, so only the
                // way the keys are read changes.
                t.Filters.AddRange("ID", "1", "");
            }
            t.SetSortOrFilter(true);
            openView(t);
            EXPECT_EQ(keyIds(t), r.ids);
            EXPECT_EQ(t.RecNum(), 6);
        }
    }
}

TEST_P(FilterScanTest, TextsSortInTheCollationsOrderWhateverTheirCaseAccentsBlanksAndDigits)
{
    // The position in this list plus one is the record's ID. Neighbours that differ only in case,
    // such as IDs 1 to 3, must tie and keep their ID order.
    const QStringList titles = {"beta",   "Beta",    "BETA",   "éclair", "Eclair", "eclair",  "Zebra",
                                " zebra", "zebra ",  "item 10", "item 9", "Item 9", "ÄRGER",   "ärger",
                                "a",      "",        "Straße", "STRASSE", "strasse", "Ǆemal", "ǆemal", "10", "9"};
    QList<QVariantList> rows;
    for (int i = 0; i < titles.size(); ++i) {
        rows.append({i + 1, titles[i]});
    }
    // One more record, ID 24, has a null name and must sort beside ID 16, whose name is the empty
    // text.
    rows.append({int(titles.size()) + 1, QVariant()});
    makeItems(rows);
    // Read straight from the columns or through the fields: empty texts
    // (stored as nulls) first, then the texts in the order of the
    // locale's collation of their case-folded copies, equal ones in ID order.
    QCollator collation;
    collation.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> expected(rows.size());
    std::iota(expected.begin(), expected.end(), 1);
    // A stable sort starting from ascending IDs gives the tie rule for free: names that compare
    // equal stay in ID order. For ID 24 value() is asked for an index past the end of titles and
    // returns an empty string, which stands for the null.
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        const QString& x = titles.value(a - 1);
        const QString& y = titles.value(b - 1);
        if (x.isEmpty() || y.isEmpty()) {
            // Two empty names count as equal here. Returning true for both directions would break
            // the ordering that std::stable_sort relies on.
            return x.isEmpty() && !y.isEmpty();
        }
        return collation.sortKey(x.toCaseFolded()).compare(collation.sortKey(y.toCaseFolded())) < 0;
    });
    // Only the C locale has one order that can be written down, so the computed list is checked
    // against it there. Digits compare as characters: "item 10" (ID 10) comes before "item 9" (11
    // and 12).
    if (QLocale().language() == QLocale::C) {
        ASSERT_EQ(expected, (QList<int>{16, 24, 8, 22, 23, 15, 1, 2, 3, 5, 6, 10, 11, 12, 18, 19, 17, 7, 9, 13, 14, 4, 20, 21}));
    }
    for (const bool condition : {false, true}) {
        SCOPED_TRACE(condition ? "through the fields" : "straight from the columns");
        TFilterTable t;
        t.Sorts = {"Name"};
        if (condition) {
            t.Filters.AddRange("ID", "1", "");
        }
        t.SetSortOrFilter(true);
        openView(t);
        EXPECT_EQ(keyIds(t), expected);
    }
}

TEST_P(FilterScanTest, ConditionsAndRangeChooseTheRecords)
{
    // The range drops ID 1 although it is checked. Of IDs 2 to 5, 3 and 4 pass as checked and 5
    // passes through its name; 2 meets neither condition.
    makeItems({{1, "a", 1, 5}, {2, "b", 0, 15}, {3, "c", 1, 25}, {4, "d", 1, 35}, {5, "e", 0, 45}});
    TFilterTable t;
    t.Sorts = {"Qty"};
    t.Range = {"ID=2=5"};
    t.SetRangeActive(true);
    t.Filters.AddValue("Checked", "yes");
    t.Filters.AddOrValue("Name", "e");
    t.SetSortOrFilter(true);
    openView(t);
    EXPECT_EQ(keyIds(t), (QList<int>{3, 4, 5}));
    // The low three bits of a field's Tag show its part in the view: 1 for the sort field Qty, 2
    // for the condition field Checked, and 0 for ID, which is used by the range alone.
    EXPECT_EQ(t.Fields(0)->Tag() & 7, 0);
    EXPECT_EQ(t.FieldByName("Qty")->Tag() & 7, 1);
    EXPECT_EQ(t.FieldByName("Checked")->Tag() & 7, 2);
    EXPECT_TRUE(TFilterTable::IsViewField(*t.FieldByName("Name")));
}

TEST_P(FilterScanTest, ScanOfAnEmptyTableFiresEveryEndEvent)
{
    makeItems({});
    TFilterTable t;
    QStringList events;
    // The handlers are set before openView because opening the table already scans it. With no
    // records the start event stays out, yet stop still comes, and it comes before AfterScan.
    for (auto [e, name] : {std::pair{&t.BeforeScan, "before"}, {&t.AfterScan, "after"}, {&t.OnPercentStop, "stop"},
                           {&t.OnSortorFilter, "sortorfilter"}, {&t.OnPercentStart, "start"}}) {
        *e = [&events, name = QString(name)](TFilterTable&) { events << name; };
    }
    t.Sorts = {"Name"};
    t.SetSortOrFilter(true);
    openView(t);
    EXPECT_EQ(events, (QStringList{"before", "stop", "after", "sortorfilter"}));
    EXPECT_TRUE(t.KeyList.empty());
    // An empty result leaves LastScanTime unset, which goes with RefreshView scanning again below.
    EXPECT_FALSE(t.LastScanTime.isValid());
    EXPECT_FALSE(t.Scanning());
    // Nothing was found: a refresh scans again.
    EXPECT_TRUE(t.RefreshView());
}

TEST_P(FilterScanTest, RefreshViewScansOnlyWhenNeeded)
{
    makeItems({{1, "a"}, {2, "b"}});
    // The clock stands in for the real one, so LastScanTime can be compared exactly.
    FakeClock clock;
    TFilterTable t;
    t.Sorts = {"Name"};
    openView(t);
    EXPECT_TRUE(t.RefreshView());
    EXPECT_EQ(t.LastScanTime, clock.now());
    EXPECT_FALSE(t.RefreshView());
    // A table with neither sorts nor conditions has no view to refresh, so RefreshView does
    // nothing and returns false. Reapply switches sort/filter mode on by itself once there is a
    // condition.
    TFilterTable plain;
    openView(plain);
    EXPECT_FALSE(plain.RefreshView());
    plain.Filters.AddValue("Name", "a");
    plain.Reapply();
    EXPECT_TRUE(plain.SortOrFilter());
    EXPECT_EQ(keyIds(plain), QList<int>{1});
}

TEST_P(FilterScanTest, ASecondScanDuringAScanIsRefusedAndTraced)
{
    makeItems({{1, "a"}});
    QStringList trace;
    kest::setTraceSink([&trace](const QString& line) { trace << line; });
    TFilterTable t;
    t.Sorts = {"Name"};
    bool asked = false;
    // The handler runs in the middle of the scan and asks for another one. The flag limits this to
    // a single request, so exactly one trace line is expected, and the outer scan must still
    // finish with ID 1 listed once.
    t.OnPercentChange = [&asked](TFilterTable& self) {
        if (!asked) {
            asked = true;
            self.Scan();
        }
    };
    t.SetSortOrFilter(true);
    openView(t);
    kest::setTraceSink(nullptr);
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].contains("Collision\tTable scan requested while scanning in progress"));
    EXPECT_EQ(keyIds(t), QList<int>{1});
}

TEST_P(FilterScanTest, AFailingScanIsTracedAndPassedOnAfterItsEndEvents)
{
    makeItems({{1, "a", 0, 3}});
    QStringList trace;
    kest::setTraceSink([&trace](const QString& line) { trace << line; });
    TFilterTable t;
    // The table is opened without a view first, so the failing scan is the one SetSortOrFilter
    // starts. "ten" cannot be converted for the integer field Qty.
    openView(t);
    bool ended = false;
    t.AfterScan = [&ended](TFilterTable&) { ended = true; };
    t.Filters.AddRange("Qty", "ten", "");
    EXPECT_THROW(t.SetSortOrFilter(true), EConvertError);
    kest::setTraceSink(nullptr);
    // The error reaches the caller, but only after AfterScan has fired and ScanDepth is back at 0,
    // so listeners are not left waiting.
    EXPECT_TRUE(ended);
    EXPECT_EQ(t.ScanDepth, 0);
    ASSERT_EQ(trace.size(), 1);
    EXPECT_TRUE(trace[0].contains("Database Error"));
}

TEST_P(FilterScanTest, ViewNamesReachSqlOnlyWhenTheyAreNames)
{
    makeItems({{1, "a"}});
    TFilterTable t;
    openView(t);
    t.Sorts = {"Name; DROP TABLE Items"};
    t.SetSortOrFilter(true);   // a sort name the table lacks is left out
    EXPECT_EQ(keyIds(t), QList<int>{1});
    // An unknown range field is not dropped silently like a sort name: the part before the first
    // "=" is checked, and the user gets a message box. ScriptedBoxes must exist before
    // SetRangeActive to record it.
    t.Range = {"Name x=a=b"};
    ScriptedBoxes boxes;
    t.SetRangeActive(true);
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Invalid Table Description");
    EXPECT_EQ(boxes.shown()[0].text, "Invalid Field Name: Name x");
    EXPECT_EQ(t.RecordCount(), 1);
}

} // namespace
} // namespace kest::test

namespace kest::test {
namespace {

TEST_P(FilterScanTest, TheScanNotesTheChangeTablesLatestStamp)
{
    makeItems({{1, "a"}});
    TTable changes;
    changes.SetDatabaseName("Work");
    changes.SetTableName("Changes");
    changes.FieldDefs().Add("Stamp", ftInteger);
    changes.CreateTable();
    changes.Open();
    // The largest stamp is neither first nor last, so 17 can only come from comparing the values.
    for (int stamp : {4, 17, 9}) {
        changes.Append();
        changes.Fields(0)->SetValue(stamp);
        changes.Post();
    }
    TFilterTable t;
    t.ChangeTable = &changes;
    t.ChangeFieldName = "Stamp";
    t.Sorts = {"Name"};
    t.SetSortOrFilter(true);
    openView(t);
    EXPECT_EQ(t.ChangeStamp, 17);
    // A change field name that is no column makes the scan fail with the engine's error, where an
    // unknown sort name would just be left out.
    t.ChangeFieldName = "Stamp) from Items; --";
    EXPECT_THROW(t.Scan(), EDBEngineError);
}

} // namespace
} // namespace kest::test

namespace kest::test {
namespace {

TEST_P(FilterScanTest, ADetailTableScansOnlyItsMastersRecords)
{
    makeItems({{1, "a"}, {2, "b"}});
    TTable notes;
    notes.SetDatabaseName("Work");
    notes.SetTableName("Notes");
    notes.FieldDefs().Add("ItemID", ftInteger);
    notes.FieldDefs().Add("NoteID", ftInteger);
    notes.FieldDefs().Add("Text", ftString, 20);
    notes.IndexDefs().Add(QString(), "ItemID;NoteID", ixPrimary | ixUnique);
    notes.CreateTable();
    notes.Open();
    for (auto [item, note, text] : {std::tuple{1, 1, "z"}, {1, 2, "y"}, {2, 3, "x"}, {1, 4, "w"}}) {
        notes.Append();
        notes.Fields(0)->SetValue(item);
        notes.Fields(1)->SetValue(note);
        notes.Fields(2)->SetValue(text);
        notes.Post();
    }
    TTable items;
    items.SetDatabaseName("Work");
    items.SetTableName("Items");
    // Opening items puts it on ID 1, and that current record decides which notes the view may
    // scan.
    items.Open();
    TDataSource source;
    source.SetDataSet(&items);
    TFilterTable view;
    view.SetDatabaseName("Work");
    view.SetTableName("Notes");
    view.SetIDFieldName("NoteID");
    view.SetMasterSource(&source);
    // The master's ID is matched with ItemID, the leading field of the Notes index. Item 1 owns
    // notes 1, 2 and 4 with texts z, y and w, so sorting by Text gives 4, 2, 1; note 3 belongs to
    // item 2.
    view.SetMasterFields("ID");
    view.Sorts = {"Text"};
    view.SetSortOrFilter(true);
    view.SetActive(true);
    EXPECT_EQ(keyIds(view), (QList<int>{4, 2, 1}));
}

} // namespace
} // namespace kest::test

namespace kest::test {
namespace {

// A calculated sort field: the start-up hooks add the data fields it needs
// and set it up on the scan query; without them the scan still runs.
TEST_P(FilterScanTest, CalculatedSortFieldsComeThroughTheHooks)
{
    makeItems({{1, "abc"}, {2, "zzb"}, {3, "bba"}});
    // Reversing the names gives "cba", "bzz" and "abb" for IDs 1 to 3, hence the order 3, 2, 1,
    // which sorting on Name itself would not give.
    auto reversed = [](TDataSet& ds) {
        QString name = ds.FieldByName("Name")->AsString();
        std::reverse(name.begin(), name.end());
        ds.FieldByName("Backwards")->SetValue(name);
    };
    TFilterTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Items");
    t.RecreateFields();
    t.CreateField("Backwards", ftString, 20, fkCalculated);
    t.OnCalcFields = reversed;
    t.Sorts = {"Backwards"};
    t.SetSortOrFilter(true);
    QStringList calls;
    // Name is not a sort field, so the hook has to ask for it; otherwise the query would lack the
    // value that the calculation reads.
    kest::setFilterTableCalcFieldHook([&calls](TFilterTable&, QStringList& names, bool) {
        calls << "calc";
        names << "Name";
    });
    // The scan reads through a query of its own, so the calculated field and its handler must be
    // set up there as well as on t.
    kest::setFilterTablePrepareHook([&calls, reversed](TFilterTable& table, TQuery& q) {
        calls << "prepare " + table.TableName();
        q.CreateField("Backwards", ftString, 20, fkCalculated);
        q.OnCalcFields = reversed;
    });
    t.SetActive(true);
    EXPECT_EQ(keyIds(t), (QList<int>{3, 2, 1}));
    EXPECT_EQ(calls, (QStringList{"calc", "prepare Items"}));

    // A record refreshed after another program's edit gets its calculated key too.
    TQuery edit;
    edit.SetDatabaseName("Work");
    edit.SetSQL("update Items set Name = 'zza' where ID = 2");
    edit.ExecSQL();
    EXPECT_TRUE(t.RefreshRecord(2));
    EXPECT_EQ(keyIds(t), (QList<int>{3, 2, 1}));  // "azz" between "abb" and "cba"

    // With the hooks gone the calculated field no longer orders anything, and the scan falls back
    // to ID order.
    kest::setFilterTableCalcFieldHook(nullptr);
    kest::setFilterTablePrepareHook(nullptr);
    t.Scan();
    EXPECT_EQ(keyIds(t), (QList<int>{1, 2, 3}));
}

} // namespace
} // namespace kest::test
