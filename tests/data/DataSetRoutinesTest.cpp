/*
 * Checks routines that work on data sets: pointing them at the main database, ordering by the
 * primary index, zeroing null small integers, listing fields and applying default widths from a
 * settings file. The fixture creates an on-disk database in a temporary folder; a test that needs
 * tables creates them there and reaches them through table objects the fixture owns. The two sides
 * meet only by the name "Work", which the database object and the table objects are both given.
 * Tables must go before the database closes, and the folder goes last.
 */
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/tables/TableCreator.h"
#include "data/tables/TableMapper.h"
#include "platform/db/Database.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "tests/support/TestSeams.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A scratch database "Work" with the dictionary in its start-up state.
class DataSetRoutines : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs first, so the dictionary is in place before a test asks currentStructure for a
        // table's layout.
        ApplySQLFieldNames();
        db_.SetDatabaseName(QStringLiteral("Work"));
        // Set before CreateDatabase, so the new database lies in the temporary folder.
        db_.SetDirectory(folder_.path());
        db_.CreateDatabase(kest::db::JournalMode::WriteAhead);
    }
    void TearDown() override
    {
        // The members themselves are destroyed only after TearDown, so without this the table
        // objects would outlive the closed database.
        tables_.clear();
        db_.Close();
    }

    void create(const QString& table) { kest::createTable(db_, kest::currentStructure(table)); }
    void create(const kest::TableSpec& tableSpec) { kest::createTable(db_, tableSpec); }

    // Gives a new, unopened table object on each call. The vector holds pointers, so references
    // handed out earlier stay valid when it grows.
    TTable& table(const QString& name)
    {
        tables_.push_back(std::make_unique<TTable>());
        TTable& t = *tables_.back();
        t.SetDatabaseName(QStringLiteral("Work"));
        t.SetTableName(name);
        return t;
    }

    // Returns one field's text for each record, in the data set's current order, which lets a test
    // compare that order with a plain list. The cursor is left at the end.
    static QStringList column(TDataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.First(); !ds.Eof(); ds.Next()) {
            out.append(ds.FieldByName(field)->AsString());
        }
        return out;
    }

    // Declared first and so destroyed last, after the tables and the database that use it.
    kest::test::TempFolder folder_;
    TDatabase db_;
    std::vector<std::unique_ptr<TTable>> tables_;
};

using kest::FieldType;

} // namespace

TEST_F(DataSetRoutines, SetMainDatabaseNameReachesTablesAndQueries)
{
    // A global that outlives the test: it is put back right after the two calls, and the objects
    // must keep the name they got from it.
    const QString saved = LogDatabaseName;
    LogDatabaseName = QStringLiteral("Work");
    TTable t;
    TQuery q;
    SetMainDatabaseName(t);
    SetMainDatabaseName(q);
    LogDatabaseName = saved;
    EXPECT_EQ(t.DatabaseName(), QStringLiteral("Work"));
    EXPECT_EQ(q.DatabaseName(), QStringLiteral("Work"));
}

// On the engine's own tables the primary index is nameless: the table must
// order by it (and still open), not ask for an index that does not exist.
TEST_F(DataSetRoutines, SetPrimaryIndexOrdersByThePrimaryIndex)
{
    create(tblLogCmt);
    TTable& notes = table(tblLogCmt);
    // Starts from a different order, so that SetPrimaryIndex has something to clear.
    notes.SetIndexFieldNames(fld_Comment_Type);
    notes.Open();
    for (const auto& [id, note, type] : {std::tuple{2, 1, 1}, {1, 2, 100}, {1, 1, 50}}) {
        notes.Append();
        notes.FieldByName(fld_ID)->SetValue(id);
        notes.FieldByName(fld_COMMENT_ID)->SetValue(note);
        notes.FieldByName(fld_Comment_Type)->SetValue(type);
        notes.Post();
    }
    SetPrimaryIndex(notes, true);
    EXPECT_TRUE(notes.IndexName().isEmpty());
    EXPECT_TRUE(notes.IndexFieldNames().isEmpty());
    notes.Open();
    // By ID and then comment ID the records run (1,1), (1,2), (2,1), which gives types 50, 100, 1.
    // Order of entry would give 1, 100, 50 and order by type 1, 50, 100, so neither can pass for
    // the primary order.
    EXPECT_EQ(column(notes, fld_Comment_Type), (QStringList{"50", "100", "1"}));

    // Where the database names the primary index, the table takes that name.
    kest::TableSpec named = kest::currentStructure(tblLogCmt);
    named.Name = QStringLiteral("Notes2");
    // Covers the same two fields as the order checked above, and is flagged unique but not
    // primary.
    named.Indexes.append({QStringLiteral("NOTES2_PRIMARY"), fld_ID + u';' + fld_COMMENT_ID, kest::idxUnique});
    create(named);
    TTable& other = table(QStringLiteral("Notes2"));
    SetPrimaryIndex(other, true);
    EXPECT_EQ(other.IndexName(), QStringLiteral("NOTES2_PRIMARY"));
    SetPrimaryIndex(other, false);
    EXPECT_TRUE(other.IndexName().isEmpty());
}

