// Deleting a work request on both drivers: the two questions, the rows that
// go with the request, its single "Deleted" history row, and that a No, a
// missing right, another program's lock or a failure half-way deletes
// nothing at all.

#include "ClientServer.h"

#include "client/detail/RequestDelete.h"
#include "data/views/FilterTable.h"
#include "platform/db/DBErrors.h"
#include "platform/sys/Exceptions.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestSeams.h"
#include "tests/support/Patience.h"

#include <iostream>

namespace kest::test {
namespace {

// The texts come from static functions, so this test needs neither a database nor the fixture. The
// counts are given as notes, relationships, attachments. A count of zero drops its line, so {2, 0,
// 1} names notes and attachments; with three zeros the "You will be deleting" heading goes too,
// and one line break is left after the common head.
TEST(DeleteQuestions, TextsWithAndWithoutRowsOnTheRequest)
{
    const QString head = "Are you sure you want to delete:\r\r7  Pump      \r\rThis operation can NOT be undone!\r";
    const struct {
        const char* name;
        TDeleteCounts counts;
        QString expected;
    } cases[] = {
        {"nothing on it", {0, 0, 0}, head + "\r"},
        {"two notes, one attachment", {2, 0, 1},
         head + "\rYou will be deleting:\r      2  Note(s)\r      1  Attachment(s)\r\r"},
        {"all three", {1, 3, 2},
         head + "\rYou will be deleting:\r      1  Note(s)\r      3  Relationship(s)\r      2  Attachment(s)\r\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TRequestDelete::FirstQuestion("7  Pump", c.counts), c.expected) << c.name;
    }
    EXPECT_EQ(TRequestDelete::SecondQuestion("7  Pump"),
              "7  Pump      \r\rAre you sure you want to delete this work request?");
}

// Another program: edits request args[1] on the tables at args[0] and holds
// the edit until its standard input closes.
KEST_TEST_CHILD(holdRequestEdit)
{
    // The child is a process of its own and shares no state with the test, so it sets up column
    // names, database name and connection itself.
    kest::tools::useColumnNames();
    LogDatabaseName = QStringLiteral("KestData");
    openClientDatabase(args.at(0));
    {
        // The table has its own block so that it is destroyed before the database object is reset
        // below.
        TTable log;
        log.SetDatabaseName(LogDatabaseName);
        log.SetTableName(tblLog);
        log.Open();
        // Without the request the child ends before it prints "editing", so the waiting test does
        // not take it for a lock holder.
        if (!log.FindKey({args.at(1).toInt()})) {
            return 2;
        }
        log.Edit();
        // Printed after Edit() has returned, so the line tells the test that the edit is held.
        // std::endl flushes it; text left in the buffer would keep the test waiting.
        std::cout << "editing" << std::endl;
        std::string line;
        // Blocks until the test closes the child's input. The edit is then cancelled, so the child
        // itself changes no row.
        std::getline(std::cin, line);
        log.Cancel();
    }
    clientState().MainDatabase.reset();
    return 0;
}

// One request with rows in all four satellite tables, and two neighbours whose rows must survive.
// The cases run TRequestDelete on log_, which plays the window's table, and compare the five
// tables with the snapshot taken at the end of SetUp.
class RequestDeleting : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        if (IsSkipped()) {
            return;
        }
        programState().LoginInfo.UserID = "ANN";
        // This group may delete; the table of refusals below shows that Admin may not.
        programState().Permissions.SetGroup("System");
        // Request 7 is a child of 3 and a peer of 8, with two notes, one
        // attachment and two history rows; 3 and 8 have their own history.
        for (int id : {3, 7, 8}) {
            addRow(tblLog, {{fld_ID, id}, {fld_Title, id == 7 ? QString("Pump") : QString("Other %1").arg(id)}});
        }
        pair(7, 1, 3);
        pair(7, 0, 8);
        for (int note : {1, 2}) {
            addRow(tblLogCmt, {{fld_ID, 7}, {fld_COMMENT_ID, note}, {fld_Comments, "note"}});
        }
        // A note on a neighbour shows that the deletion is limited to the request's own ID.
        addRow(tblLogCmt, {{fld_ID, 8}, {fld_COMMENT_ID, 1}, {fld_Comments, "kept"}});
        addRow(tblLogAtt, {{fldLogAtt_ID, 7}, {fld_Attach_ID, 1}, {fld_Name, "a.txt"}});
        int change = 0;
        // Request 7 gets changes 1 and 2, request 3 gets 3 and request 8 gets 4. The neighbours so
        // start with one history row each, which the count of 2 after the deletion builds on.
        for (int id : {7, 7, 3, 8}) {
            addRow(tblLogChg, {{fld_ID, id}, {fld_Change_Id, ++change}, {fld_Change_Info, "edit"}});
        }
        log_.SetDatabaseName(LogDatabaseName);
        log_.SetTableName(tblLog);
        log_.Open();
        // TRequestDelete is given the table and no ID, so the record the table stands on decides
        // what is deleted.
        ASSERT_TRUE(log_.FindKey({7}));
        // Last in the set-up, so that it holds all the rows added above.
        before_ = snapshot();
    }
    void TearDown() override
    {
        // Closed while the base fixture is still set up, as the table works on its database.
        log_.Close();
        ClientServer::TearDown();
    }
    // Writes the row of id and its mirror, with the kind for the other side taken from MirrorKind.
    // pair(7, 0, 8) makes peers, pair(7, 1, 3) makes 3 the parent of 7.
    void pair(int id, int kind, int other)
    {
        addRow(tblLogRel, {{fld_ID, id}, {fld_Relation, kind}, {fld_OTHER_ID, other}});
        addRow(tblLogRel, {{fld_ID, other}, {fld_Relation, TRequestDelete::MirrorKind(kind)}, {fld_OTHER_ID, id}});
    }
    // Every row of the five tables, in key order.
    QStringList snapshot()
    {
        // One string for each table, in the order of the queries below. An empty table gives an
        // empty string, so the positions stay fixed and entry 0 is the list of request IDs.
        QStringList all;
        for (const QString& sql :
             {QString("SELECT %1 FROM %2 ORDER BY 1").arg(fld_ID, tblLog),
              QString("SELECT %1, %2, %3 FROM %4 ORDER BY 1, 2, 3").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel),
              QString("SELECT %1, %2 FROM %3 ORDER BY 1, 2").arg(fld_ID, fld_COMMENT_ID, tblLogCmt),
              QString("SELECT %1, %2 FROM %3 ORDER BY 1, 2").arg(fldLogAtt_ID, fld_Attach_ID, tblLogAtt),
              QString("SELECT %1, %2 FROM %3 ORDER BY 1, 2").arg(fld_ID, fld_Change_Info, tblLogChg)}) {
            all.append(rows(sql).join(" | "));
        }
        return all;
    }

