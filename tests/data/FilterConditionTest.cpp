// Condition lists: the same rows in memory and through SQL on SQLite, the
// level grouping with its short cuts, range edges, and the INI form.

#include "FilterCases.h"

#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "data/views/SqlDialect.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace kest::test {
namespace {

namespace fc = filtercases;

// Gives each test a new SQLite database in its own temporary folder, with the shared rows in table
// Req and table_ open on it. Components find the database by the name "Work", so the database has
// to be named and created before a table or query refers to it.
class FilterConditionTest : public ::testing::Test {
protected:
    FilterConditionTest()
    {
        db_.SetDatabaseName(QStringLiteral("Work"));
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
        // The table must exist and be filled before table_ opens it below.
        makeTable(QStringLiteral("Req"), fc::fields(), fc::rows());
        table_.SetDatabaseName(QStringLiteral("Work"));
        table_.SetTableName(QStringLiteral("Req"));
        table_.Open();
    }

    // Creates a table and fills it through a cursor of its own, so table_ is not moved. Values go
    // in by position: a row may be shorter than the field list but never longer.
    void makeTable(const QString& name, const TFieldDefs& defs, const QList<QVariantList>& rows)
    {
        TTable t;
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(name);
        for (int i = 0; i < defs.Count(); ++i) {
            t.FieldDefs().Add(defs.Items(i).Name(), defs.Items(i).DataType(), defs.Items(i).Size());
        }
        t.CreateTable();
        t.Open();
        for (const QVariantList& row : rows) {
            t.Append();
            for (int i = 0; i < row.size(); ++i) {
                // An invalid QVariant from the row is how a null gets into the record.
                t.Fields(i)->SetValue(row[i]);
            }
            t.Post();
        }
    }

    // Evaluates the condition record by record and returns the IDs in table order. It leaves
    // table_ at its end, so a test that needs a current record must call First again. The list
    // stays bound to table_, and callers go on to build their SQL from it in that state.
    QList<int> memoryIds(TFilterList& list)
    {
        list.BindDataSet(&table_);
        QList<int> ids;
        for (table_.First(); !table_.Eof(); table_.Next()) {
            if (list.Matches()) {
                ids << table_.FieldByName("ID")->AsInteger();
            }
        }
        return ids;
    }

    // Runs the generated condition as a real query. The text must not be empty, because WHERE
    // followed directly by ORDER BY is no valid SQL; a list without items therefore can't come
    // through here.
    QList<int> sqlIds(const SqlWhere& where)
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Work"));
        q.SetSQL(QStringLiteral("SELECT ID FROM Req WHERE ") + where.text + QStringLiteral("\nORDER BY ID"));
        for (int i = 0; i < where.values.size(); ++i) {
            // Placeholders count from 1 and the values from 0, so values[0] fills w1.
            q.ParamByName(QStringLiteral("w%1").arg(i + 1)).SetValue(where.values[i]);
        }
        q.Open();
        QList<int> ids;
        for (; !q.Eof(); q.Next()) {
            ids << q.Fields(0)->AsInteger();
        }
        return ids;
    }

    // Declared first so that it is destroyed last: members go in reverse order, and the table and
    // database are gone before the folder that holds their files.
    TempFolder folder_;
    TDatabase db_;
    TTable table_;
};

TEST_F(FilterConditionTest, MemoryAndSqliteSelectTheSameRows)
{
    for (const fc::Case& c : fc::cases()) {
        SCOPED_TRACE(c.name);
        TFilterList list;
        c.build(list);
        // Comes before the checks below because it binds the list, and the answer of CanUseSQL
        // depends on the fields the list is bound to.
        const QList<int> memory = memoryIds(list);
        for (int i = 0; i < list.Count(); ++i) {
            // Checked for each item, since the comparison below speaks for the whole condition
            // only if SQL can test all of it.
            EXPECT_TRUE(list.Items(i)->CanUseSQL()) << "item " << i;
        }
        SqlWhere where;
        list.GetWhereSQL(where);
        // Compares order as well as content; both lists ascend by ID.
        EXPECT_EQ(memory, sqlIds(where)) << where.text.toStdString();
    }
}

