// Table check and repair over tables damaged at test time: the level each
// kind of damage gets, what the run reports, the copy kept in BadTable and
// the rows moved there for key violations.

#include "dbutil/AdmRun.h"
#include "dbutil/TabFixForm.h"
#include "tests/dbutil/DamagedTables.h"
#include "tests/support/ScratchDatabase.h"

#include <QDir>
#include <functional>

using namespace kest::test;

namespace {

// Fixture for tests that damage a table in the scratch database and then run the check and repair
// on it. The run starts unattended, and the non-empty texts it passes to showWork gather in
// reports_, where a test can search for them. The tables share one database file, while the copies
// made by a repair lie in the BadTable folder beside it.
class TableRepair : public ScratchDatabase {
protected:
    TableRepair()
    {
        run_.setUnattended(true);
        run_.showWork = [this](const QString& text) {
            if (!text.isEmpty()) {
                reports_.append(text);
            }
        };
    }
    // A sound table of 200 rows with a primary and a secondary index.
    void makeSoundTable(const QString& name)
    {
        // The database is open just while the table is made and filled. It is closed again below,
        // so the damage and the repair work on the file without this connection in the way.
        db_->Open();
        createTable(name, {{"A", ftInteger}, {"B", ftString, 20}}, {{"", "A", ixPrimary}, {"ByB", "B", {}}});
        QList<QVariantList> rows;
        // Row i holds A = i and B = "row i". Key 7 thus belongs to "row 7", and keys from 200 up,
        // such as the 900 and 999 used below, are free.
        for (int i = 0; i < 200; ++i) {
            rows.append({i, QString("row %1").arg(i)});
        }
        fill(name, rows);
        db_->Close();
    }
    QString dir() const { return folder_.path(); }
    QString file() const { return QDir(dir()).filePath("kestdata.sqlite"); }
    QString badTable() const { return QDir(dir()).filePath("BadTable"); }
    QStringList copies(const QString& table) const
    {
        // The hyphen after the table name keeps a table whose name merely begins the same out of
        // the list. The sort by name fixes the order that tests index into.
        return QDir(badTable()).entryList({table + "-*.sqlite"}, QDir::Files, QDir::Name);
    }
    QString reports() const { return reports_.join('\n'); }

