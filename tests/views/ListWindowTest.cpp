// The list and crosstab windows on a client's server directory: showing a
// view and a crosstab of it, saving and reopening view files, exports, and
// the question when a window with changes closes.

#include "client/app/SplashForm.h"
#include "client/app/WindowMessages.h"
#include "controls/bars/TitleFrame.h"
#include "controls/dialogs/QuorSavedlg.h"
#include "controls/grid/FilterDBGrid.h"
#include "data/settings/Globals.h"
#include "data/settings/IniMemo.h"
#include "data/tables/KestDB.h"
#include "data/routines/AppUtils.h"
#include "platform/db/Field.h"
#include "platform/sys/Seams.h"
#include "tests/support/ClientFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ViewClientFixture.h"
#include "views/lists/CrossTabForm.h"

#include <QDir>
#include <QMenu>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include "controls/bars/SpeedBtn.h"
#include <gtest/gtest.h>

namespace kest::test {
namespace {

// A file that cannot be opened reads as empty, the same as an empty file, so tests that depend on
// the contents also check that they are not empty or contain an expected text.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers a save dialog with a file of the folder and a file type.
ScriptedDialogs::Step saveAs(const QString& path, int filterIndex)
{
    // The path and index are captured by value because the step runs later, when the dialog is
    // shown and this function has long returned.
    return [path, filterIndex](QDialog& d) {
        // The cast to a reference throws if some other dialog comes up, so a wrong dialog is not
        // silently accepted.
        auto& dialog = dynamic_cast<TQuorSavedlg&>(d);
        dialog.SetFilterIndex(filterIndex);
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    };
}

// The step for a dialog the user backs out of; it leaves the dialog untouched.
int cancelDialog(QDialog&)
{
    return QDialog::Rejected;
}

// Prepares view_ as a filtered, sorted and titled view, and opens list and crosstab windows on it.
// Windows made through showList, showCrosstab or track are deleted in TearDown unless they have
// gone before.
class ListWindow : public ViewClientFixture {
protected:
    explicit ListWindow(int requests = 12, ServerKind kind = ServerKind::Shared) : ViewClientFixture(requests, kind) {}
    void SetUp() override
    {
        ViewClientFixture::SetUp();
        view_.Sorts = {fld_OWNER};
        view_.Filters.BindDataSet(&view_);
        // The view is opened once without a filter to read the status of its first record, then
        // closed and filtered on that status. Taking the value from the data means at least one
        // record matches whatever the fixture generated, which the assertion at the end confirms.
        view_.Open();
        const QString state = view_.FieldByName(fld_STATUS)->AsString();
        view_.Close();
        view_.Filters.AddValue(fld_STATUS, state);
        view_.SetSortOrFilter(true);
        view_.SetTitle(QStringLiteral("Open Requests"));
        view_.SetActive(true);
        ASSERT_GT(view_.RecNum(), 0);
    }
    void TearDown() override
    {
        for (QPointer<TCrossTabForm>& form : windows_) {
            // A window that a test has closed and destroyed has already cleared its QPointer, so
            // it is skipped here instead of being deleted twice.
            if (form) {
                // The changed flags are dropped first, so a window that a test left with unsaved
                // changes is deleted as an unchanged one. This happens before the base fixture's
                // teardown, while what the windows were opened on is still in place.
                form->View().SetViewChanged(false);
                delete form.data();
            }
        }
        ViewClientFixture::TearDown();
    }
    // Hands the pointer straight back, so it can wrap the call that makes the window. Null is
    // accepted: a failed open is tracked as an empty entry, which TearDown skips, and the test's
    // own assertion reports it.
    TCrossTabForm* track(TCrossTabForm* form)
    {
        windows_.append(form);
        return form;
    }
    TCrossTabForm* showList()
    {
        // Tracked before it is shown, so the window is cleaned up whatever happens while showing
        // it.
        TCrossTabForm* form = track(CreateListWindow());
        form->ShowList(view_, QStringLiteral("Open Requests"), nullptr);
        return form;
    }
    TCrossTabForm* showCrosstab()
    {
        TCrossTabForm* form = track(CreateCrosstabWindow());
        form->ShowCrosstab(view_, nullptr);
        return form;
    }

