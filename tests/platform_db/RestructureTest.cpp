// Rebuilding a table into a new structure inside one transaction: fields
// renamed, retyped and dropped through the map, records changed by the hook,
// and every way a rebuild can stop short leaving the table exactly as it was.

#include "tests/support/ScratchDatabase.h"
#include "PeerProcess.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TableRestructure.h"

using namespace kest::test;
using namespace kest::db;

namespace {

// Rebuilds a five-record table Job with restructureTable and checks its structure, records and
// indexes afterwards. A TableRestructure carries the request: new fields, new indexes, a map from
// old to new names, a hook for each record and a progress callback; what is left unset keeps the
// old structure. The successful cases compare with newFields and newIndexes, the failing ones with
// a Snapshot taken beforehand. Further tests cover a table that is in use, the autoincrement
// counter, and a second program reading while the rebuild runs.
class Restructure : public ScratchDatabase {
protected:
    Restructure()
    {
        createTable("Job",
                    {{"ID", ftInteger, 0, true}, {"Title", ftString, 20}, {"Qty", ftString, 10}, {"Note", ftMemo}},
                    {{"", "ID", ixPrimary}, {"ByTitle", "Title", ixCaseInsensitive}});
        // Two records are odd on purpose: Qty "x" cannot become a number, and record 3 has a null
        // Note.
        fill("Job", {{1, "Paint the door", "12", "first"},
                     {2, "Fix the lamp", "x", "second"},
                     {3, "Order paper", "7", QVariant()},
                     {4, "Clean up", "30", "fourth"},
                     {5, "Move desks", "2", "fifth"}});
    }

    // Everything a failed rebuild must leave alone.
    struct Snapshot {
        TFieldDefs fields;
        TIndexDefs indexes;
        QStringList rows;
        QStringList tables;
        // The defaulted comparison takes in each member, so one added later is compared without
        // further work.
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot()
    {
        Snapshot s;
        auto info = db_->catalogue().table("Job");
        s.fields = info->fields;
        s.indexes = info->indexes;
        s.rows = rows("SELECT * FROM Job ORDER BY ID");
        // The table names belong to the snapshot so that a working copy left behind by a failed
        // rebuild shows up as a difference.
        db_->GetTableNames(s.tables);
        return s;
    }
    QStringList rows(const QString& sql)
    {
        TQuery q;
        q.SetDatabaseName("Work");
        q.SetSQL(sql);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList values;
            for (int i = 0; i < q.FieldCount(); ++i) {
                // Nulls are spelled out so that they differ from empty text in the expected rows.
                values.append(q.Fields(i)->IsNull() ? "null" : q.Fields(i)->AsString());
            }
            out.append(values.join("|"));
        }
        return out;
    }
    // Name is shorter than every title in Job, Amount turns text into a number, and Extra has no
    // counterpart among the old fields.
    static TFieldDefs newFields()
    {
        TFieldDefs f;
        f.Add("ID", ftInteger, 0, true);
        f.Add("Name", ftString, 6);
        f.Add("Amount", ftInteger);
        f.Add("Extra", ftString, 5);
        return f;
    }
    static TIndexDefs newIndexes()
    {
        TIndexDefs i;
        // As the catalogue reads a primary index back.
        i.Add("", "ID", TIndexOptions(ixPrimary) | ixUnique);
        i.Add("ByName", "Name", {});
        return i;
    }
};

TEST_F(Restructure, FieldMapRenamesRetypesCutsAndDrops)
{
    TableRestructure r;
    r.fields = newFields();
    r.indexes = newIndexes();
    // The old name is matched whatever its case, and an empty new name drops the field. Extra is
    // named by no entry, so it is null in each record.
    r.fieldMap = {{"title", "Name"}, {"Qty", "Amount"}, {"Note", ""}};
    ASSERT_TRUE(restructureTable(*db_, "Job", r));

    auto info = db_->catalogue().table("Job");
    EXPECT_EQ(info->fields, newFields());
    EXPECT_EQ(info->indexes, newIndexes());
    // Text cut to six characters; "x" is no number and becomes null.
    EXPECT_EQ(rows("SELECT * FROM Job ORDER BY ID"),
              QStringList({"1|Paint |12|null", "2|Fix th|null|null", "3|Order |7|null", "4|Clean |30|null",
                           "5|Move d|2|null"}));
    QStringList tables;
    db_->GetTableNames(tables);
    EXPECT_EQ(tables, QStringList{"Job"});
    // The new index orders the table.
    TTable& t = open("Job", "ByName");
    // By the cut names the order is Clean, Fix th, Move d, Order, Paint, which are the records 4,
    // 2, 5, 3 and 1.
    EXPECT_EQ(column(t, "ID"), QStringList({"4", "2", "5", "3", "1"}));
}

TEST_F(Restructure, HookSeesOldValuesAndChangesOrSkipsRecords)
{
    TableRestructure r;
    r.onRecord = [](RebuildRecord& rec) {
        if (rec.oldValue("Qty").toString() == "x") {
            // Skipping does not leave the hook: the two setValue calls below still run for this
            // record, which is then not written.
            rec.skip();
        }
        rec.setValue("Title", rec.value("Title").toString().toUpper());
        // The number counts the records read, not those written, so record 3 gets #3 although
        // record 2 was skipped.
        rec.setValue("Note", QString("#%1").arg(rec.number()));
    };
    ASSERT_TRUE(restructureTable(*db_, "Job", r));
    EXPECT_EQ(rows("SELECT ID, Title, Note FROM Job ORDER BY ID"),
              QStringList({"1|PAINT THE DOOR|#1", "3|ORDER PAPER|#3", "4|CLEAN UP|#4", "5|MOVE DESKS|#5"}));
    // No indexes were given in the request, so both old ones must have been carried over.
    EXPECT_EQ(db_->catalogue().table("Job")->indexes.Count(), 2);
}

TEST_F(Restructure, EveryStopShortLeavesTheTableAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(TableRestructure&)> setUp;
        int error; // 0: aborted, the call returns false
    };
    const QList<Case> cases{
        {"hook throws at record 3",
         [](TableRestructure& r) {
             r.onRecord = [](RebuildRecord& rec) {
                 // Two records have already been changed by then, so there is work to undo.
                 if (rec.number() == 3) {
                     throw EDBEngineError(errc::EngineError, "hook failed");
                 }
                 rec.setValue("Title", "changed");
             };
         },
         errc::EngineError},
        {"progress aborts after record 3",
         [](TableRestructure& r) { r.progress = [](qint64 done, qint64 total) { return total == 5 && done < 3; }; },
         0},
        {"required new field left empty",
         [](TableRestructure& r) {
             TFieldDefs f = newFields();
             // Item 3 is Extra, which nothing fills, so the first record already breaks the rule.
             f.Items(3).SetRequired(true);
             r.fields = f;
             r.indexes = newIndexes();
             r.fieldMap = {{"Title", "Name"}};
         },
         errc::RequiredField},
        {"duplicate in a new unique index",
         [](TableRestructure& r) {
             // The index list has to be given a value before Add can be called through the arrow.
             r.indexes = TIndexDefs();
             r.indexes->Add("", "ID", ixPrimary);
             r.indexes->Add("Once", "Note", ixUnique);
             // Every record gets the same Note, so the unique index Once cannot hold more than one
             // of them.
             r.onRecord = [](RebuildRecord& rec) { rec.setValue("Note", "same"); };
         },
         errc::KeyViolation},
        {"index on a field the new structure lacks",
         [](TableRestructure& r) {
             r.fields = newFields();
             r.indexes = newIndexes();
             r.indexes->Add("ByNote", "Note", {});
         },
         errc::FieldNotFound},
    };
    // Taken once, so each case is held against the state before the first one, and damage from an
    // earlier case cannot pass as the normal state.
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TableRestructure r;
        c.setUp(r);
        if (c.error == 0) {
            EXPECT_FALSE(restructureTable(*db_, "Job", r));
        } else {
            expectEngineError(c.error, [&] { (void)restructureTable(*db_, "Job", r); });
        }
        EXPECT_FALSE(db_->InTransaction());
        EXPECT_TRUE(snapshot() == before);
        // Not left taken: the table opens and edits as before.
        TTable& t = open("Job");
        t.Edit();
        t.Cancel();
        t.Close();
    }
}

