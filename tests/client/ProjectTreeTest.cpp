// The project tree's lines over real relationship rows on both drivers:
// the whole tree of a deep leaf with its peers, which commands each line
// allows and which pair Delete removes, and the trees that cannot be drawn
// (two parents, loops in either direction). Also the Related page's rows.

#include "ClientServer.h"

#include "client/detail/ProjectTree.h"
#include "client/detail/RelatedList.h"
#include "client/dialogs/RelateForm.h"
#include "controls/edits/QuorEdit.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QPushButton>
#include <QRadioButton>
#include "platform/sys/Exceptions.h"

namespace kest::test {
namespace {

class ProjectTrees : public ClientServer {
protected:
    void SetUp() override
    {
        ClientServer::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to look for it
        // before it writes any rows.
        if (IsSkipped()) {
            return;
        }
        // Title and status are derived from the id, so 4 is R4 with status S4 and a wrong line in
        // a result names its request. The long id shows that lines are not cut or padded to a
        // fixed width.
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 30000000}) {
            addRow(tblLog,
                   {{fld_ID, id},
                    {fld_Title, QStringLiteral("R%1").arg(id)},
                    {fld_STATUS, QStringLiteral("S%1").arg(id)}});
        }
    }
    // Both rows of a pair as the data module writes them: Kind 1 Other is
    // ID's parent, 0 peers.
    void relate(int id, int other, int kind)
    {
        addRow(tblLogRel, {{fld_ID, id}, {fld_Relation, kind}, {fld_OTHER_ID, other}});
        // The second row tells the link from the other side: 1 becomes 2, 2 becomes 1 and a peer
        // stays 0. So relate(2, 1, 1) stores 2,1,1 and 1,2,2, read as ID, kind, other.
        addRow(tblLogRel, {{fld_ID, other}, {fld_Relation, kind == 1 ? 2 : kind == 2 ? 1 : 0}, {fld_OTHER_ID, id}});
    }
    // Writes a single row without its counterpart. The arguments follow ID, kind, other, while
    // relate takes the kind last.
    void row(int id, int kind, int other)
    {
        addRow(tblLogRel, {{fld_ID, id}, {fld_Relation, kind}, {fld_OTHER_ID, other}});
    }
    static QStringList levelsOf(const TProjectTree& tree)
    {
        QStringList out;
        // Level takes line numbers, so the loop runs from 1 up to and including the size.
        for (int i = 1; i <= tree.Lines().size(); ++i) {
            out.append(QString::number(tree.Level(i)));
        }
        return out;
    }
};

TEST_P(ProjectTrees, ALeafThreeLevelsDownShowsTheWholeTreeAndItsPeers)
{
    // 1 -> {2 -> 4 -> 5, 3 -> 30000000}; 5 and 6 are peers.
    relate(2, 1, 1);
    relate(3, 1, 1);
    relate(4, 2, 1);
    relate(5, 4, 1);
    relate(30000000, 3, 1);
    relate(5, 6, 0);

    TProjectTree tree;
    tree.Rebuild(5);
    // A branch is finished before the next one starts: 2, 4 and 5 come before 3. The indent is one
    // space for each level, so 5 on level 4 has four.
    EXPECT_EQ(tree.Lines(),
              QStringList({"Tree", " 1   R1", "  2   R2", "   4   R4", "    5   R5", "  3   R3",
                           "   30000000   R30000000", "Peers of Work Request 5", " 6   R6"}));
    EXPECT_EQ(levelsOf(tree), QStringList({"0", "1", "2", "3", "4", "2", "3", "0", "1"}));
    EXPECT_EQ(tree.Statuses(), QStringList({"", "S1", "S2", "S4", "S5", "S3", "S30000000", "", "S6"}));
    EXPECT_EQ(tree.SelectedIndex(), 5);
    EXPECT_EQ(tree.PeersIndex(), 8);
    EXPECT_EQ(tree.TopID(), 1);

    // From the top, with the list of every descendant (nearest last).
    QList<int> ids;
    QStringList lines;
    tree.BuildTree(1, &lines, QStringLiteral(" "), true, &ids);
    // The ids come in the reverse of the drawing order 1, 2, 4, 5, 3, 30000000, so a child stands
    // before its parent.
    EXPECT_EQ(ids, QList<int>({30000000, 3, 5, 4, 2, 1}));
    EXPECT_EQ(lines.at(1), " 1 R1");

    // Commands per line, with and without the Edit Records right; Delete
    // removes the selected line's own parent pair, or its peer pair.
    tree.Rebuild(5);
    struct Case {
        int line;
        bool open, add, del, readOnlyOpen;
        QString id, other;
        int kind; // -1: no pair
    } cases[] = {
        {1, false, false, false, false, "", "", -1}, // "Tree"
        {2, true, true, false, true, "", "", -1},    // the top node
        {3, true, true, true, true, "2", "1", 1},        {5, true, true, true, true, "5", "4", 1},
        {7, true, true, true, true, "30000000", "3", 1}, {8, false, false, false, false, "", "", -1}, // "Peers of"
        {9, true, true, true, true, "5", "6", 0},
    };
    for (const Case& c : cases) {
        const auto full = tree.UpdateButtons(c.line, TQuorPermission::EditRecords);
        EXPECT_EQ(full.Open, c.open) << c.line;
        EXPECT_EQ(full.Add, c.add) << c.line;
        EXPECT_EQ(full.Delete, c.del) << c.line;
        // With no rights at all a request can still be opened, but nothing can be added or
        // deleted.
        const auto none = tree.UpdateButtons(c.line, 0);
        EXPECT_EQ(none.Open, c.readOnlyOpen) << c.line;
        EXPECT_FALSE(none.Add || none.Delete) << c.line;
        QString id, other;
        int kind = -1;
        EXPECT_EQ(tree.DeleteTarget(c.line, id, other, kind), c.kind >= 0) << c.line;
        // The out values are compared only where a pair is expected; what they hold after a false
        // answer is left open.
        if (c.kind >= 0) {
            EXPECT_EQ(QStringList({id, other, QString::number(kind)}),
                      QStringList({c.id, c.other, QString::number(c.kind)}))
                << c.line;
        }
    }
}