    // Guarded pointers, because a window may be destroyed by its own close before TearDown runs.
    QList<QPointer<TCrossTabForm>> windows_;
};

// The list and crosstab windows on either kind of server: the tables in the
// server directory, or in a PostgreSQL database (SQL mode); enough
// requests that the list runs over several pages.
class ListWindowOnEachServer : public ListWindow, public ::testing::WithParamInterface<ServerKind> {
protected:
    // GetParam can be used in the constructor because GoogleTest sets the parameter before it
    // creates the fixture.
    ListWindowOnEachServer() : ListWindow(300, GetParam()) {}
    void SetUp() override
    {
        // Checked before the base SetUp, which already opens the view on the server.
        SKIP_WITHOUT_SERVER(client_);
        ListWindow::SetUp();
    }
};

TEST_P(ListWindowOnEachServer, ShowsEveryRecordOfTheViewUnderAnUntitledCaption)
{
    TCrossTabForm* form = showList();
    ASSERT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Logic.IsList());
    // The window has a view of its own; an equal count shows that the filter and the records of
    // view_ carried over to it.
    EXPECT_EQ(form->View().RecNum(), view_.RecNum());
    // Paging moves the selection a page at a time and to the last row.
    const int rows = form->Grid->RowsPerPage();
    ASSERT_GT(view_.RecNum(), rows) << "the view runs over more than a page";
    form->Grid->PageDown();
    // Rows count from 0 and a page down keeps one row in sight: the last row of the first page
    // becomes the top of the next. With 20 rows to a page, the top row goes from 0 to 19, not 20.
    EXPECT_EQ(form->Grid->TopRow(), rows - 1);
    EXPECT_EQ(form->Grid->GetRow(), rows - 1);
    EXPECT_FALSE(form->Grid->CurrentKey().isEmpty());
    form->Grid->PageUp();
    EXPECT_EQ(form->Grid->TopRow(), 0);
    form->Grid->GotoLast();
    EXPECT_EQ(form->Grid->GetRow(), view_.RecNum() - 1);
    EXPECT_FALSE(form->Grid->CurrentKey().isEmpty());
    EXPECT_TRUE(form->windowTitle().startsWith(QLatin1String("Untitled List"))) << form->windowTitle().toStdString();
    // A list just shown has no changes, so there is nothing to save even though it has no file
    // yet.
    EXPECT_FALSE(form->Save1->isEnabled());
    // Data Properties, Find and the row's detail work on a shown list.
    EXPECT_TRUE(form->Sort1->isEnabled());
    EXPECT_TRUE(form->Find1->isEnabled());
    EXPECT_TRUE(form->Details1->isEnabled());
}

// Autosize Columns, its Size button and the grid follow each other, from
// either side, and the grid's columns are laid out again.
TEST_F(ListWindow, AutosizeColumnsMenuAndSizeButtonFollowEachOther)
{
    TCrossTabForm* form = showList();
    ASSERT_NE(form->SizeButton, nullptr);
    EXPECT_TRUE(form->Grid->SqueezeColumns());
    EXPECT_TRUE(form->SizeButton->Down());
    // The width in the squeezed state is the reference for both switches: it must differ once
    // autosizing is off and be exactly the same again once it is back on.
    const int squeezed = form->Grid->GetContentWidth();
    // The first switch comes from the menu item and the second from the button, so each side is
    // seen to update the other and the grid.
    form->AutosizeColumns1->trigger();
    EXPECT_FALSE(form->Grid->SqueezeColumns());
    EXPECT_FALSE(form->SizeButton->Down());
    EXPECT_FALSE(form->AutosizeColumns1->isChecked());
    EXPECT_NE(form->Grid->GetContentWidth(), squeezed);
    form->SizeButton->Click();
    EXPECT_TRUE(form->Grid->SqueezeColumns());
    EXPECT_TRUE(form->SizeButton->Down());
    EXPECT_TRUE(form->AutosizeColumns1->isChecked());
    EXPECT_EQ(form->Grid->GetContentWidth(), squeezed);
}

TEST_P(ListWindowOnEachServer, CrosstabSummarisesTheViewAndIgnoresRecordChanges)
{
    TCrossTabForm* form = showCrosstab();
    ASSERT_TRUE(form->Crosstab.Active()) << form->Crosstab.BuildError.toStdString();
    EXPECT_FALSE(form->Logic.IsList());
    // The crosstab has read as many source records as the view holds, so none was left out of the
    // summary.
    EXPECT_EQ(form->Crosstab.SourceCount, view_.RecNum());
    const int rows = form->Crosstab.RecNum();
    ASSERT_GT(rows, 0);
    // Other users' changes reach list windows only: a crosstab keeps its result.
    QList<int> changed{1, 2, 3};
    // The notification carries no numbers itself; the changed ones are put in the shell's poll
    // before it is sent.
    client_.shell()->ChangePoll.ChangedRecordIDs = changed;
    const QString table = form->Crosstab.TableName();
    form->WMAppNotify(anRecordsChanged);
    // The name of the result table serves as the sign that the crosstab was not built again.
    EXPECT_EQ(form->Crosstab.TableName(), table);
}

// A list reads other users' changes through a change table of its own;
// once told the change table is stale, it opens it afresh before its next
// refresh, and only then.
TEST_F(ListWindow, AStaleChangeTableIsReopenedBeforeTheNextRefresh)
{
    TCrossTabForm* form = showList();
    TTable* changes = form->View().ChangeTable;
    ASSERT_NE(changes, nullptr) << "the list has no change table";
    EXPECT_EQ(changes->TableName(), tblLogChg);
    EXPECT_EQ(form->View().ChangeFieldName, fld_Change_Id);
    // The table has to be open from the start, or the reopening below would have no close to
    // record.
    ASSERT_TRUE(changes->Active());
    QStringList events;
    // The hooks record the order of events in a local list captured by reference, which is why
    // they have to be removed before the test returns.
    changes->AfterClose = [&](TDataSet&) { events << QStringLiteral("closed"); };
    changes->AfterOpen = [&](TDataSet&) { events << QStringLiteral("opened"); };
    // The window outlives the case: its table must not write to the list after it.
    const auto unhook = qScopeGuard([changes] {
        changes->AfterClose = nullptr;
        changes->AfterOpen = nullptr;
    });
    client_.shell()->ChangePoll.ChangedRecordIDs = QList<int>{1};

    // First an ordinary refresh, to show that it does not reopen the table by itself.
    form->WMAppNotify(anRecordsChanged);
    EXPECT_TRUE(events.isEmpty()) << events.join(u',').toStdString();
    // This message just marks the table as stale; the work waits for the next refresh.
    form->WMAppNotify(anReopenChangeTable);
    EXPECT_TRUE(events.isEmpty()) << "reopened before the refresh";
    form->WMAppNotify(anRecordsChanged);
    // The exact list also fixes the order: closed first, then opened, and each once.
    EXPECT_EQ(events, (QStringList{QStringLiteral("closed"), QStringLiteral("opened")}));
    EXPECT_TRUE(changes->Active());
    // The mark was used up by the refresh before, so this one leaves the count at the same two
    // events.
    form->WMAppNotify(anRecordsChanged);
    EXPECT_EQ(events.size(), 2) << "reopened again without being told";
}

TEST_F(ListWindow, SavedViewFilesOpenAgainAsTheSameView)
{
    TCrossTabForm* list = showList();
    // Marks the view as changed, so that the check after saving shows the flag being cleared and
    // not merely never set.
    list->View().SortChanged = true;
    ASSERT_TRUE(list->SaveViewFile(file("open.qkl")));
    EXPECT_FALSE(list->View().GetViewChanged());
    EXPECT_EQ(list->Logic.CurrentFile, file("open.qkl"));
    // Once saved, the caption takes the file's name without its extension in place of "Untitled".
    EXPECT_TRUE(list->windowTitle().startsWith(QLatin1String("open List"))) << list->windowTitle().toStdString();

    TCrossTabForm* crosstab = showCrosstab();
    crosstab->Crosstab.TitleChanged = true;
    ASSERT_TRUE(crosstab->SaveViewFile(file("owners.qkx")));
    EXPECT_FALSE(crosstab->View().GetViewChanged());

    // qobject_cast passes null through, so a failed open and a window of another class both stop
    // at the assertion that follows.
    auto* reopened = track(qobject_cast<TCrossTabForm*>(kest::views::OpenViewFileNamed(file("open.qkl"))));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->Logic.IsList());
    EXPECT_EQ(reopened->View().Sorts, view_.Sorts);
    EXPECT_EQ(reopened->View().GetTitle(), list->View().GetTitle());
    // An equal record count shows that the filter was restored along with the sorts and the title.
    EXPECT_EQ(reopened->View().RecNum(), view_.RecNum());
    EXPECT_FALSE(reopened->View().GetViewChanged());
    // A reopened view saves the same definition, and a second round trip
    // writes the file byte for byte.
    ASSERT_TRUE(reopened->SaveViewFile(file("again.qkl")));
    TIniMemo first;
    first.SetText(QString::fromUtf8(readAll(file("open.qkl"))));
    TIniMemo again;
    again.SetText(QString::fromUtf8(readAll(file("again.qkl"))));
    // The first file and the one saved after reopening are compared by the sections that define
    // the view. The byte comparison is made between the second and third files, both written by
    // reopened views.
    for (const char* section : {"Table", "Sorts", "Filters"}) {
        QStringList a, b;
        first.ReadSectionValues(QLatin1String(section), a);
        again.ReadSectionValues(QLatin1String(section), b);
        EXPECT_EQ(a, b) << section;
        // Two missing sections would also compare equal, so each must have some content.
        EXPECT_FALSE(a.isEmpty()) << section;
    }
    auto* third = track(qobject_cast<TCrossTabForm*>(kest::views::OpenViewFileNamed(file("again.qkl"))));
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(third->SaveViewFile(file("third.qkl")));
    EXPECT_EQ(readAll(file("third.qkl")).toStdString(), readAll(file("again.qkl")).toStdString());

