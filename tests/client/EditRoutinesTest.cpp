// The record lifecycle of a base window on a real table: edit, post,
// cancel, delete, insert, a post that fails, and the busy states.

#include "client/app/EditUtil.h"
#include "client/app/FormBusy.h"
#include "controls/bars/QuorStatus.h"
#include "controls/forms/QuorForm.h"
#include "data/services/MsgBox.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "tests/support/ScratchDatabase.h"
#include "tests/support/TestSeams.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using kest::test::ScratchDatabase;
using kest::test::ScriptedBoxes;

// Calls the edit functions of a form against a real table and checks after each call what the
// table's state, the status bar's mode and the data have become. The first fixture ties a form,
// its status bar and an open two-row table together through FormInfo, where those functions find
// the table. Questions to the user are answered from a script that must be queued before the call
// that asks. The second fixture has a form and a status bar but no table, for nested busy states
// and their scope guard. The last test needs no fixture and compares edit menu flags for several
// controls.
constexpr int Yes = 6;
constexpr int No = 7;
// Compared as plain integers with the status bar's Mode(), so the numbers have to stay equal to
// the modes it reports.
enum { View = 0, Edit = 1, New = 2, Working = 3, Refresh = 4 };

class EditRoutines : public ScratchDatabase {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the table made and filled below lives in its scratch
        // database.
        ScratchDatabase::SetUp();
        // The unique primary index on ID is what lets a later test provoke a duplicate key by
        // changing ID 1 to 2.
        createTable(QStringLiteral("Items"),
                    {{QStringLiteral("ID"), ftInteger, 0, true}, {QStringLiteral("Name"), ftString, 20}},
                    {{QString(), QStringLiteral("ID"), ixPrimary | ixUnique}});
        fill(QStringLiteral("Items"), {{1, QStringLiteral("one")}, {2, QStringLiteral("two")}});
        table_.SetDatabaseName(QStringLiteral("Work"));
        table_.SetTableName(QStringLiteral("Items"));
        table_.Open();
        // The form is the Qt parent and deletes the status bar with itself, so the raw pointer is
        // not deleted here.
        status_ = new TQuorStatus(&form_);
        status_->setObjectName(QStringLiteral("StatusPanel"));
        form_.SetStatusBar(status_);
        // The form only borrows the table. table_ is declared before form_ and therefore destroyed
        // after it, so this pointer holds as long as the form lives.
        form_.FormInfo.DataSet = &table_;
    }

    // Reads the current record, so the answer depends on where the table's cursor stands.
    QString name() { return table_.FieldByName(QStringLiteral("Name"))->AsString(); }

    TTable table_;
    TQuorForm form_;
    TQuorStatus* status_ = nullptr;
};

TEST_F(EditRoutines, WithoutDataSetNothingHappens)
{
    // The table stays open and the status bar stays attached; only the link between form and table
    // goes. An exception from any of the three calls would fail the test too.
    form_.FormInfo.DataSet = nullptr;
    BeginFormEdit(form_);
    EXPECT_FALSE(BeginFormInsert(form_));
    EXPECT_FALSE(EndFormEdit(form_));
    EXPECT_EQ(status_->Mode(), View);
}

TEST_F(EditRoutines, EditThenPostReturnsToView)
{
    BeginFormEdit(form_);
    EXPECT_EQ(table_.State(), dsEdit);
    EXPECT_EQ(status_->Mode(), Edit);
    table_.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("uno"));
    EXPECT_TRUE(EndFormEdit(form_));
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(status_->Mode(), View);
    // Reading again and going back to the first row checks the stored value rather than what the
    // edit left in memory.
    table_.Refresh();
    table_.First();
    EXPECT_EQ(name(), "uno");
}

