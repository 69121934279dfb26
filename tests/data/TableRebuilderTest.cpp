/*
 * Rebuilds a four-record table with TTableRebuilder and checks the structure, the records and the
 * table names left in the database. The fixture creates Perms and hands it to the rebuilder; a
 * test then sets the hooks that alter the new structure, calls Rebuild and reads the result back
 * through separate table objects. A successful rebuild must leave only the new table, and a failed
 * one must leave the original complete and report the error in a message box. The hooks stay set
 * on the shared rebuilder until they are replaced.
 */
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/tables/TableRebuilder.h"

#include "platform/db/DBErrors.h"

#include <QObject>

namespace {

TEST(TempTableName, PrefixAndEightCharacters)
{
    // The prefix counts towards the eight characters: x leaves room for RulesRe, and Old_ only for
    // Peop. A shorter name is not padded.
    EXPECT_EQ(TempTableName("RulesReq.db", "x"), "xRulesRe");
    EXPECT_EQ(TempTableName("Log", "-"), "-Log");
    EXPECT_EQ(TempTableName("People", TTableRebuilder::OldTablePrefix), "Old_Peop");
}

class TableRebuild : public kest::test::ScratchDatabase {
protected:
    TableRebuild()
    {
        createTable("Perms", {{"ID", ftInteger, 0, true}, {"Perm", ftString, 10}, {"Name", ftString, 20}},
                    {{"", "ID", ixPrimary | ixUnique}, {"ByName", "Name", ixCaseInsensitive}});
        // The fourth record has a null Perm, so the copy is also tested on a field without a
        // value.
        fill("Perms", {{1, "read", "Ann"}, {2, "write", "Bob"}, {3, "all", "Cid"}, {4, QVariant(), "Dee"}});
        rebuilder_.RebuildTable = &table("Perms");
        // Plain objects stand in for the label and the progress bar. The rebuilder reaches them
        // through properties such as text and value, so the tests need no widgets and can read
        // back what was set.
        rebuilder_.StatusLabel = &label_;
        rebuilder_.ProgressBar = &progress_;
    }

    QStringList tableNames()
    {
        QStringList names;
        db_->GetTableNames(names);
        // Sorting makes the comparison independent of the order in which the database lists its
        // tables.
        names.sort(Qt::CaseInsensitive);
        return names;
    }
    // The records of a table, fields joined by "|".
    QStringList rows(const QString& name, const QString& database = "Work")
    {
        // A table object of its own reads what is stored, not what the rebuilt table object may
        // still hold. A null field reads as empty text, so record 4 gives "4||Dee".
        TTable t;
        t.SetDatabaseName(database);
        t.SetTableName(name);
        t.Open();
        QStringList out;
        for (t.First(); !t.Eof(); t.Next()) {
            QStringList values;
            for (int i = 0; i < t.FieldCount(); ++i) {
                values.append(t.Fields(i)->AsString());
            }
            out.append(values.join('|'));
        }
        return out;
    }
    QStringList fieldNames(const QString& name, const QString& database = "Work")
    {
        TTable t;
        t.SetDatabaseName(database);
        t.SetTableName(name);
        // The definitions are fetched without opening the table, so the check works on the stored
        // structure alone.
        t.FieldDefs().Update();
        QStringList out;
        for (int i = 0; i < t.FieldDefs().Count(); ++i) {
            out.append(t.FieldDefs().Items(i).Name());
        }
        return out;
    }
    // Renames Perm to User_Perm_ and adds a field Added after Name.
    void renamePermAddField()
    {
        // Setting def supplies the new field in place of the plain copy; for ID and Name it is
        // left alone and they are taken over as they are. The FieldMap entry is needed as well,
        // since it tells the copying step that the values of Perm go into User_Perm_.
        rebuilder_.CreateField = [this](TFieldDef*& def, const TFieldDef& src, TTable& dest, int) {
            if (src.Name() == "Perm") {
                def = &dest.FieldDefs().Add("User_Perm_", src.DataType(), 12, false);
                rebuilder_.FieldMap.append("Perm=User_Perm_");
            }
        };
        // Runs after a field has been created, so Added lands directly behind Name. It has no
        // source field, and fno is advanced by hand to account for it.
        rebuilder_.AfterCreateField = [](TTable& dest, TFieldDef& def, int& fno) {
            if (def.Name() == "Name") {
                dest.FieldDefs().Add("Added", ftInteger);
                ++fno;
            }
        };
    }

