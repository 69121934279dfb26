/*
 * Drives TKestCallBack through the notices it hands to a handler: progress, given directly or
 * through kest::reportProgress, and changes to a watched table. A handler answers by setting
 * Cancel, which makes that notice return cbrAbort. Registration decides whether notices arrive at
 * all, and type and table are set before it. The table tests build on a scratch database with four
 * records and wait with the event loop running, since reports of changes come later than the
 * write. The last test follows a cancel into a table rebuild.
 */
#include "tests/support/ScratchDatabase.h"
#include "platform/db/Field.h"

#include "data/services/KestCallBack.h"
#include "data/tables/TableRebuilder.h"
#include "tests/support/Patience.h"

#include <QTest>

namespace {

using kest::test::column;

// A percentage from 0 up is taken as it is, even when the message holds a number; -1 means that
// the number after the colon counts, and text that is no number gives 0.
TEST(KestCallBack, ProgressFromPercentageOrMessage)
{
    struct Case {
        int percent;
        const char* message;
        int expected;
    } cases[] = {
        {30, "ignored: 80", 30},
        {-1, "Records copied: 45", 45},
        {0, "Records copied:45 of 100", 0},
        {0, "no colon here", 0},
        {-1, "Copying: not a number", 0},
    };
    // One object serves all cases, so the 45 of the second case must be replaced by 0 in the third
    // and not linger.
    TKestCallBack cb;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(cb.ProgressNotice(c.percent, c.message), TKestCallBack::cbrContinue);
        EXPECT_EQ(cb.progress(), c.expected);
    }
}

TEST(KestCallBack, CancelAbortsOnceAndOnlyWithAHandler)
{
    TKestCallBack cb;
    cb.Cancel = true;
    EXPECT_EQ(cb.ProgressNotice(10, ""), TKestCallBack::cbrContinue);   // no handler: cleared
    int calls = 0;
    // Only the first call asks to cancel. The second notice has to return cbrContinue, which shows
    // that the abort used up the flag and does not stop later work.
    cb.OnCallBack = [&calls](TKestCallBack& sender) {
        if (++calls == 1) {
            sender.Cancel = true;
        }
    };
    EXPECT_EQ(cb.ProgressNotice(20, ""), TKestCallBack::cbrAbort);
    EXPECT_EQ(cb.ProgressNotice(30, ""), TKestCallBack::cbrContinue);
    EXPECT_FALSE(cb.Cancel);
}

TEST(KestCallBack, RegistrationOfProgressNotices)
{
    TKestCallBack cb;
    int calls = 0;
    cb.OnCallBack = [&calls](TKestCallBack&) { ++calls; };
    // Never registered: removing is a no-op that succeeds.
    EXPECT_TRUE(cb.RemoveCallback());
    // Sent before registration, so the handler must not run although it is already set.
    kest::reportProgress(5, "");
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(cb.RegisterCallback());
    kest::reportProgress(5, "");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cb.progress(), 5);
    EXPECT_TRUE(cb.RemoveCallback());
    EXPECT_FALSE(cb.Registered());
    kest::reportProgress(6, "");
    EXPECT_EQ(calls, 1);
}

// Gives each table test a fresh Req with a unique primary key on ID and the titles a to d, which
// the rebuild test compares at its end.
class TableCallBack : public kest::test::ScratchDatabase {
protected:
    TableCallBack()
    {
        createTable("Req", {{"ID", ftInteger}, {"Title", ftString, 20}}, {{"", "ID", ixPrimary | ixUnique}});
        fill("Req", {{1, "a"}, {2, "b"}, {3, "c"}, {4, "d"}});
    }
};

TEST_F(TableCallBack, OtherProgramsChangesAreReported)
{
    TTable& watched = table("Req");
    watched.Open();
    TKestCallBack cb;
    cb.SetCallBackType(CallTableChanged);
    cb.SetTable(&watched);
    int calls = 0;
    cb.OnCallBack = [&calls](TKestCallBack&) { ++calls; };
    ASSERT_TRUE(cb.RegisterCallback());

    // This program's own writes are no news to it.
    watched.Edit();
    watched.FieldByName("Title")->SetAsString("own");
    watched.Post();
    // A wrong report would come with a delay. Waiting two intervals gives it time to arrive before
    // the count is checked.
    QTest::qWait(2 * TKestCallBack::TableChangedInterval);
    EXPECT_EQ(calls, 0);

    // A second database object under another name, but over the same folder, plays the other user.
    TDatabase other;
    other.SetDatabaseName("OtherUser");
    other.SetDirectory(folder_.path());
    other.Open();
    TTable t;
    t.SetDatabaseName("OtherUser");
    t.SetTableName("Req");
    t.Open();
    t.Last();
    t.Edit();
    t.FieldByName("Title")->SetAsString("theirs");
    t.Post();
    // Returns as soon as a report arrives, so the long limit costs time only when the test fails.
    EXPECT_TRUE(QTest::qWaitFor([&calls] { return calls > 0; }, kest::test::kPatientMs));

    EXPECT_TRUE(cb.RemoveCallback());
    // The number of reports for one change is not fixed, so the test compares with the count at
    // removal and not with 1.
    const int seen = calls;
    t.Edit();
    t.FieldByName("Title")->SetAsString("again");
    t.Post();
    QTest::qWait(2 * TKestCallBack::TableChangedInterval);
    EXPECT_EQ(calls, seen);
}

// The table is never opened here, so registration must fail with a single message box and not
// throw.
TEST_F(TableCallBack, ClosedTableCannotBeWatched)
{
    kest::test::ScriptedBoxes boxes;
    TKestCallBack cb;
    cb.SetCallBackType(CallTableChanged);
    cb.SetTable(&table("Req"));
    EXPECT_FALSE(cb.RegisterCallback());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Database Error");
}

TEST_F(TableCallBack, CancelledRebuildLeavesTheTableWhole)
{
    kest::test::ScriptedBoxes boxes;
    TKestCallBack cb;
    cb.OnCallBack = [](TKestCallBack& sender) { sender.Cancel = sender.progress() >= 50; };
    ASSERT_TRUE(cb.RegisterCallback());
    TTableRebuilder rebuilder;
    rebuilder.RebuildTable = &table("Req");
    // Adds a field behind Title in the new table. A completed rebuild thus has three fields, and
    // finding two after the cancel proves that the old table is still in place.
    rebuilder.AfterCreateField = [](TTable& dest, TFieldDef& def, int&) {
        if (def.Name() == "Title") {
            dest.FieldDefs().Add("Extra", ftInteger);
        }
    };
    EXPECT_FALSE(rebuilder.Rebuild());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Update Failed");
    TTable& t = table("Req");
    t.Open();
    EXPECT_EQ(t.FieldCount(), 2);
    EXPECT_EQ(column(t, "Title"), QStringList({"a", "b", "c", "d"}));
    t.Close();

    // The next operation runs to its end.
    cb.OnCallBack = nullptr;
    // The callback is still registered but has no handler, so a cancel left over from the first
    // run must not stop this one.
    EXPECT_TRUE(rebuilder.Rebuild());
    t.Open();
    EXPECT_EQ(t.FieldCount(), 3);
}

} // namespace
