// Views written to INI sections and read back, with and without a prefix;
// views naming tables outside the program's own database, or counting more
// entries than they hold, are refused, and a failed read or save changes
// nothing.

#include "FilterTableFixture.h"

#include "data/services/DataSeams.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"

#include "platform/db/Query.h"
#include "platform/sys/Exceptions.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace kest::test {
namespace {

// The global LogDatabaseName names the fixture's Work database from construction to destruction,
// and the earlier value comes back afterwards, so tests that follow in the same process do not
// inherit it.
class FilterView : public DriverFilterTableFixture {
protected:
    FilterView()
    {
        ApplySQLFieldNames();
        savedDatabase_ = LogDatabaseName;
        LogDatabaseName = QStringLiteral("Work");
    }
    void SetUp() override
    {
        DriverFilterTableFixture::SetUp();
        // A skip in the base SetUp only returns from that function. Without this test the derived
        // SetUp would go on to build a table for a case that is already skipped.
        if (IsSkipped()) {
            return;
        }
        // A dictionary table with the columns of the fixture's table.
        makeItems({{1, "pear", 1, 3}, {2, "apple", 0, 5}, {3, "fig", 1, 70}});
        // Renaming keeps the rows made above and leaves no table called Items. The refusal case
        // further down that names Items relies on its being outside the dictionary.
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL("alter table Items rename to Project");
        q.ExecSQL();
    }
    // Restoring in the destructor rather than in TearDown pairs it with the constructor, so the
    // global is put back even when SetUp skipped or failed.
    ~FilterView() override
    {
        LogDatabaseName = savedDatabase_;
    }

    void openProject(TFilterTable& t)
    {
        t.SetDatabaseName("Work");
        t.SetTableName("Project");
        t.SetActive(true);
    }

    // A view touching every part that is stored.
    void shape(TFilterTable& t)
    {
        openProject(t);
        t.SetActive(false);
        t.SetIndexFieldNames("Name");
        t.Sorts = QStringList{"Qty", "Name"};
        t.Filters.AddValue("Name", "e");
        t.Filters.AddRange("Qty", "1", "50")->Level = 1;
        t.Range = QStringList{"Qty=1=60"};
        t.SetRangeActive(true);
        t.TitleLines = QStringList{"Open work", "by quantity"};
        t.SetSortOrFilter(true);
        t.SetActive(true);
        t.FieldByName("Name")->SetDisplayLabel("Fruit");
        t.FieldByName("Price")->SetVisible(false);
        t.FieldByName("Cost")->SetVisible(false);
        // Sets a single bit with OR, so whatever else the tag holds stays. layout() compares just
        // this bit.
        t.FieldByName("Cost")->SetTag(t.FieldByName("Cost")->Tag() | 0x8000);
        t.FieldByName("Qty")->SetIndex(1);
    }

    // Gives one "name:label:visible:bit" line per field in field order, so comparing two lists
    // checks the column order as well. After shape(), the line for Cost ends in ":0:32768"
    // (hidden, 0x8000 set) and the one for Name begins with "Name:Fruit:1:".
    static QStringList layout(TFilterTable& t)
    {
        QStringList out;
        for (int i = 0; i < t.FieldCount(); ++i) {
            const TField* f = t.Fields(i);
            out << QStringLiteral("%1:%2:%3:%4").arg(f->FieldName(), f->DisplayLabel()).arg(f->Visible()).arg(f->Tag() & 0x8000);
        }
        return out;
    }

    QString path(const char* name) const { return folder_.path() + QLatin1Char('/') + name; }