// Null small integers become 0, set ones and other types keep their values.
TEST_F(DataSetRoutines, ZeroNullSmallintsFillsOnlyNullSmallints)
{
    create(tblRules);
    TTable& rules = table(tblRules);
    rules.Open();
    rules.Append();
    rules.FieldByName(fldTableName)->SetValue(QStringLiteral("Log"));
    rules.FieldByName(fldFieldName)->SetValue(QStringLiteral("TITLE_"));
    rules.FieldByName(fldRequired)->SetValue(2);
    // Called between Append and Post, while the record can still be changed, so the zeros are
    // saved with it.
    ZeroNullSmallints(rules);
    rules.Post();
    // Reopening makes the checks read what was stored, not what the edit left in memory.
    rules.Close();
    rules.Open();
    EXPECT_EQ(rules.FieldByName(fldRequired)->AsInteger(), 2);
    for (const QString* name : {&fldCalendar, &fldProtected, &fldCharCase}) {
        EXPECT_FALSE(rules.FieldByName(*name)->IsNull()) << name->toStdString();
        EXPECT_EQ(rules.FieldByName(*name)->AsInteger(), 0) << name->toStdString();
    }
    EXPECT_TRUE(rules.FieldByName(fldFlags)->IsNull());
    EXPECT_TRUE(rules.FieldByName(fldDefault)->IsNull());
}

TEST_F(DataSetRoutines, FillFieldListBySizeTypeTagAndForm)
{
    // STATUS_ is a form field on the default layout, Text1_ a layout field that is not on it.
    create(kest::TableSpec{QStringLiteral("Pick"),
                           {{QStringLiteral("Short"), FieldType::String, 10},
                            {QStringLiteral("Long"), FieldType::String, 30},
                            {fld_STATUS, FieldType::String, 20},
                            {QStringLiteral("Text1_"), FieldType::String, 20},
                            {QStringLiteral("Count"), FieldType::Integer},
                            {QStringLiteral("Seq"), FieldType::AutoInc},
                            {QStringLiteral("Opened"), FieldType::Date},
                            {QStringLiteral("Notes"), FieldType::Memo, 10},
                            {QStringLiteral("Pic"), FieldType::Blob, 1},
                            {QStringLiteral("Secret"), FieldType::String, 5}},
                           {{QString(), QStringLiteral("Seq"), kest::idxPrimary | kest::idxUnique}}});
    TTable& t = table(QStringLiteral("Pick"));
    t.Open();
    t.FieldByName(QStringLiteral("Short"))->SetDisplayLabel(QStringLiteral("Short text"));
    // This tag keeps a field out of the list: at size 5 "Secret" would otherwise fit the limit of
    // 20.
    t.FieldByName(QStringLiteral("Secret"))->SetTag(0x8000);

    // A limit of 20 is inclusive: STATUS_ (20) stays and "Long" (30) goes. 0 drops the strings, -1
    // takes them at any length, and -2 adds memos. Numbers and dates pass under each limit; the
    // blob and Text1_ under none.
    const struct {
        int maxSize;
        QStringList labels;
    } cases[] = {
        {20, {"Short text", fld_STATUS, "Count", "Seq", "Opened"}},
        {0, {"Count", "Seq", "Opened"}},
        {-1, {"Short text", "Long", fld_STATUS, "Count", "Seq", "Opened"}},
        {-2, {"Short text", "Long", fld_STATUS, "Count", "Seq", "Opened", "Notes"}},
    };
    for (const auto& c : cases) {
        // The leftover entry must be gone afterwards: the routine replaces the list and does not
        // add to it.
        QList<TFieldListEntry> list{{QStringLiteral("stale"), nullptr}};
        FillFieldList(t, list, c.maxSize);
        QStringList labels;
        for (const TFieldListEntry& e : list) {
            labels.append(e.Label);
            EXPECT_EQ(e.Field, t.FindField(e.Field ? e.Field->FieldName() : QString())) << e.Label.toStdString();
        }
        EXPECT_EQ(labels, c.labels) << "MaxSize " << c.maxSize;
    }
}

TEST_F(DataSetRoutines, ApplyDefaultWidthsSetsValidWidthsOnly)
{
    QFile f(QDir(folder_.path()).filePath(QStringLiteral("KestSys.ini")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One usable width and three entries to pass over: text that is no number, a zero, and a field
    // the table lacks.
    f.write("[Log:DefaultWidths]\r\nTitle_=60\r\nSTATUS_=abc\r\nOWNER_=0\r\nnosuchfield_=9\r\n");
    f.close();
    TIniMemo settings(f.fileName());
    TableMapper mapper(settings);

    create(tblLog);
    TTable& log = table(tblLog);
    log.Open();
    // Read before the call, since the bad entries must leave these widths as they were.
    const int statusWidth = log.FieldByName(fld_STATUS)->DisplayWidth();
    const int ownerWidth = log.FieldByName(fld_OWNER)->DisplayWidth();
    mapper.ApplyDefaultWidths(log);
    EXPECT_EQ(log.FieldByName(fld_Title)->DisplayWidth(), 60);
    EXPECT_EQ(log.FieldByName(fld_STATUS)->DisplayWidth(), statusWidth);
    EXPECT_EQ(log.FieldByName(fld_OWNER)->DisplayWidth(), ownerWidth);
    // Display controls must not be left disabled when the call returns.
    EXPECT_FALSE(log.ControlsDisabled());
}