    TAdmRun run_;
    QStringList reports_;
};

TEST_F(TableRepair, EachKindOfDamageGetsItsLevelAndRepair)
{
    struct Case {
        const char* table;
        std::function<bool(const QString& file)> damage;
        // What VerifyStatus gives after a plain check, before the repair has touched the table.
        int level;
        // What CheckAndRepairTable returns: 0 for the sound table, 2 for a repaired one, 3 for one
        // that cannot be repaired.
        int result;
        QString report;         // in the run's reports
        QString copiedRows;     // rows of the copy kept in BadTable; empty: no copy
        QString keyViolations;  // rows in the copy's _TUKeyV
        QString rowsAfter;      // rows of the table afterwards; empty: not read
    };
    // The Twin row shows how the counts fit together: 200 rows and a second row with key 7 make
    // 201 in the copy, one of them goes to _TUKeyV, and 200 remain in the table. The Unindexed row
    // breaks no key, so its table keeps all 201.
    const QList<Case> cases = {
        {"Sound", [](const QString&) { return true; }, 0, 0, "", "", "", "200"},
        {"Unindexed",
         [](const QString& f) { return addUnindexedRow(f, "Unindexed", "INSERT INTO Unindexed (A, B) VALUES (999, 'unindexed')"); },
         1, 2, "The Unindexed Table has been successfully repaired.", "201", "0", "201"},
        {"Twin", [](const QString& f) { return addDuplicateRow(f, "Twin", "INSERT INTO Twin (A, B) VALUES (7, 'twin')"); }, 2, 2,
         "The Twin Table has been successfully repaired.", "201", "1", "200"},
        {"Lost", [](const QString& f) { return overwriteDataPage(f, "Lost"); }, 3, 3, "The Lost Table cannot be repaired.", "", "", ""},
    };
    // All tables are made before the first damage, because they share one file and the damage
    // stays in it. The case that loses rows comes last.
    for (const Case& c : cases) {
        makeSoundTable(c.table);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        // Without this, the text of an earlier case could satisfy the searches below.
        reports_.clear();
        ASSERT_TRUE(c.damage(file()));
        // A separate utility takes the level first, since the form's own one holds the state after
        // the repair by the time CheckAndRepairTable returns.
        TTUtility probe;
        probe.SetTableName(QDir(dir()).filePath(c.table));
        probe.Verify();
        EXPECT_EQ(probe.VerifyStatus(), c.level);
        TTabFixForm fix(run_);
        EXPECT_EQ(fix.CheckAndRepairTable(c.table, dir()), c.result) << reports().toStdString();
        if (c.result == 2) {
            EXPECT_TRUE(reports().contains(QString("The %1 Table has errors and must be repaired.").arg(c.table)));
            // Repaired means verified sound again.
            EXPECT_EQ(fix.TUtility1.VerifyStatus(), 0);
            EXPECT_EQ(fix.TUtility1.Errors().size(), 0);
        }
        if (!c.report.isEmpty()) {
            EXPECT_TRUE(reports().contains(c.report)) << reports().toStdString();
        }
        // The folder is expected even after the sound table, which is the first case and leaves no
        // copy in it.
        EXPECT_TRUE(QDir(badTable()).exists());
        const QStringList kept = copies(c.table);
        ASSERT_EQ(kept.size(), c.copiedRows.isEmpty() ? 0 : 1);
        // The copy is expected to hold the table as it was before the repair, extra row included,
        // together with the rows set aside. The integrity check is limited to the named table and
        // reads the live file, not the copy.
        if (!kept.isEmpty()) {
            const QString copy = QDir(badTable()).filePath(kept.first());
            EXPECT_EQ(rawValue(copy, QString("SELECT count(*) FROM %1").arg(c.table)), c.copiedRows);
            EXPECT_EQ(rawValue(copy, "SELECT count(*) FROM _TUKeyV"), c.keyViolations);
            EXPECT_EQ(rawValue(copy, "SELECT count(*) FROM _TUProbs"), "0");
            EXPECT_EQ(rawValue(file(), QString("PRAGMA integrity_check(%1)").arg(c.table)), "ok");
        }
        if (!c.rowsAfter.isEmpty()) {
            EXPECT_EQ(rawValue(file(), QString("SELECT count(*) FROM %1").arg(c.table)), c.rowsAfter);
        }
    }
    // The duplicate kept the first row of its key; the later one went aside.
    EXPECT_EQ(rawValue(file(), "SELECT B FROM Twin WHERE A = 7"), "row 7");
    // An ASSERT in the loop ends the test unless Twin left exactly one copy, so first() has an
    // element here.
    const QString twinCopy = QDir(badTable()).filePath(copies("Twin").first());
    EXPECT_EQ(rawValue(twinCopy, "SELECT B FROM _TUKeyV"), "twin");
}

TEST_F(TableRepair, EveryRepairKeepsItsOwnCopy)
{
    makeSoundTable("Dmg");
    // The names of the copies carry the time, so the clock is replaced before the first repair.
    // Both repairs then see 09:00:00 and compete for the same name.
    FakeClock clock;
    for (int i = 0; i < 2; ++i) {
        // The rounds insert the keys 900 and 901, so neither row clashes with a key already there
        // and both repairs keep their row.
        ASSERT_TRUE(addUnindexedRow(file(), "Dmg", QString("INSERT INTO Dmg (A, B) VALUES (%1, 'extra')").arg(900 + i)));
        TTabFixForm fix(run_);
        EXPECT_EQ(fix.CheckAndRepairTable("Dmg", dir()), 2);
    }
    // Same second, two copies: the first is not overwritten.
    const QStringList kept = copies("Dmg");
    ASSERT_EQ(kept.size(), 2);
    // A hyphen sorts before a dot, so the second copy, with "-2", comes first in the list and the
    // earlier one follows it.
    EXPECT_EQ(kept[0], "Dmg-20261214-090000-2.sqlite");
    EXPECT_EQ(kept[1], "Dmg-20261214-090000.sqlite");
    // The first copy holds 200 + 1 rows. That repair kept the added row, so the second copy holds
    // 201 + 1.
    EXPECT_EQ(rawValue(QDir(badTable()).filePath(kept[1]), "SELECT count(*) FROM Dmg"), "201");
    EXPECT_EQ(rawValue(QDir(badTable()).filePath(kept[0]), "SELECT count(*) FROM Dmg"), "202");
}

TEST_F(TableRepair, InteractiveCheckOffersTheErrorsAndReportsTheRepairInABox)
{
    makeSoundTable("Dmg");
    ASSERT_TRUE(addUnindexedRow(file(), "Dmg", "INSERT INTO Dmg (A, B) VALUES (999, 'unindexed')"));
    run_.setUnattended(false);
    ScriptedBoxes boxes;
    // The answers are given in the order of the boxes: Yes to viewing the errors, then OK to the
    // report of the repair.
    boxes.answer(kest::IdYes).answer(kest::IdOk);
    TTabFixForm fix(run_);
    QList<TVerifyError> shown;
    fix.showErrors = [&](const QList<TVerifyError>& errors) { shown = errors; };
    EXPECT_EQ(fix.CheckAndRepairTable("Dmg", dir()), 2);
    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, "Table Error");
    EXPECT_TRUE(boxes.shown()[0].text.endsWith("Do you want to view the errors?"));
    EXPECT_EQ(boxes.shown()[1].caption, "Table Repaired");
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first().code, 1);
    EXPECT_EQ(shown.first().level, 1);
    EXPECT_TRUE(shown.first().message.contains("missing from index")) << shown.first().message.toStdString();
}