    // A crosstab definition opens as a crosstab whatever the file is called.
    ASSERT_TRUE(QFile::copy(file("owners.qkx"), file("owners.qkl")));
    auto* cross = track(qobject_cast<TCrossTabForm*>(kest::views::OpenViewFileNamed(file("owners.qkl"))));
    ASSERT_NE(cross, nullptr);
    EXPECT_FALSE(cross->Logic.IsList());
    EXPECT_EQ(cross->Crosstab.RowFieldName, crosstab->Crosstab.RowFieldName);
    EXPECT_EQ(cross->Crosstab.RecNum(), crosstab->Crosstab.RecNum());
}

TEST_F(ListWindow, UnreadableOrOverLongFilesAreRefused)
{
    QFile corrupt(file("bad.qkl"));
    ASSERT_TRUE(corrupt.open(QIODevice::WriteOnly));
    // Has the form of a view file but names a table that does not exist, so the opening fails on
    // its contents and not on its syntax.
    corrupt.write("[Table]\r\nTableName=NoSuchTable\r\n");
    corrupt.close();
    // With 300 letters and the extension, the file name alone is 304 characters, beyond the 255
    // that common file systems allow.
    const QString tooLong = client_.folder() + u'/' + QString(300, u'x') + QStringLiteral(".qkl");
    struct Case {
        const char* name;
        QString path;
    };
    for (const Case& c : {Case{"missing", file("none.qkl")}, Case{"corrupt", file("bad.qkl")}, Case{"too long", tooLong}}) {
        // A new script for each case, so the boxes seen below belong to this file and not to the
        // one before.
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdOk);
        EXPECT_EQ(kest::views::OpenViewFileNamed(c.path), nullptr) << c.name;
        // Asserted rather than expected, because last() must not be called on an empty list.
        ASSERT_FALSE(boxes.shown().isEmpty()) << c.name;
        EXPECT_EQ(boxes.shown().last().caption, QStringLiteral("Cannot Open File")) << c.name;
        EXPECT_TRUE(boxes.shown().last().text.endsWith(c.path)) << c.name;   // the whole name, never cut
    }
}