TEST_F(FilterConditionTest, TheCaseTableCoversEveryOutcome)
{
    // A case that picks all rows or none checks nothing about its condition.
    QStringList trivial;
    for (const fc::Case& c : fc::cases()) {
        TFilterList list;
        c.build(list);
        const qsizetype n = memoryIds(list).size();
        // The row count comes from the shared table, so adding rows needs no change here.
        if (n == 0 || n == fc::rows().size()) {
            trivial << QString::fromUtf8(c.name);
        }
    }
    // Leaves room for cases that are all or nothing by intent, such as the empty list of values,
    // which picks no row, and the integer range open on both sides, which takes even nulls. On
    // failure the message names the cases found.
    EXPECT_LE(trivial.size(), 3) << trivial.join(", ").toStdString();
}

// Case is ignored by simple lower-casing, beyond ASCII too, and alike in
// memory and in SQL (the shared table checks PostgreSQL).
TEST_F(FilterConditionTest, CaseIsIgnoredBeyondAscii)
{
    // Each entry holds the one answer that both memory and SQL must give, with IDs ascending.
    // "STRAẞE" finds row 14 because capital sharp s lower-cases to ß, giving the "straße" that the
    // stored title also folds to.
    const struct {
        const char* value;
        const char* field;
        QList<int> ids;
    } rows[] = {
        {"café", "Title", {13}},
        {"CRÈME", "Title", {13}},
        {"straße", "Title", {14}},
        {"STRAẞE", "Title", {14}},
        {"groß", "Title", {17}},
        {"école", "Notes", {13}},
        {"strasse", "Notes", {14}},
        {"strasse", "Title", {}},   // no full folding: "ß" is not "ss"
        {"😀", "Notes", {14, 15}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " " + r.value);
        TFilterList list;
        fc::add(list, r.field, {QString::fromUtf8(r.value)}, 1);
        // Binds the list as well, so it has to run before GetWhereSQL.
        EXPECT_EQ(memoryIds(list), r.ids);
        SqlWhere where;
        list.GetWhereSQL(where);
        EXPECT_EQ(sqlIds(where), r.ids) << where.text.toStdString();
    }
}

TEST_F(FilterConditionTest, ValuesNeverBecomePartOfTheText)
{
    TFilterList list;
    // The quote would end a text literal if the value were pasted into the SQL, and the rest would
    // then be read as a condition.
    fc::add(list, "Title", {"x' OR 1=1 --"}, 1);
    fc::range(list, "Title", "O'Neil", "Z", 2);
    // Bound by hand, since this test does not go through memoryIds.
    list.BindDataSet(&table_);
    SqlWhere where;
    list.GetWhereSQL(where);
    EXPECT_FALSE(where.text.contains(QStringLiteral("1=1"))) << where.text.toStdString();
    EXPECT_FALSE(where.text.contains(QStringLiteral("NEIL")));
    // No title contains the first value, and the range on level 2 can only narrow it, so the query
    // must run and return nothing. Had OR 1=1 been read as SQL, rows would come back.
    EXPECT_EQ(sqlIds(where), QList<int>());
}