    FakeClock clock_;
    TFilterTable log_;
    QStringList before_;
};

TEST_P(RequestDeleting, DeletingAChildTakesEverythingOnItAndLeavesOneDeletedRow)
{
    ScriptedBoxes boxes;
    boxes.answer(IdYes).answer(IdYes);
    EXPECT_EQ(TRequestDelete(log_).Run(), TDeleteOutcome::Deleted);

    ASSERT_EQ(boxes.shown().size(), 2);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm Delete Work Request");
    // The counts are those of request 7's own side: two notes, two relationships (to 3 and 8,
    // without their mirror rows) and one attachment.
    EXPECT_EQ(boxes.shown()[0].text,
              TRequestDelete::FirstQuestion("7  Pump", TDeleteCounts{2, 2, 1}));
    EXPECT_EQ(boxes.shown()[1].caption, "Confirm Work Request Delete");

    EXPECT_EQ(rows(QString("SELECT %1 FROM %2 ORDER BY 1").arg(fld_ID, tblLog)), QStringList({"3", "8"}));
    EXPECT_EQ(rows(QString("SELECT %1, %2, %3 FROM %4").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel)),
              QStringList());
    EXPECT_EQ(rows(QString("SELECT %1, %2 FROM %3").arg(fld_ID, fld_COMMENT_ID, tblLogCmt)), QStringList({"8,1"}));
    EXPECT_EQ(rows(QString("SELECT %1 FROM %2").arg(fldLogAtt_ID, tblLogAtt)), QStringList());
    // The two "edit" rows of 7 are gone and one row, signed by the user, stands in their place.
    EXPECT_EQ(rows(QString("SELECT %1, %2 FROM %3 WHERE %4 = 7").arg(fld_Change_Info, fld_UPDATED_BY, tblLogChg, fld_ID)),
              QStringList({"Deleted,ANN"}));
    // The other requests' histories record the lost relationship.
    for (int other : {3, 8}) {
        // One row from the set-up and one written by the deletion.
        EXPECT_EQ(rows(QString("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(tblLogChg, fld_ID).arg(other)),
                  QStringList({"2"}))
            << other;
    }
    // The window's table no longer stands on the request.
    EXPECT_NE(log_.FieldByName(fld_ID)->AsInteger(), 7);
}

TEST_P(RequestDeleting, NoToEitherQuestionOrNoRightDeletesNothing)
{
    // The number of boxes shows how far the command got: a No to the first question must keep the
    // second from showing, and a user without the right is asked nothing.
    const struct {
        const char* name;
        const char* group;
        QList<int> answers;
        int boxes;
    } cases[] = {
        {"No to the first", "System", {IdNo}, 1},
        {"No to the second", "System", {IdYes, IdNo}, 2},
        {"Esc on the first", "System", {IdCancel}, 1},
        {"an Admin user", "Admin", {}, 0},
    };
    // The cases share one database without a reset; each must leave it as it was, which the
    // snapshot checks.
    for (const auto& c : cases) {
        programState().Permissions.SetGroup(c.group);
        ScriptedBoxes boxes;
        for (int a : c.answers) {
            boxes.answer(a);
        }
        EXPECT_EQ(TRequestDelete(log_).Run(), TDeleteOutcome::Declined) << c.name;
        EXPECT_EQ(boxes.shown().size(), c.boxes) << c.name;
        EXPECT_EQ(snapshot(), before_) << c.name;
    }
}

TEST_P(RequestDeleting, AFailureHalfWayDeletesNothing)
{
    // The first mirror row refuses to go: by then the history is replaced.
    clientState().WorkData->TabRelated.BeforeDelete = [](TDataSet&) { throw ELogicError("disk full"); };
    ScriptedBoxes boxes;
    boxes.answer(IdYes).answer(IdYes);
    EXPECT_THROW((void)TRequestDelete(log_).Run(), ELogicError);
    EXPECT_EQ(snapshot(), before_);
    // The table must be back in browse state on request 7, because the second half runs the
    // command again on the same object.
    EXPECT_EQ(log_.State(), dsBrowse);
    EXPECT_EQ(log_.FieldByName(fld_ID)->AsInteger(), 7);

    // Once the failure is gone, the same command deletes.
    clientState().WorkData->TabRelated.BeforeDelete = nullptr;
    // The first run used up both answers, so the same script needs two more.
    boxes.answer(IdYes).answer(IdYes);
    EXPECT_EQ(TRequestDelete(log_).Run(), TDeleteOutcome::Deleted);
    EXPECT_EQ(rows(QString("SELECT %1 FROM %2 WHERE %3 = 7").arg(fld_Change_Info, tblLogChg, fld_ID)),
              QStringList({"Deleted"}));
}

TEST_P(RequestDeleting, AnotherProgramsEditOfTheRequestDeletesNothing)
{
    // A real second process, so that the edit is held through another connection and not within
    // the client under test.
    QProcess other;
    startChild(other, QStringLiteral("holdRequestEdit"), {location_, QStringLiteral("7")});
    // Without this wait the deletion could run before the child holds its edit, and the case would
    // pass or fail by timing.
    ASSERT_TRUE(other.waitForReadyRead(kest::test::kPatientMs)) << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readLine().trimmed(), "editing");

    ScriptedBoxes boxes;
    // Both answers are Yes, so a question cannot be what stops the deletion.
    boxes.answer(IdYes).answer(IdYes);
    try {
        (void)TRequestDelete(log_).Run();
        ADD_FAILURE() << "the delete went through another program's edit";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.ErrorCode(), kest::db::errc::RecordLocked) << e.Message.toStdString();
    }
    // Compared while the child still holds its edit.
    EXPECT_EQ(snapshot(), before_);

    // Ends the child's getline, upon which it cancels and exits. Waiting for its end without this
    // would run into the time limit.
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(kest::test::kPatientMs));
}