TEST_F(ListWindow, AFailedSaveKeepsTheOldFileAndTheChangedFlags)
{
    TCrossTabForm* form = showList();
    // A good save comes first, so there is an old file to preserve and the changed flags start out
    // clear.
    ASSERT_TRUE(form->SaveViewFile(file("open.qkl")));
    const QByteArray old = readAll(file("open.qkl"));
    form->TitlePanel->setCaption(QStringLiteral("Renamed"));
    // Setting the caption in code stands in for typing, so the panel's change handler is called by
    // hand to pass the new title on to the view.
    form->TitlePanel->OnChange(*form->TitlePanel);
    ASSERT_TRUE(form->View().TitleChanged);
    {
        ScriptedBoxes boxes;
        boxes.setDefaultAnswer(IdOk);
        // The limit ends with this block: it makes the save fail partway, but does not touch the
        // steps after it.
        FileSizeLimit limit(16);
        EXPECT_FALSE(form->SaveViewFile(file("open.qkl")));
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Cannot Save"));
    }
    // The file still holds the earlier definition in full, neither cut short nor emptied by the
    // failed write.
    EXPECT_EQ(readAll(file("open.qkl")), old);
    EXPECT_TRUE(form->View().TitleChanged);
    EXPECT_TRUE(form->Save1->isEnabled());

    ScriptedBoxes boxes;
    boxes.setDefaultAnswer(IdOk);
    const QString tooLong = client_.folder() + u'/' + QString(300, u'x') + QStringLiteral(".qkl");
    EXPECT_FALSE(form->SaveViewFile(tooLong));
    // No file may appear under the path cut to 255 characters either, which would be a save under
    // a name the user did not choose.
    EXPECT_FALSE(QFile::exists(tooLong.left(255)));
    EXPECT_TRUE(form->View().TitleChanged);
}