// Items on the ID field: "1" passes on record 1, "2" fails there.
TEST_F(FilterConditionTest, LevelsOrAlternativesAndAndDeeperItems)
{
    // Levels and truth run in parallel, one entry per item. With levels 1 1 2, truth true, false,
    // false passes through A alone, while false, true, false fails because B needs its deeper
    // item.
    struct Row {
        const char* name;
        QList<int> levels;
        QList<bool> truth;
        bool expected;
    };
    const Row rows[] = {
        {"1 2 1: (A and B) or C, C true", {1, 2, 1}, {true, false, true}, true},
        {"1 2 1: all but A false", {1, 2, 1}, {true, false, false}, false},
        {"1 2 2: A and (B or C)", {1, 2, 2}, {true, false, true}, true},
        {"1 2 2: A false decides", {1, 2, 2}, {false, true, true}, false},
        {"1 1: A or B", {1, 1}, {false, true}, true},
        {"1 1 2: A passes, B's group is not asked", {1, 1, 2}, {true, false, false}, true},
        {"1 1 2: B and its deeper item", {1, 1, 2}, {false, true, false}, false},
        {"1 2 3 1: chain fails, D false", {1, 2, 3, 1}, {true, true, false, false}, false},
        {"1 2 3 1: D alone", {1, 2, 3, 1}, {false, true, true, true}, true},
        {"1 3 2: A and (B or C)", {1, 3, 2}, {true, false, true}, true},
        {"1 3 2: A false", {1, 3, 2}, {false, true, true}, false},
        {"empty list passes", {}, {}, true},
    };
    // All rows are judged on record 1. The loop never moves table_, as sqlIds reads through a
    // query of its own.
    table_.First();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TFilterList list;
        for (int i = 0; i < r.levels.size(); ++i) {
            auto* item = fc::add(list, "ID", {r.truth[i] ? "1" : "2"}, r.levels[i]);
            // Without this "1" would also be found in the IDs 10 to 18; the whole value ties each
            // true item to record 1.
            item->MatchWhole = true;
        }
        list.BindDataSet(&table_);
        EXPECT_EQ(list.Matches(), r.expected);
        SqlWhere where;
        list.GetWhereSQL(where);
        // An empty list passes in memory but is not sent to SQL, where sqlIds needs a condition
        // text.
        if (list.Count() > 0) {
            EXPECT_EQ(sqlIds(where).contains(1), r.expected) << where.text.toStdString();
        }
    }
}

TEST_F(FilterConditionTest, EvaluationStopsAtTheFirstPassingAlternative)
{
    int asked = 0;
    // Counts how often the text of Title is asked for, which makes it visible whether an item on
    // Title was evaluated at all.
    table_.FieldByName("Title")->OnGetText = [&asked](TField& f, QString& text, bool) {
        ++asked;
        text = f.AsString();
    };
    TFilterList list;
    // On record 1 the items read: true and (false or true), or Title. The first group passes
    // through its third item, so the alternative on Title must not be looked at.
    fc::add(list, "ID", {"1"}, 1)->MatchWhole = true;
    fc::add(list, "ID", {"2"}, 2)->MatchWhole = true;
    fc::add(list, "ID", {"1"}, 2)->MatchWhole = true;
    fc::add(list, "Title", {"x"}, 1);
    list.BindDataSet(&table_);
    table_.First();
    EXPECT_TRUE(list.Matches());
    EXPECT_EQ(asked, 0);
}