    TTableRebuilder rebuilder_;
    QObject label_;
    QObject progress_;
};

TEST_F(TableRebuild, FieldMapCopiesIntoRenamedFields)
{
    // A temporary table left by an older, crashed run is no obstacle.
    createTable("xPerms", {{"Junk", ftInteger}});
    renamePermAddField();
    TTable& perms = *rebuilder_.RebuildTable;
    // A non-default index is chosen before the table is opened, so the test can tell whether the
    // rebuild restores the order.
    perms.SetIndexName("ByName");
    perms.Open();
    ASSERT_TRUE(rebuilder_.Rebuild());

    EXPECT_EQ(fieldNames("Perms"), QStringList({"ID", "User_Perm_", "Name", "Added"}));
    EXPECT_EQ(rows("Perms"), QStringList({"1|read|Ann|", "2|write|Bob|", "3|all|Cid|", "4||Dee|"}));
    // Neither the working copy nor the stale xPerms may be left over.
    EXPECT_EQ(tableNames(), QStringList({"Perms"}));
    // The table is open again on the new structure, in its old order.
    ASSERT_TRUE(perms.Active());
    EXPECT_EQ(perms.IndexName(), "ByName");
    EXPECT_NE(perms.FindField("User_Perm_"), nullptr);
    EXPECT_EQ(perms.FindField("Perm"), nullptr);
    // Exclusive use must end with the rebuild, or the table would stay closed to other users.
    EXPECT_FALSE(perms.Exclusive());
    perms.IndexDefs().Update();
    EXPECT_GE(perms.IndexDefs().IndexOf("ByName"), 0);
    EXPECT_EQ(label_.property("text").toString(), "Upgrade Complete");
    EXPECT_EQ(progress_.property("maximum").toInt(), 4);
    EXPECT_EQ(progress_.property("value").toInt(), 4);
    EXPECT_FALSE(progress_.property("visible").toBool());
}

TEST_F(TableRebuild, FailureLeavesTheOriginalWhole)
{
    struct Case {
        const char* name;
        std::function<void(TTableRebuilder&)> arrange;
        QString error;
    } cases[] = {
        {"copy hook throws at record 3",
         [](TTableRebuilder& r) {
             // The counter is shared through a pointer, so copies of the hook count together. The
             // hook throws on the third record, when two have already been copied, to show that a
             // half-filled copy does not touch the original.
             auto count = std::make_shared<int>(0);
             r.OnCopyRecord = [count](TTable&) {
                 if (++*count == 3) {
                     throw ELogicError("disk full");
                 }
             };
         },
         "disk full"},
        {"new field too short for the values",
         [](TTableRebuilder& r) {
             // The new field takes two characters, while values such as "read" have four, so
             // copying fails on the data and not on the structure.
             r.CreateField = [](TFieldDef*& def, const TFieldDef& src, TTable& dest, int) {
                 if (src.Name() == "Perm") {
                     def = &dest.FieldDefs().Add("Perm", ftString, 2);
                 }
             };
         },
         ""},
        {"mapped into a field that does not exist",
         [](TTableRebuilder& r) {
             // The field itself is created as usual; only the map points to a target that the new
             // table lacks.
             r.CreateField = [&r](TFieldDef*&, const TFieldDef& src, TTable&, int) {
                 if (src.Name() == "Perm") {
                     r.FieldMap.append("Perm=Nowhere");
                 }
             };
         },
         "Nowhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder for each case means that the single box expected below belongs to this
        // case.
        kest::test::ScriptedBoxes boxes;
        // All cases share one rebuilder, so the hooks of the previous case are removed before the
        // next one sets its own.
        rebuilder_.OnCopyRecord = nullptr;
        rebuilder_.CreateField = nullptr;
        c.arrange(rebuilder_);
        TTable& perms = *rebuilder_.RebuildTable;
        perms.Open();
        EXPECT_FALSE(rebuilder_.Rebuild());

        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown()[0].caption, "Update Failed");
        EXPECT_TRUE(boxes.shown()[0].text.startsWith(
            "The table update did not complete due to errors.\rYou can try to correct the error or contact "
            "technical support.\rError:\r\r"));
        EXPECT_TRUE(boxes.shown()[0].text.contains(c.error));
        EXPECT_EQ(fieldNames("Perms"), QStringList({"ID", "Perm", "Name"}));
        EXPECT_EQ(rows("Perms"), QStringList({"1|read|Ann", "2|write|Bob", "3|all|Cid", "4||Dee"}));
        EXPECT_EQ(tableNames(), QStringList({"Perms"}));
        EXPECT_TRUE(perms.Active());
        EXPECT_EQ(perms.TableName(), "Perms");
        EXPECT_FALSE(progress_.property("visible").toBool());
        // A failed rebuild reopens the table because it was open before; it is closed here so the
        // next case can open it afresh.
        perms.Close();
    }
}

TEST_F(TableRebuild, TableInUseIsNotRebuilt)
{
    kest::test::ScriptedBoxes boxes;
    TTable& other = table("Perms");
    // A second table object keeps Perms open, so the rebuild cannot get the table for itself. It
    // must report this once and leave the records readable and its own table closed.
    other.Open();
    EXPECT_FALSE(rebuilder_.Rebuild());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(rows("Perms").size(), 4);
    EXPECT_FALSE(rebuilder_.RebuildTable->Active());
}

TEST_F(TableRebuild, EmptyTableGetsTheNewStructure)
{
    table("Perms").EmptyTable();
    renamePermAddField();
    ASSERT_TRUE(rebuilder_.Rebuild());
    EXPECT_EQ(fieldNames("Perms"), QStringList({"ID", "User_Perm_", "Name", "Added"}));
    EXPECT_TRUE(rows("Perms").isEmpty());
    // The table was closed before the rebuild and must stay closed, unlike in the field map test,
    // where it was open and is reopened.
    EXPECT_FALSE(rebuilder_.RebuildTable->Active());
}

TEST_F(TableRebuild, NewTableInAnotherDatabase)
{
    // The folder is declared before the database, so it is destroyed after it and its files are no
    // longer in use when it goes.
    kest::test::TempFolder otherFolder;
    TDatabase other;
    other.SetDatabaseName("Target");
    other.SetDirectory(otherFolder.path());
    other.CreateDatabase(kest::db::JournalMode::WriteAhead);
    // The hook redirects only the new table. The original in Work keeps its four records, and the
    // rebuilt table object moves over to Target.
    rebuilder_.BeforeCreateTable = [](TTable&, TTable& dest) { dest.SetDatabaseName("Target"); };
    ASSERT_TRUE(rebuilder_.Rebuild());
    EXPECT_EQ(rows("Perms", "Target").size(), 4);
    EXPECT_EQ(rows("Perms").size(), 4);
    EXPECT_EQ(rebuilder_.RebuildTable->DatabaseName(), "Target");
    // The table object belongs to the fixture and outlives the local database, so it is closed and
    // pointed back to Work before that database is destroyed.
    rebuilder_.RebuildTable->Close();
    rebuilder_.RebuildTable->SetDatabaseName("Work");
}

} // namespace
