// Editing: events in order, post errors and their answers, key
// violations, optimistic conflicts, bad values, required fields, automatic
// numbers, calculated fields and transactions; record locks between table
// objects and between programs.

#include "tests/support/ScratchDatabase.h"

#include "platform/db/Field.h"
#include "platform/db/LockFiles.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"

#include <cmath>

using namespace kest::test;
namespace errc = kest::db::errc;

namespace {

// Runs the editing cases against a small two-row table, Req, made afresh for each case on each
// driver. Cases that need properties or handlers set before opening declare their own TTable and
// name the "Work" alias themselves; the others take one from open(). Engine errors are checked by
// code through expectEngineError, and by hand where the message text matters too. For the order of
// events, record() hooks a data set onto log_ and take() empties it between steps.
class Editing : public DriverScratchDatabase {
protected:
    void SetUp() override
    {
        // The base class must run first, since the tables are made in its database. A skip inside
        // it ends just that function, so it is tested here; otherwise createTable would run
        // without a database.
        DriverScratchDatabase::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The cases lean on this layout. ID is required and the primary key, Title holds at most 8
        // characters, and ByTitle gives a second unique index that can be violated while the ID is
        // free. Due is null in record 2.
        createTable("Req", {{"ID", ftInteger, 0, true}, {"Title", ftString, 8}, {"Qty", ftInteger}, {"Due", ftDate}},
                    {{"", "ID", ixPrimary}, {"ByTitle", "Title", ixUnique}});
        fill("Req", {{1, "one", 10, QDate(2026, 1, 1)}, {2, "two", 20, QVariant()}});
    }