TEST_P(ProjectTrees, TreesWithoutRelationsOrWithTwoParents)
{
    TProjectTree tree;
    tree.Rebuild(7);
    EXPECT_EQ(tree.Lines(), QStringList({"Tree", " 7   R7", "Peers of Work Request 7", " None"}));
    EXPECT_FALSE(tree.UpdateButtons(4, TQuorPermission::EditRecords).Open);

    // A new request (0) can be shown but not related.
    tree.Rebuild(0);
    EXPECT_EQ(tree.Lines().last(), " None");
    // PeersIndex counts from 1 and the list from 0, hence the minus one.
    EXPECT_EQ(tree.Lines().at(tree.PeersIndex() - 1), "Peers of New Work Request");

    // Two parents on the way up: no tree part at all.
    row(8, 1, 1);
    row(8, 1, 2);
    tree.Rebuild(8);
    EXPECT_EQ(tree.Lines(), QStringList({"Tree", "Peers of Work Request 8", " None"}));
}

TEST_P(ProjectTrees, LoopsStopWithLinksAreCorrupted)
{
    struct Case {
        const char* name;
        // Each inner list is ID, kind, other. In the first case 1 and 2 are each other's parent,
        // so the way up from 1 returns to 1. In the second the way down runs from 3 to 4 to 5 and
        // back to 4, and 4 is the request named.
        QList<QList<int>> rows;
        int start;
        QString text;
    } cases[] = {
        {"a parent loop", {{1, 1, 2}, {2, 1, 1}}, 1, "Links are corrupted.\rDelete the parent relationship for 1"},
        {"a child cycle",
         {{3, 2, 4}, {4, 2, 5}, {5, 2, 4}},
         3,
         "Links are corrupted.\rDelete the parent relationship for 4"},
    };
    for (const Case& c : cases) {
        {
            // The cases share one table, so the loop of the case before must go or it would mix
            // with this one.
            TQuery clear;
            clear.SetDatabaseName(LogDatabaseName);
            clear.SetSQL(QStringLiteral("DELETE FROM %1").arg(tblLogRel));
            clear.ExecSQL();
        }
        for (const QList<int>& r : c.rows) {
            row(r.at(0), r.at(1), r.at(2));
        }
        TProjectTree tree;
        try {
            tree.Rebuild(c.start);
            // Reached only if Rebuild returns, which is a failure for a looped tree.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const ELogicError& e) {
            EXPECT_EQ(e.Message, c.text) << c.name;
        }
    }
}

