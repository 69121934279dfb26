/*
 * The tests check the level-0 table declarations against the current ones and against the database
 * engine. The helper upgraded() turns a level-0 declaration into what the upgrade rules should
 * give, and the first test compares that result with the current declaration, field by field and
 * index by index. The other tests check chosen old names, sizes and folders, then create the old
 * tables in a temporary folder and read their definitions back. The names in the shared dictionary
 * must be in their column form before a test uses them, which the fixture sees to.
 */
#include "data/tables/KestDB.h"
#include "data/tables/OldStructure.h"
#include "data/tables/SQLNames.h"
#include "data/tables/TableCreator.h"
#include "platform/db/DBErrors.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/TestSeams.h"

#include <gtest/gtest.h>

using kest::FieldSpec;
using kest::FieldType;
using kest::TableSpec;

namespace {

class OldStructure : public ::testing::Test {
protected:
    // The fld_ and idx_ names are variables that this call sets, so that fld_ID reads "ID_", for
    // example. The lookups by name below rely on that form.
    void SetUp() override { ApplySQLFieldNames(); }
};

// Puts the fields behind the first one whose name matches in any letter case. When the anchor is
// missing, the list stays as it was and the test is marked as failed but goes on.
void insertAfter(QList<FieldSpec>& fields, const QString& after, const QList<FieldSpec>& added)
{
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].Name.compare(after, Qt::CaseInsensitive) == 0) {
            for (qsizetype j = 0; j < added.size(); ++j) {
                // Adding j keeps the given order: behind a field at position 3, two additions land
                // at 4 and 5. Inserting both at i + 1 would reverse them.
                fields.insert(i + 1 + j, added[j]);
            }
            return;
        }
    }
    ADD_FAILURE() << "no field " << after.toStdString();
}

// What the structure upgrade makes of a level-0 table, written out from its
// rules independently of the upgrade code.
TableSpec upgraded(const TableSpec& old)
{
    TableSpec tableSpec{old.Name, {}, {}};
    for (FieldSpec f : old.Fields) {
        f.Name = SQLColumnName(f.Name);
        // Both limits count: a size of 12, 16 or 19 becomes 20, while 11 and 20 stay as they are.
        if (f.Type == FieldType::String && f.Size >= 12 && f.Size <= 19) {
            f.Size = 20;
        }
        if (f.Type == FieldType::Boolean) {
            f.Type = FieldType::Smallint;
        }
        if (f.Type == FieldType::AutoInc) {
            f.Type = FieldType::Integer;
        }
        tableSpec.Fields.append(f);
    }
    for (const kest::IndexSpec& index : old.Indexes) {
        QStringList fields;
        // The names are converted one at a time, because an index over several columns holds them
        // in a single string, which is put together again with semicolons.
        SplitSQLFieldList(index.Fields, fields);
        for (QString& field : fields) {
            field = SQLColumnName(field);
        }
        tableSpec.Indexes.append({SQLColumnName(index.Name), fields.join(u';'), index.Options});
    }
    if (old.Name == tblLog) {
        tableSpec.Fields[1].Size = tableSpec.Fields[1].Size == 40 ? 60 : tableSpec.Fields[1].Size;
        insertAfter(tableSpec.Fields, fld_Target, {{fld_Target_Date, FieldType::Date}});
        // All 30 custom columns (10 + 4 + 8 + 8) are gathered first and inserted at once. Four
        // insertions behind the same anchor would put the groups in reverse order.
        QList<FieldSpec> custom;
        for (int i = 1; i <= 10; ++i) {
            custom.append({QStringLiteral("Text%1_").arg(i), FieldType::String, 20});
        }
        for (int i = 1; i <= 4; ++i) {
            custom.append({QStringLiteral("Date%1_").arg(i), FieldType::DateTime});
        }
        for (int i = 1; i <= 8; ++i) {
            custom.append({QStringLiteral("Number%1_").arg(i), FieldType::Float});
        }
        for (int i = 1; i <= 8; ++i) {
            custom.append({QStringLiteral("Marker%1_").arg(i), FieldType::Smallint});
        }
        insertAfter(tableSpec.Fields, fld_Check_Cmt, custom);
    } else if (old.Name == tblPeople) {
        insertAfter(tableSpec.Fields, fld_Profile_Info, {{fld_Settings, FieldType::Memo, 1}});
        // Not among the upgrade's own additions: the column of the salted
        // password hash, which the upgrade has to add as well.
        insertAfter(tableSpec.Fields, fld_Password, {{fld_Password_Hash, FieldType::String, 128}});
    } else if (old.Name == tblLogAtt) {
        // This replaces whatever the loop above converted: the table ends with one unnamed primary
        // index over both ID columns.
        tableSpec.Indexes = {{QString(), fldLogAtt_ID + u';' + fld_Attach_ID, kest::idxPrimary | kest::idxUnique}};
    }
    return tableSpec;
}

// Puts name, type number, size and the required flag into one string, so that a failed comparison
// shows the whole field instead of a single property.
std::string text(const FieldSpec& f)
{
    return QStringLiteral("%1 %2(%3)%4").arg(f.Name).arg(int(f.Type)).arg(f.Size).arg(f.Required ? " required" : "").toStdString();
}

} // namespace