TEST_F(EditRoutines, PostThatFailsReachesTheCallerAndKeepsTheEdit)
{
    // Each spoil makes the post fail at another level: one in a handler that runs before the post,
    // the other in the engine, where row 1 takes the ID of row 2.
    struct Case {
        const char* what;
        std::function<void(TTable&)> spoil;
    };
    const Case cases[] = {
        {"a check before the post refuses",
         [](TTable& t) { t.BeforePost = [](TDataSet&) { throw EDatabaseError(QStringLiteral("refused")); }; }},
        {"the engine refuses a duplicate key",
         [](TTable& t) { t.FieldByName(QStringLiteral("ID"))->SetAsInteger(2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The duplicate case needs row 1: giving ID 2 to the row that already has it would not
        // collide.
        table_.First();
        BeginFormEdit(form_);
        // Comes after the edit has begun, because a field can be set only while its record is
        // being edited.
        c.spoil(table_);
        EXPECT_ANY_THROW(EndFormEdit(form_));
        EXPECT_EQ(table_.State(), dsEdit);
        EXPECT_EQ(status_->Mode(), Edit);
        // Without this the handler would also refuse the next case, and the duplicate key would
        // never reach the engine.
        table_.BeforePost = nullptr;
        // Cancels on the table itself, which asks no question and drops the spoiled values before
        // the next round.
        table_.Cancel();
    }
}

TEST_F(EditRoutines, CancelAsksAndKeepsTheEditUnlessYes)
{
    ScriptedBoxes boxes;
    boxes.answer(No);
    BeginFormEdit(form_);
    table_.FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("changed"));
    EXPECT_FALSE(CancelEdit(form_));
    // An assertion that stops the test, since the next line indexes the first box.
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm Cancel Changes");
    EXPECT_EQ(table_.State(), dsEdit);
    EXPECT_EQ(name(), "changed");

    // Queued only now, so the first cancel could not have used it. The Yes must bring "changed"
    // back to "one".
    boxes.answer(Yes);
    EXPECT_TRUE(CancelEdit(form_));
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(status_->Mode(), View);
    EXPECT_EQ(name(), "one");
}

TEST_F(EditRoutines, CancellingANewRecordRemovesIt)
{
    ScriptedBoxes boxes;
    boxes.answer(Yes);
    ASSERT_TRUE(BeginFormInsert(form_));
    EXPECT_EQ(status_->Mode(), New);
    // A second insert while inserting starts no further record.
    ASSERT_TRUE(BeginFormInsert(form_));
    // A key that is not in the table: if the cancelled record were stored after all, the column
    // would read 1, 2, 9.
    table_.FieldByName(QStringLiteral("ID"))->SetAsInteger(9);
    EXPECT_TRUE(CancelEdit(form_));
    table_.Refresh();
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_EQ(kest::test::column(table_, QStringLiteral("ID")), QStringList({"1", "2"}));
}

TEST_F(EditRoutines, InsertThenPostAddsOneRecord)
{
    ASSERT_TRUE(BeginFormInsert(form_));
    // The repeated call reports success but must keep the record already begun; the ID set next
    // then belongs to the one row that is added.
    ASSERT_TRUE(BeginFormInsert(form_));
    table_.FieldByName(QStringLiteral("ID"))->SetAsInteger(3);
    EXPECT_TRUE(EndFormEdit(form_));
    table_.Refresh();
    EXPECT_EQ(kest::test::column(table_, QStringLiteral("ID")), QStringList({"1", "2", "3"}));
}

TEST_F(EditRoutines, ConfirmDeleteDeletesOnlyOnYes)
{
    ScriptedBoxes boxes;
    // Answers are used in the order given: No for the first call, Yes for the second.
    boxes.answer(No).answer(Yes);
    // Puts the cursor on ID 1, so the confirmed delete must leave just ID 2.
    table_.First();
    EXPECT_FALSE(ConfirmDelete(form_));
    EXPECT_EQ(table_.RecordCount(), 2);
    EXPECT_TRUE(ConfirmDelete(form_));
    table_.Refresh();
    EXPECT_EQ(kest::test::column(table_, QStringLiteral("ID")), QStringList({"2"}));
    EXPECT_EQ(boxes.shown()[0].caption, "Confirm Delete");
}

TEST_F(EditRoutines, SecondDataSetThatCannotEditLeavesNeitherEditing)
{
    TTable second;
    second.SetDatabaseName(QStringLiteral("Work"));
    second.SetTableName(QStringLiteral("Items"));
    second.Open();
    second.Close();   // a closed data set cannot go into edit
    form_.FormInfo.SecondDataSet = &second;
    EXPECT_ANY_THROW(BeginFormEdit(form_));
    // The first table could edit, yet it must be back in browse state once the second has refused;
    // otherwise the form would be left half in edit.
    EXPECT_EQ(table_.State(), dsBrowse);
    EXPECT_EQ(status_->Mode(), View);
}

// The override cursor belongs to the whole application, not to the form, so each test has to end
// the busy states it starts or the next one would inherit the cursor.
class BusyStates : public ::testing::Test {
protected:
    void SetUp() override
    {
        status_ = new TQuorStatus(&form_);
        form_.SetStatusBar(status_);
    }
    bool cursorOverridden() const { return QApplication::overrideCursor() != nullptr; }

    TQuorForm form_;
    TQuorStatus* status_ = nullptr;
};

TEST_F(BusyStates, BusyNestsUntilTheLastOff)
{
    SetFormBusy(form_, true);
    SetFormBusy(form_, true);
    EXPECT_FALSE(form_.isEnabled());
    EXPECT_EQ(status_->Mode(), Working);
    // Two on, one off: one level is left, so the window stays disabled and the cursor stays. The
    // second off below brings the level to zero and restores both.
    SetFormBusy(form_, false);
    EXPECT_FALSE(form_.isEnabled());
    EXPECT_TRUE(cursorOverridden());
    SetFormBusy(form_, false);
    EXPECT_TRUE(form_.isEnabled());
    EXPECT_EQ(status_->Mode(), View);
    EXPECT_FALSE(cursorOverridden());
    // An off without an on changes nothing.
    SetFormBusy(form_, false);
    EXPECT_TRUE(form_.isEnabled());
    EXPECT_FALSE(cursorOverridden());
}

TEST_F(BusyStates, GuardEndsTheStateWhenAnExceptionLeaves)
{
    for (FormBusy::Kind kind : {FormBusy::Busy, FormBusy::Refreshing}) {
        SCOPED_TRACE(kind == FormBusy::Busy ? "busy" : "refreshing");
        try {
            FormBusy busy(form_, kind);
            EXPECT_EQ(status_->Mode(), kind == FormBusy::Busy ? Working : Refresh);
            // The two kinds differ here: Busy disables the window, Refreshing leaves it usable and
            // changes the mode shown.
            EXPECT_EQ(form_.isEnabled(), kind == FormBusy::Refreshing);
            // Leaving the try block destroys the guard before the handler runs, so the checks
            // after it see the state the destructor left.
            throw std::runtime_error("failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_TRUE(form_.isEnabled());
        EXPECT_EQ(status_->Mode(), View);
        EXPECT_FALSE(cursorOverridden());
    }
}

TEST_F(BusyStates, AWindowDisabledBeforeStaysDisabled)
{
    // The guard has to restore the state it found; simply enabling the window at the end would
    // fail here.
    form_.setEnabled(false);
    {
        FormBusy busy(form_);
    }
    EXPECT_FALSE(form_.isEnabled());
}

TEST_F(BusyStates, RefreshInsideBusyShowsWorkingAgain)
{
    FormBusy busy(form_);
    {
        FormBusy refreshing(form_, FormBusy::Refreshing);
        EXPECT_EQ(status_->Mode(), Refresh);
    }
    // Ending the inner guard returns to the mode of the outer one, Working, and not to View,
    // because one busy level is still open.
    EXPECT_EQ(status_->Mode(), Working);
    EXPECT_FALSE(form_.isEnabled());
}

TEST(EditMenu, FollowsTheFocusedControl)
{
    QLineEdit withSelection(QStringLiteral("text"));
    withSelection.selectAll();
    QLineEdit empty;
    QPlainTextEdit memo(QStringLiteral("memo"));
    QPushButton button(QStringLiteral("not an edit"));
    // Whether the text may be modified and whether the clipboard holds text are passed in, so the
    // real clipboard plays no part. Cut needs a selection and permission to modify, Copy just the
    // selection, Paste permission and clipboard text. The selected text made read-only therefore
    // keeps Copy and SelectAll.
    struct Case {
        const char* what;
        QWidget* control;
        bool canModify;
        bool clipboardText;
        EditMenuState expected;
    };
    const Case cases[] = {
        {"selection, modifiable", &withSelection, true, true, {true, true, true, false, true}},
        {"selection, read-only", &withSelection, false, true, {false, true, false, false, true}},
        {"no clipboard text", &withSelection, true, false, {true, true, false, false, true}},
        {"empty edit", &empty, true, true, {false, false, true, false, false}},
        {"memo without selection", &memo, true, false, {false, false, false, false, true}},
        {"not an edit control", &button, true, true, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EditMenuState m = EditMenuFor(c.control, c.canModify, c.clipboardText);
        // Compared flag by flag, so a failure names the menu item as well as the case.
        EXPECT_EQ(m.Cut, c.expected.Cut);
        EXPECT_EQ(m.Copy, c.expected.Copy);
        EXPECT_EQ(m.Paste, c.expected.Paste);
        EXPECT_EQ(m.Undo, c.expected.Undo);
        EXPECT_EQ(m.SelectAll, c.expected.SelectAll);
    }
}

} // namespace