TEST_P(ProjectTrees, RelatedRowsKeepRelationsToDeletedRequests)
{
    // 2 has the parent 1 and the children 3 and 4; 4 is then deleted.
    relate(2, 1, 1);
    relate(3, 2, 1);
    relate(4, 2, 1);
    auto texts = [](const QList<TRelatedRow>& rows) {
        QStringList out;
        for (const TRelatedRow& r : rows) {
            out.append(QStringList({r.ID, r.Title, r.Relation}).join(QLatin1Char('|')));
        }
        return out;
    };
    EXPECT_EQ(texts(LoadRelatedRows(2)), QStringList({"1|R1|Parent", "3|R3|Child", "4|R4|Child"}));
    {
        TQuery del;
        del.SetDatabaseName(LogDatabaseName);
        // Only the request goes; its relationship rows stay, and so 2 still lists a third row, now
        // with empty texts.
        del.SetSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = 4").arg(tblLog, fld_ID));
        del.ExecSQL();
    }
    EXPECT_EQ(texts(LoadRelatedRows(2)), QStringList({"1|R1|Parent", "3|R3|Child", "||"}));
    // A request without relations gives an empty list, not a placeholder row as in the tree.
    EXPECT_TRUE(LoadRelatedRows(7).isEmpty());

    struct Code {
        QString text;
        int code;
    } codes[] = {{"Peer", 0}, {"Parent", 1}, {"Child", 2}, {"Dependant", -1}, {"", -1}};
    // The kind codes are those stored in the rows; an unknown or empty text gives -1.
    for (const Code& c : codes) {
        EXPECT_EQ(RelationCode(c.text), c.code) << c.text.toStdString();
    }
}

TEST_P(ProjectTrees, TheRelateDialogAddsWhatWasChosen)
{
    relate(2, 1, 1); // 2 has a parent: Parent is not offered
    struct Case {
        const char* name;
        int id;
        QString typed;
        int choice; // 0 peer, 1 parent, 2 child; -1 Cancel
        bool parentOffered;
        bool added;
        QString box; // the refusal shown, if any
        QStringList newRows;
    } cases[] = {
        {"cancel", 3, "4", -1, true, false, "", {}},
        {"a new request", 3, "New Work Request", 0, true, false, "", {}},
        {"itself", 3, " 3", 0, true, false, "Cannot relate an item to itself.", {}},
        {"a missing request", 3, "99", 0, true, false, "Cannot relate items.\rRecord does not exist: 99.", {}},
        {"a peer", 3, "4", 0, true, true, "", {"3,0,4", "4,0,3"}},
        {"a parent", 5, "3", 1, true, true, "", {"5,1,3", "3,2,5"}},
        {"a child of a request with a parent", 2, "6", 2, false, true, "", {"2,2,6", "6,1,2"}},
    };
    for (const Case& c : cases) {
        // Rows added by earlier cases stay in the table, so each case is judged by the difference
        // between before and after.
        const QStringList before =
            rows(QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel));
        ScriptedDialogs dialogs;
        // The script is queued first because the dialog runs inside AddRelationDialog.
        dialogs.then([&](QDialog& d) {
            auto& form = static_cast<TRelateForm&>(d);
            EXPECT_EQ(form.TitleEdit->text(), QStringLiteral("%1 R%1").arg(c.id)) << c.name;
            EXPECT_EQ(form.PeerButton->text(), QStringLiteral("Peer of %1").arg(c.id)) << c.name;
            EXPECT_TRUE(form.PeerButton->isChecked()) << c.name;
            EXPECT_EQ(form.ParentButton->isEnabled(), c.parentOffered) << c.name;
            EXPECT_FALSE(form.OKButton->isEnabled()) << c.name;
            form.ID->setText(c.typed);
            // Any typed text enables OK, even 99 or the request's own number; those are refused
            // only after the dialog is accepted.
            EXPECT_TRUE(form.OKButton->isEnabled()) << c.name;
            (c.choice == 1 ? form.ParentButton : c.choice == 2 ? form.ChildButton : form.PeerButton)->setChecked(true);
            return c.choice < 0 ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        ScriptedBoxes boxes;
        EXPECT_EQ(clientState().WorkData->AddRelationDialog(QString::number(c.id), QStringLiteral("R%1").arg(c.id)),
                  c.added)
            << c.name;
        EXPECT_EQ(boxes.shown().isEmpty() ? QString() : boxes.shown().first().text, c.box) << c.name;
        QStringList after =
            rows(QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel));
        for (const QString& r : before) {
            // Removes one match at a time, so a second copy of an existing row would remain and
            // fail the comparison.
            after.removeOne(r);
        }
        QStringList expected = c.newRows;
        // The query has no ORDER BY, so both lists are sorted before they are compared.
        std::sort(after.begin(), after.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << c.name;
    }
}

// TEST_P cases run only when their suite is instantiated with parameters.
KEST_ON_EVERY_DRIVER(ProjectTrees);

} // namespace
} // namespace kest::test