// Upgrading the old structure by the upgrade's rules gives the current
// structure (user IDs of 16 characters widen to 20, as a new database has).
TEST_F(OldStructure, UpgradeRulesLeadToTheCurrentStructure)
{
    EXPECT_FALSE(kest::levelZeroTables().contains(tblRevTable));
    // Together with the line before, this says that tblRevTable is the one table of the current
    // list that has no level-0 form.
    EXPECT_EQ(kest::levelZeroTables().size(), AllTables.size() - 1);
    for (const QString& table : kest::levelZeroTables()) {
        SCOPED_TRACE(table.toStdString());
        const TableSpec old = kest::levelZeroStructure(table);
        const TableSpec now = kest::currentStructure(table);
        const TableSpec made = upgraded(old);
        // The loop below indexes both lists by the current one's size, so a difference has to end
        // the test here. The tables after this one are then not compared.
        ASSERT_EQ(made.Fields.size(), now.Fields.size());
        for (qsizetype i = 0; i < now.Fields.size(); ++i) {
            EXPECT_EQ(text(made.Fields[i]), text(now.Fields[i]));
        }
        ASSERT_EQ(made.Indexes.size(), now.Indexes.size());
        for (qsizetype i = 0; i < now.Indexes.size(); ++i) {
            EXPECT_EQ(made.Indexes[i].Name, now.Indexes[i].Name);
            EXPECT_EQ(made.Indexes[i].Fields, now.Indexes[i].Fields);
            EXPECT_EQ(made.Indexes[i].Options, now.Indexes[i].Options);
        }
    }
}

TEST_F(OldStructure, OldNamesFoldersAndTables)
{
    const TableSpec log = kest::levelZeroStructure(tblLog);
    EXPECT_EQ(log.Fields.first().Name, QStringLiteral("_ID"));
    EXPECT_EQ(log.field(QStringLiteral("_Title"))->Size, 40);
    EXPECT_EQ(log.field(QStringLiteral("_Approved"))->Type, FieldType::Boolean);
    // field() gives null for a name the structure lacks, which is how the columns added by the
    // upgrade are shown to be absent from the old one.
    EXPECT_EQ(log.field(QStringLiteral("_Target_Date")), nullptr);
    EXPECT_EQ(log.field(QStringLiteral("Text1_")), nullptr);
    EXPECT_EQ(log.Indexes[1].Name, QStringLiteral("_OWNER_IDX"));
    EXPECT_EQ(kest::levelZeroStructure(tblPeople).field(QStringLiteral("_Settings")), nullptr);
    EXPECT_EQ(kest::levelZeroStructure(tblRules).Fields.first().Name, QStringLiteral("TableName"));
    EXPECT_EQ(kest::levelZeroStructure(tblLogAtt).field(QStringLiteral("_Attach_ID"))->Type, FieldType::AutoInc);

    // The dictionary holds its column forms again afterwards.
    EXPECT_EQ(fld_ID, QStringLiteral("ID_"));
    EXPECT_EQ(idx_OWNER_IDX, QStringLiteral("OWNER_IDX_"));

    EXPECT_EQ(kest::levelZeroFolder(tblPeople), QStringLiteral("Lookups"));
    EXPECT_EQ(kest::levelZeroFolder(tblStatus), QStringLiteral("Lookups"));
    EXPECT_EQ(kest::levelZeroFolder(tblLog), QStringLiteral("Log"));
    EXPECT_EQ(kest::levelZeroFolder(tblLogAtt), QStringLiteral("Log"));
    // A table without a level-0 form is refused with an exception, just like an unknown name, so a
    // caller never gets an empty structure for it.
    for (const QString& none : {tblRevTable, tblLookups, QStringLiteral("Nothing")}) {
        EXPECT_THROW(kest::levelZeroStructure(none), ELogicError) << none.toStdString();
    }
}

// The old tables can be made on the engine (for the upgrade's tests) and
// read back as declared, underscores, Booleans and all. Identifiers go into
// SQL unquoted, so a table with a column named by an SQL keyword (Rules'
// "Default", the reason for the substitution list) cannot be made.
TEST_F(OldStructure, OldTablesCanBeMadeUnlessAColumnIsAKeyword)
{
    kest::test::TempFolder folder;
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Old"));
    db.SetDirectory(folder.path());
    db.CreateDatabase(kest::db::JournalMode::WriteAhead);
    for (const QString& table : kest::levelZeroTables()) {
        const TableSpec tableSpec = kest::levelZeroStructure(table);
        if (table == tblRules) {
            EXPECT_THROW(kest::createTable(db, tableSpec), EDBEngineError);
            // Nothing was created for this table, so there is no definition to read back.
            continue;
        }
        kest::createTable(db, tableSpec);
        // A new table object finds the database by the name "Old" and takes the definitions from
        // the engine, so the comparison does not depend on what createTable was given. Fields are
        // compared in full, indexes by their number.
        TTable t;
        t.SetDatabaseName(QStringLiteral("Old"));
        t.SetTableName(table);
        t.UpdateFieldDefs();
        t.UpdateIndexDefs();
        EXPECT_TRUE(t.FieldDefs() == kest::engineFieldDefs(tableSpec)) << table.toStdString();
        EXPECT_EQ(t.IndexDefs().Count(), tableSpec.Indexes.size()) << table.toStdString();
    }
}