    // Hooks every event of the data set onto the log.
    void record(TDataSet& ds)
    {
        // The handler keeps the bare pointer, which is fine for the string literals passed below
        // because they live as long as the program. Names built at run time would need a copy.
        auto add = [this](const char* name) { return [this, name](TDataSet&) { log_.append(name); }; };
        ds.BeforeInsert = add("BeforeInsert");
        ds.OnNewRecord = add("OnNewRecord");
        ds.AfterInsert = add("AfterInsert");
        ds.BeforeEdit = add("BeforeEdit");
        ds.AfterEdit = add("AfterEdit");
        ds.BeforePost = add("BeforePost");
        ds.AfterPost = add("AfterPost");
        ds.BeforeCancel = add("BeforeCancel");
        ds.AfterCancel = add("AfterCancel");
        ds.BeforeDelete = add("BeforeDelete");
        ds.AfterDelete = add("AfterDelete");
        ds.BeforeScroll = add("BeforeScroll");
        ds.AfterScroll = add("AfterScroll");
        ds.BeforeOpen = add("BeforeOpen");
        ds.AfterOpen = add("AfterOpen");
        ds.BeforeClose = add("BeforeClose");
        ds.AfterClose = add("AfterClose");
    }
    // Hands over the names logged so far and starts an empty log, so that each step is compared
    // with its own events and not with those of the steps before.
    QStringList take()
    {
        QStringList l = log_;
        log_.clear();
        return l;
    }
    // Event names in the order they fired since the last take().
    QStringList log_;
};

KEST_ON_EVERY_DRIVER(Editing);

TEST_P(Editing, EventsComeInTheClassLibrarysOrder)
{
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Req");
    record(t);
    struct Step {
        const char* name;
        std::function<void()> action;
        QStringList events;
    };
    // The steps share one table and build on each other, so their order matters. The insert
    // becomes record 3, First goes back to record 1, the modified edit saves Qty 11 there and
    // moves on to record 2, and Last returns to record 3, which is then deleted. The "next at the
    // end" step calls take() itself to drop the events of Last, leaving just those of Next, which
    // are none.
    const std::vector<Step> steps{
        {"open", [&] { t.Open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {"insert", [&] { t.Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {"post insert", [&] { t.FieldByName("ID")->SetAsInteger(3); t.Post(); }, {"BeforePost", "AfterPost"}},
        {"edit", [&] { t.Edit(); }, {"BeforeEdit", "AfterEdit"}},
        {"cancel", [&] { t.Cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {"unmodified edit ends by cancel on scroll", [&] { t.Edit(); t.First(); },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"}},
        {"modified edit posts on scroll", [&] { t.Edit(); t.FieldByName("Qty")->SetAsInteger(11); t.Next(); },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
        {"next at the end does not scroll", [&] { t.Last(); take(); t.Next(); }, {}},
        {"delete", [&] { t.Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {"close", [&] { t.Close(); }, {"BeforeClose", "AfterClose"}},
    };
    for (const Step& s : steps) {
        s.action();
        EXPECT_EQ(take(), s.events) << s.name;
    }
}

TEST_P(Editing, PostErrorAnswersRetryAbortAndFail)
{
    TTable& t = open("Req");
    int calls = 0;
    // Retry with the next number, as record numbering does on a key violation.
    t.OnPostError = [&](TDataSet& ds, EDatabaseError& e, TDataAction& action) {
        ++calls;
        auto* engine = dynamic_cast<EDBEngineError*>(&e);
        // An ASSERT leaves only this handler, not the test. It does so before daRetry is set, so
        // an unexpected error is not answered with a retry here.
        ASSERT_NE(engine, nullptr);
        ASSERT_EQ(engine->ErrorCode(), errc::KeyViolation);
        ds.FieldByName("ID")->SetAsInteger(ds.FieldByName("ID")->AsInteger() + 1);
        action = daRetry;
    };
    t.Insert();
    t.FieldByName("ID")->SetAsInteger(1);
    t.FieldByName("Title")->SetAsString("three");
    t.Post();
    // ID 1 is taken, so the first call makes it 2; that is taken as well, so the second call makes
    // it 3, which is free. The single Post above covers all three attempts.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(t.FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(t.State(), dsBrowse);

    // Abort: silent, the record stays in insert state with the user's values.
    t.OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& action) { action = daAbort; };
    t.Insert();
    // ID 2 exists already while the title is new, so the violation comes from the primary key.
    t.FieldByName("ID")->SetAsInteger(2);
    t.FieldByName("Title")->SetAsString("dup");
    EXPECT_THROW(t.Post(), EAbort);
    EXPECT_EQ(t.State(), dsInsert);
    EXPECT_EQ(t.FieldByName("Title")->AsString(), "dup");

    // Fail: the engine's error reaches the caller.
    t.OnPostError = [](TDataSet&, EDatabaseError&, TDataAction& action) { action = daFail; };
    // This posts the same pending record again, still with ID 2. It works only because the abort
    // left the insert and its values in place; the new handler changes nothing but the answer.
    expectEngineError(errc::KeyViolation, [&] { t.Post(); });
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    // Two records from the fixture and the one numbered 3 by the retries. The cancelled insert
    // adds none.
    EXPECT_EQ(t.RecordCount(), 3);
}

TEST_P(Editing, KeyViolationNamesTheIndex)
{
    TTable& t = open("Req");
    t.Insert();
    // ID 9 is free and "one" belongs to record 1, so ByTitle is the only index that can object and
    // the name in the message is unambiguous.
    t.FieldByName("ID")->SetAsInteger(9);
    t.FieldByName("Title")->SetAsString("one");
    try {
        t.Post();
        FAIL() << "no key violation";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::KeyViolation);
        EXPECT_TRUE(e.Message.contains("ByTitle")) << e.Message.toStdString();
    }
}

TEST_P(Editing, BadValuesAreRefusedAndChangeNothing)
{
    TTable& t = open("Req");
    t.Edit();
    // The text starts with a valid number, so a reader that stopped at the first bad character
    // would store 12. The whole text has to be a number.
    EXPECT_THROW(t.FieldByName("Qty")->SetAsString("12ab"), EConvertError);
    EXPECT_THROW(t.FieldByName("Due")->SetAsString("31/31/2026"), EConvertError);
    // A day number that names no date is no date either.
    for (double serial : {1e100, -1e100, std::nan(""), HUGE_VAL, 2958466.0}) {
        // Day 0 is 1899-12-30, which makes 2958465 the last day of the year 9999 and 2958466 one
        // day too many. The other values are far out of range, infinite or not a number, and must
        // be caught before they are turned into a day count.
        EXPECT_THROW(t.FieldByName("Due")->SetAsFloat(serial), EConvertError) << serial;
    }
    EXPECT_EQ(t.FieldByName("Due")->Value(), QDate(2026, 1, 1));
    expectEngineError(errc::ValueTooLong, [&] { t.FieldByName("Title")->SetAsString("much too long"); });
    EXPECT_EQ(t.FieldByName("Qty")->AsInteger(), 10);
    EXPECT_EQ(t.FieldByName("Title")->AsString(), "one");
    // A refused assignment must not mark the record as changed either, or scrolling away would
    // post it instead of cancelling the edit.
    EXPECT_FALSE(t.Modified());
    t.Cancel();

    t.Insert();
    t.FieldByName("Title")->SetAsString("noid");
    // The missing ID is found at Post and not earlier, since a new record may be filled in any
    // order. The insert stays open so that the value can still be supplied.
    expectEngineError(errc::RequiredField, [&] { t.Post(); });
    EXPECT_EQ(t.State(), dsInsert);
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 2);
    EXPECT_THROW(t.FieldByName("Qty")->SetAsInteger(1), EDatabaseError);   // browsing
}

TEST_P(Editing, FieldConversions)
{
    TTable& t = open("Req");
    t.Edit();
    struct Case {
        const char* field;
        QString text;
        QVariant stored;
        QString asString;
    };
    // Blanks around a number are ignored, and empty text means null, for strings as well. Dates
    // are read month first, so 2/1/1999 is the first of February, and an ISO date comes back in
    // the short form without leading zeros.
    const Case cases[] = {
        {"Qty", " 42 ", 42, "42"},
        {"Qty", "", QVariant(), ""},
        {"Due", "2/1/1999", QDate(1999, 2, 1), "2/1/1999"},
        {"Due", "2026-12-14", QDate(2026, 12, 14), "12/14/2026"},
        {"Title", "", QVariant(), ""},
    };
    for (const Case& c : cases) {
        TField* f = t.FieldByName(c.field);
        f->SetAsString(c.text);
        EXPECT_EQ(f->Value(), c.stored) << c.field << " " << c.text.toStdString();
        EXPECT_EQ(f->AsString(), c.asString) << c.field;
    }
    t.FieldByName("Due")->SetAsDateTime(QDateTime(QDate(1899, 12, 31), QTime(12, 0)));
    // Noon on 1899-12-31 would be 1.5 as a date with time. The field holds a date only, so the
    // half day is dropped and 1 remains.
    EXPECT_DOUBLE_EQ(t.FieldByName("Due")->AsFloat(), 1.0);
    t.Cancel();
}

TEST_P(Editing, RecordInEditIsLockedForOtherTableObjects)
{
    TTable& mine = open("Req");
    TTable& theirs = open("Req");
    mine.Edit();
    // Both tables opened on record 1. Edit takes the lock at once, not at Post, so the second user
    // is stopped before typing anything; Delete needs the same lock.
    expectEngineError(errc::RecordLocked, [&] { theirs.Edit(); });
    expectEngineError(errc::RecordLocked, [&] { theirs.Delete(); });
    EXPECT_EQ(theirs.State(), dsBrowse);
    theirs.Next();
    theirs.Edit(); // another record is free
    theirs.Cancel();
    theirs.First();

    // Each way of ending an edit has to free the lock, which is proved by theirs.Edit succeeding
    // straight after. The round then takes the lock again for the next one. Open is there for the
    // round that closed the table, and it puts the cursor back on record 1.
    for (const auto& end : {std::function<void()>([&] { mine.Cancel(); }),
                            std::function<void()>([&] { mine.Post(); }),
                            std::function<void()>([&] { mine.Close(); })}) {
        end();
        theirs.Edit();
        theirs.Cancel();
        mine.Open();
        mine.Edit();
    }
    mine.Cancel();
}

// Two programs: each has its own database object and connection.
TEST_P(Editing, AnotherProgramMeetsTheLockItsHolderAndTheExclusiveUse)
{
    auto other = openAgain("Other");
    TTable theirs;
    theirs.SetDatabaseName("Other");
    theirs.SetTableName("Req");
    theirs.Open();
    TTable& mine = open("Req");
    mine.Edit();
    // Caught by hand because the message must also tell the user who holds the record. Both sides
    // run in this process, so that name is this user's own.
    try {
        theirs.Edit();
        ADD_FAILURE() << "the other program edited a locked record";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), errc::RecordLocked);
        EXPECT_TRUE(e.Message.endsWith("User: " + kest::db::networkUserName())) << e.Message.toStdString();
    }
    const QList<kest::db::LockHolder> holders = theirs.LockHolders();
    ASSERT_FALSE(holders.isEmpty());
    EXPECT_EQ(holders[0].locks, 1);
    EXPECT_EQ(holders[0].user, kest::db::networkUserName());
    mine.Post();
    theirs.Edit();
    theirs.Cancel();
    // After the edits have ended no lock may be counted. value(0) also copes with an empty list,
    // where an index would not.
    EXPECT_EQ(theirs.LockHolders().value(0).locks, 0);
    const QList<kest::db::SessionInfo> sessions = other->ConnectedSessions();
    ASSERT_FALSE(sessions.isEmpty());
    EXPECT_EQ(sessions[0].user, kest::db::networkUserName());

    // With this table closed, the one under "Other" is the only use left, so the refusal below
    // must come from it. Exclusive use is then tested the other way round: once ex has the table,
    // the other program cannot open it.
    mine.Close();
    TTable ex;
    ex.SetDatabaseName("Work");
    ex.SetTableName("Req");
    ex.SetExclusive(true);
    expectEngineError(errc::TableBusy, [&] { ex.Open(); });
    theirs.Close();
    ex.Open();
    expectEngineError(errc::TableBusy, [&] { theirs.Open(); });
}

// Writes that bypass record locks (SQL statements) are still caught when the
// edit is posted.
TEST_P(Editing, ConflictsWithAWriteThatTookNoLock)
{
    TTable& mine = open("Req");
    TQuery sql;
    sql.SetDatabaseName("Work");
    mine.Edit();
    mine.FieldByName("Qty")->SetAsInteger(99);
    sql.SetSQL("UPDATE Req SET Qty = 50 WHERE ID = 1");
    sql.ExecSQL();
    // Post compares the stored record with what the edit started from. Qty was 10 then and is 50
    // now, so writing 99 would silently overwrite the other change.
    expectEngineError(errc::ChangedByOtherUser, [&] { mine.Post(); });
    EXPECT_EQ(mine.State(), dsEdit);
    // The typed value survives the refusal and the edit stays open. Only Cancel gives it up and
    // shows the stored 50.
    EXPECT_EQ(mine.FieldByName("Qty")->AsInteger(), 99);
    mine.Cancel();
    EXPECT_EQ(mine.FieldByName("Qty")->AsInteger(), 50);
    // The refused post left nothing behind, also where the check and the
    // write are one statement.
    TTable& fresh = open("Req");
    ASSERT_EQ(fresh.FieldByName("ID")->AsInteger(), 1);
    EXPECT_EQ(fresh.FieldByName("Qty")->AsInteger(), 50);
    fresh.Close();

    mine.Edit();
    mine.FieldByName("Qty")->SetAsInteger(7);
    sql.SetSQL("DELETE FROM Req WHERE ID = 1");
    sql.ExecSQL();
    // A record that has vanished gets its own code, apart from one that was changed. After Cancel
    // the cursor cannot stay on it and lands on record 2.
    expectEngineError(errc::DeletedByOtherUser, [&] { mine.Post(); });
    mine.Cancel();
    EXPECT_EQ(mine.FieldByName("ID")->AsInteger(), 2);

    // This table reads record 2 before it is deleted through the other one, so it still shows a
    // record that no longer exists. Here Edit itself notices, with a code different from the one
    // Post gives.
    TTable& third = open("Req");
    mine.Delete();
    expectEngineError(errc::RecordDeleted, [&] { third.Edit(); });
}

TEST_P(Editing, ARecordHoldingNaNIsSavedAndTypedWordsAreNoNumbers)
{
    createTable("Est", {{"ID", ftInteger, 0, true}, {"Hours", ftFloat}, {"Note", ftString, 8}},
                {{"", "ID", ixPrimary}});
    fill("Est", {{1, 2.5, "a"}});
    // Another program writes a NaN; SQLite keeps it as the text 'NaN'.
    TQuery sql;
    sql.SetDatabaseName("Work");
    sql.SetSQL("UPDATE Est SET Hours = 'NaN' WHERE ID = 1");
    sql.ExecSQL();
    TTable& t = open("Est");
    TField* hours = t.FieldByName("Hours");
    ASSERT_TRUE(std::isnan(hours->AsFloat()));
    EXPECT_EQ(hours->DisplayText(), "nan");

    // The NaN is the same value it was: each save goes through.
    for (const char* note : {"b", "c"}) {
        // NaN is not equal to itself, so a plain comparison of old and stored values would take
        // each save for a conflict. The second round starts from a record this table has saved
        // itself, where the same comparison is made again.
        t.Edit();
        t.FieldByName("Note")->SetAsString(note);
        EXPECT_NO_THROW(t.Post()) << note;
        EXPECT_EQ(t.State(), dsBrowse);
    }
    TTable& fresh = open("Est");
    EXPECT_EQ(fresh.FieldByName("Note")->AsString(), "c");
    EXPECT_TRUE(std::isnan(fresh.FieldByName("Hours")->AsFloat()));
    fresh.Close();

    // A number typed as a word is refused as any bad number is.
    t.Edit();
    // Common number parsers accept words such as "nan" and "inf", so these need a refusal of their
    // own. 1e999 looks like a number but is too large for a double and would become infinity.
    for (const char* word : {"nan", "NaN", "-nan", "inf", "+INF", "-Infinity", "infinity", "1e999"}) {
        EXPECT_THROW(hours->SetAsString(word), EConvertError) << word;
    }
    // A comma is read as the decimal sign, giving 3.5. This also shows that a NaN can be replaced
    // by a proper number and saved.
    hours->SetAsString("3,5");
    EXPECT_EQ(hours->AsFloat(), 3.5);
    t.Post();
}

TEST_P(Editing, AutoIncrementNumbersNewRecordsAndNeverReusesThem)
{
    createTable("Auto", {{"N", ftAutoInc}, {"Name", ftString, 10}}, {{"", "N", ixPrimary}});
    TTable& t = open("Auto");
    for (const char* name : {"a", "b", "c"}) {
        t.Append();
        t.FieldByName("Name")->SetAsString(name);
        t.Post();
    }
    EXPECT_EQ(column(t, "N"), QStringList({"1", "2", "3"}));
    t.Last();
    t.Delete();
    t.Append();
    t.FieldByName("Name")->SetAsString("d");
    t.Post();
    // Number 3 was deleted as the highest one, so counting on from the largest number still stored
    // would hand it out again. The counter has to remember it.
    EXPECT_EQ(t.FieldByName("N")->AsInteger(), 4);
}

TEST_P(Editing, CalculatedFieldsFollowTheRecordAndEdits)
{
    TTable t;
    t.SetDatabaseName("Work");
    t.SetTableName("Req");
    t.CreateFieldsFromDefs();
    // Fields have to be made before opening. The four stored ones are created first, because
    // adding only the calculated field would leave the table without Qty to compute from.
    t.CreateField("Double", ftInteger, 0, fkCalculated);
    int runs = 0;
    t.OnCalcFields = [&](TDataSet& ds) {
        ++runs;
        // The calculating state is what lets the handler write to Double. The same assignment is
        // refused further down, where the table is browsing.
        EXPECT_EQ(ds.State(), dsCalcFields);
        ds.FieldByName("Double")->SetAsInteger(ds.FieldByName("Qty")->AsInteger() * 2);
    };
    t.Open();
    EXPECT_EQ(t.FieldByName("Double")->AsInteger(), 20);
    t.Next();
    EXPECT_EQ(t.FieldByName("Double")->AsInteger(), 40);
    t.Edit();
    t.FieldByName("Qty")->SetAsInteger(5);
    // Assigning Qty runs the handler at once, before any Post: 5 * 2 = 10.
    EXPECT_EQ(t.FieldByName("Double")->AsInteger(), 10);
    t.SetAutoCalcFields(false);
    const int before = runs;
    t.FieldByName("Qty")->SetAsInteger(6);
    EXPECT_EQ(runs, before);
    t.Cancel();
    // Cancel brings Qty back to 20 and Double to 40, even with automatic calculation off. That
    // switch only stops the run on each assignment.
    EXPECT_EQ(t.FieldByName("Double")->AsInteger(), 40);
    EXPECT_THROW(t.FieldByName("Double")->SetAsInteger(1), EDatabaseError);
    t.Close();
    EXPECT_EQ(t.FieldCount(), 5);   // made fields stay after closing
}

TEST_P(Editing, TransactionsRollBackAcrossTables)
{
    createTable("Log", {{"ID", ftInteger}, {"Text", ftString, 20}});
    TTable& req = open("Req");
    TTable& log = open("Log");
    {
        // The guard works on the database object behind "Work", which both tables use, so one
        // rollback covers them together.
        kest::db::TransactionGuard tx(*db_);
        req.Edit();
        req.FieldByName("Qty")->SetAsInteger(77);
        req.Post();
        log.Append();
        log.FieldByName("ID")->SetAsInteger(1);
        log.Post();
        // Leaving without commit: both writes go.
    }
    // The table objects may still show the values they wrote, so they are read again before the
    // stored data is checked.
    req.Refresh();
    log.Refresh();
    EXPECT_EQ(req.FieldByName("Qty")->AsInteger(), 10);
    EXPECT_EQ(log.RecordCount(), 0);
    db_->StartTransaction();
    req.Edit();
    req.FieldByName("Qty")->SetAsInteger(78);
    req.Post();
    db_->Commit();
    req.Refresh();
    EXPECT_EQ(req.FieldByName("Qty")->AsInteger(), 78);
}

TEST_P(Editing, ReadOnlyAndExclusiveTables)
{
    TTable ro;
    ro.SetDatabaseName("Work");
    ro.SetTableName("Req");
    ro.SetReadOnly(true);
    ro.Open();
    EXPECT_THROW(ro.Edit(), EDatabaseError);
    TTable ex;
    ex.SetDatabaseName("Work");
    ex.SetTableName("Req");
    ex.SetExclusive(true);
    // A read-only table cannot edit but is still a user of the table, so it blocks exclusive use
    // until it is closed.
    expectEngineError(errc::TableBusy, [&] { ex.Open(); });
    ro.Close();
    ex.Open();
    expectEngineError(errc::TableBusy, [&] { open("Req"); });
}

} // namespace