TEST_F(FilterConditionTest, DateRangesCoverTheirWholeEndDay)
{
    TFieldDefs defs;
    defs.Add("ID", ftInteger);
    defs.Add("Stamp", ftDateTime);
    defs.Add("Day", ftDate);
    const QDate d(2026, 3, 5);
    // The times crowd around midnight after the end day. Record 2, at 23:59:59.900, would be lost
    // if the day ended at 23:59:59, and record 3, at 00:00 of the next day, would slip in if the
    // end were rounded up and included.
    makeTable("Stamps", defs,
              {{1, QDateTime(d, QTime(23, 59, 50)), d},
               {2, QDateTime(d, QTime(23, 59, 59, 900)), d.addDays(1)},
               {3, QDateTime(d.addDays(1), QTime(0, 0)), d.addDays(-1)},
               {4, QVariant(), QVariant()},
               {5, QDateTime(d.addDays(-1), QTime(12, 0)), d.addDays(-2)}});
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Stamps");
    t.Open();
    struct Row {
        const char* name;
        const char* field;
        QString start, end;
        bool exStart, exEnd;
        QList<int> ids;
    };
    // Excluding the end drops that whole day, not just its midnight: from the 4th to the 5th only
    // record 5 is left. An excluded start with a time drops the exact moment, 12:00:00 in record
    // 5. A null passes only when both bounds are empty; one bound is enough to shut record 4 out.
    const Row rows[] = {
        {"whole end day", "Stamp", "2026-03-05", "2026-03-05", false, false, {1, 2}},
        {"end day excluded", "Stamp", "2026-03-04", "2026-03-05", false, true, {5}},
        {"start excluded at a time", "Stamp", "2026-03-04 12:00:00", "2026-03-06", true, false, {1, 2, 3}},
        {"no start", "Stamp", "", "2026-03-04", false, false, {5}},
        {"no bounds takes nulls", "Stamp", "", "", false, false, {1, 2, 3, 4, 5}},
        {"date field", "Day", "2026-03-04", "2026-03-05", false, false, {1, 3}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TFilterList list;
        auto* item = fc::range(list, r.field, r.start, r.end);
        item->ExcludeStart = r.exStart;
        item->ExcludeEnd = r.exEnd;
        list.BindDataSet(&t);
        // Date ranges are not handed to SQL, so this test checks them in memory alone.
        EXPECT_FALSE(item->CanUseSQL());
        QList<int> ids;
        // Walks its own table, because memoryIds is tied to table_.
        for (t.First(); !t.Eof(); t.Next()) {
            if (list.Matches()) {
                ids << t.FieldByName("ID")->AsInteger();
            }
        }
        EXPECT_EQ(ids, r.ids);
    }
    TFilterList bad;
    fc::range(bad, "Stamp", "soon", "");
    bad.BindDataSet(&t);
    // The loop above left t at its end; the condition needs a current record to be evaluated on.
    // The unreadable bound raises its error at that moment, not when the item is added.
    t.First();
    EXPECT_THROW(bad.Matches(), EConvertError);
}

TEST_F(FilterConditionTest, IntegerBoundThatIsNoNumberIsAnErrorEverywhere)
{
    TFilterList list;
    // An integer bound is strict, unlike a float bound, where the shared cases count an unreadable
    // start as zero. Both routes must refuse it, or the same list would fail in one place and
    // select rows in the other.
    fc::range(list, "Qty", "ten", "");
    list.BindDataSet(&table_);
    table_.First();
    EXPECT_THROW(list.Matches(), EConvertError);
    SqlWhere where;
    EXPECT_THROW(list.GetWhereSQL(where), EConvertError);
}

TEST_F(FilterConditionTest, ServerTestsOnlyWhatItCanReadAsMemoryDoes)
{
    // The table is closed while its fields are rebuilt. Fields from the definitions come first,
    // then the calculated one is added, and only then is the table opened again.
    table_.Close();
    table_.ClearFields();
    table_.CreateFieldsFromDefs();
    table_.CreateField("Shown", ftString, 10, fkCalculated);
    table_.Open();
    TFilterList list;
    fc::add(list, "Title", {"m"}, 1);
    fc::add(list, "Cost", {"2"}, 1);     // a float's text is the program's own
    fc::range(list, "Cost", "1", "2", 1);
    fc::add(list, "Shown", {"x"}, 1);    // calculated
    fc::add(list, "Gone", {"x"}, 1);     // no such field
    list.BindDataSet(&table_);
    // Same order as the items above. Cost appears twice with different answers: searching its
    // digits depends on how the number is written as text, while a range compares numbers.
    const QList<bool> expected = {true, false, true, false, false};
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Items(i)->CanUseSQL(), expected[i]) << i;
    }
    QString names;
    // With a dialect, only fields that must be tested locally are listed: lower-case, joined by
    // carriage returns and without repeats. Title and the range on Cost are left to the server, so
    // cost stands there for its text search alone.
    list.GetLocalFieldNames(names, postgresDialect());
    EXPECT_EQ(names, "cost\rshown\rgone");
    // Without a dialect every item is listed in order, so cost appears twice.
    list.GetLocalFieldNames(names);
    EXPECT_EQ(names, "title\rcost\rcost\rshown\rgone");
    // A handler that changes the shown text makes memory test something the database does not
    // store, so the item can no longer go to SQL.
    table_.FieldByName("Title")->OnGetText = [](TField&, QString& text, bool) { text = "shown"; };
    EXPECT_FALSE(list.Items(0)->CanUseSQL());
}