TEST_F(TableRepair, LostRowsAreReportedAsNotRepairableWithTheOfferToViewTheErrorsThenWhomToAsk)
{
    makeSoundTable("Lost");
    // The table is damaged once for all three cases. Each run must answer 3 again, so a failed
    // repair may not change that outcome for the next.
    ASSERT_TRUE(overwriteDataPage(file(), "Lost"));
    const QString question = "The Lost Table cannot be repaired.\n\rDo you want to view the errors?";
    const QString contact =
        "The Lost Table cannot be repaired.\n\r\n\rContact technical support if you need additional assistance.";
    // The unattended case has Yes as its answer too, which shows that the missing error list comes
    // from the run's mode and not from a No.
    const struct {
        const char* name;
        bool unattended;
        int answer;
        QStringList boxes;
        bool errorsShown;
    } cases[] = {
        {"interactive, view the errors", false, kest::IdYes, {question, contact}, true},
        {"interactive, no", false, kest::IdNo, {question, contact}, false},
        {"unattended", true, kest::IdYes, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reports_.clear();
        run_.setUnattended(c.unattended);
        ScriptedBoxes boxes;
        // The same answer goes to both boxes of a case, but what decides whether the errors are
        // shown is the one given to the question.
        boxes.setDefaultAnswer(c.answer);
        TTabFixForm fix(run_);
        QList<TVerifyError> shown;
        fix.showErrors = [&](const QList<TVerifyError>& errors) { shown = errors; };
        EXPECT_EQ(fix.CheckAndRepairTable("Lost", dir()), 3);
        QStringList texts;
        for (const auto& b : boxes.shown()) {
            EXPECT_EQ(b.caption, "Unrecoverable Table Error");
            texts.append(b.text);
        }
        EXPECT_EQ(texts, c.boxes);
        // The log holds both lines, in that order, whether or not anybody is at the screen.
        const QString log = reports();
        ASSERT_TRUE(log.contains(question)) << log.toStdString();
        ASSERT_TRUE(log.contains(contact)) << log.toStdString();
        // Both texts begin with the same sentence, so they are searched for whole. A search for
        // the first line alone would find the same place twice.
        EXPECT_LT(log.indexOf(question), log.indexOf(contact));
        EXPECT_EQ(!shown.isEmpty(), c.errorsShown);
        for (const TVerifyError& e : shown) {
            EXPECT_GE(e.level, 1);
        }
        EXPECT_TRUE(copies("Lost").isEmpty());
    }
}

TEST_F(TableRepair, MissingTableIsAnErrorOfTheCheck)
{
    makeSoundTable("Dmg");
    TTabFixForm fix(run_);
    // The error is caught by hand, since its code and its message are both compared. Reaching the
    // line after the call means that nothing was thrown.
    try {
        fix.CheckAndRepairTable("Gone", dir());
        ADD_FAILURE() << "no error";
    } catch (const ETUtilityError& e) {
        EXPECT_EQ(e.ErrorCode, kest::tutil::TableNotFound);
        EXPECT_EQ(e.Message, "Table not found.");
    }
    // The refused name is not kept: after the failed check the utility has no table set.
    EXPECT_TRUE(fix.TUtility1.TableName().isEmpty());
}

} // namespace
