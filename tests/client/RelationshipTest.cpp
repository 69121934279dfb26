// Relationship pairs of the data module on both drivers: both rows and their
// change rows written together, the one-parent and no-loop rules checked in
// the transaction that writes, and nothing left behind by a failure.

#include "ClientServer.h"

#include "client/app/ClientSeams.h"

namespace kest::test {
namespace {

// Each case acts through the client's WorkData and then reads the tables back with SQL, so the
// checks see stored rows and not the state of a table component. The fixture starts with four
// requests and no relationships, and a case builds the pairs it needs.
class Relationships : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one must ask before
        // it touches a database that may not be there.
        if (IsSkipped()) {
            return;
        }
        for (int id : {10, 20, 30, 40}) {
            addRow(tblLog, {{fld_ID, id}, {fld_Title, QStringLiteral("Request %1").arg(id)}});
        }
        // The user ID ends up in the change rows, which is why changes() reads "10,ANN".
        programState().LoginInfo.UserID = QStringLiteral("ANN");
        kest::changeClientSeams().BroadcastRecordsChanged = [this] { ++broadcasts_; };
    }
    // Sorted by all three columns, so the result does not depend on the order of writing. With 20
    // as the parent of 10 the two rows read "10,1,20" and "20,2,10".
    QStringList pairs()
    {
        return rows(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1, %2, %3").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel));
    }
    // Ordered by change ID, that is in the order of writing, so a case can also check which side
    // was recorded first.
    QStringList changes()
    {
        return rows(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4").arg(fld_ID, fld_UPDATED_BY, tblLogChg, fld_Change_Id));
    }
    int broadcasts_ = 0;
};

TEST_P(Relationships, AddAndDeleteWriteBothRowsWithTheirHistory)
{
    EXPECT_TRUE(clientState().WorkData->AddRelationship("10", "20", 1));
    EXPECT_EQ(pairs(), QStringList({"10,1,20", "20,2,10"}));
    EXPECT_EQ(changes(), QStringList({"10,ANN", "20,ANN"}));
    EXPECT_EQ(broadcasts_, 1);
    // The history is read for 20, the side named second in the call, to show that the mirror row
    // carries its own change text.
    const QStringList history = rows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 20").arg(fld_Change_Info, tblLogChg, fld_ID));
    ASSERT_EQ(history.size(), 1);
    EXPECT_TRUE(history.first().contains("[LogRel.Edits]")) << history.first().toStdString();

    // The same pair again writes nothing more.
    EXPECT_TRUE(clientState().WorkData->AddRelationship("10", "20", 1));
    EXPECT_EQ(pairs().size(), 2);
    EXPECT_EQ(changes().size(), 2);

    // A peer pair, and a kind that is no relation becomes one too.
    EXPECT_TRUE(clientState().WorkData->AddRelationship("30", "40", 7));
    // Kind 7 was stored as 0 on both sides; a peer pair reads the same from either end.
    EXPECT_EQ(pairs(), QStringList({"10,1,20", "20,2,10", "30,0,40", "40,0,30"}));

    {
        ScriptedBoxes boxes;
        // The answers are used up in order: No for the first deletion, Yes for the second.
        boxes.answer(IdNo).answer(IdYes);
        // The pair was added from 10 with kind 1 and is deleted from 20 with kind 2, so either end
        // must find both rows.
        EXPECT_FALSE(clientState().WorkData->DeleteRelationship("20", "10", 2));
        EXPECT_EQ(pairs().size(), 4);
        EXPECT_TRUE(clientState().WorkData->DeleteRelationship("20", "10", 2));
        EXPECT_EQ(boxes.shown().at(1).text, "Delete parent / child relationship?");
    }
    EXPECT_EQ(pairs(), QStringList({"30,0,40", "40,0,30"}));
    // The last two entries follow the call's arguments, 20 before 10. The deletion answered with
    // No added no entry.
    EXPECT_EQ(changes(), QStringList({"10,ANN", "20,ANN", "30,ANN", "40,ANN", "20,ANN", "10,ANN"}));
}

TEST_P(Relationships, RefusalsShowWhyAndWriteNothing)
{
    // 20 is 10's parent, 30 is 20's parent: 30 -> 20 -> 10.
    ASSERT_TRUE(clientState().WorkData->AddRelationship("10", "20", 1));
    ASSERT_TRUE(clientState().WorkData->AddRelationship("20", "30", 1));
    // Kind is seen from id: 1 makes other its parent, 2 its child. So 30, 10, 1 and 10, 30, 2 ask
    // for links that close the same loop, as 30 already stands above 10 by way of 20. "1O" ends in
    // a letter, and " 10" has a space in front to show that the comparison with itself is not one
    // of raw text.
    struct Case {
        const char* name;
        QString id, other;
        int kind;
        QString caption, text;
    } cases[] = {
        {"a second parent", "10", "40", 1, "Cannot Relate", "Cannot relate items.\rWork Request 10 already has a parent."},
        {"a child that has a parent", "40", "10", 2, "Cannot Relate",
         "Cannot relate items.\rWork Request 10 already has a parent."},
        {"a parent from below closes a loop", "30", "10", 1, "Cannot Relate",
         "Cannot relate items.\rWork Request 10 is already a child in this tree.\r\rLinkage: 30->20->10"},
        {"a child from above closes a loop", "10", "30", 2, "Cannot Relate",
         "Cannot relate items.\rWork Request 10 is already a child in this tree.\r\rLinkage: 30->20->10"},
        {"an ID that is not a number", "10", "1O", 0, "Cannot Relate",
         "Cannot relate items.\r\"1O\" is not a valid work request ID."},
        {"a request that does not exist", "10", "99", 0, "Not Found", "Cannot relate items.\rRecord does not exist: 99."},
        {"itself", "10", " 10", 0, "Cannot Relate", "Cannot relate an item to itself."},
    };
    // Taken once for all cases: a refusal writes nothing, so each case starts from the same rows.
    const QStringList pairsBefore = pairs();
    const QStringList changesBefore = changes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedBoxes boxes;
        EXPECT_FALSE(clientState().WorkData->AddRelationship(c.id, c.other, c.kind));
        // An assertion and not an expectation, because first() below needs a box in the list.
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, c.caption);
        EXPECT_EQ(boxes.shown().first().text, c.text);
        EXPECT_EQ(pairs(), pairsBefore);
        EXPECT_EQ(changes(), changesBefore);
    }
}