// Each engine gives each SQL form with the placeholders it is filled by: a
// form left out would make the condition SQL a bare value or an empty test.
TEST(SqlDialect, EveryEngineGivesEveryForm)
{
    for (const SqlDialect* d : {&sqliteDialect(), &postgresDialect()}) {
        SCOPED_TRACE(d->name.toStdString());
        // Compares addresses: looking a dialect up by name must return the same object, not a
        // copy.
        EXPECT_EQ(&dialectNamed(d->name), d);
        const struct {
            const char* form;
            // Refers into the dialect, which outlives the loop, so nothing is copied.
            const QString& text;
            int places;
        } forms[] = {
            {"textCast", d->textCast, 1},
            {"contains", d->contains, 2},
            {"binaryCollate", d->binaryCollate, 0},
            {"caseFold", d->caseFold, 1},
            {"foldedContains", d->foldedContains, 2},
        };
        for (const auto& f : forms) {
            EXPECT_FALSE(f.text.trimmed().isEmpty()) << f.form;
            // Tests both directions. A form with one place must have %1 and must not have %2, and
            // one with none may have neither.
            EXPECT_EQ(f.text.contains(QLatin1String("%1")), f.places >= 1) << f.form;
            EXPECT_EQ(f.text.contains(QLatin1String("%2")), f.places == 2) << f.form;
        }
        // Optional: an engine that takes an array parameter names both.
        if (!d->inArray.isEmpty()) {
            EXPECT_TRUE(d->inArray.contains(QLatin1String("%1")) && d->inArray.contains(QLatin1String("%2")));
        }
    }
}

TEST(FilterListEditing, LevelsOfAddedAndDeletedItems)
{
    TFilterList list;
    EXPECT_EQ(list.AddValue("A", "1")->Level, 1);
    EXPECT_EQ(list.AddValue("B", "1")->Level, 2);
    EXPECT_EQ(list.AddOrValue("C", "1")->Level, 1);
    EXPECT_EQ(list.AddRange("D", "1", "2")->Level, 2);
    // A bare AddItem does not simply go one deeper than the item before it: it gives 4 after a
    // level 2. Code that cares about grouping sets Level itself.
    EXPECT_EQ(list.AddItem()->Level, 4);

    TFilterList chain;
    for (auto [name, level] : {std::pair{"A", 1}, {"B", 2}, {"C", 3}, {"D", 1}}) {
        chain.AddItem()->FieldName = name;
        chain.Items(chain.Count() - 1)->Level = level;
    }
    // Finds "A" although the case differs. B and C hung below it and move up from 2 and 3 to 1 and
    // 2, so the chain still starts at level 1; D, an alternative of its own, stays where it is.
    chain.DeleteField("a");
    ASSERT_EQ(chain.Count(), 3);
    EXPECT_EQ(chain.Items(0)->Level, 1);
    EXPECT_EQ(chain.Items(1)->Level, 2);
    EXPECT_EQ(chain.Items(2)->Level, 1);
    // Starts at 0 to show that a failed search really writes -1.
    int index = 0;
    EXPECT_FALSE(chain.FindField("A", index));
    EXPECT_EQ(index, -1);
}

