// The detail window's Related and Attachments pages and the project-tree
// window, on a real server directory after an automatic log-in: the
// related rows and their commands, the tree following the request with
// Delete acting on the selected line, and attaching, listing, opening and
// deleting a file, also without the Edit Records right.

#include "DetailClient.h"

#include "client/detail/DetailTreeForm.h"
#include "client/detail/AttachmentFiles.h"
#include "client/detail/AttachmentStore.h"
#include "client/detail/ProbSatellites.h"
#include "client/dialogs/AttachDialog.h"
#include "client/dialogs/RelateForm.h"
#include "controls/bars/SpeedBtn.h"
#include "controls/edits/QuorEdit.h"
#include "controls/tabs/ExtPageControl.h"
#include "platform/db/Query.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSeams.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QApplication>

namespace {

using kest::test::DetailClient;
using kest::test::DocumentOpenRecorder;
using kest::test::ScriptedBoxes;
using kest::test::ScriptedDialogs;

// Drives the Related and Attachments pages and the project tree window through their buttons, keys
// and drops. A DetailClient logs in, openAll makes the requests editable, and a request is shown
// whose pages are then worked on. Results are read twice over where it matters: from the widgets,
// as in gridRows, and from the relationship table through relRows. Dialog and box answers are
// queued before a click, because the click does not return until they are closed.
QStringList relRows()
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    // Sorted by all three columns, so that whole lists can be compared. A row such as "2,1,1" says
    // that 2 has the parent 1.
    q.SetSQL(QStringLiteral("SELECT %1, %2, %3 FROM %4 ORDER BY %1, %2, %3")
                 .arg(fld_ID, fld_Relation, fld_OTHER_ID, tblLogRel));
    q.Open();
    QStringList out;
    for (; !q.Eof(); q.Next()) {
        out.append(
            QStringLiteral("%1,%2,%3").arg(q.Fields(0)->AsString(), q.Fields(1)->AsString(), q.Fields(2)->AsString()));
    }
    return out;
}

QStringList gridRows(const QTableWidget& grid)
{
    QStringList out;
    for (int r = 0; r < grid.rowCount(); ++r) {
        out.append(grid.item(r, 0)->text() + QLatin1Char('|') + grid.item(r, 2)->text());
    }
    return out;
}