TEST_P(Relationships, AParentChainThatLoopsIsReported)
{
    // Rows written by hand: 10 -> 20 -> 10.
    addRow(tblLogRel, {{fld_ID, 10}, {fld_Relation, 1}, {fld_OTHER_ID, 20}});
    addRow(tblLogRel, {{fld_ID, 20}, {fld_Relation, 1}, {fld_OTHER_ID, 10}});
    QString error;
    try {
        (void)clientState().WorkData->FindRootItem(10, nullptr, error);
        FAIL() << "a loop was walked";
    } catch (const ELogicError& e) {
        EXPECT_EQ(e.Message, "Links are corrupted.\rDelete the parent relationship for 10");
    }
    // Two parents are reported in another way than a loop: the result is -1 and the text is in
    // error, with no exception. The walk stops at 30 itself and so does not get to the loop
    // between 10 and 20.
    addRow(tblLogRel, {{fld_ID, 30}, {fld_Relation, 1}, {fld_OTHER_ID, 10}});
    addRow(tblLogRel, {{fld_ID, 30}, {fld_Relation, 1}, {fld_OTHER_ID, 40}});
    QStringList path;
    EXPECT_EQ(clientState().WorkData->FindRootItem(30, &path, error), -1);
    EXPECT_EQ(error, "Item 30 has more than one parent.");
}

TEST_P(Relationships, AFailureInsideLeavesNothing)
{
    // The second row's post fails after the first row and its change row
    // were written.
    clientState().WorkData->TabRelated.BeforePost = [](TDataSet& ds) {
        // The row of 10 passes, so the failure comes when half of the pair is written.
        if (ds.FieldByName(fld_ID)->AsInteger() == 20) {
            throw ELogicError(QStringLiteral("disk full"));
        }
    };
    EXPECT_THROW((void)clientState().WorkData->AddRelationship("10", "20", 1), ELogicError);
    EXPECT_TRUE(pairs().isEmpty());
    EXPECT_TRUE(changes().isEmpty());
    EXPECT_EQ(broadcasts_, 0);

    // And the same for a deletion whose second row fails.
    clientState().WorkData->TabRelated.BeforePost = nullptr;
    ASSERT_TRUE(clientState().WorkData->AddRelationship("10", "20", 1));
    const QStringList changesBefore = changes();
    clientState().WorkData->TabRelated.AfterDelete = [](TDataSet& ds) {
        // After a delete the table no longer stands on the deleted row, so the hook goes by Tag
        // and not by a field value.
        if (ds.Tag() == 20) {
            throw ELogicError(QStringLiteral("disk full"));
        }
    };
    ScriptedBoxes boxes;
    boxes.answer(IdYes);
    EXPECT_THROW((void)clientState().WorkData->DeleteRelationship("10", "20", 1), ELogicError);
    // The row of 10 was already deleted when the hook threw, so its presence here shows the
    // rollback.
    EXPECT_EQ(pairs(), QStringList({"10,1,20", "20,2,10"}));
    EXPECT_EQ(changes(), changesBefore);
}

// The TEST_P bodies above need this instantiation to run.
KEST_ON_EVERY_DRIVER(Relationships);

} // namespace
} // namespace kest::test
