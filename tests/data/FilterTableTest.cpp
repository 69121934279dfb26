// The filtered table's own set-up: labels, visibility, translations,
// original values and change conditions, sleeping and waking, copying.

#include "FilterTableFixture.h"

#include "data/tables/QuorLookupCache.h"
#include "data/tables/QuorTableCache.h"

namespace kest::test {
namespace {

// Checks what a filtered table does around its scans: naming and hiding fields, showing integers
// as translated text, comparing a record with its saved original values, going dormant, applying a
// range and copying a view to another table. Tests that need records run on each driver and go
// through makeItems and openView; those on labels and on the view's change flags need no database
// and run once. Where a view results, keyIds or RecNum shows which records it holds.
class FilterTableTest : public DriverFilterTableFixture {};

KEST_ON_EVERY_DRIVER(FilterTableTest);

TEST(FilterTableLabels, FieldNamesBecomeLabels)
{
    // An underscore at either end goes, as does the "Z_" prefix, while "A_" stays as a word. DESC
    // is written out only when it is the whole name, so "A_DESC" gives "A Desc".
    const std::pair<const char*, const char*> rows[] = {
        {"_FIRST_NAME", "First Name"}, {"Z_NEXT_ACTION_", "Next Action"}, {"DESC", "Description"},
        {"A_DESC", "A Desc"},          {"_mi", "MI"},                     {"Title", "Title"},
    };
    for (auto [name, label] : rows) {
        EXPECT_EQ(TFilterTable::FieldNameToLabel(name), label) << name;
    }
}

TEST_P(FilterTableTest, FieldsVisibleKeepsTheFirstIntegerField)
{
    makeItems({{1, "a"}});
    TFilterTable t;
    openView(t);
    // Qty is an integer field too but is hidden, since only the first one, ID, is kept.
    TFilterTable::SetFieldsVisible(t, false);
    EXPECT_TRUE(t.FieldByName("ID")->Visible());
    EXPECT_FALSE(t.FieldByName("Qty")->Visible());
    EXPECT_FALSE(t.FieldByName("Name")->Visible());
    TFilterTable::SetFieldsVisible(t, true);
    EXPECT_TRUE(t.FieldByName("Qty")->Visible());
}

TEST_P(FilterTableTest, TranslationsShowAnIntegerAsText)
{
    makeItems({{1, "a", 0, 1}, {2, "b", 0, 7}, {3, "c", 0, QVariant()}});
    TFilterTable t;
    // The texts are separated by "\r" and counted from 0, so 0 shows Low and 1 shows High. A value
    // beyond the list, such as 7, and a null show an empty text.
    t.Translations = {"Qty=Low\rHigh"};
    openView(t);
    QStringList shown;
    for (t.First(); !t.Eof(); t.Next()) {
        shown << t.FieldByName("Qty")->DisplayText();
    }
    EXPECT_EQ(shown, (QStringList{"High", "", ""}));
    // A condition on a translated field is tested on what the user sees.
    t.Filters.AddValue("Qty", "hig");
    // "hig" finds High by part of the text and without regard to case. The database holds only the
    // number 1, so the condition cannot be handed to SQL and has to be tested on the display text.
    t.Filters.BindDataSet(&t);
    EXPECT_FALSE(t.Filters.Items(0)->CanUseSQL());
    t.SetSortOrFilter(true);
    EXPECT_EQ(keyIds(t), QList<int>{1});
}

TEST_P(FilterTableTest, ChangeConditionsCompareWithTheOriginalValues)
{
    makeItems({{1, "a", 0, 5, 1.5, 2.0, QDateTime(QDate(2026, 2, 3), QTime(10, 30))}});
    TFilterTable t;
    openView(t);
    t.SetUseOrigValues(true);
    // The values of the current record are saved here, before Edit, and later comparisons are made
    // against them.
    t.SaveOrigValues();
    TFilterList& f = t.Filters;
    auto* anyChange = f.AddOrValue("Due", "");
    // With Changed at 2 any change of Due is enough; with 1, Qty must have changed and its new
    // value must also meet the condition. The two are joined by "or".
    anyChange->Changed = 2;
    auto* changedTo = f.AddOrValue("Qty", "9");
    changedTo->Changed = 1;
    f.BindDataSet(&t);
    // Nothing changed: a date, a float and an integer are all found unchanged.
    EXPECT_FALSE(f.Matches());
    t.Edit();
    t.FieldByName("Qty")->SetValue(8);
    EXPECT_FALSE(f.Matches());   // changed, but not to a 9
    // 19 passes because the condition looks for "9" within the value.
    t.FieldByName("Qty")->SetValue(19);
    EXPECT_TRUE(f.Matches());
    // Putting back the original 5 makes Qty count as unchanged again, so the match below can only
    // come from Due, which moved by one minute.
    t.FieldByName("Qty")->SetValue(5);
    t.FieldByName("Due")->SetValue(QDateTime(QDate(2026, 2, 3), QTime(10, 31)));
    EXPECT_TRUE(f.Matches());
    t.Cancel();
    t.SetUseOrigValues(false);
    EXPECT_FALSE(t.keepsOrigValues());
}

TEST_P(FilterTableTest, DormantKeepsTheViewAndItsPosition)
{
    makeItems({{1, "b"}, {2, "a"}, {3, "c"}});
    TFilterTable t;
    t.Sorts = {"Name"};
    t.SetSortOrFilter(true);
    openView(t);
    // The position is set directly on the last of the three entries. Going dormant closes the
    // table but keeps the key list, so RecNum is still 3, and waking brings back both order and
    // position.
    t.ListPos = 2;
    t.SetDormant(true);
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.RecNum(), 3);
    t.SetDormant(false);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecNum(), 3);
    EXPECT_EQ(t.ListPos, 2);
    EXPECT_EQ(keyIds(t), (QList<int>{2, 1, 3}));
}