// Every request gets the status of an open one, so that it may be edited.
void openAll()
{
    TQuery q;
    q.SetDatabaseName(LogDatabaseName);
    q.SetSQL(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :ID").arg(fld_STATUS, tblLog, fld_ID));
    // The status is taken from a request known to be open, so no status text has to be fixed here.
    q.ParamByName(QStringLiteral("ID")).SetValue(kest::test::openRequest());
    q.Open();
    const QString status = q.Fields(0)->AsString();
    TQuery update;
    update.SetDatabaseName(LogDatabaseName);
    // There is no WHERE clause: every request gets the status.
    update.SetSQL(QStringLiteral("UPDATE %1 SET %2 = :S").arg(tblLog, fld_STATUS));
    update.ParamByName(QStringLiteral("S")).SetValue(status);
    update.ExecSQL();
}

// The tree window goes with the case.
struct TreeWindowGone {
    // The client state keeps the window after the test has shown it. Deleting a null pointer does
    // nothing, so this also holds if the test stops before the window exists.
    ~TreeWindowGone() { delete clientState().DetailTreeForm.data(); }
};

TEST(RelatedPage, ShowsTheFamilyAndRunsItsCommands)
{
    DetailClient client(QStringLiteral("User"), 5);
    ASSERT_TRUE(client.loggedIn());
    openAll();
    // Declared after the client and so destroyed before it, while the client is still there for
    // the window to close against.
    TreeWindowGone gone;
    // 1 is 2's parent; 3 and 4 are 2's children.
    ASSERT_TRUE(clientState().WorkData->AddRelationship("2", "1", 1));
    // Kind 2 makes the other request a child of 2, where kind 1 above made it the parent.
    ASSERT_TRUE(clientState().WorkData->AddRelationship("2", "3", 2));
    ASSERT_TRUE(clientState().WorkData->AddRelationship("2", "4", 2));
    TProbForm& form = client.show(2);
    EXPECT_EQ(gridRows(*form.RelGrid), QStringList({"1|Parent", "3|Child", "4|Child"}));
    EXPECT_EQ(form.Notebook->tabText(form.Notebook->indexOf(form.RelPage)), " Related - 3 ");
    EXPECT_TRUE(form.GotoRelButton->isEnabled());
    EXPECT_TRUE(form.DelRelButton->isEnabled());

    // The tree follows the shown request; Delete on 4's line removes 4's
    // own parent pair, not the shown request's.
    ShowProjectTree(2, true);
    ASSERT_TRUE(clientState().DetailTreeForm);
    TDetailTreeForm& tree = *clientState().DetailTreeForm;
    EXPECT_EQ(tree.windowTitle(), "Project Tree - Work Request 2");
    EXPECT_EQ(tree.SelectedLine(), 3);
    // The text up to the first space is the request's id.
    EXPECT_EQ(tree.Outline->currentItem()->text(0).section(' ', 0, 0), "2");
    tree.SelectLine(5);
    EXPECT_EQ(tree.Outline->currentItem()->text(0).section(' ', 0, 0), "4");
    {
        ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        tree.DelRelButtonClick();
        EXPECT_EQ(boxes.shown().at(0).text, "Delete parent / child relationship?");
    }
    // Both rows of the pair between 2 and 4 are gone, 2,2,4 as well as 4,1,2, and the other pairs
    // are untouched.
    EXPECT_EQ(relRows(), QStringList({"1,2,2", "2,1,1", "2,2,3", "3,1,2"}));
    // Deleting on another request's line does not move the tree away from the shown request.
    EXPECT_EQ(tree.Tree().CurrentID(), 2);

    // Add from the tree: 5 becomes a child of 2.
    {
        ScriptedDialogs dialogs;
        dialogs.then([](QDialog& d) {
            auto& relate = static_cast<TRelateForm&>(d);
            EXPECT_EQ(relate.windowTitle(), "Add Relationship");
            EXPECT_FALSE(relate.ParentButton->isEnabled()) << "2 has a parent already";
            EXPECT_EQ(relate.ChildButton->text(), "Child of 2");
            relate.ID->setText(QStringLiteral("5"));
            relate.ChildButton->setChecked(true);
            return int(QDialog::Accepted);
        });
        tree.AddRelButtonClick();
    }
    EXPECT_TRUE(relRows().contains("2,2,5"));
    EXPECT_TRUE(relRows().contains("5,1,2"));

    // The page's Delete: 3's row, after No then Yes.
    form.ReloadRelatedPage();
    EXPECT_EQ(gridRows(*form.RelGrid), QStringList({"1|Parent", "3|Child", "5|Child"}));
    // Row 1 is request 3; the grid counts its rows from 0 and has no heading line among them.
    form.RelGrid->setCurrentCell(1, 0);
    {
        ScriptedBoxes boxes;
        // The answers are used in order: the first click is refused and keeps three rows, the
        // second deletes.
        boxes.answer(kest::IdNo).answer(kest::IdYes);
        form.DelRelButton->Click();
        EXPECT_EQ(form.RelGrid->rowCount(), 3);
        form.DelRelButton->Click();
    }
    EXPECT_EQ(gridRows(*form.RelGrid), QStringList({"1|Parent", "5|Child"}));
    EXPECT_EQ(form.Mode(), TProbMode::Edit) << "the relationship change stamps the request when saved";
    // Ends the edit that the deletion started, so that Goto leaves a request without pending
    // changes.
    form.TabLog.Cancel();

    // Goto the parent; the tree follows.
    form.RelGrid->setCurrentCell(0, 0);
    form.GotoRelButton->Click();
    EXPECT_EQ(form.TabLog.FieldByName(fld_ID)->AsInteger(), 1);
    EXPECT_EQ(tree.Tree().CurrentID(), 1);
    // Request 1 is the top of the tree and so stands right below the heading.
    EXPECT_EQ(tree.SelectedLine(), 2);
}

TEST(AttachmentsPage, AttachesListsOpensAndDeletes)
{
    DetailClient client(QStringLiteral("User"), 3);
    ASSERT_TRUE(client.loggedIn());
    openAll();
    TProbForm& form = client.show(1);
    EXPECT_TRUE(form.OleAdd->isEnabled());
    // With nothing attached there is nothing to open, though adding is allowed.
    EXPECT_FALSE(form.OleOpen->isEnabled());
    EXPECT_EQ(form.ListView->count(), 0);

    kest::test::TempFolder folder;
    // A space and capitals in the name, which must come back unchanged in the list and in the
    // opened file.
    const QString file = folder.file(QStringLiteral("Budget Plan.ODS"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("numbers");
    }
    {
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& attach = static_cast<TAttachDialog&>(d);
            // The button offers a link by default, so the script has to choose a copy; a dropped
            // file is offered as a copy instead.
            EXPECT_TRUE(attach.LinkButton->isChecked());
            attach.CopyButton->setChecked(true);
            attach.PathEdit->setText(file);
            // The form's own OK handler sets the result, so its handling of the path is part of
            // the test.
            attach.OKButtonClick();
            return attach.result();
        });
        form.OleAdd->Click();
    }
    ASSERT_EQ(form.ListView->count(), 1);
    EXPECT_EQ(form.ListView->item(0)->text(), "Budget Plan.ODS Copied from: " + file);
    EXPECT_EQ(form.Notebook->tabText(form.Notebook->indexOf(form.AttPage)), " Attachments - 1");
    EXPECT_TRUE(form.OleOpen->isEnabled());
    EXPECT_TRUE(form.OleDelete->isEnabled());

    // With the original gone, only the stored copy can still be opened.
    QFile::remove(file);
    {
        DocumentOpenRecorder opener;
        form.ListView->setCurrentRow(0);
        form.OleOpen->Click();
        ASSERT_EQ(opener.opened().size(), 1);
        // Only the file name is compared, as the copy is opened from a folder the test does not
        // choose.
        EXPECT_EQ(QFileInfo(opener.opened().first()).fileName(), "Budget Plan.ODS");
    }

    // Del in the list asks, and deletes on Yes.
    {
        ScriptedBoxes boxes;
        boxes.answer(kest::IdYes);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        // sendEvent delivers the key at once, so the question has been answered and the list
        // updated when it returns.
        QApplication::sendEvent(form.ListView, &del);
        EXPECT_EQ(boxes.shown().at(0).text, "Delete Attachment: Budget Plan.ODS?");
    }
    EXPECT_EQ(form.ListView->count(), 0);
    form.TabLog.Cancel();
    kest::attach::RemoveCopies();
}