// The popup names the current request by its _ID; an empty list offers
// none of the request items.
TEST_F(ListWindow, PopupNamesTheRequestAndIsEmptyOnAnEmptyList)
{
    TCrossTabForm* full = showList();
    full->PopupOpenPopup();
    const QString id = full->View().FieldByName(fld_ID)->AsString();
    EXPECT_EQ(full->Details1->text(), QStringLiteral("Open ") + id + QStringLiteral("..."));
    EXPECT_TRUE(full->Details1->isEnabled());

    // The condition is added to the status filter already in place. Reapply puts it into effect on
    // view_ before the second list is opened from it, and the assertion on the record count
    // confirms that nothing matches.
    view_.Filters.AddValue(fld_ID, QStringLiteral("0"))->MatchWhole = true;
    view_.Reapply();
    TCrossTabForm* empty = showList();
    ASSERT_EQ(empty->View().RecNum(), 0);
    empty->PopupOpenPopup();
    const QStringList names{"Details1", "ViewDetail2", "PrintDetail2"};
    const QStringList texts{"Open...", "View Detail...", "Print..."};
    for (int i = 0; i < names.size(); ++i) {
        // The items are looked up by object name in the popup itself, so renaming an action breaks
        // this test. The names and texts are matched by position.
        QAction* item = empty->PopupOpen->findChild<QAction*>(names[i]);
        ASSERT_NE(item, nullptr) << names[i].toStdString();
        EXPECT_EQ(item->text(), texts[i]);
        EXPECT_FALSE(item->isEnabled()) << names[i].toStdString();
    }
}