TEST_P(FilterTableTest, AnInvalidRangeFieldLeavesTheTableOpenWithoutRange)
{
    makeItems({{1, "a"}, {2, "b"}});
    ScriptedBoxes boxes;
    TFilterTable t;
    // The range is switched on before the table is open, and the wrong field name must cost just
    // one message box, not the opening itself.
    t.Range = {"Nope=1=2"};
    t.SetRangeActive(true);
    openView(t);
    EXPECT_EQ(boxes.shown().size(), 1);
    EXPECT_TRUE(t.Active());
    EXPECT_EQ(t.RecordCount(), 2);
    // Both ends belong to the range, so 2 to 2 leaves exactly one record.
    t.Range = {"ID=2=2"};
    t.SetRangeActive(true);
    EXPECT_EQ(t.RecordCount(), 1);
    t.SetRangeActive(false);
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST_P(FilterTableTest, AssignTableCopiesTheView)
{
    makeItems({{1, "a", 1}, {2, "b", 0}, {3, "c", 1}});
    TFilterTable source;
    source.Sorts = {"Name"};
    source.Filters.AddValue("Checked", "yes");
    source.SetTitle("Checked ones");
    TQuorLookupCache lookups;
    TQuorTableCache cache(lookups, "Items");
    source.TableCache = &cache;
    openView(source);
    source.FieldByName("Name")->SetDisplayLabel("Label");

    TFilterTable copy;
    // The copy has its fields before it is opened, as the label check shows, and it points to the
    // same cache object as the source. It is read-only, and its sort/filter mode is switched on
    // separately.
    copy.AssignTable(source);
    EXPECT_TRUE(copy.ReadOnly());
    EXPECT_EQ(copy.TableCache, &cache);
    EXPECT_EQ(copy.GetTitle(), "Checked ones");
    EXPECT_EQ(copy.FieldByName("Name")->DisplayLabel(), "Label");
    copy.SetSortOrFilter(true);
    copy.SetActive(true);
    EXPECT_EQ(keyIds(copy), (QList<int>{1, 3}));

    TTable plain;
    plain.SetDatabaseName("Work");
    plain.SetTableName("Items");
    // A plain table has no view to copy, so the condition set beforehand must not survive as an
    // active filter: the table opens with its three records.
    TFilterTable fromPlain;
    fromPlain.Filters.AddValue("Name", "x");
    fromPlain.AssignTable(plain);
    EXPECT_FALSE(fromPlain.SortOrFilter());
    fromPlain.SetActive(true);
    EXPECT_EQ(fromPlain.RecNum(), 3);
}

TEST(FilterTableView, ChangedFlagsAndParts)
{
    TFilterTable t;
    EXPECT_FALSE(t.GetViewChanged());
    // One changed part is enough for the view to count as changed, and SetViewChanged(false)
    // clears that part's flag too.
    t.TitleChanged = true;
    EXPECT_TRUE(t.GetViewChanged());
    t.SetViewChanged(false);
    EXPECT_FALSE(t.GetViewChanged());
    EXPECT_EQ(t.GetTitle(), "");
    t.Sorts = {"Name", "Qty"};
    // Sorts and conditions are looked up and removed by field name without regard to case.
    EXPECT_TRUE(t.HasSort("name"));
    t.RemoveSort("NAME");
    EXPECT_EQ(t.Sorts, QStringList{"Qty"});
    t.Filters.AddValue("Qty", "1");
    EXPECT_TRUE(t.HasFilter("qty"));
    t.RemoveFilter("Qty");
    EXPECT_EQ(t.Filters.Count(), 0);
}

} // namespace
} // namespace kest::test