TEST(AttachmentsPage, DropsAndTheRightsOfAGuest)
{
    kest::test::TempFolder folder;
    const QString file = folder.file(QStringLiteral("dropped.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    {
        // This client lives only in the inner block and is gone before the guest logs in.
        DetailClient client(QStringLiteral("User"), 3);
        ASSERT_TRUE(client.loggedIn());
        openAll();
        TProbForm& form = client.show(1);
        // A new request cannot take files yet.
        form.NewRecord();
        {
            ScriptedBoxes boxes;
            form.Satellites->DropFile(file);
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().at(0).caption, "Cannot Attach");
            EXPECT_EQ(boxes.shown().at(0).text, "You cannot attach files until the Work Request is saved.");
        }
        // Gives up the unsaved request, so the drop below meets a saved one.
        form.TabLog.Cancel();
        // A saved one: of three dropped files the first is offered as a
        // copy, with its whole name however long.
        const QString deep = folder.file(QString(120, 'd') + "/" + QString(120, 'e'));
        ASSERT_TRUE(QDir().mkpath(deep));
        const QString longName = deep + "/" + QString(60, 'f') + ".txt";
        ASSERT_GT(longName.size(), 255);
        // Opening for writing creates the empty file, and the temporary object closes it at once.
        QFile(longName).open(QIODevice::WriteOnly);
        ScriptedDialogs dialogs;
        dialogs.then([&](QDialog& d) {
            auto& attach = static_cast<TAttachDialog&>(d);
            EXPECT_TRUE(attach.CopyButton->isChecked());
            EXPECT_EQ(attach.PathEdit->text(), longName);
            // Rejected, so the drop attaches nothing and request 1 has no attachment when the
            // guest's part begins.
            return int(QDialog::Rejected);
        });
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(longName), QUrl::fromLocalFile(file), QUrl::fromLocalFile(file)});
        // Qt delivers a drop to the widget that took the drag's entry.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        // Three files were dropped, but only one dialog may appear.
        EXPECT_EQ(dialogs.shownCount(), 1);
    }
    DetailClient guest(QStringLiteral("Guest"), 3);
    ASSERT_TRUE(guest.loggedIn());
    // Added straight through the store, since the guest has no button for it. The last check opens
    // the original path, so this is a link and not a copy.
    TAttachmentStore::Add(1, file, true);
    TProbForm& form = guest.show(1);
    ASSERT_EQ(form.ListView->count(), 1);
    // Open is disabled as well, even though the list has an attachment.
    for (TSpeedBtn* b : {form.OleAdd, form.OleOpen, form.OleDelete, form.DelRelButton}) {
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    }
    // The handlers check the right themselves; a double click still opens.
    form.ListView->setCurrentRow(0);
    // Called directly because a disabled button would not pass a click on. No dialog or box is
    // scripted, as the handlers must return before they ask anything.
    form.Satellites->OleDeleteClick();
    form.Satellites->AddAttachmentClick();
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(form.ListView, &del);
    // Neither the handlers nor the Del key changed the list.
    EXPECT_EQ(form.ListView->count(), 1);
    DocumentOpenRecorder opener;
    // Emits the list's signal itself, which reaches the same connected handler as a real double
    // click.
    emit form.ListView->itemDoubleClicked(form.ListView->item(0));
    EXPECT_EQ(opener.opened(), QStringList{file});
}

} // namespace