TEST_P(RequestDeleting, ARequestAnotherUserDeletedIsLeftAlone)
{
    ScriptedBoxes boxes;
    boxes.answer(IdYes);
    // Runs while the second question is on the screen: the request existed when the user was first
    // asked and is gone when the deletion starts.
    boxes.onShow = [this](const MessageBoxRequest& box) {
        if (box.caption == "Confirm Work Request Delete") {
            TQuery q;
            q.SetDatabaseName(LogDatabaseName);
            // Plain SQL takes the request row alone, without the satellite rows, so any further
            // loss would be the work of the command under test.
            q.SetSQL(QString("DELETE FROM %1 WHERE %2 = 7").arg(tblLog, fld_ID));
            q.ExecSQL();
        }
    };
    boxes.answer(IdYes);
    // A request that is already gone is an outcome of its own and not an exception.
    EXPECT_EQ(TRequestDelete(log_).Run(), TDeleteOutcome::Gone);
    // Only the request row went (by the other user); its notes and history stay.
    QStringList expected = before_;
    // Entry 0 holds the request IDs and was "3 | 7 | 8" before.
    expected[0] = "3 | 8";
    EXPECT_EQ(snapshot(), expected);
}

KEST_ON_EVERY_DRIVER(RequestDeleting);

} // namespace
} // namespace kest::test