    QString savedDatabase_;
};
KEST_ON_EVERY_DRIVER(FilterView);

// Puts two views into one document, under the tested prefix and under another one, then loads the
// first. If the prefix were ignored on either side, the second view, with its single sort on ID
// and no conditions, would show up in the result.
TEST_P(FilterView, RoundTripWithAndWithoutPrefix)
{
    struct Case {
        const char* name;
        QString prefix;
        bool file;
    } cases[] = {
        {"file, no prefix", "", true},
        {"file, prefix", "Crosstab_Source", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo(c.file ? path("view.qkl") : QString());
        TFilterTable written;
        shape(written);
        ASSERT_TRUE(written.SaveToIni(&memo, c.prefix));
        // A second view in the same document under the other prefix.
        TFilterTable other;
        openProject(other);
        other.Sorts = QStringList{"ID"};
        // The second view takes whichever kind of prefix the first did not. In the second case it
        // is therefore the one without a prefix, written last, and it must leave the prefixed
        // sections alone.
        ASSERT_TRUE(other.SaveToIni(&memo, c.prefix.isEmpty() ? "Other" : ""));

        TFilterTable read;
        ASSERT_TRUE(read.LoadFromIni(memo, c.prefix, nullptr, 2));
        EXPECT_EQ(read.TableName(), "Project");
        EXPECT_EQ(read.DatabaseName(), "Work");
        EXPECT_EQ(read.IndexFieldNames(), "Name");
        EXPECT_EQ(read.Sorts, written.Sorts);
        EXPECT_EQ(read.Range, written.Range);
        EXPECT_TRUE(read.RangeActive());
        EXPECT_TRUE(read.SortOrFilter());
        EXPECT_EQ(read.TitleLines, written.TitleLines);
        ASSERT_EQ(read.Filters.Count(), 2);
        EXPECT_EQ(read.Filters.Items(1)->FieldName, "Qty");
        EXPECT_EQ(read.Filters.Items(1)->Level, 1);
        // Compared with the live table that was saved, not with literals: label, visibility, tag
        // bit and the moved Qty column all have to come back.
        EXPECT_EQ(layout(read), layout(written));
        // Equal settings are not enough. The ids read from both tables show that the loaded sorts,
        // conditions and range are in force too.
        EXPECT_EQ(keyIds(read), keyIds(written));
        if (c.file) {
            // Both cases use the same path, so the file is removed before the next memo opens it
            // and finds this case's sections.
            QFile::remove(path("view.qkl"));
        }
    }
}

// For each option, saves the full view and then saves again over it with one part excluded. The
// second save has to clear what the first one stored, since merely skipping the part would leave
// the old entries in place to be loaded later.
TEST_P(FilterView, ExcludedPartsAreNeitherWrittenNorRead)
{
    struct Case {
        const char* name;
        FiltSortIniOption option;
        const char* section;  // the section left empty, or a key of "Table" left out
        const char* key;
    } cases[] = {
        {"fields", excludeFields, "Fields", nullptr},
        {"sorts", excludeSorts, "Sorts", nullptr},
        {"range", excludeRanges, "Range", "Range"},
        {"title", excludeTitle, "Table", "TitleLines"},
        {"conditions", excludeFilters, "Filters", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo(path("parts.qkl"));
        TFilterTable full;
        shape(full);
        ASSERT_TRUE(full.SaveToIni(&memo, ""));  // a full view first: the excluded save erases
        full.SetIniOptions(c.option);
        ASSERT_TRUE(full.SaveToIni(&memo, ""));
        memo.UpdateFile();
        // A case with a key checks that one entry, because its section may rightly hold others:
        // "Table" still needs the table name when the title is excluded. A case without a key
        // expects the whole section to be empty.
        if (c.key != nullptr) {
            QString value;
            EXPECT_FALSE(memo.ReadValue(c.section, c.key, "", value)) << value.toStdString();
        } else {
            QStringList lines;
            memo.ReadSectionValues(c.section, lines);
            EXPECT_TRUE(lines.isEmpty()) << lines.join('|').toStdString();
        }
        // No options are set on this table, so a part that comes back empty was empty in the
        // document.
        TFilterTable read;
        ASSERT_TRUE(read.LoadFromIni(memo, "", nullptr, 2));
        // Each line compares "is empty" with "is the excluded part", so it tests both directions.
        // With excludeSorts the right side is true and Sorts must be empty; with the other four
        // options it is false and Sorts must have arrived.
        EXPECT_EQ(read.Sorts.isEmpty(), c.option == excludeSorts);
        EXPECT_EQ(read.Range.isEmpty(), c.option == excludeRanges);
        EXPECT_EQ(read.TitleLines.isEmpty(), c.option == excludeTitle);
        EXPECT_EQ(read.Filters.Count() == 0, c.option == excludeFilters);
        // shape() hides Price, so it can be visible after the load only when no stored field list
        // was applied.
        EXPECT_EQ(read.FieldByName("Price")->Visible(), c.option == excludeFields) << "no stored fields: all shown";
        QFile::remove(path("parts.qkl"));
    }
}

// The document is written by hand to combine things that do not fit together: SortOrFilter is true
// although there are no conditions, and one sort names a column that Project lacks. The load
// succeeds, drops "Gone", keeps "Name" and turns the flag off, even though a sort remains.
TEST_P(FilterView, SortsWithoutConditionsAreNotSortOrFilterAndMissingSortFieldsDrop)
{
    TIniMemo memo(path("sorts.qkl"));
    memo.WriteString("Table", "TableName", "Project");
    memo.WriteString("Table", "DatabaseName", "Work");
    memo.WriteBool("Table", "SortOrFilter", true);
    // In the Sorts section the key is the field name and the value stays empty.
    memo.WriteString("Sorts", "Gone", "");
    memo.WriteString("Sorts", "Name", "");
    TFilterTable t;
    ASSERT_TRUE(t.LoadFromIni(memo, "", nullptr, 2));
    EXPECT_EQ(t.Sorts, QStringList{"Name"});
    EXPECT_FALSE(t.SortOrFilter());
}

TEST_P(FilterView, StoredNamesPassTheStartUpHooks)
{
    // An old view: another database alias, old field names, an index
    // name the site no longer has.
    TIniMemo memo(path("old.qkl"));
    memo.WriteString("Table", "TableName", "Project");
    memo.WriteString("Table", "DatabaseName", "Quorvin_Kest_");
    memo.WriteString("Table", "IndexName", "OLD_IDX");
    memo.WriteString("Sorts", "Old Name", "");
    memo.WriteString("Range", "Old Qty", "1=5");
    memo.WriteString("Fields", "Old Name", "1=Fruit");
    // Names it does not know pass through unchanged, so lists that mix old and current names can
    // go through it.
    auto rename = [](QString n) { return n == "Old Name" ? QString("Name") : n == "Old Qty" ? QString("Qty") : n; };
    // The stored alias is not the program's own database, and a view on another database is
    // refused. The load can succeed only if that check sees the name after this hook has replaced
    // it.
    kest::setFilterTableDatabaseHook([](TFilterTable& t) { t.SetDatabaseName(LogDatabaseName); });
    kest::setFilterTableIndexNameHook([](QString& index) { index.clear(); });
    kest::setFilterTableNamesHook([rename](QStringList& names) {
        for (QString& n : names) {
            n = rename(n);
        }
    });
    kest::setFilterTableLinesHook([rename](QStringList& lines) {
        for (QString& l : lines) {
            // Renames the part before the first "=" and keeps everything after it, further "="
            // signs included: "Old Qty=1=5" splits into "Old Qty" and "1=5" and becomes "Qty=1=5".
            l = rename(l.section('=', 0, 0)) + '=' + l.section('=', 1);
        }
    });
    TFilterTable t;
    ASSERT_TRUE(t.LoadFromIni(memo, "", nullptr, 2));
    EXPECT_EQ(t.DatabaseName(), "Work");
    EXPECT_EQ(t.IndexName(), "");
    EXPECT_EQ(t.Sorts, QStringList{"Name"});
    EXPECT_EQ(t.Range, QStringList{"Qty=1=5"});
    // Traced from the entry "Old Name" with value "1=Fruit": the name becomes Name, the 1 makes it
    // visible and the rest is its label.
    EXPECT_EQ(t.FieldByName("Name")->DisplayLabel(), "Fruit");
    EXPECT_TRUE(t.FieldByName("Name")->Visible());
    // Once a view stores a field list, a column missing from it is hidden. With no list stored at
    // all, every column is shown.
    EXPECT_FALSE(t.FieldByName("Price")->Visible());
}

// Loads each bad view into a table that already holds a complete, open view. A refusal must give
// false and one box naming the file and the reason, and must leave the settings, layout, rows and
// active state as they were.
TEST_P(FilterView, BadViewIsRefusedAndTheTableKept)
{
    const QString outside = "may name only the tables of this program's own database";
    struct Case {
        const char* name;
        QString table, database, titleLines, message;
    } cases[] = {
        {"table outside the dictionary", "Items", "Work", "", outside},
        {"dictionary table of another database", "Project", "Elsewhere", "", outside},
        {"no table at all", "", "", "", outside},
        {"more title lines than the file holds", "Project", "Work", "100000000",
         "TitleLines=100000000 counts more entries than the file holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TIniMemo memo(path("bad.qkl"));
        memo.WriteString("Table", "TableName", c.table);
        memo.WriteString("Table", "DatabaseName", c.database);
        // Differs from the sorts of shape(), so a load that failed halfway would leave {"Qty"} in
        // place of {"Qty", "Name"} and be noticed below.
        memo.WriteString("Sorts", "Qty", "");
        if (!c.titleLines.isEmpty()) {
            // TitleLines is stored as a count. A reader that looped up to it unchecked would run a
            // hundred million times here, so the count has to be held against the file's contents
            // first.
            memo.WriteString("Table", "TitleLines", c.titleLines);
        }
        TFilterTable t;
        shape(t);
        const QStringList before = layout(t);
        const QList<int> ids = keyIds(t);
        // Created after shape(), so the count of boxes below belongs to the load alone.
        ScriptedBoxes boxes;
        EXPECT_FALSE(t.LoadFromIni(memo, "", nullptr, 2));
        // An ASSERT, because the lines after it index the first box.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Cannot Read");
        EXPECT_TRUE(boxes.shown()[0].text.contains("File: " + path("bad.qkl")));
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.message))
            << boxes.shown()[0].text.toStdString();
        EXPECT_EQ(t.TableName(), "Project");
        EXPECT_EQ(t.DatabaseName(), "Work");
        EXPECT_TRUE(t.Active());
        EXPECT_EQ(t.Sorts, (QStringList{"Qty", "Name"}));
        EXPECT_EQ(t.Filters.Count(), 2);
        EXPECT_EQ(layout(t), before);
        EXPECT_EQ(keyIds(t), ids);
        QFile::remove(path("bad.qkl"));
    }
}

// Lets a save fail partway, through a handler that throws, and compares the file byte for byte
// with its state before. The exception must not leave SaveToIni: it becomes a message box and a
// false result.
TEST_P(FilterView, FailedSaveLeavesTheOldFileWhole)
{
    TIniMemo memo(path("keep.qkl"));
    TFilterTable t;
    shape(t);
    ASSERT_TRUE(t.SaveToIni(&memo, ""));
    QFile f(path("keep.qkl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();

    // Changes the view after the first save, so a file that was replaced or partly rewritten would
    // no longer equal the old bytes.
    t.Sorts = QStringList{"ID"};
    t.BeforeIniSaveRange = [](TFilterTable&, QStringList&) { throw ELogicError("disk full"); };
    ScriptedBoxes boxes;
    EXPECT_FALSE(t.SaveToIni(&memo, ""));
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Cannot Save");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // QDir::Hidden makes a temporary file whose name starts with a dot count as left behind too.
    EXPECT_EQ(QDir(folder_.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());

    ScriptedBoxes none;
    // The throwing handler is still set, so the expected text also shows that the null pointer is
    // reported before any saving starts.
    EXPECT_FALSE(t.SaveToIni(nullptr, ""));
    // value(0) gives a default entry when no box was shown, so that failure reads as a mismatch
    // instead of an access outside the list.
    EXPECT_EQ(none.shown().value(0).text, "Null ini file pointer.");
}

TEST_P(FilterView, AViewOnPeopleNeverReadsThePersonsPrivateColumns)
{
    // The private columns sit between shown ones: the columns after them
    // must still read their own values.
    {
        TTable people;
        people.SetDatabaseName("Work");
        people.SetTableName(tblPeople);
        people.FieldDefs().Add(fld_Name, ftString, 20);
        people.FieldDefs().Add(fld_Password_Hash, ftString, 128);
        people.FieldDefs().Add(fld_Email, ftString, 40);
        people.FieldDefs().Add(fld_Settings, ftMemo);
        people.FieldDefs().Add(fld_Profile_Info, ftMemo);
        people.FieldDefs().Add(fld_Perm, ftString, 12);
        people.IndexDefs().Add(QString(), fld_Name, ixPrimary | ixUnique);
        people.CreateTable();
        people.Open();
        people.Append();
        const QStringList row{"PEER", "secret-hash", "peer@example.org", "secret-settings", "secret-tabs", "System"};
        for (int i = 0; i < row.size(); ++i) {
            // Values go in by position, so the order of the row must match the order of the field
            // definitions above.
            people.Fields(i)->SetAsString(row[i]);
        }
        people.Post();
        people.Close();
    }
    const QStringList secrets{fld_Password_Hash, fld_Settings, fld_Profile_Info};
    struct Case {
        const char* name;
        std::function<void(TFilterTable&)> open;
    };
    // Three ways by which a view can get its fields. None of them fails as a whole because of the
    // private columns; those columns are simply not among the fields.
    const Case cases[] = {
        {"opened as a view", [](TFilterTable& t) {
             t.SetDatabaseName("Work");
             t.SetTableName(tblPeople);
             t.SetActive(true);
         }},
        {"a list file naming them", [&](TFilterTable& t) {
             TIniMemo memo(path("people.qkl"));
             memo.WriteString("Table", "TableName", tblPeople);
             memo.WriteString("Table", "DatabaseName", "Work");
             for (const QString& field : QStringList{fld_Name} + secrets) {
                 memo.WriteString("Fields", field, "1=" + field);
             }
             ASSERT_TRUE(t.LoadFromIni(memo, "", nullptr, 2));
         }},
        {"fields made from the definitions, then by name", [&](TFilterTable& t) {
             t.SetDatabaseName("Work");
             t.SetTableName(tblPeople);
             t.FieldDefs().Update();
             t.CreateFieldsFromDefs();
             for (const QString& field : secrets) {
                 // Asking for a private column by name is an error, unlike the list file above,
                 // where such entries are passed over. The table must still open afterwards.
                 EXPECT_THROW(t.CreateField(field, ftString, 128), std::exception) << field.toStdString();
             }
             t.Open();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFilterTable view;
        c.open(view);
        // An ASSERT inside one of the lambdas leaves only that lambda, so the state of the table
        // is checked again here before its fields are read.
        ASSERT_TRUE(view.Active());
        for (const QString& field : secrets) {
            EXPECT_EQ(view.FindField(field), nullptr) << field.toStdString();
        }
        // With the private columns left out, Email is the second field but the third column, and
        // Perm the third field but the sixth column. Reading by field position would give
        // "secret-hash" for Email and the mail address for Perm.
        EXPECT_EQ(view.FieldByName(fld_Email)->AsString(), "peer@example.org");
        EXPECT_EQ(view.FieldByName(fld_Perm)->AsString(), "System");
    }
    // The log-in's and the People editor's own tables read them.
    TFilterTable own;
    // Set before the table is opened. Reading the hash here also proves that the values were
    // stored, without which the checks for missing fields above would mean little.
    own.PrivateColumns = true;
    own.SetDatabaseName("Work");
    own.SetTableName(tblPeople);
    own.SetActive(true);
    ASSERT_NE(own.FindField(fld_Password_Hash), nullptr);
    EXPECT_EQ(own.FieldByName(fld_Password_Hash)->AsString(), "secret-hash");
    EXPECT_EQ(own.FieldByName(fld_Email)->AsString(), "peer@example.org");
}

} // namespace
} // namespace kest::test