TEST_F(Restructure, RefusedWhileTheTableIsOpen)
{
    TTable& t = open("Job");
    // Even an empty request, which changes nothing in the structure, needs the table closed.
    // Closing it is enough; the table object may live on.
    expectEngineError(errc::TableBusy, [&] { (void)restructureTable(*db_, "Job", {}); });
    t.Close();
    EXPECT_TRUE(restructureTable(*db_, "Job", {}));
}

TEST_F(Restructure, AutoincrementGoesOnFromItsLastNumber)
{
    createTable("Seq", {{"N", ftAutoInc}, {"Label", ftString, 10}});
    TTable& t = open("Seq");
    for (const char* label : {"a", "b", "c"}) {
        t.Append();
        t.FieldByName("Label")->SetAsString(label);
        t.Post();
    }
    t.Last();
    // Number 3 is now gone and 2 is the highest left. A counter rebuilt from the records would
    // hand out 3 again, so the 4 expected below proves that the counter itself was carried over.
    t.Delete();
    t.Close();
    ASSERT_TRUE(restructureTable(*db_, "Seq", {}));
    t.Open();
    t.Append();
    t.FieldByName("Label")->SetAsString("d");
    t.Post();
    EXPECT_EQ(column(t, "N"), QStringList({"1", "2", "4"}));
}

TEST_F(Restructure, AnotherProgramReadsTheOldTableUntilTheCommit)
{
    Peer reader({"read", folder_.path(), "Job"});
    // The peer must have reported ready before it is sent a command.
    ASSERT_TRUE(reader.expect("ready"));
    reader.send("read");
    ASSERT_EQ(reader.nextLine(), "ID,Title,Qty,Note rows 5");

    TableRestructure r;
    r.fields = newFields();
    r.indexes = newIndexes();
    r.fieldMap = {{"Title", "Name"}};
    QByteArray midway;
    r.progress = [&](qint64 done, qint64) {
        // Three of five records are copied and nothing is committed yet. The answer is only stored
        // here and checked after the rebuild, because a fatal assertion cannot be used in a lambda
        // that returns a value.
        if (done == 3) {
            reader.send("read");
            midway = reader.nextLine();
        }
        return true;
    };
    r.onRecord = [](RebuildRecord& rec) {
        if (rec.number() == 5) {
            // Drops one record so that the old and the new table differ in their count as well, 5
            // against 4.
            rec.skip();
        }
    };
    ASSERT_TRUE(restructureTable(*db_, "Job", r));
    EXPECT_EQ(midway, "ID,Title,Qty,Note rows 5");
    reader.send("read");
    EXPECT_EQ(reader.nextLine(), "ID,Name,Amount,Extra rows 4");
}

} // namespace