TEST(FilterListText, QuotingSpacesAndSectionNames)
{
    QString r;
    // A quote inside the text is doubled, as SQL literals require. An empty text stays empty and
    // does not become a pair of quotes.
    QuoteSQL("O'Neil", r);
    EXPECT_EQ(r, "'O''Neil'");
    QuoteSQL("", r);
    EXPECT_EQ(r, "");
    EXPECT_EQ(Spaces(3), "   ");
    EXPECT_EQ(Spaces(0), "");
    FilterSectionName("", r);
    EXPECT_EQ(r, "Filters");
    FilterSectionName("Tab1", r);
    EXPECT_EQ(r, "Tab1:Filters");
    SqlWhere w;
    // Twelve values go past w9 on purpose: w10 must be replaced as a whole, not as w1 with a 0
    // left behind it.
    for (int i = 0; i < 12; ++i) {
        w.text += w.add(i) + " ";
    }
    EXPECT_EQ(w.positionalText(), QString("? ").repeated(12));
}

TEST(FilterListIni, RoundTripKeepsEveryItemAndDropsClearedFlags)
{
    TIniMemo memo;
    memo.SetText("");
    TFilterList list;
    auto* a = list.AddValue("Title", "mon");
    a->MatchCase = a->MatchWhole = a->MatchNot = true;
    a->Changed = 1;
    auto* b = list.AddRange("Qty", "1", "9");
    b->ExcludeStart = b->ExcludeEnd = true;
    auto* c = list.AddOrValue("Notes", "x");
    c->Kind = 1;
    // The empty text sits between two others, so a reader that skips empty values or stops at one
    // would be caught.
    c->append({"", "z"});
    SaveFilters(list, memo, "Tab");

    // Clear every flag and save again: nothing of the first save may survive.
    a->MatchCase = a->MatchWhole = a->MatchNot = false;
    a->Changed = 0;
    b->ExcludeStart = b->ExcludeEnd = false;
    SaveFilters(list, memo, "Tab");

    // The hook is applied to field names while loading, and the upper-casing shows that it ran.
    kest::setFilterFieldNameHook([](QString& name) { name = name.toUpper(); });
    TFilterList back;
    back.LoadFromIni(memo, "Tab");
    // The hook is global and would reach into later tests. It is removed before the ASSERT below,
    // which leaves the function on failure.
    kest::setFilterFieldNameHook(nullptr);
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TFilteritem& x = *list.Items(i);
        const TFilteritem& y = *back.Items(i);
        EXPECT_EQ(y.FieldName, x.FieldName.toUpper());
        // Compares only the string list part of the items, that is, their values.
        EXPECT_EQ(QStringList(y), QStringList(x));
        EXPECT_EQ(y.Kind, x.Kind);
        EXPECT_EQ(y.Level, x.Level);
        EXPECT_EQ(std::tuple(y.MatchCase, y.MatchWhole, y.MatchNot, y.Changed, y.ExcludeStart, y.ExcludeEnd),
                  std::tuple(x.MatchCase, x.MatchWhole, x.MatchNot, x.Changed, x.ExcludeStart, x.ExcludeEnd));
    }
    // Detail keys are made of the field name, the position counted from 1 and the property. A
    // cleared flag leaves no key. The level 2 of Qty is not written either, while the level 1 of
    // Notes in third place is, and the loop above has shown that both are read back correctly.
    EXPECT_EQ(memo.ReadString("Tab:Filters.Detail", "Title.1.MatchCase", "none"), "none");
    EXPECT_EQ(memo.ReadString("Tab:Filters.Detail", "Qty.2.Level", "none"), "none");
    EXPECT_EQ(memo.ReadInteger("Tab:Filters.Detail", "Notes.3.Level", 0), 1);
    EraseFilters(memo, "Tab");
    QStringList keys;
    memo.ReadSection("Tab:Filters", keys);
    EXPECT_TRUE(keys.isEmpty());
}

} // namespace
} // namespace kest::test