// Save is offered for each of the view's five changed flags and for a
// title typed into the panel, and for nothing else.
TEST_F(ListWindow, SaveIsOfferedForEveryKindOfChange)
{
    TCrossTabForm* form = showList();
    struct Case {
        const char* name;
        // A pointer to member lets the table name the flag to set, so one loop body serves all
        // five.
        bool TFilterTable::*flag;
    } cases[] = {{"sorts", &TFilterTable::SortChanged},
                 {"record set", &TFilterTable::RecordSetChanged},
                 {"columns", &TFilterTable::ColumnsChanged},
                 {"conditions", &TFilterTable::ConditionsChanged},
                 {"title", &TFilterTable::TitleChanged}};
    for (const Case& c : cases) {
        // Clears what the previous case set, so that the flag under test is the one that enables
        // Save.
        form->View().SetViewChanged(false);
        form->View().*c.flag = true;
        // Setting a flag directly does not refresh the commands, so the update is called here
        // before Save is looked at.
        form->UpdateListCommands();
        EXPECT_TRUE(form->Save1->isEnabled()) << c.name;
    }
    form->View().SetViewChanged(false);
    form->UpdateListCommands();
    EXPECT_FALSE(form->Save1->isEnabled());
    // The panel keeps a flag of its own, apart from the view's TitleChanged, which is still clear
    // at this point.
    form->TitlePanel->Changed = true;
    form->UpdateListCommands();
    EXPECT_TRUE(form->Save1->isEnabled()) << "title panel";
    // TearDown clears the view's flags but not the panel's, so it is reset here.
    form->TitlePanel->Changed = false;
}

TEST_F(ListWindow, AnExportNeverBecomesTheViewsFile)
{
    TCrossTabForm* form = showList();
    form->View().SortChanged = true;
    {
        // Scoped so that this script has ended before the second one below is set up.
        ScriptedDialogs dialogs;
        dialogs.then(saveAs(file("open.csv"), 2));
        ASSERT_TRUE(form->SaveClick(true));
    }
    EXPECT_FALSE(readAll(file("open.csv")).isEmpty());
    // The export leaves the window without a file and its changes unsaved, as if no save had taken
    // place.
    EXPECT_TRUE(form->Logic.CurrentFile.isEmpty());
    EXPECT_TRUE(form->View().SortChanged);
    // The next Save asks for a view file again instead of writing over the export.
    ScriptedDialogs dialogs;
    dialogs.then(saveAs(file("open.qkl"), 1));
    ASSERT_TRUE(form->SaveClick(false));
    // The dialog is shown because CurrentFile is still empty; had the export been taken for the
    // view's file, no dialog would have come up.
    EXPECT_EQ(dialogs.shownCount(), 1);
    EXPECT_EQ(form->Logic.CurrentFile, file("open.qkl"));
    // Each file keeps its own kind of content: the definition went to the new file and the
    // exported rows are still in the other.
    EXPECT_TRUE(readAll(file("open.qkl")).contains("[Sorts]"));
    EXPECT_TRUE(readAll(file("open.csv")).contains(","));
}

TEST_F(ListWindow, ClosingWithChangesAsksAndStaysOpenUnlessSavedOrDropped)
{
    struct Case {
        const char* name;
        int answer;
        // An empty step means that no Save As is scripted for the case.
        ScriptedDialogs::Step dialog;   // the Save As of a Yes; none for other answers
        bool closes;
    };
    const Case cases[] = {
        {"Cancel", IdCancel, nullptr, false},
        {"Yes, Save As cancelled", IdYes, cancelDialog, false},
        {"Yes, saved", IdYes, saveAs(file("kept.qkl"), 1), true},
        {"No", IdNo, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A guarded pointer, so the test can tell whether the closed window was really destroyed.
        QPointer<TCrossTabForm> form = showList();
        form->View().ColumnsChanged = true;
        ScriptedBoxes boxes;
        boxes.answer(c.answer);
        ScriptedDialogs dialogs;
        if (c.dialog) {
            dialogs.then(c.dialog);
        }
        // The result of close tells whether the window accepted it, which a cancelled Save As must
        // prevent just as Cancel does.
        EXPECT_EQ(form->close(), c.closes);
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().first().caption, QStringLiteral("Save List"));
        // A closed window is deleted through a deferred delete. No event loop runs here to carry
        // it out, so it is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(form.isNull(), c.closes);
        if (form) {
            // A window that stayed open still has its change pending, so the question would come
            // again; TearDown clears the flag and deletes the window.
            EXPECT_TRUE(form->View().ColumnsChanged);
        }
    }
    EXPECT_TRUE(QFile::exists(file("kept.qkl")));
}

// Runs each of the parameterised tests once for either kind of server, with the kind in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Servers, ListWindowOnEachServer, ::testing::Values(ServerKind::Shared, ServerKind::Sql),
                         serverKindName);

} // namespace
} // namespace kest::test
